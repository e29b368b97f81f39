#pragma once
// The page settings of a document: margins, layout and print options, page
// and bar numbers, the document's text fonts and two page text blocks. The
// "Page settings" dialog edits a copy of this record.
#include "document/settings/PageSequencing.h"
#include "framework/core/Archive.h"
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"
#include "model/blocks/TrackText.h"
#include "model/fonts/FontRecords.h"

#include <algorithm>
#include <array>

class CPageDlg : public CObject {
    DECLARE_SERIAL(CPageDlg)
public:
    static constexpr int kFontCount = 15;
    static constexpr int kPageNumberFont = 12; // the page-number block's own font
    enum FontIndex {
        kCaptions = 0,
        kLyrics,
        kComments,
        kTitles,
        kSignatures,
        kContinuo,
        kAuthor,
        kEndText,
        kChordNames,
        kMidiEvents,
        kBarNumbers,
        kFootnotes,
        kPageNumbers,
        kEndings,
        kSmallFont
    };

    CPageDlg();
    CPageDlg(const CPageDlg&) = default;
    CPageDlg& operator=(const CPageDlg&) = default;
    void Serialize(CArchive& ar) override;

    // Fonts 0-11, 13, 14, every option and the page-number text; not the
    // zoom, rectangles, lists, text blocks or the outline flag.
    void CopyPageSettings(const CPageDlg& source);
    // Font index 0..14; other indexes raise CInvalidArgException.
    dfLogFont& GetDocumentFontSlot(int index);
    // Appends "%d. %s\n" and counts on.
    void AppendFootnote(const CString& text);
    void SetOptionFromSaved(bool on) { m_proportionalShown = on ? m_proportionalSpacing : 0; }
    // The face of the small font, from the user's profile.
    void SetSmallFontFace(const CString& face);
    // The constant "defaults" element of MusicXML exports.
    void WriteMusicXMLDefaults(XMLWriter& w) const;
    // Eleven fonts reset to a theme: Linux Libertine and Biolinum when the
    // flag is set, else Times New Roman and Arial.
    void SetDefaultFonts(bool libertine);
    // One of those fonts reset to its theme's face, size and weight.
    void SetDefaultFont(int font, bool libertine);
    // Systems per page as pagination and page drawing divide by it.
    // A stored value outside 1 to 24 sizes nothing.
    int StavesPerPage() const { return std::clamp(m_systemsPerPage, 1, 24); }

    // Display and layout state.
    int m_colorSyntax = 1;
    int m_systemTrackers = 1; // not archived
    // Events' moves shown on screen (a frame and a line from the column); not archived.
    bool m_showEventPlacements = false;
    CRTFPreface m_sectionComments;
    PageSequencing m_pages; // rebuilt by pagination
    int m_footnoteCounter = 0;
    CString m_footnotes;
    int m_zoom = 100;
    // Ticks of a system's duration per unit of its drawn width; not archived.
    int m_scale = 100;
    CTrackText m_extraBlock;

    // Options, in the order the dialog and copies know them.
    int m_columnWidth = 100; // "Horizontal cursor", tenths of a millimetre
    int m_topMargin = 250;
    int m_leftMargin = 150;
    int m_rightMargin = 100;
    int m_systemsPerPage = 8;
    int m_verticalJustification = 1;
    int m_leftOffset = 0;
    int m_brailleColumns = 32;
    int m_brailleLines = 25;
    int m_orientation = 0;
    int m_printAllSections = 0;
    int m_alternateMargins = 0;
    int m_newPageOnNewSection = 0;
    int m_blanksBetweenSections = 1;
    int m_tabLineThickness = 2; // 0.05 mm
    int m_proportionalShown = 0;
    int m_bracketSystems = 1;
    int m_doNotPrintTitles = 0;
    CString m_pageNumberText;
    int m_pageNumberPlacement = 2;
    int m_printerLandscape = 0;
    int m_documentPageOffset = 0;
    int m_doNotPrintPageNumbers = 0;
    int m_everyFifthBarNumber = 0;
    int m_bottomMargin = 150;
    int m_printFacsimiles = 1;
    int m_skipFirstPageNumber = 0;
    CTrackText m_pageNumberBlock;
    int m_proportionalSpacing = 0; // the saved choice
    int m_paperSize = 1;
    bool m_coloredVoices = false;
    int m_printSectionComments = 0;
    bool m_spareFlag = false;
    int m_barNumberHeight = 0;
    int m_commentsAtEnd = 0;
    int m_outlineBarNumbers = 0;

    // Fonts 0..14; font 12 mirrors the page-number block's font.
    std::array<dfLogFont, kFontCount> m_fonts;
};

// The page settings that drawing reads: the active view's document's, or
// none. Readers without page settings use zoom 100.
CPageDlg* GetActivePageSettings();
void SetActivePageSettings(CPageDlg* settings);
// The whole record becomes font index (0-14) of the active page settings;
// nothing without active settings or for another index.
void CopyFontToActivePage(int index, const dfLogFont& record);
int ActiveZoom();
