/*
 * Holds and archives a document's page options and fonts. Serialize runs through one fixed
 * sequence for both directions; version gates skip what an older file lacks, and small options
 * share packed words. The page-number font belongs to m_pageNumberBlock, and its entry in m_fonts
 * is a mirror that Serialize refreshes at its end and GetDocumentFontSlot bypasses. A single
 * shared pointer names the active settings, which ActiveZoom and CopyFontToActivePage work on.
 */
#include "document/settings/PageSettings.h"

#include <algorithm>

#include "framework/core/Exceptions.h"
#include "framework/core/Version.h"

IMPLEMENT_SERIAL(CPageDlg, CObject, 0)

namespace {
CPageDlg*& ActiveSlot()
{
    // Returned by reference, so the getter and the setter share this one slot; it is null until
    // settings are made active.
    static CPageDlg* active = nullptr;
    return active;
}
} // namespace

CPageDlg* GetActivePageSettings()
{
    return ActiveSlot();
}
void SetActivePageSettings(CPageDlg* settings)
{
    // Only the pointer is kept. The settings must outlive their time as the active ones, or be
    // replaced here first, with null if need be.
    ActiveSlot() = settings;
}
int ActiveZoom()
{
    return ActiveSlot() ? ActiveSlot()->m_zoom : 100;
}

CPageDlg::CPageDlg()
{
    // The continuo font has to be complete before the signature font is derived from it below,
    // with its own size 160 and weight 300.
    dfLogFont& continuo = m_fonts[kContinuo];
    continuo.m_lf.SetFaceName(CString("Dizerove"));
    continuo.m_size = 140;
    continuo.m_lf.lfCharSet = 1;
    continuo.m_lf.lfQuality = 1;
    continuo.m_lf.lfPitchAndFamily = 1;
    m_fonts[kSignatures].CopyWithSizeAndWeight(continuo, 160, 300);
    for (int i : {kBarNumbers, kFootnotes, kPageNumbers, kEndings}) {
        m_fonts[static_cast<size_t>(i)].m_lf.SetFaceName(CString("Arial"));
        m_fonts[static_cast<size_t>(i)].m_size = i == kBarNumbers ? 90 : 80;
    }
    // The same face and size as the kPageNumbers entry above, so the mirror and the block's font
    // start out equal.
    m_pageNumberBlock.m_font.m_lf.SetFaceName(CString("Arial"));
    m_pageNumberBlock.m_font.m_size = 80;
    SetSmallFontFace(CString("Calibri"));
}

void CPageDlg::SetSmallFontFace(const CString& face)
{
    m_fonts[kSmallFont].m_lf.SetFaceName(face.IsEmpty() ? CString("Calibri") : face);
    m_fonts[kSmallFont].m_size = 80;
}

void CopyFontToActivePage(int index, const dfLogFont& record)
{
    CPageDlg* page = GetActivePageSettings();
    if (!page || index < 0 || index >= CPageDlg::kFontCount) return;
    page->m_fonts[static_cast<size_t>(index)] = record;
}

dfLogFont& CPageDlg::GetDocumentFontSlot(int index)
{
    // Checked before the cast below, which would turn a negative index into a huge one.
    CheckIndex(index, kFontCount, "GetDocumentFontSlot");
    if (index == kPageNumbers) return m_pageNumberBlock.m_font;
    return m_fonts[static_cast<size_t>(index)];
}

void CPageDlg::AppendFootnote(const CString& text)
{
    // The number is used before it is raised: a counter at 4 writes "4. " and the text, and leaves
    // 5.
    m_footnotes.AppendFormat("%d. %s\n", m_footnoteCounter, text.ToUtf8().c_str());
    ++m_footnoteCounter;
}

