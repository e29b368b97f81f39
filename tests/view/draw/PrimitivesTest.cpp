// Pens, lines, frames, shapes and text of the drawing context, checked on the
// operations they ask of the device.
#include <gtest/gtest.h>

#include "framework/gdi/RecordingDC.h"
#include "view/draw/GraphicUtil.h"

namespace {

// A plain substring test, for checks on one part of a logged operation that leave the rest of its
// text open.
bool Contains(const std::string& s, const std::string& part)
{
    return s.find(part) != std::string::npos;
}

// Widths are in hundredths of a millimetre: at 96 dpi, 200 gives 200 * 96 / 2540 = 7.56, rounded
// to 8, and 5 gives 0.19, which becomes 0 before the minimum of 1 applies.
TEST(Pens, WidthsScaleAndZeroBecomesOneExceptForTheAlternatePen)
{
    CRecordingDC dc;
    GraphicUtil gu(&dc, 100);
    struct Case {
        int width, style, deviceWidth, flags, penWidth;
    } cases[] = {
        {200, 0, 8, PS_SOLID, 8},                 // worked example
        {5, 0, 1, PS_SOLID, 1},                   // scales to 0
        {5, 2, 0, PS_COSMETIC | PS_ALTERNATE, 1}, // stays 0
        {200, 1, 8, PS_GEOMETRIC | PS_DASH, 1},   // dashed pens are one unit wide
        {200, PS_DASHDOT, 8, PS_DASHDOT, 8},
    };
    for (const auto& c : cases) {
        CPen pen;
        // SelectStylePen takes the width by reference and writes the device width back, so each
        // case works on a copy.
        int w = c.width;
        CPen before = dc.GetCurrentPen();
        CPen prev = gu.SelectStylePen(w, RGB(1, 2, 3), c.style, pen);
        EXPECT_EQ(prev, before);
        EXPECT_EQ(w, c.deviceWidth) << c.width << "/" << c.style;
        EXPECT_EQ(dc.GetCurrentPen().Flags(), c.flags);
        EXPECT_EQ(dc.GetCurrentPen().Width(), c.penWidth);
        EXPECT_EQ(dc.GetCurrentPen().Color(), RGB(1, 2, 3));
        // The old pen goes back in before the local pen is destroyed at the end of the pass, and
        // the next case starts from the same state.
        dc.SelectObject(prev);
    }
}

// In style 0 an x of 0 means that the end has no position yet, so such a line is left out, as is
// one of zero length.
TEST(Lines, StyledLinesSkipEmptyAndUnplacedOnesAndRestoreThePen)
{
    CRecordingDC dc;
    GraphicUtil gu(&dc, 100);
    CPen mine(PS_SOLID, 7, RGB(9, 9, 9));
    dc.SelectObject(mine);
    gu.DrawLineStyled(200, 0, 0, 5, 5, 5, 5);  // zero length
    gu.DrawLineStyled(200, 0, 0, 0, 5, 20, 5); // x1 = 0
    gu.DrawLineStyled(200, 0, 0, 5, 5, 0, 9);  // x2 = 0
    // Here the shared middle point has x = 0, which drops both segments and not just one of them.
    gu.DrawTwoSegmentLine(200, 5, 5, 0, 9, 9, 9);
    EXPECT_TRUE(dc.Log().empty());
    gu.DrawLineStyled(200, RGB(255, 0, 0), 0, 5, 5, 50, 5);
    EXPECT_EQ(dc.Joined(), "Polyline 5,5 50,5 pen(0,8,#FF0000)\n");
    EXPECT_EQ(dc.GetCurrentPen(), mine);
}

TEST(Lines, DashKeepsOneAndAHalfMillimetresAtEveryZoom)
{
    for (int zoom : {40, 100, 800}) {
        CRecordingDC dc(254, 254);
        GraphicUtil gu(&dc, zoom);
        gu.DrawLineStyled(500, RGB(255, 0, 0), 1, 0, 0, 100, 0); // style 1 ignores colour and x = 0
        ASSERT_EQ(dc.Log().size(), 1u);
        EXPECT_EQ(dc.Log()[0], "Polyline 0,0 100,0 pen(65543,1,#373737)");
    }
    // The user style: dash MulDiv(15, dpi, 254), gap two thirds of it.
    struct Probe : CRecordingDC {
        using CRecordingDC::CRecordingDC;
        std::vector<DWORD> styles;
        // Reads the pen while the line is being drawn, because the log shows flags, width and
        // colour but not the dash lengths. Passing the call on keeps the normal logging.
        void DoPolyline(const std::vector<CPoint>& p) override
        {
            styles = CurrentState().pen.UserStyle();
            CRecordingDC::DoPolyline(p);
        }
    } rec(600, 600);
    GraphicUtil g(&rec, 100);
    g.DrawDashedLine(1, 0, 0, 10, 10);
    // MulDiv(15, 600, 254) = 35.4, so the dash is 35. Two thirds of that is 23.3, so the gap is
    // 23.
    EXPECT_EQ(rec.styles, (std::vector<DWORD>{35, 23}));
}

TEST(Lines, TwoSegmentLineThinsItsFirstPart)
{
    CRecordingDC dc(254, 254);
    GraphicUtil gu(&dc, 100);
    // 400 is 40 units at 254 dpi. The first segment gets three quarters of it, 30, and the second
    // the full 40.
    gu.DrawTwoSegmentLine(400, 1, 1, 10, 10, 20, 1);
    EXPECT_EQ(dc.Joined(), "Polyline 1,1 10,10 pen(0,30,#000000)\nPolyline 10,10 20,1 pen(0,40,#000000)\n");
}

TEST(Lines, ScaledStemIsCentredOnX)
{
    CRecordingDC dc(254, 254);
    GraphicUtil gu(&dc, 100);
    // The pen is 6 wide, so the line moves by half of that, 3: left to 97 for false, right to 103
    // for true. One edge of the stem thus lies on x = 100. The top also moves down by 3, to 53,
    // while the bottom stays at 50 + 200 = 250.
    gu.DrawScaledLine(60, RGB(0, 0, 255), 100, 50, 200, false);
    gu.DrawScaledLine(60, RGB(0, 0, 255), 100, 50, 200, true);
    EXPECT_EQ(dc.Joined(), "Polyline 97,53 97,250 pen(0,6,#0000FF)\nPolyline 103,53 103,250 pen(0,6,#0000FF)\n");
}

TEST(Lines, ArrowHasANotchedHeadEndingAtTheLength)
{
    CRecordingDC dc(254, 254);
    GraphicUtil gu(&dc, 100);
    // The tip is at 10 + 200 = 210. The shaft stops e = 11 before it, at 199, which is also the
    // notch of the head. The wings lie another 11 back, at 188, and 11 above and below Y, at 12
    // and 34.
    gu.DrawArrow(200, 10, 20); // pen 3 (from 25), s = 7, e = 11 (10.5 away from zero), Y = 23
    EXPECT_EQ(dc.Joined(), "Polyline 10,23 199,23 pen(0,3,#000000)\n"
                           "FillPath M199,23 L188,12 L210,23 L188,34 L199,23 brush(0,#000000)\n");
    EXPECT_EQ(dc.GetCurrentBrush().Color(), RGB(0, 0, 0)); // the stock brush stays selected
}

TEST(Frames, FramesAndBars)
{
    CRecordingDC dc(254, 254);
    GraphicUtil gu(&dc, 100);
    CBrush mine(RGB(1, 1, 1));
    dc.SelectObject(mine);
    // The returned rectangle is not inset evenly: with a pen of 4 it starts 6 inside the left and
    // top edges but ends 2 inside the right and bottom ones.
    EXPECT_EQ(gu.DrawFrameRect(4, CRect(0, 0, 100, 50)), CRect(6, 6, 98, 48));
    // Mode 1 centres the bar on x, so a thickness of 6 covers 47 to 53. Mode 0, used in the next
    // call, starts at x itself.
    EXPECT_EQ(gu.FillBar(0, RGB(0, 255, 0), 6, 1, 50, 10), CRect(47, 10, 53, 16)); // length 0 takes the thickness
    // A thickness of 0 still gives a bar one unit wide, from 50 to 51.
    EXPECT_EQ(gu.FillBar(20, RGB(0, 255, 0), 0, 0, 50, 10), CRect(50, 10, 51, 30));
    CRect r(30, 30, 10, 10);
    // DrawPenLine normalises the caller's rectangle in place, so the reversed corners come back in
    // order.
    gu.DrawPenLine(RGB(0, 0, 0), r);
    EXPECT_EQ(r, CRect(10, 10, 30, 30));
    EXPECT_EQ(dc.GetCurrentBrush(), mine);
    ASSERT_GE(dc.Log().size(), 3u);
    EXPECT_EQ(dc.Log()[0], "Rectangle 0,0,100,50 pen(0,4,#000000) brush(null)");
    EXPECT_EQ(dc.Log()[1], "Rectangle 47,10,53,16 pen(0,1,#00FF00) brush(0,#00FF00)");
}

// The given point is the apex, 10 is half the base and 20 the height. With false the base lies
// below, at y = 70, and with true above it, at y = 30.
TEST(Frames, TrianglesPointUpOrDown)
{
    CRecordingDC dc;
    GraphicUtil gu(&dc, 100);
    gu.FillTriangle(false, RGB(255, 0, 0), 50, 50, 10, 20);
    gu.FillTriangle(true, RGB(255, 0, 0), 50, 50, 10, 20);
    EXPECT_EQ(dc.Joined(), "FillPath M50,50 L40,70 L60,70 L50,50 brush(0,#FF0000)\n"
                           "FillPath M50,50 L40,30 L60,30 L50,50 brush(0,#FF0000)\n");
}

TEST(Frames, ScreenAidsAreNotPrinted)
{
    DrawSettings s;
    s.systemTrackers = true;
    CRecordingDC screen(96, 96, false), printer(600, 600, true);
    // Both contexts share the same settings, so the printer flag of the device alone makes the
    // difference.
    GraphicUtil gs(&screen, &s), gp(&printer, &s);
    gs.DrawScreenTriangle(RGB(0, 0, 255), 10, 10);
    gs.DrawPenLines(PS_SOLID, 0x0000C8, 2, CRect(10, 10, 20, 20));
    gp.DrawScreenTriangle(RGB(0, 0, 255), 10, 10);
    gp.DrawPenLines(PS_SOLID, 0x0000C8, 2, CRect(10, 10, 20, 20));
    EXPECT_TRUE(printer.Log().empty());
    EXPECT_EQ(screen.Log().size(), 5u); // one triangle, four sides
    // Entry 0 is the triangle. The sides run outside the rectangle by the pen width, so the top
    // one goes from 10 - 2 to 20 + 2. A COLORREF holds red in its low byte, hence 0x0000C8 is
    // logged as #C80000.
    EXPECT_EQ(screen.Log()[1], "Polyline 8,8 22,8 pen(0,1,#C80000)");
    // Without page settings or without the tracker switch there is no triangle.
    CRecordingDC plain;
    GraphicUtil(&plain, static_cast<const DrawSettings*>(nullptr)).DrawScreenTriangle(0, 10, 10);
    s.systemTrackers = false;
    GraphicUtil(&plain, &s).DrawScreenTriangle(0, 10, 10);
    EXPECT_TRUE(plain.Log().empty());
}

TEST(Text, FontTextScalesByZoomAndDrawsABlankForEmptyText)
{
    CRecordingDC dc(96, 96);
    GraphicUtil gu(&dc, 200);
    CRect r = gu.DrawFontText(100, 50, CString(), 9, 450, RGB(255, 0, 0), TA_BASELINE | TA_CENTER);
    ASSERT_EQ(dc.Log().size(), 1u);
    // hp = 18 points; -MulDiv(18, 96, 72) = -24; 45 degrees; colour kept without page settings.
    EXPECT_EQ(dc.Log()[0], "TextOut 100,50 \" \" font(Arial,-24,400,450) align 30 #FF0000");
    // The rectangle is that of the upright text: the 45 degree turn does not enter into it.
    EXPECT_EQ(r, CRect(94, 26, 106, 56)); // recording metrics: 12 wide, ascent 24, descent 6
    EXPECT_EQ(dc.GetTextAlign(), TA_LEFT | TA_TOP);

    DrawSettings s; // colour syntax off
    CRecordingDC dc2(96, 96);
    GraphicUtil g2(&dc2, &s);
    // A negative size turns the sign of the font height round: -MulDiv(-8, 96, 72) = 11. With
    // colour syntax off, the red is replaced by black.
    g2.DrawFontText(0, 0, CString("x"), -8, 0, RGB(255, 0, 0), TA_LEFT);
    EXPECT_TRUE(Contains(dc2.Log()[0], "font(Arial,11,400,0) align 0 #000000")) << dc2.Log()[0];
}

TEST(Text, NumbersAreCentredOnTheBaseline)
{
    CRecordingDC dc;
    GraphicUtil gu(&dc, 100);
    gu.DrawNumber(10, 20, -42, 8);
    // 30 is TA_BASELINE (24) plus TA_CENTER (6).
    EXPECT_TRUE(Contains(dc.Log()[0], "TextOut 10,20 \"-42\" font(Arial,-11,400,0) align 30")) << dc.Log()[0];
}

TEST(Text, CircledTextIsRedOnlyForItselfAndNeedsNoPageSettings)
{
    CRecordingDC dc(96, 96);
    GraphicUtil gu(&dc, static_cast<const DrawSettings*>(nullptr));
    TextFontSpec font{u"Calibri", 80};
    CRect r = gu.DrawCircledNumber(3, 100, 100, 10, 8);
    // x' = 100 + 8 - 2 (3s > limit), y' = 100 + 8 + 1; the font -MulDiv(80, 96, 720) = -11 (10.67).
    ASSERT_EQ(dc.Log().size(), 2u);
    EXPECT_EQ(dc.Log()[0], "TextOut 106,109 \"3\" font(Calibri,-11,400,0) align 30 #C80000");
    // Text rectangle 6 x 13, d = 3: widened to 12 x 13, shrunk by 1.
    EXPECT_EQ(r, CRect(101, 99, 111, 110));
    EXPECT_EQ(dc.Log()[1], "Ellipse 101,99,111,110 pen(0,1,#000000) brush(null)");
    EXPECT_EQ(font.color, 0u);
    DrawSettings s;
    GraphicUtil g2(&dc, &s);
    dc.Clear();
    g2.DrawCircledText(CString("7"), 0, 0, s.smallFont);
    g2.DrawCircledText(CString("8"), 0, 0, TextFontSpec{u"Calibri", 80, FW_NORMAL, 0, 0, 0, RGB(0, 90, 0)});
    EXPECT_EQ(s.smallFont.color, 0u); // the settings' font is not changed
    // Each call logs its text and then its ellipse, so the texts are entries 0 and 2.
    ASSERT_EQ(dc.Log().size(), 4u);
    EXPECT_TRUE(Contains(dc.Log()[0], "#C80000")) << dc.Log()[0];
    EXPECT_TRUE(Contains(dc.Log()[2], "#005A00")) << dc.Log()[2]; // another record keeps its colour
}

TEST(Text, NotationGlyphIsSizedByTheRectangleAndCentred)
{
    CRecordingDC dc(254, 254);
    GraphicUtil gu(&dc, 100);
    COLORREF before = dc.GetTextColor();
    CRect r = gu.DrawNotationGlyph(34, RGB(0, 0, 200), CRect(200, 100, 100, 300)); // normalised
    // The em is the rectangle's width; the G clef is drawn from Bravura at that size.
    ASSERT_EQ(dc.Log().size(), 1u);
    EXPECT_TRUE(Contains(dc.Log()[0], "\"\xEE\x81\x90\" font(Bravura,-100,")) << dc.Log()[0];
    EXPECT_TRUE(Contains(dc.Log()[0], "#0000C8"));
    EXPECT_EQ(dc.GetTextColor(), before);
    EXPECT_FALSE(dc.IsMusicFontSelected());
    EXPECT_EQ(r.bottom, 300);
    // The sum of left and right is twice the centre, so a tolerance of 1 allows half a unit for
    // rounding.
    EXPECT_NEAR(r.left + r.right, 300, 1); // centred on the given rectangle
    // A rectangle without width draws nothing and returns itself.
    dc.Clear();
    EXPECT_EQ(gu.DrawNotationGlyph(34, 0, CRect(10, 10, 10, 50)), CRect(10, 10, 10, 50));
    EXPECT_TRUE(dc.Log().empty());
}

TEST(Text, NoDeviceDrawsNothingAndDoesNotCrash)
{
    GraphicUtil gu;
    gu.DrawLineStyled(10, 0, 0, 1, 1, 5, 5);
    gu.DrawArrow(100, 1, 1);
    EXPECT_EQ(gu.DrawFontText(0, 0, CString("a"), 8, 0, 0, 0), CRect());
    // The bar's rectangle is pure arithmetic and is returned even without a device, whereas the
    // text above needs font metrics and gives an empty one.
    EXPECT_EQ(gu.FillBar(10, 0, 2, 0, 1, 1), CRect(1, 1, 3, 11));
    gu.DrawLigature(false, 10, 0, 0, 0, 100, 0);
    CPen pen;
    int width = 200;
    gu.SelectStylePen(width, 0, 0, pen);
    EXPECT_EQ(width, 8); // 96 dpi without a device
}

} // namespace
