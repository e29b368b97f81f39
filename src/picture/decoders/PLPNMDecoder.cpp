/*
 * Decodes grey and colour PNM pictures (P2, P3, P5, P6), whose samples are decimal text or raw
 * binary. Decode reads the source strictly forwards: magic, three header numbers, one blank, then
 * the samples from top left to bottom right. ReadNumber serves both the header and the text
 * samples, so comments are accepted in either place. The declared size is checked against the
 * bytes left before the bitmap is created.
 */
#include "framework/core/ByteOrder.h"
#include "picture/decoders/OwnDecoders.h"
#include "picture/decoders/PixelHelpers.h"

namespace {

bool IsSpace(BYTE c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Skips blanks and '#' comments; returns the next decimal number.
unsigned long ReadNumber(PLDataSource& src)
{
    // Looks at a byte before consuming it, so the first digit is still unread when the loop ends.
    for (;;) {
        if (!src.GetBytesLeft()) ThrowTruncated("PNM");
        BYTE c = *src.GetBufferPtr(1);
        if (IsSpace(c)) {
            src.Skip(1);
        } else if (c == '#') {
            while (src.GetBytesLeft() && src.ReadByte() != '\n') {
            }
        } else {
            break;
        }
    }
    unsigned long v = 0;
    int digits = 0;
    // The byte that ends the number stays unread; Decode relies on this to check the blank after
    // the header. The end of the data also ends a number.
    while (src.GetBytesLeft()) {
        BYTE c = *src.GetBufferPtr(1);
        if (c < '0' || c > '9') break;
        src.Skip(1);
        // Tested before multiplying: the largest v let through gives 1000000009, which still fits
        // a 32-bit unsigned long.
        if (v > 100000000ul) ThrowBadData("PNM", "a number in the header is too large");
        v = v * 10 + (c - '0');
        ++digits;
    }
    if (!digits) ThrowBadData("PNM", "a number was expected");
    return v;
}

} // namespace

bool PLPNMDecoder::Recognizes(const BYTE* data, size_t size) const
{
    return size >= 3 && data[0] == 'P' && (data[1] == '2' || data[1] == '3' || data[1] == '5' || data[1] == '6') &&
           IsSpace(data[2]);
}

void PLPNMDecoder::Decode(PLDataSource& src, PLBmp& bmp, IProgressNotification* progress)
{
    const BYTE* magic = src.ReadNBytes(2);
    if (magic[0] != 'P') throw PLTextException(PL_ERRWRONG_SIGNATURE, "Not a PGM or PPM file.");
    int kind = magic[1] - '0';
    bool colour = kind == 3 || kind == 6, raw = kind == 5 || kind == 6;
    if (kind != 2 && kind != 3 && kind != 5 && kind != 6)
        ThrowUnsupported("PNM", "the variant P" + std::to_string(kind));
    unsigned long w = ReadNumber(src), h = ReadNumber(src), maxval = ReadNumber(src);
    if (maxval == 0 || maxval > 65535) ThrowBadData("PNM", "the largest sample value is " + std::to_string(maxval));
    if (w == 0 || h == 0) ThrowBadData("PNM", "the picture has no pixels");
    if (w > PLBmp::kMaxSide || h > PLBmp::kMaxSide)
        throw PLTextException(PL_ERRTOO_LARGE,
                              "Picture too large (" + std::to_string(w) + " x " + std::to_string(h) + " pixels).");
    // Takes exactly one blank. In raw files the next byte is already a sample, even if it looks
    // like a blank or '#'.
    if (!src.GetBytesLeft() || !IsSpace(src.ReadByte())) ThrowBadData("PNM", "the header does not end in a blank");

    int channels = colour ? 3 : 1;
    int sampleBytes = maxval > 255 ? 2 : 1;
    unsigned long long samples = 1ull * w * h * channels;
    // Every sample needs its bytes (raw) or a digit and a blank (plain).
    unsigned long long needed = raw ? samples * sampleBytes : samples * 2 - 1;
    // A plain 2 x 2 grey picture needs at least four digits and three blanks, 4 * 2 - 1 = 7 bytes;
    // the last sample needs no blank.
    if (needed > src.GetBytesLeft()) ThrowTruncated("PNM");

    bmp.Create(int(w), int(h), colour ? 32 : 8, false);
    if (!colour) bmp.SetGrayPalette();
    // Each call consumes one sample, so the calls must follow file order.
    auto sample = [&]() -> unsigned {
        unsigned long v;
        if (raw) {
            const BYTE* p = src.ReadNBytes(sampleBytes);
            v = sampleBytes == 2 ? LoadBE16(p) : p[0];
        } else {
            v = ReadNumber(src);
        }
        if (v > maxval) ThrowBadData("PNM", "a sample exceeds the largest value");
        return ScaleTo8(unsigned(v), unsigned(maxval));
    };
    for (unsigned long y = 0; y < h; ++y) {
        if (colour) {
            PLPixel32* out = bmp.GetLine32(int(y));
            for (unsigned long x = 0; x < w; ++x) {
                // Separate declarators run left to right; as constructor arguments the three calls
                // could run in any order and swap colours.
                BYTE r = BYTE(sample()), g = BYTE(sample()), b = BYTE(sample());
                out[x] = PLPixel32(r, g, b);
            }
        } else {
            BYTE* out = bmp.GetLine(int(y));
            for (unsigned long x = 0; x < w; ++x) out[x] = BYTE(sample());
        }
        if ((y & 255) == 0 && progress) progress->OnProgress(double(y) / h);
    }
}
