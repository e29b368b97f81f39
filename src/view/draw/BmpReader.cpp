/*
 * Decodes a BMP file held in memory into a CBitmap. DecodeBmp goes through the data in order:
 * header, channel masks, colour table, start of the pixels, then either run-length data or plain
 * rows. pos tracks how far the header parts reach, and each part's size is checked against the
 * remaining bytes before it is read. The result is built in a local bitmap and assigned to out
 * only on success, so a failed call leaves out unchanged.
 */
#include "view/draw/BmpReader.h"

#include <cstring>
#include <vector>

namespace {

constexpr DWORD BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6;
// Large enough for any page texture, small enough that a crafted header
// cannot ask for gigabytes.
constexpr long long kMaxPixels = 64LL * 1024 * 1024;

// Reads little-endian bytes. The top byte is cast first because shifting it as a signed int could
// overflow into the sign.
DWORD U32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }
WORD U16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

// Expands a masked channel to 8 bits.
struct Channel {
    DWORD mask = 0;
    int shift = 0, bits = 0;
    explicit Channel(DWORD m = 0) : mask(m)
    {
        if (!m)
            return;
        // Finds the lowest set bit, then counts the ones above it: 0x03E0 gives shift 5 and bits
        // 5. The early return for a zero mask matters, since this loop would otherwise find no bit
        // to stop at.
        while (!((m >> shift) & 1))
            ++shift;
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1))
            ++bits;
    }
    int Get(DWORD v, int fallback) const
    {
        if (!mask || bits == 0)
            return fallback;
        DWORD x = (v & mask) >> shift;
        DWORD max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
        // Scales to 0..255 with rounding: for 5 bits, 16 becomes (4080 + 15) / 31 = 132 and 31
        // becomes 255.
        return static_cast<int>((x * 255 + max / 2) / max);
    }
};

DWORD Argb(int a, int r, int g, int b)
{
    return (static_cast<DWORD>(a) << 24) | (static_cast<DWORD>(r) << 16) | (static_cast<DWORD>(g) << 8) |
           static_cast<DWORD>(b);
}

}  // namespace

