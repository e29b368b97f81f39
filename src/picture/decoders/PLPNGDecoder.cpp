/*
 * Decodes PNG data through libpng. Decode first walks the chunk list itself, then lets libpng read
 * the header, and sets up transformations so that rows come out exactly as the bitmap stores them:
 * 8-bit for palette and plain grey up to 8 bits, otherwise 32-bit BGRA. libpng then writes
 * straight into the bitmap's rows. Its errors, including those ReadData raises, jump to the setjmp
 * in Decode and leave as exceptions.
 */
#include "picture/decoders/PLPNGDecoder.h"

#include "picture/PLTextException.h"
#include "picture/decoders/PngErrors.h"

#include "framework/core/ByteOrder.h"
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace {

void ReadData(png_structp png, png_bytep out, size_t n)
{
    auto* src = static_cast<PLDataSource*>(png_get_io_ptr(png));
    // png_error does not return, so the copy below is reached only when all n bytes are there.
    if (n > src->GetBytesLeft()) png_error(png, "Unexpected end of file: the picture data is truncated.");
    std::memcpy(out, src->ReadNBytes(n), n);
}

struct PngReadGuard {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Also right when creation failed halfway: libpng ignores a null png, and info is passed only
    // if it exists.
    ~PngReadGuard() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

} // namespace

bool PLPNGDecoder::Recognizes(const BYTE* data, size_t size) const
{
    return size >= 8 && png_sig_cmp(data, 0, 8) == 0;
}

// Every chunk must fit in the data before libpng sees it: it sizes some of
// its buffers by the declared chunk length.
static void CheckChunkLengths(const PLDataSource& src)
{
    const BYTE* p = src.GetData();
    // Starts behind the 8-byte signature, counted from the start of the data and not from the read
    // position.
    size_t size = src.GetFileSize(), pos = 8;
    while (pos + 8 <= size) {
        size_t length = LoadBE32(p + pos);
        // Subtracts from size instead of adding to length, so a huge length cannot wrap around.
        // With size 100 and pos 33, 59 bytes follow the chunk's head; 4 are the checksum, so
        // length may be at most 55.
        if (length > size - pos - 8 || size - pos - 8 - length < 4)
            throw PLTextException(PL_ERREND_OF_FILE, "PNG file is truncated: a chunk ends past the end of the data.");
        if (std::memcmp(p + pos + 4, "IEND", 4) == 0) return;
        // Length, type and checksum take 4 bytes each.
        pos += 12 + length;
    }
    throw PLTextException(PL_ERREND_OF_FILE, "PNG file is truncated: it has no end chunk.");
}

void PLPNGDecoder::Decode(PLDataSource& src, PLBmp& bmp, IProgressNotification* progress)
{
    CheckChunkLengths(src);
    PLPngErrors errors;
    PngReadGuard g;
    std::vector<png_bytep> rows;
    g.png = PLCreatePngRead(&errors);
    if (!g.png) throw PLTextException(PL_ERRINTERNAL, "PNG decoder could not start.");
    g.info = png_create_info_struct(g.png);
    if (!g.info) throw PLTextException(PL_ERRINTERNAL, "PNG decoder could not start.");

    if (setjmp(png_jmpbuf(g.png)))
        throw PLTextException(PL_ERRBAD_DATA, std::string("PNG file could not be read: ") + errors.message);

    png_set_read_fn(g.png, &src, ReadData);
    // Must precede png_read_info, which refuses larger pictures while reading the header.
    png_set_user_limits(g.png, PLBmp::kMaxSide, PLBmp::kMaxSide);
    // Text and profile chunks are not used; a hostile one must not cost memory.
    png_set_chunk_malloc_max(g.png, 8u << 20);
    png_read_info(g.png, g.info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(g.png, g.info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    CheckCompressedSize(width, height, src.GetFileSize());

    bool hasTrns = png_get_valid(g.png, g.info, PNG_INFO_tRNS) != 0;
    bool palette = colourType == PNG_COLOR_TYPE_PALETTE;
    // Grey with a transparent value needs alpha, so it takes the 32-bit way.
    bool grey8 = colourType == PNG_COLOR_TYPE_GRAY && depth <= 8 && !hasTrns;
    bool alpha = false;
    if (palette || grey8) {
        // Both calls yield one byte a pixel, but grey samples are scaled while packed palette
        // indices must keep their value: a 4-bit 15 becomes 255 as grey and stays 15 as an index.
        if (depth < 8) {
            if (grey8)
                png_set_expand_gray_1_2_4_to_8(g.png);
            else
                png_set_packing(g.png);
        }
    } else {
        // Also turns tRNS transparency into an alpha channel, which is why hasTrns counts as alpha
        // below.
        png_set_expand(g.png);
        if (depth == 16) png_set_scale_16(g.png);
        if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(g.png);
        alpha = (colourType & PNG_COLOR_MASK_ALPHA) || hasTrns;
        if (!alpha) png_set_filler(g.png, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr(g.png);
    }
    // Transformations have to be requested before png_read_update_info, which makes the row size
    // reflect them.
    int passes = png_set_interlace_handling(g.png);
    png_read_update_info(g.png, g.info);

    int bpp = (palette || grey8) ? 8 : 32;
    // libpng writes whole rows into the bitmap, so a different row size would overrun or misplace
    // them.
    if (png_get_rowbytes(g.png, g.info) != size_t(width) * (bpp / 8))
        throw PLTextException(PL_ERRFORMAT_NOT_SUPPORTED, "PNG file has a pixel layout this program cannot read.");
    bmp.Create(int(width), int(height), bpp, alpha);
    if (palette) {
        png_colorp colours = nullptr;
        int count = 0;
        png_get_PLTE(g.png, g.info, &colours, &count);
        png_bytep trans = nullptr;
        int transCount = 0;
        if (hasTrns) png_get_tRNS(g.png, g.info, &trans, &transCount, nullptr);
        for (int i = 0; i < count && i < 256; ++i) {
            // tRNS may list fewer entries than the palette; the rest are opaque.
            BYTE a = (trans && i < transCount) ? trans[i] : 0xFF;
            if (a != 0xFF) bmp.SetHasAlpha(true);
            bmp.SetPaletteEntry(i, PLPixel32(colours[i].red, colours[i].green, colours[i].blue, a));
        }
        bmp.SetNumColors(count);
    } else if (grey8) {
        bmp.SetGrayPalette(); // libpng scales 1, 2 and 4-bit samples to 0..255
    }
    png_uint_32 resX = 0, resY = 0;
    int unit = 0;
    if (png_get_pHYs(g.png, g.info, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER)
        bmp.SetResolution({int(resX * 0.0254 + 0.5), int(resY * 0.0254 + 0.5)});

    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = bmp.GetLine(int(y));
    // Interlaced pictures need several passes over all rows, which png_read_image handles.
    if (passes <= 1 && height > 64) {
        // Row by row, so that progress can be told.
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(g.png, rows[y], nullptr);
            if ((y & 255) == 0) Progress(progress, double(y) / height);
        }
    } else {
        png_read_image(g.png, rows.data());
    }
    // Reads on through the end chunk, so an error libpng raises behind the pixels still fails the
    // file.
    png_read_end(g.png, nullptr);
    Progress(progress, 1.0);
}
