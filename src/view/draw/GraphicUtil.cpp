/*
 * Draws the lines, texts, brackets and curves of a page on one device context. Lengths are mostly
 * turned into pixels through ScaleX and ScaleY, which apply resolution and zoom; positions arrive
 * as pixels. A typical method selects its pen, brush or font, draws, and puts the former object
 * back, while slurs and waves are set up here and drawn by CCurvicule and CLigature. Without a
 * device context nothing is drawn, but rectangles that follow from the arguments alone are still
 * returned.
 */
#include "view/draw/GraphicUtil.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "framework/core/MulDiv.h"

namespace {
constexpr COLORREF kDashColor = 0x373737;
constexpr COLORREF kTriangleOutline = 0x323232;
// A COLORREF keeps red in the low byte, so this is a red of 200.
constexpr COLORREF kCircledTextColor = 0x0000C8;

// Only 0 is raised; a negative width passes through.
int AtLeastOne(int v)
{
    return v == 0 ? 1 : v;
}
} // namespace

// The zoom is read once here. Context and settings are used through their pointers and must
// outlive this object.
GraphicUtil::GraphicUtil(CDC* dc, const DrawSettings* settings)
    : m_pDC(dc), m_zoom(settings ? settings->zoom : 100), m_settings(settings)
{
}

int GraphicUtil::LogPixelsX() const
{
    return m_pDC ? m_pDC->GetDeviceCaps(LOGPIXELSX) : 96;
}
int GraphicUtil::LogPixelsY() const
{
    return m_pDC ? m_pDC->GetDeviceCaps(LOGPIXELSY) : 96;
}

// --- Scaling -------------------------------------------------------------------

namespace {
// Takes hundredths of a millimetre and rounds twice, first to pixels times ten, then after the
// zoom. 100 at 96 dpi gives 38, and at zoom 100 that is 3.8, so 4 pixels.
int ScaleBy(int v, int dpi, int zoom)
{
    int p = MulDiv(v, dpi, 254);
    // Formed wide, so that a long length from a file cannot overflow; the
    // same value as the 32-bit product wherever that one fits.
    std::int64_t q = static_cast<std::int64_t>(zoom) * p;
    float f = static_cast<float>(static_cast<double>(q) / 1000.0);
    // 2147483520 is the largest float below 2^31. From there on the value is pinned to the int
    // limits, since converting a float outside them is undefined.
    if (!(std::fabs(f) < 2147483520.0f)) return f > 0 ? INT_MAX : INT_MIN;
    // Halves away from zero; exact integers stay.
    if (f == std::trunc(f)) return static_cast<int>(f);
    // 3.8 becomes 4.3 and is cut to 4; -2.5 becomes -3.
    return f > 0 ? static_cast<int>(std::trunc(f + 0.5f)) : static_cast<int>(std::trunc(f - 0.5f));
}
} // namespace

int GraphicUtil::ScaleX(int v) const
{
    return ScaleBy(v, LogPixelsX(), m_zoom);
}
int GraphicUtil::ScaleY(int v) const
{
    return ScaleBy(v, LogPixelsY(), m_zoom);
}

// Grows or shrinks around the centre: a width of 100 at 50 percent becomes 50 and moves right by
// 25. Resolution and zoom play no part.
CRect GraphicUtil::ScaleRect(const CRect& r, int percent) const
{
    int w = r.Width(), h = r.Height();
    int w2 = MulDiv(w, percent, 100), h2 = MulDiv(h, percent, 100);
    CRect out(r.left, r.top, r.left + w2, r.top + h2);
    out.OffsetRect((w - w2) / 2, (h - h2) / 2);
    return out;
}

// Besides returning the length it refreshes dx, dy and the angle in the caller's frame.
double GraphicUtil::SegmentLength(SegmentFrame& f) const
{
    f.dx = f.x2 - f.x1;
    f.dy = f.y2 - f.y1;
    f.ComputeSegment();
    return std::sqrt(static_cast<double>(f.dx) * f.dx + static_cast<double>(f.dy) * f.dy);
}

// --- Pens and lines --------------------------------------------------------------

CPen GraphicUtil::SelectStylePen(int& width, COLORREF color, int style, CPen& pen)
{
    // The caller's width is overwritten with pixels, so a width to be used again must be passed as
    // a copy.
    width = ScaleY(width);
    if (width == 0 && style != 2) width = 1;
    // Styles 1 and 2 give one-pixel pens whatever the width. PS_ALTERNATE, which sets every other
    // pixel, exists for cosmetic pens only.
    LOGBRUSH lb{BS_SOLID, color, 0};
    if (style == 1)
        pen.ExtCreatePen(PS_GEOMETRIC | PS_DASH, 1, lb);
    else if (style == 2)
        pen.ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, lb);
    else
        pen.CreatePen(style, width, color);
    // Without a device there is nothing to select into: the caller still gets its width.
    if (!m_pDC) return CPen();
    // The former pen goes back to the caller, who must select it again before the new one is
    // destroyed.
    return m_pDC->SelectObject(pen);
}

