/*
 * Turns chords into filled crescents, wavy lines and straight bands on a device context. Draw and
 * DrawChain select the brush and pass the chord by height to the curve or the band routine; the
 * curve routine draws the outer arc, moves chord and height inward and comes back along the inner
 * arc. The height vector in the chord's px and py is shared state: PerpendicularOffset must have
 * stored it before control points are computed, and SetPoints leaves it as it was.
 */
#include "view/draw/CurveGeometry.h"

#include <cmath>
#include <numbers>

#include "framework/core/MulDiv.h"
#include "view/draw/GraphicUtil.h"

IMPLEMENT_DYNAMIC(CCurvicule, CObject)
IMPLEMENT_DYNAMIC(CLigature, CCurvicule)

namespace {
constexpr double kHalfPi = std::numbers::pi / 2;
// Cuts toward zero where RoundHalfAway rounds: -2.7 gives -2 here and -3 there.
int Trunc(double v)
{
    return static_cast<int>(v);
}
// MulDiv without the -1 of a zero divisor: a zero width gives no inset.
int SafeMulDiv(int a, int b, int c)
{
    return c == 0 ? 0 : MulDiv(a, b, c);
}
} // namespace

int RoundHalfAway(double v)
{
    return static_cast<int>(std::round(v));
}

void SegmentFrame::Update()
{
    dx = x2 - x1;
    dy = y2 - y1;
    angle = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
}

double SegmentFrame::Length() const
{
    return std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
}

CPoint SegmentFrame::ComputeSegment()
{
    Update();
    return {RoundHalfAway(dx * std::sin(angle)), RoundHalfAway(dy * std::cos(angle))};
}

// With y down the quarter turn points below a chord running right: (0,0) to (100,0) with d = 10
// gives (0,10).
CPoint SegmentFrame::PerpendicularOffset(int d)
{
    Update();
    px = RoundHalfAway(std::cos(angle + kHalfPi) * d);
    py = RoundHalfAway(std::sin(angle + kHalfPi) * d);
    return {px, py};
}

// Works from the stored angle and leaves it alone, so rounding the end does not turn the direction
// until the next Update.
void SegmentFrame::ExtendEnd(int d)
{
    x2 += RoundHalfAway(std::cos(angle) * d);
    y2 += RoundHalfAway(std::sin(angle) * d);
    dx = x2 - x1;
    dy = y2 - y1;
}

// Both ends get the same rounded move, so dx, dy and the angle stay valid without an Update.
void SegmentFrame::Translate(int d)
{
    int mx = RoundHalfAway(std::cos(angle) * d), my = RoundHalfAway(std::sin(angle) * d);
    x1 += mx;
    x2 += mx;
    y1 += my;
    y2 += my;
}

// P1 is the pivot. The length is taken before dx and dy change, and angle keeps the exact sum
// although P2 is rounded.
void SegmentFrame::Rotate(double delta)
{
    double len = Length();
    angle = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) + delta;
    x2 = x1 + RoundHalfAway(std::cos(angle) * len);
    y2 = y1 + RoundHalfAway(std::sin(angle) * len);
    dx = x2 - x1;
    dy = y2 - y1;
}

// Needs px and py from an earlier PerpendicularOffset; with both 0 the result has no length and
// angle 0.
SegmentFrame SegmentFrame::BackFrame() const
{
    SegmentFrame b = *this;
    b.x2 = x1 - px;
    b.y2 = y1 - py;
    b.px = b.py = 0;
    b.Update();
    return b;
}

CPoint SegmentFrame::MidPoint() const
{
    int half = Trunc(Length()) / 2;
    return {x1 + RoundHalfAway(std::cos(angle) * half), RoundHalfAway(y1 - std::sin(angle) * half)};
}

