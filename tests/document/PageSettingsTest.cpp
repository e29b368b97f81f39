#include "document/settings/PageSettings.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Version.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<BYTE>;

void Put(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
Bytes Int(int v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }
Bytes Str(const std::string& s)
{
    Bytes b{0xFF, 0xFE, 0xFF, BYTE(s.size())};
    for (char c : s) b.insert(b.end(), {BYTE(c), 0});
    return b;
}
template <class T> Bytes Store(const T& obj)
{
    T copy = obj;
    Bytes out;
    CArchive ar(CArchive::store, out);
    copy.Serialize(ar);
    return out;
}
bool Passes(const std::string& v, const char* op, const char* lit)
{
    int c = CompareVersion(CString(v), CString(lit));
    return std::string(op) == ">" ? c > 0 : c >= 0;
}
// A font block as a file of that version holds it: colour after "6.3",
// size adjustment from "9.53".
Bytes FontAt(const dfLogFont& f, const std::string& v)
{
    Bytes b = Store(f);
    if (!Passes(v, ">=", "9.53")) b.resize(b.size() - 4);
    if (!Passes(v, ">", "6.3")) b.resize(b.size() - 4);
    return b;
}
Bytes BlockAt(const CTrackText& t, const std::string& v)
{
    Bytes b = FontAt(t.m_font, v);
    Put(b, Str(t.m_text.ToUtf8()));
    for (int x : {t.m_position.x, t.m_position.y, t.m_alignment, t.m_offset.x, t.m_offset.y}) Put(b, Int(x));
    if (Passes(v, ">=", "7.4")) Put(b, Int(static_cast<int>(t.m_flags)));
    return b;
}

// Values different from every default, so that a skipped item shows.
struct Sample {
    int items[12] = {120, 260, 1, 4, 9, 0, 33, 40, 30, 1, 1, 1};
};

// The page block of a file of version v, written from the item table.
Bytes PageBlockAt(const std::string& v, const CPageDlg& fonts)
{
    Bytes b;
    Sample s;
    for (int x : s.items) Put(b, Int(x));
    if (Passes(v, ">", "6.51")) Put(b, Int(3));
    if (Passes(v, ">=", "7.1")) Put(b, Int(1));
    if (Passes(v, ">=", "7.12")) Put(b, Int(0));
    if (Passes(v, ">=", "7.4")) Put(b, Int(1));
    if (Passes(v, ">=", "8.1")) { Put(b, Int(170)); Put(b, Int(120)); }
    if (Passes(v, ">=", "9.6.5.7")) { Put(b, Int(180)); Put(b, Int(0x131)); Put(b, Int(0)); }
    if (Passes(v, ">", "9.166")) { Put(b, Int(5)); Put(b, Str("p. %")); }
    if (Passes(v, ">", "9.22")) Put(b, Int(1));
    if (Passes(v, ">=", "9.42")) Put(b, Int(2));
    if (Passes(v, ">=", "9.6.7.0")) Put(b, Int(1));
    if (Passes(v, ">=", "9.6.8.0")) { Put(b, Int(0)); Put(b, Int(1)); }
    if (Passes(v, ">=", "9.7.0")) Put(b, Int(9));
    if (Passes(v, ">=", "9.7.2.0")) { Put(b, Int(0x10)); b.push_back(1); b.push_back(1); }
    Put(b, FontAt(fonts.m_fonts[3], v));
    Put(b, FontAt(fonts.m_fonts[1], v));
    if (Passes(v, ">", "6.2")) Put(b, FontAt(fonts.m_fonts[2], v));
    if (Passes(v, ">", "6.56")) Put(b, FontAt(fonts.m_fonts[0], v));
    if (Passes(v, ">", "7.6")) Put(b, FontAt(fonts.m_fonts[4], v));
    if (Passes(v, ">", "9.166")) Put(b, BlockAt(fonts.m_pageNumberBlock, v));
    if (Passes(v, ">", "9.17")) Put(b, BlockAt(fonts.m_extraBlock, v));
    if (Passes(v, ">=", "9.53.2")) Put(b, FontAt(fonts.m_fonts[5], v));
    if (Passes(v, ">=", "9.7.1.0")) Put(b, FontAt(fonts.m_fonts[13], v));
    if (Passes(v, ">=", "9.6.8.0")) Put(b, FontAt(fonts.m_fonts[10], v));
    if (Passes(v, ">=", "9.6.8.2")) Put(b, FontAt(fonts.m_fonts[11], v));
    if (Passes(v, ">", "9.51.2")) Put(b, FontAt(fonts.m_fonts[8], v));
    if (Passes(v, ">=", "9.6.7")) Put(b, FontAt(fonts.m_fonts[9], v));
    return b;
}

CPageDlg Load(const Bytes& b, const std::string& v)
{
    ArchiveVersionScope scope{CString(v)};
    CPageDlg p;
    CArchive ar(b.data(), b.size());
    p.Serialize(ar);
    EXPECT_EQ(ar.BytesRemaining(), 0u) << v;
    return p;
}

TEST(PageSettings, DefaultsAndFontSlots)
{
    CPageDlg p;
    EXPECT_EQ(p.m_topMargin, 250);
    EXPECT_EQ(p.m_systemsPerPage, 8);
    EXPECT_EQ(p.GetDocumentFontSlot(5).GetFaceName(), "Dizerove");
    EXPECT_EQ(p.GetDocumentFontSlot(4).GetFaceName(), "Dizerove");
    EXPECT_EQ(p.GetDocumentFontSlot(4).m_size, 160);
    EXPECT_EQ(p.GetDocumentFontSlot(4).m_lf.lfWeight, 300);
    EXPECT_EQ(p.GetDocumentFontSlot(10).m_size, 90);
    EXPECT_EQ(p.GetDocumentFontSlot(12).GetFaceName(), "Arial");
    EXPECT_EQ(p.GetDocumentFontSlot(14).GetFaceName(), "Calibri");
    EXPECT_THROW(p.GetDocumentFontSlot(15), CInvalidArgException);
    EXPECT_THROW(p.GetDocumentFontSlot(-1), CInvalidArgException);
    p.AppendFootnote(CString("one"));
    p.AppendFootnote(CString("two"));
    EXPECT_EQ(p.m_footnotes, "0. one\n1. two\n");
}

TEST(PageSettings, EveryVersionGateFromBytesWrittenByHand)
{
    CPageDlg fonts; // defaults: what the fixture writes for the sub-blocks
    struct Case {
        const char* version;
        int blanks, newPage, leftMargin, bottomMargin, placement, landscape, pageOffset, noNumbers, paper;
        int leftOffset, thickness, barHeight, atEnd;
    } cases[] = {
        // items 1-12 and fonts 3 and 1; the left offset is reset and the thickness upgraded
        {"6.1", 1, 0, 150, 150, 2, 0, 0, 0, 1, 0, 3, 0, 0},
        {"6.5", 1, 0, 150, 150, 2, 0, 0, 0, 1, 33, 3, 0, 0},
        {"6.52", 3, 0, 150, 150, 2, 0, 0, 0, 1, 33, 3, 0, 0},
        {"7.1", 3, 1, 150, 150, 2, 0, 0, 0, 1, 33, 3, 0, 0},
        {"8.1", 3, 1, 170, 150, 2, 0, 0, 0, 1, 33, 4, 0, 0},
        {"9.2", 3, 1, 170, 150, 5, 0, 0, 0, 1, 33, 4, 0, 0},
        {"9.53.2", 3, 1, 170, 150, 5, 1, 2, 0, 1, 33, 4, 0, 0},
        {"9.6.5.7", 3, 1, 170, 180, 5, 1, 2, 0, 1, 33, 4, 3, 0},
        {"9.6.7.5", 3, 1, 170, 180, 5, 1, 2, 1, 1, 33, 4, 3, 0},
        {"9.7.0.0", 3, 1, 170, 180, 5, 1, 2, 1, 9, 33, 4, 3, 0},
        {"9.7.5.4", 3, 1, 170, 180, 5, 1, 2, 1, 9, 33, 4, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const CPageDlg p = Load(PageBlockAt(c.version, fonts), c.version);
        EXPECT_EQ(p.m_columnWidth, 120);
        EXPECT_EQ(p.m_printAllSections, 1);
        EXPECT_EQ(p.m_blanksBetweenSections, c.blanks);
        EXPECT_EQ(p.m_newPageOnNewSection, c.newPage);
        EXPECT_EQ(p.m_leftMargin, c.leftMargin);
        EXPECT_EQ(p.m_rightMargin, c.leftMargin == 150 ? 100 : 120);
        EXPECT_EQ(p.m_bottomMargin, c.bottomMargin);
        EXPECT_EQ(p.m_pageNumberPlacement, c.placement);
        EXPECT_EQ(p.m_printerLandscape, c.landscape);
        EXPECT_EQ(p.m_documentPageOffset, c.pageOffset);
        EXPECT_EQ(p.m_doNotPrintPageNumbers, c.noNumbers);
        EXPECT_EQ(p.m_paperSize, c.paper);
        EXPECT_EQ(p.m_leftOffset, c.leftOffset);
        EXPECT_EQ(p.m_tabLineThickness, c.thickness);
        EXPECT_EQ(p.m_barNumberHeight, c.barHeight);
        EXPECT_EQ(p.m_everyFifthBarNumber, c.barHeight ? 1 : 0);
        EXPECT_EQ(p.m_outlineBarNumbers, c.barHeight ? 1 : 0);
        EXPECT_EQ(p.m_commentsAtEnd, c.atEnd);
        EXPECT_EQ(p.m_proportionalSpacing, 1); // item 3
        EXPECT_EQ(p.m_proportionalShown, 0);
    }
}

TEST(PageSettings, StoredBlockIsTheFullTableAndReadsBackUnchanged)
{
    const CPageDlg fonts;
    const Bytes expected = PageBlockAt(CString(kProgramVersion).ToUtf8(), fonts);
    CPageDlg p = Load(expected, "9.7.5.4");
    EXPECT_EQ(Store(p), expected);
    // The packed words.
    EXPECT_EQ(p.m_everyFifthBarNumber, 1);
    EXPECT_EQ(p.m_barNumberHeight, 3);
    EXPECT_EQ(p.m_printSectionComments, 0);
    Bytes stored = Store(p);
    EXPECT_EQ(Bytes(stored.begin() + 4 * 19, stored.begin() + 4 * 20), Int(0x131));
}

TEST(PageSettings, TabDefaultSignaturesTakeTheContinuoFont)
{
    CPageDlg fonts;
    fonts.m_fonts[4].m_lf.SetFaceName(CString("TabDefault"));
    fonts.m_fonts[5].m_lf.SetFaceName(CString("Baroque"));
    const CPageDlg p = Load(PageBlockAt("9.7.5.4", fonts), "9.7.5.4");
    EXPECT_EQ(p.m_fonts[4].GetFaceName(), "Baroque");
    EXPECT_EQ(p.m_fonts[4].m_size, 160);
    EXPECT_EQ(p.m_fonts[4].m_lf.lfWeight, 300);
}

TEST(PageSettings, TruncatedBlockThrows)
{
    Bytes b = PageBlockAt("9.7.5.4", CPageDlg());
    for (size_t cut : {size_t(3), size_t(50), b.size() - 1}) {
        Bytes shortened(b.begin(), b.begin() + static_cast<long>(cut));
        ArchiveVersionScope scope{CString("9.7.5.4")};
        CPageDlg p;
        CArchive ar(shortened.data(), shortened.size());
        EXPECT_THROW(p.Serialize(ar), CArchiveException);
    }
}

TEST(PageSettings, CopyLeavesZoomBlocksAndOutline)
{
    CPageDlg a, b;
    a.m_topMargin = 1;
    a.m_outlineBarNumbers = 1;
    a.m_zoom = 250;
    a.m_fonts[3].m_size = 333;
    a.m_pageNumberText = "- % -";
    a.m_pageNumberBlock.m_text = "x";
    b.CopyPageSettings(a);
    EXPECT_EQ(b.m_topMargin, 1);
    EXPECT_EQ(b.m_fonts[3].m_size, 333);
    EXPECT_EQ(b.m_pageNumberText, "- % -");
    EXPECT_EQ(b.m_outlineBarNumbers, 0);
    EXPECT_EQ(b.m_zoom, 100);
    EXPECT_EQ(b.m_pageNumberBlock.m_text, "");
    EXPECT_EQ(ActiveZoom(), 100);
    SetActivePageSettings(&a);
    EXPECT_EQ(ActiveZoom(), 250);
    SetActivePageSettings(nullptr);
}

} // namespace