void CPageDlg::CopyPageSettings(const CPageDlg& s)
{
    // The page-number block is not copied, so taking over its mirror alone would make the two
    // fonts differ.
    for (int i = 0; i < kFontCount; ++i)
        if (i != kPageNumbers) m_fonts[static_cast<size_t>(i)] = s.m_fonts[static_cast<size_t>(i)];
    // The options are listed by hand; one added to the class is carried over only if it is added
    // here too.
    m_colorSyntax = s.m_colorSyntax;
    m_systemTrackers = s.m_systemTrackers;
    m_columnWidth = s.m_columnWidth;
    m_topMargin = s.m_topMargin;
    m_leftMargin = s.m_leftMargin;
    m_rightMargin = s.m_rightMargin;
    m_systemsPerPage = s.m_systemsPerPage;
    m_verticalJustification = s.m_verticalJustification;
    m_leftOffset = s.m_leftOffset;
    m_brailleColumns = s.m_brailleColumns;
    m_brailleLines = s.m_brailleLines;
    m_orientation = s.m_orientation;
    m_printAllSections = s.m_printAllSections;
    m_alternateMargins = s.m_alternateMargins;
    m_newPageOnNewSection = s.m_newPageOnNewSection;
    m_blanksBetweenSections = s.m_blanksBetweenSections;
    m_tabLineThickness = s.m_tabLineThickness;
    m_proportionalShown = s.m_proportionalShown;
    m_bracketSystems = s.m_bracketSystems;
    m_doNotPrintTitles = s.m_doNotPrintTitles;
    m_pageNumberText = s.m_pageNumberText;
    m_pageNumberPlacement = s.m_pageNumberPlacement;
    m_printerLandscape = s.m_printerLandscape;
    m_documentPageOffset = s.m_documentPageOffset;
    m_doNotPrintPageNumbers = s.m_doNotPrintPageNumbers;
    m_everyFifthBarNumber = s.m_everyFifthBarNumber;
    m_bottomMargin = s.m_bottomMargin;
    m_printFacsimiles = s.m_printFacsimiles;
    m_skipFirstPageNumber = s.m_skipFirstPageNumber;
    m_proportionalSpacing = s.m_proportionalSpacing;
    m_paperSize = s.m_paperSize;
    m_coloredVoices = s.m_coloredVoices;
    m_printSectionComments = s.m_printSectionComments;
    m_spareFlag = s.m_spareFlag;
    m_barNumberHeight = s.m_barNumberHeight;
    m_commentsAtEnd = s.m_commentsAtEnd;
}

void CPageDlg::Serialize(CArchive& ar)
{
    const bool storing = ar.IsStoring();
    // Load gates on plain values; storing writes every item.
    auto gate = [&](bool passes) { return storing || passes; };
    auto above = [](const char16_t* v) { return VersionAbove(v); };
    auto since = [](const char16_t* v) { return VersionAtLeast(v); };

    // The archived item is m_proportionalShown, so the saved choice is put there before writing.
    // After reading it goes back to m_proportionalSpacing, and the shown value is cleared until
    // SetOptionFromSaved sets it.
    if (storing) m_proportionalShown = m_proportionalSpacing;
    // A word an older file lacks comes from its flag alone: the values packed
    // beside the flag then read as 0.
    int barWord =
        storing ? m_everyFifthBarNumber | (m_barNumberHeight << 4) | (m_outlineBarNumbers << 8) : m_everyFifthBarNumber;
    int commentsWord = storing ? m_printSectionComments | (m_commentsAtEnd << 4) : m_printSectionComments;

    // These twelve values have no gate, so they are read from a file of any version. The order is
    // the file format and must not change.
    ar.Value(m_columnWidth).Value(m_topMargin).Value(m_proportionalShown).Value(m_tabLineThickness);
    ar.Value(m_systemsPerPage).Value(m_verticalJustification).Value(m_leftOffset).Value(m_brailleColumns);
    ar.Value(m_brailleLines).Value(m_orientation).Value(m_alternateMargins).Value(m_printAllSections);
    if (gate(above(u"6.51"))) ar.Value(m_blanksBetweenSections);
    if (gate(since(u"7.1"))) ar.Value(m_newPageOnNewSection);
    if (gate(since(u"7.12"))) ar.Value(m_bracketSystems);
    if (gate(since(u"7.4"))) ar.Value(m_doNotPrintTitles);
    // A skipped item keeps its current value: a file of version 7.1 leaves the left margin of a
    // new object at 150.
    if (gate(since(u"8.1"))) ar.Value(m_leftMargin).Value(m_rightMargin);
    if (gate(since(u"9.6.5.7"))) ar.Value(m_bottomMargin).Value(barWord).Value(m_printFacsimiles);
    if (gate(above(u"9.166"))) ar.Value(m_pageNumberPlacement).Value(m_pageNumberText);
    m_proportionalSpacing = m_proportionalShown;
    if (gate(above(u"9.22"))) ar.Value(m_printerLandscape);
    if (gate(since(u"9.42"))) ar.Value(m_documentPageOffset);
    if (gate(since(u"9.6.7.0"))) ar.Value(m_doNotPrintPageNumbers);
    if (gate(since(u"9.6.8.0"))) ar.Value(m_colorSyntax).Value(m_skipFirstPageNumber);
    if (gate(since(u"9.7.0"))) ar.Value(m_paperSize);
    if (gate(since(u"9.7.2.0"))) ar.Value(commentsWord).Value(m_spareFlag).Value(m_coloredVoices);
    if (!storing) {
        // A margin is a few centimetres; a damaged word must not reach the
        // page geometry as billions of tenths of a millimetre.
        for (int* margin : {&m_leftMargin, &m_rightMargin, &m_topMargin, &m_bottomMargin})
            *margin = std::clamp(*margin, -32768, 32767);
    }
    // For example, flag 1, height 5 and outline 1 are packed as 1 + 80 + 256 = 337, and come back
    // as 337 & 15 = 1, 21 & 15 = 5 and 1. Flag and height must each stay within 0 to 15, or their
    // bits spill into the neighbouring field.
    m_everyFifthBarNumber = barWord & 0xF;
    m_barNumberHeight = (barWord >> 4) & 0xF;
    m_outlineBarNumbers = (barWord >> 8) & 1;
    // Packed likewise: 1 and 2 give 33, which splits into 33 & 15 = 1 and 33 >> 4 = 2.
    m_printSectionComments = commentsWord & 0xF;
    m_commentsAtEnd = commentsWord >> 4;
    m_proportionalShown = 0;

    // Embedded blocks; storing writes them all.
    m_fonts[kTitles].Serialize(ar);
    m_fonts[kLyrics].Serialize(ar);
    if (gate(above(u"6.2"))) m_fonts[kComments].Serialize(ar);
    // The offset was read above to keep the archive in step, but its value is discarded for these
    // files.
    if (!storing && VersionBelow(u"6.2")) m_leftOffset = 0;
    if (gate(above(u"6.56"))) m_fonts[kCaptions].Serialize(ar);
    if (gate(above(u"7.6"))) {
        // A stored "TabDefault" stands for the record's own face: left blank
        // here, the Continuo font fills it in below.
        if (!storing) m_fonts[kSignatures].m_lf.SetFaceName(CString());
        m_fonts[kSignatures].Serialize(ar);
    }
    // Replaces the thickness read above; 3 units of 0.05 mm are 0.15 mm.
    if (!storing && VersionBelow(u"7.85")) m_tabLineThickness = 3;
    if (gate(above(u"9.166"))) m_pageNumberBlock.Serialize(ar);
    if (gate(above(u"9.17"))) m_extraBlock.Serialize(ar);
    if (gate(since(u"9.53.2"))) m_fonts[kContinuo].Serialize(ar);
    if (gate(since(u"9.7.1.0"))) m_fonts[kEndings].Serialize(ar);
    // This has to wait until the continuo font has been read, since the signature font is copied
    // from it. When the file has no signature font, the face already in the record decides.
    if (!storing) {
        dfLogFont& sig = m_fonts[kSignatures];
        const CString face = sig.GetFaceName();
        if (face.IsEmpty() || face == "TabDefault") sig.CopyWithSizeAndWeight(m_fonts[kContinuo], 160, 300);
    }
    // The remaining fonts follow in file order, which is neither the order of FontIndex nor that
    // of the version numbers.
    if (gate(since(u"9.6.8.0"))) m_fonts[kBarNumbers].Serialize(ar);
    if (gate(since(u"9.6.8.2"))) m_fonts[kFootnotes].Serialize(ar);
    if (gate(above(u"9.51.2"))) m_fonts[kChordNames].Serialize(ar);
    if (gate(since(u"9.6.7"))) m_fonts[kMidiEvents].Serialize(ar);
    // Brings the mirror in line with the block, whether its font was just read or kept.
    m_fonts[kPageNumbers] = m_pageNumberBlock.m_font;
}

