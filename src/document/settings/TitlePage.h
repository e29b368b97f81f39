#pragma once
// The front matter of a printed document: the title page's blocks, picture
// and frame, the preface, the table of contents settings and the document's
// facsimile links.
#include "document/settings/PageSequencing.h"
#include "framework/xmlwriter/XMLWriter.h"
#include "model/blocks/TrackText.h"

#include <functional>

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
