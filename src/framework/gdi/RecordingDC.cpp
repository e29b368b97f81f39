/*
 * Writes each drawing call as one line of text and answers measuring calls by arithmetic on the
 * font record, so results do not depend on installed fonts or a real device. The Do methods format
 * their geometry with the small helpers, append the current pen, brush or text state where it
 * matters, and add the line to the log in call order. The two Virtual functions hold the device
 * and text measures apart from the class, so that another context can share them.
 */
#include "framework/gdi/RecordingDC.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
std::string Pt(CPoint p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y);
}
std::string Rc(const CRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}
// Each point brings its own leading space, so callers join the result directly to the operation's
// name.
std::string Pts(const std::vector<CPoint>& pts)
{
    std::string s;
    for (const auto& p : pts) s += " " + Pt(p);
    return s;
}
} // namespace

std::string ColorText(COLORREF c)
{
    // Exactly a hash, six digits and the terminator. A COLORREF keeps red in its low byte, so
    // 0x0000FF comes out as #FF0000.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return buf;
}

CRecordingDC::CRecordingDC(int dpiX, int dpiY, bool printing, CSize pixels)
    : m_dpiX(dpiX), m_dpiY(dpiY), m_printing(printing), m_pixels(pixels)
{
}

int VirtualDeviceCaps(int index, int dpiX, int dpiY, CSize pixels)
{
    switch (index) {
    case LOGPIXELSX: return dpiX;
    case LOGPIXELSY: return dpiY;
    case HORZRES:
    case PHYSICALWIDTH: return pixels.cx;
    case VERTRES:
    case PHYSICALHEIGHT: return pixels.cy;
    // Size in whole millimetres, rounded down: 2000 pixels at 96 dpi are 508000 / 960 = 529. A
    // resolution of 0 gives 0 instead of a division by zero.
    case HORZSIZE: return dpiX ? pixels.cx * 254 / (dpiX * 10) : 0;
    case VERTSIZE: return dpiY ? pixels.cy * 254 / (dpiY * 10) : 0;
    case BITSPIXEL: return 32;
    default: return 0;
    }
}

int CRecordingDC::GetDeviceCaps(int index) const
{
    return VirtualDeviceCaps(index, m_dpiX, m_dpiY, m_pixels);
}

std::string CRecordingDC::Joined() const
{
    std::string s;
    for (const auto& l : m_log) s += l + "\n";
    return s;
}

void CRecordingDC::BeginGroup(const DrawGroup& group)
{
    Add(std::string("BeginGroup ") + group.kind + " " + std::to_string(group.index));
}

namespace {

// Heights as a stored font record may give them, bounded as a device's fonts are.
int VirtualHeight(LONG height)
{
    // Widened before abs because the lowest 32-bit value has no positive counterpart in 32 bits.
    // The sign is dropped and the result stops at 65536.
    return static_cast<int>(std::min<std::int64_t>(std::abs(static_cast<std::int64_t>(height)), 1 << 16));
}

} // namespace

int CRecordingDC::CharWidth(const LOGFONT& lf)
{
    // Half the height, rounded up: a height of -13 gives 7, and 0 gives 0.
    return (VirtualHeight(lf.lfHeight) + 1) / 2;
}

std::string CRecordingDC::PenText() const
{
    const CPen& p = CurrentState().pen;
    return "pen(" + std::to_string(p.Flags()) + "," + std::to_string(p.Width()) + "," + ColorText(p.Color()) + ")";
}

std::string CRecordingDC::BrushText() const
{
    const CBrush& b = CurrentState().brush;
    if (b.IsNull()) return "brush(null)";
    return "brush(" + std::to_string(b.Style()) + "," + ColorText(b.Color()) + ")";
}

void CRecordingDC::DoPolyline(const std::vector<CPoint>& pts)
{
    Add("Polyline" + Pts(pts) + " " + PenText());
}
void CRecordingDC::DoPolygon(const std::vector<CPoint>& pts)
{
    Add("Polygon" + Pts(pts) + " " + PenText() + " " + BrushText());
}
void CRecordingDC::DoRectangle(const CRect& r)
{
    Add("Rectangle " + Rc(r) + " " + PenText() + " " + BrushText());
}
void CRecordingDC::DoEllipse(const CRect& r)
{
    Add("Ellipse " + Rc(r) + " " + PenText() + " " + BrushText());
}
void CRecordingDC::DoFillRect(const CRect& r, const CBrush& brush)
{
    // Takes the colour of the brush passed in, not of the one selected in the context, and leaves
    // out the pen since no border is drawn.
    Add("FillRect " + Rc(r) + " " + ColorText(brush.Color()));
}
void CRecordingDC::DoInvertRect(const CRect& r)
{
    Add("InvertRect " + Rc(r));
}
void CRecordingDC::DoSetPixel(int x, int y, COLORREF c)
{
    Add("SetPixel " + Pt({x, y}) + " " + ColorText(c));
}

