/*
 * Shows a picture at a variable scale on top of the scrolling base view. Logical units times
 * m_scale give scaled units, which the base view's mapping turns into client pixels. Each zoom
 * command settles m_scale and then calls ApplyScale, which renews the scroll sizes, recentres,
 * repaints and calls OnZoomChanged. A centre taken from the window must be read before m_scale
 * changes, because the conversion divides by it. Mouse events are turned into client points for
 * virtual handlers that derived views can replace.
 */
#include "view/ui/ZoomView.h"

#include "view/ui/ViewCursors.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

// Compares the two width to height ratios and cuts the side that is too long. With a reference of
// 200 by 100 and a size of 300 by 300, the ratios are 2 and 1, so size becomes 300 by 150 and
// remainder (0, 150). When the ratios are equal, remainder is not written.
void KeepAspectRatio(CSize reference, CSize& size, CSize& remainder)
{
    if (reference.cx <= 0 || reference.cy <= 0 || size.cx <= 0 || size.cy <= 0) return;
    const double r1 = static_cast<double>(reference.cx) / reference.cy;
    const double r2 = static_cast<double>(size.cx) / size.cy;
    if (r1 > r2) {
        const int h = static_cast<int>(size.cx / r1);
        remainder = CSize(0, size.cy - h);
        size.cy = h;
    } else if (r2 > r1) {
        const int w = static_cast<int>(size.cy * r1);
        remainder = CSize(size.cx - w, 0);
        size.cx = w;
    }
}

CZoomView::CZoomView(QWidget* parent) : MSJSuperView(parent)
{
    // Qt then reports moves with no button down too; OnMouseMove here drops them unless a drag is
    // on.
    viewport()->setMouseTracking(true);
}

void CZoomView::SetZoomMode(CSize logical, CSize page, CSize line)
{
    m_logical = logical;
    m_pageScroll = page;
    m_lineScroll = line;
    ApplyScale(ClientToDoc());
}

CPoint CZoomView::ViewportOrigin() const
{
    // A picture narrower or lower than the window stands in its middle.
    CPoint o = MSJSuperView::ViewportOrigin();
    const CSize total = GetTotalSize();
    const CRect client = ClientRect();
    // Each axis is centred by itself: a total width of 300 in a client width of 800 gives an
    // origin of 250.
    if (total.cx < client.Width()) o.x = (client.Width() - total.cx) / 2;
    if (total.cy < client.Height()) o.y = (client.Height() - total.cy) / 2;
    return o;
}

CPoint CZoomView::LogicalToDeviceScaled(CPoint p) const
{
    return LogicalToDevice(CPoint(static_cast<int>(p.x * m_scale), static_cast<int>(p.y * m_scale)));
}

CPoint CZoomView::DeviceToLogicalScaled(CPoint p) const
{
    if (m_scale <= 0) return CPoint();
    const CPoint c = DeviceToLogical(p);
    // Floor, not a cast, keeps points left of or above the picture outside it: -1 at scale 2 gives
    // -1, where a cast would give 0.
    return CPoint(static_cast<int>(std::floor(c.x / m_scale)), static_cast<int>(std::floor(c.y / m_scale)));
}

CPoint CZoomView::ClientToDoc() const
{
    return DeviceToLogicalScaled(CPoint(ClientRect().Width() / 2, ClientRect().Height() / 2));
}

// Takes the point in logical units and expects m_scale to be set already. The scroll sizes come
// before the centring, which has to work with the new extent. At scale 2.5 a width of 1000 becomes
// 2500 and a point at x 400 is centred at 1000.
void CZoomView::ApplyScale(CPoint zoomPoint)
{
    const CSize total(static_cast<int>(m_logical.cx * m_scale), static_cast<int>(m_logical.cy * m_scale));
    const auto scaled = [this](CSize s) {
        return CSize(static_cast<int>(s.cx * m_scale), std::abs(static_cast<int>(s.cy * m_scale)));
    };
    SetScrollSizes(total, scaled(m_pageScroll), scaled(m_lineScroll));
    CenterOnLogicalPoint(CPoint(static_cast<int>(zoomPoint.x * m_scale), static_cast<int>(zoomPoint.y * m_scale)));
    viewport()->update();
    OnZoomChanged();
}

void CZoomView::SetScale(double scale)
{
    const CPoint centre = ClientToDoc();
    // A scale out of bounds is brought to the nearest bound here, whereas ZoomIn refuses it.
    m_scale = std::clamp(scale, kMinScale, kMaxScale);
    ApplyScale(centre);
}

bool CZoomView::ZoomIn(std::optional<CPoint> point, double factor)
{
    const CPoint p = point ? *point : ClientToDoc();
    const double scale = m_scale * factor;
    // Written as negations so that a NaN, which fails every comparison, is refused as well. From
    // 70, a factor of 1.25 would give 87.5, so the scale stays at 70.
    if (!(scale <= kMaxScale) || !(scale >= kMinScale)) return true;
    m_scale = scale;
    ApplyScale(p);
    return true;
}

bool CZoomView::ZoomOut(std::optional<CPoint> point, double factor)
{
    // Keeps the division below from a zero factor.
    if (factor <= 0) return true;
    return ZoomIn(point, 1.0 / factor);
}

