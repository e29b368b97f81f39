#pragma once
// A view of a picture of fixed logical size at a continuously variable zoom
// scale: zoom in and out around a point, to a rectangle, and to fit the
// window with the aspect ratio kept. The scale stays within [1/80, 80].
#include "view/ui/ScrollViewBase.h"

// Shrinks one side of size so that its ratio equals that of reference; the
// part cut off goes into remainder. Empty sizes are left as they are.
void KeepAspectRatio(CSize reference, CSize& size, CSize& remainder);

class CZoomView : public MSJSuperView {
public:
    static constexpr double kMaxScale = 80.0;
    static constexpr double kMinScale = 1.0 / 80.0;

    explicit CZoomView(QWidget* parent = nullptr);

    // The logical size of the picture (device units at scale 1).
    void SetZoomMode(CSize logical);
    double GetScale() const { return m_scale; }
    CSize GetLogicalSize() const { return m_logical; }
    // A logical point to device units at the current scale and scroll.
    CPoint LogicalToDeviceScaled(CPoint p) const;

    // Each returns true; a change past the bounds leaves the scale as it was.
    bool ZoomIn(std::optional<CPoint> point, double factor);
    bool ZoomOut(std::optional<CPoint> point, double factor);
    // A rectangle under 10 device pixels both ways zooms in by 1.25 about its centre.
    bool ZoomToRect(CRect rect);
    bool ZoomFit();

protected:
    virtual void OnZoomChanged() {}
    void OnDraw(CDC&) override {}
    void ApplyScale(CPoint zoomPoint);
    CPoint ClientToDoc() const;

private:
    CSize m_logical;
    double m_scale = 1.0;
};
