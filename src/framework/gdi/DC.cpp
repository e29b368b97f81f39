/*
 * Offers the drawing calls of a Windows device context and reduces them to a few Do hooks that a
 * derived context implements. Lines and shapes check their input and then either extend the open
 * path or go straight to a hook, in logical coordinates. Mapping, clip, position and selected
 * objects live in m_state, so SaveDC and RestoreDC copy them as one; changes of mapping or clip
 * are reported through OnStateChanged. A path runs from BeginPath to EndPath and is then used up
 * by one fill or stroke call. Text in a music font is resolved sign by sign, other text goes to
 * the text hooks.
 */
#include "framework/gdi/DC.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "framework/core/MulDiv.h"

#include "framework/gdi/GlyphService.h"

namespace {

// An index not listed gives the black pen, and in StockBrush the white brush.
CPen StockPen(int index)
{
    switch (index) {
    case WHITE_PEN: return CPen(PS_SOLID, 1, RGB(255, 255, 255));
    case NULL_PEN: return CPen(PS_NULL, 1, 0);
    default: return CPen(PS_SOLID, 1, 0);
    }
}

CBrush StockBrush(int index)
{
    switch (index) {
    case LTGRAY_BRUSH: return CBrush(RGB(192, 192, 192));
    case GRAY_BRUSH: return CBrush(RGB(128, 128, 128));
    case DKGRAY_BRUSH: return CBrush(RGB(64, 64, 64));
    case BLACK_BRUSH: return CBrush(RGB(0, 0, 0));
    case NULL_BRUSH: return CBrush::Null();
    default: return CBrush(RGB(255, 255, 255));
    }
}

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int RoundToInt(double v)
{
    return static_cast<int>(std::lround(v));
}

} // namespace

CDC::CDC() = default;
CDC::~CDC() = default;

// The old object is returned by value, so a caller restores it by selecting it again; the same
// holds for brushes and fonts.
CPen CDC::SelectObject(const CPen& pen)
{
    CPen old = m_state.pen;
    m_state.pen = pen;
    return old;
}

CBrush CDC::SelectObject(const CBrush& brush)
{
    CBrush old = m_state.brush;
    m_state.brush = brush;
    return old;
}

CFont CDC::SelectObject(const CFont& font)
{
    CFont old = m_state.font;
    m_state.font = font;
    return old;
}

void CDC::SelectStockObject(int index)
{
    // The two tests rely on the stock indexes being in order, brushes first and pens after them.
    // Whatever is left selects the default font.
    if (index >= WHITE_BRUSH && index <= NULL_BRUSH)
        m_state.brush = StockBrush(index);
    else if (index >= WHITE_PEN && index <= NULL_PEN)
        m_state.pen = StockPen(index);
    else {
        LOGFONT lf;
        // Eight points in device pixels: at 144 dpi this gives -16, negative because it asks for a
        // character height and not a cell height.
        lf.lfHeight = -MulDiv(8, GetDeviceCaps(LOGPIXELSY), 72);
        lf.lfFaceName = CString("MS Sans Serif");
        m_state.font = CFont(lf);
    }
}

COLORREF CDC::SetTextColor(COLORREF c)
{
    return std::exchange(m_state.textColor, c);
}
COLORREF CDC::SetBkColor(COLORREF c)
{
    return std::exchange(m_state.bkColor, c);
}
int CDC::SetBkMode(int mode)
{
    return std::exchange(m_state.bkMode, mode);
}
UINT CDC::SetTextAlign(UINT flags)
{
    return std::exchange(m_state.textAlign, flags);
}
int CDC::SetPolyFillMode(int mode)
{
    return std::exchange(m_state.fillMode, mode);
}
int CDC::SetROP2(int mode)
{
    return std::exchange(m_state.rop2, mode);
}

int CDC::SaveDC()
{
    m_saved.push_back(m_state);
    // The number returned is the depth of the stack, which RestoreDC takes back, counting from 1.
    return static_cast<int>(m_saved.size());
}

bool CDC::RestoreDC(int saved)
{
    int n = static_cast<int>(m_saved.size());
    // Negative numbers count back from the newest. With three states saved, -1 gives index 2 and 1
    // gives index 0; zero gives -1 and is refused.
    int index = saved < 0 ? n + saved : saved - 1;
    if (index < 0 || index >= n) return false;
    m_state = m_saved[index];
    // The restored state and all saved after it are dropped, so it must be copied first. The path
    // is not part of the state and stays as it is.
    m_saved.resize(index);
    OnStateChanged();
    return true;
}

// --- Mapping ---------------------------------------------------------------

