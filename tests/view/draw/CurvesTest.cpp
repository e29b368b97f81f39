// Segment frames, the crescent curves over them, braces, brackets and the
// curve primitives.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "framework/gdi/RecordingDC.h"
#include "view/draw/GraphicUtil.h"

namespace {

std::vector<CPoint> PathPoints(const std::string& line)
{
    std::vector<CPoint> pts;
    std::regex re("[MLC](-?\\d+),(-?\\d+)");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), re); it != std::sregex_iterator(); ++it)
        pts.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
    return pts;
}

TEST(SegmentFrame, OperationsRoundHalfAwayFromZero)
{
    EXPECT_EQ(RoundHalfAway(2.5), 3);
    EXPECT_EQ(RoundHalfAway(-2.5), -3);
    EXPECT_EQ(RoundHalfAway(2.4), 2);

    SegmentFrame f(0, 0, 30, 40);
    EXPECT_EQ(f.ComputeSegment(), CPoint(24, 24)); // (round(30 * 0.8), round(40 * 0.6))
    EXPECT_EQ(f.PerpendicularOffset(10), CPoint(-8, 6));
    SegmentFrame e = f;
    e.ExtendEnd(5);
    EXPECT_EQ(e.P2(), CPoint(33, 44));
    EXPECT_EQ(e.dx, 33);
    SegmentFrame t = f;
    t.Translate(-5);
    EXPECT_EQ(t.P1(), CPoint(-3, -4));
    EXPECT_EQ(t.P2(), CPoint(27, 36));
    SegmentFrame r(10, 10, 20, 10);
    r.Rotate(std::acos(-1.0) / 2);
    EXPECT_EQ(r.P2(), CPoint(10, 20));
    SegmentFrame b = f.BackFrame();
    EXPECT_EQ(b.P1(), CPoint(0, 0));
    EXPECT_EQ(b.P2(), CPoint(8, -6));
    EXPECT_EQ(SegmentFrame(0, 100, 101, 100).MidPoint(), CPoint(50, 100));
}

TEST(SegmentFrame, VerticalChordBowsSideways)
{
    SegmentFrame f(50, 0, 50, 100);
    EXPECT_EQ(f.PerpendicularOffset(20), CPoint(-20, 0));
}

TEST(Curve, HorizontalBandHasTheEndOffsetOfItsWidthDown)
{
    CRecordingDC dc(254, 254);
    GraphicUtil gu(&dc, 100);
    CCurvicule c(&gu, false); // W = 30, t = 50
    c.m_height = 0;
    c.m_frame.SetPoints({0, 0}, {100, 0});
    c.m_endRotation = 0.5;
    c.ComputeEndOffset();
    EXPECT_EQ(c.m_endOffset, CPoint(0, static_cast<int>(std::cos(0.5) * 30)));
}

TEST(Curve, HeightZeroFillsAStraightBand)
{
    CRecordingDC dc(254, 254);
    GraphicUtil gu(&dc, 100);
    CCurvicule c(&gu, false);
    c.m_height = 0;
    c.m_thickness = 8;
    c.SetColor(RGB(0, 0, 255));
    CPoint g1 = c.Draw(10, 10, 110, 10);
    ASSERT_EQ(dc.Log().size(), 1u);
    EXPECT_EQ(dc.Log()[0], "FillPath M10,10 L10,18 L110,18 L110,10 L10,10 brush(0,#0000FF)");
    EXPECT_EQ(g1, CPoint(10, 18));
}

TEST(Curve, FilledCrescentRunsOutAndBackToItsStart)
{
    CRecordingDC dc(254, 254);
    GraphicUtil gu(&dc, 100);
    CCurvicule c(&gu, false);
    c.m_height = -100; // middle thickness 50, end width 30
    c.SetColor(0);
    CPoint end = c.Draw(0, 100, 200, 100);
    EXPECT_EQ(end, CPoint(200, 100));
    ASSERT_EQ(dc.Log().size(), 1u);
    std::vector<CPoint> p = PathPoints(dc.Log()[0]);
    ASSERT_EQ(p.size(), 9u) << dc.Log()[0];
    EXPECT_EQ(p.front(), CPoint(0, 100));
    EXPECT_EQ(p.back(), CPoint(0, 100));
    EXPECT_EQ(p[3], CPoint(200, 100)); // the outer arc ends on the chord
    // Negative height bulges up (y down), the inner arc less far than the outer.
    EXPECT_EQ(p[1].y, 0);
    EXPECT_EQ(p[4], CPoint(170, 100)); // the inner arc is set in by the end width
    EXPECT_EQ(p[6].y, 50);
    EXPECT_EQ(p[7], CPoint(30, 100));
}

