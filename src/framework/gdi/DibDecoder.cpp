/*
 * Turns bitmap data held in memory into a DibImage, whose rows run top first and hold either
 * palette indices (up to 8 bits per pixel) or ARGB pixels. DecodeBmp runs the whole chain:
 * DecodeBmpFile checks the file header, DecodeDib reads the info header, masks, palette and rows,
 * and ToBitmap expands the result for CBitmap. DecodeDib validates sizes before it allocates, then
 * hands run-length data to DecodeRle and unpacks other layouts itself. Failures come back as a
 * DibResult, and the caller's output is assigned only once decoding has succeeded.
 */
#include "framework/gdi/DibDecoder.h"

#include "framework/core/ByteOrder.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace {

constexpr DWORD BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6;
constexpr DWORD kHuffman = 0x100; // compression 3 of an OS/2 2.x header
// Largest side and pixel count: a guard against declared sizes that would
// exhaust memory.
constexpr long long kMaxSide = 65535;
constexpr long long kMaxPixels = 1LL << 27;

// Each argument must already be 0 to 255: nothing is masked here, so a larger value would spill
// into the neighbouring channel.
DWORD Argb(int a, int r, int g, int b)
{
    return (DWORD(a) << 24) | (DWORD(r) << 16) | (DWORD(g) << 8) | DWORD(b);
}

// A masked channel scaled to 0..255. The mask's value range is its bits
// shifted down, so that masks of any width (up to 32 bits) and masks with
// gaps still give 0 to 255.
struct Channel {
    DWORD mask = 0;
    int shift = 0;
    std::uint64_t max = 0;
    explicit Channel(DWORD m = 0) : mask(m)
    {
        // An empty mask has to leave early, as the loop below searches for a set bit and would not
        // find one.
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        max = m >> shift;
    }
    int Get(DWORD v) const
    {
        if (!mask) return 0;
        const std::uint64_t x = (v & mask) >> shift;
        // Scales with rounding, in 64 bits because a 32-bit wide channel times 255 does not fit in
        // 32. With mask 0x7C00, shift is 10 and max 31, so v = 0x4000 gives x = 16 and (16 * 255 +
        // 15) / 31 = 132.
        return int((x * 255 + max / 2) / max);
    }
};

DibResult Fail(DibResult::Error e, std::string what = {})
{
    DibResult r;
    r.error = e;
    r.what = std::move(what);
    return r;
}

std::string TooLarge(long long w, long long h)
{
    return "Picture too large (" + std::to_string(w) + " x " + std::to_string(h) + " pixels).";
}

// Run-length rows, bottom row first; runs and deltas outside the picture are
// dropped, unrolled pixels keep index 0.
DibResult DecodeRle(const BYTE* p, std::size_t size, bool four, DibImage& out)
{
    const int w = out.width, h = out.height;
    std::size_t i = 0;
    int x = 0, row = 0;
    // Advances x even when the pixel is dropped, and flips the row, since row 0 is the bottom of
    // the picture. A full line does not wrap to the next one: only an end-of-line or delta code
    // changes the row.
    auto put = [&](int index) {
        if (x < w && row < h) out.indices[std::size_t(h - 1 - row) * w + x] = BYTE(index);
        ++x;
    };
    // Ends at the end-of-picture code or once row passes the top, so a missing end code is
    // accepted when all rows are done. Data that runs out earlier counts as truncated.
    while (row < h) {
        if (size - i < 2) return Fail(DibResult::truncated);
        const BYTE count = p[i], value = p[i + 1];
        i += 2;
        if (count) {
            // In 4-bit data the two halves of the value alternate, high half first: count 5 with
            // value 0x3A gives 3, 10, 3, 10, 3.
            for (int k = 0; k < count && x < w; ++k) put(four ? ((k & 1) ? value & 15 : value >> 4) : value);
        } else if (value == 0) { // end of line
            x = 0;
            ++row;
        } else if (value == 1) { // end of picture
            break;
        } else if (value == 2) {
            if (size - i < 2) return Fail(DibResult::truncated);
            // A delta moves right and up without writing, so the skipped pixels stay at index 0.
            x += p[i];
            row += p[i + 1];
            i += 2;
        } else {
            // A literal run of value pixels, two to a byte in 4-bit data with an odd count rounded
            // up: 5 pixels take 3 bytes.
            const std::size_t bytes = four ? (value + 1) / 2 : value;
            if (size - i < bytes) return Fail(DibResult::truncated);
            for (int k = 0; k < value; ++k) put(four ? ((k & 1) ? p[i + k / 2] & 15 : p[i + k / 2] >> 4) : p[i + k]);
            // Literal runs are padded to an even length, so those 3 bytes advance i by 4.
            i += bytes + (bytes & 1);
            // The pad byte may be absent at the end of the data. Without this clamp, size - i
            // would wrap round to a huge unsigned value and defeat the length checks above.
            if (i > size) i = size;
        }
    }
    return {};
}

} // namespace

