/*
 * Encodes a bitmap as an LZW-compressed TIFF. The file is built in a local vector through
 * PLTiffMemoryFile, because libtiff goes back to fill in offsets, which an append-only sink could
 * not take. Tags are set first, then rows are written from the top, and the finished bytes go to
 * the sink in one piece.
 */
#include "picture/PLTextException.h"
#include "picture/decoders/TiffMemory.h"
#include "picture/encoders/PLPicEncoder.h"

#include <memory>
#include <vector>

void PLTIFFEncoder::DoEncode(const PLBmp& bmp, PLDataSink& sink)
{
    std::vector<BYTE> out;
    PLTiffMemoryFile f;
    f.writeData = &out;
    {
        // The inner block closes the handle before out is read, as closing may still write to it.
        std::unique_ptr<TIFF, void (*)(TIFF*)> tif(PLTiffOpenMemory(f, "w"), TIFFClose);
        if (!tif) throw PLTextException(PL_ERRWRITE_FAILED, "TIFF file could not be written: " + f.error + ".");
        TIFF* t = tif.get();
        int w = bmp.GetWidth(), h = bmp.GetHeight();
        // grey can only be true for 8-bit bitmaps, so it implies palette; such a file needs no
        // colour map.
        bool palette = bmp.GetBitsPerPixel() == 8, grey = PLIsGreyRamp(bmp), alpha = !palette && bmp.HasAlpha();
        int samples = palette ? 1 : (alpha ? 4 : 3);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC,
                     grey ? PHOTOMETRIC_MINISBLACK : (palette ? PHOTOMETRIC_PALETTE : PHOTOMETRIC_RGB));
        if (alpha) {
            // Colours are written as the bitmap holds them, not multiplied by alpha, and the tag
            // tells readers so.
            uint16_t extra = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
        }
        std::vector<uint16_t> map(3 * 256);
        if (palette && !grey) {
            const PLPixel32* pal = bmp.GetPalette();
            for (int i = 0; i < 256; ++i) {
                // TIFF colour maps hold 16-bit values. Times 257 spreads 0..255 over the full
                // range: 255 gives 65535 and 128 gives 32896.
                map[i] = uint16_t(pal[i].r * 257);
                map[256 + i] = uint16_t(pal[i].g * 257);
                map[512 + i] = uint16_t(pal[i].b * 257);
            }
            TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
        }
        CSize dpi = bmp.GetResolution();
        if (dpi.cx > 0 && dpi.cy > 0) {
            TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
            TIFFSetField(t, TIFFTAG_XRESOLUTION, float(dpi.cx));
            TIFFSetField(t, TIFFTAG_YRESOLUTION, float(dpi.cy));
        }
        // libtiff works the strip height out from the row size, so width, bits and samples must be
        // set by now.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));

        std::vector<BYTE> row(size_t(w) * samples);
        for (int y = 0; y < h; ++y) {
            if (palette) {
                const BYTE* src = bmp.GetLine(y);
                row.assign(src, src + w);
            } else {
                const PLPixel32* src = bmp.GetLine32(y);
                for (int x = 0; x < w; ++x) {
                    BYTE* p = &row[size_t(x) * samples];
                    p[0] = src[x].r;
                    p[1] = src[x].g;
                    p[2] = src[x].b;
                    if (alpha) p[3] = src[x].a;
                }
            }
            if (TIFFWriteScanline(t, row.data(), uint32_t(y), 0) < 0)
                throw PLTextException(PL_ERRWRITE_FAILED, "TIFF file could not be written: " + f.error + ".");
        }
        // TIFFClose flushes too but returns nothing, so a failure has to be caught here.
        if (!TIFFFlush(t))
            throw PLTextException(PL_ERRWRITE_FAILED, "TIFF file could not be written: " + f.error + ".");
    }
    // Reached only when everything succeeded; a failure before this adds nothing to the sink.
    sink.WriteNBytes(out.data(), out.size());
}
