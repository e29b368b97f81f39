// The device context keeps GDI's selection, path and text rules for every back end.
#include <gtest/gtest.h>

#include "framework/gdi/RecordingDC.h"

namespace {

TEST(DCState, SelectObjectReturnsThePreviousAndSaveRestoreBringsEverythingBack)
{
    CRecordingDC dc;
    CPen red(PS_SOLID, 3, RGB(255, 0, 0));
    CPen first = dc.SelectObject(red);
    EXPECT_EQ(first, CPen(PS_SOLID, 1, 0));
    // The number SaveDC returns names this level, so the restore below can go straight to it past
    // the inner save.
    int saved = dc.SaveDC();
    dc.SelectObject(CPen(PS_DASH, 1, RGB(0, 0, 255)));
    dc.SetTextColor(RGB(1, 2, 3));
    dc.SetTextAlign(TA_BASELINE | TA_CENTER);
    dc.MoveTo(5, 6);
    dc.SaveDC();
    dc.SelectStockObject(NULL_BRUSH);
    EXPECT_TRUE(dc.RestoreDC(saved)); // drops the inner save as well
    EXPECT_EQ(dc.GetCurrentPen(), red);
    EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetTextAlign(), TA_LEFT | TA_TOP);
    // NULL_BRUSH was selected after the inner save; going back to the outer level must undo it
    // too.
    EXPECT_FALSE(dc.GetCurrentBrush().IsNull());
    // Both fail: the restore above emptied the stack, so there is no latest save for -1, and level
    // 7 was never reached.
    EXPECT_FALSE(dc.RestoreDC(-1));
    EXPECT_FALSE(dc.RestoreDC(7));
}

TEST(DCState, ShapesInsideAPathDrawNothingUntilTheFill)
{
    CRecordingDC dc;
    dc.SelectStockObject(BLACK_BRUSH);
    dc.BeginPath();
    dc.MoveTo(1, 1);
    dc.LineTo(10, 1);
    // Two control points and an end point; the curve starts at the current position, 10,1, and
    // leaves it at 10,10 for the next LineTo.
    CPoint bez[3] = {{12, 3}, {12, 8}, {10, 10}};
    dc.PolyBezierTo(bez, 3);
    dc.LineTo(1, 1);
    dc.EndPath();
    EXPECT_TRUE(dc.Log().empty());
    dc.FillPath();
    ASSERT_EQ(dc.Log().size(), 1u);
    EXPECT_EQ(dc.Log()[0], "FillPath M1,1 L10,1 C12,3 C12,8 C10,10 L1,1 brush(0,#000000)");
    // The fill consumed the path.
    dc.FillPath();
    // With no path left the second fill adds nothing, so the log still holds one entry.
    EXPECT_EQ(dc.Log().size(), 1u);
}

TEST(DCState, LinesOutsideAPathGoToTheBackEndWithTheSelectedPen)
{
    CRecordingDC dc;
    dc.SelectObject(CPen(PS_SOLID, 2, RGB(0, 128, 0)));
    dc.MoveTo(3, 4);
    dc.LineTo(30, 4);
    EXPECT_EQ(dc.GetCurrentPosition(), CPoint(30, 4));
    dc.Rectangle(CRect(10, 10, 2, 2)); // normalised
    EXPECT_EQ(dc.Joined(), "Polyline 3,4 30,4 pen(0,2,#008000)\n"
                           "Rectangle 2,2,10,10 pen(0,2,#008000) brush(0,#FFFFFF)\n");
}