TEST(Curve, ConstructionModeStrokesBothArcsAndMarksTheMiddle)
{
    CRecordingDC dc(254, 254);
    GraphicUtil gu(&dc, 100);
    CCurvicule c(&gu, false);
    c.m_height = -100;
    c.m_constructionMode = 1;
    c.m_showControl = 1;
    c.Draw(0, 100, 200, 100);
    std::string log = dc.Joined();
    EXPECT_NE(log.find("StrokePath M0,100 C0,0"), std::string::npos) << log;
    EXPECT_NE(log.find("pen(0,2,#00C800)"), std::string::npos); // outer arc green
    EXPECT_NE(log.find("pen(0,2,#0000C8)"), std::string::npos); // inner arc blue
    EXPECT_NE(log.find("TextOut 100,100 \"X\""), std::string::npos) << log;
    EXPECT_EQ(log.find("FillPath"), std::string::npos);
    EXPECT_NE(log.find("pen(0,1,#000000)"), std::string::npos); // the control polygon
}

TEST(Curve, FillPenShapeWithNegativeThicknessLiesOnTheOtherSide)
{
    CRecordingDC dc;
    GraphicUtil gu(&dc, 100);
    gu.FillPenShape(0, SegmentFrame(10, 10, 10, 50), -4, false);
    gu.FillPenShape(0, SegmentFrame(10, 10, 50, 10), 4, true);
    EXPECT_EQ(dc.Joined(), "Polygon 10,10 6,10 6,50 10,50 pen(0,1,#000000) brush(0,#000000)\n"
                           "Polygon 10,10 10,14 50,14 50,10 pen(0,1,#000000) brush(0,#000000)\n");
}

TEST(Braces, SideZeroMirrorsSideOneAboutTheTip)
{
    CRecordingDC one(254, 254), zero(254, 254);
    GraphicUtil g1(&one, 100), g0(&zero, 100);
    g1.FillBraceShape(30, 1, 100, 200, 300);
    g0.FillBraceShape(30, 0, 130, 200, 300); // side 0 moves x by W first
    ASSERT_EQ(one.Log().size(), 2u);
    ASSERT_EQ(zero.Log().size(), 2u);
    for (int half = 0; half < 2; ++half) {
        std::vector<CPoint> a = PathPoints(one.Log()[half]), b = PathPoints(zero.Log()[half]);
        ASSERT_EQ(a.size(), 7u);
        ASSERT_EQ(b.size(), 7u);
        EXPECT_EQ(a[0], CPoint(100, 200)); // both halves start at the tip
        EXPECT_EQ(a[6], CPoint(100, 200));
        EXPECT_EQ(a[3], CPoint(70, half == 0 ? 300 : 100)); // the lower half ends at 2 yC - yE
        for (int i : {0, 1, 2, 3, 6})                       // the inner offset e keeps its sign
            EXPECT_EQ(b[i].x - 100, 100 - a[i].x) << half << " " << i;
        for (int i = 0; i < 7; ++i) EXPECT_EQ(a[i].y, b[i].y);
    }
}

TEST(Braces, BraceCoversItsHeight)
{
    CRecordingDC dc(254, 254);
    GraphicUtil gu(&dc, 100);
    EXPECT_EQ(gu.DrawBrace(400, 2, 1, 500, 100), CRect(470, 100, 500, 500)); // off 10, s 20
}

TEST(Brackets, HookSizesOfSmallAndNormalBrackets)
{
    struct Case {
        bool small;
        int hookWidth, hookHeight;
    } cases[] = {{true, 8 * 8, 53}, {false, 10 * 8, 67}}; // u = ScaleY(8 * 10) = 8; 20u/3 and 25u/3 rounded
    for (const auto& c : cases) {
        CRecordingDC dc(254, 254);
        GraphicUtil gu(&dc, 100);
        gu.DrawBracket(c.small, 300, 10, 0, 1000, 100);
        // The first path is the top hook, from (left, bottom) to (right, top).
        std::vector<CPoint> p = PathPoints(dc.Log()[0]);
        ASSERT_GE(p.size(), 4u);
        EXPECT_EQ(p[3].x - p[0].x, c.hookWidth);
        EXPECT_EQ(p[0].y - p[3].y, c.hookHeight);
    }
}

TEST(Brackets, ThickSegmentHookSitsLeftWhenAsked)
{
    CRecordingDC dc(254, 254);
    GraphicUtil gu(&dc, 100);
    CBrush mine(RGB(9, 9, 9));
    dc.SelectObject(mine);
    CRect r = gu.FillThickSegment(100, 20, true, true, 50, 10, 30);
    EXPECT_EQ(dc.Joined(), "FillRect 50,10,60,110 #000000\nFillRect 20,10,50,30 #000000\n");
    EXPECT_EQ(r, CRect(40, 30, 30, 20));
    EXPECT_EQ(dc.GetCurrentBrush(), mine);
}