bool CZoomView::ZoomToRect(CRect rect)
{
    rect.NormalizeRect();
    const CPoint centre((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    const int dw = static_cast<int>(rect.Width() * m_scale), dh = static_cast<int>(rect.Height() * m_scale);
    // The size is measured in device pixels, so a plain click, whose rectangle is empty, becomes
    // one zoom step.
    if (std::max(dw, dh) < 10) return ZoomIn(centre, 1.25);
    // A long strip with no width or height passes the test above and would divide by zero below.
    if (rect.Width() <= 0 || rect.Height() <= 0) return true;
    const CRect client = ClientRect();
    // The smaller ratio lets the whole rectangle fit: with client.right 800 and client.bottom 600,
    // a rectangle of 100 by 50 gives 8.01 and 12.02, and 8.01 is taken.
    const double scale = std::min(static_cast<double>(client.right + 1) / rect.Width(),
                                  static_cast<double>(client.bottom + 1) / rect.Height());
    if (scale > kMaxScale || scale < kMinScale) return true;
    m_scale = scale;
    ApplyScale(centre);
    return true;
}

bool CZoomView::ZoomFit()
{
    CSize fit(ClientRect().Width(), ClientRect().Height()), rest;
    if (m_logical.cx <= 0 || m_logical.cy <= 0 || fit.cx <= 0 || fit.cy <= 0) return true;
    KeepAspectRatio(m_logical, fit, rest);
    // Once fit has the picture's ratio, its width alone gives the scale: 1000 by 500 in a window
    // of 800 by 800 makes fit 800 by 400 and the scale 0.8.
    m_scale = std::clamp(static_cast<double>(fit.cx) / m_logical.cx, kMinScale, kMaxScale);
    ApplyScale(CPoint(m_logical.cx / 2, m_logical.cy / 2));
    return true;
}

void CZoomView::SetZoomTool(int tool)
{
    m_zoomTool = tool;
    UpdateCursor();
}

void CZoomView::UpdateCursor()
{
    // 0 is none of ViewCursor's ids, so it yields the arrow.
    viewport()->setCursor(ViewCursor(m_zoomTool == kNoTool ? 0 : viewcursor::kZoom));
}

void CZoomView::OnLButtonDown(CPoint point, Qt::KeyboardModifiers)
{
    if (m_zoomTool != kZoomInTool) return;
    m_dragging = true;
    const CPoint p = DeviceToLogicalScaled(point);
    // Kept in logical units, so the band stays on the same part of the picture if the view scrolls
    // during the drag.
    m_zoomRect = CRect(p.x, p.y, p.x, p.y);
    viewport()->setCursor(Qt::CrossCursor);
}

void CZoomView::OnMouseMove(CPoint point)
{
    if (!m_dragging || m_zoomTool != kZoomInTool) return;
    const CPoint p = DeviceToLogicalScaled(point);
    m_zoomRect.right = p.x;
    m_zoomRect.bottom = p.y;
    viewport()->update();
}

void CZoomView::OnLButtonUp(CPoint point)
{
    if (m_zoomTool == kZoomInTool && m_dragging) {
        // Cleared before the zoom, so that the repaint no longer draws the band.
        m_dragging = false;
        UpdateCursor();
        viewport()->update();
        ZoomToRect(m_zoomRect);
    } else if (m_zoomTool == kZoomOutTool) {
        ZoomOut(DeviceToLogicalScaled(point), 1.25);
    }
}

void CZoomView::OnRButtonDown(CPoint)
{
    if (!m_dragging) {
        SetZoomTool(kNoTool);
        return;
    }
    // A right click cancels the drag; the tool stays.
    m_dragging = false;
    UpdateCursor();
    viewport()->update();
}

void CZoomView::OnPaintOverlay(QPainter& painter)
{
    if (!m_dragging) return;
    // Only a copy is normalized: m_zoomRect must keep the start of the drag in left and top while
    // the mouse moves to either side of it.
    CRect r = m_zoomRect;
    r.NormalizeRect();
    const CPoint a = LogicalToDeviceScaled(CPoint(r.left, r.top)), b = LogicalToDeviceScaled(CPoint(r.right, r.bottom));
    painter.setPen(QPen(Qt::black, 0, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(QPoint(a.x, a.y), QPoint(b.x, b.y)));
}

void CZoomView::mousePressEvent(QMouseEvent* e)
{
    const CPoint p(e->position().toPoint().x(), e->position().toPoint().y());
    if (e->button() == Qt::LeftButton)
        OnLButtonDown(p, e->modifiers());
    else if (e->button() == Qt::RightButton)
        OnRButtonDown(p);
    else
        MSJSuperView::mousePressEvent(e);
}

void CZoomView::mouseReleaseEvent(QMouseEvent* e)
{
    const CPoint p(e->position().toPoint().x(), e->position().toPoint().y());
    if (e->button() == Qt::LeftButton)
        OnLButtonUp(p);
    else
        MSJSuperView::mouseReleaseEvent(e);
}

void CZoomView::mouseMoveEvent(QMouseEvent* e)
{
    OnMouseMove(CPoint(e->position().toPoint().x(), e->position().toPoint().y()));
}

void CZoomView::OnMButtonDown(QMouseEvent* e)
{
    // Ignored without calling the base class, so Qt can offer the event to the parent widget.
    e->ignore();
}

void CZoomView::OnMButtonUp(QMouseEvent* e)
{
    e->ignore();
}
