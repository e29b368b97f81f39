/*
 * Reads RTF into a Qt text document and measures, draws or paginates it. The document is laid out
 * in 96-dpi pixels, and drawing scales the painter by zoom and target resolution, so line breaks
 * do not depend on the screen. Continuous drawing and page drawing share the one document and each
 * sets the page size it needs before drawing. Paginate must run before DrawPage or PageOfPosition,
 * since it sets the page count and size they rely on, and loading new text clears both.
 */
#include "framework/richtext/RichDrawText.h"

#include "framework/richtext/RtfReader.h"
#include "framework/richtext/RtfUnits.h"

#include "framework/gdi/DC.h"
#include "framework/gdi/GdiTypes.h"
#include "framework/gdi/qt/QtDC.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

#include <cmath>

using namespace richtext;

namespace {

// Fonts are sized for a 96-dpi layout whatever the screen, so that
// measurements are the same on every machine.
QPaintDevice* LayoutDevice()
{
    // Static, because documents keep the pointer after this function returns. At 96 dpi the
    // density is 96 / 0.0254, rounded to 3780 dots per meter.
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
        int dpm = static_cast<int>(std::lround(kLayoutDpi / 0.0254));
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return &device;
}

double Scale(int zoom, double dpi)
{
    // Zoom 150 at 192 dpi gives 1.5 * 192 / 96 = 3. A zoom or dpi of zero or less counts as 100
    // percent or as the layout's own dpi.
    return (zoom > 0 ? zoom : 100) / 100.0 * (dpi > 0 ? dpi : kLayoutDpi) / kLayoutDpi;
}

} // namespace

namespace {

std::unique_ptr<QTextDocument> LaidOut(std::unique_ptr<QTextDocument> doc)
{
    // Qt's default margin would inset the text and add to the measured height.
    doc->setDocumentMargin(0);
    doc->documentLayout()->setPaintDevice(LayoutDevice());
    return doc;
}

} // namespace

CRichDrawText::CRichDrawText(const CString& rtf) : m_doc(LaidOut(std::make_unique<QTextDocument>()))
{
    if (!rtf.IsEmpty()) SetRTF(rtf);
}

CRichDrawText::~CRichDrawText() = default;

int CRichDrawText::SetRTF(const CString& rtf)
{
    m_pages = 0;
    m_pageSize = QSizeF();
    // Read before the layout exists, so that it is laid out once.
    auto doc = std::make_unique<QTextDocument>();
    RtfReadResult r = ReadRtf(rtf.str(), *doc);
    m_error = r.error;
    // Drops whatever was read before the failure; the earlier text is replaced too, so a failed
    // load leaves an empty document.
    if (!r.ok) doc->clear();
    m_doc = LaidOut(std::move(doc));
    return r.ok ? 1 : 0;
}

int CRichDrawText::SetRTFBytes(std::string_view bytes)
{
    return SetRTF(CString(RtfFromBytes(bytes)));
}

bool CRichDrawText::IsEmpty() const
{
    return m_doc->isEmpty();
}

QString CRichDrawText::GetPlainText() const
{
    return PlainText(*m_doc);
}

void CRichDrawText::UseWidth(qreal widthPx)
{
    // A height of -1 turns page breaks off, giving one continuous column. The width is kept at 1
    // or more, because a width of zero or less would not wrap the text.
    m_doc->setPageSize(QSizeF(std::max<qreal>(widthPx, 1), -1));
}

void CRichDrawText::MeasureHeight(double dpi, CRect& rect)
{
    if (IsEmpty()) {
        rect.bottom = rect.top;
        return;
    }
    double s = Scale(100, dpi);
    UseWidth(rect.Width() / s);
    // Rounded up so that the last line is not cut. At 192 dpi the scale is 2: a 400-pixel
    // rectangle is laid out 200 wide, and a layout height of 50.3 becomes 101 pixels.
    rect.bottom = rect.top + static_cast<int>(std::ceil(m_doc->size().height() * s));
}

void CRichDrawText::MeasureHeight(CDC* dc, CRect& rect)
{
    MeasureHeight(dc ? dc->GetDeviceCaps(LOGPIXELSY) : kLayoutDpi, rect);
}

