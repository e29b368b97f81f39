/*
 * Checks the byte layout of text blocks, picture blocks, facsimile lists and prefaces, and how
 * layouts of earlier versions load. The expected bytes are put together by hand from small pieces
 * and compared with what Store gives. The same bytes, or a variant without the fields an earlier
 * version lacked, are then loaded under a version string and the fields checked. Some tests also
 * cover the text, link and XML functions of these types.
 */
#include "framework/core/Version.h"
#include "model/blocks/TrackText.h"
#include "support/ArchiveFixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace fixtures;

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) Put(out, p);
    return out;
}

// The font record's own block, as the font records write it; before
// "9.53" it ends without its size adjustment.
Bytes FontBlock(const dfLogFont& f, bool withSizeAdjustment = true)
{
    dfLogFont copy = f;
    Bytes b = Store(copy);
    // The size adjustment is the last four bytes of the block, so cutting them off gives the
    // shorter layout.
    if (!withSizeAdjustment) b.resize(b.size() - 4);
    return b;
}

TEST(TrackText, ArchiveLayoutAndTheFlagsGate)
{
    CTrackText t;
    t.m_text = "Fantasia";
    t.m_position = CPoint(10, 20);
    t.m_alignment = 6;
    t.m_offset = CPoint(-3, 4);
    t.m_flags = CTrackText::kVisible | CTrackText::kBorder;
    const Bytes tail = Cat({Str("Fantasia"), Int(10), Int(20), Int(6), Int(-3), Int(4)});
    const Bytes expected = Cat({FontBlock(t.m_font), tail, Int(3)});
    EXPECT_EQ(Store(t), expected);

    CTrackText back;
    // Version "7.4" has the flags but still the short font block. Storing the result again must
    // give the current, longer layout.
    LoadInto(back, Cat({FontBlock(t.m_font, false), tail, Int(3)}), "7.4");
    EXPECT_EQ(back.m_text, "Fantasia");
    EXPECT_EQ(back.m_offset, CPoint(-3, 4));
    EXPECT_EQ(back.m_flags, 3u);
    EXPECT_EQ(Store(back), expected);

    // Before "7.4" there are no flags: the block is visible and plain.
    CTrackText old;
    // Set to something else beforehand, so that the 1 found afterwards must come from loading and
    // not from the constructor.
    old.m_flags = CTrackText::kBorder;
    LoadInto(old, Cat({FontBlock(t.m_font, false), tail}), "7.35");
    EXPECT_EQ(old.m_flags, 1u);
}

// The pending mark is removed in both directions. Storing visible plus pending writes just 1, and
// a stored 0x1009 loads as 9: the bit 0x1000 goes, while 8 and 1 stay.
TEST(TrackText, PendingOffsetIsNeverStored)
{
    CTrackText t;
    t.m_flags = CTrackText::kVisible | CTrackText::kOffsetPending;
    Bytes b = Store(t);
    EXPECT_EQ(Bytes(b.end() - 4, b.end()), Int(1));
    b.erase(b.end() - 4, b.end());
    b = Cat({b, Int(0x1009)});
    CTrackText back;
    LoadInto(back, b, "9.7.5.4");
    EXPECT_EQ(back.m_flags, 9u);
}

TEST(TrackText, RichTextAndPictureBlocks)
{
    CRTFTrackText r;
    r.m_text = "{\\rtf1 x}";
    r.m_blockRect = CRect(1, 2, 30, 40);
    r.m_origin = CPoint(7, 8);
    Bytes rb = Store(r);
    const Bytes rtail = Cat({Int(1), Int(2), Int(30), Int(40), Int(7), Int(8)});
    // The fields after the text are six numbers of four bytes each, which makes the last 24 bytes.
    EXPECT_EQ(Bytes(rb.end() - 24, rb.end()), rtail);
    CRTFTrackText rback;
    LoadInto(rback, rb, "9.7.5.4");
    EXPECT_EQ(rback.m_blockRect, CRect(1, 2, 30, 40));
    EXPECT_EQ(Store(rback), rb);

    DIBornament d;
    EXPECT_EQ(d.m_position, CPoint(50, 50));
    d.m_loaded = 1;
    d.m_captionPosition = 2;
    d.m_fileName = "a.png";
    d.m_pictureScale = 50;
    d.m_settings[0] = 11;
    d.m_settings[1] = 12;
    d.m_settings[2] = 13;
    Bytes db = Store(d);
    // The three settings are stored in reverse order, 13, 12, 11, but return to their own places
    // on loading.
    const Bytes dtail = Cat({Int(1), Int(2), Str("a.png"), Int(50), Int(13), Int(12), Int(11)});
    EXPECT_EQ(Bytes(db.end() - static_cast<long>(dtail.size()), db.end()), dtail);
    DIBornament dback;
    LoadInto(dback, db, "9.7.5.4");
    EXPECT_EQ(dback.m_captionPosition, 1); // always below after loading
    EXPECT_EQ(dback.m_fileName, "a.png");
    EXPECT_EQ(dback.m_settings[0], 11);
    EXPECT_EQ(dback.m_settings[2], 13);
    // Loading turned the stored 2 into 1, so it has to be set back before the bytes can match
    // again.
    dback.m_captionPosition = 2;
    EXPECT_EQ(Store(dback), db);
}

