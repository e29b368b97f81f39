#pragma once
// The front matter of a printed document: the title page's blocks, picture
// and frame, the preface, the table of contents settings and the document's
// facsimile links.
#include "document/settings/PageSequencing.h"
#include "framework/xmlwriter/XMLWriter.h"
#include "model/blocks/TrackText.h"

#include <functional>

class CDC;

class CTitlePage : public CObject {
    DECLARE_SERIAL(CTitlePage)
public:
    static constexpr int kPrintTitlePage = 1;
    static constexpr int kExcludeMetadata = 0x10;
    static constexpr int kContentsRtf = 0x11;

    CTitlePage();
    void Serialize(CArchive& ar) override;
    void WriteXML(XMLWriter& w) const;

    // Appends the front pages to the list; returns the list's size. The page
    // counts of rich texts come from the printer's measurement; the contents
    // text is built by the caller before.
    int BuildPageSequences(PageSequencing& pages, const std::function<int(const CRTFPreface&)>& measurePages);

    // --- Drawing (view/pages) -------------------------------------------------
    // Frame, picture and title blocks into the rectangle; returns the origin
    // the document's own title blocks are placed at.
    CPoint DrawTitlePage(CDC& dc, const CRect& rect);
    // One front page: a preface page, a contents page or a facsimile. 1.
    int PrintFrontPage(const PageSequencing::stPageSequence& entry, CDC& dc, const CStringArray& sectionList);
    // The table of contents as RTF in the contents holder.
    void WriteRTFContents(const CStringArray& sectionList);
    // One table cell (and the row's end when endRow); page -1 has no page column.
    CString FormatContentsRow(int index, const CStringArray& entries, bool endRow, int page) const;
    // The drawn table of contents, or the RTF one's current page.
    void DrawContentsPage(CDC& dc, const CStringArray& sectionList);
    // The printed page number of section s in the page list (1 for the first
    // page after the front pages), 0 when it has none, -1 when the table
    // shows no page numbers.
    int SectionPageNumber(const PageSequencing& pages, int section) const;

    CTrackText m_mainTitle;
    CTrackText m_author;
    CTrackText m_publisher;
    CRTFTrackText m_formattedTitle;
    DIBornament m_picture;
    int m_frameKind = 0; // none, rectangle, double, triple
    CPoint m_origin;
    CRect m_frameRect;

    int m_titlePageFlags = 0;
    int m_contentsFlags = 0;
    int m_twoColumns = 0;
    int m_includePageNumbers = 0;
    int m_sectionIndexPositions = 0;
    int m_printDateStamp = 0;
    int m_printPreface = 0;
    int m_reserved = 0;

    CTrackText m_contentsHeader;
    CRTFPreface m_contentsRtf; // rebuilt when needed; not archived
    CRTFPreface m_preface;     // only its text is archived here
    CFacsimileListDlg m_facsimiles;
    dfLogFont m_bodyFont;
};
