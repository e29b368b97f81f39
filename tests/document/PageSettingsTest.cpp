#include "document/settings/PageSettings.h"
#include "Fixtures.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Version.h"

#include <gtest/gtest.h>

namespace {

using namespace fixtures;

// Reads one page block as a file of version v holds it. The scope has to exist before Serialize
// runs, because the archive version decides which items are expected. Leftover bytes mean that an
// item was skipped; they fail the test but still return the object, so the field checks that
// follow can show which one.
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
    // Slot 14 above is accepted, so 15 and -1 are the first numbers outside the range on either
    // side.
    EXPECT_THROW(p.GetDocumentFontSlot(15), CInvalidArgException);
    EXPECT_THROW(p.GetDocumentFontSlot(-1), CInvalidArgException);
    p.AppendFootnote(CString("one"));
    p.AppendFootnote(CString("two"));
    // Footnotes are numbered from 0 in the order they are appended, and each ends with a line
    // feed.
    EXPECT_EQ(p.m_footnotes, "0. one\n1. two\n");
}

// Each row holds what a load must give at its version: the stored value once the gate is passed,
// before that the default or an upgraded value. From 6.5 to 6.52 the blanks go from the default 1
// to the stored 3, as that item is written above 6.51. A new gate needs a row on both sides of it.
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
        // Both side margins arrive at 8.1, so the left one tells which right one to expect: 150
        // goes with the default 100, 170 with the stored 120.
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

TEST(PageSettings, DefaultBlockFromTheTables)
{
    // Items 1-32 of a new record with the defaults of the record's table,
    // then the sub-blocks in their order.
    Bytes expected;
    for (int x : {100, 250, 0, 2, 8, 1, 0, 32, 25, 0, 0, 0, // 1-12
                  1,   0,   1, 0,                           // 13-16
                  150, 100,                                 // 17, 18
                  150, 0,   1,                              // 19-21
                  2})                                       // 22
        Put(expected, Int(x));
    Put(expected, Str(""));                                    // 23
    for (int x : {0, 0, 0, 1, 0, 1, 0}) Put(expected, Int(x)); // 24-30
    Put(expected, {0, 0});                                     // 31, 32
    // Items 1-22 and 24-30 are 29 integers of 4 bytes, 116 in all; the text of item 23 adds 4 and
    // the two single bytes 2, which makes 122.
    ASSERT_EQ(expected.size(), 118u + 4u);
    const CPageDlg p;
    const std::string v = CString(kProgramVersion).ToUtf8();
    // The fonts are stored in a fixed file order that is not the order of the array, with the two
    // text blocks between the two runs of fonts.
    for (int font : {3, 1, 2, 0, 4}) Put(expected, FontAt(p.m_fonts[static_cast<size_t>(font)], v));
    Put(expected, BlockAt(p.m_pageNumberBlock, v));
    Put(expected, BlockAt(p.m_extraBlock, v));
    for (int font : {5, 13, 10, 11, 8, 9}) Put(expected, FontAt(p.m_fonts[static_cast<size_t>(font)], v));
    EXPECT_EQ(FirstDifference(Store(p), expected), "");
}

TEST(PageSettings, OlderFilesTakeThePackedValuesAsZero)
{
    // Without the bar-number and comments words, each word is its flag alone:
    // what was packed beside the flags reads as 0, the flags stay.
    struct Case {
        const char* version;
        int height, outline, atEnd;
    } cases[] = {{"9.6.5", 0, 0, 0}, {"9.7.1.0", 3, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        CPageDlg p;
        p.m_everyFifthBarNumber = 1;
        p.m_barNumberHeight = 5;
        p.m_outlineBarNumbers = 1;
        p.m_printSectionComments = 1;
        p.m_commentsAtEnd = 1;
        const Bytes b = PageBlockAt(c.version, CPageDlg());
        ArchiveVersionScope scope{CString(c.version)};
        CArchive ar(b.data(), b.size());
        p.Serialize(ar);
        EXPECT_EQ(ar.BytesRemaining(), 0u);
        EXPECT_EQ(p.m_everyFifthBarNumber, 1); // the fixture's word 0x131, or the flag kept
        EXPECT_EQ(p.m_barNumberHeight, c.height);
        EXPECT_EQ(p.m_outlineBarNumbers, c.outline);
        EXPECT_EQ(p.m_printSectionComments, 1);
        EXPECT_EQ(p.m_commentsAtEnd, c.atEnd);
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
    // The bar-number word is the 20th item of a full block, after 19 integers of 4 bytes, so it
    // takes bytes 76 to 79.
    EXPECT_EQ(Bytes(stored.begin() + 4 * 19, stored.begin() + 4 * 20), Int(0x131));
}

// A tablature font stored under the face name TabDefault is replaced on loading: slot 4 takes the
// face of slot 5, with size 160 and weight 300.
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
    // The cuts fall inside the first integer, inside the 13th (bytes 48 to 51) and one byte before
    // the end, so the last sub-block is covered too.
    for (size_t cut : {size_t(3), size_t(50), b.size() - 1}) {
        Bytes shortened(b.begin(), b.begin() + static_cast<long>(cut));
        ArchiveVersionScope scope{CString("9.7.5.4")};
        CPageDlg p;
        CArchive ar(shortened.data(), shortened.size());
        EXPECT_THROW(p.Serialize(ar), CArchiveException);
    }
}

// A copy carries margins, fonts and the page number text, but the target keeps its own zoom, page
// number block and outline flag. With no active page the zoom reads as 100.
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

TEST(PageSettings, AFontRecordCopiedIntoTheActiveSettings)
{
    CPageDlg page;
    dfLogFont record;
    record.SetFaceAndSize(CString("Lyric Face"), 140);
    record.m_color = 0x0000FF;
    record.m_sizeAdjust = 3;
    CopyFontToActivePage(CPageDlg::kLyrics, record); // nothing active: nothing to change
    EXPECT_NE(page.m_fonts[CPageDlg::kLyrics].GetFaceName(), CString("Lyric Face"));
    SetActivePageSettings(&page);
    // A snapshot to compare with, as the two calls below use the indexes just outside the font
    // array and must change no face name.
    const CPageDlg before = page;
    CopyFontToActivePage(-1, record);
    CopyFontToActivePage(CPageDlg::kFontCount, record);
    for (int i = 0; i < CPageDlg::kFontCount; ++i)
        EXPECT_EQ(page.m_fonts[static_cast<size_t>(i)].GetFaceName(),
                  before.m_fonts[static_cast<size_t>(i)].GetFaceName());
    CopyFontToActivePage(CPageDlg::kLyrics, record);
    const dfLogFont& lyrics = page.m_fonts[CPageDlg::kLyrics];
    EXPECT_EQ(lyrics.GetFaceName(), CString("Lyric Face"));
    EXPECT_EQ(lyrics.m_size, 140);
    EXPECT_EQ(lyrics.m_color, 0x0000FFu);
    EXPECT_EQ(lyrics.m_sizeAdjust, 3);
    SetActivePageSettings(nullptr);
}
