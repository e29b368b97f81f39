// Every primitive drawn into PNG at screen and print resolution and into a
// PDF, compared with reviewed reference images within a tolerance.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "framework/gdi/qt/MarkedPdfDC.h"
#include "framework/gdi/qt/QtDC.h"
#include "framework/gdi/qt/SvgDC.h"
#include "support/ReferenceImage.h"
#include "support/VectorRaster.h"
#include "support/XmlLint.h"
#include "view/draw/GraphicUtil.h"

namespace fs = std::filesystem;

namespace {

// The size of the scene at 96 dpi; the tests scale it for other resolutions.
constexpr int kWidth = 640, kHeight = 480;

// The scene in 96-dpi pixels; k scales device positions to the target.
void DrawScene(CDC& dc, double k)
{
    // The cast truncates, so adding a half with the sign of v rounds to the nearest unit: at 600
    // dpi k is 6.25, and K(35) = 218.75 becomes 219.
    auto K = [k](int v) { return static_cast<int>(v * k + (v >= 0 ? 0.5 : -0.5)); };
    DrawSettings settings;
    // Without this switch DrawScreenTriangle draws nothing, and without the next one coloured text
    // and ligatures come out black.
    settings.systemTrackers = true;
    settings.colourSyntax = true;
    // Positions pass through K, but line widths in hundredths of a millimetre do not, as the
    // context scales those by the device's dpi: 50 becomes 2 at 96 dpi and 12 at 600. Scaling them
    // here as well would count the resolution twice.
    GraphicUtil gu(&dc, &settings);

    // Lines.
    gu.DrawLineStyled(50, RGB(0, 0, 160), 0, K(20), K(20), K(200), K(20));
    gu.DrawLineStyled(50, 0, 1, K(20), K(35), K(200), K(35));
    gu.DrawLineStyled(50, RGB(160, 0, 0), 2, K(20), K(50), K(200), K(50));
    gu.DrawTwoSegmentLine(80, K(20), K(90), K(100), K(65), K(200), K(90));
    gu.DrawSegmentLine(30, {K(20), K(105)}, {K(200), K(115)});
    gu.DrawScaledSegment(40, RGB(0, 120, 0), K(20), K(125), K(200), K(125));
    gu.DrawScaledLine(60, 0, K(215), K(20), K(90), false);
    gu.DrawScaledLine(60, 0, K(230), K(20), K(90), true);
    gu.DrawArrow(K(150), K(20), K(140));

    // Frames and shapes.
    CRect pen(K(250), K(20), K(330), K(70));
    gu.DrawPenLine(RGB(0, 0, 200), pen);
    gu.DrawPenLines(PS_SOLID, 0x0000C8, K(4), CRect(K(345), K(24), K(415), K(66)));
    // This width is in device units and is not scaled, so the frame is 2 units wide at 600 dpi too
    // and looks much finer there.
    gu.DrawFrameRect(2, CRect(K(430), K(20), K(510), K(70)));
    gu.FillBar(K(50), RGB(0, 0, 0), K(6), 0, K(530), K(20));
    gu.FillBar(0, RGB(200, 0, 0), K(14), 1, K(560), K(20));
    gu.FillTriangle(false, RGB(0, 160, 0), K(600), K(20), K(12), K(24));
    gu.FillTriangle(true, RGB(0, 160, 0), K(600), K(90), K(12), K(24));
    gu.DrawScreenTriangle(RGB(200, 120, 0), K(260), K(90));

    // Text.
    gu.DrawFontText(K(300), K(110), CString("Corvin"), 12, 0, RGB(0, 0, 128), TA_BASELINE | TA_LEFT);
    // The angle is in tenths of a degree, so 300 tilts the text by 30 degrees.
    gu.DrawFontText(K(400), K(120), CString("tilted"), 10, 300, 0, TA_BASELINE | TA_LEFT);
    gu.DrawNumber(K(480), K(110), 1234, 10);
    gu.DrawCircledText(CString("12"), K(530), K(115), TextFontSpec{u"Calibri", 100});
    gu.DrawCircledNumber(3, K(560), K(95), 5, K(10));
    gu.DrawNotationGlyph(34, 0, CRect(K(20), K(160), K(50), K(230)));
    gu.DrawNotationGlyph(35, 0, CRect(K(60), K(160), K(90), K(230)));
    gu.DrawNotationText(CString("CorvinNotation"), CString(u"\u0067\u0068\u0096\u0069"), -1, RGB(0, 0, 150),
                        CRect(K(100), K(160), K(130), K(230)));
    gu.DrawNotationText(CString("CorvinTabFlags"), CString(u"\u006F\u0070\u0071\u0072"), -1, 0,
                        CRect(K(200), K(160), K(230), K(230)));

    // Braces and brackets.
    gu.DrawBrace(K(140), 20, 1, K(330), K(150));
    gu.DrawBrace(K(140), 20, 0, K(380), K(150));
    gu.DrawBracket(false, K(120), 10, 0, K(420), K(160));
    gu.DrawBracket(true, K(120), 10, 1, K(470), K(160));
    gu.FillThickSegment(K(80), 10, true, false, K(510), K(160), K(25));
    gu.FillThickSegment(K(80), 10, false, true, K(590), K(160), K(25));
    gu.FillSegmentShape(K(80), 8, 0, K(520), K(260));
    gu.FillSegmentShape(K(80), 8, 1, K(570), K(260));

    // Curves.
    gu.DrawLigature(false, -K(25), RGB(160, 0, 0), K(20), K(300), K(160), K(300));
    gu.DrawLigature(false, K(25), 0, K(20), K(320), K(160), K(340));
    gu.DrawLigature(false, 0, 0, K(180), K(300), K(260), K(300));
    gu.DrawLigature(true, -K(20), 0, K(180), K(340), K(280), K(340));
    gu.DrawTupletArc(-K(20), 3, 0, 0, K(300), K(320), K(480), K(320));
    gu.DrawTupletArc(-K(20), 3, 0x08, 0, K(300), K(360), K(340), K(360));
    gu.DrawTupletBracket(K(10), 5, false, K(20), K(380), K(200), K(380));
    // The sign of the hook picks the side: a negative one turns the hooks up and puts the number
    // below the line, a positive one does the reverse.
    gu.DrawTupletBracket(-K(10), 6, false, K(220), K(400), K(400), K(390));
    // The length divided by the wave width gives (260 - 20) / 12 = 20 waves. At 600 dpi it is 1500
    // / 75, again 20, so both resolutions show the same pattern.
    gu.DrawCurve(K(6), K(12), K(20), K(430), K(260), K(430), 0, K(4));
    gu.DrawArcScaled(40, K(90), false, K(4), K(460), K(370));
    gu.DrawArcScaled(40, K(90), true, K(4), K(490), K(370));
    gu.DrawCurveAlongSegment(3, K(100), 0, K(300), K(380));
    gu.DrawCurveAlongSegment(3, K(100), 1, K(330), K(380));

    // Bitmaps: a texture tile and a zoomed bitmap.
    CBitmap tile;
    // The tile grows with the resolution, from 8 to 50 pixels a side at 600 dpi. Bitmap pixels are
    // 0xAARRGGBB, unlike the COLORREF values above.
    tile.CreateBitmap(K(8), K(8), 0xFFE0E8FF);
    for (int i = 0; i < K(8); ++i) tile.SetPixel(i, i, 0xFF4060C0);
    gu.BlitBitmap(tile, CRect(K(560), K(400), K(630), K(470)), 0, 0);
    CBitmap sign;
    // This bitmap keeps its 12 x 12 pixels at each resolution, so any enlargement is left to
    // DrawBitmapAt.
    sign.CreateBitmap(12, 12, 0xFFFFFFFF);
    for (int i = 0; i < 12; ++i) {
        sign.SetPixel(i, 0, 0xFF000000);
        sign.SetPixel(i, 11, 0xFF000000);
        sign.SetPixel(0, i, 0xFF000000);
        sign.SetPixel(11, i, 0xFF000000);
        // Drawn after the border in each pass, so the order decides the corners: the last pass
        // leaves the top right one red, but has just painted the bottom left one black again.
        sign.SetPixel(i, 11 - i, 0xFFC00000);
    }
    gu.DrawBitmapAt(sign, K(550), K(470));
}

fs::path OutDir()
{
    fs::path d = fs::path(CORVIN_BUILD_DIR) / "draw-images";
    // Does nothing when the directory exists, so the tests can run alone or in any order.
    fs::create_directories(d);
    return d;
}

void ExpectMatchesReference(const QImage& actual, const std::string& name)
{
    fixtures::ExpectMatchesReference(actual, fs::path(CORVIN_TEST_DATA_DIR) / "reference", OutDir(), name);
}

// The parameter is the resolution in dpi.
class ReferenceImages : public testing::TestWithParam<int> {};

TEST_P(ReferenceImages, PngMatches)
{
    // The notation glyphs come from this font, so without it a comparison would say nothing about
    // the drawing code.
    ASSERT_TRUE(IsBravuraAvailable());
    int dpi = GetParam();
    double k = dpi / 96.0;
    // At 600 dpi the image is 4000 x 3000 pixels.
    CImageDC dc(static_cast<int>(kWidth * k), static_cast<int>(kHeight * k), dpi);
    DrawScene(dc, k);
    ExpectMatchesReference(dc.Image(), "primitives-" + std::to_string(dpi));
}

INSTANTIATE_TEST_SUITE_P(Resolutions, ReferenceImages, testing::Values(96, 600));

// The context's own writers draw every primitive as the painter does: the
// SVG rasters like the screen image, the PDF like the printed one.
TEST(ReferenceImagesSvg, SvgRastersLikeTheReference)
{
    ASSERT_TRUE(IsBravuraAvailable());
    if (!fixtures::HasCommand("rsvg-convert")) GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    fs::path svg = OutDir() / "primitives.svg";
    {
        CSvgDC dc(svg.string(), kWidth, kHeight, 96);
        // An SVG has no paper of its own: unpainted areas would stay transparent and differ from a
        // white background.
        dc.FillSolidRect(CRect(0, 0, kWidth, kHeight), RGB(255, 255, 255));
        DrawScene(dc, 1.0);
        // The file has to be complete before the checks below read it.
        ASSERT_TRUE(dc.Close());
    }
    EXPECT_TRUE(XmlLintAccepts(svg.string())) << XmlLintMessage();
    fixtures::Raster raster = fixtures::RasterSvg(svg, kWidth, kHeight);
    ASSERT_FALSE(raster.image.isNull()) << raster.message;
    // Compared with the same reference as the 96 dpi PNG, so a change to that image affects both
    // tests.
    ExpectMatchesReference(raster.image, "primitives-96");
}

TEST(ReferenceImagesPdf, MarkedPdfRastersLikeTheReference)
{
    ASSERT_TRUE(IsBravuraAvailable());
    if (!fixtures::HasCommand("pdftoppm")) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    fs::path pdf = OutDir() / "primitives-marked.pdf";
    {
        // Multiplying first keeps the integer arithmetic exact: 640 * 600 / 96 = 4000, while 600 /
        // 96 alone would be cut to 6.
        CMarkedPdfDC dc(pdf.string(), kWidth * 600 / 96, kHeight * 600 / 96, 600);
        // The 96.0 makes this a floating-point division, giving 6.25 to match the page size.
        DrawScene(dc, 600 / 96.0);
        ASSERT_TRUE(dc.Close());
    }
    ASSERT_GT(fs::file_size(pdf), 1000u);
    fixtures::Raster raster = fixtures::RasterPdf(pdf, 96);
    ASSERT_FALSE(raster.image.isNull()) << raster.message;
    // The scene is laid out at 600 dpi and then rastered at 96, so its rounding differs from that
    // of the screen image and it has a reference of its own.
    ExpectMatchesReference(raster.image, "primitives-pdf-96");
}

} // namespace
