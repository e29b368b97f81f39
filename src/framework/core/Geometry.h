/*
 * Integer geometry for layout and hit testing: a size, a point and a rectangle held as four edges,
 * all plain values that start at zero. Points and sizes combine through operators, and rectangles
 * are built from either. Width and height are derived from the edges on each call through the
 * clamping helper, so they can't go stale when an edge is changed directly. Edges may be stored in
 * reverse order, and the emptiness test that intersection and union rely on treats such a
 * rectangle as empty.
 */
#pragma once
#include <algorithm>
#include <climits>

// b - a, clamped to the range of an int.
constexpr int Extent(int a, int b)
{
    // Widened before subtracting, so the difference can't overflow before the clamp: from
    // -2000000000 to 2000000000 is 4000000000, returned as INT_MAX. A b below a gives a negative
    // extent.
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(b) - a, INT_MIN, INT_MAX));
}

// a + b, clamped to the range of an int: stored positions may be any number.
constexpr int ClampedSum(int a, int b)
{
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(a) + b, INT_MIN, INT_MAX));
}

struct CSize {
    int cx = 0, cy = 0;
    constexpr CSize() = default;
    constexpr CSize(int x, int y) : cx(x), cy(y) {}
    constexpr bool operator==(const CSize&) const = default;
    constexpr CSize operator+(CSize o) const { return {cx + o.cx, cy + o.cy}; }
    constexpr CSize operator-(CSize o) const { return {cx - o.cx, cy - o.cy}; }
};

struct CPoint {
    int x = 0, y = 0;
    constexpr CPoint() = default;
    constexpr CPoint(int px, int py) : x(px), y(py) {}
    constexpr bool operator==(const CPoint&) const = default;
    constexpr CPoint operator+(CSize s) const { return {x + s.cx, y + s.cy}; }
    constexpr CPoint operator-(CSize s) const { return {x - s.cx, y - s.cy}; }
    // The difference of two points is a size, which added to p leads back to this point.
    constexpr CSize operator-(CPoint p) const { return {x - p.x, y - p.y}; }
    constexpr CPoint operator+(CPoint p) const { return {x + p.x, y + p.y}; }
    CPoint& operator+=(CSize s)
    {
        x += s.cx;
        y += s.cy;
        return *this;
    }
    CPoint& operator-=(CSize s)
    {
        x -= s.cx;
        y -= s.cy;
        return *this;
    }
    void Offset(int dx, int dy)
    {
        x += dx;
        y += dy;
    }
};

struct CRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    constexpr CRect() = default;
    constexpr CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    constexpr CRect(CPoint tl, CPoint br) : left(tl.x), top(tl.y), right(br.x), bottom(br.y) {}
    constexpr CRect(CPoint tl, CSize s) : left(tl.x), top(tl.y), right(tl.x + s.cx), bottom(tl.y + s.cy) {}
    constexpr bool operator==(const CRect&) const = default;

    // Stored rectangles may span more than an int: the extent is clamped.
    constexpr int Width() const { return Extent(left, right); }
    constexpr int Height() const { return Extent(top, bottom); }
    constexpr CSize Size() const { return {Width(), Height()}; }
    constexpr CPoint TopLeft() const { return {left, top}; }
    constexpr CPoint BottomRight() const { return {right, bottom}; }
    // Division truncates toward zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
    constexpr CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
    // Reversed edges count as empty too. Empty is wider than null: 5, 5, 5, 5 is empty but not
    // null.
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    constexpr bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Right and bottom lie outside: with edges 0 and 10, 9 is inside and 10 is not, so adjoining
    // rectangles never share a point.
    constexpr bool PtInRect(CPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

    void SetRect(int l, int t, int r, int b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetRectEmpty() { left = top = right = bottom = 0; }
    void OffsetRect(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void OffsetRect(CSize s) { OffsetRect(s.cx, s.cy); }
    // Both sides move, so the width changes by twice dx: edges 10 and 20 inflated by 3 become 7
    // and 23.
    void InflateRect(int dx, int dy)
    {
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
    }
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void NormalizeRect()
    {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }
    // Intersection; an empty result is set to all zeros. Returns whether it is non-empty.
    bool IntersectRect(const CRect& a, const CRect& b)
    {
        // Built in a local, so a or b may be this same rectangle. Edges 0..10 and 10..20 meet as
        // 10..10, which is empty.
        CRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom));
        if (r.IsRectEmpty()) {
            SetRectEmpty();
            return false;
        }
        *this = r;
        return true;
    }
    // Bounding rectangle of the two; empty rectangles do not count.
    bool UnionRect(const CRect& a, const CRect& b)
    {
        // With both empty, b is copied as it stands, not zeroed, and the result is false.
        if (a.IsRectEmpty())
            *this = b;
        else if (b.IsRectEmpty())
            *this = a;
        else
            *this = CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                          std::max(a.bottom, b.bottom));
        return !IsRectEmpty();
    }
};
