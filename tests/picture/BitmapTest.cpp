// Bitmaps: depth conversion, the device-independent bitmap the clipboard
// carries (checked against bytes written out by hand), drawing into a device
// context, and the clipboard seam.
#include "framework/gdi/RecordingDC.h"
#include "picture/PLAnyPicDecoder.h"
#include "picture/PLTextException.h"
#include "picture/bitmaps/PLWinBmp.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<BYTE>;

// Four different pixels, so that swapped rows, columns or colour channels show up in the
// comparisons. The last has an alpha of 40, but the bitmap is not marked as having alpha; tests
// that need the mark set it themselves.
PLWinBmpEx TwoByTwo32()
{
    PLWinBmpEx bmp;
    bmp.Create(2, 2, 32);
    bmp.GetLine32(0)[0] = PLPixel32(255, 0, 0);
    bmp.GetLine32(0)[1] = PLPixel32(0, 255, 0);
    bmp.GetLine32(1)[0] = PLPixel32(0, 0, 255);
    bmp.GetLine32(1)[1] = PLPixel32(10, 20, 30, 40);
    return bmp;
}

TEST(Bitmap, CreateRefusesDepthsAndSizesOutOfRange)
{
    PLBmp bmp;
    // The two oversized cases hit different limits: 70000 x 1 at 8 bits is small in bytes but too
    // long on one side, while 20000 x 20000 at 32 bits has sides under 70000 but needs
    // 1,600,000,000 bytes. A depth of 24 is refused here even though 24-bit files can be read,
    // because those are converted when decoded.
    struct {
        int w, h, bpp, code;
    } cases[] = {{10, 10, 24, PL_ERRBAD_ARGUMENT},
                 {0, 10, 32, PL_ERRBAD_DATA},
                 {10, -1, 8, PL_ERRBAD_DATA},
                 {70000, 1, 8, PL_ERRTOO_LARGE},
                 {20000, 20000, 32, PL_ERRTOO_LARGE}};
    for (auto c : cases) {
        try {
            bmp.Create(c.w, c.h, c.bpp);
            // Reached only if Create did not throw. It records the failure without ending the
            // loop, so the remaining cases are still tried.
            ADD_FAILURE() << c.w << " x " << c.h << " at " << c.bpp;
        } catch (const PLTextException& e) {
            EXPECT_EQ(e.GetCode(), c.code) << e.what();
        }
    }
}

TEST(Bitmap, PaletteBitmapsConvertToTrueColour)
{
    PLBmp bmp;
    bmp.Create(3, 1, 8);
    bmp.SetPaletteEntry(1, PLPixel32(1, 2, 3));
    bmp.SetPaletteEntry(2, PLPixel32(4, 5, 6, 0));
    bmp.GetLine(0)[1] = 1;
    bmp.GetLine(0)[2] = 2;
    PLBmp rgb;
    rgb.CreateCopy(bmp, 32);
    EXPECT_EQ(rgb.GetBitsPerPixel(), 32);
    // Pixel 0 and palette entry 0 were never set: a new palette bitmap starts with index 0
    // everywhere and with opaque black as that entry.
    EXPECT_EQ(rgb.GetPixel32(0, 0), PLPixel32(0, 0, 0));
    EXPECT_EQ(rgb.GetPixel32(1, 0), PLPixel32(1, 2, 3));
    // The alpha of a palette entry travels with its colour into the pixel.
    EXPECT_EQ(rgb.GetPixel32(2, 0), PLPixel32(4, 5, 6, 0));
    // Going from true colour to a palette would mean choosing colours, which CreateCopy refuses to
    // do.
    EXPECT_THROW(bmp.CreateCopy(rgb, 8), PLTextException);
}