void CRecordingDC::DoPath(const CPathData& path, bool fill, bool stroke)
{
    std::string s = fill && stroke ? "StrokeAndFillPath" : fill ? "FillPath" : "StrokePath";
    // Each element holds one point, so each BezierTo element logs a C with a single point.
    const auto& el = path.Elements();
    for (size_t i = 0; i < el.size(); ++i) {
        switch (el[i].op) {
        case CPathData::Op::MoveTo: s += " M" + Pt(el[i].pt); break;
        case CPathData::Op::LineTo: s += " L" + Pt(el[i].pt); break;
        case CPathData::Op::BezierTo: s += " C" + Pt(el[i].pt); break;
        case CPathData::Op::Close: s += " Z"; break;
        }
    }
    if (stroke) s += " " + PenText();
    if (fill) s += " " + BrushText();
    Add(s);
}

void CRecordingDC::DoTextOut(CPoint ref, const CString& text, const LOGFONT& font)
{
    char align[16];
    std::snprintf(align, sizeof align, "%u", CurrentState().textAlign);
    // The height is logged as requested, sign included, not as bounded for measuring.
    Add("TextOut " + Pt(ref) + " \"" + text.ToUtf8() + "\" font(" + font.lfFaceName.ToUtf8() + "," +
        std::to_string(font.lfHeight) + "," + std::to_string(font.lfWeight) + "," + std::to_string(font.lfEscapement) +
        ") align " + align + " " + ColorText(CurrentState().textColor));
}

CSize CRecordingDC::DoGetTextExtent(const CString& text, const LOGFONT& font) const
{
    TEXTMETRIC tm;
    DoGetTextMetrics(font, &tm);
    // Multiplied in 64 bits: at the largest width of 32768 a text of 65536 characters already
    // passes INT_MAX, where the result is held.
    const std::int64_t width = std::int64_t(CharWidth(font)) * text.GetLength();
    return {static_cast<int>(std::min<std::int64_t>(width, INT_MAX)), tm.tmHeight};
}

void VirtualTextMetrics(const LOGFONT& font, TEXTMETRIC* tm)
{
    const int h = VirtualHeight(font.lfHeight);
    *tm = TEXTMETRIC();
    // A positive request is the cell height; a negative one the em.
    tm->tmAscent = font.lfHeight > 0 ? h * 4 / 5 : h;
    // For a cell height the descent is what the ascent leaves, so rounding loses nothing: 13 gives
    // 10 and 3. For an em of -13 the ascent is 13, the descent 3 and the total height 16.
    tm->tmDescent = font.lfHeight > 0 ? h - tm->tmAscent : h / 4;
    tm->tmHeight = tm->tmAscent + tm->tmDescent;
    tm->tmAveCharWidth = CRecordingDC::CharWidth(font);
    tm->tmMaxCharWidth = CRecordingDC::CharWidth(font) * 2;
    tm->tmWeight = font.lfWeight;
}

void CRecordingDC::DoGetTextMetrics(const LOGFONT& font, TEXTMETRIC* tm) const
{
    VirtualTextMetrics(font, tm);
}

void CRecordingDC::DoStretchPixels(const CRect& dst, const CPixelView& pixels, const CRect& src, DWORD rop,
                                   std::optional<COLORREF> transparent)
{
    char r[16];
    std::snprintf(r, sizeof r, "%08X", rop);
    // Only the bitmap's dimensions are logged, so two pictures of equal size leave the same line.
    // The operation code is eight hexadecimal digits, 00CC0020 for SRCCOPY.
    Add("StretchPixels " + Rc(dst) + " from " + std::to_string(pixels.width) + "x" + std::to_string(pixels.height) +
        " " + Rc(src) + " rop " + r + (transparent ? " transparent " + ColorText(*transparent) : ""));
}
