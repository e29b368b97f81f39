/*
 * Turns a BMP file, or a bare DIB, into a PLBmp. Decode strips the 14-byte file header and hands
 * the rest to DecodeDIB, which can also be called directly. DecodeDib does the parsing and fills a
 * DibImage; its error codes become exceptions before the bitmap is touched. Paletted images become
 * 8-bit bitmaps, others 32-bit.
 */
#include "framework/core/ByteOrder.h"
#include "framework/gdi/DibDecoder.h"
#include "picture/decoders/OwnDecoders.h"
#include "picture/decoders/PixelHelpers.h"

bool PLBmpDecoder::Recognizes(const BYTE* data, size_t size) const
{
    // 18 bytes are needed because the header size is read from bytes 14 to 17.
    if (size < 18 || data[0] != 'B' || data[1] != 'M') return false;
    DWORD header = LoadLE32(data + 14);
    return header == 12 || header == 16 || header == 40 || header == 52 || header == 56 || header == 64 ||
           header == 108 || header == 124;
}

void PLBmpDecoder::Decode(PLDataSource& src, PLBmp& bmp, IProgressNotification* progress)
{
    const BYTE* fh = src.ReadNBytes(14);
    if (fh[0] != 'B' || fh[1] != 'M') throw PLTextException(PL_ERRWRONG_SIGNATURE, "Not a BMP file.");
    DWORD offBits = LoadLE32(fh + 10);
    size_t start = src.GetPos();
    PLDataSource dib(src.GetData() + start, src.GetFileSize() - start, src.GetName());
    (void)progress;
    // The file counts the pixel offset from its own start, DecodeDIB from the DIB header: 54
    // becomes 40. Offsets up to 14 are passed as 0, meaning not given.
    DecodeDIB(dib, bmp, offBits > 14 ? offBits - 14 : 0);
}

void PLBmpDecoder::DecodeDIB(PLDataSource& src, PLBmp& bmp, size_t bitsOffset)
{
    DibImage img;
    const DibResult r = DecodeDib(src.GetData() + src.GetPos(), src.GetBytesLeft(), img, bitsOffset);
    switch (r.error) {
    case DibResult::ok: break;
    case DibResult::damaged: ThrowBadData("BMP", r.what);
    case DibResult::unsupported: ThrowUnsupported("BMP", r.what);
    case DibResult::truncated: ThrowTruncated("BMP");
    case DibResult::tooLarge: throw PLTextException(PL_ERRTOO_LARGE, r.what);
    }

    if (img.IsPaletted()) {
        bmp.Create(img.width, img.height, 8, false);
        const int colours = int(img.palette.size());
        for (int i = 0; i < colours; ++i) {
            const DWORD c = img.palette[i];
            // Entries are 0xRRGGBB: 0xFF8000 gives red 255, green 128, blue 0.
            bmp.SetPaletteEntry(i, PLPixel32(BYTE(c >> 16), BYTE(c >> 8), BYTE(c)));
        }
        bmp.SetNumColors(colours);
        for (int y = 0; y < img.height; ++y) {
            const BYTE* from = &img.indices[size_t(y) * img.width];
            std::copy(from, from + img.width, bmp.GetLine(y));
        }
        return;
    }
    bmp.Create(img.width, img.height, 32, false);
    for (int y = 0; y < img.height; ++y) {
        PLPixel32* line = bmp.GetLine32(y);
        const DWORD* from = &img.pixels[size_t(y) * img.width];
        for (int x = 0; x < img.width; ++x)
            line[x] = PLPixel32(BYTE(from[x] >> 16), BYTE(from[x] >> 8), BYTE(from[x]), BYTE(from[x] >> 24));
    }
    bmp.SetHasAlpha(img.hasAlpha);
}
