/*
 * Decodes the flattened picture of a Photoshop file and ignores its layers. The sections are read
 * in file order, each skipped by its own length, until the pixel data is reached. Colour channels,
 * and one alpha channel if present, are first gathered as 8-bit planes, with UnpackBits expanding
 * the rows of compressed files. A second pass combines the planes into palette or 32-bit pixels,
 * converting CMYK and removing the white background from translucent pixels.
 */
#include "framework/core/ByteOrder.h"
#include "picture/decoders/OwnDecoders.h"
#include "picture/decoders/PixelHelpers.h"

#include <cstring>
#include <vector>

namespace {

// PackBits: n < 128 copies n + 1 bytes, n > 128 repeats the next byte 257 - n
// times, 128 does nothing. Output beyond out's size is dropped.
void UnpackBits(PLDataSource& src, size_t inBytes, std::vector<BYTE>& out)
{
    if (inBytes > src.GetBytesLeft()) ThrowTruncated("PSD");
    // Takes the whole packed row at once, so the source stands at the next row even if out fills
    // up early.
    const BYTE* p = src.ReadNBytes(inBytes);
    const BYTE* end = p + inBytes;
    size_t o = 0;
    while (p < end && o < out.size()) {
        int n = *p++;
        if (n < 128) {
            // A count byte of 2 copies three bytes, or fewer if the input ends first.
            size_t k = std::min<size_t>(n + 1, size_t(end - p));
            for (size_t i = 0; i < k && o < out.size(); ++i) out[o++] = p[i];
            p += k;
        } else if (n > 128) {
            if (p >= end) break;
            BYTE v = *p++;
            // A count byte of 254 writes the value 257 - 254 = 3 times.
            for (int i = 0; i < 257 - n && o < out.size(); ++i) out[o++] = v;
        }
    }
}

} // namespace

bool PLPSDDecoder::Recognizes(const BYTE* data, size_t size) const
{
    // The fixed header is 26 bytes: 4 + 2 + 6 + 2 + 4 + 4 + 2 + 2, as Decode reads it.
    return size >= 26 && std::memcmp(data, "8BPS", 4) == 0;
}

