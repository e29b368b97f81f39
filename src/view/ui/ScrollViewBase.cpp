#include "view/ui/ScrollViewBase.h"

#include "framework/gdi/qt/QtDC.h"
#include "framework/ui/UiPrompts.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

MSJSuperView::MSJSuperView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void MSJSuperView::SetScrollSizes(CSize total, CSize page, CSize line)
{
    m_total = CSize(std::max(total.cx, 0), std::max(total.cy, 0));
    m_page = page;
    m_line = line;
    UpdateBars();
}

void MSJSuperView::UpdateBars()
{
    const QSize client = viewport()->size();
    CSize page(m_page.cx > 0 ? m_page.cx : m_total.cx / 10, m_page.cy > 0 ? m_page.cy : m_total.cy / 10);
    CSize line(m_line.cx > 0 ? m_line.cx : page.cx / 10, m_line.cy > 0 ? m_line.cy : page.cy / 10);
    horizontalScrollBar()->setRange(0, std::max(0, m_total.cx - client.width()));
    verticalScrollBar()->setRange(0, std::max(0, m_total.cy - client.height()));
    horizontalScrollBar()->setPageStep(std::max(page.cx, 1));
    verticalScrollBar()->setPageStep(std::max(page.cy, 1));
    horizontalScrollBar()->setSingleStep(std::max(line.cx, 1));
    verticalScrollBar()->setSingleStep(std::max(line.cy, 1));
    viewport()->update();
}

CPoint MSJSuperView::GetScrollPosition() const
{
    return CPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void MSJSuperView::ScrollToPosition(CPoint p)
{
    horizontalScrollBar()->setValue(p.x);
    verticalScrollBar()->setValue(p.y);
}

CPoint MSJSuperView::DeviceToLogical(CPoint p) const
{
    const CPoint s = GetScrollPosition();
    return CPoint(p.x + s.x, p.y + s.y);
}

CPoint MSJSuperView::LogicalToDevice(CPoint p) const
{
    const CPoint s = GetScrollPosition();
    return CPoint(p.x - s.x, p.y - s.y);
}

CRect MSJSuperView::LogicalToDevice(const CRect& r) const
{
    const CPoint s = GetScrollPosition();
    return CRect(r.left - s.x, r.top - s.y, r.right - s.x, r.bottom - s.y);
}

CRect MSJSuperView::ClientRect() const
{
    return CRect(0, 0, viewport()->width(), viewport()->height());
}

void MSJSuperView::SetZoomScale(float scale)
{
    m_zoomScale = std::clamp(scale, kMinZoomScale, kMaxZoomScale);
}

void MSJSuperView::ApplyZoomScale(std::optional<CPoint> p)
{
    const CPoint centre = p ? *p : DeviceToLogical(CPoint(viewport()->width() / 2, viewport()->height() / 2));
    m_total = CSize(static_cast<int>(m_base.cx * m_zoomScale), static_cast<int>(m_base.cy * m_zoomScale));
    m_page = CSize(static_cast<int>(m_pageScroll.cx * m_zoomScale),
                   std::abs(static_cast<int>(m_pageScroll.cy * m_zoomScale)));
    m_line = CSize(static_cast<int>(m_lineScroll.cx * m_zoomScale),
                   std::abs(static_cast<int>(m_lineScroll.cy * m_zoomScale)));
    UpdateBars();
    CenterOnLogicalPoint(centre);
    OnZoomApplied();
}

void MSJSuperView::CenterOnLogicalPoint(CPoint p)
{
    ScrollToPosition(CPoint(p.x - viewport()->width() / 2, p.y - viewport()->height() / 2));
}

bool MSJSuperView::OnMouseWheel(Qt::KeyboardModifiers mods, int delta, CPoint point)
{
    if (mods == Qt::ControlModifier) {
        SetZoomScale(static_cast<float>(static_cast<double>(m_zoomScale) + (delta > 0 ? 0.1f : -0.1f)));
        ApplyZoomScale(DeviceToLogical(point));
        return true;
    }
    return mods == Qt::ShiftModifier;
}

void MSJSuperView::wheelEvent(QWheelEvent* e)
{
    const QPoint pos = e->position().toPoint();
    if (OnMouseWheel(e->modifiers(), e->angleDelta().y(), CPoint(pos.x(), pos.y()))) {
        e->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(e);
}

void MSJSuperView::paintEvent(QPaintEvent*)
{
    PaintingScope painting;
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    {
        const CPoint s = GetScrollPosition();
        painter.save();
        painter.translate(-s.x, -s.y);
        CPainterDC dc(&painter, viewport());
        OnDraw(dc);
        painter.restore();
    }
    OnPaintOverlay(painter);
}

void MSJSuperView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    UpdateBars();
}

void MSJSuperView::scrollContentsBy(int, int)
{
    viewport()->update();
}