int CDC::SetMapMode(int mode)
{
    int old = m_state.mapMode;
    m_state.mapMode = mode;
    int dx = GetDeviceCaps(LOGPIXELSX), dy = GetDeviceCaps(LOGPIXELSY);
    // A fixed number of units to the inch over the device's dots to the inch. The negative height
    // makes y grow upwards: in MM_LOMETRIC at 96 dpi, y 254 lands 96 pixels above the origin.
    auto metric = [&](int perInch) {
        m_state.windowExt = CSize(perInch, perInch);
        m_state.viewportExt = CSize(dx, -dy);
    };
    switch (mode) {
    case MM_LOMETRIC: metric(254); break;
    case MM_HIMETRIC: metric(2540); break;
    case MM_LOENGLISH: metric(100); break;
    case MM_HIENGLISH: metric(1000); break;
    case MM_TWIPS: metric(1440); break;
    // These two keep the extents in force until the caller sets others.
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC: break;
    // Any mode not listed becomes MM_TEXT, one unit to the pixel.
    default:
        m_state.mapMode = MM_TEXT;
        m_state.windowExt = m_state.viewportExt = CSize(1, 1);
        break;
    }
    OnStateChanged();
    return old;
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    CPoint old = m_state.windowOrg;
    m_state.windowOrg = CPoint(x, y);
    OnStateChanged();
    return old;
}

CSize CDC::SetExtent(CSize& extent, int cx, int cy)
{
    CSize old = extent;
    // Extents can be set only in the two free modes; elsewhere the mode fixes them. Zero is
    // refused because GetTransform divides by the window extent and DPtoLP by the scale. The old
    // extent is returned either way.
    if ((m_state.mapMode == MM_ISOTROPIC || m_state.mapMode == MM_ANISOTROPIC) && cx != 0 && cy != 0) {
        extent = CSize(cx, cy);
        OnStateChanged();
    }
    return old;
}

CSize CDC::SetWindowExt(int cx, int cy)
{
    return SetExtent(m_state.windowExt, cx, cy);
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    CPoint old = m_state.viewportOrg;
    m_state.viewportOrg = CPoint(x, y);
    OnStateChanged();
    return old;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    CPoint old = m_state.viewportOrg;
    m_state.viewportOrg.Offset(dx, dy);
    OnStateChanged();
    return old;
}

CSize CDC::SetViewportExt(int cx, int cy)
{
    return SetExtent(m_state.viewportExt, cx, cy);
}

// The mapping in the form device = logical * scale + offset, worked out afresh from the state at
// each call.
CDC::Transform CDC::GetTransform() const
{
    const State& s = m_state;
    Transform t;
    if (s.mapMode != MM_TEXT && s.windowExt.cx != 0 && s.windowExt.cy != 0) {
        t.sx = static_cast<double>(s.viewportExt.cx) / s.windowExt.cx;
        t.sy = static_cast<double>(s.viewportExt.cy) / s.windowExt.cy;
        // Scales of 2 and -3 become 2 and -2, so shapes keep their proportions while y still runs
        // upwards.
        if (s.mapMode == MM_ISOTROPIC) {
            // One scale for both axes: the smaller, signs kept.
            double m = std::min(std::fabs(t.sx), std::fabs(t.sy));
            t.sx = std::copysign(m, t.sx);
            t.sy = std::copysign(m, t.sy);
        }
    }
    // Chosen so that the window origin lands on the viewport origin. With window origin 100,
    // viewport origin 0 and scale 2, the offset is -200 and x 150 becomes 100.
    t.dx = s.viewportOrg.x - s.windowOrg.x * t.sx;
    t.dy = s.viewportOrg.y - s.windowOrg.y * t.sy;
    return t;
}

void CDC::LPtoDP(CPoint* pts, int count) const
{
    Transform t = GetTransform();
    for (int i = 0; i < count; ++i)
        pts[i] = CPoint(RoundToInt(pts[i].x * t.sx + t.dx), RoundToInt(pts[i].y * t.sy + t.dy));
}

void CDC::LPtoDP(CRect* r) const
{
    // Only the two corners are converted. A mapping that flips an axis can leave top below bottom,
    // so callers that need an ordered box normalise it.
    CPoint p[2] = {r->TopLeft(), r->BottomRight()};
    LPtoDP(p, 2);
    *r = CRect(p[0], p[1]);
}

void CDC::DPtoLP(CPoint* pts, int count) const
{
    Transform t = GetTransform();
    // A zero scale cannot be undone, so the points stay as they were.
    if (t.sx == 0 || t.sy == 0) return;
    for (int i = 0; i < count; ++i)
        pts[i] = CPoint(RoundToInt((pts[i].x - t.dx) / t.sx), RoundToInt((pts[i].y - t.dy) / t.sy));
}

void CDC::DPtoLP(CRect* r) const
{
    CPoint p[2] = {r->TopLeft(), r->BottomRight()};
    DPtoLP(p, 2);
    *r = CRect(p[0], p[1]);
}

