/*
 * Turns a TIFF held in memory into a 32-bit bitmap, letting libtiff expand the file's own pixel
 * layout to four bytes per pixel. Decode opens the source through a PLTiffMemoryFile, checks size
 * and layout, has libtiff write straight into the bitmap, then rewrites those pixels in place. A
 * failure to open or read becomes a PLTextException carrying libtiff's own message where there is
 * one.
 */
#include "picture/decoders/PLTIFFDecoder.h"

#include "picture/PLTextException.h"
#include "picture/decoders/TiffMemory.h"

#include <algorithm>
#include <memory>

bool PLTIFFDecoder::Recognizes(const BYTE* data, size_t size) const
{
    if (size < 4) return false;
    // II marks little-endian and MM big-endian files, so the version number's two bytes swap
    // places; 42 is classic TIFF, 43 BigTIFF.
    bool little = data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0;
    bool big = data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42;
    bool bigLittle = data[0] == 'I' && data[1] == 'I' && data[2] == 43 && data[3] == 0;
    bool bigBig = data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 43;
    return little || big || bigLittle || bigBig;
}

void PLTIFFDecoder::Decode(PLDataSource& src, PLBmp& bmp, IProgressNotification* progress)
{
    PLTiffMemoryFile f;
    f.readData = src.GetData();
    f.size = src.GetFileSize();
    // The handle keeps a pointer to f, so f is declared first and outlives it.
    std::unique_ptr<TIFF, void (*)(TIFF*)> tif(PLTiffOpenMemory(f, "r"), TIFFClose);
    if (!tif) throw PLTextException(PL_ERRBAD_DATA, "TIFF file could not be read: " + f.error + ".");

    uint32_t width = 0, height = 0;
    if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height))
        throw PLTextException(PL_ERRBAD_DATA, "TIFF file gives no picture size.");
    CheckCompressedSize(width, height, src.GetFileSize());

    char why[1024] = "";
    if (!TIFFRGBAImageOK(tif.get(), why))
        throw PLTextException(PL_ERRFORMAT_NOT_SUPPORTED, std::string("TIFF picture cannot be read: ") + why + ".");

    uint16_t extraCount = 0;
    uint16_t* extraTypes = nullptr;
    bool alpha = false;
    if (TIFFGetField(tif.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) && extraCount > 0 && extraTypes)
        alpha = extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || extraTypes[0] == EXTRASAMPLE_UNASSALPHA;

    bmp.Create(int(width), int(height), 32, alpha);
    Progress(progress, 0.1);
    auto* raster = reinterpret_cast<uint32_t*>(bmp.GetBits());
    // The top-left orientation puts the top row first, where libtiff's plain call starts at the
    // bottom; the final 1 stops at the first error.
    if (!TIFFReadRGBAImageOriented(tif.get(), width, height, raster, ORIENTATION_TOPLEFT, 1))
        throw PLTextException(PL_ERRBAD_DATA, "TIFF picture data could not be read: " +
                                                  (f.error.empty() ? std::string("damaged data") : f.error) + ".");

    // libtiff hands out R, G, B, A bytes with the colour multiplied by alpha.
    size_t n = size_t(width) * height;
    BYTE* p = bmp.GetBits();
    for (size_t i = 0; i < n; ++i, p += 4) {
        BYTE r = p[0], g = p[1], b = p[2], a = p[3];
        if (alpha && a != 0xFF) {
            if (a == 0) {
                r = g = b = 0;
            } else {
                // Undoes the multiplication, rounded: r 64 with a 128 gives (16320 + 64) / 128 =
                // 128. The min holds a colour larger than its alpha at 255.
                r = BYTE(std::min(255, (r * 255 + a / 2) / a));
                g = BYTE(std::min(255, (g * 255 + a / 2) / a));
                b = BYTE(std::min(255, (b * 255 + a / 2) / a));
            }
        }
        p[0] = b;
        p[1] = g;
        p[2] = r;
        p[3] = alpha ? a : 0xFF;
    }
    float xres = 0, yres = 0;
    uint16_t unit = RESUNIT_INCH;
    // A file without this tag leaves unit at inches. With centimetres, 118.11 becomes 118.11 *
    // 2.54, rounded to 300 per inch.
    TIFFGetField(tif.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
    if (TIFFGetField(tif.get(), TIFFTAG_XRESOLUTION, &xres) && TIFFGetField(tif.get(), TIFFTAG_YRESOLUTION, &yres) &&
        xres > 0 && yres > 0 && xres < 1e6 && yres < 1e6) {
        double f2 = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
        if (unit != RESUNIT_NONE) bmp.SetResolution({int(xres * f2 + 0.5), int(yres * f2 + 0.5)});
    }
    Progress(progress, 1.0);
}
