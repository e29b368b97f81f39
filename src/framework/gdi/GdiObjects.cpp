/*
 * Fills in the pens, brushes, fonts and bitmaps and measures recorded paths. Each object is a
 * value that its create methods overwrite in place, so one object can be set up again and again.
 * Bitmaps differ: copies share one pixel store, so a SetPixel through one shows in the others,
 * until CreateBitmap gives its own object a new store.
 */
#include "framework/gdi/GdiObjects.h"

#include <climits>

bool CPen::CreatePen(int style, int width, COLORREF color)
{
    m_style = style;
    m_width = width < 0 ? 0 : width;
    m_color = color;
    m_userStyle.clear();
    return true;
}

bool CPen::ExtCreatePen(int style, int width, const LOGBRUSH& brush, int styleCount, const DWORD* styles)
{
    m_style = style;
    m_width = width < 0 ? 0 : width;
    m_color = brush.lbColor;
    m_userStyle.clear();
    // The lengths are copied, so the caller's array need not outlive the call; with other styles
    // they are ignored.
    if ((style & PS_STYLE_MASK) == PS_USERSTYLE && styles && styleCount > 0)
        m_userStyle.assign(styles, styles + styleCount);
    return true;
}

bool CBitmap::CreateBitmap(int width, int height, DWORD fill)
{
    // Refuse sizes whose pixel count does not fit, rather than wrap.
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > INT_MAX / 4) {
        DeleteObject();
        return false;
    }
    m_width = width;
    m_height = height;
    m_pixels = std::make_shared<std::vector<DWORD>>(static_cast<size_t>(width) * height, fill);
    return true;
}

bool CBitmap::CreateFromPixels(const CPixelView& view)
{
    // A bad view leaves the old bitmap as it was, but a size that CreateBitmap refuses empties it.
    if (view.IsEmpty() || view.stride < view.width || !CreateBitmap(view.width, view.height)) return false;
    for (int y = 0; y < view.height; ++y)
        std::copy(view.bits + static_cast<size_t>(y) * view.stride,
                  view.bits + static_cast<size_t>(y) * view.stride + view.width,
                  m_pixels->begin() + static_cast<long>(y) * m_width);
    return true;
}

DWORD CBitmap::GetPixel(int x, int y) const
{
    if (IsEmpty() || x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    return (*m_pixels)[static_cast<size_t>(y) * m_width + x];
}

void CBitmap::SetPixel(int x, int y, DWORD argb)
{
    if (IsEmpty() || x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    (*m_pixels)[static_cast<size_t>(y) * m_width + x] = argb;
}

bool CBrush::CreateSolidBrush(COLORREF color)
{
    *this = CBrush();
    m_style = BS_SOLID;
    m_color = color;
    return true;
}

bool CBrush::CreateHatchBrush(int hatch, COLORREF color)
{
    *this = CBrush();
    m_style = BS_HATCHED;
    m_hatch = hatch;
    m_color = color;
    return true;
}

bool CBrush::CreatePatternBrush(const CBitmap& pattern)
{
    // Tested before the reset, so a refused pattern leaves the brush unchanged.
    if (pattern.IsEmpty()) return false;
    *this = CBrush();
    m_style = BS_PATTERN;
    m_pattern = pattern;
    return true;
}

bool CBrush::CreateBrushIndirect(const LOGBRUSH& lb)
{
    switch (lb.lbStyle) {
    case BS_NULL: *this = Null(); return true;
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(lb.lbHatch), lb.lbColor);
    default: return CreateSolidBrush(lb.lbColor);
    }
}

CBrush CBrush::Null()
{
    CBrush b;
    b.m_style = BS_NULL;
    // Brushes compare by colour too, so a fixed one makes all null brushes equal.
    b.m_color = 0;
    return b;
}

bool CFont::CreateFontIndirect(const LOGFONT* lf)
{
    if (!lf) return false;
    m_lf = *lf;
    return true;
}

bool CFont::CreatePointFont(int nPointSize, const CString& face, int logPixelsY)
{
    LOGFONT lf;
    // 720 is 72 points an inch times ten, and adding half of it rounds: 80 (8 pt) at 96 gives 8040
    // / 720 = 11. The minus sign asks for an em height.
    lf.lfHeight = -((nPointSize * logPixelsY + 360) / 720);
    lf.lfFaceName = face;
    m_lf = lf;
    return true;
}

int CFont::GetLogFont(LOGFONT* lf) const
{
    if (lf) *lf = m_lf;
    return 1;
}

// Bezier control points count, so the box can be larger than the curve.
CRect CPathData::Bounds() const
{
    if (m_elements.empty()) return {};
    CRect r(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (const auto& e : m_elements) {
        // Close stores a placeholder point of 0,0, which would stretch the box to the origin.
        if (e.op == Op::Close) continue;
        r.left = std::min(r.left, e.pt.x);
        r.top = std::min(r.top, e.pt.y);
        r.right = std::max(r.right, e.pt.x);
        r.bottom = std::max(r.bottom, e.pt.y);
    }
    // Still inverted when the path held nothing but Close.
    return r.left > r.right ? CRect() : r;
}
