/*
 * Scrolls, zooms and pans a view whose content can be larger than its viewport. SetScrollSizes and
 * ApplyZoomScale store the extent and steps, and UpdateBars turns them into scroll bar settings;
 * the values of the two bars are the scroll position itself. ViewportOrigin derives the drawing
 * offset from them, and both painting and the coordinate conversions use it, so they agree on
 * where the content lies. A middle press starts a timer whose ticks scroll by the mouse's distance
 * from an origin until the button is released. CHandTracker pans from outside through the same
 * scroll position.
 */
#include "view/ui/ScrollViewBase.h"

#include "framework/gdi/qt/QtDC.h"
#include "framework/ui/UiPrompts.h"
#include "view/ui/ViewCursors.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace {

// The origin of an autoscroll: a small square with the origin mark, its
// red pixels left unpainted.
class MSJMouseWheelOriginWnd : public QWidget {
public:
    explicit MSJMouseWheelOriginWnd(QWidget* parent)
        : QWidget(parent), m_bitmap(WithTransparentColour(AutoScrollOriginBitmap(), QColor(255, 0, 0)))
    {
        // Mouse events over the square go to the viewport beneath it, which handles the buttons.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName("AutoScrollOrigin");
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (width() < m_bitmap.width() || height() < m_bitmap.height()) return;
        QPainter painter(this);
        // Centred, but at least one pixel from the top left: in a square of 30, a bitmap of 20
        // starts at 5 and one of 30 starts at 1.
        const int x = std::max(1, (width() - m_bitmap.width()) / 2),
                  y = std::max(1, (height() - m_bitmap.height()) / 2);
        painter.drawPixmap(x, y, m_bitmap);
    }

private:
    QPixmap m_bitmap;
};

// Half of kOriginSize, so a square whose corner lies this far up and left of the press is centred
// on it.
constexpr int kCursorOffset = 15;
// Below this distance on both axes the cursor stays the still one; from 5 to 7 it shows an arrow
// although the step is still 0.
constexpr int kDeadZone = 5;
constexpr int kSpeedDivisor = 8;

} // namespace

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
    // Zero steps are worked out here on each call, so they follow the extent: 2000 gives a page of
    // 200 and a line of 20. Tiny extents divide down to 0, which the steps below raise to 1.
    CSize page(m_page.cx > 0 ? m_page.cx : m_total.cx / 10, m_page.cy > 0 ? m_page.cy : m_total.cy / 10);
    CSize line(m_line.cx > 0 ? m_line.cx : page.cx / 10, m_line.cy > 0 ? m_line.cy : page.cy / 10);
    // Content of 1000 in a viewport of 600 scrolls from 0 to 400. Content that fits gets an empty
    // range, which hides the bar under the as-needed policy.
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
    // The bars clamp the value to their range, so callers may pass positions before the start or
    // past the end.
    horizontalScrollBar()->setValue(p.x);
    verticalScrollBar()->setValue(p.y);
}

CPoint MSJSuperView::ViewportOrigin() const
{
    const CPoint s = GetScrollPosition();
    return CPoint(-s.x, -s.y);
}

CPoint MSJSuperView::DeviceToLogical(CPoint p) const
{
    // Scrolled down by 120, the origin is at -120, so device y 10 is logical y 130.
    const CPoint o = ViewportOrigin();
    return CPoint(p.x - o.x, p.y - o.y);
}

CPoint MSJSuperView::LogicalToDevice(CPoint p) const
{
    const CPoint o = ViewportOrigin();
    return CPoint(p.x + o.x, p.y + o.y);
}

CRect MSJSuperView::LogicalToDevice(const CRect& r) const
{
    const CPoint o = ViewportOrigin();
    return CRect(r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y);
}

CRect MSJSuperView::ClientRect() const
{
    return CRect(0, 0, viewport()->width(), viewport()->height());
}

// Stores the factor only; the extent, steps and bars follow when ApplyZoomScale runs.
void MSJSuperView::SetZoomScale(float scale)
{
    m_zoomScale = std::clamp(scale, kMinZoomScale, kMaxZoomScale);
}