void GraphicUtil::DrawLineStyled(int width, COLORREF color, int style, int x1, int y1, int x2, int y2)
{
    if (!m_pDC) return;
    // Dashed lines leave before the tests below and take their own fixed colour instead of the
    // given one.
    if (style == 1) {
        DrawDashedLine(width, x1, y1, x2, y2);
        return;
    }
    // An x of 0 at either end means there is no line to draw.
    if ((x1 == x2 && y1 == y2) || x1 == 0 || x2 == 0) return;
    CPen pen;
    CPen old = SelectStylePen(width, color, style, pen);
    m_pDC->MoveTo(x1, y1);
    m_pDC->LineTo(x2, y2);
    m_pDC->SelectObject(old);
}

void GraphicUtil::DrawDashedLine(int /*width*/, int x1, int y1, int x2, int y2)
{
    if (!m_pDC) return;
    // The dash keeps its length on paper at every zoom; the width is not used.
    DWORD dash = static_cast<DWORD>(std::max(1, MulDiv(15, LogPixelsX(), 254)));
    // At 96 dpi the dash is 6 pixels and the gap two thirds of it, 4. The lower bound of 1 keeps a
    // coarse device from getting an empty pattern.
    DWORD styles[2] = {dash, static_cast<DWORD>(std::max(1, MulDiv(static_cast<int>(dash), 2, 3)))};
    CPen pen;
    pen.ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 1, LOGBRUSH{BS_SOLID, kDashColor, 0}, 2, styles);
    CPen old = m_pDC->SelectObject(pen);
    m_pDC->MoveTo(x1, y1);
    m_pDC->LineTo(x2, y2);
    m_pDC->SelectObject(old);
}

// The first segment has three quarters of the width, the second the full width, which starts from
// the current position that the first one left.
void GraphicUtil::DrawTwoSegmentLine(int width, int x1, int y1, int x2, int y2, int x3, int y3)
{
    if (!m_pDC || x1 == 0 || x2 == 0 || x3 == 0) return;
    CPen pen1;
    int w1 = MulDiv(width, 3, 4);
    CPen old = SelectStylePen(w1, 0, 0, pen1);
    m_pDC->MoveTo(x1, y1);
    m_pDC->LineTo(x2, y2);
    CPen pen2;
    int w2 = width;
    // The returned pen is dropped on purpose: it is pen1, and old already holds the one to
    // restore.
    SelectStylePen(w2, 0, 0, pen2);
    m_pDC->LineTo(x3, y3);
    m_pDC->SelectObject(old);
}

void GraphicUtil::DrawSegmentLine(int width, CPoint a, CPoint b)
{
    if (!m_pDC) return;
    CPen old = m_pDC->SelectObject(CPen(PS_SOLID, AtLeastOne(ScaleY(width)), 0));
    m_pDC->MoveTo(a);
    m_pDC->LineTo(b);
    m_pDC->SelectObject(old);
}

void GraphicUtil::DrawScaledSegment(int width, COLORREF color, int x1, int y1, int x2, int y2)
{
    if (!m_pDC) return;
    CPen old = m_pDC->SelectObject(CPen(PS_SOLID, ScaleX(width), color));
    m_pDC->MoveTo(x1, y1);
    m_pDC->LineTo(x2, y2);
    m_pDC->SelectObject(old);
}

void GraphicUtil::DrawScaledLine(int width, COLORREF color, int x, int y, int length, bool flip)
{
    if (!m_pDC) return;
    int w = AtLeastOne(ScaleY(width));
    CPen old = m_pDC->SelectObject(CPen(PS_SOLID, w, color));
    // The pen is centred on its path, so half its width is added or taken off to keep the stroke
    // on one side of x. With w = 4 the path runs at x - 2, or x + 2 when flipped, and starts at y
    // + 2 so that the upper end stays at y.
    int lx = flip ? x + w / 2 : x - w / 2;
    m_pDC->MoveTo(lx, y + w / 2);
    m_pDC->LineTo(lx, y + length);
    m_pDC->SelectObject(old);
}

// The length is in pixels and includes the head.
void GraphicUtil::DrawArrow(int length, int x, int y)
{
    if (!m_pDC) return;
    int pw = AtLeastOne(ScaleY(25));
    CPen old = m_pDC->SelectObject(CPen(PS_SOLID, pw, 0));
    m_pDC->SelectStockObject(BLACK_BRUSH);
    int s = ScaleY(70);
    int e = MulDiv(s, 3, 2);
    int Y = y + pw;
    // With e = 6 and length 40 the shaft stops at x + 34, the notch of the head. The rear corners
    // lie at x + 28, 6 above and below, and the tip at x + 40.
    m_pDC->MoveTo(x, Y);
    m_pDC->LineTo(x + length - e, Y);
    int h = x + length - 2 * e;
    m_pDC->BeginPath();
    m_pDC->MoveTo(h + e, Y);
    m_pDC->LineTo(h, Y - e);
    m_pDC->LineTo(h + 2 * e, Y);
    m_pDC->LineTo(h, Y + e);
    m_pDC->LineTo(h + e, Y);
    m_pDC->EndPath();
    m_pDC->FillPath();
    m_pDC->SelectObject(old);
}

