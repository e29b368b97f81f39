#pragma once
// A device context that draws nothing and keeps the box of everything drawn,
// overall and per group, so that layout, hit-testing and the caret run the
// drawing code itself instead of repeating its geometry.
#include <string>
#include <vector>

#include "framework/gdi/DC.h"

class CBoundsDC : public CDC {
public:
    // Without a measuring context text is measured as the recording context
    // does; give the context the drawing is meant for so that layout matches.
    explicit CBoundsDC(int dpiX = 96, int dpiY = 96, bool printing = false, CSize pixels = {20000, 20000},
                       CDC* measure = nullptr);

    int GetDeviceCaps(int index) const override;
    bool IsPrinting() const override { return m_printing; }

    void BeginGroup(const DrawGroup& group) override;
    void EndGroup() override;

    struct Box {
        DrawGroup group;
        CRect rect;      // empty when the group drew nothing
        int parent = -1; // index of the enclosing group
        int depth = 0;
    };
    // Groups in the order they began.
    const std::vector<Box>& Groups() const { return m_groups; }
    // The box of everything drawn.
    const CRect& Bounds() const { return m_bounds; }
    // The box a plain bounding-box context takes of the same drawing, where a
    // derived one takes some signs by other boxes.
    const CRect& PlainBounds() const { return m_plain; }
    // Takes r as drawn, in the groups open.
    void Include(const CRect& r);
    // The innermost group of the kind (any kind when null) whose box holds the
    // point; nullptr when none does.
    const Box* HitTest(CPoint p, const char* kind = nullptr) const;
    // The first group drawing the object, or nullptr.
    const Box* Find(const void* object) const;
    void Clear();

protected:
    void DoPolyline(const std::vector<CPoint>& pts) override;
    void DoPolygon(const std::vector<CPoint>& pts) override;
    void DoRectangle(const CRect& r) override;
    void DoEllipse(const CRect& r) override { DoRectangle(r); }
    void DoFillRect(const CRect& r, const CBrush& brush) override;
    void DoInvertRect(const CRect& r) override { Add(r); }
    void DoSetPixel(int x, int y, COLORREF c) override;
    void DoPath(const CPathData& path, bool fill, bool stroke) override;
    void DoTextOut(CPoint ref, const CString& text, const LOGFONT& font) override;
    CSize DoGetTextExtent(const CString& text, const LOGFONT& font) const override;
    void DoGetTextMetrics(const LOGFONT& font, TEXTMETRIC* tm) const override;
    void DoStretchPixels(const CRect& dst, const CPixelView& pixels, const CRect& src, DWORD rop,
                         std::optional<COLORREF> transparent) override;

    // The box of a text as drawn at ref.
    CRect TextBox(CPoint ref, const CString& text, const LOGFONT& font) const;
    // A sign taken by the box given, where a plain context takes the plain box.
    void AddSign(const CRect& sign, const CRect& plain);

private:
    void Add(const CRect& r);
    int PenHalf() const;

    int m_dpiX, m_dpiY;
    bool m_printing;
    CSize m_pixels;
    CDC* m_measure;
    CRect m_bounds;
    CRect m_plain;
    std::vector<Box> m_groups;
    std::vector<int> m_open;
};
