#pragma once
// A scroll view in device pixels (one logical unit per pixel, the origin
// moved by the scroll position) with a zoom scale, Ctrl + wheel zoom steps
// and Shift + wheel swallowed, and the middle-button autoscroll. Derived
// views draw through OnDraw.
#include "framework/core/Geometry.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>

#include <memory>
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

    // --- Middle-button autoscroll ---------------------------------------------
    enum ScrollDirection { kScrollUp = 1, kScrollLeft = 2, kScrollDown = 3, kScrollRight = 4 };
    static constexpr int kAutoScrollPeriodMs = 10;
    static constexpr int kOriginSize = 30;
    // Scrolls by amount device units where the view has an enabled bar that
    // way; false when nothing moved.
    bool AutoScrollBy(int direction, int amount);
    // Starts at origin (client coordinates of the square's corner) / ends.
    void BeginAutoScroll(CPoint origin);
    void EndAutoScroll();
    bool IsAutoScrolling() const { return m_autoScroll; }
    CPoint AutoScrollOrigin() const { return m_autoOrigin; }
    // One tick with the mouse at mouse (client coordinates): scrolls toward
    // it, a pixel for every 8 away, and returns the cursor shown (viewcursor).
    int AutoScrollTick(CPoint mouse);
    QWidget* OriginWindow() const;

protected:
    virtual void OnDraw(CDC& dc) = 0;
    virtual void OnZoomApplied() {}
    // What the view is filled with before OnDraw.
    virtual QColor BackgroundColour() const;
    // After OnDraw, on the same painter (device units): screen-only marks.
    virtual void OnPaintOverlay(QPainter&) {}
    // A handled wheel step: Ctrl zooms, Shift is swallowed, others scroll.
    virtual bool OnMouseWheel(Qt::KeyboardModifiers mods, int delta, CPoint point);

    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    // The middle button: starts the autoscroll when it is pressed alone.
    virtual void OnMButtonDown(QMouseEvent* e);
    virtual void OnMButtonUp(QMouseEvent* e);
    // Where logical (0, 0) is on the client area: minus the scroll position.
    virtual CPoint ViewportOrigin() const;

    CSize m_pageScroll, m_lineScroll;

private:
    void UpdateBars();

    CSize m_total, m_page, m_line, m_base;
    float m_zoomScale = 1.0f;
    bool m_autoScroll = false;
    CPoint m_autoOrigin;
    QBasicTimer m_autoTimer;
    std::unique_ptr<QWidget> m_originWindow;
};

// Pans a scroll view by dragging, as a hand moves a sheet: the view follows
// the mouse, never before its start, and stays at 0 along an axis it has no
// scroll bar for.
class CHandTracker {
public:
    explicit CHandTracker(MSJSuperView& view) : m_view(view) {}
    void Begin(CPoint client);
    // The mouse at client (device units); true when the view scrolled.
    bool Track(CPoint client);
    void End() { m_tracking = false; }
    bool IsTracking() const { return m_tracking; }

private:
    MSJSuperView& m_view;
    bool m_tracking = false;
    CPoint m_last;
};
