// Damaged and hostile files end in PLTextException with a clear text: no
// crash, no allocation sized by a declared size the data cannot back.
#include "PictureTestUtil.h"
#include "picture/PLAnyPicDecoder.h"
#include "picture/PLTextException.h"
#include "picture/bitmaps/PLWinBmp.h"
#include "picture/decoders/PixelHelpers.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

using namespace pictest;

namespace {

using Bytes = std::vector<BYTE>;

// Each call appends to b and returns the builder, so a file reads as one chain of fields. W and D
// write little-endian as BMP, GIF, TGA and PCX need, WB and DB big-endian as PNG, PSD and PICT
// need: D(0x12345678) gives 78 56 34 12, DB gives 12 34 56 78. W and WB keep only the low 16 bits.
struct Builder {
    Bytes b;
    Builder& Raw(std::initializer_list<int> v)
    {
        for (int x : v) b.push_back(BYTE(x));
        return *this;
    }
    // Writes no closing zero and stops at the first one, so zero bytes need Raw or Zeros.
    Builder& Str(const char* s)
    {
        while (*s) b.push_back(BYTE(*s++));
        return *this;
    }
    Builder& W(unsigned v) { return Raw({int(v & 255), int((v >> 8) & 255)}); }
    Builder& D(unsigned v) { return W(v & 0xFFFF).W(v >> 16); }
    Builder& WB(unsigned v) { return Raw({int((v >> 8) & 255), int(v & 255)}); }
    Builder& DB(unsigned v) { return WB(v >> 16).WB(v & 0xFFFF); }
    Builder& Zeros(size_t n)
    {
        b.insert(b.end(), n, 0);
        return *this;
    }
};

// The CRC-32 that PNG puts on its chunks, one bit at a time. 0u - (c & 1) is all ones when the low
// bit is set and zero otherwise, so the polynomial is applied without a branch. The four bytes
// "IEND" give 0xAE426082.
unsigned Crc32(const BYTE* p, size_t n)
{
    unsigned c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// The length counts the data alone while the checksum covers type and data. A chunk without data,
// such as IEND, therefore takes 12 bytes.
void Chunk(Builder& f, const char* type, const Bytes& data)
{
    f.DB(unsigned(data.size()));
    // An index rather than a pointer, because the appends below may move the buffer.
    size_t at = f.b.size();
    f.Str(type);
    f.b.insert(f.b.end(), data.begin(), data.end());
    f.DB(Crc32(f.b.data() + at, f.b.size() - at));
}

// A PNG header, optionally with an empty zlib stream as its data.
Bytes Png(unsigned w, unsigned h, bool withData = true)
{
    Builder f;
    f.Raw({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    // 13 bytes of header: the two sides, then 8 bits a sample in colour type 2, which is RGB.
    Chunk(f, "IHDR", Builder().DB(w).DB(h).Raw({8, 2, 0, 0, 0}).b);
    if (withData) {
        // The stream is well formed and its checksum of 1 is right for no output. A 16 x 16
        // picture needs 16 * (1 + 48) = 784 bytes from it, so the lack shows only after inflating.
        Chunk(f, "IDAT", Bytes{0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
        Chunk(f, "IEND", Bytes{});
    }
    return f.b;
}

// Writes 14 + 40 = 54 bytes and nothing more: total only fills the file size field, and callers
// who want data behind the header resize the result. A negative w or h is stored in two's
// complement, -5 as 0xFFFFFFFB.
Bytes BmpHeader(int w, int h, int bpp, unsigned compression, unsigned clrUsed, size_t total)
{
    Builder f;
    f.Str("BM").D(unsigned(total)).D(0).D(0);
    f.D(40).D(unsigned(w)).D(unsigned(h)).W(1).W(unsigned(bpp)).D(compression).D(0).D(0).D(0).D(clrUsed).D(0);
    return f.b;
}

// A one-component baseline picture. The table segment's length 0x43 is 67: 2 for itself, 1 for the
// table number and 64 entries of 1. The frame stores height before width, each in 16 bits, and the
// scan holds two zero bytes.
Bytes Jpeg(unsigned w, unsigned h)
{
    Builder f;
    f.Raw({0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00});
    for (int i = 0; i < 64; ++i) f.Raw({1});
    f.Raw({0xFF, 0xC0, 0x00, 0x0B, 0x08}).WB(h).WB(w).Raw({0x01, 0x01, 0x11, 0x00});
    f.Raw({0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0xFF, 0xD9});
    return f.b;
}

// One damaged file and the refusal it must meet. The name also becomes part of the test's name, so
// it has to be unique and made of letters, digits and underscores.
struct HostileCase {
    const char* name;
    Bytes data;
    int code;
    const char* words; // part of the message
};

// GoogleTest finds this by argument type and prints the short name instead of the bytes of the
// struct.
void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<HostileCase> HostileCases()
{
    // A row takes 60000 * 3 = 180000 bytes, so the header promises 10.8 billion bytes of pixels
    // while the file ends after 54.
    Bytes bmpTruncated = BmpHeader(60000, 60000, 24, 0, 0, 100);
    // The pixels would take only 420000 bytes, so it is the width that has to cause the refusal.
    Bytes bmpWide = BmpHeader(70000, 2, 24, 0, 0, 100);
    // 8-bit pixels can address 256 colours, not 1000. The file is filled up to 5000 bytes so that
    // even the claimed table, 54 + 4000 bytes, would fit and the refusal cannot be for truncation.
    Bytes bmpPalette = BmpHeader(4, 4, 8, 0, 1000, 5000);
    bmpPalette.resize(5000);
    // Compression 1 is run-length coding, where a short file may stand for a large picture. The
    // 1024 bytes are the full palette of 256 entries, which leaves no runs at all for 1.6 billion
    // pixels.
    Bytes bmpRle = BmpHeader(40000, 40000, 8, 1, 0, 100);
    bmpRle.resize(bmpRle.size() + 1024);
    // A negative height is legal in a BMP and means rows from the top down; a negative width has
    // no meaning.
    Bytes bmpNegativeWidth = BmpHeader(-5, 5, 24, 0, 0, 200);
    bmpNegativeWidth.resize(200);

    // This file has no colour map either, just like gifNoMap, so its case passes only if the size
    // is refused before the map is missed.
    Bytes gif = Builder()
                    .Str("GIF89a")
                    .W(65535)
                    .W(65535)
                    .Raw({0, 0, 0})
                    .Raw({','})
                    .W(0)
                    .W(0)
                    .W(65535)
                    .W(65535)
                    .Raw({0, 2, 2, 0x4C, 0x01, 0, ';'})
                    .b;
    Bytes gifNoMap = Builder()
                         .Str("GIF89a")
                         .W(4)
                         .W(4)
                         .Raw({0, 0, 0})
                         .Raw({','})
                         .W(0)
                         .W(0)
                         .W(4)
                         .W(4)
                         .Raw({0, 2, 2, 0x4C, 0x01, 0, ';'})
                         .b;

    // Both too wide and far short of its 600000 bytes; the width has to be reported first.
    Bytes pnmLarge = Builder().Str("P6\n100000 2\n255\n").Zeros(16).b;
    // 3000 x 3000 is an acceptable size, so here the missing bytes are the error: 9000000 are
    // needed and 100 are there.
    Bytes pnmShort = Builder().Str("P5\n3000 3000\n255\n").Zeros(100).b;
    // A largest sample of 0 leaves no range to scale the samples by.
    Bytes pnmMax = Builder().Str("P5 2 2 0\n").Zeros(4).b;
    // The second sample, 11, lies above the declared largest sample of 10.
    Bytes pnmSample = Builder().Str("P2 2 1 10\n3 11\n").b;

    // Uncompressed 24-bit pixels: the header asks for about 12.9 billion bytes and 64 follow.
    Bytes tga = Builder().Raw({0, 0, 2}).Zeros(9).W(65535).W(65535).Raw({24, 0x20}).Zeros(64).b;
    // The map of 300 entries of 3 bytes needs 900 bytes, but only 10 follow the 18-byte header.
    Bytes tgaMap = Builder().Raw({0, 1, 1}).W(0).W(300).Raw({24}).Zeros(4).W(2).W(2).Raw({8, 0x20}).Zeros(10).b;

    // 30000 is the longest side the format allows, so the size is legal; the 2.7 billion bytes of
    // raw samples are what is missing.
    Bytes psd =
        Builder().Str("8BPS").WB(1).Zeros(6).WB(3).DB(30000).DB(30000).WB(8).WB(3).DB(0).DB(0).DB(0).WB(0).Zeros(64).b;
    Bytes psdChannels =
        Builder().Str("8BPS").WB(1).Zeros(6).WB(0).DB(4).DB(4).WB(8).WB(3).DB(0).DB(0).DB(0).WB(0).Zeros(64).b;
    // Two rows in three channels make six row counts. Each claims 60000 packed bytes, and 8 bytes
    // follow them.
    Bytes psdRle = Builder()
                       .Str("8BPS")
                       .WB(1)
                       .Zeros(6)
                       .WB(3)
                       .DB(2)
                       .DB(2)
                       .WB(8)
                       .WB(3)
                       .DB(0)
                       .DB(0)
                       .DB(0)
                       .WB(1)
                       .WB(60000)
                       .WB(60000)
                       .WB(60000)
                       .WB(60000)
                       .WB(60000)
                       .WB(60000)
                       .Zeros(8)
                       .b;

    // 512 bytes of file header, a size word, the frame as top, left, bottom, right, the version
    // and the end opcode. Neither this file nor the next draws anything, so the huge frame must be
    // refused before the lack of bitmaps is.
    Bytes pict = Builder().Zeros(512).WB(0).WB(0).WB(0).WB(30000).WB(30000).WB(0x0011).WB(0x02FF).WB(0x00FF).b;
    Bytes pictEmpty = Builder().Zeros(512).WB(0).WB(0).WB(0).WB(10).WB(10).WB(0x0011).WB(0x02FF).WB(0x00FF).b;

    // One strip of 16 bytes for a picture of 65535 x 65535 grey pixels.
    Bytes tiff = Builder()
                     .Str("II")
                     .W(42)
                     .D(8)
                     .W(8)
                     .W(256)
                     .W(4)
                     .D(1)
                     .D(65535)
                     .W(257)
                     .W(4)
                     .D(1)
                     .D(65535)
                     .W(258)
                     .W(3)
                     .D(1)
                     .D(8)
                     .W(259)
                     .W(3)
                     .D(1)
                     .D(1)
                     .W(262)
                     .W(3)
                     .D(1)
                     .D(1)
                     .W(273)
                     .W(4)
                     .D(1)
                     .D(110)
                     .W(278)
                     .W(4)
                     .D(1)
                     .D(65535)
                     .W(279)
                     .W(4)
                     .D(1)
                     .D(16)
                     .D(0)
                     .Zeros(16)
                     .b;

    // The corners are inclusive, so 0 to 65534 is 65535 pixels. The fields add up to the 128-byte
    // header and no data follows.
    Bytes pcx = Builder().Raw({0x0A, 5, 1, 8}).W(0).W(0).W(65534).W(65534).Zeros(53).Raw({1}).W(65535).Zeros(60).b;
    // Pixels 0 to 99 at 8 bits need 100 bytes a line, and the header declares 10.
    Bytes pcxLine = Builder().Raw({0x0A, 5, 1, 8}).W(0).W(0).W(99).W(0).Zeros(53).Raw({1}).W(10).Zeros(60).b;

    // Code and words must both match, so these rows also fix the order of a decoder's checks
    // wherever a file breaks more than one rule.
    return {
        {"bmp_truncated", bmpTruncated, PL_ERREND_OF_FILE, "truncated"},
        {"bmp_too_wide", bmpWide, PL_ERRTOO_LARGE, "too large"},
        {"bmp_bad_palette", bmpPalette, PL_ERRBAD_DATA, "palette"},
        {"bmp_rle_huge", bmpRle, PL_ERRTOO_LARGE, "too large"},
        {"bmp_negative_width", bmpNegativeWidth, PL_ERRBAD_DATA, "no pixels"},
        {"png_beyond_limits", Png(100000, 100000), PL_ERRBAD_DATA, "PNG"},
        {"png_huge_for_its_bytes", Png(60000, 60000), PL_ERRTOO_LARGE, "too large"},
        {"png_header_only", Png(16, 16, false), PL_ERREND_OF_FILE, "truncated"},
        {"png_data_too_short", Png(16, 16), PL_ERRBAD_DATA, "PNG"},
        {"jpeg_huge", Jpeg(65000, 65000), PL_ERRTOO_LARGE, "too large"},
        {"jpeg_header_only", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10}, PL_ERREND_OF_FILE, "truncated"},
        {"gif_huge", gif, PL_ERRTOO_LARGE, "too large"},
        {"gif_no_colour_map", gifNoMap, PL_ERRBAD_DATA, "colour map"},
        {"pnm_too_large", pnmLarge, PL_ERRTOO_LARGE, "too large"},
        {"pnm_short", pnmShort, PL_ERREND_OF_FILE, "truncated"},
        {"pnm_zero_maxval", pnmMax, PL_ERRBAD_DATA, "largest sample"},
        {"pnm_sample_above_max", pnmSample, PL_ERRBAD_DATA, "exceeds"},
        {"tga_truncated", tga, PL_ERREND_OF_FILE, "truncated"},
        {"tga_map_short", tgaMap, PL_ERREND_OF_FILE, "truncated"},
        {"psd_truncated", psd, PL_ERREND_OF_FILE, "truncated"},
        {"psd_no_channels", psdChannels, PL_ERRBAD_DATA, "channels"},
        {"psd_rle_counts_beyond_data", psdRle, PL_ERREND_OF_FILE, "truncated"},
        {"pict_huge_frame", pict, PL_ERRTOO_LARGE, "too large"},
        {"pict_without_bitmaps", pictEmpty, PL_ERRFORMAT_NOT_SUPPORTED, "without bitmaps"},
        {"tiff_huge", tiff, PL_ERRTOO_LARGE, "too large"},
        {"pcx_huge", pcx, PL_ERRTOO_LARGE, "too large"},
        {"pcx_short_lines", pcxLine, PL_ERRBAD_DATA, "shorter"},
        {"unknown", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, PL_ERRUNKNOWN_FILE_TYPE,
         "Unknown file type."},
        {"empty", Bytes{}, PL_ERRUNKNOWN_FILE_TYPE, "Unknown file type."},
    };
}

// The prefix Pictures/ given at instantiation keeps these tests in a suite apart from the plain
// tests below, which use the same name with another fixture class.
class HostileFiles : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileFiles, EndInATextException)
{
    const HostileCase& c = GetParam();
    PLWinBmpEx bmp;
    bmp.Create(2, 2, 32); // a failed decode leaves the bitmap empty
    try {
        // For the case "empty" the pointer may be null, with a size of 0.
        PLAnyPicDecoder().MakeBmpFromMemory(c.data.data(), c.data.size(), &bmp);
        FAIL() << "decoded as " << bmp.GetWidth() << " x " << bmp.GetHeight();
    } catch (const PLTextException& e) {
        EXPECT_EQ(e.GetCode(), c.code) << e.what();
        // Copies are lowered on both sides, so capitals in a message do not matter and e.what()
        // stays as it was for the failure output.
        std::string text = e.what(), words = c.words;
        for (auto& ch : text) ch = char(std::tolower(ch));
        for (auto& ch : words) ch = char(std::tolower(ch));
        EXPECT_NE(text.find(words), std::string::npos) << e.what();
    }
    // The bitmap held 2 x 2 pixels before the call, so being empty here shows that the failed
    // decode cleared it.
    EXPECT_TRUE(bmp.IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Pictures, HostileFiles, ::testing::ValuesIn(HostileCases()),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

// Small bitmaps each stretched over the whole of a large frame: every one
// would cost the frame's area, so the picture is refused once they cover it
// many times over.
TEST(HostileFiles, APictWhoseBitmapsCoverTheFrameManyTimesOverIsRefused)
{
    // The frame of 3.24 million pixels is acceptable by itself. A hundred bitmaps stretched over
    // it ask for 324 million from a file of 3928 bytes.
    Builder f;
    f.Zeros(512).WB(0).WB(0).WB(0).WB(1800).WB(1800).WB(0x0011).WB(0x02FF);
    for (int i = 0; i < 100; ++i) {
        f.WB(0x0090).WB(2).WB(0).WB(0).WB(2).WB(2); // rows of 2 bytes, bounds
        f.WB(0).WB(0).WB(2).WB(2);                  // source
        f.WB(0).WB(0).WB(1800).WB(1800);            // the whole frame
        f.WB(0).Raw({0x40, 0, 0x80, 0});
    }
    f.WB(0x00FF);
    PLWinBmpEx bmp;
    try {
        PLAnyPicDecoder().MakeBmpFromMemory(f.b.data(), f.b.size(), &bmp);
        FAIL() << "decoded";
    } catch (const PLTextException& e) {
        // Bad data, not too large: the sum of the drawing is refused, not the frame.
        EXPECT_EQ(e.GetCode(), PL_ERRBAD_DATA) << e.what();
        EXPECT_NE(std::string(e.what()).find("cover the frame many times over"), std::string::npos) << e.what();
    }
}

TEST(HostileFiles, AMissingFileIsReported)
{
    PLWinBmpEx bmp;
    try {
        PLAnyPicDecoder().MakeBmpFromFile((WorkDir() + "/does-not-exist.png").c_str(), &bmp);
        FAIL();
    } catch (const PLTextException& e) {
        EXPECT_EQ(e.GetCode(), PL_ERRFILE_NOT_FOUND);
        EXPECT_NE(std::string(e.what()).find("does-not-exist.png"), std::string::npos);
    }
}

// Real pictures of every format, cut short and with bytes overwritten, either
// decode or throw PLTextException: nothing else escapes.
TEST(HostileFiles, TruncatedAndCorruptedPicturesOfEveryFormat)
{
    if (!HaveImageMagick()) {
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    }
    // The prefixes make convert write each format whatever the file is called, as the files have
    // no extension.
    const char* outputs[] = {
        "png24:", "png8:", "jpeg:", "tiff:", "gif:", "bmp3:", "bmp:", "pcx:", "pgm:", "ppm:", "tga:", "psd:", "pict:"};
    int index = 0;
    for (const char* out : outputs) {
        std::string file = WorkDir() + "/damaged_" + std::to_string(index++);
        // Run-length coding is tried first; where convert fails with it, the second command writes
        // the same file with the format's default compression.
        ASSERT_EQ(pictest::Run(std::string("convert rose: -resize 40x30! -compress RLE ") + out + ShellQuote(file) +
                               " 2>/dev/null || convert rose: -resize 40x30! " + out + ShellQuote(file)),
                  0);
        Bytes whole = ReadBytes(file);
        ASSERT_FALSE(whole.empty());
        // One decoder serves every attempt on this format, so later decodes also run after earlier
        // failures.
        PLAnyPicDecoder decoder;
        std::string format = decoder.GetFileFormat(whole.data(), whole.size());
        ASSERT_FALSE(format.empty()) << out;
        // Cut inside the header, inside the data and just before the end.
        int failures = 0;
        // The cut one byte before the end may still decode, which is why three failures out of
        // four are enough below. The min keeps a file shorter than 12 bytes within its range.
        for (size_t cut : {size_t(12), whole.size() / 3, whole.size() / 2, whole.size() - 1}) {
            Bytes part(whole.begin(), whole.begin() + std::min(cut, whole.size()));
            PLWinBmpEx bmp;
            try {
                decoder.MakeBmpFromMemory(part.data(), part.size(), &bmp);
            } catch (const PLTextException& e) {
                ++failures;
                EXPECT_FALSE(std::string(e.what()).empty());
            }
        }
        // A cut inside the header or the pixels is always noticed.
        EXPECT_GE(failures, 3) << format;
        // Restarting from a fixed seed gives each format the same sequence on every run, so a
        // failure can be repeated.
        unsigned seed = 12345;
        for (int round = 0; round < 60; ++round) {
            Bytes bad = whole;
            for (int k = 0; k < 8; ++k) {
                seed = seed * 1103515245u + 12345u;
                // The first 8 bytes, the length of a PNG signature, stay intact so that the damage
                // gets past format detection. A file of 100 bytes is hit at 8 to 99.
                size_t at = 8 + (seed >> 8) % (bad.size() - 8);
                bad[at] = BYTE(seed >> 3);
            }
            PLWinBmpEx bmp;
            // Decoding and PLTextException are both accepted; another exception leaves the test
            // body and fails it.
            try {
                decoder.MakeBmpFromMemory(bad.data(), bad.size(), &bmp);
            } catch (const PLTextException&) {
            }
        }
    }
}

// A destination declared far larger than the frame costs the pixels that land
// on the canvas, not the pixels of the declaration.
TEST(HostileFiles, DestinationsAreClippedToTheCanvas)
{
    // first and last count pixels from the start of the destination, with last exclusive. A canvas
    // pixel is origin plus that index: from origin -2 with length 4, indices 2 and 3 land on
    // canvas pixels 0 and 1. Nothing visible gives 0, 0.
    struct Case {
        long long origin, length, size;
        int first, last;
    } cases[] = {
        {0, 10, 8, 0, 8},                 // runs off the right
        {-32764, 65535, 8, 32764, 32772}, // covers the canvas from far off
        {3, 2, 8, 0, 2},                  // inside
        {-5, 3, 8, 0, 0},                 // wholly before
        {9, 3, 8, 0, 0},                  // wholly after
        {-2, 4, 8, 2, 4},                 // starts before
    };
    for (const Case& c : cases) {
        Span s = OnCanvas(c.origin, c.length, c.size);
        EXPECT_EQ(s.first, c.first) << c.origin << " " << c.length;
        EXPECT_EQ(s.last, c.last) << c.origin << " " << c.length;
    }

    // An 8 x 8 picture drawing a 2 x 2 bitmap forty times into a destination
    // of 65535 x 65535 pixels whose middle is the middle of the frame.
    Builder f;
    // 0x10000 - 4 is -4 as a 16-bit number, so the frame runs from -4 to 4 both ways.
    f.Zeros(512).WB(0).WB(0x10000 - 4).WB(0x10000 - 4).WB(4).WB(4).WB(0x0011).WB(0x02FF);
    for (int i = 0; i < 40; ++i) {
        f.WB(0x0090).WB(2).WB(0).WB(0).WB(2).WB(2); // rows of 2 bytes, bounds
        f.WB(0).WB(0).WB(2).WB(2);                  // source
        // From -32768 to 32767, which begins 32764 pixels before the frame, as in the second case
        // above. Unclipped, forty of these would cost about 172 billion pixels; clipped, 40 * 64 =
        // 2560.
        f.WB(0x8000).WB(0x8000).WB(0x7FFF).WB(0x7FFF);
        f.WB(0).Raw({0x40, 0, 0x80, 0}); // black at (0, 1) and (1, 0)
    }
    f.WB(0x00FF);
    PLWinBmpEx bmp;
    // Not caught, so a refusal fails the test: the limit on covering the frame must count clipped
    // pixels here.
    PLAnyPicDecoder().MakeBmpFromMemory(f.b.data(), f.b.size(), &bmp);
    ASSERT_EQ(bmp.GetWidth(), 8);
    ASSERT_EQ(bmp.GetHeight(), 8);
    // The middle of the destination splits the canvas into four quarters.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Canvas column 3 is destination column 32767, and 32767 * 2 / 65535 rounds down to
            // source column 0; column 4 gives 1. Rows split the same way, so the black quarters
            // are the top right and the bottom left.
            bool black = (y < 4) != (x < 4);
            EXPECT_EQ(bmp.GetPixel32(x, y).GetR(), black ? 0 : 255) << x << "," << y;
        }
}

} // namespace
