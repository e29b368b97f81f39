// Every format, in several variants made by ImageMagick, decodes to the size
// and pixels ImageMagick reads from the same file.
#include "PictureTestUtil.h"
#include "picture/PLAnyPicDecoder.h"
#include "picture/PLTextException.h"
#include "picture/bitmaps/PLWinBmp.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace pictest;

namespace {

// Sources: the built-in rose (70 x 46), with an alpha ramp, and odd sizes.
const std::string kRose = "rose:";
// The gradient becomes the alpha channel, opaque at the top and clear at the bottom. The brackets
// are escaped because the text goes through the shell, and -alpha off makes the composition take
// the gradient's brightness as opacity.
const std::string kRoseAlpha =
    "rose: \\( -size 70x46 gradient:white-black \\) -alpha off -compose CopyOpacity -composite";
// The ! forces the exact size where convert would otherwise keep the proportions. Odd widths
// exercise row padding and packed bits: 13 pixels at 1 bit fill one byte and 5 bits of the next.
const std::string kSmall = "rose: -resize 13x7!";
const std::string kWide = "rose: -resize 301x5!";
// The # is inside a word, so the shell does not take it for the start of a comment.
const std::string kDot = "-size 1x1 xc:#3080c0";

// One file to make and what the decoder must say about it. The source options, the output prefix
// and the file name are joined into one convert command.
struct Case {
    // Serves as both the file name and the test name, so it must be unique and may contain only
    // letters, digits and underscores.
    const char* name;
    std::string source; // convert's input and options
    std::string output; // format prefix and extension, e.g. "png:" + ".png"
    const char* ext;
    const char* format; // what the decoder must recognise
    int bpp;            // expected bit depth, 0 for any
    // The largest difference accepted between the decoder's pixels and ImageMagick's; 0 asks for
    // an exact match.
    int tolerance;
};

// The depths record what each decoder delivers, not what the file stores. Every TIFF and PICT
// comes out at 32 bits, even bilevel and palette ones, while the 1-bit and 4-bit BMP files become
// 8-bit palette pictures. A 16-bit grey PNG gives 32 bits but a 16-bit PGM gives 8. Tolerance is 2
// or 3 where JPEG data is involved and 4 for the 565 bitmap, elsewhere 0 or 1.
std::vector<Case> Cases()
{
    return {
        {"png_rgb", kRose, "png24:", ".png", "PNG", 32, 0},
        {"png_rgba", kRoseAlpha, "png32:", ".png", "PNG", 32, 0},
        {"png_palette", kRose + " -colors 16", "png8:", ".png", "PNG", 8, 0},
        {"png_palette_trns", kRoseAlpha + " -channel A -threshold 50% +channel -colors 32", "png8:", ".png", "PNG", 8,
         0},
        {"png_grey", kRose + " -colorspace Gray -define png:color-type=0 -define png:bit-depth=8", "png:", ".png",
         "PNG", 8, 0},
        {"png_grey1", kSmall + " -colorspace Gray -threshold 50% -define png:color-type=0 -define png:bit-depth=1",
         "png:", ".png", "PNG", 8, 0},
        {"png_grey16", kRose + " -colorspace Gray -depth 16 -define png:color-type=0 -define png:bit-depth=16",
         "png:", ".png", "PNG", 32, 1},
        {"png_rgb16", kRoseAlpha + " -depth 16", "png64:", ".png", "PNG", 32, 1},
        {"png_interlaced", kRose + " -interlace PNG", "png24:", ".png", "PNG", 32, 0},
        {"png_dot", kDot, "png24:", ".png", "PNG", 32, 0},
        {"jpeg_colour", kRose + " -quality 90", "jpeg:", ".jpg", "JPEG", 32, 2},
        {"jpeg_progressive", kWide + " -interlace JPEG", "jpeg:", ".jpg", "JPEG", 32, 2},
        {"jpeg_grey", kRose + " -colorspace Gray", "jpeg:", ".jpg", "JPEG", 8, 2},
        {"jpeg_cmyk", kSmall + " -colorspace CMYK", "jpeg:", ".jpg", "JPEG", 32, 3},
        {"jpeg_dot", kDot, "jpeg:", ".jpg", "JPEG", 32, 2},
        {"tiff_rgb", kRose + " -compress None", "tiff:", ".tif", "TIFF", 32, 0},
        {"tiff_rgba_lzw", kRoseAlpha + " -compress LZW", "tiff:", ".tif", "TIFF", 32, 1},
        {"tiff_palette", kRose + " -colors 20 -type Palette", "tiff:", ".tif", "TIFF", 32, 1},
        {"tiff_grey_zip", kRose + " -colorspace Gray -compress Zip", "tiff:", ".tif", "TIFF", 32, 0},
        {"tiff_fax", kWide + " -threshold 50% -type Bilevel -compress Group4", "tiff:", ".tif", "TIFF", 32, 0},
        {"tiff_tiled_bigendian", kRose + " -define tiff:tile-geometry=16x16 -endian MSB", "tiff:", ".tif", "TIFF", 32,
         0},
        {"tiff_jpeg", kRose + " -compress JPEG", "tiff:", ".tif", "TIFF", 32, 3},
        {"gif_colour", kRose, "gif:", ".gif", "GIF", 8, 0},
        {"gif_interlaced", kWide + " -interlace GIF", "gif:", ".gif", "GIF", 8, 0},
        {"gif_transparent", kRoseAlpha + " -channel A -threshold 50% +channel", "gif:", ".gif", "GIF", 8, 0},
        {"gif_two_colours", kSmall + " -colors 2", "gif:", ".gif", "GIF", 8, 0},
        {"bmp_24", kRose, "bmp3:", ".bmp", "BMP", 32, 0},
        {"bmp_32_alpha", kRoseAlpha, "bmp:", ".bmp", "BMP", 32, 0},
        {"bmp_8", kRose + " -colors 200 -type Palette", "bmp3:", ".bmp", "BMP", 8, 0},
        {"bmp_4", kSmall + " -colors 16 -type Palette", "bmp3:", ".bmp", "BMP", 8, 0},
        {"bmp_1", kWide + " -threshold 50% -type Bilevel", "bmp3:", ".bmp", "BMP", 8, 0},
        {"bmp_rle8", kRose + " -colors 60 -type Palette -compress RLE", "bmp3:", ".bmp", "BMP", 8, 0},
        {"bmp_565", kRose + " -define bmp:subtype=RGB565", "bmp:", ".bmp", "BMP", 32, 4},
        {"bmp_os2", kSmall + " -colors 8 -type Palette", "bmp2:", ".bmp", "BMP", 8, 0},
        {"pcx_palette", kRose + " -colors 100 -type Palette", "pcx:", ".pcx", "PCX", 8, 0},
        {"pcx_truecolour", kWide + " -type TrueColor", "pcx:", ".pcx", "PCX", 32, 0},
        {"pcx_mono", kSmall + " -threshold 50% -type Bilevel", "pcx:", ".pcx", "PCX", 0, 0},
        {"pgm_raw", kRose + " -colorspace Gray", "pgm:", ".pgm", "PNM", 8, 0},
        {"pgm_plain", kSmall + " -colorspace Gray -compress None", "pgm:", ".pgm", "PNM", 8, 0},
        {"pgm_16", kRose + " -colorspace Gray -depth 16", "pgm:", ".pgm", "PNM", 8, 1},
        {"ppm_raw", kRose, "ppm:", ".ppm", "PNM", 32, 0},
        {"ppm_plain", kDot + " -compress None", "ppm:", ".ppm", "PNM", 32, 0},
        {"tga_24", kRose, "tga:", ".tga", "TGA", 32, 0},
        {"tga_32_alpha_rle", kRoseAlpha + " -compress RLE", "tga:", ".tga", "TGA", 32, 0},
        {"tga_palette", kRose + " -colors 50 -type Palette", "tga:", ".tga", "TGA", 8, 0},
        {"tga_grey_rle", kWide + " -colorspace Gray -type Grayscale -compress RLE", "tga:", ".tga", "TGA", 8, 0},
        {"psd_rgb", kRose, "psd:", ".psd", "PSD", 32, 0},
        // Opaque and clear pixels only: readers disagree on how partly clear
        // colours of the flattened picture are blended.
        {"psd_rgba_raw", kRoseAlpha + " -channel A -threshold 50% +channel -compress None", "psd:", ".psd", "PSD", 32,
         0},
        {"psd_grey", kWide + " -colorspace Gray", "psd:", ".psd", "PSD", 8, 0},
        {"psd_16", kRose + " -depth 16", "psd:", ".psd", "PSD", 32, 1},
        {"pict_truecolour", kRose, "pict:", ".pct", "PICT", 32, 0},
        {"pict_wide", kWide, "pict:", ".pct", "PICT", 32, 0},
        {"pict_palette", kSmall + " -colors 16 -type Palette", "pict:", ".pct", "PICT", 32, 1},
        {"pict_tiny", "-size 3x2 xc:#3080c0", "pict:", ".pct", "PICT", 32, 0},
    };
}

// GoogleTest finds this through the namespace of Case and prints the name when a test fails;
// without it the report would show the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class DecoderFormats : public ::testing::TestWithParam<Case> {};

TEST_P(DecoderFormats, MatchesImageMagick)
{
    // Without convert there are no files to decode, so the test is skipped and not counted as a
    // failure.
    if (!HaveImageMagick()) {
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    }
    const Case& c = GetParam();
    std::string file = WorkDir() + "/" + c.name + c.ext;
    // The prefix, not the extension, decides the format written. The first case runs "convert
    // rose: png24:" followed by the path of png_rgb.png.
    ASSERT_EQ(pictest::Run("convert " + c.source + " " + c.output + ShellQuote(file) + " 2>/dev/null"), 0)
        << "convert failed";
    // The reference is read back from the written file and not taken from the source, so what the
    // file format itself loses is not held against the decoder.
    Pixels ref;
    ASSERT_TRUE(ReadWithImageMagick(file, ref)) << "ImageMagick cannot read back " << file;

    PLAnyPicDecoder decoder;
    std::vector<BYTE> bytes = ReadBytes(file);
    // The format is recognised from the bytes alone, as no file name is passed here.
    EXPECT_EQ(decoder.GetFileFormat(bytes.data(), bytes.size()), c.format);
    PLWinBmpEx bmp;
    try {
        decoder.MakeBmpFromFile(file.c_str(), &bmp);
    } catch (const PLTextException& e) {
        FAIL() << e.what();
    }
    // The sizes must agree before the pixels can be compared one by one, so a mismatch ends the
    // test here.
    ASSERT_EQ(bmp.GetWidth(), ref.width);
    ASSERT_EQ(bmp.GetHeight(), ref.height);
    // Only pcx_mono leaves the depth open.
    if (c.bpp) {
        EXPECT_EQ(bmp.GetBitsPerPixel(), c.bpp);
    }
    double mean = 0;
    // The mean plays no part in the verdict. It is printed on failure, to tell a few stray pixels
    // from a picture that is off throughout.
    EXPECT_LE(MaxDifference(bmp, ref, &mean), c.tolerance) << "mean difference " << mean;

    // Asking for true colour gives the same pixels at 32 bits.
    PLWinBmpEx rgb;
    decoder.MakeBmpFromFile(file.c_str(), &rgb, 32);
    EXPECT_EQ(rgb.GetBitsPerPixel(), 32);
    // Equality compares colours whatever the depth, so an 8-bit palette picture can equal its
    // 32-bit version.
    EXPECT_TRUE(rgb == bmp);
}

// The function supplies the last part of the test name, as in
// Pictures/DecoderFormats.MatchesImageMagick/png_rgb, in place of a running number.
INSTANTIATE_TEST_SUITE_P(Pictures, DecoderFormats, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// Keeps every reported value in the order of arrival, so the test can check the whole sequence
// afterwards.
struct RecordedProgress : IProgressNotification {
    std::vector<double> parts;
    void OnProgress(double part) override { parts.push_back(part); }
};

TEST(Decoder, ReportsProgressUpToTheEnd)
{
    if (!HaveImageMagick()) {
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    }
    for (const char* out : {"png24:", "jpeg:", "gif:", "tiff:"}) {
        // The first three letters of the prefix tell the files apart: png, jpe, gif, tif. They
        // have no extension, so the decoder has to go by their content.
        std::string file = WorkDir() + "/progress_" + std::string(out, 3);
        ASSERT_EQ(pictest::Run("convert rose: -resize 300x700! " + std::string(out) + ShellQuote(file)), 0);
        RecordedProgress progress;
        PLWinBmpEx bmp;
        PLAnyPicDecoder().MakeBmpFromFile(file.c_str(), &bmp, 0, &progress);
        ASSERT_FALSE(progress.parts.empty()) << out;
        // Values may repeat but must not go back.
        EXPECT_TRUE(std::is_sorted(progress.parts.begin(), progress.parts.end())) << out;
        // Compared exactly: the last report has to be 1.0 itself, not a sum of steps that comes
        // close to it.
        EXPECT_EQ(progress.parts.back(), 1.0) << out;
    }
}

} // namespace
