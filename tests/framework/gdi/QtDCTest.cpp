// The Qt back end puts GDI's pixels where GDI would and writes PNG; the
// program's PDF writer writes whole pages.
#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetricsF>
#include <climits>
#include <filesystem>

#include "framework/gdi/qt/MarkedPdfDC.h"
#include "framework/gdi/qt/QtDC.h"

namespace {

// The limits leave room for smoothed edges. A middle grey such as 128 is neither dark nor white,
// so failing one test does not imply passing the other.
bool IsDark(QRgb c)
{
    return qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100;
}
bool IsWhite(QRgb c)
{
    return qRed(c) > 245 && qGreen(c) > 245 && qBlue(c) > 245;
}

// QRect's right and bottom are the last pixels inside it, hence the inclusive loops: QRect(151, 0,
// 49, 100) covers columns 151 to 199. The rectangle must lie within the image.
int DarkPixels(const QImage& img, QRect r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (IsDark(img.pixel(x, y))) ++n;
    return n;
}

TEST(QtDC, FillsAndOutlinesLeaveOutTheRightAndBottomEdges)
{
    CImageDC dc(20, 20, 96);
    dc.FillRect(CRect(2, 2, 6, 6), CBrush(RGB(0, 0, 0)));
    // Taken once and read again after later drawing, so Image has to give the live picture and not
    // a snapshot.
    const QImage& img = dc.Image();
    EXPECT_TRUE(IsDark(img.pixel(2, 2)));
    EXPECT_TRUE(IsDark(img.pixel(5, 5)));
    EXPECT_TRUE(IsWhite(img.pixel(6, 5)));
    EXPECT_TRUE(IsWhite(img.pixel(5, 6)));

    // Selected before the outline, because Rectangle also fills its inside with the current brush.
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(10, 10, 16, 16);
    EXPECT_TRUE(IsDark(img.pixel(10, 10)));
    EXPECT_TRUE(IsDark(img.pixel(15, 15)));
    EXPECT_TRUE(IsWhite(img.pixel(16, 16)));
    EXPECT_TRUE(IsWhite(img.pixel(12, 12))); // null brush: inside untouched
}

TEST(QtDC, ReportsItsResolutionAndPrintingFlag)
{
    CImageDC screen(100, 50, 96);
    EXPECT_EQ(screen.GetDeviceCaps(LOGPIXELSX), 96);
    EXPECT_EQ(screen.GetDeviceCaps(HORZRES), 100);
    EXPECT_FALSE(screen.IsPrinting());
    CImageDC print(100, 50, 600, true);
    EXPECT_EQ(print.GetDeviceCaps(LOGPIXELSY), 600);
    EXPECT_TRUE(print.IsPrinting());
    // 600 dots per inch divided by 0.0254 metres is 23622.05, stored as a whole number.
    EXPECT_EQ(print.Image().dotsPerMeterX(), 23622);
}

TEST(QtDC, TextIsPlacedByItsAlignment)
{
    CImageDC dc(200, 100, 96);
    LOGFONT lf;
    // In GDI a negative height asks for the character height, here 30 pixels; a positive one would
    // mean the whole cell with its internal leading.
    lf.lfHeight = -30;
    lf.lfFaceName = CString("Arial");
    dc.SelectObject(CFont(lf));
    dc.SetBkMode(TRANSPARENT);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    EXPECT_GT(tm.tmAscent, 20);
    EXPECT_LT(tm.tmAscent, 32);
    CSize ext = dc.GetTextExtent(CString("HH"));
    EXPECT_GT(ext.cx, 30);
    // The point given to TextOut becomes the right end of the baseline, so the text should fill
    // the ext.cx columns before 150 and rise from row 60.
    dc.SetTextAlign(TA_BASELINE | TA_RIGHT);
    dc.TextOut(150, 60, CString("HH"));
    const QImage& img = dc.Image();
    EXPECT_GT(DarkPixels(img, QRect(150 - ext.cx, 60 - tm.tmAscent, ext.cx, tm.tmAscent)), 50);
    // Column 150 and rows 60 and 61 are left unchecked, which allows for smoothing at the edges.
    EXPECT_EQ(DarkPixels(img, QRect(151, 0, 49, 100)), 0); // nothing right of the point
    EXPECT_EQ(DarkPixels(img, QRect(0, 62, 200, 38)), 0);  // nothing below the baseline
}

TEST(QtDC, MusicFontIsBuiltInAndDraws)
{
    ASSERT_TRUE(IsBravuraAvailable()) << "run scripts/setup to fetch the music font";
    CImageDC dc(200, 200, 96);
    LOGFONT lf;
    lf.lfHeight = -80;
    lf.lfFaceName = CString("CorvinNotation");
    dc.SelectObject(CFont(lf));
    dc.SetTextAlign(TA_BASELINE | TA_LEFT);
    dc.TextOut(50, 120, CString(u"\u0022")); // the G clef reaches above and below the baseline
    const QImage& img = dc.Image();
    EXPECT_GT(DarkPixels(img, QRect(50, 40, 60, 80)), 200);
    EXPECT_GT(DarkPixels(img, QRect(50, 121, 60, 40)), 20);
}

TEST(QtDC, PixelTransfersHonourAlphaAndTheTransparentColour)
{
    CImageDC dc(40, 20, 96);
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateBitmap(2, 1));
    bmp.SetPixel(0, 0, 0xFF000000); // opaque black
    bmp.SetPixel(1, 0, 0x00000000); // fully transparent
    // Each source pixel becomes ten columns wide, with the seam at 10. The samples at 3 and 16
    // keep clear of it, where scaling may blend the two.
    dc.StretchBlt(0, 0, 20, 10, bmp, 0, 0, 2, 1);
    const QImage& img = dc.Image();
    EXPECT_TRUE(IsDark(img.pixel(3, 5)));
    EXPECT_TRUE(IsWhite(img.pixel(16, 5)));
    CBitmap keyed;
    ASSERT_TRUE(keyed.CreateBitmap(2, 1, 0xFF00FF00));
    keyed.SetPixel(1, 0, 0xFF000000);
    // The key is a COLORREF, with red in the low byte, while the bitmap holds ARGB values. Pure
    // green reads the same in both orders, so this case cannot show a swap of red and blue.
    dc.TransparentBlt(20, 10, 20, 10, keyed, 0, 0, 2, 1, RGB(0, 255, 0));
    EXPECT_TRUE(IsWhite(img.pixel(23, 15)));
    EXPECT_TRUE(IsDark(img.pixel(36, 15)));
}