// --- Frames and filled shapes --------------------------------------------------------

void GraphicUtil::DrawPenLine(COLORREF color, CRect& r)
{
    // The caller's rectangle is normalised in place, even when there is no device.
    r.NormalizeRect();
    if (!m_pDC) return;
    CPen old = m_pDC->SelectObject(CPen(PS_SOLID, 1, color));
    // Four lines instead of Rectangle, so the inside is left unpainted whatever brush is selected.
    m_pDC->MoveTo(r.left, r.top);
    m_pDC->LineTo(r.right, r.top);
    m_pDC->LineTo(r.right, r.bottom);
    m_pDC->LineTo(r.left, r.bottom);
    m_pDC->LineTo(r.left, r.top);
    m_pDC->SelectObject(old);
}

// A screen aid that is left out in print. A positive margin puts the frame outside the rectangle,
// a negative one inside.
void GraphicUtil::DrawPenLines(int penStyle, COLORREF color, int margin, const CRect& r)
{
    if (!m_pDC || m_pDC->IsPrinting()) return;
    CRect g = r;
    g.InflateRect(margin, margin);
    CPen old = m_pDC->SelectObject(CPen(penStyle, 1, color));
    m_pDC->MoveTo(g.left, g.top);
    m_pDC->LineTo(g.right, g.top);
    m_pDC->LineTo(g.right, g.bottom);
    m_pDC->LineTo(g.left, g.bottom);
    m_pDC->LineTo(g.left, g.top);
    m_pDC->SelectObject(old);
}

CRect GraphicUtil::DrawFrameRect(int width, const CRect& r)
{
    if (m_pDC) {
        // The null brush keeps what is already inside the frame.
        CBrush oldBrush = m_pDC->SelectObject(CBrush::Null());
        CPen oldPen = m_pDC->SelectObject(CPen(PS_SOLID, ScaleX(10 * width), 0));
        m_pDC->Rectangle(r);
        m_pDC->SelectObject(oldPen);
        m_pDC->SelectObject(oldBrush);
    }
    // The returned rectangle is inset and then moved by half the width: 0 to 100 with width 4
    // gives 6 to 98.
    CRect out = r;
    out.DeflateRect(width, width);
    out.OffsetRect(width / 2, width / 2);
    return out;
}

CRect GraphicUtil::FillBar(int length, COLORREF color, int thickness, int mode, int x, int y)
{
    // A bar without length becomes a square of its thickness.
    if (length == 0) length = thickness;
    if (thickness == 0) thickness = 1;
    CRect r(x, y, x + thickness, y + length);
    // Mode 1 centres the bar on x: a thickness of 5 moves it left by 2.
    if (mode == 1) r.OffsetRect(-thickness / 2, 0);
    if (m_pDC) {
        CPen oldPen = m_pDC->SelectObject(CPen(PS_SOLID, 1, color));
        CBrush oldBrush = m_pDC->SelectObject(CBrush(color));
        m_pDC->Rectangle(r);
        m_pDC->SelectObject(oldBrush);
        m_pDC->SelectObject(oldPen);
    }
    return r;
}

void GraphicUtil::FillTriangle(bool down, COLORREF color, int x, int y, int halfWidth, int height)
{
    if (!m_pDC) return;
    CPen oldPen = m_pDC->SelectObject(CPen(PS_SOLID, 1, kTriangleOutline));
    CBrush oldBrush = m_pDC->SelectObject(CBrush(color));
    // (x, y) is the tip. Pointing down puts the base above it, at a smaller y.
    int base = down ? y - height : y + height;
    m_pDC->BeginPath();
    m_pDC->MoveTo(x, y);
    m_pDC->LineTo(x - halfWidth, base);
    m_pDC->LineTo(x + halfWidth, base);
    m_pDC->LineTo(x, y);
    m_pDC->EndPath();
    m_pDC->FillPath();
    m_pDC->SelectObject(oldBrush);
    m_pDC->SelectObject(oldPen);
}

void GraphicUtil::DrawScreenTriangle(COLORREF color, int x, int y)
{
    if (!m_settings || !m_pDC || m_pDC->IsPrinting() || !m_settings->systemTrackers) return;
    int s = ScaleX(75);
    FillTriangle(false, color, x, y, s, s);
}

// --- Text --------------------------------------------------------------------------