// --- Clipping --------------------------------------------------------------

namespace {
// A clip is always a single rectangle here, so empty and simple are the only answers needed.
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
} // namespace

int CDC::IntersectClipRect(int l, int t, int r, int b)
{
    // The clip is kept in device units, so a later change of mapping leaves it on the same pixels.
    CRect dev(l, t, r, b);
    LPtoDP(&dev);
    dev.NormalizeRect();
    if (m_state.clip) {
        CRect out;
        out.IntersectRect(*m_state.clip, dev);
        // An empty overlap is stored as an empty clip, which is not the same as no clip at all.
        m_state.clip = out;
    } else {
        m_state.clip = dev;
    }
    OnStateChanged();
    return m_state.clip->IsRectEmpty() ? NULLREGION : SIMPLEREGION;
}

int CDC::SelectClipRect(const CRect* r)
{
    // Null lifts the clip; a rectangle replaces it, where IntersectClipRect can only narrow it.
    if (!r) {
        m_state.clip.reset();
    } else {
        CRect dev = *r;
        LPtoDP(&dev);
        dev.NormalizeRect();
        m_state.clip = dev;
    }
    OnStateChanged();
    return m_state.clip && m_state.clip->IsRectEmpty() ? NULLREGION : SIMPLEREGION;
}

int CDC::GetClipBox(CRect* r) const
{
    // Without a clip the whole device surface counts. The box goes back in logical units and is
    // put in order again, as the mapping may flip it.
    CRect dev = m_state.clip ? *m_state.clip : CRect(0, 0, GetDeviceCaps(HORZRES), GetDeviceCaps(VERTRES));
    DPtoLP(&dev);
    dev.NormalizeRect();
    if (r) *r = dev;
    return dev.IsRectEmpty() ? NULLREGION : SIMPLEREGION;
}

// --- Lines and shapes --------------------------------------------------------

CPoint CDC::MoveTo(int x, int y)
{
    CPoint old = m_state.pos;
    m_state.pos = CPoint(x, y);
    if (m_pathOpen) m_path.MoveTo(m_state.pos);
    return old;
}

bool CDC::LineTo(int x, int y)
{
    CPoint from = m_state.pos;
    m_state.pos = CPoint(x, y);
    if (m_pathOpen) {
        // A path that begins with a line starts at the current position, as no MoveTo has placed a
        // start yet.
        if (m_path.IsEmpty()) m_path.MoveTo(from);
        m_path.LineTo(m_state.pos);
    } else {
        DoPolyline({from, m_state.pos});
    }
    return true;
}

namespace {

// Lines to pts[1..] and Bezier segments of three points each, as a path takes them.
void AddLines(CPathData& path, const std::vector<CPoint>& pts)
{
    // The first point is skipped because the callers have already placed it.
    for (size_t i = 1; i < pts.size(); ++i) path.LineTo(pts[i]);
}

void AddBeziers(CPathData& path, const CPoint* pts, int count)
{
    // Takes whole triples only: of seven points, two segments are made and the last point is left.
    for (int i = 0; i + 2 < count; i += 3) path.BezierTo(pts[i], pts[i + 1], pts[i + 2]);
}

} // namespace

bool CDC::Polyline(const CPoint* pts, int count)
{
    if (!pts || count < 2) return false;
    std::vector<CPoint> v(pts, pts + count);
    if (m_pathOpen) {
        // Starts a figure of its own and leaves the current position alone, unlike PolylineTo.
        m_path.MoveTo(v[0]);
        AddLines(m_path, v);
    } else {
        DoPolyline(v);
    }
    return true;
}

bool CDC::PolylineTo(const CPoint* pts, int count)
{
    if (!pts || count < 1) return false;
    std::vector<CPoint> v;
    // The current position becomes the first point, and must be copied before the next lines move
    // it.
    v.push_back(m_state.pos);
    v.insert(v.end(), pts, pts + count);
    m_state.pos = pts[count - 1];
    if (m_pathOpen) {
        if (m_path.IsEmpty()) m_path.MoveTo(v[0]);
        AddLines(m_path, v);
    } else {
        DoPolyline(v);
    }
    return true;
}

bool CDC::PolyBezierTo(const CPoint* pts, int count)
{
    // Each segment takes two control points and an end point; the start is the current position.
    if (!pts || count < 3 || count % 3 != 0) return false;
    if (m_pathOpen) {
        if (m_path.IsEmpty()) m_path.MoveTo(m_state.pos);
        AddBeziers(m_path, pts, count);
    } else {
        // With no path open, a temporary one carries the curve to the hook, stroked and not
        // filled.
        CPathData p;
        p.MoveTo(m_state.pos);
        AddBeziers(p, pts, count);
        DoPath(p, false, true);
    }
    // Moved only now, since the code above still needs the old position as the start.
    m_state.pos = pts[count - 1];
    return true;
}

