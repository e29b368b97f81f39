// Measuring, drawing at a zoom and page breaking, checked through the text
// layout and the pixels drawn.
#include "RichTextTestSupport.h"

#include "framework/richtext/RichDrawText.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

using namespace rttest;

namespace {

// Exercises CRichDrawText with a plain QPainter and an explicit dpi: measuring a height, drawing
// at a zoom, refusing bad input and breaking into pages. Drawing tests paint on a fully
// transparent image and judge the result by the bounds of the pixels left with some alpha. The
// paging test also walks the laid-out lines of the document and holds them against the rendered
// pages, so the layout and the drawing have to agree. Paginate comes before PageOfPosition and
// DrawPage, which work on its page numbers, counted from 1.
class RichDrawText : public ::testing::Test {
protected:
    void SetUp() override { EnsureApp(); }
};

CString Rtf(const std::string& body)
{
    return CString::FromCp1252("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Liberation Sans;}}" + body +
                               "}");
}

QImage Transparent(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// Rows and columns holding drawn pixels.
QRect InkBounds(const QImage& img)
{
    int l = img.width(), t = img.height(), r = -1, b = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 0) {
                l = std::min(l, x), r = std::max(r, x);
                t = std::min(t, y), b = std::max(b, y);
            }
    // With no ink r is still -1 and a null QRect is returned, which the callers test with
    // isNull(); otherwise both corners are inclusive pixels.
    return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

TEST_F(RichDrawText, MeasuresTheHeightAtAWidthAndAtTheDeviceResolution)
{
    CRichDrawText empty(Rtf(""));
    CRect r(10, 20, 300, 999);
    empty.MeasureHeight(96.0, r);
    // Text without content has no height: the stale bottom of 999 is replaced by the top, 20.
    EXPECT_EQ(r.bottom, 20);

    CRichDrawText text(Rtf("\\fs24 one\\par two\\par three"));
    CRect screen(0, 0, 400, 0);
    text.MeasureHeight(96.0, screen);
    // \fs24 is in half-points, so 12 points, or 16 pixels at 96 dpi. Three lines must come out
    // between 36 and 90 pixels, loose enough for the line spacing of whichever font is found.
    EXPECT_GT(screen.Height(), 3 * 12);
    EXPECT_LT(screen.Height(), 3 * 30);
    // Narrower: the words of a long line wrap, so the text grows.
    CRichDrawText wide(Rtf(std::string(40, 'x') + " " + std::string(40, 'y')));
    CRect oneLine(0, 0, 2000, 0), narrow(0, 0, 200, 0);
    wide.MeasureHeight(96.0, oneLine);
    wide.MeasureHeight(96.0, narrow);
    // The one space is where the line can break at 200 pixels, giving at least two lines; the 1
    // allows for rounding.
    EXPECT_GE(narrow.Height(), 2 * oneLine.Height() - 1);
    // A 300-dpi printer: the same text is 300/96 as tall in its pixels.
    CRect printer(0, 0, 400 * 300 / 96, 0);
    // The width is scaled by the same 300/96, from 400 to 1250 pixels, so the line breaks stay put
    // and the heights can be compared by ratio.
    text.MeasureHeight(300.0, printer);
    EXPECT_NEAR(printer.Height(), screen.Height() * 300.0 / 96.0, 3.0);
}

TEST_F(RichDrawText, DrawsAtTheZoomOnATransparentBackground)
{
    CRichDrawText text(Rtf("\\fs48 Hg\\par Hg"));
    QRect ink[2];
    int zooms[2] = {100, 50};
    for (int k = 0; k < 2; ++k) {
        QImage img = Transparent(400, 300);
        QPainter p(&img);
        text.Draw(p, CRect(20, 30, 380, 300), zooms[k], 96.0);
        p.end();
        ink[k] = InkBounds(img);
        ASSERT_FALSE(ink[k].isNull());
        EXPECT_GE(ink[k].left(), 20);
        EXPECT_GE(ink[k].top(), 30);
        EXPECT_EQ(qAlpha(img.pixel(5, 5)), 0);     // outside the text
        EXPECT_EQ(qAlpha(img.pixel(390, 290)), 0); // nothing fills the rectangle
    }
    // Zoom 50 must halve the ink of zoom 100; the 3 pixels absorb glyph rounding and smoothing at
    // the edges.
    EXPECT_NEAR(ink[1].height(), ink[0].height() / 2.0, 3.0);
    EXPECT_NEAR(ink[1].width(), ink[0].width() / 2.0, 3.0);

    // A rectangle shorter than the text shows only what fits.
    QImage img = Transparent(400, 300);
    QPainter p(&img);
    // The rectangle is 30 pixels high, while one \fs48 line is 24 points, or 32 pixels, before any
    // spacing: the text must be clipped at the bottom edge.
    text.Draw(p, CRect(20, 30, 380, 60), 100, 96.0);
    p.end();
    QRect cut = InkBounds(img);
    ASSERT_FALSE(cut.isNull());
    EXPECT_LT(cut.bottom(), 60);
}

TEST_F(RichDrawText, UnreadableTextReportsAndDrawsNothing)
{
    CRichDrawText text(CString("not rtf"));
    EXPECT_FALSE(text.GetLastError().isEmpty());
    // SetRTF returns 0 for text it can't read and 1 on success, and a success also clears the
    // error left by the failure before it.
    EXPECT_EQ(text.SetRTF(CString("still not")), 0);
    QImage img = Transparent(100, 50);
    QPainter p(&img);
    text.Draw(p, CRect(0, 0, 100, 50), 100, 96.0);
    p.end();
    EXPECT_TRUE(InkBounds(img).isNull());
    EXPECT_EQ(text.SetRTF(Rtf("ok")), 1);
    EXPECT_TRUE(text.GetLastError().isEmpty());
}

// Builds a body with something of each kind that paging must cope with: 70 numbered paragraphs,
// bold and italic runs in every seventh, a forced page break after the 30th and a two-row table
// after the 45th. The numbers let a test find a paragraph by its text. The last line has no \par.
std::string LongText()
{
    std::string body;
    for (int k = 1; k <= 70; ++k) {
        body += "\\pard Paragraph " + std::to_string(k) + ": the quick brown fox jumps over the lazy dog, ";
        if (k % 7 == 0) body += "\\b bold words\\b0  and \\i italic ones\\i0 , ";
        body += "end " + std::to_string(k) + ".\\par\n";
        if (k == 30) body += "\\page\n";
        if (k == 45)
            body += "\\trowd\\cellx3000\\cellx4500\n\\pard\\intbl Prelude\\cell\\pard\\intbl p. 3\\cell\\row\n"
                    "\\pard\\intbl Fugue\\cell\\pard\\intbl p. 9\\cell\\row\n";
    }
    return body + "\\pard The last line of the text.";
}

// Each laid-out line, with where it lies in the document.
struct Line {
    // In document coordinates, so that dividing the top by the page height gives the page.
    QRectF rect;
    int chars;
};
std::vector<Line> Lines(const QTextDocument& doc)
{
    std::vector<Line> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QRectF br = doc.documentLayout()->blockBoundingRect(b);
        QTextLayout* l = b.layout();
        for (int i = 0; i < l->lineCount(); ++i) {
            QTextLine line = l->lineAt(i);
            // A QTextLine's rectangle is relative to its block, so the block's top left is added
            // to place it in the document.
            out.push_back({line.rect().translated(br.topLeft()), line.textLength()});
        }
    }
    return out;
}

TEST_F(RichDrawText, PagesAreDrawnFromTheLayoutTheyWereCountedIn)
{
    CRichDrawText text(Rtf(LongText()));
    const CSize pageTwips(6000, 5000); // about 4.2 x 3.5 inches
    int pages = text.Paginate(pageTwips);
    ASSERT_GE(pages, 4);
    const double pageH = text.Document().pageSize().height(), pageW = text.Document().pageSize().width();
    // A twip is 1/1440 inch and the layout works at 96 dpi, so 15 twips make a pixel: 5000 twips
    // are about 333.33 pixels.
    ASSERT_NEAR(pageH, 5000 / 15.0, 0.02);

    // Every line lies wholly on one page, and every character is on some page.
    int chars = 0;
    std::vector<std::vector<QRectF>> linesOfPage(pages);
    for (const Line& line : Lines(text.Document())) {
        // Counted from 0 here: with pages 333.33 high, a line whose top is at 700 falls on index
        // 2, the third page.
        int page = static_cast<int>(line.rect.top() / pageH);
        ASSERT_LT(page, pages) << "a line below the last page";
        EXPECT_LE(line.rect.bottom(), (page + 1) * pageH + 0.5) << "a line cut by the page end";
        // Shifted to the top of its own page, so the rectangle can be matched against that page's
        // image below.
        linesOfPage[page].push_back(line.rect.translated(0, -page * pageH));
        chars += line.chars;
    }
    int total = 0;
    // A block's length includes its paragraph separator, which no line holds, hence the - 1.
    for (QTextBlock b = text.Document().begin(); b.isValid(); b = b.next()) total += b.length() - 1;
    EXPECT_EQ(chars, total);

    // The forced break: paragraph 31 opens a page of its own.
    QString all = text.Document().toPlainText();
    int p30 = text.PageOfPosition(all.indexOf("Paragraph 30:")),
        p31 = text.PageOfPosition(all.indexOf("Paragraph 31:"));
    EXPECT_EQ(p31, p30 + 1);
    QTextBlock b31 = text.Document().findBlock(all.indexOf("Paragraph 31:"));
    // Page numbers start at 1, so page p31 begins at (p31 - 1) * pageH; the paragraph must sit
    // right there, with no blank space above it.
    EXPECT_NEAR(text.Document().documentLayout()->blockBoundingRect(b31).top(), (p31 - 1) * pageH, 0.5);
    EXPECT_EQ(text.PageOfPosition(all.indexOf("The last line")), pages);

    const QString outDir = QString(CORVIN_BUILD_DIR) + "/richtext-pages";
    QDir().mkpath(outDir);
    for (int zoom : {100, 200}) {
        const double s = zoom / 100.0;
        for (int page = 1; page <= pages; ++page) {
            QImage img = Transparent(static_cast<int>(pageW * s), static_cast<int>(pageH * s));
            QPainter p(&img);
            text.DrawPage(p, page, CPoint(0, 0), zoom, 96.0);
            p.end();
            ASSERT_TRUE(img.save(QString("%1/page-%2-%3.png").arg(outDir).arg(zoom).arg(page)));
            // Each line of the page has ink where the layout put it: nothing is cut off.
            for (const QRectF& r : linesOfPage[page - 1]) {
                // Rounded outwards to whole pixels so that no edge of the line is missed, then
                // kept inside the image, whose size was truncated to whole pixels.
                QRect px = QRectF(r.left() * s, r.top() * s, r.width() * s, r.height() * s)
                               .toAlignedRect()
                               .intersected(img.rect());
                EXPECT_FALSE(InkBounds(img.copy(px)).isNull()) << "page " << page << " zoom " << zoom;
            }
        }
    }
    // The same page at zoom 200 is the page at zoom 100, twice as large.
    QImage a(QString("%1/page-100-%2.png").arg(outDir).arg(pages));
    QImage b(QString("%1/page-200-%2.png").arg(outDir).arg(pages));
    QRect ia = InkBounds(a), ib = InkBounds(b);
    EXPECT_NEAR(ib.height(), 2 * ia.height(), 4);
    EXPECT_NEAR(ib.width(), 2 * ia.width(), 4);
}

TEST_F(RichDrawText, PageTwoShowsOnlyItsOwnBand)
{
    CRichDrawText text(Rtf("\\fs24 first page\\page second page"));
    ASSERT_EQ(text.Paginate(CSize(4000, 3000)), 2);
    CRect measured(0, 0, 500, 0);
    text.MeasureHeight(96.0, measured); // another layout in between changes no page
    QImage img = Transparent(4000 / 15, 3000 / 15);
    QPainter p(&img);
    // Pages 2 and 3 go onto the same image, so anything drawn for the page past the end would show
    // up in the ink measured below.
    text.DrawPage(p, 2, CPoint(0, 0), 100, 96.0);
    text.DrawPage(p, 3, CPoint(0, 0), 100, 96.0); // past the end: nothing
    p.end();
    QRect ink = InkBounds(img);
    ASSERT_FALSE(ink.isNull());
    EXPECT_LT(ink.bottom(), 30); // one line at the top, not page one's text above it
    // Empty text has no pages at all, not one blank page.
    EXPECT_EQ(CRichDrawText(Rtf("")).Paginate(CSize(4000, 3000)), 0);
}

} // namespace
