/*
 * Collects boxes instead of drawing: each drawing hook works out the rectangle its shape would
 * cover and passes it to Add, which widens the overall box, the plain box and the box of every
 * open group. BeginGroup and EndGroup keep a stack of open groups in m_open, as indexes into
 * m_groups, and HitTest and Find search the finished list. Boxes are in the logical coordinates
 * the hooks receive, and the clip is not applied. Text is measured by the lent context if there is
 * one.
 */
#include "framework/gdi/BoundsDC.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "framework/gdi/RecordingDC.h"

namespace {

// An empty box counts as nothing drawn; without these tests a fresh box at 0,0 would pull every
// result to the origin.
void Unite(CRect& into, const CRect& r)
{
    if (r.IsRectEmpty()) return;
    if (into.IsRectEmpty()) {
        into = r;
        return;
    }
    into.left = std::min(into.left, r.left);
    into.top = std::min(into.top, r.top);
    into.right = std::max(into.right, r.right);
    into.bottom = std::max(into.bottom, r.bottom);
}

// Right and bottom lie one past the last point, so a level line still has a height and Unite does
// not skip it. Points (10,10) and (20,10) with grow 1 give 9, 9, 22, 12.
CRect BoxOf(const std::vector<CPoint>& pts, int grow)
{
    if (pts.empty()) return {};
    CRect r(pts[0].x, pts[0].y, pts[0].x, pts[0].y);
    for (const CPoint& p : pts) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    r.left -= grow;
    r.top -= grow;
    r.right += grow + 1;
    r.bottom += grow + 1;
    return r;
}

} // namespace

CBoundsDC::CBoundsDC(int dpiX, int dpiY, bool printing, CSize pixels, CDC* measure)
    : m_dpiX(dpiX), m_dpiY(dpiY), m_printing(printing), m_pixels(pixels), m_measure(measure)
{
}

int CBoundsDC::GetDeviceCaps(int index) const
{
    return VirtualDeviceCaps(index, m_dpiX, m_dpiY, m_pixels);
}

void CBoundsDC::BeginGroup(const DrawGroup& group)
{
    Box b;
    b.group = group;
    b.parent = m_open.empty() ? -1 : m_open.back();
    b.depth = static_cast<int>(m_open.size());
    // The index is taken before the push, so it is the new group's own. Indexes stay valid when
    // m_groups grows, where pointers would not.
    m_open.push_back(static_cast<int>(m_groups.size()));
    m_groups.push_back(b);
}

void CBoundsDC::EndGroup()
{
    // A surplus EndGroup is ignored.
    if (!m_open.empty()) m_open.pop_back();
}

void CBoundsDC::Clear()
{
    m_bounds = m_plain = CRect();
    m_groups.clear();
    m_open.clear();
}

const CBoundsDC::Box* CBoundsDC::HitTest(CPoint p, const char* kind) const
{
    const Box* best = nullptr;
    for (const Box& b : m_groups) {
        if (kind && std::strcmp(b.group.kind, kind) != 0) continue;
        if (b.rect.IsRectEmpty() || !b.rect.PtInRect(p)) continue;
        // The deepest box wins, and at equal depth the one begun later. The pointer returned holds
        // only until the next BeginGroup or Clear.
        if (!best || b.depth >= best->depth) best = &b;
    }
    return best;
}

const CBoundsDC::Box* CBoundsDC::Find(const void* object) const
{
    for (const Box& b : m_groups)
        if (b.group.object == object) return &b;
    return nullptr;
}

void CBoundsDC::Add(const CRect& r)
{
    CRect n = r;
    n.NormalizeRect();
    Unite(m_bounds, n);
    Unite(m_plain, n);
    // Enclosing groups grow too, so a parent's box covers those of its children.
    for (int i : m_open) Unite(m_groups[i].rect, n);
}

