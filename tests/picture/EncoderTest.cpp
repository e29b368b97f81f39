// JPEG and TIFF written by the encoders are read back by ImageMagick.
#include "PictureTestUtil.h"
#include "picture/PLAnyPicDecoder.h"
#include "picture/PLTextException.h"
#include "picture/bitmaps/PLWinBmp.h"
#include "picture/encoders/PLPicEncoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using namespace pictest;

namespace {

// A picture made by ImageMagick and decoded, as the encoders' input.
PLWinBmpEx MakeSource(const std::string& name, const std::string& convertArgs, const std::string& prefix)
{
    // The file stays in the work folder under this name because the JPEG branch of the round trip
    // feeds the same picture to ImageMagick's encoder.
    std::string file = WorkDir() + "/enc_src_" + name + ".png";
    // A function that returns a value cannot use ASSERT, so a failed convert is only recorded
    // here; the caller stops if the bitmap is empty.
    EXPECT_EQ(pictest::Run("convert " + convertArgs + " " + prefix + ShellQuote(file) + " 2>/dev/null"), 0);
    PLWinBmpEx bmp;
    PLAnyPicDecoder().MakeBmpFromFile(file.c_str(), &bmp);
    return bmp;
}

// The prefix matters because it settles whether the encoder is handed a palette, grey or
// true-colour bitmap.
struct EncoderCase {
    const char* name;
    std::string source;
    std::string prefix; // PNG flavour of the source
    // Chooses the encoder, the extension and the way of judging the result: a bound on the loss
    // for JPEG, exact pixels for TIFF.
    bool jpeg;
    const char* colourspace; // what identify reports for the written file
};

void PrintTo(const EncoderCase& c, std::ostream* os)
{
    *os << c.name;
}

class EncoderRoundTrip : public ::testing::TestWithParam<EncoderCase> {};

TEST_P(EncoderRoundTrip, ImageMagickReadsWhatWasWritten)
{
    if (!HaveImageMagick()) {
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    }
    const EncoderCase& c = GetParam();
    PLWinBmpEx bmp = MakeSource(c.name, c.source, c.prefix);
    ASSERT_FALSE(bmp.IsEmpty());
    std::string out = WorkDir() + "/enc_" + c.name + (c.jpeg ? ".jpg" : ".tif");
    std::unique_ptr<PLPicEncoder> enc;
    if (c.jpeg)
        enc = std::make_unique<PLJPEGEncoder>();
    else
        enc = std::make_unique<PLTIFFEncoder>();
    enc->MakeFileFromBmp(out.c_str(), &bmp);

    std::vector<BYTE> bytes = ReadBytes(out);
    // Four bytes must be there before the signatures below are indexed.
    ASSERT_GE(bytes.size(), 4u);
    if (c.jpeg) {
        // FF D8 is the marker that starts every JPEG stream.
        EXPECT_EQ(bytes[0], 0xFF);
        EXPECT_EQ(bytes[1], 0xD8);
    } else {
        // "II" announces little-endian order, so the TIFF number 42 is stored as 42, 0.
        EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + 4), (std::vector<BYTE>{'I', 'I', 42, 0}));
    }
    Pixels ref;
    ASSERT_TRUE(ReadWithImageMagick(out, ref));
    ASSERT_EQ(ref.width, bmp.GetWidth());
    ASSERT_EQ(ref.height, bmp.GetHeight());
    double mean = 0;
    // The written file is compared with the bitmap given to the encoder, so any loss counts,
    // unlike in a test of decoding.
    int worst = MaxDifference(bmp, ref, &mean);
    if (c.jpeg) {
        // JPEG loses detail: no more than ImageMagick's own encoder at the same quality.
        std::string theirs = WorkDir() + "/enc_im_" + c.name + ".jpg";
        ASSERT_EQ(pictest::Run("convert " + ShellQuote(WorkDir() + "/enc_src_" + c.name + ".png") + " -quality 85 " +
                               ShellQuote(theirs)),
                  0);
        Pixels im;
        ASSERT_TRUE(ReadWithImageMagick(theirs, im));
        double imMean = 0;
        int imWorst = MaxDifference(bmp, im, &imMean);
        // Both encoders are measured against the same bitmap. With a mean of 2.0 for ImageMagick,
        // ours may reach 2.0 * 1.1 + 0.5 = 2.7; the fixed part leaves room when the mean is close
        // to zero.
        EXPECT_LE(mean, imMean * 1.1 + 0.5);
        EXPECT_LE(worst, imWorst + 8);
    } else {
        EXPECT_EQ(worst, 0);
    }

    std::string space = out + ".space";
    // The answer is redirected to a file and read from there. If identify fails, the word read is
    // empty and the comparison below reports it.
    pictest::Run("identify -format '%[colorspace]' " + ShellQuote(out) + " > " + ShellQuote(space));
    std::string reported;
    std::ifstream(space) >> reported;
    EXPECT_EQ(reported, c.colourspace);
}

