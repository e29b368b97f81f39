/*
 * Decodes Targa pictures with a colour map, true colour or grey samples, plain or run-length
 * coded. ParseHeader and Plausible serve both recognition and decoding, as the format has no
 * signature at its start. Decode then reads the ID field, colour map and pixels in that order.
 * Pixels are numbered in file order, and one store step turns each number into a bitmap position
 * according to the descriptor's direction bits.
 */
#include "framework/core/ByteOrder.h"
#include "picture/decoders/OwnDecoders.h"
#include "picture/decoders/PixelHelpers.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// ParseHeader fills the fields by position, so their order here must match its list.
struct TgaHeader {
    int idLength, mapType, type, mapFirst, mapLength, mapDepth, width, height, depth, descriptor;
};

TgaHeader ParseHeader(const BYTE* p)
{
    // Words are little-endian. Bytes 8 to 11 of the header are not used.
    auto w = [&](int at) { return int(LoadLE16(p + at)); };
    return {p[0], p[1], p[2], w(3), w(5), p[7], w(12), w(14), p[16], p[17]};
}

bool Plausible(const TgaHeader& h)
{
    // Bit 3 marks run-length coding: types 9, 10 and 11 become 1, 2 and 3.
    int base = h.type & ~8;
    if (h.mapType > 1 || (base != 1 && base != 2 && base != 3) || (h.type & ~11) != 0) return false;
    if (h.width == 0 || h.height == 0 || (h.descriptor & 0xC0) != 0) return false;
    // A colour map may come with any type; it must be one that can be read.
    if (h.mapType == 1 && h.mapDepth != 15 && h.mapDepth != 16 && h.mapDepth != 24 && h.mapDepth != 32) return false;
    if (base == 1) {
        // Indices must be one byte wide, since they are stored directly in an 8-bit bitmap.
        if (h.mapType != 1 || h.mapLength == 0 || h.depth != 8) return false;
    } else if (base == 2) {
        if (h.depth != 15 && h.depth != 16 && h.depth != 24 && h.depth != 32) return false;
    } else if (h.depth != 8 && h.depth != 16) {
        return false;
    }
    return true;
}

// Pixels are stored blue first. In 16-bit ones the top bit is the whole alpha, used only if alpha
// is set; 15-bit ones are always opaque.
PLPixel32 Colour(const BYTE* p, int depth, bool alpha)
{
    switch (depth) {
    case 15:
    case 16: {
        int v = LoadLE16(p);
        BYTE a = (alpha && depth == 16) ? ((v & 0x8000) ? 0xFF : 0) : 0xFF;
        return PLPixel32(ScaleTo8((v >> 10) & 31, 31), ScaleTo8((v >> 5) & 31, 31), ScaleTo8(v & 31, 31), a);
    }
    case 24: return PLPixel32(p[2], p[1], p[0]);
    default: return PLPixel32(p[2], p[1], p[0], alpha ? p[3] : 0xFF);
    }
}

} // namespace

bool PLTGADecoder::Recognizes(const BYTE* data, size_t size) const
{
    // Targa files carry no signature at the start; newer ones end in one.
    static const char kFooter[] = "TRUEVISION-XFILE.";
    if (size < 18) return false;
    // The text has 17 characters, and its closing zero byte is the 18th. The header is not looked
    // at here, so Decode tests it again.
    if (size >= 26 && std::memcmp(data + size - 18, kFooter, 18) == 0) return true;
    return Plausible(ParseHeader(data));
}

void PLTGADecoder::Decode(PLDataSource& src, PLBmp& bmp, IProgressNotification* progress)
{
    TgaHeader h = ParseHeader(src.ReadNBytes(18));
    if (!Plausible(h)) ThrowBadData("TGA", "the header is not that of a Targa picture");
    src.Skip(h.idLength);
    int base = h.type & ~8;
    bool rle = (h.type & 8) != 0;
    int alphaBits = h.descriptor & 15;
    // Grey pixels of 16 bits carry alpha in their second byte, whatever the descriptor says.
    bool alpha = alphaBits > 0 || (base == 3 && h.depth == 16);
    // Rounds up to whole bytes: 15 bits give 22 / 8 = 2.
    int bytes = (h.depth + 7) / 8;

    std::vector<PLPixel32> map;
    if (h.mapType == 1) {
        int mapBytes = (h.mapDepth + 7) / 8;
        // The map is read for true colour and grey pictures too, because the pixels follow it.
        const BYTE* p = src.ReadNBytes(size_t(h.mapLength) * mapBytes);
        for (int i = 0; i < h.mapLength; ++i) map.push_back(Colour(p + i * mapBytes, h.mapDepth, alphaBits > 0));
    }
    size_t pixels = size_t(h.width) * h.height;
    if (rle)
        CheckRunLengthSize(h.width, h.height, src.GetFileSize(), 128); // 128 pixels a packet
    else if (pixels * bytes > src.GetBytesLeft())
        ThrowTruncated("TGA");

    bool indexed = base == 1 || (base == 3 && h.depth == 8);
    bmp.Create(h.width, h.height, indexed ? 8 : 32, alpha);
    if (base == 1) {
        // Pixel values count from mapFirst. Entries past 255 are dropped, as no one-byte index
        // reaches them.
        for (int i = 0; i < h.mapLength && h.mapFirst + i < 256; ++i) bmp.SetPaletteEntry(h.mapFirst + i, map[i]);
        bmp.SetNumColors(std::min(256, h.mapFirst + h.mapLength));
        for (const PLPixel32& c : map)
            if (c.a != 0xFF) bmp.SetHasAlpha(true);
    } else if (indexed) {
        bmp.SetGrayPalette();
    }

    bool topDown = (h.descriptor & 0x20) != 0, rightToLeft = (h.descriptor & 0x10) != 0;
    auto store = [&](size_t i, const BYTE* p) {
        // By default rows run from the bottom up: in a 4 x 3 picture, i = 9 is x = 1, y = 2,
        // stored in row 3 - 1 - 2 = 0.
        int x = int(i % h.width), y = int(i / h.width);
        if (!topDown) y = h.height - 1 - y;
        if (rightToLeft) x = h.width - 1 - x;
        if (indexed)
            bmp.GetLine(y)[x] = p[0];
        else if (base == 3)
            bmp.GetLine32(y)[x] = PLPixel32(p[0], p[0], p[0], p[1]);
        else
            bmp.GetLine32(y)[x] = Colour(p, h.depth, alphaBits > 0);
    };
    size_t i = 0;
    // Counting pixels across the whole picture lets a packet run on from one row into the next.
    while (i < pixels) {
        if (!rle) {
            store(i++, src.ReadNBytes(bytes));
        } else {
            BYTE packet = src.ReadByte();
            // The low seven bits hold the count less one: 0x83 repeats one pixel 3 + 1 = 4 times.
            size_t count = (packet & 0x7F) + 1;
            if (packet & 0x80) {
                const BYTE* p = src.ReadNBytes(bytes);
                // The pixel is read once and stored count times. A packet reaching past the last
                // pixel is cut off, which keeps store inside the bitmap.
                for (size_t k = 0; k < count && i < pixels; ++k) store(i++, p);
            } else {
                for (size_t k = 0; k < count && i < pixels; ++k) store(i++, src.ReadNBytes(bytes));
            }
        }
        if ((i & 0xFFFF) == 0 && progress) progress->OnProgress(double(i) / pixels);
    }
}
