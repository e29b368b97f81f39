/*
 * Turns stored font records into device fonts and draws text with them, reading the results back
 * from a recording device that keeps its current font and logs drawing as lines of text. A height
 * follows from the record's size, the resolution and the zoom. The tests of whole drawing calls
 * compare the log first and the device state after it, since font, colour and alignment must not
 * be left changed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "framework/gdi/RecordingDC.h"
#include "view/fonts/FontRecordDraw.h"

namespace {

TEST(FontRecordDraw, TextFontHeightFollowsResolutionAndZoomButNotOnPrinters)
{
    struct Case {
        int dpi;
        bool printing;
        float zoom;
        LONG height;
    } cases[] = {
        {96, false, 100, -16},                                              // -(120 * 96 / 720)
        {96, false, 200, -32}, {96, false, 50, -8}, {600, true, 200, -100}, // printers ignore the zoom
        {300, false, 75, -38},                                              // 37.5 rounds away from zero
    };
    for (const auto& c : cases) {
        CRecordingDC dc(c.dpi, c.dpi, c.printing);
        dfLogFont rec;
        CFont before = dc.GetCurrentFont();
        // The new font is selected into the device and the one it replaces is returned, so the
        // height is read from the device below.
        CFont prev = CreateScaledFont(rec, dc, c.zoom);
        EXPECT_EQ(prev.LogFont().lfFaceName, before.LogFont().lfFaceName);
        EXPECT_EQ(dc.GetCurrentFont().LogFont().lfHeight, c.height) << c.dpi << " " << c.zoom;
        EXPECT_EQ(dc.GetCurrentFont().LogFont().lfFaceName.ToUtf8(), "Arial");
        // The record keeps the zoom it stores: drawing at a zoom is no edit.
        EXPECT_FLOAT_EQ(rec.m_zoom, 100.0f);
    }
}

TEST(FontRecordDraw, NotationFontIsTheGlyphSizeInTenthsOfAMillimetre)
{
    CRecordingDC dc(254, 254);
    CNotationFont rec;
    // Unlike CreateScaledFont, this returns the new font itself. At 254 dpi a pixel is a tenth of
    // a millimetre, so size 60 gives -60, and -90 at zoom 150.
    EXPECT_EQ(CreateScaledNotationFont(rec, dc, 100).LogFont().lfHeight, -60);
    EXPECT_EQ(CreateScaledNotationFont(rec, dc, 150).LogFont().lfHeight, -90);
    EXPECT_EQ(CreateScaledNotationFont(rec, dc, 150).LogFont().lfFaceName.ToUtf8(), "CorvinNotation");
}

TEST(FontRecordDraw, NotationFontOfAnImpossibleGlyphSizeStaysMakeable)
{
    // Glyph sizes are read from files as they stand.
    struct Case {
        // Not a number gives height 0; sizes too large either way stop at 16384, with the sign
        // turned because a height is the negated size.
        double glyphSize;
        LONG height;
    } cases[] = {
        {std::nan(""), 0}, {1e300, -16384}, {-1e300, 16384}, {HUGE_VAL, -16384}, {60.0, -60},
    };
    CRecordingDC dc(254, 254);
    for (const auto& c : cases) {
        CNotationFont rec;
        rec.m_glyphSize = c.glyphSize;
        EXPECT_EQ(CreateScaledNotationFont(rec, dc, 100).LogFont().lfHeight, c.height) << c.glyphSize;
    }
}

TEST(FontRecordDraw, AlignedTextUsesTheRecordColourAndRestoresTheDevice)
{
    CRecordingDC dc(96, 96);
    dfLogFont rec;
    rec.m_color = RGB(0, 0, 200);
    // Four characters make 32 pixels, centred on 100 as 84 to 116; the baseline at 50 puts the top
    // at 50 - 16 = 34 and the bottom at 50 + 4 = 54.
    CRect r = DrawAlignedText(rec, dc, CString("abcd"), TA_BASELINE | TA_CENTER, true, 100, 50, 100);
    // Recording metrics: 8 per character, ascent 16, descent 4.
    EXPECT_EQ(r, CRect(84, 34, 116, 54));
    ASSERT_EQ(dc.Log().size(), 2u);
    EXPECT_EQ(dc.Log()[0], "FillRect 84,34,116,54 #FFFFFF");
    EXPECT_EQ(dc.Log()[1], "TextOut 100,50 \"abcd\" font(Arial,-16,300,0) align 30 #0000C8");
    EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetTextAlign(), TA_LEFT | TA_TOP);
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
}

TEST(FontRecordDraw, FramedLabelRestoresEverything)
{
    CRecordingDC dc(96, 96);
    dfLogFont rec;
    DrawTextInFrame(rec, dc, CString("C4"), CRect(0, 0, 40, 20), RGB(255, 255, 200), 100);
    EXPECT_EQ(dc.Log().front(), "FillRect 0,0,40,20 #FFFFC8");
    // Two characters are 16 wide, so centring in 40 starts at (40 - 16) / 2 = 12.
    EXPECT_NE(dc.Log().back().find("TextOut 12,0 \"C4\""), std::string::npos) << dc.Log().back();
    // The record would give -16 here, so -13 shows the device's earlier font selected again.
    EXPECT_EQ(dc.GetCurrentFont().LogFont().lfHeight, -13);
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
}

// The drawing context makes a circled text's font itself; it must be the font
// the record makes at the same zoom, including where the divisor has a fraction.
TEST(FontRecordDraw, CircledTextFontHasTheRecordsHeightAtEveryZoom)
{
    for (int dpi : {96, 254, 600})
        for (int zoom = 40; zoom <= 500; zoom += 10)
            for (int size : {80, 100, 120})
                for (bool printing : {false, true}) {
                    dfLogFont rec;
                    rec.SetFaceAndSize(CString("Calibri"), size);
                    CRecordingDC dc(dpi, dpi, printing);
                    GraphicUtil(&dc, zoom).DrawCircledText(CString("3"), 50, 50, TextFontSpecOf(rec));
                    int expected = rec.GetScaledHeight(dpi, static_cast<float>(zoom), printing);
                    // The closing comma keeps a height of -16 from matching -160.
                    std::string want = "font(Calibri," + std::to_string(expected) + ",";
                    EXPECT_NE(dc.Joined().find(want), std::string::npos)
                        << dpi << " dpi, zoom " << zoom << ", size " << size << ", printing " << printing;
                }
}

TEST(FontRecordDraw, CircledTextsTakeTheRecordsFaceSizeAndColour)
{
    dfLogFont rec;
    rec.SetFaceAndSize(CString("Calibri"), 80);
    rec.m_color = RGB(1, 2, 3);
    // The size stays in tenths of a point, with no resolution or zoom applied yet.
    TextFontSpec s = TextFontSpecOf(rec);
    EXPECT_EQ(s.face.ToUtf8(), "Calibri");
    EXPECT_EQ(s.sizeTenths, 80);
    EXPECT_EQ(s.color, RGB(1, 2, 3));
}

} // namespace