// Spread, shift and tilt are percentages. The examples below use a chord from (0,0) to (100,0)
// with height vector (0,10).
SegmentFrame BuildControlFrame(const SegmentFrame& f, int spread, int shift, int tilt)
{
    CPoint h(f.px, f.py);
    CSize s1, s2;
    SegmentFrame back = f.BackFrame();
    // The normal of the back frame runs along the chord, so shift 10 moves both control points by
    // (10,0).
    if (shift != 0) {
        int len = Trunc(f.Length());
        if (f.dy < 0) len = -len;
        SegmentFrame b = back;
        CPoint o = b.PerpendicularOffset(MulDiv(len, shift, 100));
        s1 = CSize(o.x, o.y);
    }
    // Tilt 30 gives s2 = (0,3), added to one point and taken from the other: they lie 13 and 7
    // from the chord.
    if (tilt != 0) {
        int len2 = Trunc(back.Length());
        if (back.dy < 0) len2 = -len2;
        SegmentFrame b = back;
        b.ExtendEnd(MulDiv(len2, tilt, 100));
        s2 = CSize(b.x2 - back.x2, b.y2 - back.y2);
    }
    // A negative spread draws the control points together: -10 puts them at x = 10 and x = 90.
    CSize e(MulDiv(f.dx, spread, 100), MulDiv(f.dy, spread, 100));
    CSize hv(h.x, h.y);
    CPoint c1 = f.P1() + hv - e + s1 + s2;
    CPoint c2 = f.P2() + hv + e + s1 - s2;
    SegmentFrame out(c1.x, c1.y, c2.x, c2.y);
    return out;
}

// --- CCurvicule ----------------------------------------------------------------

CCurvicule::CCurvicule() = default;

// At 96 dpi, also assumed without a context, the end width is 11 pixels and the thickness 19.
CCurvicule::CCurvicule(GraphicUtil* gu, bool openEnds) : m_gu(gu), m_openEnds(openEnds ? 1 : 0)
{
    int dpi = gu ? gu->LogPixelsY() : 96;
    m_endWidth = MulDiv(30, dpi, 254);
    m_thickness = MulDiv(50, dpi, 254);
}

void CCurvicule::SetColor(COLORREF c)
{
    m_color = c;
    m_red = static_cast<float>(GetRValue(c));
    m_green = static_cast<float>(GetGValue(c));
    m_blue = static_cast<float>(GetBValue(c));
}

// Also refreshes the chord's angle and its height vector, on which ComputeControlPoints relies.
void CCurvicule::ComputeEndOffset()
{
    m_frame.PerpendicularOffset(m_height);
    double phi = m_frame.angle + m_endRotation;
    // A level chord without height gets its offset straight down or up, as one along the chord
    // would give the end no depth.
    if (m_frame.dy == 0 && m_height == 0)
        m_endOffset = CPoint(0, Trunc(std::cos(phi) * m_endWidth));
    else
        m_endOffset = CPoint(Trunc(std::cos(phi) * m_endWidth), Trunc(std::sin(phi) * m_endWidth));
}

void CCurvicule::ComputeControlPoints(SegmentFrame& out, bool outer)
{
    const SegmentFrame& f = m_frame;
    CSize h(f.px, f.py);
    out = f;
    SegmentFrame ctl = BuildControlFrame(out, m_spread, m_shift, m_tilt);
    CPoint c1 = ctl.P1(), c2 = ctl.P2();
    out.SetPoints(c1, c2);

    CSize r;
    // The first control point swings by m_skew around its foot on the chord side; r is the
    // resulting move, applied further down.
    if (m_skew != 0) {
        SegmentFrame s((c1 - h).x, (c1 - h).y, c1.x, c1.y);
        s.Rotate(m_skew);
        r = CSize(s.x2 - c1.x, s.y2 - c1.y);
    }
    // Open ends make a wave: the second control point is mirrored through P2, so (90,20) with P2
    // at (100,0) becomes (110,-20) and the arc crosses the chord.
    if (m_openEnds) {
        SegmentFrame fc = f;
        CPoint v = fc.PerpendicularOffset(m_thickness);
        if (m_height > 0) v = CPoint(-v.x, -v.y);
        SegmentFrame oc = out;
        CPoint p = oc.PerpendicularOffset(m_height > 0 ? m_endWidth : -m_endWidth);
        c2 = CPoint(2 * f.x2 - c2.x, 2 * f.y2 - c2.y);
        if (outer)
            c1 = c1 + CSize(p.x, p.y);
        else
            c2 = c2 + CSize(2 * v.x - p.x, 2 * v.y - p.y);
        c1 -= CSize(v.x / 2, v.y / 2);
        c2 -= CSize(v.x / 2, v.y / 2);
    }
    if (!outer && m_endTurn != 0)
        c2 += CSize(SafeMulDiv(m_endOffset.x, m_endTurn, m_endWidth), SafeMulDiv(m_endOffset.y, m_endTurn, m_endWidth));
    c1 += r;
    if (m_openEnds) {
        c2 -= r;
        if (!outer) c2 -= r;
    }
    m_bez[0] = c1;
    m_bez[1] = c2;
    m_bez[2] = f.P2();
}

