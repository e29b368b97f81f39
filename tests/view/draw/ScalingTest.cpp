// Model lengths (hundredths of a millimetre at zoom 100) to device pixels.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "framework/core/MulDiv.h"
#include "framework/gdi/RecordingDC.h"
#include "view/draw/GraphicUtil.h"

namespace {

struct ScaleCase {
    int v, dpi, zoom, expected;
};

// p = MulDiv(v, dpi, 254); the result is zoom * p / 1000 rounded half away from zero.
const ScaleCase kCases[] = {
    // The worked example: 76 -> 7600 -> 7.6 -> 8.
    {200, 96, 100, 8},
    // One value through the zoom steps at each resolution.
    {200, 96, 40, 3},
    {200, 96, 75, 6},
    {200, 96, 150, 11},
    {200, 96, 200, 15},
    {200, 96, 400, 30},
    {200, 96, 500, 38},
    {200, 96, 800, 61},
    {200, 300, 40, 9},
    {200, 300, 75, 18},
    {200, 300, 100, 24},
    {200, 300, 150, 35},
    {200, 300, 200, 47},
    {200, 300, 400, 94},
    {200, 300, 800, 189},
    {200, 600, 40, 19},
    {200, 600, 75, 35},
    {200, 600, 100, 47},
    {200, 600, 200, 94},
    {200, 600, 400, 189},
    {200, 600, 800, 378},
    // An inch is the resolution times the zoom.
    {2540, 96, 100, 96},
    {2540, 300, 40, 120},
    {2540, 600, 800, 4800},
    // 13 gives p = 5 at 96 dpi: 0.5 rounds away from zero on both sides.
    {13, 96, 100, 1},
    {-13, 96, 100, -1},
    {13, 96, 40, 0},
    {-13, 96, 40, 0},
    {13, 300, 500, 8},
    {-13, 600, 150, -5},
    {37, 600, 75, 7},
    {0, 600, 800, 0},
};

TEST(Scaling, FollowsTheRoundingContract)
{
    for (const auto& c : kCases) {
        CRecordingDC dc(c.dpi, c.dpi);
        GraphicUtil gu(&dc, c.zoom);
        EXPECT_EQ(gu.ScaleX(c.v), c.expected) << c.v << " at " << c.dpi << " dpi, zoom " << c.zoom;
        EXPECT_EQ(gu.ScaleY(c.v), c.expected) << c.v << " at " << c.dpi << " dpi, zoom " << c.zoom;
    }
}

TEST(Scaling, AxesUseTheirOwnResolutionAndNegativesMirror)
{
    CRecordingDC dc(96, 600);
    GraphicUtil gu(&dc, 100);
    EXPECT_EQ(gu.ScaleX(2540), 96);
    EXPECT_EQ(gu.ScaleY(2540), 600);
    for (int v = -3000; v <= 3000; v += 7) EXPECT_EQ(gu.ScaleX(-v), -gu.ScaleX(v)) << v;
    // 254 dpi at zoom 100: a tenth of the value, rounded.
    CRecordingDC dc254(254, 254);
    GraphicUtil g254(&dc254, 100);
    EXPECT_EQ(g254.ScaleX(1234), 123);
    EXPECT_EQ(g254.ScaleX(1235), 124);
    GraphicUtil g254z(&dc254, 200);
    EXPECT_EQ(g254z.ScaleX(1234), 247);
}

TEST(Scaling, LongLengthsDoNotOverflow)
{
    // zoom * p passes 32 bits here; the result is still the length at the zoom.
    CRecordingDC dc(96, 96);
    GraphicUtil gu(&dc, 800);
    const int v = 2000000000;
    const double exact = 800.0 * MulDiv(v, 96, 254) / 1000.0;
    EXPECT_NEAR(gu.ScaleX(v), exact, 64); // single precision at this size
    EXPECT_EQ(gu.ScaleX(-v), -gu.ScaleX(v));
    // Beyond the integers MulDiv gives -1, as on the platform: a pixel or less.
    CRecordingDC dc600(600, 600);
    EXPECT_LE(std::abs(GraphicUtil(&dc600, 800).ScaleX(INT_MAX)), 1);
}

TEST(Scaling, ZoomComesFromTheSettingsOr100)
{
    CRecordingDC dc;
    DrawSettings s;
    s.zoom = 200;
    EXPECT_EQ(GraphicUtil(&dc, &s).m_zoom, 200);
    EXPECT_EQ(GraphicUtil(&dc, static_cast<const DrawSettings*>(nullptr)).m_zoom, 100);
}

TEST(Scaling, ScaleRectShrinksAboutTheCentre)
{
    GraphicUtil gu;
    EXPECT_EQ(gu.ScaleRect(CRect(10, 20, 110, 70), 50), CRect(35, 32, 85, 57));
    EXPECT_EQ(gu.ScaleRect(CRect(0, 0, 11, 11), 50), CRect(2, 2, 8, 8)); // 5.5 rounds to 6, the shift truncates
    EXPECT_EQ(gu.ScaleRect(CRect(0, 0, 10, 10), 200), CRect(-5, -5, 15, 15));
}

TEST(Scaling, SegmentLengthFillsTheFrame)
{
    GraphicUtil gu;
    SegmentFrame f;
    f.x1 = 1;
    f.y1 = 2;
    f.x2 = 4;
    f.y2 = 6;
    EXPECT_DOUBLE_EQ(gu.SegmentLength(f), 5.0);
    EXPECT_EQ(f.dx, 3);
    EXPECT_EQ(f.dy, 4);
    EXPECT_DOUBLE_EQ(f.angle, std::atan2(4.0, 3.0));
}

} // namespace
