#include "framework/gdi/DC.h"
#include "picture/PLTextException.h"
#include "picture/bitmaps/PLWinBmp.h"

#include <vector>

void PLWinBmpEx::DrawExtended(CDC* dc, const CRect& dst, const CRect& src, int stretchMode) const
{
    (void)stretchMode; // the device context scales smoothly whenever it stretches
    if (!dc) throw PLTextException(PL_ERRBAD_ARGUMENT, "No device context to draw the picture on.");
    if (IsEmpty()) throw PLTextException(PL_ERRBAD_ARGUMENT, "There is no picture to draw.");
    CRect s;
    if (!s.IntersectRect(src, CRect(0, 0, GetWidth(), GetHeight()))) return;
    // The source rectangle may reach outside the picture: keep its scale.
    CRect d = dst;
    if (s != src && src.Width() > 0 && src.Height() > 0) {
        d.left = dst.left + int((long long)(s.left - src.left) * dst.Width() / src.Width());
        d.right = dst.left + int((long long)(s.right - src.left) * dst.Width() / src.Width());
        d.top = dst.top + int((long long)(s.top - src.top) * dst.Height() / src.Height());
        d.bottom = dst.top + int((long long)(s.bottom - src.top) * dst.Height() / src.Height());
    }
    if (GetBitsPerPixel() == 32) {
        // The rows already are the device's 0xAARRGGBB pixels.
        CPixelView view{reinterpret_cast<const DWORD*>(GetBits()), GetWidth(), GetHeight(), GetWidth()};
        dc->StretchPixels(d, view, s);
        return;
    }
    // Palette pictures: only the part that is drawn goes through the palette.
    std::vector<DWORD> pixels(size_t(s.Width()) * s.Height());
    const PLPixel32* pal = GetPalette();
    for (int y = 0; y < s.Height(); ++y) {
        const BYTE* line = GetLine(s.top + y) + s.left;
        DWORD* out = &pixels[size_t(y) * s.Width()];
        for (int x = 0; x < s.Width(); ++x) {
            PLPixel32 c = pal[line[x]];
            out[x] = (DWORD(c.a) << 24) | (DWORD(c.r) << 16) | (DWORD(c.g) << 8) | c.b;
        }
    }
    CPixelView view{pixels.data(), s.Width(), s.Height(), s.Width()};
    dc->StretchPixels(d, view, CRect(0, 0, s.Width(), s.Height()));
}

void PLWinBmpEx::Draw(CDC* dc, int x, int y) const
{
    DrawExtended(dc, CRect(x, y, x + GetWidth(), y + GetHeight()), CRect(0, 0, GetWidth(), GetHeight()));
}