TEST(Tuplets, ShortGroupIsFlattenedAndTheLabelFollows)
{
    CRecordingDC dc(254, 254);
    GraphicUtil gu(&dc, 100);
    // h = -40: inset 13 each side leaves 74, not above 160, so h becomes -30.
    gu.DrawTupletArc(-40, 3, 0, 0, 100, 200, 200, 200);
    ASSERT_EQ(dc.Log().size(), 2u);
    EXPECT_EQ(dc.Log()[0].rfind("FillPath M113,200", 0), 0u) << dc.Log()[0];
    // Label at (113 + 37, 200 - 15 - 12).
    EXPECT_EQ(dc.Log()[1].rfind("TextOut 150,173 \"3\"", 0), 0u) << dc.Log()[1];
    dc.Clear();
    gu.DrawTupletArc(-40, 3, 0x08, 0, 100, 200, 400, 200); // long: insets of 13 + 20
    EXPECT_EQ(dc.Log()[0].rfind("FillPath M133,200", 0), 0u) << dc.Log()[0];
    EXPECT_NE(dc.Log()[1].find("\".3\""), std::string::npos);
}

TEST(Tuplets, NegativeHookMovesTheNumberBySevenThirdsOfIt)
{
    CRecordingDC dc(254, 254);
    GraphicUtil gu(&dc, 100);
    gu.DrawTupletBracket(-9, 5, false, 100, 50, 200, 50); // w = 2: x from 97 to 199
    ASSERT_EQ(dc.Log().size(), 2u);
    EXPECT_EQ(dc.Log()[0], "Polyline 97,41 97,50 199,50 199,41 pen(0,2,#000000)");
    EXPECT_EQ(dc.Log()[1].rfind("TextOut 148,71 \"5\"", 0), 0u) << dc.Log()[1]; // 50 - MulDiv(-9, 7, 3)
    dc.Clear();
    gu.DrawTupletBracket(9, 5, true, 100, 50, 200, 50);
    EXPECT_EQ(dc.Log().size(), 1u);
}

TEST(Ligatures, FlatLigatureStillGetsAHeight)
{
    CRecordingDC dc(254, 254);
    GraphicUtil gu(&dc, static_cast<const DrawSettings*>(nullptr));
    gu.DrawLigature(false, 0, RGB(255, 0, 0), 10, 50, 110, 50); // t = ScaleY(25) = 3, height 3
    ASSERT_EQ(dc.Log().size(), 1u);
    std::vector<CPoint> p = PathPoints(dc.Log()[0]);
    ASSERT_EQ(p.size(), 9u);
    EXPECT_EQ(p[1], CPoint(20, 53));                           // the outer control line is the height below the chord
    EXPECT_NE(dc.Log()[0].find("#000000"), std::string::npos); // no colour syntax without settings
    DrawSettings s;
    s.colourSyntax = true;
    CRecordingDC dc2(254, 254);
    GraphicUtil g2(&dc2, &s);
    g2.DrawLigature(false, 0, RGB(255, 0, 0), 10, 50, 110, 50);
    EXPECT_NE(dc2.Log()[0].find("#FF0000"), std::string::npos);
}

TEST(Ligatures, SteeperChordsGetHigherCurvesUpToAVerticalOne)
{
    // 254 dpi: t = ScaleY(25) = 3, so h' = 3; spread -10 pulls the controls in.
    struct Case {
        int x2, y2;
        CPoint control; // first control point: P1 + height vector - spread
    } cases[] = {
        {110, 150, {16, 64}}, // 45 degrees: height 3 + 2, vector (-4, 4)
        {10, 150, {4, 60}},   // vertical: height 3 + 3, vector (-6, 0)
    };
    for (const auto& c : cases) {
        CRecordingDC dc(254, 254);
        GraphicUtil gu(&dc, static_cast<const DrawSettings*>(nullptr));
        gu.DrawLigature(false, 0, 0, 10, 50, c.x2, c.y2);
        ASSERT_EQ(dc.Log().size(), 1u);
        EXPECT_EQ(PathPoints(dc.Log()[0])[1], c.control) << c.x2 << "," << c.y2;
    }
}

TEST(WavyLines, WavesCoverTheSegment)
{
    CRecordingDC dc(254, 254);
    GraphicUtil gu(&dc, 100);
    EXPECT_EQ(gu.DrawCurve(10, 20, 0, 100, 100, 100, 0, 8), CRect(0, 100, 100, 108));
    ASSERT_EQ(dc.Log().size(), 5u); // (100 - 0) / 20 waves
    EXPECT_EQ(PathPoints(dc.Log()[0]).front(), CPoint(0, 100));
    std::vector<CPoint> last = PathPoints(dc.Log()[4]);
    EXPECT_EQ(last.front().x, 88); // each wave is its share plus the end width
    EXPECT_EQ(gu.DrawArcScaled(100, 300, false, 8, 50, 50), CRect(50, 50, 40, 350));
    EXPECT_EQ(gu.DrawCurveAlongSegment(2, 200, 1, 10, 10), CRect(10, 10, 35, 210));
}

} // namespace