bool CDC::PolyBezier(const CPoint* pts, int count)
{
    // One start point and three for each segment, so 4, 7, 10 and so on.
    if (!pts || count < 4 || (count - 1) % 3 != 0) return false;
    if (m_pathOpen) {
        m_path.MoveTo(pts[0]);
        AddBeziers(m_path, pts + 1, count - 1);
    } else {
        CPathData p;
        p.MoveTo(pts[0]);
        AddBeziers(p, pts + 1, count - 1);
        DoPath(p, false, true);
    }
    return true;
}

bool CDC::Polygon(const CPoint* pts, int count)
{
    if (!pts || count < 2) return false;
    std::vector<CPoint> v(pts, pts + count);
    if (m_pathOpen) {
        m_path.MoveTo(v[0]);
        AddLines(m_path, v);
        // The edge back to the first point comes from closing the figure; callers need not repeat
        // that point.
        m_path.Close();
    } else {
        DoPolygon(v);
    }
    return true;
}

bool CDC::Rectangle(int l, int t, int r, int b)
{
    CRect rc(l, t, r, b);
    // Corners may come in any order; the hook and the path see left before right and top before
    // bottom.
    rc.NormalizeRect();
    if (m_pathOpen) {
        m_path.MoveTo(rc.TopLeft());
        m_path.LineTo({rc.right, rc.top});
        m_path.LineTo(rc.BottomRight());
        m_path.LineTo({rc.left, rc.bottom});
        m_path.Close();
    } else {
        DoRectangle(rc);
    }
    return true;
}

bool CDC::Ellipse(int l, int t, int r, int b)
{
    CRect rc(l, t, r, b);
    rc.NormalizeRect();
    if (m_pathOpen) {
        // Four Bezier quarters, the usual circle constant.
        const double k = 0.5522847498;
        double cx = (rc.left + rc.right) / 2.0, cy = (rc.top + rc.bottom) / 2.0;
        double rx = rc.Width() / 2.0, ry = rc.Height() / 2.0;
        auto P = [&](double x, double y) { return CPoint(RoundToInt(x), RoundToInt(y)); };
        m_path.MoveTo(P(cx + rx, cy));
        // The control points lie k times the radius along the tangents. In a box from 0 to 100
        // this quarter runs from (100,50) by (100,78) and (78,100) to (50,100).
        m_path.BezierTo(P(cx + rx, cy + k * ry), P(cx + k * rx, cy + ry), P(cx, cy + ry));
        m_path.BezierTo(P(cx - k * rx, cy + ry), P(cx - rx, cy + k * ry), P(cx - rx, cy));
        m_path.BezierTo(P(cx - rx, cy - k * ry), P(cx - k * rx, cy - ry), P(cx, cy - ry));
        m_path.BezierTo(P(cx + k * rx, cy - ry), P(cx + rx, cy - k * ry), P(cx + rx, cy));
        m_path.Close();
    } else {
        DoEllipse(rc);
    }
    return true;
}

bool CDC::Arc(const CRect& r, CPoint start, CPoint end)
{
    CRect rc = r;
    rc.NormalizeRect();
    if (rc.IsRectEmpty()) return false;
    double cx = (rc.left + rc.right) / 2.0, cy = (rc.top + rc.bottom) / 2.0;
    double rx = rc.Width() / 2.0, ry = rc.Height() / 2.0;
    // Angles measured counter-clockwise on screen (y down).
    double a0 = std::atan2(-(start.y - cy), start.x - cx);
    double a1 = std::atan2(-(end.y - cy), end.x - cx);
    // Keeps the sweep counter-clockwise. From the top (pi/2) to the right (0) the end becomes 2
    // pi, three quarters of the way round; equal start and end give the whole ellipse.
    if (a1 <= a0) a1 += 2 * std::numbers::pi;
    // About one step for two units of arc, at least 8 and at most 720. A full circle of radius 100
    // takes 314 steps.
    int steps = std::max(8, static_cast<int>((a1 - a0) * std::max(rx, ry) / 2));
    steps = std::min(steps, 720);
    std::vector<CPoint> pts;
    for (int i = 0; i <= steps; ++i) {
        double a = a0 + (a1 - a0) * i / steps;
        // The sine is subtracted because y runs downwards on screen.
        pts.emplace_back(RoundToInt(cx + rx * std::cos(a)), RoundToInt(cy - ry * std::sin(a)));
    }
    if (m_pathOpen) {
        m_path.MoveTo(pts[0]);
        for (size_t i = 1; i < pts.size(); ++i) m_path.LineTo(pts[i]);
    } else {
        DoPolyline(pts);
    }
    return true;
}