CRect DrawTextAtPoint(CDC& dc, const LOGFONT& lf, COLORREF color, UINT align, bool background, int x, int y,
                      const CString& text)
{
    CFont oldFont = dc.SelectObject(CFont(lf));
    COLORREF oldColor = dc.SetTextColor(color);
    int oldBk = dc.SetBkMode(TRANSPARENT);
    UINT oldAlign = dc.SetTextAlign(align);
    // Measured after the font is selected, as the extent belongs to the font in the context.
    CSize ext = dc.GetTextExtent(text);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    int left = x;
    // TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM, so the masked
    // field is compared as a whole instead of testing single bits.
    switch (align & TA_HMASK) {
    case TA_CENTER: left = x - ext.cx / 2; break;
    case TA_RIGHT: left = x - ext.cx; break;
    default: break;
    }
    int top = y;
    switch (align & TA_VMASK) {
    // With the baseline at y = 100, an ascent of 12 and a height of 15 the box runs from 88 to
    // 103.
    case TA_BASELINE: top = y - tm.tmAscent; break;
    case TA_BOTTOM: top = y - tm.tmHeight; break;
    default: break;
    }
    // The box is that of upright text; an escapement in the font does not turn it.
    CRect r(left, top, left + ext.cx, top + tm.tmHeight);
    if (background) dc.FillSolidRect(r, RGB(255, 255, 255));
    dc.TextOut(x, y, text);
    dc.SetTextAlign(oldAlign);
    dc.SetBkMode(oldBk);
    dc.SetTextColor(oldColor);
    dc.SelectObject(oldFont);
    return r;
}

CRect GraphicUtil::DrawAlignedText(const LOGFONT& lf, COLORREF color, UINT align, int x, int y, const CString& text)
{
    if (!m_pDC) return {};
    return DrawTextAtPoint(*m_pDC, lf, color, align, false, x, y, text);
}

CRect GraphicUtil::DrawFontText(int x, int y, const CString& text, int size, int angle, COLORREF color, UINT align)
{
    // A blank stands in for empty text, so the returned box still has the height of a line.
    CString s = text.IsEmpty() ? CString(u" ") : text;
    int hp = MulDiv(size, m_zoom, 100);
    LOGFONT lf;
    // A positive size gives a negative height, which GDI reads as character height: 12 points at
    // 96 dpi and zoom 100 is -16. A negative size such as -8 gives 11, read as cell height, so its
    // glyphs come out smaller.
    lf.lfHeight = -MulDiv(hp, LogPixelsY(), 72);
    lf.lfEscapement = lf.lfOrientation = angle;
    lf.lfWeight = FW_NORMAL;
    lf.lfQuality = 2;
    lf.lfPitchAndFamily = 0x12;
    lf.lfFaceName = CString(u"Arial");
    // Only settings with the option off force black; without settings the given colour stays.
    if (m_settings && !m_settings->colourSyntax) color = 0;
    return DrawAlignedText(lf, color, align, x, y, s);
}

CRect GraphicUtil::DrawNumber(int x, int y, int n, int size)
{
    return DrawFontText(x, y, CString::Formatted("%d", n), size, 0, 0, TA_BASELINE | TA_CENTER);
}

// Sizes are tenths of a point, hence 720 to the inch. The zoom goes into the divisor: at 200 it is
// 360, and size 100 at 96 dpi gives -27. Printing ignores the zoom.
int ScaledFontHeight(int sizeTenths, int dpiY, float zoom, bool printing)
{
    // Single precision as in the records, so that both give the same heights.
    const float z = printing ? 100.0f : zoom;
    // Written as a negation so that NaN is refused too.
    if (!(z > 0)) return 0;
    const float divisor = printing ? 720.0f : 720.0f * 100.0f / z;
    // Keeps the conversion to int defined and the divisor away from 0: a zoom above 72000 would
    // cut it to 0, and a tiny one would exceed int.
    if (!(divisor >= 1.0f && divisor < 2147483648.0f)) return 0;
    return -MulDiv(sizeTenths, dpiY, static_cast<int>(divisor));
}

// The glyph size is in tenths of a millimetre: 100 at 96 dpi and zoom 100 is 37.8 pixels, so -38.
int NotationFontHeight(double glyphSize, int dpiY, double zoom)
{
    double px = glyphSize * dpiY / 254.0 * zoom / 100.0;
    // Tested first, because clamp lets NaN through and lround has no defined result for it.
    // Infinities are caught by the clamp.
    if (std::isnan(px)) return 0;
    constexpr double kLargest = 16384;
    return -static_cast<int>(std::lround(std::clamp(px, -kLargest, kLargest)));
}

namespace {
LOGFONT LogFontAt(const TextFontSpec& f, int dpiY, int zoom, bool printing)
{
    LOGFONT lf;
    lf.lfHeight = ScaledFontHeight(f.sizeTenths, dpiY, static_cast<float>(zoom), printing);
    lf.lfWeight = f.weight;
    lf.lfItalic = f.italic;
    lf.lfUnderline = f.underline;
    lf.lfCharSet = f.charSet;
    lf.lfFaceName = f.face;
    return lf;
}
} // namespace