void CRichDrawText::Draw(QPainter& painter, const CRect& rect, int zoom, double dpi)
{
    if (IsEmpty()) return;
    double s = Scale(zoom, dpi);
    // Dividing by the scale makes the text fill the rectangle's width at any zoom; a larger zoom
    // therefore wraps it into more lines.
    UseWidth(rect.Width() / s);
    painter.save();
    // A rectangle without height sets no clip, so the text runs down as far as it needs.
    if (rect.Height() > 0)
        painter.setClipRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), Qt::IntersectClip);
    painter.translate(rect.left, rect.top);
    painter.scale(s, s);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    if (rect.Height() > 0) ctx.clip = QRectF(0, 0, rect.Width() / s, rect.Height() / s);
    m_doc->documentLayout()->draw(&painter, ctx);
    painter.restore();
}

bool CRichDrawText::Draw(CDC& dc, const CRect& rect, int zoom)
{
    // Rich text draws with Qt, so only the Qt back ends can take it.
    auto* qt = dynamic_cast<INativePainting*>(&dc);
    // Null when the device is not a Qt back end or has no painter to give; the caller then gets
    // false and nothing is drawn.
    QPainter* p = qt ? qt->BeginNativePainting() : nullptr;
    if (!p) return false;
    Draw(*p, rect, zoom, dc.GetDeviceCaps(LOGPIXELSY));
    qt->EndNativePainting();
    return true;
}

int CRichDrawText::Paginate(CSize pageTwips)
{
    m_pages = 0;
    if (pageTwips.cx <= 0 || pageTwips.cy <= 0) return 0;
    // Whole steps of the layout's 1/64-pixel grid, so that its page ends and
    // the bands drawn here are the same.
    auto grid = [](qreal px) { return std::floor(px * 64) / 64; };
    // Rounds down to the grid: 793.73 pixels * 64 = 50798.72, cut to 50798, gives 793.71875.
    m_pageSize = QSizeF(grid(TwipsToPx(pageTwips.cx)), grid(TwipsToPx(pageTwips.cy)));
    if (IsEmpty()) return 0;
    m_doc->setPageSize(m_pageSize);
    m_pages = m_doc->pageCount();
    return m_pages;
}

int CRichDrawText::PageOfPosition(int pos) const
{
    if (m_pages <= 0 || m_pageSize.height() <= 0) return 0;
    QTextBlock b = m_doc->findBlock(pos);
    if (!b.isValid() || !b.layout()) return 0;
    QRectF br = m_doc->documentLayout()->blockBoundingRect(b);
    // The layout counts from the start of its block, so the block's own position is subtracted.
    QTextLine line = b.layout()->lineForTextPosition(pos - b.position());
    qreal y = br.top() + (line.isValid() ? line.y() : 0);
    // Pages count from 1: with pages 1000 high, y = 2300 gives floor(2.3) + 1 = 3.
    int page = static_cast<int>(std::floor(y / m_pageSize.height())) + 1;
    return std::clamp(page, 1, m_pages);
}

void CRichDrawText::DrawPage(QPainter& painter, int page, CPoint topLeft, int zoom, double dpi)
{
    if (page < 1 || page > m_pages || m_pageSize.isEmpty()) return;
    // Draw and MeasureHeight put the same document into one continuous column, so the paged layout
    // is restored here when needed.
    if (m_doc->pageSize() != m_pageSize) m_doc->setPageSize(m_pageSize);
    double s = Scale(zoom, dpi);
    qreal top = (page - 1) * m_pageSize.height();
    painter.save();
    painter.translate(topLeft.x, topLeft.y);
    painter.scale(s, s);
    // Moves the page's band up to topLeft. Page 3 with pages 1000 high starts at 2000, so the
    // document shifts by -2000 layout pixels, before scaling.
    painter.translate(0, -top);
    QRectF band(0, top, m_pageSize.width(), m_pageSize.height());
    // Keeps the neighboring pages, which belong to the same tall layout, from showing.
    painter.setClipRect(band, Qt::IntersectClip);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = band;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    m_doc->documentLayout()->draw(&painter, ctx);
    painter.restore();
}

bool CRichDrawText::DrawPage(CDC& dc, int page, CPoint topLeft, int zoom)
{
    // Rich text draws with Qt, so only the Qt back ends can take it.
    auto* qt = dynamic_cast<INativePainting*>(&dc);
    QPainter* p = qt ? qt->BeginNativePainting() : nullptr;
    if (!p) return false;
    DrawPage(*p, page, topLeft, zoom, dc.GetDeviceCaps(LOGPIXELSY));
    // Must follow each successful BeginNativePainting, also when the page number was out of range
    // and nothing was drawn.
    qt->EndNativePainting();
    return true;
}