TEST(Bitmap, TrueColourDibMatchesTheLayout)
{
    // BITMAPINFOHEADER, then rows bottom first as blue, green, red, alpha.
    Bytes expected = {
        40, 0, 0,   0,   2, 0,   0, 0,  2, 0, 0, 0, 1, 0, 32, 0, 0,   0, 0, 0,   16, 0,  0,  0,
        0,  0, 0,   0,   0, 0,   0, 0,  0, 0, 0, 0, 0, 0, 0,  0, 255, 0, 0, 255, 30, 20, 10, 40, // bottom row
        0,  0, 255, 255, 0, 255, 0, 255};                                                        // top row
    // Without the alpha mark the header stays the plain 40-byte one, yet the alpha bytes are still
    // written: the last pixel of the bottom row ends in 40.
    EXPECT_EQ(TwoByTwo32().GetDIB(), expected);
}

TEST(Bitmap, AlphaGoesIntoTheVersion4Header)
{
    PLWinBmpEx bmp = TwoByTwo32();
    bmp.SetHasAlpha(true);
    Bytes dib = bmp.GetDIB();
    // The version 4 header has 108 bytes, and two rows of two 4-byte pixels add 16.
    ASSERT_EQ(dib.size(), 108u + 16);
    EXPECT_EQ(Bytes(dib.begin(), dib.begin() + 4), (Bytes{108, 0, 0, 0}));
    // Compression 3 is BI_BITFIELDS: the channel masks in the header say where each colour lies.
    EXPECT_EQ(Bytes(dib.begin() + 16, dib.begin() + 20), (Bytes{3, 0, 0, 0}));
    // The masks for red, green, blue and alpha, then the colour space tag. All are little-endian:
    // red's 0x00FF0000 is stored as 0, 0, 0xFF, 0, and 'sRGB' appears backwards.
    EXPECT_EQ(Bytes(dib.begin() + 40, dib.begin() + 60),
              (Bytes{0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 'B', 'G', 'R', 's'}));
    // Pixels follow the header directly, because version 4 holds the masks itself and they are not
    // repeated after it.
    EXPECT_EQ(Bytes(dib.begin() + 108, dib.begin() + 116), (Bytes{255, 0, 0, 255, 30, 20, 10, 40}));
    PLWinBmp back;
    back.CreateFromDIB(dib.data(), dib.size());
    EXPECT_TRUE(back.HasAlpha());
    EXPECT_TRUE(back == bmp);
}

TEST(Bitmap, PaletteDibPadsRowsToFourBytes)
{
    PLWinBmp bmp;
    bmp.Create(3, 2, 8);
    bmp.SetPaletteEntry(0, PLPixel32(0x11, 0x22, 0x33));
    bmp.SetPaletteEntry(2, PLPixel32(0x44, 0x55, 0x66));
    BYTE top[] = {0, 1, 2}, bottom[] = {2, 2, 0};
    std::copy(top, top + 3, bmp.GetLine(0));
    std::copy(bottom, bottom + 3, bmp.GetLine(1));
    Bytes dib = bmp.GetDIB();
    // A 40-byte header, 256 palette entries of 4 bytes, and two rows of 3 pixels padded to 4 bytes
    // each.
    ASSERT_EQ(dib.size(), 40u + 1024 + 8);
    EXPECT_EQ(Bytes(dib.begin() + 14, dib.begin() + 16), (Bytes{8, 0}));
    EXPECT_EQ(Bytes(dib.begin() + 32, dib.begin() + 36), (Bytes{0, 1, 0, 0})); // 256 colours used
    // Palette entries are stored blue, green, red and a zero. Entry 2 starts at 40 + 2 * 4 = 48.
    EXPECT_EQ(Bytes(dib.begin() + 40, dib.begin() + 44), (Bytes{0x33, 0x22, 0x11, 0}));
    EXPECT_EQ(Bytes(dib.begin() + 48, dib.begin() + 52), (Bytes{0x66, 0x55, 0x44, 0}));
    // The bottom row 2, 2, 0 comes first and each row ends in one padding byte.
    EXPECT_EQ(Bytes(dib.end() - 8, dib.end()), (Bytes{2, 2, 0, 0, 0, 1, 2, 0}));

    PLWinBmp back;
    back.CreateFromDIB(dib.data(), dib.size());
    EXPECT_TRUE(back == bmp);
    // Checked apart from the equality, which compares colours and can hold between bitmaps of
    // different depths.
    EXPECT_EQ(back.GetBitsPerPixel(), 8);
}

