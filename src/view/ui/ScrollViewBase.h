#pragma once
// A scroll view in device pixels (one logical unit per pixel, the origin
// moved by the scroll position) with a zoom scale, Ctrl + wheel zoom steps
// and Shift + wheel swallowed. Derived views draw through OnDraw.
#include "framework/core/Geometry.h"

#include <QAbstractScrollArea>

#include <optional>

class CDC;
class QPainter;

class MSJSuperView : public QAbstractScrollArea {
public:
    static constexpr float kMinZoomScale = 1.0f / 80.0f;
    static constexpr float kMaxZoomScale = 80.0f;

    explicit MSJSuperView(QWidget* parent = nullptr);

    // The scrolled extent in device units, with page and line steps (zero:
    // a tenth of the extent and a tenth of the page). Negative sizes count as 0.
    void SetScrollSizes(CSize total, CSize page = CSize(), CSize line = CSize());
    CSize GetTotalSize() const { return m_total; }
    CPoint GetScrollPosition() const;
    void ScrollToPosition(CPoint p);
    // Logical units are device units moved by the scroll position.
    CPoint DeviceToLogical(CPoint p) const;
    CPoint LogicalToDevice(CPoint p) const;
    CRect LogicalToDevice(const CRect& r) const;
    CRect ClientRect() const;

    float GetZoomScale() const { return m_zoomScale; }
    // Kept within [1/80, 80]; no redraw.
    virtual void SetZoomScale(float scale);
    // Applies the zoom scale to the base size around p (logical; none: the
    // centre of the client area).
    void ApplyZoomScale(std::optional<CPoint> p = std::nullopt);
    void CenterOnLogicalPoint(CPoint p);
    void SetBaseSize(CSize size) { m_base = size; }

protected:
    virtual void OnDraw(CDC& dc) = 0;
    virtual void OnZoomApplied() {}
    // After OnDraw, on the same painter (device units): screen-only marks.
    virtual void OnPaintOverlay(QPainter&) {}
    // A handled wheel step: Ctrl zooms, Shift is swallowed, others scroll.
    virtual bool OnMouseWheel(Qt::KeyboardModifiers mods, int delta, CPoint point);

    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* e) override;

    CSize m_pageScroll, m_lineScroll;

private:
    void UpdateBars();

    CSize m_total, m_page, m_line, m_base;
    float m_zoomScale = 1.0f;
};