CRect GraphicUtil::DrawCircledText(const CString& text, int x, int y, const TextFontSpec& font)
{
    if (!m_pDC) return {};
    // The ellipse is drawn after the text and must not fill over it.
    m_pDC->SelectStockObject(NULL_BRUSH);
    CPen old = m_pDC->SelectObject(CPen(PS_SOLID, AtLeastOne(ScaleY(15)), 0));
    // The small font draws circled texts red; it stays as it was for later texts.
    bool small = m_settings && &font == &m_settings->smallFont;
    CRect r = DrawAlignedText(LogFontAt(font, LogPixelsY(), m_zoom, IsPrinting()),
                              small ? kCircledTextColor : font.color, TA_BASELINE | TA_CENTER, x, y, text);
    // A tall box is made square and then tightened: 8 by 20 gives d = 6, widens to 20 by 20 and
    // shrinks to 14 by 14. Text at least as wide as high keeps its box and gets an ellipse.
    int d = (r.Height() - r.Width()) / 2;
    if (d > 0) {
        r.InflateRect(d, 0);
        r.DeflateRect(d / 2, d / 2);
        r.NormalizeRect();
    }
    m_pDC->Ellipse(r);
    m_pDC->SelectObject(old);
    return r;
}

CRect GraphicUtil::DrawCircledNumber(BYTE n, int x, int y, int limit, int s)
{
    CString text = CString::Formatted("%d", n);
    // With s = 10 the number is centred at x + 8 if limit is below 30, otherwise at x + 18. The
    // baseline is at y + 12.
    int xx = 3 * s > limit ? x + s - s / 4 : x + 2 * s - s / 4;
    int yy = y + s + s / 5;
    if (m_settings) return DrawCircledText(text, xx, yy, m_settings->smallFont);
    // Without page settings, a small font of the defaults, red as the settings' one would draw.
    TextFontSpec small{u"Calibri", 80};
    // DrawCircledText knows the small font by its address, which this local one cannot match, so
    // the red is set here.
    small.color = kCircledTextColor;
    return DrawCircledText(text, xx, yy, small);
}

CRect GraphicUtil::DrawNotationText(const CString& face, const CString& text, int count, COLORREF color,
                                    const CRect& given)
{
    CRect r = given;
    r.NormalizeRect();
    if (!m_pDC) return r;
    // The glyph size is the rectangle's width in tenths of a millimetre.
    int glyphSize = MulDiv(r.Width(), 254, LogPixelsX());
    // An empty rectangle or face draws nothing, and the normalised rectangle is returned.
    if (glyphSize <= 0 || face.IsEmpty()) return r;
    LOGFONT lf;
    // Drawn at zoom 100: the rectangle already has the zoom in it.
    lf.lfHeight = NotationFontHeight(glyphSize, LogPixelsY(), 100);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SYMBOL_CHARSET;
    lf.lfFaceName = face;
    if (lf.lfHeight == 0) return r;
    // A negative or too large count means the whole text.
    CString s = count < 0 || count >= text.GetLength() ? text : text.Left(count);
    CFont oldFont = m_pDC->SelectObject(CFont(lf));
    COLORREF oldColor = m_pDC->SetTextColor(color);
    // DrawText expects the default left and top alignment; the caller's is put back below.
    UINT oldAlign = m_pDC->SetTextAlign(0);
    const UINT flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX;
    CRect calc = r;
    // DT_CALCRECT only measures and changes the rectangle it gets, hence the copy. The measured
    // box starts at the left edge and is centred afterwards to match the drawn text.
    m_pDC->DrawText(s, &calc, flags | DT_CALCRECT);
    CRect draw = r;
    m_pDC->DrawText(s, &draw, flags);
    m_pDC->SetTextAlign(oldAlign);
    m_pDC->SetTextColor(oldColor);
    m_pDC->SelectObject(oldFont);
    calc.OffsetRect((r.Width() - calc.Width()) / 2, 0);
    calc.bottom = r.bottom;
    return calc;
}

// The code is cut to 16 bits and drawn as a single character.
CRect GraphicUtil::DrawNotationGlyph(int character, COLORREF color, const CRect& r)
{
    return DrawNotationText(CString(u"CorvinNotation"), CString(static_cast<char16_t>(character)), 1, color, r);
}

// --- Braces and brackets ---------------------------------------------------------

CRect GraphicUtil::DrawBrace(int height, int widthFactor, int side, int x, int y)
{
    int off = ScaleX(100);
    int xb = x - off;
    int half = height / 2;
    int yC = y + half;
    int yE = yC + half;
    int w = MulDiv(off, widthFactor, 2);
    FillBraceShape(w, side, xb, yC, yE);
    int s = ScaleY(200);
    CRect r(xb - s, y, xb + s / 2, yE);
    r.NormalizeRect();
    return r;
}