void CDC::FillRect(const CRect& r, const CBrush& brush)
{
    CRect rc = r;
    rc.NormalizeRect();
    // Fills go straight to the hook even while a path is open, and use the brush given, not the
    // selected one.
    if (!rc.IsRectEmpty() && !brush.IsNull()) DoFillRect(rc, brush);
}

void CDC::FillSolidRect(const CRect& r, COLORREF c)
{
    FillRect(r, CBrush(c));
}

void CDC::FrameRect(const CRect& r, const CBrush& brush)
{
    CRect rc = r;
    rc.NormalizeRect();
    if (rc.IsRectEmpty()) return;
    // Four fills one unit thick. Right and bottom are exclusive, so for a box 10 wide the right
    // edge covers 9 to 10.
    FillRect(CRect(rc.left, rc.top, rc.right, rc.top + 1), brush);
    FillRect(CRect(rc.left, rc.bottom - 1, rc.right, rc.bottom), brush);
    FillRect(CRect(rc.left, rc.top, rc.left + 1, rc.bottom), brush);
    FillRect(CRect(rc.right - 1, rc.top, rc.right, rc.bottom), brush);
}

void CDC::InvertRect(const CRect& r)
{
    CRect rc = r;
    rc.NormalizeRect();
    if (!rc.IsRectEmpty()) DoInvertRect(rc);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF c)
{
    DoSetPixel(x, y, c);
    // The colour asked for is returned; the device is not asked what it really set.
    return c;
}

// --- Paths -------------------------------------------------------------------

bool CDC::BeginPath()
{
    // Starting again discards any earlier path, finished or not.
    m_path.Clear();
    m_pathOpen = true;
    return true;
}

bool CDC::EndPath()
{
    if (!m_pathOpen) return false;
    // The figures are kept in m_path until a fill or stroke call uses them or the path is dropped.
    m_pathOpen = false;
    return true;
}

void CDC::AbortPath()
{
    m_pathOpen = false;
    m_path.Clear();
}

bool CDC::CloseFigure()
{
    if (!m_pathOpen || m_path.IsEmpty()) return false;
    m_path.Close();
    return true;
}

// Draws and consumes the closed path, as GDI does.
bool CDC::UsePath(bool fill, bool stroke)
{
    // A path must be ended before it can be drawn.
    if (m_pathOpen) return false;
    // Taken out before drawing, so the hook runs with no path pending. The explicit clear is
    // needed because a moved-from object's content is not guaranteed to be empty.
    CPathData p = std::move(m_path);
    m_path.Clear();
    if (!p.IsEmpty()) DoPath(p, fill, stroke);
    return true;
}

bool CDC::FillPath()
{
    return UsePath(true, false);
}

bool CDC::StrokePath()
{
    return UsePath(false, true);
}

bool CDC::StrokeAndFillPath()
{
    return UsePath(true, true);
}

void CDC::DrawPath(const CPathData& path, bool fill, bool stroke)
{
    // The caller's path is drawn directly; a path being recorded is not touched.
    if (!path.IsEmpty()) DoPath(path, fill, stroke);
}

// --- Text --------------------------------------------------------------------

bool CDC::IsMusicFontSelected() const
{
    return MusicFontFromFace(m_state.font.LogFont().lfFaceName).has_value();
}

bool CDC::TextOut(int x, int y, const CString& text)
{
    CPoint ref(x, y);
    bool update = (m_state.textAlign & TA_UPDATECP) != 0;
    // In this mode the text starts at the current position, and x and y are ignored.
    if (update) ref = m_state.pos;
    UINT saved = m_state.textAlign;
    // The flag is handled here, so it is taken out while the text is drawn and the hooks see plain
    // alignment.
    m_state.textAlign &= ~TA_UPDATECP;
    if (IsMusicFontSelected())
        MusicTextOut(ref, text);
    else if (!text.IsEmpty())
        DoTextOut(ref, text, m_state.font.LogFont());
    m_state.textAlign = saved;
    if (update) {
        // Only left-aligned text moves the position on; this is what callers rely on.
        if ((saved & TA_HMASK) == TA_LEFT) m_state.pos.x += GetTextExtent(text).cx;
    }
    return true;
}

CSize CDC::GetTextExtent(const CString& text) const
{
    if (IsMusicFontSelected()) return MusicTextExtent(text);
    TEXTMETRIC tm;
    DoGetTextMetrics(m_state.font.LogFont(), &tm);
    // Empty text has no width but keeps the height of a line, so callers can still lay out a blank
    // line.
    if (text.IsEmpty()) return {0, tm.tmHeight};
    CSize s = DoGetTextExtent(text, m_state.font.LogFont());
    return {s.cx, tm.tmHeight};
}

