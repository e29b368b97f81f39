// The bounding-box context draws nothing and keeps the box of every drawing
// call, per group and overall.
#include <gtest/gtest.h>

#include "framework/gdi/BoundsDC.h"
#include "framework/gdi/RecordingDC.h"

namespace {

TEST(BoundsDC, BoxesOfShapesTextAndNestedGroups)
{
    CBoundsDC dc(96, 96);
    int chordA = 0, chordB = 0, staff = 0;
    dc.BeginGroup({"staff", &staff, 0});
    dc.SelectObject(CPen(PS_SOLID, 4, 0));
    dc.MoveTo(10, 20);
    dc.LineTo(110, 20); // a 4-pixel pen reaches 2 either side
    {
        CDrawGroupScope a(dc, {"chord", &chordA, 0});
        dc.FillSolidRect(CRect(30, 30, 40, 50), 0);
    }
    {
        CDrawGroupScope b(dc, {"chord", &chordB, 1});
        LOGFONT lf;
        lf.lfHeight = -20;
        dc.SelectObject(CFont(lf));
        dc.SetTextAlign(TA_BASELINE | TA_CENTER);
        dc.TextOut(80, 60, CString("ab")); // 2 x 10 wide, ascent 20, descent 5
    }
    dc.EndGroup();

    ASSERT_EQ(dc.Groups().size(), 3u);
    EXPECT_EQ(dc.Groups()[1].rect, CRect(30, 30, 40, 50));
    EXPECT_EQ(dc.Groups()[2].rect, CRect(70, 40, 90, 65));
    EXPECT_EQ(dc.Groups()[0].rect, CRect(8, 18, 113, 65));
    EXPECT_EQ(dc.Groups()[2].parent, 0);
    EXPECT_EQ(dc.Bounds(), CRect(8, 18, 113, 65));

    // The innermost group under a point, or none.
    EXPECT_EQ(dc.HitTest(CPoint(35, 40))->group.object, &chordA);
    EXPECT_EQ(dc.HitTest(CPoint(35, 40), "staff")->group.object, &staff);
    EXPECT_EQ(dc.HitTest(CPoint(60, 19))->group.object, &staff);
    EXPECT_EQ(dc.HitTest(CPoint(60, 30), "chord"), nullptr);
    EXPECT_EQ(dc.HitTest(CPoint(200, 200)), nullptr);
    EXPECT_EQ(dc.Find(&chordB), &dc.Groups()[2]);
}

TEST(BoundsDC, MeasuresTextWithTheContextItStandsFor)
{
    CRecordingDC measure(96, 96);
    CBoundsDC dc(96, 96, false, {2000, 2000}, &measure);
    LOGFONT lf;
    lf.lfHeight = -30;
    dc.SelectObject(CFont(lf));
    EXPECT_EQ(dc.GetTextExtent(CString("abc")).cx, measure.CharWidth(lf) * 3);
    // Music fonts are measured by their glyph table, not by the measuring context.
    lf.lfFaceName = CString("CorvinNotation");
    dc.SelectObject(CFont(lf));
    EXPECT_EQ(dc.GetTextExtent(CString(" ")).cx, 8); // a staff space is a quarter of the em
}

TEST(RecordingDC, LogsGroups)
{
    CRecordingDC dc;
    int note = 0;
    {
        CDrawGroupScope g(dc, {"note", &note, 3});
        dc.SetPixel(1, 1, 0);
    }
    EXPECT_EQ(dc.Joined(), "BeginGroup note 3\nSetPixel 1,1 #000000\nEndGroup\n");
}

} // namespace
