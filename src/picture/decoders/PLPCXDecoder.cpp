/*
 * Decodes PCX files of 1, 4 or 8 bits in the plane layouts that Decode accepts. The 128-byte
 * header gives size and layout, which are checked before the bitmap is created and its palette
 * filled. Each row is then unpacked into a line buffer holding its planes one after another, and
 * converted from there to 8-bit indices or 32-bit pixels. Run-length state lives outside the row
 * loop, so it carries over between rows.
 */
#include "framework/core/ByteOrder.h"
#include "picture/decoders/OwnDecoders.h"
#include "picture/decoders/PixelHelpers.h"

#include <algorithm>
#include <vector>

bool PLPCXDecoder::Recognizes(const BYTE* data, size_t size) const
{
    return size >= 128 && data[0] == 0x0A && data[1] <= 5 && data[2] <= 1 &&
           (data[3] == 1 || data[3] == 2 || data[3] == 4 || data[3] == 8);
}

void PLPCXDecoder::Decode(PLDataSource& src, PLBmp& bmp, IProgressNotification* progress)
{
    const BYTE* hd = src.ReadNBytes(128);
    auto word = [&](int at) { return int(LoadLE16(hd + at)); };
    if (hd[0] != 0x0A) throw PLTextException(PL_ERRWRONG_SIGNATURE, "Not a PCX file.");
    int bits = hd[3], planes = hd[65], lineBytes = word(66);
    bool rle = hd[2] == 1;
    // The corners are inclusive: 0 to 639 is a width of 640.
    int w = word(8) - word(4) + 1, h = word(10) - word(6) + 1;
    if (w <= 0 || h <= 0) ThrowBadData("PCX", "the picture has no pixels");
    bool mono = bits == 1 && planes == 1, ega = bits == 1 && planes == 4, packed4 = bits == 4 && planes == 1;
    bool index8 = bits == 8 && planes == 1, rgb = bits == 8 && (planes == 3 || planes == 4);
    if (!mono && !ega && !packed4 && !index8 && !rgb)
        ThrowUnsupported("PCX", std::to_string(planes) + " planes of " + std::to_string(bits) + " bits");
    // Later loops index the line by x up to w - 1, so a plane must cover the width: 10 pixels of 1
    // bit need 2 bytes. Longer lines are fine; the padding is decoded and ignored.
    if (lineBytes * 8 < w * bits) ThrowBadData("PCX", "the lines are shorter than the picture is wide");
    size_t total = size_t(lineBytes) * planes;
    if (rle)
        CheckRunLengthSize(w, h, src.GetFileSize(), 8 * 63 / planes + 1); // 63 bytes a run
    else if (total * h > src.GetBytesLeft())
        ThrowTruncated("PCX");

    bmp.Create(w, h, rgb ? 32 : 8, planes == 4 && rgb);
    if (mono) {
        bmp.SetPaletteEntry(0, PLPixel32(0, 0, 0));
        bmp.SetPaletteEntry(1, PLPixel32(255, 255, 255));
        bmp.SetNumColors(2);
    } else if (ega || packed4) {
        for (int i = 0; i < 16; ++i) bmp.SetPaletteEntry(i, PLPixel32(hd[16 + 3 * i], hd[17 + 3 * i], hd[18 + 3 * i]));
        bmp.SetNumColors(16);
    } else if (index8) {
        // The 256-colour palette follows the pixels, after the byte 12.
        size_t size = src.GetFileSize();
        const BYTE* all = src.GetData();
        // The marker byte and 256 entries of 3 bytes make 769 bytes, which must not overlap the
        // header. Without the marker the indices are shown as greys.
        if (size >= 128 + 769 && all[size - 769] == 12) {
            for (int i = 0; i < 256; ++i) {
                const BYTE* p = all + size - 768 + 3 * i;
                bmp.SetPaletteEntry(i, PLPixel32(p[0], p[1], p[2]));
            }
            bmp.SetNumColors(256);
        } else {
            bmp.SetGrayPalette();
        }
    }

    std::vector<BYTE> line(total);
    size_t carry = 0; // a run that goes on into the next line
    BYTE carryValue = 0;
    for (int y = 0; y < h; ++y) {
        size_t n = 0;
        if (!rle) {
            const BYTE* p = src.ReadNBytes(total);
            line.assign(p, p + total);
            n = total;
        }
        while (n < total) {
            // A pending run is used up before more input is read. With 10 bytes of the line free,
            // a run of 20 fills them and leaves 10 for the next row.
            if (carry) {
                size_t k = std::min(carry, total - n);
                std::fill(line.begin() + n, line.begin() + n + k, carryValue);
                n += k;
                carry -= k;
                continue;
            }
            if (!src.GetBytesLeft()) ThrowTruncated("PCX");
            BYTE b = src.ReadByte();
            // Two set top bits mark a run with its length in the low six: C5 07 gives five bytes
            // of 7. Literal values from C0 up therefore need a run of their own. A length of 0
            // consumes its value byte and writes nothing.
            if ((b & 0xC0) == 0xC0) {
                if (!src.GetBytesLeft()) ThrowTruncated("PCX");
                carry = b & 0x3F;
                carryValue = src.ReadByte();
            } else {
                line[n++] = b;
            }
        }
        if (rgb) {
            PLPixel32* out = bmp.GetLine32(y);
            for (int x = 0; x < w; ++x)
                out[x] = PLPixel32(line[x], line[lineBytes + x], line[2 * lineBytes + x],
                                   planes == 4 ? line[3 * lineBytes + x] : 0xFF);
        } else {
            BYTE* out = bmp.GetLine(y);
            for (int x = 0; x < w; ++x) {
                if (index8) {
                    out[x] = line[x];
                } else if (packed4) {
                    // The left pixel of each pair is in the high four bits.
                    out[x] = (x & 1) ? line[x / 2] & 15 : line[x / 2] >> 4;
                } else {
                    int v = 0;
                    // Pixels start at the top bit, and plane p supplies bit p of the index. For x
                    // = 10 this is bit 5 of byte 1; set in planes 0 and 2 only, it gives index 5.
                    for (int p = 0; p < planes; ++p) v |= ((line[p * lineBytes + x / 8] >> (7 - x % 8)) & 1) << p;
                    out[x] = BYTE(v);
                }
            }
        }
        if ((y & 255) == 0 && progress) progress->OnProgress(double(y) / h);
    }
}
