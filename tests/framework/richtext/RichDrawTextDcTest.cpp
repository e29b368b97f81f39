// Rich text drawn through the project's device context.
#include "RichTextTestSupport.h"

#include "framework/gdi/qt/QtDC.h"
#include "framework/richtext/RichDrawText.h"

#include <QImage>
#include <QPainter>

namespace {

// Checks that rich text measured and drawn through a CPainterDC scales with the context's
// resolution. DrawAt measures the text at a given dpi, draws it either directly or as page 1 after
// Paginate, and hands back the bounds of the inked pixels. The test then compares those bounds,
// and the measured heights, between 96 and 192 dpi.
CString Rtf(const std::string& body)
{
    return CString::FromCp1252("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Liberation Sans;}}" + body + "}");
}

QRect InkBounds(const QImage& img)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 0) r |= QRect(x, y, 1, 1);
    return r;
}

// Draws through a context of the given resolution; returns the ink.
QRect DrawAt(CRichDrawText& text, int dpi, bool pages, CRect* measured = nullptr)
{
    QImage img(800, 600, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    CPainterDC dc(&p, dpi, dpi, false, img.size());
    // Three inches wide at either dpi, so lines should break alike and only the scale differ; the
    // bottom starts at 0 and takes the measured height. The page below is 1440 * 3 twips, the same
    // three inches.
    CRect r(10, 10, 10 + 3 * dpi, 0);
    text.MeasureHeight(&dc, r);
    if (measured) *measured = r;
    if (pages) {
        text.Paginate(CSize(1440 * 3, 1440 * 2));
        EXPECT_TRUE(text.DrawPage(dc, 1, CPoint(10, 10), 100));
    } else {
        EXPECT_TRUE(text.Draw(dc, r, 100));
    }
    p.end();
    return InkBounds(img);
}

TEST(RichDrawTextDc, DrawsAndMeasuresAtTheContextsResolution)
{
    rttest::EnsureApp();
    CRichDrawText text(Rtf("\\fs36 Hg words\\par more"));
    CRect m96, m192;
    QRect a = DrawAt(text, 96, false, &m96), b = DrawAt(text, 192, false, &m192);
    ASSERT_FALSE(a.isNull());
    EXPECT_NEAR(b.height(), 2 * a.height(), 3);
    EXPECT_NEAR(m192.Height(), 2 * m96.Height(), 2);
    EXPECT_LE(a.bottom(), m96.bottom); // drawn inside what was measured
    QRect pa = DrawAt(text, 96, true), pb = DrawAt(text, 192, true);
    EXPECT_NEAR(pb.height(), 2 * pa.height(), 3);
}

} // namespace