TEST(DCState, ArcsRunCounterClockwiseFromStartToEnd)
{
    // Catches the points at the back end's polyline call, since the arc arrives there already
    // flattened into short lines.
    struct Probe : CRecordingDC {
        std::vector<CPoint> last;
        void DoPolyline(const std::vector<CPoint>& p) override { last = p; }
    } dc;
    dc.Arc(CRect(0, 0, 100, 100), CPoint(100, 50), CPoint(50, 0)); // right to top: the upper right quarter
    ASSERT_GE(dc.last.size(), 3u);
    EXPECT_EQ(dc.last.front(), CPoint(100, 50));
    EXPECT_EQ(dc.last.back(), CPoint(50, 0));
    // The middle point should lie near 45 degrees: x = 50 + 35 = 85 and y = 50 - 35 = 15, as y
    // grows downwards. An arc run the wrong way round would have its middle at the lower left.
    const CPoint mid = dc.last[dc.last.size() / 2];
    EXPECT_GT(mid.x, 80);
    EXPECT_LT(mid.y, 20);
    dc.Arc(CRect(0, 0, 100, 100), CPoint(50, 0), CPoint(100, 50)); // the other three quarters
    // Halfway through 270 degrees from the top is the lower left, near 15,85.
    const CPoint far = dc.last[dc.last.size() / 2];
    EXPECT_LT(far.x, 30);
    EXPECT_GT(far.y, 70);
    // An ellipse inside a path becomes four Beziers through its four extremes.
    CRecordingDC rec;
    rec.BeginPath();
    rec.Ellipse(0, 0, 40, 20);
    rec.EndPath();
    rec.StrokePath();
    // Centre 20,10 with radii 20 and 10. Control points sit about 0.552 of a radius along, so y =
    // 10 + 5.5 rounds to 16 and x = 20 + 11 = 31. The outline starts at the right and goes to the
    // bottom first.
    EXPECT_EQ(rec.Log()[0].rfind("StrokePath M40,10 C40,16 C31,20 C20,20 ", 0), 0u) << rec.Log()[0];
}

TEST(DCState, UpdateCpTextDrawsAtTheCurrentPositionAndMovesIt)
{
    CRecordingDC dc;
    LOGFONT lf;
    lf.lfHeight = -10; // recording metrics: 5 per character
    lf.lfFaceName = CString("Arial");
    dc.SelectObject(CFont(lf));
    dc.SetTextAlign(TA_UPDATECP);
    dc.MoveTo(100, 50);
    // TA_UPDATECP ignores the 0,0 given here. "abc" starts at 100 and moves the position by 3 x 5
    // to 115, then "d" moves it to 120.
    dc.TextOut(0, 0, CString("abc"));
    dc.TextOut(0, 0, CString("d"));
    EXPECT_EQ(dc.GetCurrentPosition(), CPoint(120, 50));
    ASSERT_EQ(dc.Log().size(), 2u);
    EXPECT_NE(dc.Log()[0].find("TextOut 100,50 \"abc\""), std::string::npos);
    EXPECT_NE(dc.Log()[1].find("TextOut 115,50 \"d\""), std::string::npos);
}

TEST(DCState, MusicFontCodesDrawAsBravuraOrOwnOutlines)
{
    CRecordingDC dc;
    LOGFONT lf;
    lf.lfHeight = -40;                         // staff space 10
    lf.lfFaceName = CString("corvinnotation"); // face names are matched without case
    dc.SelectObject(CFont(lf));
    dc.SetTextAlign(TA_BASELINE | TA_LEFT);
    ASSERT_TRUE(dc.IsMusicFontSelected());
    dc.TextOut(10, 100, CString(u"\u0022")); // 34: the G clef
    ASSERT_EQ(dc.Log().size(), 1u);
    EXPECT_EQ(dc.Log()[0].rfind("TextOut 10,100 \"\xEE\x81\x90\" font(Bravura,-40,", 0), 0u) << dc.Log()[0];

    // Empties the log so that the next count covers the flag alone; the text alignment stays
    // selected.
    dc.Clear();
    lf.lfFaceName = CString("CorvinTabFlags");
    dc.SelectObject(CFont(lf));
    dc.TextOut(0, 100, CString(u"\u0078")); // 120: Italian flag, an outline of our own
    ASSERT_EQ(dc.Log().size(), 1u);
    EXPECT_EQ(dc.Log()[0].rfind("FillPath M", 0), 0u) << dc.Log()[0];
}

