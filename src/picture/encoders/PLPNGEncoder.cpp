/*
 * Encodes a bitmap as PNG with libpng, keeping 8-bit pictures as a palette and writing others as
 * RGB or RGBA. DoEncode prepares header, palette and transparency, then hands over the rows from
 * the top, and WriteData passes the compressed bytes to the sink. libpng errors jump back to the
 * setjmp in DoEncode, which throws the stored message.
 */
#include "picture/PLTextException.h"
#include "picture/decoders/PngErrors.h"
#include "picture/encoders/PLPicEncoder.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace {

struct PngWriteContext {
    PLDataSink* sink;
    bool failed;
};

void WriteData(png_structp png, png_bytep data, size_t n)
{
    auto* ctx = static_cast<PngWriteContext*>(png_get_io_ptr(png));
    try {
        ctx->sink->WriteNBytes(data, n);
    } catch (...) {
        ctx->failed = true;
    }
    // Raised only after the catch block has ended, so that the long jump does not leave a handler
    // with its exception still alive.
    if (ctx->failed) png_error(png, "out of memory");
}

void FlushData(png_structp) {}

struct PngWriteGuard {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Runs on each way out of DoEncode, also when info, or png itself, was never created.
    ~PngWriteGuard() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

} // namespace

void PLPNGEncoder::DoEncode(const PLBmp& bmp, PLDataSink& sink)
{
    PngWriteContext ctx{&sink, false};
    PLPngErrors errors;
    PngWriteGuard g;
    // These buffers are made before setjmp, so a jump back cannot skip their destructors.
    std::vector<png_color> palette(256);
    std::vector<png_byte> trans(256);
    std::vector<png_byte> row(size_t(bmp.GetWidth()) * 4);
    g.png = PLCreatePngWrite(&errors);
    if (!g.png) throw PLTextException(PL_ERRINTERNAL, "PNG encoder could not start.");
    g.info = png_create_info_struct(g.png);
    if (!g.info) throw PLTextException(PL_ERRINTERNAL, "PNG encoder could not start.");
    if (setjmp(png_jmpbuf(g.png)))
        throw PLTextException(PL_ERRWRITE_FAILED, std::string("PNG file could not be written: ") + errors.message);

    png_set_write_fn(g.png, &ctx, WriteData, FlushData);
    int w = bmp.GetWidth(), h = bmp.GetHeight();
    bool indexed = bmp.GetBitsPerPixel() == 8;
    bool alpha = bmp.HasAlpha();
    int type = indexed ? PNG_COLOR_TYPE_PALETTE : (alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB);
    png_set_IHDR(g.png, g.info, png_uint_32(w), png_uint_32(h), 8, type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (indexed) {
        const PLPixel32* pal = bmp.GetPalette();
        int transCount = 0;
        for (int i = 0; i < 256; ++i) {
            palette[size_t(i)] = png_color{pal[i].r, pal[i].g, pal[i].b};
            trans[size_t(i)] = pal[i].a;
            // Ends one past the last entry that is not opaque: with entries 0 and 5 see-through it
            // is 6. PNG takes the entries after that as opaque.
            if (pal[i].a != 0xFF) transCount = i + 1;
        }
        png_set_PLTE(g.png, g.info, palette.data(), 256);
        if (alpha && transCount) png_set_tRNS(g.png, g.info, trans.data(), transCount, nullptr);
    }
    png_write_info(g.png, g.info);
    for (int y = 0; y < h; ++y) {
        png_bytep p;
        if (indexed) {
            p = const_cast<png_bytep>(bmp.GetLine(y));
        } else {
            const PLPixel32* src = bmp.GetLine32(y);
            size_t k = 0;
            for (int x = 0; x < w; ++x) {
                // Bitmap pixels lie in memory as B, G, R, A while PNG wants R first; without alpha
                // only three of the four bytes per pixel in row are used.
                row[k++] = src[x].r;
                row[k++] = src[x].g;
                row[k++] = src[x].b;
                if (alpha) row[k++] = src[x].a;
            }
            p = row.data();
        }
        png_write_row(g.png, p);
    }
    png_write_end(g.png, nullptr);
}