void MSJSuperView::ApplyZoomScale(std::optional<CPoint> p)
{
    // Read before UpdateBars, whose new ranges can move the scroll position.
    const CPoint centre = p ? *p : DeviceToLogical(CPoint(viewport()->width() / 2, viewport()->height() / 2));
    // Scaled from the base size each time, so rounding doesn't build up over many zoom steps. This
    // replaces the extent SetScrollSizes stored, so the base size must be set first.
    m_total = CSize(static_cast<int>(m_base.cx * m_zoomScale), static_cast<int>(m_base.cy * m_zoomScale));
    m_page = CSize(static_cast<int>(m_pageScroll.cx * m_zoomScale),
                   std::abs(static_cast<int>(m_pageScroll.cy * m_zoomScale)));
    m_line = CSize(static_cast<int>(m_lineScroll.cx * m_zoomScale),
                   std::abs(static_cast<int>(m_lineScroll.cy * m_zoomScale)));
    UpdateBars();
    CenterOnLogicalPoint(centre);
    // Called last, so an override finds the new sizes and scroll position in place.
    OnZoomApplied();
}

void MSJSuperView::CenterOnLogicalPoint(CPoint p)
{
    // With a viewport 600 wide, point 1000 scrolls to 700; point 200 asks for -100 and ends at 0.
    ScrollToPosition(CPoint(p.x - viewport()->width() / 2, p.y - viewport()->height() / 2));
}

bool MSJSuperView::OnMouseWheel(Qt::KeyboardModifiers mods, int delta, CPoint point)
{
    // The modifiers must match exactly: Ctrl and Shift together fall through to ordinary
    // scrolling.
    if (mods == Qt::ControlModifier) {
        // A step down from 0.1 would reach about 0, and SetZoomScale holds it at 1/80.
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

QColor MSJSuperView::BackgroundColour() const
{
    return palette().color(QPalette::Dark);
}

void MSJSuperView::paintEvent(QPaintEvent*)
{
    PaintingScope painting;
    QPainter painter(viewport());
    // Filled before the translation, so the background covers the whole viewport wherever the
    // content is scrolled.
    painter.fillRect(viewport()->rect(), BackgroundColour());
    {
        const CPoint o = ViewportOrigin();
        painter.save();
        painter.translate(o.x, o.y);
        CPainterDC dc(&painter, viewport());
        OnDraw(dc);
        // Undoes the translation, so the overlay draws in viewport coordinates.
        painter.restore();
    }
    OnPaintOverlay(painter);
}

void MSJSuperView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    // The ranges depend on the viewport's size as well as on the extent.
    UpdateBars();
}

void MSJSuperView::scrollContentsBy(int, int)
{
    // Repaints everything instead of shifting pixels; any change of a bar's value arrives here.
    viewport()->update();
}

bool MSJSuperView::AutoScrollBy(int direction, int amount)
{
    const bool vertical = direction == kScrollUp || direction == kScrollDown;
    QScrollBar* bar = vertical ? verticalScrollBar() : horizontalScrollBar();
    // A bar with nothing to scroll counts as no bar.
    if (!bar->isEnabled() || bar->maximum() <= bar->minimum()) return false;
    const int old = bar->value();
    const int step = direction == kScrollUp || direction == kScrollLeft ? -amount : amount;
    // At 95 of 100 a step of 10 stops at 100 and counts as moved; the next one returns false.
    bar->setValue(std::clamp(old + step, bar->minimum(), bar->maximum()));
    if (bar->value() == old) return false;
    // Painted at once, not queued, so each autoscroll step is visible before the next tick.
    viewport()->repaint();
    return true;
}

void MSJSuperView::BeginAutoScroll(CPoint origin)
{
    m_autoScroll = true;
    m_autoOrigin = origin;
    // With the mouse grabbed, the release that ends the autoscroll arrives even when the pointer
    // has left the view.
    viewport()->grabMouse();
    m_autoTimer.start(kAutoScrollPeriodMs, this);
    m_originWindow = std::make_unique<MSJMouseWheelOriginWnd>(viewport());
    m_originWindow->setGeometry(origin.x, origin.y, kOriginSize, kOriginSize);
    m_originWindow->show();
}

void MSJSuperView::EndAutoScroll()
{
    // OnMButtonUp calls this for every middle release, including one whose press started nothing;
    // the pointer must not jump then.
    if (!m_autoScroll) return;
    m_originWindow.reset();
    m_autoScroll = false;
    viewport()->releaseMouse();
    m_autoTimer.stop();
    viewport()->unsetCursor();
    // Takes back the shift OnMButtonDown gave the pointer.
    QCursor::setPos(QCursor::pos() + QPoint(kCursorOffset, kCursorOffset));
}

QWidget* MSJSuperView::OriginWindow() const
{
    return m_originWindow.get();
}

// Only the longer axis scrolls. With the mouse 3 right and 40 below the origin, the direction is
// down and the step is 40 / 8 = 5 pixels.
int MSJSuperView::AutoScrollTick(CPoint mouse)
{
    const int dx = mouse.x - m_autoOrigin.x, dy = mouse.y - m_autoOrigin.y;
    int direction, distance;
    // Ties go to the vertical.
    if (std::abs(dx) > std::abs(dy)) {
        direction = dx > 0 ? kScrollRight : kScrollLeft;
        distance = std::abs(dx);
    } else {
        direction = dy > 0 ? kScrollDown : kScrollUp;
        distance = std::abs(dy);
    }
    const int step = distance / kSpeedDivisor;
    if (step > 0) {
        // The square stays where it is in the window while the page moves.
        if (m_originWindow) m_originWindow->hide();
        AutoScrollBy(direction, step);
        if (m_originWindow) {
            m_originWindow->setGeometry(m_autoOrigin.x, m_autoOrigin.y, kOriginSize, kOriginSize);
            m_originWindow->show();
            m_originWindow->repaint();
        }
    }
    int cursor = viewcursor::kStill;
    if (step > 0 || std::abs(dx) >= kDeadZone || std::abs(dy) >= kDeadZone) {
        // Indexed by ScrollDirection, which starts at 1, so entry 0 is a filler and the order must
        // follow the enum.
        static constexpr int kByDirection[] = {0, viewcursor::kUp, viewcursor::kLeft, viewcursor::kDown,
                                               viewcursor::kRight};
        cursor = kByDirection[direction];
    }
    viewport()->setCursor(ViewCursor(cursor));
    return cursor;
}

void MSJSuperView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::MiddleButton) {
        OnMButtonDown(e);
        return;
    }
    QAbstractScrollArea::mousePressEvent(e);
}

