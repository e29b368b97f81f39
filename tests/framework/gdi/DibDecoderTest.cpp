// Windows bitmaps: the layouts where readers commonly go wrong, written out
// byte by byte.
#include "framework/gdi/DibDecoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

void Put(Bytes& b, size_t at, DWORD v, int bytes = 4)
{
    if (b.size() < at + bytes) b.resize(at + bytes, 0);
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<BYTE>(v >> (8 * i));
}

// A one-row BMP file: file header, info header (masks inside it from byte 40
// of a larger one), what follows the header (masks or colour table), rows.
struct File {
    DWORD headerSize = 40;
    int width = 1, bits = 24;
    DWORD compression = 0, clrUsed = 0;
    std::vector<DWORD> headerMasks, afterHeader;
    Bytes rows;
    std::optional<DWORD> offBits; // where the rows start; by default right after the table

    Bytes Write() const
    {
        Bytes b(14, 0);
        b[0] = 'B';
        b[1] = 'M';
        Bytes h(headerSize, 0);
        Put(h, 0, headerSize);
        if (headerSize == 12) {
            Put(h, 4, width, 2);
            Put(h, 6, 1, 2);
            Put(h, 8, 1, 2);
            Put(h, 10, bits, 2);
        } else {
            Put(h, 4, width);
            Put(h, 8, 1);
            Put(h, 12, 1, 2);
            Put(h, 14, bits, 2);
            if (headerSize >= 20) Put(h, 16, compression);
            if (headerSize >= 36) Put(h, 32, clrUsed);
            for (size_t k = 0; k < headerMasks.size(); ++k) Put(h, 40 + 4 * k, headerMasks[k]);
        }
        b.insert(b.end(), h.begin(), h.end());
        for (DWORD v : afterHeader) Put(b, b.size(), v);
        Put(b, 10, offBits.value_or(static_cast<DWORD>(b.size())));
        b.insert(b.end(), rows.begin(), rows.end());
        Put(b, 2, static_cast<DWORD>(b.size()));
        return b;
    }
};

TEST(DibDecoder, LayoutsWhereReadersDiffer)
{
    struct Case {
        const char* what;
        File file;
        std::optional<DWORD> pixel; // none: refused
    };
    File os2;
    os2.headerSize = 16;
    os2.rows = {0x30, 0x20, 0x10, 0};
    File unpadded;
    unpadded.rows = {0x30, 0x20, 0x10};
    File gap; // red's mask has a hole: its values run 0..5
    gap.bits = 16;
    gap.compression = 3;
    gap.afterHeader = {0x0500, 0x00F0, 0x000F};
    gap.rows = {0xF0, 0x04, 0, 0};
    File wide;
    wide.bits = 32;
    wide.compression = 3;
    wide.afterHeader = {0xFFFFFFFF, 0, 0};
    wide.rows = {0, 0, 0, 0x80};
    File alpha16;
    alpha16.bits = 16;
    alpha16.compression = 6;
    alpha16.afterHeader = {0x0F00, 0x00F0, 0x000F, 0xF000};
    alpha16.rows = {0x00, 0x8F, 0, 0};
    File rgbMasks; // an uncompressed picture keeps its fixed layout
    rgbMasks.headerSize = 108;
    rgbMasks.bits = 32;
    rgbMasks.headerMasks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0};
    rgbMasks.rows = {0x30, 0x20, 0x10, 0};
    File longTable; // four colours for a 1-bit picture: the rows follow all four
    longTable.bits = 1;
    longTable.clrUsed = 4;
    longTable.afterHeader = {0x000000, 0x102030, 0x405060, 0xA0B0C0};
    longTable.offBits = 0;
    longTable.rows = {0x80, 0, 0, 0};
    File rleCut;
    rleCut.width = 2;
    rleCut.bits = 8;
    rleCut.compression = 1;
    rleCut.clrUsed = 2;
    rleCut.afterHeader = {0, 0xFFFFFF};
    rleCut.rows = {0x02, 0x01}; // a run, then neither end of line nor end of picture
    File rowsPastEnd;
    rowsPastEnd.offBits = 5000;
    rowsPastEnd.rows = {0x30, 0x20, 0x10, 0};

    const Case cases[] = {
        {"an OS/2 2.x header of 16 bytes", os2, 0xFF102030},
        {"the last row without its padding", unpadded, 0xFF102030},
        {"a mask with a gap", gap, 0xFFCCFF00},
        {"a channel 32 bits wide", wide, 0xFF800000},
        {"alpha bit fields of 16 bits", alpha16, 0x88FF0000},
        {"masks in the header of an uncompressed picture", rgbMasks, 0xFF102030},
        {"a colour table longer than the depth needs", longTable, 0xFF102030},
        {"run-length data cut before its end", rleCut, std::nullopt},
        {"rows said to start past the end", rowsPastEnd, std::nullopt},
    };
    for (const Case& c : cases) {
        const Bytes b = c.file.Write();
        CBitmap bmp;
        bmp.CreateBitmap(1, 1, 0x12345678);
        const bool read = DecodeBmp(b.data(), b.size(), bmp);
        EXPECT_EQ(read, c.pixel.has_value()) << c.what;
        if (read && c.pixel) EXPECT_EQ(bmp.GetPixel(0, 0), *c.pixel) << c.what << std::hex << " " << bmp.GetPixel(0, 0);
        if (!read) EXPECT_EQ(bmp.GetPixel(0, 0), 0x12345678u) << c.what;
    }
}

TEST(DibDecoder, PalettePicturesKeepTheirIndicesAndTable)
{
    // A 4-bit, 3 x 1 picture with a two-colour table: indices 1, 0, 7 (past the table: black).
    File f;
    f.width = 3;
    f.bits = 4;
    f.clrUsed = 2;
    f.afterHeader = {0x00FF00, 0x0000FF};
    f.rows = {0x10, 0x70, 0, 0};
    const Bytes b = f.Write();
    DibImage img;
    ASSERT_TRUE(DecodeBmpFile(b.data(), b.size(), img));
    EXPECT_TRUE(img.IsPaletted());
    EXPECT_EQ(img.indices, (Bytes{1, 0, 7}));
    EXPECT_EQ(img.palette, (std::vector<DWORD>{0xFF00FF00, 0xFF0000FF}));
    EXPECT_EQ(img.Pixel(2, 0), 0xFF000000u);
}

} // namespace