// The caller keeps x and y inside the picture, as they are not checked. An index beyond the
// palette reads as opaque black, which ToBitmap matches.
DWORD DibImage::Pixel(int x, int y) const
{
    const std::size_t at = std::size_t(y) * width + x;
    if (!IsPaletted()) return pixels[at];
    const BYTE index = indices[at];
    return index < palette.size() ? palette[index] : Argb(255, 0, 0, 0);
}

bool DibImage::ToBitmap(CBitmap& out) const
{
    if (width <= 0 || height <= 0) return false;
    if (!IsPaletted()) return out.CreateFromPixels(CPixelView{pixels.data(), width, height, width});
    // Only paletted pictures need this second buffer; running out of memory for it is reported as
    // false rather than thrown.
    try {
        std::vector<DWORD> argb(std::size_t(width) * height);
        for (std::size_t k = 0; k < argb.size(); ++k)
            argb[k] = indices[k] < palette.size() ? palette[indices[k]] : Argb(255, 0, 0, 0);
        return out.CreateFromPixels(CPixelView{argb.data(), width, height, width});
    } catch (const std::bad_alloc&) {
        return false;
    }
}

DibResult DecodeBmpFile(const BYTE* data, std::size_t size, DibImage& out)
{
    if (size < 14) return Fail(DibResult::truncated);
    if (data[0] != 'B' || data[1] != 'M') return Fail(DibResult::damaged, "it does not start with \"BM\"");
    // This offset counts from the start of the file, while DecodeDib counts from the info header,
    // so the 14 header bytes come off: 1078 becomes 1064, a 40-byte header plus 256 palette
    // entries of 4 bytes. Zero tells DecodeDib that the rows simply follow.
    const DWORD offBits = LoadLE32(data + 10);
    return DecodeDib(data + 14, size - 14, out, offBits > 14 ? offBits - 14 : 0);
}