namespace {

// Em height in logical units of a music font request; a cell height counts as
// the em, since music fonts have no leading.
// Bounded as the back ends bound text heights: a stored height can be any
// 32-bit value, and no device draws a glyph of more than 16384 units.
double MusicEm(const LOGFONT& lf)
{
    // Converted to double before the sign is dropped, since the lowest 32-bit value has no
    // positive counterpart as an int. A height of -40 gives 40, and -100000 gives 16384.
    return std::min(std::fabs(static_cast<double>(lf.lfHeight)), 16384.0);
}

// Music fonts reach a whole staff above the baseline and half of one below.
constexpr double kMusicAscent = 1.0;  // em
constexpr double kMusicDescent = 0.5; // em

} // namespace

bool CDC::GetTextMetrics(TEXTMETRIC* tm) const
{
    if (!tm) return false;
    const LOGFONT& lf = m_state.font.LogFont();
    if (auto music = MusicFontFromFace(lf.lfFaceName)) {
        double em = MusicEm(lf);
        // A staff space is a quarter of the em. An em of 40 gives a space of 10, an ascent of 40,
        // a descent of 20 and a height of 60.
        double space = em / 4;
        *tm = TEXTMETRIC();
        tm->tmAscent = RoundToInt(em * kMusicAscent);
        tm->tmDescent = RoundToInt(em * kMusicDescent);
        tm->tmHeight = tm->tmAscent + tm->tmDescent;
        tm->tmAveCharWidth = RoundToInt(space);
        tm->tmMaxCharWidth = RoundToInt(space * 4);
        tm->tmCharSet = SYMBOL_CHARSET;
        return true;
    }
    DoGetTextMetrics(lf, tm);
    return true;
}

CSize CDC::MusicTextExtent(const CString& text) const
{
    const LOGFONT& lf = m_state.font.LogFont();
    // The optional is read without a test, so this may be called only while a music font is
    // selected. The same holds for MusicTextOut.
    MusicFont font = *MusicFontFromFace(lf.lfFaceName);
    double space = MusicEm(lf) / 4;
    double w = 0;
    // Advances are counted in staff spaces. The sum stays fractional and is rounded once at the
    // end, so rounding errors do not add up over a long text.
    for (char16_t ch : text.str()) w += GlyphService::Instance().Advance(font, ch) * space;
    TEXTMETRIC tm;
    GetTextMetrics(&tm);
    return {RoundToInt(w), tm.tmHeight};
}

bool CDC::MusicTextOut(CPoint ref, const CString& text)
{
    const LOGFONT lf = m_state.font.LogFont();
    MusicFont font = *MusicFontFromFace(lf.lfFaceName);
    const GlyphService& glyphs = GlyphService::Instance();
    double em = MusicEm(lf);
    double space = em / 4;
    TEXTMETRIC tm;
    GetTextMetrics(&tm);

    double x = ref.x;
    UINT h = m_state.textAlign & TA_HMASK;
    // Alignment is resolved here into a left edge and a baseline, from which each sign is placed
    // in turn.
    if (h == TA_CENTER)
        x -= MusicTextExtent(text).cx / 2.0;
    else if (h == TA_RIGHT)
        x -= MusicTextExtent(text).cx;
    double baseline = ref.y;
    UINT v = m_state.textAlign & TA_VMASK;
    // With an em of 40 and y 100, top alignment puts the baseline at 140 and bottom alignment at
    // 80.
    if (v == TA_TOP)
        baseline += tm.tmAscent;
    else if (v == TA_BOTTOM)
        baseline -= tm.tmDescent;

    // The hooks read pen, brush and alignment from the state, so it is set up for the signs and
    // put back whole at the end.
    State saved = m_state;
    m_state.textAlign = TA_BASELINE | TA_LEFT;
    m_state.pen = CPen(PS_NULL, 0, 0);
    // Outlines are filled with the text colour and no pen, so they match signs drawn as
    // characters.
    m_state.brush = CBrush(m_state.textColor);
    m_state.fillMode = WINDING;
    for (char16_t ch : text.str()) {
        const GlyphInfo* g = glyphs.Find(font, ch);
        // A sign takes one of three ways: a character of the Bravura font, a character of the
        // plain font, or an outline filled as a path. One that is not found draws nothing.
        if (g && g->kind == GlyphInfo::Kind::Smufl) {
            LOGFONT blf = lf;
            blf.lfFaceName = CString(GlyphService::BravuraFace());
            blf.lfHeight = -RoundToInt(em);
            blf.lfWeight = FW_NORMAL;
            // The shift is in staff spaces, and a positive one moves the sign down.
            DoTextOut(CPoint(RoundToInt(x), RoundToInt(baseline + g->shift * space)),
                      CString(std::u16string(1, static_cast<char16_t>(g->codepoint))), blf);
        } else if (g && g->kind == GlyphInfo::Kind::Char) {
            LOGFONT clf = lf;
            clf.lfFaceName = CString(GlyphService::CharFace());
            // These characters are two staff spaces high, half the em.
            clf.lfHeight = -RoundToInt(space * 2);
            DoTextOut(CPoint(RoundToInt(x), RoundToInt(baseline)),
                      CString(std::u16string(1, static_cast<char16_t>(g->codepoint))), clf);
        } else if (g) {
            // Declared outside the test so that it outlives the pointer Outline returns.
            CVectorPath scratch;
            // No stroke thinner than a device pixel, or small signs lose their stems.
            if (const CVectorPath* outline = glyphs.Outline(g->name, space > 0 ? 1.0 / space : 0, scratch)) {
                // Cubic segments come in threes; rebuild them as Beziers.
                CPathData fixed;
                const auto& src = outline->elements;
                for (size_t i = 0; i < src.size(); ++i) {
                    auto P = [&](size_t k) {
                        // Outline heights grow upwards from the baseline, so y is subtracted: 2
                        // spaces of 10 units end 20 units above it.
                        return CPoint(RoundToInt(x + src[k].x * space), RoundToInt(baseline - src[k].y * space));
                    };
                    switch (src[i].op) {
                    case CVectorPath::Op::MoveTo: fixed.MoveTo(P(i)); break;
                    case CVectorPath::Op::LineTo: fixed.LineTo(P(i)); break;
                    case CVectorPath::Op::CubicTo:
                        // A curve cut off before its third point is left out, so nothing past the
                        // end is read.
                        if (i + 2 < src.size()) {
                            fixed.BezierTo(P(i), P(i + 1), P(i + 2));
                            // Together with the loop's own step this passes all three elements of
                            // the curve.
                            i += 2;
                        }
                        break;
                    case CVectorPath::Op::Close: fixed.Close(); break;
                    }
                }
                DoPath(fixed, true, false);
            }
        }
        // The position moves on even when nothing was drawn, which keeps the width in step with
        // MusicTextExtent.
        x += glyphs.Advance(font, ch) * space;
    }
    m_state = saved;
    return true;
}

