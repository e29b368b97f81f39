#pragma once
// Integer geometry of chords and the crescent-shaped curves (slurs, ties,
// ligatures, tuplet curves, wavy lines) drawn over it. Device pixels, y down,
// angles in radians from atan2 in device coordinates.
#include "framework/core/Geometry.h"
#include "framework/core/Object.h"
#include "framework/core/Types.h"

class GraphicUtil;

// Half away from zero, as every coordinate handed to the device.
int RoundHalfAway(double v);

struct SegmentFrame {
    int x1 = 0, y1 = 0;
    int x2 = 0, y2 = 0;
    int dx = 0, dy = 0;
    int px = 0, py = 0;
    double angle = 0;

    SegmentFrame() = default;
    SegmentFrame(int ax, int ay, int bx, int by) : x1(ax), y1(ay), x2(bx), y2(by) { Update(); }
    CPoint P1() const { return {x1, y1}; }
    CPoint P2() const { return {x2, y2}; }
    CPoint Offset() const { return {px, py}; }
    void SetPoints(CPoint a, CPoint b)
    {
        x1 = a.x;
        y1 = a.y;
        x2 = b.x;
        y2 = b.y;
        Update();
    }
    // dx, dy and the angle from the two points.
    void Update();
    double Length() const;
    // Updates dx, dy and the angle; returns (round(dx sin angle), round(dy cos angle)).
    CPoint ComputeSegment();
    // The offset of length d at the chord angle + pi/2, stored and returned.
    CPoint PerpendicularOffset(int d);
    void ExtendEnd(int d);
    void Translate(int d);
    void Rotate(double delta);
    // From P1 to P1 - (px, py).
    SegmentFrame BackFrame() const;
    CPoint MidPoint() const;
};

// The control frame of a curve over F, which carries the height vector in (px, py).
SegmentFrame BuildControlFrame(const SegmentFrame& f, int spread, int shift, int tilt);

class CCurvicule : public CObject {
    DECLARE_DYNAMIC(CCurvicule)

public:
    CCurvicule();
    // End width and middle thickness of 3 and 5 tenths of a millimetre on the context's device.
    CCurvicule(GraphicUtil* gu, bool openEnds);
    CCurvicule(const CCurvicule&) = default;
    CCurvicule& operator=(const CCurvicule&) = default;
    ~CCurvicule() override = default;

    void SetColor(COLORREF c);
    void ComputeEndOffset();
    // The Bezier points of the outer (true) or inner arc into m_bez; out is the control frame.
    void ComputeControlPoints(SegmentFrame& out, bool outer);
    CPoint Draw(int x1, int y1, int x2, int y2);
    CPoint DrawChain(int count, double turn);
    CPoint DrawWavyLine(const SegmentFrame& segment, int count, int amplitude);

    SegmentFrame m_frame;
    int m_height = 0;
    int m_spread = 0;
    int m_controlCount = 3;
    CRect m_bounds;
    int m_shift = 0;
    int m_tilt = 0;
    int m_endWidth = 0;
    int m_endTurn = 0;
    double m_endRotation = 0;
    int m_thickness = 0;
    CPoint m_endOffset;
    double m_skew = 0;
    GraphicUtil* m_gu = nullptr;
    CPoint m_bez[3];
    int m_reserved1 = 20, m_reserved2 = 50;
    int m_openEnds = 0;
    int m_showControl = 0;
    int m_constructionMode = 0;
    float m_red = 0, m_blue = 0, m_green = 0;
    COLORREF m_color = 0;

private:
    // Draws the current frame by height and mode; returns the end point.
    CPoint DrawCurrent();
    CPoint DrawFilledCurve(bool outline);
    CPoint DrawFilledBand(bool outline);
    void DrawControlPolygon(CPoint start);
};

class CLigature : public CCurvicule {
    DECLARE_DYNAMIC(CLigature)

public:
    CLigature(int height, COLORREF color, int x1, int y1, int x2, int y2);
    int m_extra1 = 0, m_extra2 = 0;
};
