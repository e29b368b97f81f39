// Text, rich-text and picture blocks drawn on pages, and the RTF texts the
// program builds for its lists.
#include <gtest/gtest.h>

#include "PagesFixture.h"
#include "framework/gdi/RecordingDC.h"
#include "framework/gdi/qt/QtDC.h"
#include "view/pages/PageServices.h"
#include "view/pages/RtfText.h"
#include "view/pages/qt/QtPageServices.h"

#include <QTextDocument>

#include "framework/richtext/RtfReader.h"
#include "view/pages/FacsimileDraw.h"
#include "view/pages/TrackTextDraw.h"

namespace fs = std::filesystem;

namespace {

fs::path Dir(const std::string& name)
{
    // Files of an earlier run may still be here: an existing folder is no error and is not
    // emptied.
    fs::path d = fs::path(CORVIN_BUILD_DIR) / "test-output" / "pages-blocks" / name;
    fs::create_directories(d);
    return d;
}

QString PlainOf(const CString& rtf)
{
    // Reading the RTF back lets the tests compare visible text instead of control words. A failed
    // read is reported with the RTF but does not stop the test.
    QTextDocument doc;
    EXPECT_TRUE(richtext::ReadRtf(rtf.str(), doc).ok) << rtf.ToUtf8();
    return richtext::PlainText(doc);
}

class Blocks : public testing::Test {
protected:
    void SetUp() override { InstallQtPageServices(); }
};

TEST_F(Blocks, PicturesTakeTheirScaleAndThePrintersWidth)
{
    const fs::path png = Dir("scale") / "p400.png";
    pagesfixture::WritePicture(png, 400, 200);
    struct Case {
        int pictureScale, pageScale;
        bool printing;
        int width, height;
    } cases[] = {
        {50, 200, false, 400, 200}, // the two scales cancel out
        {100, 100, false, 400, 200},
        {100, 100, true, 2400, 1200}, // 800 screen pixels span the 4800 printed ones
    };
    for (const Case& c : cases) {
        // The width is 400 * picture scale * page scale / 10000, so 50 and 200 give 400; the 600
        // dpi do not enter into it. Printing multiplies by 4800 / 800 = 6.
        CRecordingDC dc(600, 600, c.printing, CSize(4800, 6000));
        DIBornament b;
        b.m_pictureScale = c.pictureScale;
        b.m_fileName = CString::FromUtf8(png.string());
        ASSERT_TRUE(DrawPictureAt(b, dc, 10, 20, c.pageScale));
        EXPECT_EQ(b.m_pictureRect, CRect(10, 20, 10 + c.width, 20 + c.height)) << c.pictureScale << " " << c.printing;
    }
}

TEST_F(Blocks, APictureThatCannotBeFoundKeepsItsNameAndDrawsNothing)
{
    CRecordingDC dc;
    DIBornament b;
    b.m_fileName = "C:\\Users\\someone\\missing.jpg";
    // A missing file shows in the return value alone: no placeholder is drawn and the stored path
    // is not replaced.
    EXPECT_FALSE(DrawPictureAt(b, dc, 0, 0));
    EXPECT_EQ(b.m_fileName, "C:\\Users\\someone\\missing.jpg");
    EXPECT_TRUE(dc.Log().empty());
    // Without a file name the caption text stands at the point.
    DIBornament text;
    text.m_text = "Ornament";
    EXPECT_TRUE(DrawPictureAt(text, dc, 30, 40));
    ASSERT_EQ(dc.Log().size(), 1u);
    EXPECT_EQ(dc.Log()[0].rfind("TextOut 30,40 \"Ornament\"", 0), 0u) << dc.Log()[0];
}

TEST_F(Blocks, TextBlocksAlignBetweenLimitsInEitherOrder)
{
    CRecordingDC dc;
    for (int mode : {0, 1, 2}) {
        CTrackText a, b;
        a.m_text = b.m_text = "Fantasia";
        const CRect measured = AlignTrackText(a, mode, 100, 0, 500, 0, 50, dc);
        AlignTrackText(b, mode, 500, 0, 100, 0, 50, dc);
        EXPECT_EQ(a.m_position, b.m_position) << mode;
        EXPECT_EQ(a.m_position.y, 50);
        EXPECT_EQ(measured.TopLeft(), a.m_position) << "measured where it now stands";
        const int w = measured.Width();
        // Mode 0 is left, 1 right and 2 centred. A width of 64 would give x = 100, 436 and 300 -
        // 32 = 268, whichever limit comes first.
        EXPECT_EQ(a.m_position.x, mode == 0 ? 100 : mode == 1 ? 500 - w : 300 - w / 2) << mode;
    }
    // Hidden blocks are neither drawn nor measured, and have no place.
    CTrackText hidden;
    hidden.m_text = "x";
    hidden.m_flags = 0;
    EXPECT_TRUE(UpdateTrackTextRect(hidden, dc).IsRectNull());
    EXPECT_TRUE(DrawTrackTextAtOffset(hidden, dc, 100, 0, 0).IsRectNull());
    EXPECT_TRUE(dc.Log().empty());
}

TEST_F(Blocks, ARichTextBlockDrawnTheFirstTimeTakesTheRoomGivenAndTheHeightItNeeds)
{
    CImageDC dc(800, 600, 96);
    CRTFTrackText b;
    b.m_text = "{\\rtf1\\ansi\\fs24 A formatted title\\par over two lines}";
    // The rectangle passed has no height: its left, top and right are taken over, and the bottom
    // comes from the measured text.
    const CRect tracker = DrawRichTextBlock(b, dc, 100, CRect(50, 60, 450, 60), false, 0, 0);
    EXPECT_EQ(b.m_blockRect.left, 50);
    EXPECT_EQ(b.m_blockRect.top, 60);
    EXPECT_EQ(b.m_blockRect.right, 450);
    EXPECT_GT(b.m_blockRect.Height(), 20); // two lines of 12 points, as measured
    EXPECT_EQ(tracker, b.m_blockRect);
    // Counting dark pixels inside the block shows that the text was painted there and not just
    // measured.
    int dark = 0;
    for (int y = 60; y < b.m_blockRect.bottom; ++y)
        for (int x = 50; x < 450; ++x) dark += qGray(dc.Image().pixel(x, y)) < 128;
    EXPECT_GT(dark, 50);
}

TEST_F(Blocks, FacsimilePagesShowEachPictureLinkInTurn)
{
    const fs::path d = Dir("facsimiles");
    auto picture = [&](const char* name, QRgb colour) {
        QImage img(60, 40, QImage::Format_RGB32);
        img.fill(colour);
        img.save(QString::fromStdString((d / name).string()));
        return CString::FromUtf8((d / name).string());
    };
    CFacsimileListDlg list;
    list.AddLink(CString("notes.pdf"));
    list.AddLink(picture("red.png", qRgb(255, 0, 0)));
    list.AddLink(picture("blue.png", qRgb(0, 0, 255)));
    std::vector<QRgb> centres;
    for (int page = 0; page < 2; ++page) {
        // The page number counts pictures only, so page 0 is the red one although the PDF link
        // stands before it. A new device for each page keeps the first picture out of the second
        // result.
        CImageDC dc(200, 300, 96, true);
        DrawFacsimileImage(list, page, dc);
        centres.push_back(dc.Image().pixel(100, 150) & 0xFFFFFF);
    }
    EXPECT_EQ(centres, (std::vector<QRgb>{0xFF0000, 0x0000FF}));
}

TEST_F(Blocks, BulletLinesKeepTheWholeCommentAndEscapeTheTitle)
{
    CRTFPreface list;
    // The outer group stays open while lines are appended and is closed by hand below, which
    // completes the RTF document.
    list.m_rtf = "{\\rtf1\\ansi ";
    // The comment is a whole document of its own: its font table must not leak into the list as
    // text, and the words after the bold group must survive.
    const CString comment("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red0\\green0\\blue0;}"
                          "\\pard first part {\\b bold part} last part\\par}");
    // Braces and backslash are RTF syntax, so the title must be escaped to read back as typed.
    // Passing 0 returns 1, the number the heading shows.
    EXPECT_EQ(AppendRtfBulletLine(list, comment, CString(u"Air {sic} \\ caf\u00e9"), 0), 1);
    list.m_rtf += "}";
    const QString text = PlainOf(list.m_rtf);
    EXPECT_TRUE(text.contains("Section 1: Air {sic} \\ caf\u00e9")) << text.toStdString();
    EXPECT_TRUE(text.contains("first part bold part last part")) << text.toStdString();
    EXPECT_FALSE(text.contains("Arial")) << text.toStdString();
}

TEST_F(Blocks, TitleAndTextBecomeOneSmallDocument)
{
    CRTFPreface p;
    // The title's braces must come back as characters and not open a group, and the newline in the
    // text must stay a line break.
    FormatRtfTitleAndText(p, CString("Tablature {1}"), CString("line one\nline two"));
    const QString text = PlainOf(p.m_rtf);
    EXPECT_TRUE(text.startsWith("Tablature {1}")) << text.toStdString();
    EXPECT_TRUE(text.contains("line one\nline two")) << text.toStdString();
}

} // namespace