TEST(QtDC, ClippingAndNativePaintingShareTheMapping)
{
    CImageDC dc(40, 40, 96);
    dc.SetViewportOrg(10, 10);
    dc.IntersectClipRect(0, 0, 10, 10);
    // Logical 0 to 10 is device 10 to 20, so the clip leaves pixels 10 to 19. Unclipped, this fill
    // would start at device 5 and cover both (8, 8) and (21, 21).
    dc.FillSolidRect(CRect(-5, -5, 30, 30), RGB(0, 0, 0));
    const QImage& img = dc.Image();
    EXPECT_TRUE(IsDark(img.pixel(12, 12)));
    EXPECT_TRUE(IsWhite(img.pixel(8, 8)));
    EXPECT_TRUE(IsWhite(img.pixel(21, 21)));
    // The clip has to go first: the native fill at logical 20 lies outside it and would leave no
    // mark.
    dc.SelectClipRect(nullptr);
    QPainter* p = dc.BeginNativePainting();
    ASSERT_NE(p, nullptr);
    p->fillRect(QRect(20, 20, 2, 2), Qt::black); // logical, moved by the viewport origin
    dc.EndNativePainting();
    EXPECT_TRUE(IsDark(img.pixel(30, 30)));
}

// The program's PDF writer: pages of the pixels asked for at a resolution.
TEST(PdfWriter, WritesPagesAtTheChosenResolution)
{
    std::string path = std::string(CORVIN_BUILD_DIR) + "/gdi-test-page.pdf";
    {
        // A4 at 300 dpi.
        CMarkedPdfDC pdf(path, 2480, 3508, 300);
        EXPECT_TRUE(pdf.IsPrinting());
        EXPECT_EQ(pdf.GetDeviceCaps(LOGPIXELSX), 300);
        EXPECT_EQ(pdf.GetDeviceCaps(HORZRES), 2480);
        pdf.SelectObject(CPen(PS_SOLID, 5, 0));
        pdf.MoveTo(100, 100);
        pdf.LineTo(2000, 100);
        // The writer starts with a page open, so one call makes the second page.
        EXPECT_TRUE(pdf.NewPage());
        EXPECT_TRUE(pdf.Close());
        EXPECT_TRUE(pdf.Error().empty());
    }
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray data = f.readAll();
    EXPECT_TRUE(data.startsWith("%PDF"));
    // The character after the name is part of each pattern so that "/Type /Pages", the page tree,
    // is not counted as a page.
    EXPECT_EQ(data.count("/Type /Page\n") + data.count("/Type /Page\r") + data.count("/Type /Page "), 2) << "two pages";
    // 2480 / 300 x 72 = 595.2 and 3508 / 300 x 72 = 841.92.
    EXPECT_TRUE(data.contains("/MediaBox [0 0 595.2 841.9")) << "A4 in points";
}

TEST(PdfWriter, APdfLeftWithoutCloseIsWholeWhenDestroyedAndAFileItCannotWriteIsNoSuccess)
{
    std::string path = std::string(CORVIN_BUILD_DIR) + "/gdi-test-unclosed.pdf";
    {
        // The inner block matters: the destructor has to run before the file is read back.
        CMarkedPdfDC pdf(path, 1240, 1754, 150);
        pdf.Rectangle(10, 10, 100, 100);
    }
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray data = f.readAll();
    EXPECT_TRUE(data.startsWith("%PDF"));
    EXPECT_TRUE(data.trimmed().endsWith("%%EOF")) << "the writer finished the file";

    // The constructor does not report that the folder is absent; the failure shows in Close and
    // Error, so callers must look at those.
    const std::string nowhere = std::string(CORVIN_BUILD_DIR) + "/no-such-folder/page.pdf";
    CMarkedPdfDC pdf(nowhere, 1240, 1754, 150);
    pdf.Rectangle(10, 10, 100, 100);
    EXPECT_FALSE(pdf.Close());
    EXPECT_FALSE(pdf.Error().empty());
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    EXPECT_FALSE(pdf.NewPage()) << "a closed writer takes no more pages";
}