// The sign's box goes to the overall and group boxes, the plain one only to m_plain.
void CBoundsDC::AddSign(const CRect& sign, const CRect& plain)
{
    CRect n = sign;
    n.NormalizeRect();
    Unite(m_bounds, n);
    for (int i : m_open) Unite(m_groups[i].rect, n);
    CRect p = plain;
    p.NormalizeRect();
    Unite(m_plain, p);
}

void CBoundsDC::Include(const CRect& r)
{
    Add(r);
}

// Half the pen width, rounded down: widths 0 and 1 give 0, width 4 gives 2.
int CBoundsDC::PenHalf() const
{
    const CPen& p = CurrentState().pen;
    return p.IsNull() ? 0 : std::max(1, p.Width()) / 2;
}

void CBoundsDC::DoPolyline(const std::vector<CPoint>& pts)
{
    // An open line has no inside, so a null pen leaves nothing to count; a polygon counts either
    // way.
    if (!CurrentState().pen.IsNull()) Add(BoxOf(pts, PenHalf()));
}

void CBoundsDC::DoPolygon(const std::vector<CPoint>& pts)
{
    Add(BoxOf(pts, PenHalf()));
}

void CBoundsDC::DoRectangle(const CRect& r)
{
    CRect b = r;
    b.InflateRect(PenHalf(), PenHalf());
    Add(b);
}

void CBoundsDC::DoFillRect(const CRect& r, const CBrush&)
{
    Add(r);
}

void CBoundsDC::DoSetPixel(int x, int y, COLORREF)
{
    Add(CRect(x, y, x + 1, y + 1));
}

void CBoundsDC::DoPath(const CPathData& path, bool, bool stroke)
{
    CRect b = path.Bounds();
    if (stroke) b.InflateRect(PenHalf(), PenHalf());
    Add(b);
}

void CBoundsDC::DoTextOut(CPoint ref, const CString& text, const LOGFONT& font)
{
    Add(TextBox(ref, text, font));
}

// Works back from the reference point to the top left corner by the alignment in force. With a
// width of 30, centred text at x 100 spans 85 to 115.
CRect CBoundsDC::TextBox(CPoint ref, const CString& text, const LOGFONT& font) const
{
    TEXTMETRIC tm;
    DoGetTextMetrics(font, &tm);
    CSize s = DoGetTextExtent(text, font);
    const UINT align = CurrentState().textAlign;
    int left = ref.x;
    if ((align & TA_HMASK) == TA_CENTER)
        left -= s.cx / 2;
    else if ((align & TA_HMASK) == TA_RIGHT)
        left -= s.cx;
    int top = ref.y;
    if ((align & TA_VMASK) == TA_BASELINE)
        top -= tm.tmAscent;
    else if ((align & TA_VMASK) == TA_BOTTOM)
        top -= tm.tmHeight;
    return CRect(left, top, left + s.cx, top + tm.tmHeight);
}

CSize CBoundsDC::DoGetTextExtent(const CString& text, const LOGFONT& font) const
{
    if (m_measure) {
        // The lent context gets its own font back, since its owner may be in the middle of
        // drawing.
        CFont old = m_measure->SelectObject(CFont(font));
        CSize s = m_measure->GetTextExtent(text);
        m_measure->SelectObject(old);
        return s;
    }
    TEXTMETRIC tm;
    DoGetTextMetrics(font, &tm);
    // Without a measuring context every character counts as equally wide.
    return {CRecordingDC::CharWidth(font) * text.GetLength(), tm.tmHeight};
}

void CBoundsDC::DoGetTextMetrics(const LOGFONT& font, TEXTMETRIC* tm) const
{
    if (m_measure) {
        CFont old = m_measure->SelectObject(CFont(font));
        m_measure->GetTextMetrics(tm);
        m_measure->SelectObject(old);
        return;
    }
    VirtualTextMetrics(font, tm);
}

void CBoundsDC::DoStretchPixels(const CRect& dst, const CPixelView&, const CRect&, DWORD, std::optional<COLORREF>)
{
    Add(dst);
}