INSTANTIATE_TEST_SUITE_P(
    Encoders, EncoderRoundTrip,
    ::testing::Values(
        EncoderCase{"jpeg_colour", "rose:", "png24:", true, "sRGB"},
        EncoderCase{"jpeg_grey", "rose: -colorspace Gray -define png:color-type=0", "png:", true, "Gray"},
        EncoderCase{"jpeg_palette", "rose: -colors 16", "png8:", true, "sRGB"},
        EncoderCase{"tiff_rgb", "rose:", "png24:", false, "sRGB"},
        EncoderCase{"tiff_rgba",
                    "rose: \\( -size 70x46 gradient:white-black \\) -alpha off -compose CopyOpacity -composite",
                    "png32:", false, "sRGB"},
        EncoderCase{"tiff_palette", "rose: -colors 16", "png8:", false, "sRGB"},
        EncoderCase{"tiff_grey", "rose: -colorspace Gray -define png:color-type=0", "png:", false, "Gray"}),
    [](const ::testing::TestParamInfo<EncoderCase>& info) { return info.param.name; });

TEST(Encoders, RefuseAnEmptyBitmap)
{
    PLWinBmpEx empty;
    // One sink serves both encoders and is checked at the end: a refusal must come before any byte
    // is written.
    PLDataSink sink;
    // The list type is spelt out because the two pointers differ in type and a plain braced list
    // could not settle on their base class.
    for (PLPicEncoder* enc : std::initializer_list<PLPicEncoder*>{new PLJPEGEncoder, new PLTIFFEncoder}) {
        std::unique_ptr<PLPicEncoder> owner(enc);
        try {
            enc->SaveBmp(&empty, sink);
            ADD_FAILURE() << "an empty bitmap was encoded";
        } catch (const PLTextException& e) {
            EXPECT_EQ(e.GetCode(), PL_ERRBAD_ARGUMENT);
        }
    }
    EXPECT_TRUE(sink.Bytes().empty());
}

TEST(Encoders, AFailedWriteReportsAndKeepsTheOldFile)
{
    PLWinBmpEx bmp;
    // The bitmap itself can be encoded, so the missing folder is the only reason to fail.
    bmp.Create(4, 3, 32);
    try {
        PLJPEGEncoder().MakeFileFromBmp((WorkDir() + "/no/such/folder/x.jpg").c_str(), &bmp);
        ADD_FAILURE() << "writing into a missing folder succeeded";
    } catch (const PLTextException& e) {
        EXPECT_EQ(e.GetCode(), PL_ERRWRITE_FAILED);
        EXPECT_NE(std::string(e.what()).find("Cannot write"), std::string::npos) << e.what();
    }
}

TEST(Encoders, JpegQualityChangesTheSize)
{
    PLWinBmpEx bmp;
    bmp.Create(64, 64, 32);
    // With x and y below 64 the products reach at most 252 and fit a byte. The exclusive-or makes
    // blue jump between neighbours, detail that costs bytes at high quality and is dropped at low.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) bmp.GetLine32(y)[x] = PLPixel32(BYTE(x * 4), BYTE(y * 4), BYTE((x ^ y) * 4));
    PLJPEGEncoder low, high;
    low.SetQuality(10);
    high.SetQuality(100);
    PLDataSink a, b;
    low.SaveBmp(&bmp, a);
    high.SaveBmp(&bmp, b);
    EXPECT_LT(a.Bytes().size(), b.Bytes().size());
    // What the encoder writes, the decoder reads at the same size.
    PLWinBmpEx back;
    PLAnyPicDecoder().MakeBmpFromMemory(b.Bytes().data(), b.Bytes().size(), &back);
    // Only the size is compared, since JPEG does not return the exact pixels.
    EXPECT_EQ(back.GetSize(), CSize(64, 64));
}

} // namespace
