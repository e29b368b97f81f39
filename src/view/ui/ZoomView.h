#pragma once
// A view of a picture of fixed logical size at a continuously variable zoom
// scale: zoom in and out around a point, to a rectangle dragged with the
// mouse, by clicking, and to fit the window with the aspect ratio kept. The
// scale stays within [1/80, 80]. A picture smaller than the window is
// centred in it.
#include "view/ui/ScrollViewBase.h"

// Shrinks one side of size so that its ratio equals that of reference; the
// part cut off goes into remainder. Empty sizes are left as they are.
void KeepAspectRatio(CSize reference, CSize& size, CSize& remainder);

class CZoomView : public MSJSuperView {
public:
    static constexpr double kMaxScale = 80.0;
    static constexpr double kMinScale = 1.0 / 80.0;
    // The tool the left button works with.
    enum ZoomTool { kNoTool = 0, kZoomInTool = 1, kZoomOutTool = 2 };

    explicit CZoomView(QWidget* parent = nullptr);

    // The logical size of the picture (device units at scale 1), with the
    // page and line steps in logical units (zero: derived from the size).
    void SetZoomMode(CSize logical, CSize page = CSize(), CSize line = CSize());
    double GetScale() const { return m_scale; }
    CSize GetLogicalSize() const { return m_logical; }
    // A logical point to device units at the current scale and scroll, and back.
    CPoint LogicalToDeviceScaled(CPoint p) const;
    CPoint DeviceToLogicalScaled(CPoint p) const;

    // Each returns true; a change past the bounds leaves the scale as it was.
    bool ZoomIn(std::optional<CPoint> point, double factor);
    bool ZoomOut(std::optional<CPoint> point, double factor);
    // A rectangle under 10 device pixels both ways zooms in by 1.25 about its centre.
    bool ZoomToRect(CRect rect);
    bool ZoomFit();
    // The logical point at the centre of the client area.
    CPoint ClientToDoc() const;

    int GetZoomTool() const { return m_zoomTool; }
    void SetZoomTool(int tool);
    bool IsDragging() const { return m_dragging; }
    // The rubber band in logical units: where the drag began, where it is.
    CRect GetZoomRect() const { return m_zoomRect; }

    // The mouse, in client (device) coordinates.
    virtual void OnLButtonDown(CPoint point, Qt::KeyboardModifiers mods);
    virtual void OnLButtonUp(CPoint point);
    virtual void OnMouseMove(CPoint point);
    virtual void OnRButtonDown(CPoint point);

protected:
    virtual void OnZoomChanged() {}
    void OnDraw(CDC&) override {}
    void OnPaintOverlay(QPainter& painter) override;
    CPoint ViewportOrigin() const override;
    void ApplyScale(CPoint zoomPoint);
    // Sets the scale (kept within its bounds) about the centre of the window.
    void SetScale(double scale);
    // The arrow without a tool, the zoom cursor with one.
    virtual void UpdateCursor();

    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    // No autoscroll here: the middle button belongs to the derived views.
    void OnMButtonDown(QMouseEvent* e) override;
    void OnMButtonUp(QMouseEvent* e) override;

    int m_zoomTool = kNoTool;

private:
    CSize m_logical;
    double m_scale = 1.0;
    bool m_dragging = false;
    CRect m_zoomRect;
};