namespace {

// A row holds no face name, because the face depends on both the serif flag and the theme chosen
// by the caller.
struct FontTheme {
    int font;
    bool serif;
    int size;
    int weight;
};
// The signature, continuo, endings and small fonts have no row, so a reset leaves them as they
// are.
constexpr FontTheme kFontTheme[] = {
    {CPageDlg::kTitles, true, 180, 400},      {CPageDlg::kAuthor, true, 100, 400},
    {CPageDlg::kComments, false, 80, 400},    {CPageDlg::kLyrics, true, 90, 400},
    {CPageDlg::kCaptions, false, 100, 600},   {CPageDlg::kBarNumbers, false, 80, 700},
    {CPageDlg::kFootnotes, true, 90, 400},    {CPageDlg::kPageNumbers, false, 90, 400},
    {CPageDlg::kMidiEvents, false, 80, 300},  {CPageDlg::kEndText, false, 100, 400},
    {CPageDlg::kChordNames, false, 120, 700},
};

} // namespace

void CPageDlg::SetDefaultFonts(bool libertine)
{
    for (const FontTheme& t : kFontTheme) SetDefaultFont(t.font, libertine);
}

void CPageDlg::SetDefaultFont(int font, bool libertine)
{
    for (const FontTheme& t : kFontTheme) {
        // An index without a row matches nothing and changes nothing; it does not reach the range
        // check in GetDocumentFontSlot, so it raises no exception.
        if (t.font != font) continue;
        // Going through the slot makes kPageNumbers reach the block's own font instead of the
        // mirror.
        dfLogFont& f = GetDocumentFontSlot(t.font);
        // For kTitles without the flag this sets Times New Roman at size 180; the weight 400 is
        // set separately below.
        f.SetFaceAndSize(CString(t.serif ? (libertine ? "Linux Libertine" : "Times New Roman")
                                         : (libertine ? "Linux Biolinum" : "Arial")),
                         t.size);
        f.m_lf.lfWeight = t.weight;
    }
}
