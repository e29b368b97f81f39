/*
 * Sizes an image for one system and then draws it there. The measuring pass draws the system into
 * a bounding-box context to find its ink; the layout it returns carries the rectangle and position
 * word into the real drawing, which should get the same section, system and page.
 */
#include "view/staff/SystemImage.h"

#include <algorithm>

#include "document/settings/PageSettings.h"
#include "framework/core/MulDiv.h"
#include "framework/gdi/BoundsDC.h"
#include "view/staff/StaffDraw.h"

namespace {

constexpr int kPaperWidth = 2100; // tenths of a millimetre
constexpr int kPad = 80;

int Scaled(int tenths, int dpi, int zoom)
{
    return MulDiv(MulDiv(tenths, dpi, 254), zoom, 100);
}

} // namespace

SystemImageLayout MeasureSystemImage(CSystemArray& section, int system, const CPageDlg* page, int dpi, bool printing,
                                     CDC* measure)
{
    SystemImageLayout l;
    // Printing ignores the page's zoom; on screen a zoom under 10 counts as 10.
    const int zoom = page && !printing ? std::max(10, page->m_zoom) : 100;
    const int width = Scaled(kPaperWidth, dpi, zoom);
    const int left = Scaled(page ? page->m_leftMargin : 150, dpi, zoom);
    const int right = width - Scaled(page ? page->m_rightMargin : 100, dpi, zoom);
    const int pad = Scaled(kPad, dpi, zoom);
    // The high half holds the count less one: the second of three systems gives 0x20001.
    l.positionWord =
        (static_cast<ULONGLONG>(std::max(0, section.GetSize() - 1)) << 16) | static_cast<ULONGLONG>(system & 0xFFFF);
    // This height is provisional and sets the image's only when nothing was drawn.
    l.rect = CRect(left, pad, right, pad + Scaled(400, dpi, zoom));
    CBoundsDC bounds(dpi, dpi, printing, CSize(width, 20000), measure);
    if (CStaveArray* s = section.GetAt(system)) DrawSystemParts(*s, &bounds, page, 0, l.rect, l.positionWord);
    const CRect& b = bounds.Bounds();
    // Signs above the first staff may reach above the rectangle.
    const int shift = b.IsRectEmpty() ? 0 : std::max(0, pad - b.top);
    l.rect.OffsetRect(0, shift);
    // The bounds predate the shift: with pad 80 and ink from 50 to 600, shift is 30 and bottom
    // 630.
    const int bottom = b.IsRectEmpty() ? l.rect.bottom : b.bottom + shift;
    l.size = CSize(width, std::max(bottom, l.rect.top) + pad);
    return l;
}

bool DrawSystemImage(CDC& dc, CSystemArray& section, int system, const CPageDlg* page, const SystemImageLayout& layout)
{
    dc.FillSolidRect(CRect(0, 0, layout.size.cx, layout.size.cy), RGB(255, 255, 255));
    CStaveArray* s = section.GetAt(system);
    return s && DrawSystemParts(*s, &dc, page, 0, layout.rect, layout.positionWord) != 0;
}
