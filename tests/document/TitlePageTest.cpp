/*
 * Checks how a title page is stored, read from archives of several versions, written as XML and
 * turned into a list of front pages. For the archive tests the expected bytes are built by hand or
 * by fixtures for a given version, and Load reads them with that version in force. The order of
 * the fields in those bytes must therefore match Serialize exactly. The last test works on
 * PageSequencing alone, the list that BuildPageSequences fills.
 */
#include "document/settings/TitlePage.h"
#include "Fixtures.h"
#include "framework/core/Version.h"

#include <gtest/gtest.h>

namespace {

using namespace fixtures;

// The scope must be set before Serialize runs, because the version decides which fields are read.
// The check for remaining bytes catches a reader that skips a field, even if the values look
// right.
CTitlePage Load(const Bytes& b, const char* v)
{
    ArchiveVersionScope scope{CString(v)};
    CTitlePage t;
    CArchive ar(b.data(), b.size());
    t.Serialize(ar);
    EXPECT_EQ(ar.BytesRemaining(), 0u) << v;
    return t;
}

TEST(TitlePage, DefaultBlockFromTheTable)
{
    // Seven flags 0, origin (0, 0), the two later flags, four blocks (the
    // header reads "Table of Contents"), the picture with caption mode 2, an
    // empty facsimile list (links and captions), no preface, the body font
    // and the formatted title.
    const CTitlePage t;
    const std::string v = CString(kProgramVersion).ToUtf8();
    Bytes expected;
    // Eleven ints: 7 flags, 2 for the origin and 2 later flags.
    for (int i = 0; i < 7 + 2 + 2; ++i) Put(expected, Int(0));
    for (const char* text : {"", "", "", "Table of Contents"}) {
        CTrackText block;
        block.m_text = text;
        Put(expected, BlockAt(block, v));
    }
    DIBornament picture;
    picture.m_captionPosition = 2;
    Put(expected, PictureAt(picture, v));
    // Two counts of two bytes each, both 0: one for the links, one for the captions.
    Put(expected, {0, 0, 0, 0});
    Put(expected, Str(""));
    Put(expected, FontAt(dfLogFont(), v));
    Put(expected, RichBlockAt(CRTFTrackText(), v));
    EXPECT_EQ(FirstDifference(Store(t), expected), "");
}

TEST(TitlePage, ArchiveGates)
{
    struct Case {
        const char* version;
        int originX, pageNumbers, indexPositions;
        const char* header;
        int captions;
    } cases[] = {
        {"9.6.5.6", 30, 0, 0, "Contents", 0}, {"9.6.5.9", 30, 0, 0, "Contents", 0}, {"9.6.6", 30, 1, 0, "Contents", 0},
        {"9.7.0.0", 30, 1, 0, "Contents", 2}, {"9.7.2.2", 30, 1, 1, "Contents", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const CTitlePage t = Load(TitlePageAt(c.version, "Contents", {"a.jpg", "b.pdf"}), c.version);
        EXPECT_EQ(t.m_contentsFlags, 0x11);
        EXPECT_EQ(t.m_origin.x, c.originX);
        EXPECT_EQ(t.m_includePageNumbers, c.pageNumbers);
        EXPECT_EQ(t.m_sectionIndexPositions, c.indexPositions);
        EXPECT_EQ(t.m_contentsHeader.m_text, c.header);
        EXPECT_EQ(t.m_mainTitle.m_text, "Lute Book");
        EXPECT_EQ(t.m_picture.m_captionPosition, 3);
        // There is one caption for each of the two links even at versions that store none; those
        // are empty. The check is fatal because the next line reads element 0.
        ASSERT_EQ(t.m_facsimiles.m_captions.GetSize(), 2);
        EXPECT_EQ(t.m_facsimiles.m_captions[0], c.captions ? "{\\rtf1 c}" : "");
        EXPECT_EQ(t.m_preface.m_rtf, "{\\rtf1 preface}");
    }
    const Bytes current = TitlePageAt(CString(kProgramVersion).ToUtf8(), "Contents", {"a.jpg", "b.pdf"});
    CTitlePage t = Load(current, "9.7.5.4");
    // Reading leaves caption mode 3, as in the rows above, while the stored bytes hold 2. Without
    // setting it back, the comparison would fail at this field.
    t.m_picture.m_captionPosition = 2;
    EXPECT_EQ(Store(t), current);
}

TEST(TitlePage, OldFilesWithoutOriginAndWithTheOldHeader)
{
    // At "6.3" there is no origin ("6.3.1" has one); before "6.57" the header
    // text is replaced. Fonts of such files have no size adjustment, and a
    // colour only after "6.3": build the blocks to match.
    std::string version;
    // The version is captured by reference and looked up at each call, so the loop must set it
    // before it builds any block.
    auto oldFont = [&] {
        Bytes f = Store(dfLogFont());
        // Eight bytes are the colour and the size adjustment together; four are the size
        // adjustment alone.
        f.resize(f.size() - (version == "6.3" ? 8 : 4));
        return f;
    };
    auto oldText = [&](const char* text) {
        Bytes b = oldFont();
        Put(b, Str(text));
        for (int i = 0; i < 5; ++i) Put(b, Int(0));
        return b;
    };
    for (const char* v : {"6.3", "6.3.1"}) {
        version = v;
        Bytes b;
        for (int x : {0, 0, 1, 1, 0, 0, 0}) Put(b, Int(x));
        const bool origin = std::string(v) == "6.3.1";
        if (origin) {
            Put(b, Int(7));
            Put(b, Int(8));
        }
        for (const char* text : {"T", "A", "P", "Inhalt"}) Put(b, oldText(text));
        // The picture starts here: an empty text block, two ints, the file name and four more
        // ints.
        Put(b, oldText(""));
        for (int x : {0, 0}) Put(b, Int(x));
        Put(b, Str("pic.bmp"));
        for (int x : {100, 0, 0, 1}) Put(b, Int(x));
        // The link count, 1, in two bytes with the lowest first. No caption list follows the link
        // in files this old, yet the list of captions must still end up with one entry.
        Put(b, {1, 0});
        Put(b, Str("C:\\f\\x.tif"));
        Put(b, Str(""));
        Put(b, oldFont());
        SCOPED_TRACE(v);
        const CTitlePage t = Load(b, v);
        // A reader that expected an origin at "6.3" would take its eight bytes from the first
        // font, and all later fields would shift.
        EXPECT_EQ(t.m_origin, origin ? CPoint(7, 8) : CPoint(0, 0));
        EXPECT_EQ(t.m_contentsHeader.m_text, "Table of Contents");
        EXPECT_EQ(t.m_picture.m_fileName, "pic.bmp");
        EXPECT_EQ(t.m_facsimiles.GetCount(), 1);
        EXPECT_EQ(t.m_facsimiles.m_captions.GetSize(), 1);
    }
}

TEST(TitlePage, FrontPagesCountOnlyWhatIsPrinted)
{
    CTitlePage t;
    t.m_titlePageFlags = 1;
    t.m_contentsFlags = 0x11;
    t.m_printPreface = 1;
    t.m_facsimiles.AddLink(CString("a.jpg"));
    t.m_facsimiles.AddLink(CString("score.pdf"));
    t.m_facsimiles.AddLink(CString("B.PNG"));
    PageSequencing pages;
    // The callback gives the number of pages of a formatted text and tells the preface from the
    // contents by address: 2 pages for the preface, 3 for the other.
    const int n = t.BuildPageSequences(pages, [&](const CRTFPreface& p) { return &p == &t.m_preface ? 2 : 3; });
    // title, contents 3, preface 2, two picture pages.
    EXPECT_EQ(n, 1 + 3 + 2 + 2);
    EXPECT_EQ(pages.m_frontPageCount, n);
    // Entries follow the printing order: title 0, contents 1 to 3, preface 4 and 5, pictures 6 and
    // 7. The .pdf link gets no page, while .PNG in capitals counts as a picture.
    EXPECT_EQ(pages.Entry(1)->kind, PageSequencing::kContents);
    EXPECT_EQ(pages.Entry(3)->b, 2);
    EXPECT_EQ(pages.Entry(7)->kind, PageSequencing::kFacsimile);
    EXPECT_EQ(pages.Entry(7)->b, 1);

    CTitlePage plain;
    plain.m_contentsFlags = 1;
    PageSequencing p2;
    // With flags 1 instead of 0x11 and no preface, no page count is asked for, so a null callback
    // is enough.
    EXPECT_EQ(plain.BuildPageSequences(p2, nullptr), 1); // a drawn table is one page
}

TEST(TitlePage, Xml)
{
    CTitlePage t;
    t.m_mainTitle.m_text = "Lute & Voice";
    t.m_author.m_text = "J. D.";
    XMLWriter w;
    w.OpenInMemory();
    t.WriteXML(w);
    const std::string x = w.GetText();
    EXPECT_NE(x.find("<document-title>Lute &amp; Voice</document-title>"), std::string::npos) << x;
    EXPECT_NE(x.find("type=\"composer\""), std::string::npos);
    // Publisher and sub-title must appear although this test sets only the main title and the
    // author.
    EXPECT_NE(x.find("type=\"publisher\""), std::string::npos);
    EXPECT_NE(x.find("sub-title"), std::string::npos);
}

TEST(PageSequencing, EntriesAndSectionPages)
{
    PageSequencing p;
    // Adds three entries of two pages each. They start at 0, 2 and 4, which leaves the running
    // start at 6 for whatever comes next.
    p.AddSequences(PageSequencing::kSectionPage, 0, 3, 2);
    ASSERT_EQ(p.GetSize(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.Entry(i)->position, i);
        EXPECT_EQ(p.Entry(i)->b, i);
        EXPECT_EQ(p.Entry(i)->start, 2 * i);
    }
    EXPECT_EQ(p.m_runningStart, 6);
    // A number of 0 adds no entry at all, not an empty one.
    p.AddSequences(PageSequencing::kBlank, 0, 0, 1);
    EXPECT_EQ(p.GetSize(), 3);
    PageSequencing::stPageSequence fresh;
    EXPECT_EQ(fresh.kind, -1);
    EXPECT_EQ(fresh.count, 0);

    // Sections start at pages 0 and 2: page 1 belongs to section 0, page 2 to 1.
    p.Entry(0)->a = p.Entry(1)->a = p.Entry(2)->a = 0;
    p.AddSequence(2, PageSequencing::kSectionPage, 0, 6);
    // The list gives the first page of each section, so the index in the list is the section
    // number.
    p.ResolveSectionPages({0, 2});
    EXPECT_EQ(p.Entry(0)->a, 0);
    EXPECT_EQ(p.Entry(1)->a, 0);
    EXPECT_EQ(p.Entry(2)->a, 1);
    EXPECT_EQ(p.Entry(3)->a, 1); // not a first page: the last section found
    p.Clear();
    EXPECT_EQ(p.GetSize(), 0);
    // The running start has to go back to 0 too, or entries added after Clear would be numbered on
    // from the old total.
    EXPECT_EQ(p.m_runningStart, 0);
    EXPECT_EQ(p.m_frontPageCount, 0);
}

} // namespace