void PLPSDDecoder::Decode(PLDataSource& src, PLBmp& bmp, IProgressNotification* progress)
{
    const BYTE* sig = src.ReadNBytes(4);
    if (std::memcmp(sig, "8BPS", 4) != 0) throw PLTextException(PL_ERRWRONG_SIGNATURE, "Not a Photoshop file.");
    int version = src.ReadWordBE();
    if (version != 1) ThrowUnsupported("PSD", "version " + std::to_string(version) + " (large document)");
    src.Skip(6);
    int channels = src.ReadWordBE();
    // Height comes before width in the file, and the declarators are evaluated in that order.
    DWORD height = src.ReadDWordBE(), width = src.ReadDWordBE();
    int depth = src.ReadWordBE(), mode = src.ReadWordBE();
    if (channels < 1 || channels > 56) ThrowBadData("PSD", "the file has " + std::to_string(channels) + " channels");
    if (width == 0 || height == 0) ThrowBadData("PSD", "the picture has no pixels");
    if (depth != 1 && depth != 8 && depth != 16) ThrowUnsupported("PSD", std::to_string(depth) + "-bit channels");
    // 0 bitmap, 1 grey, 2 indexed, 3 RGB, 4 CMYK, 8 duotone (shown as grey).
    if (mode != 0 && mode != 1 && mode != 2 && mode != 3 && mode != 4 && mode != 8)
        ThrowUnsupported("PSD", "colour mode " + std::to_string(mode));
    // One-bit depth and bitmap mode must come together, so later code may test either one.
    if ((mode == 0) != (depth == 1)) ThrowBadData("PSD", "the bit depth does not fit the colour mode");
    int colourChannels = mode == 3 ? 3 : (mode == 4 ? 4 : 1);
    if (channels < colourChannels) ThrowBadData("PSD", "the colour mode needs more channels");

    DWORD modeDataLength = src.ReadDWordBE();
    std::vector<BYTE> palette;
    if (mode == 2) {
        if (modeDataLength < 768) ThrowBadData("PSD", "the palette is too short");
        const BYTE* p = src.ReadNBytes(768);
        // The palette is kept as stored: 256 reds, then 256 greens, then 256 blues. Extra bytes
        // are skipped to reach the next section.
        palette.assign(p, p + 768);
        src.Skip(modeDataLength - 768);
    } else {
        src.Skip(modeDataLength);
    }
    src.Skip(src.ReadDWordBE()); // image resources
    src.Skip(src.ReadDWordBE()); // layers and masks: the flattened picture follows them
    int compression = src.ReadWordBE();
    if (compression > 1) ThrowUnsupported("PSD", "compression " + std::to_string(compression));

    // One-bit rows are padded to whole bytes: 10 pixels give (10 + 7) / 8 = 2 bytes.
    size_t rowBytes = depth == 1 ? (size_t(width) + 7) / 8 : size_t(width) * (depth / 8);
    // Only the colour channels and one alpha channel are read.
    bool alpha = channels > colourChannels && mode != 0 && mode != 2;
    // Alpha is the channel right after the colours, so RGB with alpha uses planes 0 to 3, and
    // further channels stay unread.
    int used = colourChannels + (alpha ? 1 : 0);
    std::vector<WORD> counts;
    if (compression == 1) {
        // The table of packed row lengths covers all channels, even unused ones, and must be read
        // whole because the pixel data starts after it.
        size_t n = size_t(channels) * height;
        if (n * 2 > src.GetBytesLeft()) ThrowTruncated("PSD");
        counts.resize(n);
        unsigned long long sum = 0;
        for (size_t i = 0; i < n; ++i) sum += counts[i] = src.ReadWordBE();
        if (sum > src.GetBytesLeft()) ThrowTruncated("PSD");
        CheckCompressedSize(width, height, src.GetFileSize());
    } else if (rowBytes * height * used > src.GetBytesLeft()) {
        ThrowTruncated("PSD");
    }
    if (width > PLBmp::kMaxSide || height > PLBmp::kMaxSide)
        throw PLTextException(PL_ERRTOO_LARGE, "Picture too large (" + std::to_string(width) + " x " +
                                                   std::to_string(height) + " pixels).");

    bool eight = mode == 0 || mode == 1 || mode == 2 || mode == 8;
    // Grey with alpha needs 32 bits, as each pixel then has its own alpha.
    bmp.Create(int(width), int(height), eight && !alpha ? 8 : 32, alpha);
    if (mode == 2) {
        for (int i = 0; i < 256; ++i) bmp.SetPaletteEntry(i, PLPixel32(palette[i], palette[256 + i], palette[512 + i]));
    } else if (mode == 0) {
        // A set bit means black in bitmap mode, so entry 0 is white.
        bmp.SetPaletteEntry(0, PLPixel32(255, 255, 255));
        bmp.SetPaletteEntry(1, PLPixel32(0, 0, 0));
        bmp.SetNumColors(2);
    } else if (bmp.GetBitsPerPixel() == 8) {
        bmp.SetGrayPalette();
    }

    // Channels are stored one after the other, each as all its rows.
    std::vector<BYTE> row(rowBytes);
    std::vector<BYTE> planes(size_t(width) * height * used);
    for (int c = 0; c < used; ++c) {
        for (DWORD y = 0; y < height; ++y) {
            if (compression == 1)
                UnpackBits(src, counts[size_t(c) * height + y], row);
            else {
                const BYTE* p = src.ReadNBytes(rowBytes);
                row.assign(p, p + rowBytes);
            }
            // In a 4 x 2 picture, row 1 of channel 1 starts at (1 * 2 + 1) * 4 = 12.
            BYTE* out = &planes[(size_t(c) * height + y) * width];
            for (DWORD x = 0; x < width; ++x) {
                // The leftmost pixel is the highest bit: x = 10 is bit 7 - 2 = 5 of byte 1.
                if (depth == 1)
                    out[x] = (row[x / 8] >> (7 - x % 8)) & 1;
                else if (depth == 16)
                    out[x] = ScaleTo8(LoadBE16(&row[2 * x]), 65535);
                else
                    out[x] = row[x];
            }
        }
        // Progress follows the reading of channels only; it reaches 1 before the planes are
        // combined.
        if (progress) progress->OnProgress(double(c + 1) / used);
    }
    size_t plane = size_t(width) * height;
    for (DWORD y = 0; y < height; ++y) {
        for (DWORD x = 0; x < width; ++x) {
            size_t i = size_t(y) * width + x;
            // Palette indices and grey levels go into the bitmap unchanged.
            if (bmp.GetBitsPerPixel() == 8) {
                bmp.GetLine(int(y))[x] = planes[i];
                continue;
            }
            // Alpha, when present, is the last plane read.
            BYTE a = alpha ? planes[(used - 1) * plane + i] : 0xFF;
            PLPixel32 px;
            if (mode == 3) {
                px = PLPixel32(planes[i], planes[plane + i], planes[2 * plane + i], a);
            } else if (mode == 4) {
                // Photoshop keeps CMYK inverted: 255 is no ink.
                int k = planes[3 * plane + i];
                // Since 255 is no ink, each colour is simply multiplied by black. Adding 127
                // rounds to nearest: 200 with k = 128 gives (25600 + 127) / 255 = 100.
                px = PLPixel32(BYTE((planes[i] * k + 127) / 255), BYTE((planes[plane + i] * k + 127) / 255),
                               BYTE((planes[2 * plane + i] * k + 127) / 255), alpha && used > 4 ? a : 0xFF);
            } else {
                BYTE v = planes[i];
                px = PLPixel32(v, v, v, a);
            }
            if (alpha && a != 0xFF && mode != 4) {
                // The flattened picture is blended over white: take the white out.
                auto unblend = [a](BYTE s) -> BYTE {
                    // A fully transparent pixel keeps nothing of its colour, and dividing by a
                    // would fail.
                    if (a == 0) return 0;
                    // Solves s = c * a / 255 + (255 - a) for c, with a / 2 for rounding. With a =
                    // 128, s = 191 gives (48705 - 32385 + 64) / 128 = 128. A sample darker than
                    // the blend allows comes out negative and is clamped to 0.
                    int v = (int(s) * 255 - 255 * (255 - a) + a / 2) / a;
                    return BYTE(v < 0 ? 0 : (v > 255 ? 255 : v));
                };
                px = PLPixel32(unblend(px.r), unblend(px.g), unblend(px.b), a);
            }
            bmp.GetLine32(int(y))[x] = px;
        }
    }
}