TEST(QtDC, FontHeightsNoDeviceCanMakeAreBounded)
{
    // Heights come from stored font records; text in them must still draw and measure.
    for (LONG height : {LONG(INT_MIN), LONG(-2000000000), LONG(2000000000), LONG(INT_MAX)}) {
        CImageDC dc(40, 40, 96);
        LOGFONT lf;
        lf.lfFaceName = CString("Arial");
        lf.lfHeight = height;
        dc.SelectObject(CFont(lf));
        // The same conversion without a context, so the bounded size can be read directly. INT_MIN
        // is the hard case: its negation does not fit in 32 bits.
        QFont f = CPainterDC::MakeQFont(lf);
        EXPECT_GT(f.pixelSize(), 0) << height;
        EXPECT_LE(f.pixelSize(), 16384) << height;
        // No pixels are checked; the drawing only has to return.
        dc.TextOut(0, 0, CString("A"));
        EXPECT_GE(dc.GetTextExtent(CString("A")).cx, 0);
        lf.lfFaceName = CString("CorvinNotation");
        dc.SelectObject(CFont(lf));
        dc.TextOut(20, 20, CString(u"\u0022")); // the G clef
    }
}

TEST(QtDC, NarrowFaceMeasuresNarrowerThanItsRegularFace)
{
    CImageDC dc(400, 100, 96);
    LOGFONT lf;
    lf.lfHeight = -40;
    lf.lfFaceName = CString("Arial");
    dc.SelectObject(CFont(lf));
    const CString text("Footnote (12*)");
    // Held as doubles, since dividing the whole-number extents would give 0.
    double regular = dc.GetTextExtent(text).cx;
    lf.lfFaceName = CString("Arial Narrow");
    // A changed LOGFONT has no effect until a new font made from it is selected.
    dc.SelectObject(CFont(lf));
    double narrow = dc.GetTextExtent(text).cx;
    EXPECT_NEAR(narrow / regular, 0.82, 0.03) << narrow << " / " << regular;
}

// The contexts keep the fonts and measures of the last few fonts asked for:
// going round more fonts than they keep, each text still measures what Qt
// measures in its own font, on the painter and on the vector writers.
TEST(QtDC, TextMeasuresStayThoseOfTheirFontAcrossManyFonts)
{
    CImageDC dc(40, 40, 96);
    const std::vector<CString> texts = {CString("a"), CString("10"), CString("Allemande"), CString(u"Pr\u00e9lude")};
    std::vector<LOGFONT> fonts;
    for (const char* face : {"Arial", "Times New Roman", "Courier New"})
        for (LONG height : {LONG(-12), LONG(-19), LONG(20), LONG(-33)}) {
            LOGFONT lf;
            lf.lfFaceName = CString(face);
            lf.lfHeight = height;
            lf.lfWeight = height == -19 ? FW_BOLD : FW_NORMAL;
            lf.lfItalic = height == 20;
            fonts.push_back(lf);
        }
    // Three faces in four heights make twelve fonts. The second and third rounds return to fonts
    // that others may have pushed out, where a measure kept under the wrong font would show.
    for (int round = 0; round < 3; ++round)
        for (const LOGFONT& lf : fonts) {
            const QFont f = CPainterDC::MakeQFont(lf);
            // Measured afresh from Qt each time, so the expected values owe nothing to what the
            // context has kept.
            const QFontMetricsF m(f);
            dc.SelectObject(CFont(lf));
            TEXTMETRIC tm;
            dc.GetTextMetrics(&tm);
            EXPECT_EQ(tm.tmAscent, std::lround(m.ascent()));
            EXPECT_EQ(tm.tmDescent, std::lround(m.descent()));
            // The height is the sum of the rounded parts, not a rounded sum: 10.4 and 2.4 would
            // give 12, not 13.
            EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
            EXPECT_EQ(tm.tmAveCharWidth, std::lround(m.averageCharWidth()));
            EXPECT_EQ(tm.tmMaxCharWidth, std::lround(m.maxWidth()));
            // Leading is what the cell has beyond the character height, and is held at 0 for a
            // face whose cell is smaller.
            EXPECT_EQ(tm.tmInternalLeading, std::max<LONG>(0, tm.tmHeight - f.pixelSize()));
            for (const CString& t : texts) {
                const QString s = QString::fromStdU16String(t.str());
                const CSize e = dc.GetTextExtent(t);
                EXPECT_EQ(e.cx, std::lround(m.horizontalAdvance(s))) << t.ToUtf8() << " " << lf.lfHeight;
                // The height belongs to the font, so it is the same for "a" as for an accented
                // word.
                EXPECT_EQ(e.cy, tm.tmHeight);
            }
        }
}

} // namespace