void MSJSuperView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::MiddleButton) {
        OnMButtonUp(e);
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(e);
}

void MSJSuperView::OnMButtonDown(QMouseEvent* e)
{
    // Only the middle button alone, without Ctrl or Shift.
    if (e->buttons() != Qt::MiddleButton || (e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
        e->ignore();
        return;
    }
    // The pointer and the origin move by the same offset, so the first tick measures a distance of
    // 0. A press at (100, 100) puts both at (85, 85).
    const QPoint global = e->globalPosition().toPoint() - QPoint(kCursorOffset, kCursorOffset);
    QCursor::setPos(global);
    const QPoint origin = e->position().toPoint() - QPoint(kCursorOffset, kCursorOffset);
    BeginAutoScroll(CPoint(origin.x(), origin.y()));
    e->accept();
}

void MSJSuperView::OnMButtonUp(QMouseEvent* e)
{
    EndAutoScroll();
    e->accept();
}

void MSJSuperView::timerEvent(QTimerEvent* e)
{
    if (e->timerId() != m_autoTimer.timerId() || !m_autoScroll) {
        QAbstractScrollArea::timerEvent(e);
        return;
    }
    // The pointer is polled instead of waiting for move events, so scrolling goes on while the
    // mouse is held still.
    const QPoint m = viewport()->mapFromGlobal(QCursor::pos());
    AutoScrollTick(CPoint(m.x(), m.y()));
}

void CHandTracker::Begin(CPoint client)
{
    m_tracking = true;
    m_last = client;
}

bool CHandTracker::Track(CPoint client)
{
    if (!m_tracking) return false;
    // The tracker's rectangle grows by what the mouse moved; the view moves back by as much.
    const int dw = client.x - m_last.x, dh = client.y - m_last.y;
    // Updated even when the view is at its start, so dragging back the other way scrolls at once.
    m_last = client;
    if (dw == 0 && dh == 0) return false;
    const CPoint s = m_view.GetScrollPosition();
    CPoint p(std::max(0, s.x - dw), std::max(0, s.y - dh));
    if (m_view.horizontalScrollBar()->maximum() <= 0) p.x = 0;
    if (m_view.verticalScrollBar()->maximum() <= 0) p.y = 0;
    m_view.ScrollToPosition(p);
    return true;
}
