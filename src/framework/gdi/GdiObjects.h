#pragma once
// Pens, brushes, fonts, bitmaps and paths. They are plain values: a device
// context keeps a copy of what is selected, so an object may go out of scope
// while selected, and SelectObject hands back the previous one by value.
#include <memory>
#include <vector>

#include "framework/core/Geometry.h"
#include "framework/gdi/GdiTypes.h"

class CPen {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    bool CreatePen(int style, int width, COLORREF color);
    // Extended pen: PS_GEOMETRIC or PS_COSMETIC with a style, caps and joins;
    // a user style gives dash and gap lengths in logical units.
    bool ExtCreatePen(int style, int width, const LOGBRUSH& brush, int styleCount = 0, const DWORD* styles = nullptr);

    int Style() const { return m_style & PS_STYLE_MASK; }
    int Flags() const { return m_style; }
    int Width() const { return m_width; }
    COLORREF Color() const { return m_color; }
    bool IsGeometric() const { return (m_style & PS_TYPE_MASK) == PS_GEOMETRIC; }
    bool IsNull() const { return Style() == PS_NULL; }
    const std::vector<DWORD>& UserStyle() const { return m_userStyle; }
    bool operator==(const CPen&) const = default;

private:
    int m_style = PS_SOLID;
    int m_width = 1;
    COLORREF m_color = 0;
    std::vector<DWORD> m_userStyle;
};

// 32-bit pixels 0xAARRGGBB (straight alpha), rows top-down, stride in pixels.
// A view does not own its pixels; they must outlive the call it is passed to.
struct CPixelView {
    const DWORD* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    bool IsEmpty() const { return bits == nullptr || width <= 0 || height <= 0; }
};

// A device-independent bitmap of 32-bit pixels; copies share the pixels.
class CBitmap {
public:
    CBitmap() = default;
    // A bitmap of the given size filled with one pixel value.
    bool CreateBitmap(int width, int height, DWORD fill = 0xFFFFFFFF);
    // Copies pixels given as a view.
    bool CreateFromPixels(const CPixelView& view);
    void DeleteObject()
    {
        m_pixels.reset();
        m_width = m_height = 0;
    }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    CSize GetSize() const { return {m_width, m_height}; }
    bool IsEmpty() const { return m_width <= 0 || m_height <= 0 || !m_pixels; }
    DWORD GetPixel(int x, int y) const;
    void SetPixel(int x, int y, DWORD argb);
    DWORD* Bits() { return m_pixels ? m_pixels->data() : nullptr; }
    const DWORD* Bits() const { return m_pixels ? m_pixels->data() : nullptr; }
    CPixelView View() const { return {Bits(), m_width, m_height, m_width}; }
    bool operator==(const CBitmap& o) const { return m_pixels == o.m_pixels; }

private:
    int m_width = 0, m_height = 0;
    std::shared_ptr<std::vector<DWORD>> m_pixels;
};

class CBrush {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    bool CreateSolidBrush(COLORREF color);
    bool CreateHatchBrush(int hatch, COLORREF color);
    bool CreatePatternBrush(const CBitmap& pattern);
    bool CreateBrushIndirect(const LOGBRUSH& lb);
    static CBrush Null();

    int Style() const { return m_style; }
    COLORREF Color() const { return m_color; }
    int Hatch() const { return m_hatch; }
    const CBitmap& Pattern() const { return m_pattern; }
    bool IsNull() const { return m_style == BS_NULL; }
    bool operator==(const CBrush&) const = default;

private:
    int m_style = BS_SOLID;
    COLORREF m_color = RGB(255, 255, 255);
    int m_hatch = 0;
    CBitmap m_pattern;
};

class CFont {
public:
    CFont() = default;
    explicit CFont(const LOGFONT& lf) : m_lf(lf) {}
    bool CreateFontIndirect(const LOGFONT* lf);
    // Font of nPointSize tenths of a point at the given vertical resolution.
    bool CreatePointFont(int nPointSize, const CString& face, int logPixelsY = 96);
    int GetLogFont(LOGFONT* lf) const;
    const LOGFONT& LogFont() const { return m_lf; }

private:
    LOGFONT m_lf{.lfHeight = -13, .lfFaceName = CString("Arial")};
};

// A recorded path in logical units: figures of lines and cubic Beziers.
class CPathData {
public:
    enum class Op : BYTE { MoveTo, LineTo, BezierTo, Close };
    struct Element {
        Op op;
        CPoint pt; // for BezierTo: the three points follow as three elements
        bool operator==(const Element&) const = default;
    };

    void MoveTo(CPoint p) { m_elements.push_back({Op::MoveTo, p}); }
    void LineTo(CPoint p) { m_elements.push_back({Op::LineTo, p}); }
    void BezierTo(CPoint c1, CPoint c2, CPoint end)
    {
        m_elements.push_back({Op::BezierTo, c1});
        m_elements.push_back({Op::BezierTo, c2});
        m_elements.push_back({Op::BezierTo, end});
    }
    void Close() { m_elements.push_back({Op::Close, {}}); }
    void Clear() { m_elements.clear(); }
    bool IsEmpty() const { return m_elements.empty(); }
    const std::vector<Element>& Elements() const { return m_elements; }
    CRect Bounds() const;
    bool operator==(const CPathData&) const = default;

private:
    std::vector<Element> m_elements;
};

// A path in floating-point units, used for glyph outlines of the project's own.
struct CVectorPath {
    enum class Op : BYTE { MoveTo, LineTo, CubicTo, Close };
    struct Element {
        Op op;
        double x, y;
    };
    std::vector<Element> elements;
    void MoveTo(double x, double y) { elements.push_back({Op::MoveTo, x, y}); }
    void LineTo(double x, double y) { elements.push_back({Op::LineTo, x, y}); }
    void CubicTo(double x1, double y1, double x2, double y2, double x, double y)
    {
        elements.push_back({Op::CubicTo, x1, y1});
        elements.push_back({Op::CubicTo, x2, y2});
        elements.push_back({Op::CubicTo, x, y});
    }
    void Close() { elements.push_back({Op::Close, 0, 0}); }
    bool IsEmpty() const { return elements.empty(); }
};