void GraphicUtil::FillBraceShape(int w, int side, int x, int yC, int yE)
{
    if (!m_pDC) return;
    CBrush old = m_pDC->SelectObject(CBrush(RGB(0, 0, 0)));
    int W = std::abs(w);
    int d = std::abs((yE - yC) / 5);
    // Changing the sign of W mirrors the curves; x moves along so that the brace stays on its
    // side.
    if (side == 0) {
        x -= W;
        W = -W;
    }
    int t6 = MulDiv(6, LogPixelsY(), 254);
    // The return curve has its control points moved sideways by e, which gives the arm its body
    // while both curves still meet at the tip and the middle.
    int e = (w - t6) / 3;
    // One arm from the middle to yEnd and back. For yC = 100 and yE = 150, d is 10 and the control
    // points lie 5 and 45 from the middle; sign -1 mirrors them upward.
    auto half = [&](int sign, int yEnd) {
        CPoint pts[6] = {
            {x - W, yC + sign * (d / 2)},
            {x + W / 2, yC + sign * (d / 2 + 4 * d)},
            {x - W, yEnd},
            {x + W / 2 + e, yC + sign * (d / 2 + 4 * d)},
            {x - W + e, yC + sign * (d / 2)},
            {x, yC},
        };
        m_pDC->BeginPath();
        m_pDC->MoveTo(x, yC);
        m_pDC->PolyBezierTo(pts, 6);
        m_pDC->EndPath();
        m_pDC->FillPath();
    };
    half(1, yE);
    // The end of the upper arm is the lower one reflected at the middle: 50 for the values above.
    half(-1, 2 * yC - yE);
    m_pDC->SelectObject(old);
}

// Two hooks joined by an upright bar. The bar takes its position from the rectangles the hooks
// return, so they are computed even without a device.
CRect GraphicUtil::DrawBracket(bool small, int height, int sp, int side, int x, int y)
{
    CBrush oldBrush;
    CPen oldPen;
    if (m_pDC) {
        oldBrush = m_pDC->GetCurrentBrush();
        oldPen = m_pDC->GetCurrentPen();
        m_pDC->SelectStockObject(BLACK_BRUSH);
        m_pDC->SelectStockObject(BLACK_PEN);
    }
    int u = ScaleY(8 * sp);
    x -= u;
    int hw = 2 * u * (small ? 4 : 5);
    if (side) hw = -hw;
    // For u = 2 the hook is 20 wide and 17 high, or 16 and 13 when small; the bar is 3 thick.
    int hh = MulDiv(small ? 20 : 25, u, 3);
    int xb = x + hw / 2;
    CRect top = DrawBracketHook(small, xb, y, hw, hh);
    // The negative height turns the same hook downward for the lower end.
    CRect bottom = DrawBracketHook(small, xb, y + height, hw, -hh);
    CRect bar;
    bar.left = bottom.left;
    bar.right = side ? bar.left - MulDiv(u, 3, 2) : bar.left + MulDiv(u, 3, 2);
    bar.top = top.bottom;
    bar.bottom = bottom.bottom;
    // A bar to the left, or one with its ends exchanged, has its edges swapped here, and FillRect
    // needs them in order.
    bar.NormalizeRect();
    if (m_pDC) {
        m_pDC->FillRect(bar, CBrush(RGB(0, 0, 0)));
        m_pDC->SelectObject(oldPen);
        m_pDC->SelectObject(oldBrush);
    }
    bar.InflateRect(u, u);
    return bar;
}

CRect GraphicUtil::DrawBracketHook(bool small, int x, int y, int w, int h)
{
    // Left unnormalised: a negative w or h swaps edges, and the formulas below then draw the
    // mirrored hook.
    CRect r(x, y - h, x + w, y);
    int left = r.left, top = r.top, right = r.right, bottom = r.bottom;
    // With w = 70 and h = 30 the hook starts 10 thick at its foot and ends 10 wide at its tip; a
    // small one starts 15 thick.
    int right2 = right - (right - left) / 7;
    int bottom2 = bottom - MulDiv(h, 1, small ? 2 : 3);
    if (m_pDC) {
        m_pDC->BeginPath();
        m_pDC->MoveTo(left, bottom);
        CPoint b1[3] = {{left, bottom}, {right, bottom}, {right, top}};
        m_pDC->PolyBezierTo(b1, 3);
        m_pDC->LineTo(right2, top);
        CPoint b2[3] = {{right2, top}, {right2, bottom2}, {left, bottom2}};
        m_pDC->PolyBezierTo(b2, 3);
        m_pDC->LineTo(x, y);
        m_pDC->EndPath();
        m_pDC->FillPath();
    }
    // The small hook gets a block beside the bar. For h = 30 the block and the returned rectangle
    // both move down by 15, so the bar in DrawBracket begins level with the block's end.
    if (small) {
        r.OffsetRect(-MulDiv(right2 - left, 2, 3), bottom2 - top);
        int d = (bottom - top) / 2;
        if (m_pDC) m_pDC->Rectangle(left, top + d, right2, bottom + d);
    }
    return r;
}