DibResult DecodeDib(const BYTE* data, std::size_t size, DibImage& out, std::size_t bitsOffset)
{
    if (size < 4) return Fail(DibResult::truncated);
    const DWORD headerSize = LoadLE32(data);
    long long width = 0, height = 0;
    int bitCount = 0;
    DWORD compression = BI_RGB, clrUsed = 0;
    DWORD masks[4] = {0, 0, 0, 0};
    const bool core = headerSize == 12;
    if (headerSize != 12 && (headerSize < 16 || headerSize > 124))
        return Fail(DibResult::damaged, "unknown header size " + std::to_string(headerSize));
    // Every later header read relies on this check, including those through dw, which tests only
    // against headerSize.
    if (headerSize > size) return Fail(DibResult::truncated);
    // Short OS/2 2.x headers leave the later fields out: those read as 0.
    auto dw = [&](std::size_t at) -> DWORD { return at + 4 <= headerSize ? LoadLE32(data + at) : 0; };
    if (core) {
        width = LoadLE16(data + 4);
        // The height is signed even in the 12-byte header, so a negative value can mark top-down
        // rows there too; the width is unsigned.
        height = LoadLE<std::int16_t>(data + 6);
        bitCount = LoadLE16(data + 10);
    } else {
        width = std::int32_t(dw(4));
        height = std::int32_t(dw(8));
        bitCount = LoadLE16(data + 14);
        compression = dw(16);
        clrUsed = dw(32);
        if (headerSize >= 52) {
            masks[0] = dw(40);
            masks[1] = dw(44);
            masks[2] = dw(48);
        }
        if (headerSize >= 56) masks[3] = dw(52);
        // In a 64-byte header the value 3 does not mean bit fields. Renumbering it sends it to the
        // unsupported branch below instead of the mask handling.
        if (headerSize == 64 && compression == BI_BITFIELDS) compression = kHuffman;
    }
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (width <= 0 || height <= 0) return Fail(DibResult::damaged, "the picture has no pixels");
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return Fail(DibResult::unsupported, std::to_string(bitCount) + " bits per pixel");

    std::size_t pos = headerSize;
    const bool fields = compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS;
    const bool rle = compression == BI_RLE8 || compression == BI_RLE4;
    if (fields) {
        if (bitCount != 16 && bitCount != 32)
            return Fail(DibResult::damaged, "bit fields need 16 or 32 bits per pixel");
        // The masks follow a 40-byte header, or sit inside a larger one.
        const int count = compression == BI_ALPHABITFIELDS ? 4 : 3;
        if (headerSize == 40) {
            if (size - pos < std::size_t(4 * count)) return Fail(DibResult::truncated);
            for (int k = 0; k < count; ++k) masks[k] = LoadLE32(data + pos + 4 * k);
            pos += 4 * count;
        }
    } else if (rle) {
        if (bitCount != (compression == BI_RLE8 ? 8 : 4) || topDown)
            return Fail(DibResult::damaged, "run-length data does not fit the bit depth");
    } else if (compression != BI_RGB) {
        return Fail(DibResult::unsupported, "compression " + std::to_string(compression));
    }

    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, giving a stride of 12 for 9
    // bytes of data.
    const std::size_t stride = ((std::size_t(width) * bitCount + 31) / 32) * 4;
    if (rle) {
        // Deflate-like allowance as for the other compressed formats: a run
        // of two bytes may stand for a whole line and more.
        constexpr long long kPixelsPerByte = 1 << 14, kFloor = 1 << 24;
        // Run-length size cannot be checked against the stride, so the pixel count is bounded by
        // the data instead: 100 bytes allow 16777216 + 1638400 pixels.
        if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels ||
            width * height > kFloor + static_cast<long long>(size) * kPixelsPerByte)
            return Fail(DibResult::tooLarge, "Picture too large (" + std::to_string(width) + " x " +
                                                 std::to_string(height) + " pixels) for its " + std::to_string(size) +
                                                 " bytes of data.");
    } else if (width > kMaxSide || height > kMaxSide) {
        return Fail(DibResult::tooLarge, TooLarge(width, height));
    } else if (stride * std::size_t(height - 1) > size) {
        return Fail(DibResult::truncated);
    } else if (width * height > kMaxPixels) {
        return Fail(DibResult::tooLarge, TooLarge(width, height));
    }

    DibImage img;
    img.width = int(width);
    img.height = int(height);
    img.bitCount = bitCount;
    if (bitCount <= 8) {
        // Zero means a full palette for the depth, so 4 bits give 16 entries. A shorter palette is
        // allowed, and indices beyond it are handled when pixels are read.
        const long long count = clrUsed ? clrUsed : (1LL << bitCount);
        if (clrUsed > 256) return Fail(DibResult::damaged, "the palette has " + std::to_string(clrUsed) + " entries");
        const std::size_t entry = core ? 3 : 4;
        if ((size - pos) / entry < std::size_t(count)) return Fail(DibResult::truncated);
        for (long long k = 0; k < count; ++k) {
            const BYTE* e = data + pos + k * entry;
            img.palette.push_back(Argb(255, e[2], e[1], e[0]));
        }
        pos += count * entry;
    } else if (!core && clrUsed && clrUsed <= 256) {
        // An optional colour table of true-colour pictures, for palette devices.
        pos += std::min<std::size_t>(std::size_t(clrUsed) * 4, size - pos);
    }

    // The rows start where the file header says, when that is past the colour
    // table; writers that leave it 0 put them next.
    if (bitsOffset > pos) {
        if (bitsOffset > size) return Fail(DibResult::truncated);
        pos = bitsOffset;
    }
    const BYTE* bits = data + pos;
    const std::size_t room = size - pos;
    // Some writers leave out the padding of the last row.
    const std::size_t lastRow = (std::size_t(width) * bitCount + 7) / 8;
    if (!rle && stride * std::size_t(height - 1) + lastRow > room) return Fail(DibResult::truncated);

    try {
        if (bitCount <= 8)
            img.indices.assign(std::size_t(width) * height, 0);
        else
            img.pixels.assign(std::size_t(width) * height, 0);
    } catch (const std::bad_alloc&) {
        return Fail(DibResult::tooLarge, TooLarge(width, height));
    }
    if (rle) {
        DibResult r = DecodeRle(bits, room, compression == BI_RLE4, img);
        if (r) out = std::move(img);
        return r;
    }

    // Masks mean something for 16 and 32 bits only; uncompressed pixels have
    // the fixed 5-5-5 or 8-8-8 layout whatever a larger header holds, with an
    // alpha mask of a header that has one.
    if (!fields || !(masks[0] | masks[1] | masks[2])) {
        if (bitCount == 16) {
            masks[0] = 0x7C00;
            masks[1] = 0x03E0;
            masks[2] = 0x001F;
        } else {
            masks[0] = 0xFF0000;
            masks[1] = 0xFF00;
            masks[2] = 0xFF;
        }
        // Keeps a header's alpha mask only for uncompressed 32-bit pixels; bit-field pictures keep
        // theirs at either depth.
        if (!fields && bitCount != 32) masks[3] = 0;
    }
    const Channel r(masks[0]), g(masks[1]), b(masks[2]), a(masks[3]);
    bool anyAlpha = false;
    for (int row = 0; row < img.height; ++row) {
        const BYTE* p = bits + std::size_t(row) * stride;
        const int y = topDown ? row : img.height - 1 - row;
        if (bitCount <= 8) {
            BYTE* line = &img.indices[std::size_t(y) * img.width];
            for (int x = 0; x < img.width; ++x) {
                const std::size_t bit = std::size_t(x) * bitCount;
                // The leftmost pixel sits in the highest bits. At 1 bit per pixel, x = 10 is in
                // byte 1 with a shift of 8 - 1 - 2 = 5.
                line[x] = BYTE((p[bit / 8] >> (8 - bitCount - int(bit % 8))) & ((1 << bitCount) - 1));
            }
        } else if (bitCount == 24) {
            DWORD* line = &img.pixels[std::size_t(y) * img.width];
            for (int x = 0; x < img.width; ++x, p += 3) line[x] = Argb(255, p[2], p[1], p[0]);
        } else {
            DWORD* line = &img.pixels[std::size_t(y) * img.width];
            const int bytes = bitCount / 8;
            for (int x = 0; x < img.width; ++x, p += bytes) {
                const DWORD v = bytes == 2 ? LoadLE16(p) : LoadLE32(p);
                const int alpha = a.mask ? a.Get(v) : 255;
                if (a.mask && alpha) anyAlpha = true;
                line[x] = Argb(alpha, r.Get(v), g.Get(v), b.Get(v));
            }
        }
    }
    // An alpha mask with zero alpha in every pixel is taken as unused alpha, and the picture is
    // made opaque; otherwise it would come out entirely invisible. One nonzero alpha is enough to
    // keep the channel as stored.
    if (a.mask) {
        if (anyAlpha)
            img.hasAlpha = true;
        else
            for (DWORD& px : img.pixels) px |= 0xFF000000u;
    }
    out = std::move(img);
    return {};
}

bool DecodeBmp(const BYTE* data, std::size_t size, CBitmap& out)
{
    DibImage img;
    CBitmap bmp;
    // The null test must come first, since DecodeBmpFile reads data without checking the pointer.
    // Working on local objects leaves out untouched when any step fails.
    if (!data || !DecodeBmpFile(data, size, img) || !img.ToBitmap(bmp)) return false;
    out = bmp;
    return true;
}