// Must run outside BeginPath and EndPath, or its lines would join the filled shape. It shows
// whichever arc was computed last.
void CCurvicule::DrawControlPolygon(CPoint start)
{
    if (!m_showControl || !m_gu || !m_gu->m_pDC) return;
    CDC* dc = m_gu->m_pDC;
    CPen old = dc->SelectObject(CPen(PS_SOLID, 1, m_color));
    dc->MoveTo(start);
    for (const auto& p : m_bez) dc->LineTo(p);
    dc->LineTo(start);
    dc->SelectObject(old);
}

// Callers have checked the context and selected the brush. Chord and height are changed on the way
// and restored before the return.
CPoint CCurvicule::DrawFilledCurve(bool outline)
{
    CDC* dc = m_gu->m_pDC;
    const int height = m_height;
    const SegmentFrame given = m_frame;
    ComputeEndOffset();
    CSize e0(m_endOffset.x, m_endOffset.y);
    if (m_openEnds) m_frame.SetPoints(m_frame.P1(), m_frame.P2() - e0);

    SegmentFrame out;
    ComputeControlPoints(out, true);
    double phi = m_frame.angle + m_endRotation;
    CSize e(Trunc(std::cos(phi) * m_endTurn), Trunc(std::sin(phi) * m_endTurn));
    if (m_openEnds) m_bez[2] += e;
    // Copied, because the inner arc overwrites m_bez.
    CPoint outer[3] = {m_bez[0], m_bez[1], m_bez[2]};
    CPoint start = m_frame.P1();
    DrawControlPolygon(start);

    CPen oldPen;
    if (outline) oldPen = dc->SelectObject(CPen(PS_SOLID, 2, RGB(0, 200, 0)));
    dc->MoveTo(start);
    if (!outline) dc->BeginPath();
    dc->PolyBezierTo(outer, 3);

    CPoint p1 = m_frame.P1(), p2 = m_frame.P2();
    // A closed crescent is shortened at both ends, which makes the tips; an open wave is moved as
    // a whole.
    if (!m_openEnds)
        m_frame.SetPoints(p1 + e0, p2 - e0);
    else
        m_frame.SetPoints(p1 + e0, p2 + e0);
    // The height shrinks toward the chord: 20 with thickness 8 gives 12, -20 gives -12. A height
    // of 5 gives -3 and bends the inner arc to the other side.
    m_height = height >= 0 ? height - m_thickness : height + m_thickness;
    m_frame.PerpendicularOffset(m_height);

    ComputeControlPoints(out, false);
    // Reversed order: the outline now runs from P2 back to P1.
    CPoint inner[3] = {m_bez[1], m_bez[0], m_frame.P1()};
    if (outline) dc->SelectObject(CPen(PS_SOLID, 2, RGB(0, 0, 200)));
    if (m_openEnds)
        dc->LineTo(m_frame.P2());
    else
        dc->LineTo(m_frame.P2() + e);
    dc->PolyBezierTo(inner, 3);

    // Back to the chord as given.
    m_frame = given;
    m_height = height;
    // px and py still belong to the inner arc and must match the restored height.
    m_frame.PerpendicularOffset(m_height);
    dc->LineTo(m_frame.P1());
    if (!outline) {
        dc->EndPath();
        dc->FillPath();
    } else {
        dc->SelectObject(oldPen);
        CPoint mid = m_frame.MidPoint();
        dc->TextOut(mid.x, mid.y, CString("X"));
    }
    // DrawChain advances closed pieces by this offset, so the end turn is taken off here.
    m_endOffset -= e;
    DrawControlPolygon(start);
    return m_frame.P2();
}