TEST(Bitmap, DibsFromOtherProgramsDecode)
{
    // 3 x 2, 24 bits, bottom row first, rows padded to 12 bytes.
    Bytes dib24 = {40, 0, 0, 0, 3, 0, 0, 0, 2,  0,  0,  0,  1,  0,  24, 0,  0,  0, 0, 0, 0, 0,
                   0,  0, 0, 0, 0, 0, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 1, 2, 3, 4,
                   5,  6, 7, 8, 9, 0, 0, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0};
    PLWinBmp bmp;
    bmp.CreateFromDIB(dib24.data(), dib24.size());
    ASSERT_EQ(bmp.GetSize(), CSize(3, 2));
    // The top row is stored second, so its first pixel is the bytes 10, 11, 12, read as blue,
    // green, red. Pixel (2, 1) ends the row stored first: 7, 8, 9.
    EXPECT_EQ(bmp.GetPixel32(0, 0), PLPixel32(12, 11, 10));
    EXPECT_EQ(bmp.GetPixel32(2, 1), PLPixel32(9, 8, 7));

    // 32 bits with bit fields whose alpha is 0 everywhere: opaque, as such
    // writers mean it. Top down (negative height), one row.
    Bytes dib32 = {40, 0, 0,    0, 1, 0,    0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 32, 0,    6,    0,    0,    0,
                   0,  0, 0,    0, 0, 0,    0, 0, 0,    0,    0,    0,    0, 0, 0,  0,    0,    0,    0,    0,
                   0,  0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0,    0,    0,    0, 0, 0,  0xFF, 0x30, 0x20, 0x10, 0x00};
    // Compression 6 puts four masks, alpha among them, between header and pixels: 40 + 16 + 4 = 60
    // bytes. The bitmap still holds the previous picture, which decoding replaces.
    bmp.CreateFromDIB(dib32.data(), dib32.size());
    EXPECT_EQ(bmp.GetPixel32(0, 0), PLPixel32(0x10, 0x20, 0x30, 0xFF));
    EXPECT_FALSE(bmp.HasAlpha());

    // Five bytes fewer cuts into the pixels as well as the padding: the last row has 7 bytes left
    // of the 9 it needs.
    Bytes shortDib(dib24.begin(), dib24.end() - 5);
    EXPECT_THROW(bmp.CreateFromDIB(shortDib.data(), shortDib.size()), PLTextException);
    // A failed decode leaves the bitmap empty; the picture from the call before does not survive
    // it.
    EXPECT_TRUE(bmp.IsEmpty());
}

TEST(Bitmap, BmpFileHonoursThePixelOffset)
{
    // A 1 x 1 24-bit file whose pixels start after a 6-byte gap.
    Bytes file = {'B', 'M', 64, 0, 0, 0, 0,  0, 0, 0, 60, 0, 0, 0, 40, 0, 0,    0,    1,    0, 0, 0,
                  1,   0,   0,  0, 1, 0, 24, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0,    0,    0,    0, 0, 0,
                  0,   0,   0,  0, 0, 0, 0,  0, 0, 0, 9,  9, 9, 9, 9,  9, 0x0A, 0x0B, 0x0C, 0};
    PLWinBmpEx bmp;
    PLAnyPicDecoder().MakeBmpFromMemory(file.data(), file.size(), &bmp);
    // The offset in the file header is 60, while headers alone end at 14 + 40 = 54. A decoder that
    // ignored the offset would read the nines in the gap.
    EXPECT_EQ(bmp.GetPixel32(0, 0), PLPixel32(0x0C, 0x0B, 0x0A));
    file[10] = 200; // past the end of the file
    EXPECT_THROW(PLAnyPicDecoder().MakeBmpFromMemory(file.data(), file.size(), &bmp), PLTextException);
}