// The bar and its hook are filled as two rectangles, the hook twice as thick. The result is the
// hook's square inset by that thickness and does not depend on the length.
CRect GraphicUtil::FillThickSegment(int length, int thickness, bool hookAtTop, bool hookLeft, int x, int y, int hook)
{
    if (m_pDC) m_pDC->SaveDC();
    CBrush black(RGB(0, 0, 0));
    CRect bar(x, y, x + ScaleY(5 * thickness), y + length);
    bar.NormalizeRect();
    int t = ScaleY(10 * thickness);
    int yh = hookAtTop ? y : y + length;
    CRect h(x, yh, x + hook, yh + t);
    h.NormalizeRect();
    if (hookLeft) h.OffsetRect(-hook, 0);
    if (m_pDC) {
        m_pDC->SelectObject(black);
        m_pDC->FillRect(bar, black);
        m_pDC->FillRect(h, black);
        // Puts the former brush back while black still exists, as a brush must not be deleted
        // while selected.
        m_pDC->RestoreDC(-1);
    }
    CRect out(x, y, x + hook, y + std::abs(hook));
    if (hookLeft) out.OffsetRect(-hook, 0);
    out.DeflateRect(std::abs(t), std::abs(t));
    return out;
}

// An upright stroke with an arm at each end. With side set the stroke stands at the right ends of
// the arms and the lower arm lies within the length, otherwise just below it.
CRect GraphicUtil::FillSegmentShape(int length, int thickness, int side, int x, int y)
{
    int th = ScaleX(10 * thickness);
    int hk = ScaleX(150);
    int sx = side ? x + hk : x;
    FillPenShape(0, SegmentFrame(sx, y, sx, y + length), th / 2, false);
    FillPenShape(0, SegmentFrame(x, y, x + hk, y), th, true);
    int by = side ? y + length - th : y + length;
    FillPenShape(0, SegmentFrame(x, by, x + hk, by), th, true);
    // Built upside down, from the lower end upward, and put in order by the normalising below.
    CRect r(x, y + length, x + hk, y + length - hk);
    r.OffsetRect(side ? -1 - th : th + 1, -1 - th);
    r.NormalizeRect();
    return r;
}

// --- Curves --------------------------------------------------------------------------

void GraphicUtil::DrawLigature(bool openEnds, int h, COLORREF color, int x1, int y1, int x2, int y2)
{
    if (!m_pDC) return;
    // Without drawing settings colour syntax counts as off.
    if (!m_settings || !m_settings->colourSyntax) color = 0;
    CLigature lig(h, color, x1, y1, x2, y2);
    // The thickness is added to the height because DrawFilledCurve takes it off for the inner arc:
    // on a level chord h = 10 and t = 6 give 16 outside and 10 inside.
    int t = h != 0 ? ScaleY(40) : ScaleY(25);
    int h2 = h >= 0 ? h + t : h - t;
    lig.m_gu = this;
    lig.m_openEnds = openEnds ? 1 : 0;
    lig.m_endWidth = t / 3;
    lig.m_thickness = t;
    lig.m_spread = openEnds ? 0 : -10;
    SegmentFrame chord(x1, y1, x2, y2);
    ComputeSegment(chord);
    // A vertical chord is the limit of a steep one; a chord of no length has no slope.
    double slope = chord.dx != 0   ? static_cast<double>(chord.dy) / chord.dx
                   : chord.dy != 0 ? std::copysign(HUGE_VAL, chord.dy)
                                   : 0.0;
    // A sloping chord gets a taller curve: at 45 degrees h2 = 20 adds 14, and a vertical chord
    // doubles the height.
    int m = RoundHalfAway(std::sin(-std::atan(slope)) * h2);
    lig.m_height = h2 > 0 ? h2 + std::abs(m) : h2 - std::abs(m);
    lig.Draw(x1, y1, x2, y2);
}

void GraphicUtil::DrawTupletArc(int h, int n, int firstFlags, int lastFlags, int x1, int y1, int x2, int y2)
{
    if (!m_pDC) return;
    // Both ends move in by a third of the height. With h = -32, 0 to 200 becomes 10 to 190, still
    // wider than 128, so each end moves in 16 more. From 0 to 120 only 100 is left and the height
    // drops to -24 instead.
    int a = std::abs(h / 3);
    x1 += a;
    x2 -= a;
    if (x2 - x1 > 4 * std::abs(h)) {
        x1 += std::abs(h / 2);
        x2 -= std::abs(h / 2);
    } else {
        h = MulDiv(h, 3, 4);
    }
    int t = ScaleY(40);
    CLigature lig(MulDiv(h, 2, 3), 0, x1, y1, x2, y2);
    lig.m_gu = this;
    lig.m_thickness = t;
    lig.m_endWidth = MulDiv(t, 1, 2);
    lig.m_spread = -15;
    CString label = CString::Formatted("%d", n);
    // The first note's flag wins if both are set. The two cases mirror each other: the dot changes
    // sides and shift and tilt change sign.
    if (firstFlags & 0x08) {
        label = CString::Formatted(".%d", n);
        lig.m_shift = -10;
        lig.m_tilt = 30;
    } else if (lastFlags & 0x08) {
        label = CString::Formatted("%d.", n);
        lig.m_shift = 10;
        lig.m_tilt = -30;
    }
    lig.Draw(x1, y1, x2, y2);
    DrawFontText(x1 + (x2 - x1) / 2, y1 + h / 2 - 3 * t, label, -8, 0, 0, TA_BOTTOM | TA_CENTER);
}

