/*
 * Holds pixels as tightly packed rows, either 8-bit palette indexes or 32-bit colours. Create sets
 * the size and storage that the other methods rely on, and GetPixel32 hides the depth from the
 * conversion and the comparison.
 */
#include "picture/bitmaps/PLBmp.h"

#include "picture/PLTextException.h"

#include <string>

PLBmp::~PLBmp() = default;

void PLBmp::Create(int width, int height, int bpp, bool alpha)
{
    // All checks come before the first change, so a refused size leaves the old picture intact.
    if (bpp != 8 && bpp != 32)
        throw PLTextException(PL_ERRBAD_ARGUMENT, "Unsupported bit depth " + std::to_string(bpp) + ".");
    if (width <= 0 || height <= 0)
        throw PLTextException(PL_ERRBAD_DATA, "Picture has no pixels (" + std::to_string(width) + " x " +
                                                  std::to_string(height) + ").");
    // Multiplied as long long, because 65535 x 65535 does not fit an int. 16384 x 8192 is exactly
    // kMaxPixels and still passes.
    if (width > kMaxSide || height > kMaxSide || static_cast<long long>(width) * height > kMaxPixels)
        throw PLTextException(PL_ERRTOO_LARGE, "Picture too large (" + std::to_string(width) + " x " +
                                                   std::to_string(height) + " pixels).");
    m_width = width;
    m_height = height;
    m_bpp = bpp;
    m_alpha = alpha;
    m_numColors = bpp == 8 ? 256 : 0;
    m_resolution = {};
    // All 256 entries exist whatever SetNumColors says, so any pixel byte is a valid index.
    m_palette.assign(bpp == 8 ? 256 : 0, PLPixel32(0, 0, 0));
    m_bits.assign(static_cast<size_t>(width) * height * (bpp / 8), 0);
}

void PLBmp::CreateCopy(const PLBmp& o, int bpp)
{
    // An empty source is copied as it is, whatever depth is asked for.
    if (bpp == 0 || bpp == o.m_bpp || o.IsEmpty()) {
        if (this != &o) {
            m_width = o.m_width;
            m_height = o.m_height;
            m_bpp = o.m_bpp;
            m_numColors = o.m_numColors;
            m_alpha = o.m_alpha;
            m_resolution = o.m_resolution;
            m_palette = o.m_palette;
            m_bits = o.m_bits;
        }
        return;
    }
    if (bpp != 32)
        throw PLTextException(PL_ERRFORMAT_NOT_SUPPORTED,
                              "Cannot reduce a true colour picture to " + std::to_string(bpp) + " bits per pixel.");
    // Built aside and moved in at the end, so o may be this very bitmap and a failed allocation
    // loses nothing.
    PLBmp tmp;
    tmp.Create(o.m_width, o.m_height, 32, o.m_alpha);
    tmp.m_resolution = o.m_resolution;
    for (int y = 0; y < o.m_height; ++y) {
        PLPixel32* dst = tmp.GetLine32(y);
        for (int x = 0; x < o.m_width; ++x) dst[x] = o.GetPixel32(x, y);
    }
    *this = std::move(tmp);
}

void PLBmp::Clear()
{
    m_width = m_height = m_bpp = m_numColors = 0;
    m_alpha = false;
    m_resolution = {};
    m_palette.clear();
    m_bits.clear();
}

void PLBmp::SetPaletteEntry(int index, PLPixel32 colour)
{
    // An index out of range, or a 32-bit bitmap, is silently ignored.
    if (m_bpp == 8 && index >= 0 && index < 256) m_palette[index] = colour;
}

void PLBmp::SetNumColors(int n)
{
    if (m_bpp == 8) m_numColors = n < 0 ? 0 : (n > 256 ? 256 : n);
}

void PLBmp::SetGrayPalette()
{
    for (int i = 0; i < 256 && m_bpp == 8; ++i) m_palette[i] = PLPixel32(BYTE(i), BYTE(i), BYTE(i));
    SetNumColors(256);
}

// Does not check x and y; the caller must stay inside the picture.
PLPixel32 PLBmp::GetPixel32(int x, int y) const
{
    if (m_bpp == 8) return m_palette[GetLine(y)[x]];
    return GetLine32(y)[x];
}

// Compares colours, not storage: an 8-bit picture equals its 32-bit copy. Alpha bytes count, but
// resolution and the alpha flag do not.
bool PLBmp::operator==(const PLBmp& o) const
{
    if (m_width != o.m_width || m_height != o.m_height) return false;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            if (!(GetPixel32(x, y) == o.GetPixel32(x, y))) return false;
    return true;
}