TEST(Bitmap, DrawExtendedStretchesIntoTheDeviceContext)
{
    CRecordingDC dc;
    PLWinBmpEx rgb = TwoByTwo32();
    rgb.DrawExtended(&dc, CRect(10, 20, 50, 60), CRect(0, 0, 2, 2), PL_STRETCH_HALFTONE);
    // A palette picture goes through its palette, only for the part drawn;
    // a source reaching outside the picture is cut and the target with it.
    PLWinBmpEx pal;
    pal.Create(4, 4, 8);
    // The source reaches from 2 to 6 in a picture of 4, so only 2 to 4 is left, half of it. The
    // target of 80 is halved with it to 40, which keeps the scale at 20 target units for each
    // pixel.
    pal.DrawExtended(&dc, CRect(0, 0, 80, 80), CRect(2, 2, 6, 6));
    ASSERT_EQ(dc.Log().size(), 2u);
    EXPECT_NE(dc.Log()[0].find("from 2x2"), std::string::npos) << dc.Log()[0];
    EXPECT_NE(dc.Log()[0].find("10,20"), std::string::npos) << dc.Log()[0];
    EXPECT_NE(dc.Log()[1].find("from 2x2"), std::string::npos) << dc.Log()[1];
    EXPECT_NE(dc.Log()[1].find("40,40"), std::string::npos) << dc.Log()[1];

    PLWinBmpEx empty;
    EXPECT_THROW(empty.DrawExtended(&dc, CRect(0, 0, 1, 1), CRect(0, 0, 1, 1)), PLTextException);
    EXPECT_THROW(rgb.DrawExtended(nullptr, CRect(0, 0, 1, 1), CRect(0, 0, 1, 1)), PLTextException);
}

TEST(Bitmap, GdiPaletteOnlyForPaletteBitmaps)
{
    PLWinBmpEx pal;
    pal.Create(1, 1, 8);
    pal.SetNumColors(5);
    EXPECT_EQ(pal.CreateGdiPalette().entries.size(), 5u);
    // A true-colour bitmap has no palette to give; the result is an empty palette, not an
    // exception.
    EXPECT_TRUE(TwoByTwo32().CreateGdiPalette().IsEmpty());
}

// Stands in for the system clipboard and holds one bitmap as bytes. GetDIB returns false while
// nothing is held, which CreateFromClipboard turns into an exception.
class MemoryClipboard : public PLClipboard {
public:
    Bytes held;
    bool SetDIB(const Bytes& dib) override
    {
        held = dib;
        return true;
    }
    bool GetDIB(Bytes& dib) override
    {
        dib = held;
        return !held.empty();
    }
};

TEST(Bitmap, ClipboardCarriesADib)
{
    PLWinBmpEx bmp = TwoByTwo32();
    bmp.SetHasAlpha(true);
    // The clipboard is set for the whole process. The previous one is put back at the end, because
    // clip is a local and the pointer to it would dangle after the test.
    PLClipboard* before = PLGetClipboard();
    PLSetClipboard(nullptr);
    try {
        bmp.CopyToClipboard();
        ADD_FAILURE() << "copied without a clipboard";
    } catch (const PLTextException& e) {
        EXPECT_EQ(e.GetCode(), PL_ERRNO_CLIPBOARD);
    }
    MemoryClipboard clip;
    PLSetClipboard(&clip);
    PLDIBSection pasted;
    EXPECT_THROW(pasted.CreateFromClipboard(), PLTextException); // nothing on it yet
    bmp.CopyToClipboard();
    EXPECT_EQ(clip.held, bmp.GetDIB());
    pasted.CreateFromClipboard();
    // The alpha mark set above sends the picture through the version 4 header, so its alpha has to
    // survive the trip too.
    EXPECT_TRUE(pasted == bmp);
    PLSetClipboard(before);
}

} // namespace
