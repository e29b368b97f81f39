// BMP files, texture tiling, zoomed bitmaps and the picture file dialog.
#include <gtest/gtest.h>

#include <fstream>

#include "framework/core/Prompt.h"
#include "framework/gdi/DibDecoder.h"
#include "framework/gdi/RecordingDC.h"
#include "view/draw/GraphicUtil.h"

namespace {

using Bytes = std::vector<BYTE>;

// Stores v low byte first, as BMP fields are laid out: 1078 (0x436) becomes 36 04 00 00. It
// overwrites in place and never grows b, so b must already hold at + 4 bytes.
void Put32(Bytes& b, size_t at, DWORD v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<BYTE>(v >> (8 * i));
}

// A 2 x 2, 24-bit file written out byte by byte: file header, 40-byte info
// header, then two rows of 6 bytes padded to 8, bottom row first.
Bytes Bmp24()
{
    // clang-format off
    return {
        'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,          // type, size, reserved, bits at 54
        40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,        // size, width 2, height 2, planes, 24 bits
        0, 0, 0, 0, 16, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 255, 0, 255, 0, 0, 0,                              // bottom row: red, green (BGR)
        255, 0, 0, 255, 255, 255, 0, 0,                          // top row: blue, white
    };
    // clang-format on
}

// 8 bits per pixel, biClrUsed 0: a full table of 256 entries precedes the bits.
Bytes Bmp8()
{
    // 1082 bytes in all: the last 4 are one row of three one-byte pixels padded to a multiple of
    // four. The zero fill also leaves the colour count at 0 and each table entry not set below
    // black.
    Bytes b(14 + 40 + 256 * 4 + 4, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<DWORD>(b.size()));
    Put32(b, 10, 14 + 40 + 1024);
    Put32(b, 14, 40);
    Put32(b, 18, 3);
    Put32(b, 22, 1);
    b[26] = 1;
    b[28] = 8;
    // Entry 200 is orange (B, G, R, 0).
    b[54 + 200 * 4 + 0] = 0x00;
    b[54 + 200 * 4 + 1] = 0x80;
    b[54 + 200 * 4 + 2] = 0xFF;
    // The row reads 200, 0, 1; the middle pixel and the padding keep their zeros from the fill.
    b[54 + 1024 + 0] = 200;
    b[54 + 1024 + 2] = 1;
    return b;
}

TEST(Bmp, TwentyFourBitsWithoutTable)
{
    Bytes b = Bmp24();
    CBitmap bmp;
    ASSERT_TRUE(DecodeBmp(b.data(), b.size(), bmp));
    ASSERT_EQ(bmp.GetSize(), CSize(2, 2));
    EXPECT_EQ(bmp.GetPixel(0, 1), 0xFFFF0000u); // bottom-up: the first row is the lowest
    EXPECT_EQ(bmp.GetPixel(1, 1), 0xFF00FF00u);
    EXPECT_EQ(bmp.GetPixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(bmp.GetPixel(1, 0), 0xFFFFFFFFu);
}

TEST(Bmp, EightBitsWithoutCountUseTheFullTable)
{
    Bytes b = Bmp8();
    CBitmap bmp;
    ASSERT_TRUE(DecodeBmp(b.data(), b.size(), bmp));
    // Entry 200 is stored as 00 80 FF in blue, green, red order, so it reads back as FF8000 with
    // full alpha.
    EXPECT_EQ(bmp.GetPixel(0, 0), 0xFFFF8000u);
    EXPECT_EQ(bmp.GetPixel(2, 0), 0xFF000000u); // entry 1 is black
}

TEST(Bmp, LargerHeadersPlaceTheBitsWhereTheFileSays)
{
    // A 124-byte header with the bits after it: the offset, not 40 bytes, decides.
    Bytes b = Bmp24();
    // Only the 14-byte file header is copied here, because its offset field has to move from 54 to
    // 138 before the longer info header is added.
    Bytes v5(b.begin(), b.begin() + 14);
    Put32(v5, 10, 14 + 124);
    Bytes header(124, 0);
    std::copy(b.begin() + 14, b.begin() + 54, header.begin());
    // The copied 40 bytes still give their own length as 40, so the size field has to be raised to
    // match the 124 bytes present.
    Put32(header, 0, 124);
    v5.insert(v5.end(), header.begin(), header.end());
    v5.insert(v5.end(), b.begin() + 54, b.end());
    CBitmap bmp;
    ASSERT_TRUE(DecodeBmp(v5.data(), v5.size(), bmp));
    EXPECT_EQ(bmp.GetPixel(0, 1), 0xFFFF0000u);
    // Top-down rows when the height is negative.
    Bytes td = Bmp24();
    // Height is the field at byte 22. The same bytes now put red at the top left, where the
    // previous decode left blue, so a bitmap that was not replaced would fail the check.
    Put32(td, 22, static_cast<DWORD>(-2));
    ASSERT_TRUE(DecodeBmp(td.data(), td.size(), bmp));
    EXPECT_EQ(bmp.GetPixel(0, 0), 0xFFFF0000u);
}

TEST(Bmp, RefusesWhatDoesNotAddUpAndKeepsTheBitmap)
{
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Each case spoils one thing in an otherwise good file, so a refusal can be traced to that one
    // change.
    Bytes notBm = Bmp24();
    notBm[0] = 'P';
    Bytes shortBits = Bmp24();
    // 61 bytes remain, 7 of them after the headers, where the two rows need 16.
    shortBits.resize(shortBits.size() - 9);
    Bytes hugeSize = Bmp24();
    // At three bytes a pixel this width needs more than 6 billion bytes a row, which does not fit
    // in 32 bits.
    Put32(hugeSize, 18, 0x7FFFFFFF);
    Bytes tableTooLong = Bmp8();
    // Leaves room for 25 of the 256 table entries and for no pixels at all.
    tableTooLong.resize(14 + 40 + 100);
    Bytes badHeader = Bmp24();
    Put32(badHeader, 14, 5000);
    Bytes headerOnly = Bmp24();
    headerOnly.resize(14);
    Bytes badDepth = Bmp24();
    badDepth[28] = 7;
    Case cases[] = {{"not BM", notBm},
                    {"rows missing", shortBits},
                    {"width beyond the bytes", hugeSize},
                    {"table cut off", tableTooLong},
                    {"header longer than the file", badHeader},
                    {"no such depth", badDepth},
                    {"only a file header", headerOnly}};
    for (const auto& c : cases) {
        CBitmap bmp;
        // A fresh marked pixel for each case shows whether a refused file touched the bitmap,
        // without one case affecting the next.
        bmp.CreateBitmap(1, 1, 0xFF123456);
        EXPECT_FALSE(DecodeBmp(c.bytes.data(), c.bytes.size(), bmp)) << c.what;
        EXPECT_EQ(bmp.GetPixel(0, 0), 0xFF123456u) << c.what;
    }
}

TEST(Bmp, LoadBitmapFileReadsAFileAndRefusesAMissingOne)
{
    std::string path = std::string(CORVIN_BUILD_DIR) + "/draw-test.bmp";
    Bytes b = Bmp24();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded below.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
    CBitmap bmp;
    EXPECT_TRUE(GraphicUtil::LoadBitmapFile(CString(path), bmp));
    EXPECT_EQ(bmp.Width(), 2);
    CBitmap untouched;
    EXPECT_FALSE(GraphicUtil::LoadBitmapFile(CString(path + ".missing"), untouched));
    EXPECT_TRUE(untouched.IsEmpty());
}

TEST(Tiling, TilesStartAtTheCornerOrFollowTheOrigin)
{
    CBitmap tile;
    tile.CreateBitmap(300, 260);
    CRecordingDC dc;
    GraphicUtil gu(&dc, 100);
    // 700 x 300 takes three columns and two rows. The last column is cut to 100 and the last row
    // to 40, in source and target alike, so no pixel is scaled.
    gu.BlitBitmap(tile, CRect(0, 0, 700, 300), 0, 0);
    EXPECT_EQ(dc.Joined(), "StretchPixels 0,0,300,260 from 300x260 0,0,300,260 rop 00CC0020\n"
                           "StretchPixels 300,0,600,260 from 300x260 0,0,300,260 rop 00CC0020\n"
                           "StretchPixels 600,0,700,260 from 300x260 0,0,100,260 rop 00CC0020\n"
                           "StretchPixels 0,260,300,300 from 300x260 0,0,300,40 rop 00CC0020\n"
                           "StretchPixels 300,260,600,300 from 300x260 0,0,300,40 rop 00CC0020\n"
                           "StretchPixels 600,260,700,300 from 300x260 0,0,100,40 rop 00CC0020\n");
    dc.Clear();
    // 323 leaves 23 over a tile width of 300. The first tile is cut at the right and bottom edges
    // of the target only: from -277 to 5 gives the source width of 282.
    gu.BlitBitmap(tile, CRect(0, 0, 5, 5), 323, 3); // starts at (23 - 300, 3 - 260)
    ASSERT_FALSE(dc.Log().empty());
    EXPECT_EQ(dc.Log()[0], "StretchPixels -277,-257,5,3 from 300x260 0,0,282,260 rop 00CC0020");
}

TEST(Tiling, SmallTexturesAreRepeatedIntoFewerCopiesWithTheSamePixels)
{
    CBitmap tiny;
    tiny.CreateBitmap(3, 2, 0xFF000000);
    // One white pixel off the corner makes a copy shifted by one pixel in either direction show
    // up.
    tiny.SetPixel(1, 1, 0xFFFFFFFF);
    struct Canvas : CRecordingDC {
        CBitmap seen;
        void DoStretchPixels(const CRect& dst, const CPixelView& px, const CRect& src, DWORD rop,
                             std::optional<COLORREF> t) override
        {
            // Each call replaces the last, so seen ends up holding the source of the final copy;
            // the base call is still needed to write the log.
            seen.CreateFromPixels(px);
            CRecordingDC::DoStretchPixels(dst, px, src, rop, t);
        }
    } dc;
    GraphicUtil gu(&dc, 100);
    // Copying the 3 x 2 texture singly would take about 667,000 calls. The origin leaves 1 and 1
    // over the texture's size, so the first copy starts at 1 - 3 = -2 and 1 - 2 = -1.
    gu.BlitBitmap(tiny, CRect(0, 0, 2000, 2000), 7, 5);
    EXPECT_LT(dc.Log().size(), 100u);
    ASSERT_FALSE(dc.seen.IsEmpty());
    // The enlarged tile must hold whole repeats, or the pattern would break where two copies meet.
    EXPECT_EQ(dc.seen.Width() % 3, 0);
    EXPECT_EQ(dc.seen.Height() % 2, 0);
    for (int y = 0; y < dc.seen.Height(); y += 7)
        for (int x = 0; x < dc.seen.Width(); x += 5) EXPECT_EQ(dc.seen.GetPixel(x, y), tiny.GetPixel(x % 3, y % 2));
    // The first copy still starts by the texture's own size before the corner.
    EXPECT_EQ(dc.Log()[0].rfind("StretchPixels -2,-1,", 0), 0u) << dc.Log()[0];
}

TEST(Tiling, NothingForPrintersOrEmptyBitmaps)
{
    CBitmap tile;
    tile.CreateBitmap(10, 8);
    CRecordingDC printer(600, 600, true);
    GraphicUtil(&printer, 100).BlitBitmap(tile, CRect(0, 0, 50, 50), 7, 7);
    CRecordingDC screen;
    GraphicUtil(&screen, 100).BlitBitmap(CBitmap(), CRect(0, 0, 50, 50), 7, 7);
    EXPECT_TRUE(printer.Log().empty());
    EXPECT_TRUE(screen.Log().empty());
}

TEST(ZoomedBitmaps, PrintersDrawThreeTimesLarger)
{
    CBitmap bmp;
    bmp.CreateBitmap(30, 15);
    CRecordingDC screen, printer(600, 600, true);
    // The point given is the bottom right corner: 100 - 30 = 70 and 100 - 15 = 85. On the printer
    // the size is 90 x 45, which gives 10 and 55.
    EXPECT_EQ(GraphicUtil(&screen, 150).DrawBitmapAt(bmp, 100, 100), CRect(70, 85, 100, 100));
    EXPECT_EQ(GraphicUtil(&printer, 150).DrawBitmapAt(bmp, 100, 100), CRect(10, 55, 100, 100));
    RegisterResourceBitmap(4711, bmp);
    EXPECT_EQ(GraphicUtil(&screen, 150).DrawResourceBitmap(4711, 100, 100), CRect(70, 85, 100, 100));
    // Nothing is registered under 4712 here, and an unknown number gives an empty rectangle.
    EXPECT_EQ(GraphicUtil(&screen, 150).DrawResourceBitmap(4712, 100, 100), CRect());
}

// Answers the picture question with a path and records what it was asked.
class PictureAnswer : public IPrompt {
public:
    PictureAnswer() { SetPrompt(this); }
    // Clears the prompt rather than restoring an earlier one, so two of these must not overlap in
    // lifetime.
    ~PictureAnswer() override { SetPrompt(nullptr); }
    int MessageBox(const CString&, const CString&, int) override { return kAnswerOk; }
    CString ChooseFileToOpen(const CString& title, const CString&, const CString& filter) override
    {
        seenTitle = title;
        seenFilter = filter;
        return answer;
    }
    CString answer, seenTitle, seenFilter;
};

TEST(PictureFile, TheDialogIsAskedWithTheFilterAndCancelGivesNothing)
{
    // Has to run before the prompt below is constructed, since its constructor installs it.
    EXPECT_TRUE(GraphicUtil::BrowseImageFile().IsEmpty()); // no user interface installed
    PictureAnswer prompt;
    prompt.answer = CString("/tmp/picture.jpg");
    EXPECT_EQ(GraphicUtil::BrowseImageFile().ToUtf8(), "/tmp/picture.jpg");
    EXPECT_EQ(prompt.seenTitle.ToUtf8(), "Open");
    EXPECT_EQ(prompt.seenFilter.ToUtf8(),
              "Image files (*.jpg, *.bmp, *.tiff)|*.tiff; *.jpg; *.bmp; *.gif|jpg Files (*.jpg) |*.jpg|bmp Files "
              "(*.bmp) |*.bmp|tiff Files|*.tiff|GIFs|*.gif|PDF files|*.pdf|All Files (*.*)|*.*;||");
    // An empty path stands for a cancelled dialog.
    prompt.answer = CString();
    EXPECT_TRUE(GraphicUtil::BrowseImageFile().IsEmpty());
}

} // namespace