bool DecodeBmp(const BYTE* data, std::size_t size, CBitmap& out)
{
    // 26 bytes are the file header and the smallest info header, so the reads up to the header
    // size check stay inside the data.
    if (!data || size < 14 + 12 || data[0] != 'B' || data[1] != 'M')
        return false;
    DWORD offBits = U32(data + 10);
    const BYTE* info = data + 14;
    std::size_t infoRoom = size - 14;
    DWORD headerSize = U32(info);
    if (headerSize < 12 || headerSize > infoRoom)
        return false;

    long long width, height;
    int bitCount;
    DWORD compression = BI_RGB, clrUsed = 0;
    bool core = headerSize == 12;
    if (core) {
        width = U16(info + 4);
        // The sign is kept because a negative height marks rows stored from the top down.
        height = static_cast<int16_t>(U16(info + 6));
        bitCount = U16(info + 10);
    } else {
        if (headerSize < 40)
            return false;
        width = static_cast<int32_t>(U32(info + 4));
        height = static_cast<int32_t>(U32(info + 8));
        bitCount = U16(info + 14);
        compression = U32(info + 16);
        clrUsed = U32(info + 32);
    }
    bool topDown = height < 0;
    if (topDown)
        height = -height;
    // Both factors fit in 32 bits, so the 64-bit product cannot overflow. The limit also makes the
    // later casts to int exact.
    if (width <= 0 || height <= 0 || width * height > kMaxPixels)
        return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return false;
    if ((compression == BI_RLE8 && bitCount != 8) || (compression == BI_RLE4 && bitCount != 4) ||
        ((compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) && bitCount != 16 && bitCount != 32) ||
        compression > BI_ALPHABITFIELDS || compression == 4 || compression == 5)
        return false;
    if ((compression == BI_RLE8 || compression == BI_RLE4) && topDown)
        return false;

    // Masks follow a 40-byte header, or sit inside a larger one.
    std::size_t pos = headerSize;
    DWORD rMask = 0, gMask = 0, bMask = 0, aMask = 0;
    if (compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) {
        int count = compression == BI_ALPHABITFIELDS ? 4 : 3;
        const BYTE* m;
        // Three masks end at byte 52 of the header and four at byte 56. A shorter header has them
        // behind it, and pos then moves past them so that the colour table is looked for in the
        // right place.
        if (headerSize >= 52 + (count == 4 ? 4 : 0)) {
            m = info + 40;
        } else {
            if (pos + 4 * count > infoRoom)
                return false;
            m = info + pos;
            pos += 4 * count;
        }
        rMask = U32(m);
        gMask = U32(m + 4);
        bMask = U32(m + 8);
        // A header of 56 bytes or more has room for the alpha mask even when the compression names
        // only three.
        if (count == 4 || headerSize >= 56)
            aMask = U32(m + 12);
    } else if (bitCount == 16) {
        rMask = 0x7C00;
        gMask = 0x03E0;
        bMask = 0x001F;
    } else if (bitCount == 32) {
        rMask = 0x00FF0000;
        gMask = 0x0000FF00;
        bMask = 0x000000FF;
        if (headerSize >= 56)
            aMask = U32(info + 52);
    }

    // Colour table.
    std::vector<DWORD> palette;
    if (bitCount <= 8) {
        // A count of zero means a full table, 256 entries for 8 bits; a larger count than that is
        // cut down.
        DWORD entries = clrUsed ? clrUsed : (1u << bitCount);
        if (entries > (1u << bitCount))
            entries = 1u << bitCount;
        // The 12-byte header goes with entries of three bytes, the others with four. The colours
        // are stored blue, green, red.
        int entrySize = core ? 3 : 4;
        if (pos + static_cast<std::size_t>(entries) * entrySize > infoRoom)
            return false;
        for (DWORD i = 0; i < entries; ++i) {
            const BYTE* e = info + pos + static_cast<std::size_t>(i) * entrySize;
            palette.push_back(Argb(255, e[2], e[1], e[0]));
        }
        pos += static_cast<std::size_t>(entries) * entrySize;
        // Filled up with black to the full size, so every index a pixel can hold is valid: with 10
        // entries at 4 bits, 10 to 15 are black.
        palette.resize(1u << bitCount, Argb(255, 0, 0, 0));
    }

    // The bits start at the file's offset when it is sensible, else right after the table.
    std::size_t bitsStart = 14 + pos;
    if (offBits >= 14 + pos && offBits < size)
        bitsStart = offBits;
    if (bitsStart >= size)
        return false;
    const BYTE* bits = data + bitsStart;
    std::size_t bitsRoom = size - bitsStart;

    int w = static_cast<int>(width), h = static_cast<int>(height);
    bool rle = compression == BI_RLE8 || compression == BI_RLE4;
    // Rows are padded to four bytes: 3 pixels of 24 bits take 9 bytes and a stride of 12.
    std::size_t stride = ((static_cast<std::size_t>(w) * bitCount + 31) / 32) * 4;
    // Refuse before allocating: the pixels must be there (a run of two bytes
    // covers at most 255 pixels).
    if (rle) {
        // 255 pixels for two bytes is just under 128 a byte, so 1000 bytes allow at most 128255
        // pixels.
        if (static_cast<long long>(w) * h > static_cast<long long>(bitsRoom) * 128 + 255)
            return false;
    } else if (stride * static_cast<std::size_t>(h) > bitsRoom) {
        // Some writers leave out the padding of the last row.
        std::size_t last = (static_cast<std::size_t>(w) * bitCount + 7) / 8;
        if (stride * static_cast<std::size_t>(h - 1) + last > bitsRoom)
            return false;
    }
    CBitmap bmp;
    if (!bmp.CreateBitmap(w, h, Argb(255, 0, 0, 0)))
        return false;
    auto put = [&](int x, int row, DWORD argb) {
        // Rows normally run from the bottom up, so stored row 0 lands on the last line of the
        // bitmap.
        int y = topDown ? row : h - 1 - row;
        bmp.SetPixel(x, y, argb);
    };

    if (rle) {
        // Run-length data: unrolled pixels stay black, as a missing run shows nothing.
        std::size_t i = 0;
        int x = 0, row = 0;
        bool four = compression == BI_RLE4;
        while (i + 1 < bitsRoom && row < h) {
            BYTE n = bits[i], c = bits[i + 1];
            i += 2;
            if (n > 0) {
                // A run stops at the right edge instead of wrapping; only an end of line or a jump
                // moves to another row. With 4 bits the two halves of c alternate, the high one
                // first.
                for (int k = 0; k < n && x < w; ++k, ++x) {
                    int idx = four ? ((k & 1) ? (c & 0x0F) : (c >> 4)) : c;
                    put(x, row, palette[idx]);
                }
            } else if (c == 0) {
                x = 0;
                ++row;
            } else if (c == 1) {
                break;
            } else if (c == 2) {
                // A jump moves right and down by the next two bytes. It may leave the picture,
                // which the tests on x and row in the loops catch before anything is drawn.
                if (i + 1 >= bitsRoom)
                    break;
                x += bits[i];
                row += bits[i + 1];
                i += 2;
            } else {
                // Here c counts literal pixels. Five pixels of 4 bits fill 3 bytes, and i then
                // advances by 4 because literal runs are padded to an even length.
                std::size_t bytes = four ? (c + 1) / 2 : c;
                if (i + bytes > bitsRoom)
                    return false;
                for (int k = 0; k < c && x < w; ++k, ++x) {
                    int idx = four ? ((k & 1) ? (bits[i + k / 2] & 0x0F) : (bits[i + k / 2] >> 4)) : bits[i + k];
                    put(x, row, palette[idx]);
                }
                i += (bytes + 1) & ~static_cast<std::size_t>(1);
            }
        }
        out = bmp;
        return true;
    }

    Channel rc(rMask), gc(gMask), bc(bMask), ac(aMask);
    bool useAlpha = false;
    // Without this scan, a file whose alpha bytes are all zero would decode to a fully transparent
    // picture. The first non-zero alpha ends the search.
    if (bitCount == 32 && aMask) {
        // An alpha channel that is zero everywhere means the writer ignored it.
        for (int row = 0; row < h && !useAlpha; ++row)
            for (int x = 0; x < w; ++x)
                if (U32(bits + row * stride + x * 4) & aMask) {
                    useAlpha = true;
                    break;
                }
    }
    for (int row = 0; row < h; ++row) {
        const BYTE* line = bits + static_cast<std::size_t>(row) * stride;
        for (int x = 0; x < w; ++x) {
            DWORD argb;
            switch (bitCount) {
            // The leftmost pixel sits in the highest bit, so x = 0 reads bit 7.
            case 1: argb = palette[(line[x / 8] >> (7 - x % 8)) & 1]; break;
            case 4: argb = palette[(x & 1) ? (line[x / 2] & 0x0F) : (line[x / 2] >> 4)]; break;
            case 8: argb = palette[line[x]]; break;
            case 24: argb = Argb(255, line[x * 3 + 2], line[x * 3 + 1], line[x * 3]); break;
            case 16: {
                DWORD v = U16(line + x * 2);
                argb = Argb(255, rc.Get(v, 0), gc.Get(v, 0), bc.Get(v, 0));
                break;
            }
            default: {
                DWORD v = U32(line + x * 4);
                // Opaque unless the scan above found alpha in use.
                argb = Argb(useAlpha ? ac.Get(v, 255) : 255, rc.Get(v, 0), gc.Get(v, 0), bc.Get(v, 0));
                break;
            }
            }
            put(x, row, argb);
        }
    }
    out = bmp;
    return true;
}