TEST(DCState, SignsThatHangFromTheirPointAreDrawnBelowBravurasBaseline)
{
    // Bravura raises arpeggios and the one- and two-dot fingerings from the
    // baseline; the program's signs hang from the point they are drawn at.
    struct Case {
        const char* face;
        char16_t code;
        int y; // where the glyph's Bravura baseline lands, staff space 10
    };
    // A height of 40 gives a staff space of 10, so 160 is a drop of six spaces from 100 and 107 a
    // drop of 0.7. Codes 239 and 34 stay at 100, which shows that the shift belongs to single
    // signs and not to a whole font.
    for (const Case& c :
         {Case{"CorvinNotation", 175, 160}, Case{"CorvinNotation", 174, 160}, Case{"CorvinTabFlags", 248, 160},
          Case{"CorvinTabFlags", 241, 107}, Case{"CorvinTabFlags", 242, 107}, Case{"CorvinTabFlags", 239, 100},
          Case{"CorvinNotation", 34, 100}}) {
        CRecordingDC dc;
        LOGFONT lf;
        lf.lfHeight = -40;
        lf.lfFaceName = CString(c.face);
        dc.SelectObject(CFont(lf));
        dc.SetTextAlign(TA_BASELINE | TA_LEFT);
        dc.TextOut(10, 100, CString(std::u16string(1, c.code)));
        ASSERT_EQ(dc.Log().size(), 1u);
        EXPECT_EQ(dc.Log()[0].rfind("TextOut 10," + std::to_string(c.y) + " ", 0), 0u)
            << c.face << " " << static_cast<int>(c.code) << ": " << dc.Log()[0];
    }
}

TEST(DCState, MusicFontSpaceIsOneStaffSpaceAndExtentsFollowTheTable)
{
    CRecordingDC dc;
    LOGFONT lf;
    lf.lfHeight = -80;
    lf.lfFaceName = CString("CorvinNotation");
    dc.SelectObject(CFont(lf));
    // The em is four staff spaces, so a height of 80 gives 80 / 4 = 20 for each space character.
    EXPECT_EQ(dc.GetTextExtent(CString(" ")).cx, 20);
    EXPECT_EQ(dc.GetTextExtent(CString("   ")).cx, 60);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    EXPECT_EQ(tm.tmAscent, 80);
    // The music font's metrics are one em above the baseline and half an em below it.
    EXPECT_EQ(tm.tmDescent, 40);
    EXPECT_EQ(tm.tmAveCharWidth, 20);
}