// The far edge is the chord moved by the thickness, then slid along itself to slant the ends.
// Without end rotation p.x is 0 and the band is a rectangle.
CPoint CCurvicule::DrawFilledBand(bool outline)
{
    CDC* dc = m_gu->m_pDC;
    ComputeEndOffset();
    SegmentFrame chord = m_frame;
    CPoint v = chord.PerpendicularOffset(m_thickness);
    m_endOffset = v;
    SegmentFrame g(m_frame.x1 + v.x, m_frame.y1 + v.y, m_frame.x2 + v.x, m_frame.y2 + v.y);
    SegmentFrame hf = g;
    hf.Rotate(m_endRotation - m_frame.angle);
    int len = Trunc(hf.Length());
    CPoint p = hf.PerpendicularOffset(len);
    g.Translate(p.x);
    if (!outline) dc->BeginPath();
    dc->MoveTo(m_frame.P1());
    dc->LineTo(g.P1());
    dc->LineTo(g.P2());
    dc->LineTo(m_frame.P2());
    dc->LineTo(m_frame.P1());
    if (!outline) {
        dc->EndPath();
        dc->FillPath();
    }
    return g.P1();
}

CPoint CCurvicule::DrawCurrent()
{
    if (m_height != 0) return DrawFilledCurve(m_constructionMode != 0);
    return DrawFilledBand(m_constructionMode != 0);
}

CPoint CCurvicule::Draw(int x1, int y1, int x2, int y2)
{
    m_frame.SetPoints({x1, y1}, {x2, y2});
    m_bounds.SetRectEmpty();
    if (!m_gu || !m_gu->m_pDC) return m_frame.P2();
    CDC* dc = m_gu->m_pDC;
    CBrush old = dc->SelectObject(CBrush(m_color));
    CPoint end = DrawCurrent();
    dc->SelectObject(old);
    return end;
}

// Starts from the chord already in m_frame. Each piece begins where the last one's step leads; a
// turn swings the next chord around its new P1. A count of 0 draws nothing and returns P2.
CPoint CCurvicule::DrawChain(int count, double turn)
{
    m_endRotation = m_height == 0 ? -turn : turn;
    CPoint end = m_frame.P2();
    if (!m_gu || !m_gu->m_pDC) return end;
    CDC* dc = m_gu->m_pDC;
    CBrush old = dc->SelectObject(CBrush(m_color));
    for (int i = 0; i < count; ++i) {
        m_bounds.SetRectEmpty();
        end = DrawCurrent();
        CSize move(m_frame.dx, m_frame.dy);
        if (!m_openEnds) move = move + CSize(m_endOffset.x, m_endOffset.y);
        m_frame.SetPoints(m_frame.P1() + move, m_frame.P2() + move);
        if (turn != 0) m_frame.Rotate(turn);
    }
    dc->SelectObject(old);
    return end;
}

CPoint CCurvicule::DrawWavyLine(const SegmentFrame& segment, int count, int amplitude)
{
    // Works on a copy, so the caller's chord, end width and end rotation survive.
    CCurvicule wave = *this;
    if (count <= 0) return segment.P2();
    // One wave is the segment's share, so that the chain ends at the segment's end.
    double waveLength = std::sqrt(static_cast<double>(segment.x2 - segment.x1) * (segment.x2 - segment.x1) +
                                  static_cast<double>(segment.y2 - segment.y1) * (segment.y2 - segment.y1)) /
                        count;
    int ex = segment.x1 + RoundHalfAway(std::cos(segment.angle) * waveLength);
    int ey = segment.y1 + RoundHalfAway(std::sin(segment.angle) * waveLength);
    wave.m_frame.SetPoints(segment.P1(), {ex, ey});
    wave.m_endWidth = amplitude;
    wave.ComputeEndOffset();
    // DrawFilledCurve takes the end offset off an open chord, so it is added beforehand.
    wave.m_frame.SetPoints(wave.m_frame.P1(), wave.m_frame.P2() + CSize(wave.m_endOffset.x, wave.m_endOffset.y));
    return wave.DrawChain(count, 0);
}

// Leaves context, thickness and end width unset; the caller fills them in before Draw, which
// without a context only returns P2.
CLigature::CLigature(int height, COLORREF color, int x1, int y1, int x2, int y2)
{
    m_height = height;
    SetColor(color);
    m_frame.SetPoints({x1, y1}, {x2, y2});
}