int CDC::DrawText(const CString& text, CRect* rect, UINT format)
{
    // The work goes in steps: resolve the prefixes, split into lines, measure them, then either
    // report the size or place and draw each line through TextOut.
    if (!rect) return 0;
    CString s = text;
    if (!(format & DT_NOPREFIX)) {
        // '&' marks a mnemonic; "&&" is a literal ampersand.
        CString out;
        for (int i = 0; i < s.GetLength(); ++i) {
            char16_t c = s[i];
            // "A && &B" becomes "A & B". A single ampersand at the very end has nothing to mark
            // and stays.
            if (c == u'&' && i + 1 < s.GetLength()) {
                out += s[++i];
                continue;
            }
            out += c;
        }
        s = out;
    }
    // Split into lines: at newlines unless single-line, and at word breaks.
    std::vector<CString> lines;
    // One line whatever the text holds: line feeds turn into spaces.
    if (format & DT_SINGLELINE) {
        CString one = s;
        one.Remove(u'\r');
        one.Replace(u'\n', u' ');
        lines.push_back(one);
    } else {
        int start = 0;
        CString t = s;
        t.Remove(u'\r');
        while (true) {
            // Each pass takes the text up to the next line feed, or the rest when there is none.
            int nl = t.Find(u'\n', start);
            CString para = nl < 0 ? t.Mid(start) : t.Mid(start, nl - start);
            if ((format & DT_WORDBREAK) && rect->Width() > 0) {
                CString line;
                int pos = 0;
                while (pos < para.GetLength()) {
                    int sp = para.Find(u' ', pos);
                    // A word keeps the space after it, so joining words restores the text: "ab cd"
                    // splits into "ab " and "cd".
                    CString word = sp < 0 ? para.Mid(pos) : para.Mid(pos, sp - pos + 1);
                    CString trial = line + word;
                    CString trimmed = trial;
                    trimmed.TrimRight();
                    // Measured without trailing spaces, so a space at the edge forces no break. A
                    // word wider than the box is not split; being first on its line, it is taken
                    // as it is.
                    if (!line.IsEmpty() && GetTextExtent(trimmed).cx > rect->Width()) {
                        CString done = line;
                        done.TrimRight();
                        lines.push_back(done);
                        line = word;
                    } else {
                        line = trial;
                    }
                    pos = sp < 0 ? para.GetLength() : sp + 1;
                }
                line.TrimRight();
                // Also adds the last line, and an empty one for an empty paragraph, so blank lines
                // keep their height.
                lines.push_back(line);
            } else {
                lines.push_back(para);
            }
            if (nl < 0) break;
            // A line feed at the end of the text therefore gives one more, empty line.
            start = nl + 1;
        }
    }
    TEXTMETRIC tm;
    GetTextMetrics(&tm);
    int lineHeight = tm.tmHeight + tm.tmExternalLeading;
    int height = lineHeight * static_cast<int>(lines.size());
    int width = 0;
    for (const auto& l : lines) width = std::max(width, static_cast<int>(GetTextExtent(l).cx));
    // Only measures: right and bottom are set to fit the text, left and top stay, and nothing is
    // drawn.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + width;
        rect->bottom = rect->top + height;
        return height;
    }
    int y = rect->top;
    // Centring and bottom alignment in height apply to a single line only; several lines start at
    // the top.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect->top + (rect->Height() - height) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - height;
    }
    bool clip = !(format & DT_NOCLIP);
    if (clip) {
        // Saved before the clip is narrowed, so that RestoreDC(-1) below brings the old clip back.
        SaveDC();
        IntersectClipRect(*rect);
    }
    // The lines are placed by their top left corner. This also turns off drawing at the current
    // position, which would ignore x and y.
    UINT savedAlign = SetTextAlign(TA_TOP | TA_LEFT);
    for (const auto& l : lines) {
        int w = GetTextExtent(l).cx;
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (rect->Width() - w) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - w;
        TextOut(x, y, l);
        y += lineHeight;
    }
    // Needed when clipping is off, as no saved state is restored then.
    SetTextAlign(savedAlign);
    if (clip) RestoreDC(-1);
    return height;
}