TEST(DCState, DrawTextMeasuresAndCentresASingleLine)
{
    CRecordingDC dc;
    LOGFONT lf;
    lf.lfHeight = -20; // 10 per character, ascent 20, descent 5
    lf.lfFaceName = CString("Arial");
    dc.SelectObject(CFont(lf));
    CRect calc(0, 0, 100, 100);
    // The return value is the text height, 20 + 5. DT_CALCRECT shrinks the rectangle to the text
    // and draws nothing, so the log counted below holds only the second call.
    EXPECT_EQ(dc.DrawText(CString("&Ab"), &calc, DT_SINGLELINE | DT_CALCRECT), 25);
    EXPECT_EQ(calc, CRect(0, 0, 20, 25)); // the prefix '&' is not drawn
    CRect box(0, 0, 100, 100);
    dc.DrawText(CString("abcd"), &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
    ASSERT_EQ(dc.Log().size(), 1u);
    // Four characters are 40 wide and 25 high: x = (100 - 40) / 2 = 30, and y = (100 - 25) / 2 =
    // 37.5, cut to 37.
    EXPECT_NE(dc.Log()[0].find("TextOut 30,37 \"abcd\""), std::string::npos) << dc.Log()[0];
    EXPECT_EQ(dc.GetTextAlign(), TA_LEFT | TA_TOP);
}

TEST(DCState, WordBreakSplitsAtSpacesWithinTheWidth)
{
    CRecordingDC dc;
    LOGFONT lf;
    lf.lfHeight = -10;
    dc.SelectObject(CFont(lf));
    CRect r(0, 0, 40, 0); // eight characters
    // "one two" is 35 wide and fits in 40; adding "three" would not, so there are two lines of 12.
    EXPECT_EQ(dc.DrawText(CString("one two three"), &r, DT_WORDBREAK | DT_CALCRECT), 2 * 12);
    // The measuring call above wrote its result into r, so the width limit has to be set again.
    r = CRect(0, 0, 40, 0);
    EXPECT_EQ(dc.DrawText(CString("one two three four"), &r, DT_WORDBREAK | DT_CALCRECT), 3 * 12);
    // "three four" would be 50 wide, so it splits and gives three lines. The width becomes that of
    // the widest line, "one two", not the 40 allowed.
    EXPECT_EQ(r.Width(), 35);
}

TEST(DCState, MappingModesTurnLogicalUnitsIntoPixels)
{
    // At 254 pixels an inch a tenth of a millimetre is exactly one pixel, so only the sign of y
    // changes below.
    CRecordingDC dc(254, 254);
    dc.SetMapMode(MM_LOMETRIC); // tenths of a millimetre, y up
    CPoint p(100, 50);
    dc.LPtoDP(&p);
    EXPECT_EQ(p, CPoint(100, -50));
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(1000, 1000);
    dc.SetViewportExt(500, 250);
    dc.SetViewportOrg(10, 20);
    CPoint q(200, 400);
    dc.LPtoDP(&q);
    // Each axis scales by viewport over window extent and then adds the origin: 200 x 0.5 + 10 =
    // 110 and 400 x 0.25 + 20 = 120.
    EXPECT_EQ(q, CPoint(110, 120));
    dc.DPtoLP(&q);
    EXPECT_EQ(q, CPoint(200, 400));
    dc.SetMapMode(MM_ISOTROPIC);
    dc.SetWindowExt(100, 100);
    dc.SetViewportExt(300, -50); // the smaller scale serves both axes
    CDC::Transform t = dc.GetTransform();
    // The extents ask for 3 across and -0.5 down. The smaller size, 0.5, is used for both, while
    // each axis keeps its own sign.
    EXPECT_DOUBLE_EQ(t.sx, 0.5);
    EXPECT_DOUBLE_EQ(t.sy, -0.5);
}

TEST(DCState, ClipRectanglesIntersect)
{
    CRecordingDC dc;
    dc.IntersectClipRect(0, 0, 100, 100);
    dc.IntersectClipRect(50, -10, 200, 60);
    CRect box;
    dc.GetClipBox(&box);
    EXPECT_EQ(box, CRect(50, 0, 100, 60));
    // A null rectangle removes the clip, and the box is then the whole surface of the recording
    // context.
    dc.SelectClipRect(nullptr);
    dc.GetClipBox(&box);
    EXPECT_EQ(box, CRect(0, 0, 2000, 2000));
}

TEST(DCState, BitmapTransfersStayInsideTheirPixels)
{
    CRecordingDC dc;
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateBitmap(4, 3));
    // From column 2 and row 1 of a 4x3 bitmap only 2x2 pixels remain, so the target shrinks to
    // 10,10,12,12 as well.
    EXPECT_TRUE(dc.BitBlt(10, 10, 10, 10, bmp, 2, 1));        // clipped to the 2x2 that exists
    EXPECT_FALSE(dc.StretchBlt(0, 0, 8, 8, bmp, 0, 0, 5, 3)); // source wider than the bitmap
    EXPECT_FALSE(dc.BitBlt(0, 0, 5, 5, CBitmap(), 0, 0));
    std::vector<DWORD> px(6, 0xFF00FF00);
    // The view has 3x2 pixels but the source rectangle asks for three rows; the call must draw
    // nothing and so leave no line in the log.
    dc.StretchPixels(CRect(0, 0, 6, 4), CPixelView{px.data(), 3, 2, 3}, CRect(0, 0, 3, 3)); // rows missing
    EXPECT_EQ(dc.Joined(), "StretchPixels 10,10,12,12 from 4x3 2,1,4,3 rop 00CC0020\n");
    CBitmap tooBig;
    // The size is 2 to the power 40 pixels, a product that would wrap to 0 in 32 bits, so the
    // refusal cannot rest on a plain int multiplication.
    EXPECT_FALSE(tooBig.CreateBitmap(1 << 20, 1 << 20));
}

} // namespace