void GraphicUtil::DrawTupletBracket(int h, int n, bool noNumber, int x1, int y1, int x2, int y2)
{
    if (!m_pDC) return;
    int w = AtLeastOne(ScaleY(20));
    CPen old = m_pDC->SelectObject(CPen(PS_SOLID, w, 0));
    int xa = x1 - w / 2 - w;
    int xb = x2 - w / 2;
    // The pen is centred on the path, so the points are set back from the notes by parts of its
    // width. A positive h makes both hooks point down.
    CPoint pts[4] = {{xa, y1 + h}, {xa, y1}, {xb, y2}, {xb, y2 + h}};
    m_pDC->Polyline(pts, 4);
    int nx = xa + (xb - xa) / 2;
    // The number goes on the side away from the hooks: h = 12 puts its baseline 4 above the line's
    // middle, h = -12 puts it 28 below.
    int ny = y1 + (y2 - y1) / 2 - (h < 0 ? MulDiv(h, 7, 3) : MulDiv(h, 1, 3));
    if (!noNumber) DrawNumber(nx, ny, n, -8);
    m_pDC->SelectObject(old);
}

CRect GraphicUtil::DrawCurve(int a, int div, int x1, int y1, int x2, int y2, double angle, int h)
{
    CRect result(x1, y1, x2, y1 + h);
    if (!m_pDC) return result;
    CCurvicule c(this, true);
    c.m_height = a;
    c.m_thickness = h;
    c.m_endWidth = h / 4;
    c.SetColor(0);
    c.m_frame.SetPoints({x1, y1}, {x2, y2});
    c.ComputeEndOffset();
    // Turns the chord around its start and keeps the exact angle, which DrawWavyLine uses for its
    // direction.
    c.m_frame.Rotate(angle);
    // Counted along x before the turn: 100 with div 12 gives 8 waves, which then share the whole
    // length. Fewer than one wave draws nothing.
    int count = div != 0 ? (x2 - x1) / div : 0;
    c.DrawWavyLine(c.m_frame, count, h / 4);
    return result;
}

CRect GraphicUtil::DrawArcScaled(int h, int len, bool enlarge, int w, int x, int y)
{
    if (enlarge) h = MulDiv(h, 13, 11);
    int H = ScaleY(h);
    int e = (6 * w) / 4;
    if (enlarge) e = -e;
    // The run is laid along x, where DrawCurve counts its waves, and turned by about a quarter
    // circle to point down. With w = 4 and len = 120 that makes 10 waves of height 6.
    DrawCurve(e, 2 * ((6 * w) / 4), x, y, x + len, y, 1.57, -H);
    return CRect(x, y, x - H, y + len);
}

// On a downward chord the normal points left, so a positive bow bulges left, and the returned
// rectangle has its right edge at x - bow, left of x.
CRect GraphicUtil::DrawCurveAlongSegment(int t, int length, int side, int x, int y)
{
    int bow = ScaleX(250);
    if (side) bow = -bow;
    int th = ScaleX(10 * t);
    if (m_pDC) {
        CCurvicule c(this, false);
        c.m_endWidth = th / 2;
        c.m_thickness = th;
        c.m_spread = -20;
        c.m_height = bow;
        c.SetColor(0);
        c.m_frame.SetPoints({x, y}, {x, y + length});
        c.ComputeEndOffset();
        c.Draw(x, y, x, y + length);
    }
    return CRect(x, y, x - bow, y + length);
}

// Both ends are widened by the same axis-parallel offset, so a slanted stroke becomes a
// parallelogram. The flag names the direction of thickening: level strokes pass true.
void GraphicUtil::FillPenShape(COLORREF color, const SegmentFrame& f, int thickness, bool vertical)
{
    if (!m_pDC) return;
    CBrush oldBrush = m_pDC->SelectObject(CBrush(color));
    CPen oldPen = m_pDC->SelectObject(CPen(PS_SOLID, 1, color));
    CSize o = vertical ? CSize(0, thickness) : CSize(thickness, 0);
    CPoint pts[4] = {f.P1(), f.P1() + o, f.P2() + o, f.P2()};
    m_pDC->Polygon(pts, 4);
    m_pDC->SelectObject(oldPen);
    m_pDC->SelectObject(oldBrush);
}

// Needs three points and starts at the current position, which the caller must have set.
void GraphicUtil::DrawBezierPolyline(const CPoint* pts, COLORREF color)
{
    if (!m_pDC || !pts) return;
    CPen old = m_pDC->SelectObject(CPen(PS_SOLID, 2, color));
    m_pDC->PolyBezierTo(pts, 3);
    m_pDC->SelectObject(old);
}

// Uses the pen that is selected and leaves the current position at the end of the line.
void GraphicUtil::DrawStraight(const SegmentFrame& f)
{
    if (!m_pDC) return;
    m_pDC->MoveTo(f.P1());
    m_pDC->LineTo(f.P2());
}
