#include "picture/decoders/OwnDecoders.h"
#include "picture/decoders/PixelHelpers.h"

#include <cstring>
#include <vector>

namespace {

constexpr DWORD BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6;

struct Mask {
    DWORD mask = 0;
    int shift = 0;
    DWORD max = 0;
    void Set(DWORD m)
    {
        mask = m;
        shift = 0;
        if (!m) {
            max = 0;
            return;
        }
        while (!((m >> shift) & 1)) ++shift;
        max = m >> shift;
    }
    BYTE Get(DWORD v) const { return mask ? ScaleTo8((v & mask) >> shift, max) : 0; }
};

void ReadPalette(PLDataSource& src, PLBmp& bmp, int count, int entryBytes)
{
    int n = count > 256 ? 256 : count;
    const BYTE* p = src.ReadNBytes(size_t(n) * entryBytes);
    for (int i = 0; i < n; ++i, p += entryBytes) bmp.SetPaletteEntry(i, PLPixel32(p[2], p[1], p[0]));
    bmp.SetNumColors(n);
    if (count > n) src.Skip(size_t(count - n) * entryBytes);
}

// Run-length data, bottom row first; runs and deltas outside the picture are dropped.
void DecodeRle(PLDataSource& src, PLBmp& bmp, bool four, bool topDown)
{
    int w = bmp.GetWidth(), h = bmp.GetHeight();
    int x = 0, row = 0;
    auto put = [&](int index) {
        if (x < w && row < h) bmp.GetLine(topDown ? row : h - 1 - row)[x] = BYTE(index);
        ++x;
    };
    while (row < h) {
        if (src.GetBytesLeft() < 2) ThrowTruncated("BMP");
        BYTE count = src.ReadByte(), value = src.ReadByte();
        if (count) {
            for (int i = 0; i < count && x < w; ++i) put(four ? ((i & 1) ? value & 15 : value >> 4) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++row;
        } else if (value == 1) {  // end of picture
            return;
        } else if (value == 2) {
            x += src.ReadByte();
            row += src.ReadByte();
        } else {
            int bytes = four ? (value + 1) / 2 : value;
            const BYTE* p = src.ReadNBytes(size_t(bytes));
            for (int i = 0; i < value; ++i) put(four ? ((i & 1) ? p[i / 2] & 15 : p[i / 2] >> 4) : p[i]);
            if (bytes & 1) src.Skip(1);
        }
    }
}

} // namespace

bool PLBmpDecoder::Recognizes(const BYTE* data, size_t size) const
{
    if (size < 18 || data[0] != 'B' || data[1] != 'M') return false;
    DWORD header = DWORD(data[14]) | (DWORD(data[15]) << 8) | (DWORD(data[16]) << 16) | (DWORD(data[17]) << 24);
    return header == 12 || header == 16 || header == 40 || header == 52 || header == 56 || header == 64 ||
           header == 108 || header == 124;
}

void PLBmpDecoder::Decode(PLDataSource& src, PLBmp& bmp, IProgressNotification* progress)
{
    const BYTE* fh = src.ReadNBytes(14);
    if (fh[0] != 'B' || fh[1] != 'M') throw PLTextException(PL_ERRWRONG_SIGNATURE, "Not a BMP file.");
    DWORD offBits = DWORD(fh[10]) | (DWORD(fh[11]) << 8) | (DWORD(fh[12]) << 16) | (DWORD(fh[13]) << 24);
    size_t start = src.GetPos();
    PLDataSource dib(src.GetData() + start, src.GetFileSize() - start, src.GetName());
    (void)progress;
    DecodeDIB(dib, bmp, offBits > 14 ? offBits - 14 : 0);
}

void PLBmpDecoder::DecodeDIB(PLDataSource& src, PLBmp& bmp, size_t bitsOffset)
{
    DWORD headerSize = src.ReadDWordLE();
    long long width = 0, height = 0;
    int bitCount = 0;
    DWORD compression = BI_RGB, clrUsed = 0;
    DWORD masks[4] = {0, 0, 0, 0};
    bool core = headerSize == 12;
    if (core) {
        width = src.ReadWordLE();
        height = int16_t(src.ReadWordLE());
        src.ReadWordLE();  // planes
        bitCount = src.ReadWordLE();
    } else if (headerSize >= 16 && headerSize <= 124) {
        const BYTE* h = src.ReadNBytes(headerSize - 4);
        auto dw = [&](int at) -> DWORD {
            if (size_t(at) + 4 > headerSize - 4) return 0;  // short OS/2 2.x headers leave fields out
            return DWORD(h[at]) | (DWORD(h[at + 1]) << 8) | (DWORD(h[at + 2]) << 16) | (DWORD(h[at + 3]) << 24);
        };
        width = int32_t(dw(0));
        height = int32_t(dw(4));
        bitCount = h[10] | (h[11] << 8);
        compression = dw(12);
        clrUsed = dw(28);
        if (headerSize >= 52) {
            masks[0] = dw(36);
            masks[1] = dw(40);
            masks[2] = dw(44);
        }
        if (headerSize >= 56) masks[3] = dw(48);
        if (headerSize == 64) compression = compression == 3 ? 0x100 : compression;  // OS/2 Huffman, not bit fields
    } else {
        ThrowBadData("BMP", "unknown header size " + std::to_string(headerSize));
    }
    bool topDown = height < 0;
    if (topDown) height = -height;
    if (width <= 0 || height <= 0) ThrowBadData("BMP", "the picture has no pixels");
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        ThrowUnsupported("BMP", std::to_string(bitCount) + " bits per pixel");
    if (compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) {
        if (bitCount != 16 && bitCount != 32) ThrowBadData("BMP", "bit fields need 16 or 32 bits per pixel");
        if (headerSize == 40) {
            masks[0] = src.ReadDWordLE();
            masks[1] = src.ReadDWordLE();
            masks[2] = src.ReadDWordLE();
            if (compression == BI_ALPHABITFIELDS) masks[3] = src.ReadDWordLE();
        }
    } else if (compression == BI_RLE8 || compression == BI_RLE4) {
        if (bitCount != (compression == BI_RLE8 ? 8 : 4) || topDown)
            ThrowBadData("BMP", "run-length data does not fit the bit depth");
    } else if (compression != BI_RGB) {
        ThrowUnsupported("BMP", "compression " + std::to_string(compression));
    }

    size_t stride = ((size_t(width) * bitCount + 31) / 32) * 4;
    bool rle = compression == BI_RLE8 || compression == BI_RLE4;
    if (rle) {
        CheckCompressedSize(width, height, src.GetFileSize());
    } else if (width > PLBmp::kMaxSide || height > PLBmp::kMaxSide) {
        throw PLTextException(PL_ERRTOO_LARGE, "Picture too large (" + std::to_string(width) + " x " +
                                                   std::to_string(height) + " pixels).");
    } else if (stride * size_t(height) > src.GetFileSize()) {
        ThrowTruncated("BMP");
    }

    int paletted = bitCount <= 8;
    bmp.Create(int(width), int(height), paletted ? 8 : 32, false);
    if (paletted) {
        long long count = clrUsed ? clrUsed : (1LL << bitCount);
        if (count > 256 || clrUsed > 256) ThrowBadData("BMP", "the palette has " + std::to_string(clrUsed) + " entries");
        ReadPalette(src, bmp, int(count), core ? 3 : 4);
    } else if (!core && clrUsed && clrUsed <= 256) {
        src.Skip(size_t(clrUsed) * 4);  // an optional palette for true-colour pictures
    }

    // The pixels start where the file header says, when that is past the
    // palette and inside the data; writers that leave it 0 put them next.
    if (bitsOffset > src.GetPos()) {
        if (bitsOffset > src.GetFileSize()) ThrowTruncated("BMP");
        src.Seek(bitsOffset);
    }
    if (rle) {
        DecodeRle(src, bmp, compression == BI_RLE4, topDown);
        return;
    }
    if (stride * size_t(height) > src.GetBytesLeft()) ThrowTruncated("BMP");

    Mask m[4];
    bool fields = compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS || headerSize >= 56;
    if (bitCount == 16 && !(fields && (masks[0] | masks[1] | masks[2]))) {
        masks[0] = 0x7C00; masks[1] = 0x03E0; masks[2] = 0x001F;
    }
    if (bitCount == 32 && !(fields && (masks[0] | masks[1] | masks[2]))) {
        masks[0] = 0xFF0000; masks[1] = 0xFF00; masks[2] = 0xFF;
    }
    // Masks mean something only for 16 and 32-bit pixels, whatever the header holds.
    if (bitCount < 16) masks[0] = masks[1] = masks[2] = masks[3] = 0;
    for (int i = 0; i < 4; ++i) m[i].Set(masks[i]);

    bool anyAlpha = false;
    for (long long r = 0; r < height; ++r) {
        const BYTE* p = src.ReadNBytes(stride);
        int y = int(topDown ? r : height - 1 - r);
        if (bitCount <= 8) {
            BYTE* out = bmp.GetLine(y);
            for (long long x = 0; x < width; ++x) {
                size_t bit = size_t(x) * bitCount;
                int v = (p[bit / 8] >> (8 - bitCount - int(bit % 8))) & ((1 << bitCount) - 1);
                out[x] = BYTE(v);
            }
        } else if (bitCount == 24) {
            PLPixel32* out = bmp.GetLine32(y);
            for (long long x = 0; x < width; ++x, p += 3) out[x] = PLPixel32(p[2], p[1], p[0]);
        } else {
            PLPixel32* out = bmp.GetLine32(y);
            int bytes = bitCount / 8;
            for (long long x = 0; x < width; ++x, p += bytes) {
                DWORD v = bytes == 2 ? DWORD(p[0] | (p[1] << 8))
                                     : DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
                BYTE a = m[3].mask ? m[3].Get(v) : 0xFF;
                if (m[3].mask && a) anyAlpha = true;
                out[x] = PLPixel32(m[0].Get(v), m[1].Get(v), m[2].Get(v), a);
            }
        }
    }
    if (m[3].mask) {
        // Many writers leave the alpha byte 0 everywhere: that means opaque.
        if (!anyAlpha) {
            for (int y = 0; y < bmp.GetHeight(); ++y)
                for (int x = 0; x < bmp.GetWidth(); ++x) bmp.GetLine32(y)[x].a = 0xFF;
        } else {
            bmp.SetHasAlpha(true);
        }
    }
}
