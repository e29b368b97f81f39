#include "view/ui/ZoomView.h"

#include <algorithm>
#include <cmath>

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

CZoomView::CZoomView(QWidget* parent) : MSJSuperView(parent) {}

void CZoomView::SetZoomMode(CSize logical)
{
    m_logical = logical;
    ApplyScale(ClientToDoc());
}

CPoint CZoomView::LogicalToDeviceScaled(CPoint p) const
{
    return LogicalToDevice(CPoint(static_cast<int>(p.x * m_scale), static_cast<int>(p.y * m_scale)));
}

CPoint CZoomView::ClientToDoc() const
{
    if (m_scale <= 0) return CPoint();
    const CPoint d = DeviceToLogical(CPoint(ClientRect().Width() / 2, ClientRect().Height() / 2));
    return CPoint(static_cast<int>(d.x / m_scale), static_cast<int>(d.y / m_scale));
}

void CZoomView::ApplyScale(CPoint zoomPoint)
{
    SetScrollSizes(CSize(static_cast<int>(m_logical.cx * m_scale), static_cast<int>(m_logical.cy * m_scale)));
    CenterOnLogicalPoint(CPoint(static_cast<int>(zoomPoint.x * m_scale), static_cast<int>(zoomPoint.y * m_scale)));
    OnZoomChanged();
}

bool CZoomView::ZoomIn(std::optional<CPoint> point, double factor)
{
    const CPoint p = point ? *point : ClientToDoc();
    const double scale = m_scale * factor;
    if (!(scale <= kMaxScale) || !(scale >= kMinScale)) return true;
    m_scale = scale;
    ApplyScale(p);
    return true;
}

bool CZoomView::ZoomOut(std::optional<CPoint> point, double factor)
{
    if (factor <= 0) return true;
    return ZoomIn(point, 1.0 / factor);
}

bool CZoomView::ZoomToRect(CRect rect)
{
    rect.NormalizeRect();
    const CPoint centre((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    const int dw = static_cast<int>(rect.Width() * m_scale), dh = static_cast<int>(rect.Height() * m_scale);
    if (std::max(dw, dh) < 10) return ZoomIn(centre, 1.25);
    if (rect.Width() <= 0 || rect.Height() <= 0) return true;
    const CRect client = ClientRect();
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
    m_scale = std::clamp(static_cast<double>(fit.cx) / m_logical.cx, kMinScale, kMaxScale);
    ApplyScale(CPoint(m_logical.cx / 2, m_logical.cy / 2));
    return true;
}