// AppendLine trims the new text and puts " -- " before it only if there is text already. Blank
// text, or text equal to what is there, adds nothing.
TEST(TrackText, TextOperations)
{
    CTrackText t;
    t.AppendLine(CString("  b"));
    EXPECT_EQ(t.m_text, "b");
    t.m_text = "a";
    t.AppendLine(CString("a"));
    EXPECT_EQ(t.m_text, "a");
    t.AppendLine(CString("  b"));
    EXPECT_EQ(t.m_text, "a -- b");
    t.AppendLine(CString("   "));
    EXPECT_EQ(t.m_text, "a -- b");

    // Without the first check the flags are 0, whatever the others say. With it, the first, second
    // and fourth checks give 1 + 2 + 8 = 11.
    t.SetFlagsFromChecks(false, true, true, true);
    EXPECT_EQ(t.m_flags, 0u);
    EXPECT_TRUE(t.IsHidden());
    t.SetFlagsFromChecks(true, true, false, true);
    EXPECT_EQ(t.m_flags, 11u);

    CStringArray parts;
    // The parts come out last first. Blank text returns 0 and leaves the earlier three parts in
    // the list.
    EXPECT_EQ(SplitAtSeparator(parts, CString("a;b;c"), ';'), 3);
    ASSERT_EQ(parts.GetSize(), 3);
    EXPECT_EQ(parts[0], "c");
    EXPECT_EQ(parts[1], "b");
    EXPECT_EQ(parts[2], "a");
    EXPECT_EQ(SplitAtSeparator(parts, CString("   "), ';'), 0);
    EXPECT_EQ(parts.GetSize(), 3);
}

TEST(FacsimileList, CaptionsFollowTheLinks)
{
    const Bytes links = Cat({Bytes{2, 0}, Str("C:\\scans\\SCAN.JPG"), Str("http://x.org/p/q.png")});
    CFacsimileListDlg old;
    LoadInto(old, links, "9.6.7.4");
    ASSERT_EQ(old.m_captions.GetSize(), 2);
    EXPECT_EQ(Store(old), Cat({links, Bytes{2, 0}, Str(""), Str("")}));

    // Three captions for two links: the surplus goes.
    CFacsimileListDlg uneven;
    LoadInto(uneven, Cat({links, Bytes{3, 0}, Str("a"), Str("b"), Str("c")}), "9.6.7.5");
    ASSERT_EQ(uneven.m_captions.GetSize(), 2);
    EXPECT_EQ(uneven.m_captions[1], "b");

    EXPECT_EQ(uneven.GetImageName(0), "SCAN.JPG");
    EXPECT_EQ(uneven.GetImageName(1), "q.png");
    EXPECT_TRUE(CFacsimileListDlg::IsPictureLink(CString("SCAN.JPG")));
    EXPECT_FALSE(CFacsimileListDlg::IsPictureLink(CString("score.pdf")));
    // Only some endings count as pictures: "JPG" does in capitals, "jpeg" does not.
    EXPECT_FALSE(CFacsimileListDlg::IsPictureLink(CString("page.jpeg")));
    uneven.AddLink(CString("score.pdf"));
    EXPECT_EQ(uneven.CountPictureLinks(), 2);
    EXPECT_EQ(uneven.FindImageByExtension(2), 3);
    // The caption goes with its link, so "b" moves up to index 0 and still belongs to the second
    // picture.
    uneven.DeleteLink(0);
    EXPECT_EQ(uneven.m_captions.GetSize(), 2);
    EXPECT_EQ(uneven.m_captions[0], "b");

    XMLWriter w;
    w.OpenInMemory();
    CFacsimileListDlg empty;
    empty.WriteXml(w);
    // Must be checked before the next list is written, because both use the same writer.
    EXPECT_EQ(w.GetText().find("Facsimile"), std::string::npos);
    uneven.WriteXml(w);
    // The size counts all remaining links, the PDF included. The address is split after its last
    // slash into the path attribute and the element's text.
    EXPECT_NE(w.GetText().find("<Facsimile size=\"2\""), std::string::npos) << w.GetText();
    EXPECT_NE(w.GetText().find("path=\"http://x.org/p/\""), std::string::npos);
    EXPECT_NE(w.GetText().find(">q.png</Image>"), std::string::npos);
}

TEST(RtfPreface, FontThenText)
{
    CRTFPreface p;
    p.m_rtf = "{\\rtf1 Hi}";
    const Bytes b = Store(p);
    EXPECT_EQ(b, Cat({FontBlock(p.m_font), Str("{\\rtf1 Hi}")}));
    CRTFPreface back;
    LoadInto(back, b, "9.7.5.4");
    EXPECT_EQ(back.m_rtf, "{\\rtf1 Hi}");
    // The caption is not among the stored bytes, so a loaded preface has its default one.
    EXPECT_EQ(back.m_caption, "RTF Text");
}

} // namespace