// --- Bitmaps -----------------------------------------------------------------

void CDC::StretchPixels(const CRect& dst, const CPixelView& pixels, const CRect& src, DWORD rop)
{
    // A row step shorter than the width would make rows overlap, so such pixels are refused. The
    // destination may have a negative width or height, which is passed on as it is.
    if (pixels.IsEmpty() || pixels.stride < pixels.width || dst.Width() == 0 || dst.Height() == 0) return;
    CRect s = src;
    s.NormalizeRect();
    CRect bounds(0, 0, pixels.width, pixels.height);
    CRect clipped;
    // A source outside the pixels draws nothing rather than reading past them.
    if (!clipped.IntersectRect(s, bounds) || clipped != s) return;
    DoStretchPixels(dst, pixels, s, rop, std::nullopt);
}

bool CDC::BitBlt(int x, int y, int w, int h, const CBitmap& bmp, int sx, int sy, DWORD rop)
{
    if (bmp.IsEmpty() || w <= 0 || h <= 0) return false;
    // Clip the source to the bitmap and move the destination with it.
    int x0 = std::max(sx, 0), y0 = std::max(sy, 0);
    int x1 = std::min(sx + w, bmp.Width()), y1 = std::min(sy + h, bmp.Height());
    if (x1 <= x0 || y1 <= y0) return false;
    // The destination shrinks by the parts cut off the source, so the rest stays in place. Copying
    // 20 columns from -5 of a bitmap 10 wide to x 100 reads columns 0 to 10 and draws at 105 to
    // 115.
    CRect dst(x + (x0 - sx), y + (y0 - sy), x + (x1 - sx), y + (y1 - sy));
    DoStretchPixels(dst, bmp.View(), CRect(x0, y0, x1, y1), rop, std::nullopt);
    return true;
}

bool CDC::StretchBlt(int x, int y, int w, int h, const CBitmap& bmp, int sx, int sy, int sw, int sh, DWORD rop)
{
    if (bmp.IsEmpty() || w == 0 || h == 0 || sw <= 0 || sh <= 0) return false;
    CRect src(sx, sy, sx + sw, sy + sh);
    CRect inside;
    // A source that reaches outside the bitmap is refused whole, not cropped as in BitBlt.
    if (!inside.IntersectRect(src, CRect(0, 0, bmp.Width(), bmp.Height())) || inside != src) return false;
    DoStretchPixels(CRect(x, y, x + w, y + h), bmp.View(), src, rop, std::nullopt);
    return true;
}

bool CDC::TransparentBlt(int x, int y, int w, int h, const CBitmap& bmp, int sx, int sy, int sw, int sh,
                         COLORREF transparent)
{
    if (bmp.IsEmpty() || w == 0 || h == 0 || sw <= 0 || sh <= 0) return false;
    CRect src(sx, sy, sx + sw, sy + sh);
    CRect inside;
    if (!inside.IntersectRect(src, CRect(0, 0, bmp.Width(), bmp.Height())) || inside != src) return false;
    // The hook gets the colour to leave out along with a plain copy; the other calls pass none.
    DoStretchPixels(CRect(x, y, x + w, y + h), bmp.View(), src, SRCCOPY, transparent);
    return true;
}
