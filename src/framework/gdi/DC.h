#pragma once
// The abstract device context all drawing goes through.
//
// Coordinates are logical units; with the default MM_TEXT mapping one unit is
// one device pixel and y grows down. The context keeps the selected pen,
// brush, font, colours, text alignment, current position, clip and path the
// way drawing code expects, and hands resolved operations to a back end
// (Qt painter, recording). Between BeginPath and EndPath the line, curve and
// shape calls add to the path instead of drawing.
//
// A music font (see GlyphService.h) selected by face name draws its codes
// through the glyph service; text extents then come from its metrics table.
#include <optional>
#include <vector>

#include "framework/core/CString.h"
#include "framework/core/Geometry.h"
#include "framework/gdi/GdiObjects.h"

// The model object a run of drawing shows: a kind ("system", "part", "staff",
// "chord", "note", "bar", "event") and the object itself, with its index in
// its list.
struct DrawGroup {
    const char* kind = "";
    const void* object = nullptr;
    int index = -1;
};

// Receives the layout a drawing works out (the staff drawing's systems);
// what it keeps is the drawing layer's business.
class CLayoutSink {
public:
    virtual ~CLayoutSink() = default;
};

class CDC {
public:
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // --- Device -----------------------------------------------------------
    // LOGPIXELSX/Y, HORZRES/VERTRES (pixels), HORZSIZE/VERTSIZE (mm),
    // PHYSICALWIDTH/HEIGHT/OFFSETX/Y, BITSPIXEL.
    virtual int GetDeviceCaps(int index) const = 0;
    // True for printers and PDF output: screen-only aids are skipped.
    virtual bool IsPrinting() const = 0;

    // --- Selected objects -------------------------------------------------
    CPen SelectObject(const CPen& pen);
    CBrush SelectObject(const CBrush& brush);
    CFont SelectObject(const CFont& font);
    // Selects a stock pen or brush (WHITE_BRUSH .. NULL_PEN) or a stock font.
    void SelectStockObject(int index);
    const CPen& GetCurrentPen() const { return m_state.pen; }
    const CBrush& GetCurrentBrush() const { return m_state.brush; }
    const CFont& GetCurrentFont() const { return m_state.font; }

    COLORREF SetTextColor(COLORREF c);
    COLORREF GetTextColor() const { return m_state.textColor; }
    COLORREF SetBkColor(COLORREF c);
    COLORREF GetBkColor() const { return m_state.bkColor; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_state.bkMode; }
    UINT SetTextAlign(UINT flags);
    UINT GetTextAlign() const { return m_state.textAlign; }
    int SetPolyFillMode(int mode);
    int GetPolyFillMode() const { return m_state.fillMode; }
    int SetROP2(int mode);
    int GetROP2() const { return m_state.rop2; }

    // Saves every setting above with the mapping and the clip; RestoreDC(-1)
    // restores the last one saved, RestoreDC(n) the one SaveDC returned as n.
    int SaveDC();
    bool RestoreDC(int saved);

    // --- Mapping ----------------------------------------------------------
    int SetMapMode(int mode);
    int GetMapMode() const { return m_state.mapMode; }
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(CPoint p) { return SetWindowOrg(p.x, p.y); }
    CPoint GetWindowOrg() const { return m_state.windowOrg; }
    CSize SetWindowExt(int cx, int cy);
    CSize GetWindowExt() const { return m_state.windowExt; }
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(CPoint p) { return SetViewportOrg(p.x, p.y); }
    CPoint GetViewportOrg() const { return m_state.viewportOrg; }
    CSize SetViewportExt(int cx, int cy);
    CSize GetViewportExt() const { return m_state.viewportExt; }
    CPoint OffsetViewportOrg(int dx, int dy);
    void LPtoDP(CPoint* pts, int count = 1) const;
    void LPtoDP(CRect* r) const;
    void DPtoLP(CPoint* pts, int count = 1) const;
    void DPtoLP(CRect* r) const;
    // Logical to device: device = logical * scale + offset, per axis.
    struct Transform {
        double sx = 1, sy = 1, dx = 0, dy = 0;
        bool operator==(const Transform&) const = default;
    };
    Transform GetTransform() const;

    // --- Clipping (logical units) -----------------------------------------
    int IntersectClipRect(int l, int t, int r, int b);
    int IntersectClipRect(const CRect& r) { return IntersectClipRect(r.left, r.top, r.right, r.bottom); }
    // nullptr removes the clip.
    int SelectClipRect(const CRect* r);
    // The clip, or the whole device when none is set.
    int GetClipBox(CRect* r) const;
    bool HasClip() const { return m_state.clip.has_value(); }

    // --- Lines and shapes -------------------------------------------------
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(CPoint p) { return MoveTo(p.x, p.y); }
    // Draws from the current position with the pen; the end pixel is not drawn.
    bool LineTo(int x, int y);
    bool LineTo(CPoint p) { return LineTo(p.x, p.y); }
    CPoint GetCurrentPosition() const { return m_state.pos; }
    bool Polyline(const CPoint* pts, int count);
    bool PolylineTo(const CPoint* pts, int count);
    // Cubic Beziers from the current position: count is a multiple of 3.
    bool PolyBezierTo(const CPoint* pts, int count);
    // The first point starts the curve; then three points per Bezier.
    bool PolyBezier(const CPoint* pts, int count);
    bool Polygon(const CPoint* pts, int count);
    // Rectangle and Ellipse are outlined with the pen and filled with the
    // brush; the right and bottom edges are outside.
    bool Rectangle(int l, int t, int r, int b);
    bool Rectangle(const CRect& r) { return Rectangle(r.left, r.top, r.right, r.bottom); }
    bool Ellipse(int l, int t, int r, int b);
    bool Ellipse(const CRect& r) { return Ellipse(r.left, r.top, r.right, r.bottom); }
    // Counter-clockwise elliptic arc from the ray through start to the ray through end.
    bool Arc(const CRect& r, CPoint start, CPoint end);
    // Fills with the brush and no pen, right and bottom edges outside.
    void FillRect(const CRect& r, const CBrush& brush);
    void FillSolidRect(const CRect& r, COLORREF c);
    void FrameRect(const CRect& r, const CBrush& brush);
    void InvertRect(const CRect& r);
    COLORREF SetPixel(int x, int y, COLORREF c);

    // --- Paths --------------------------------------------------------------
    bool BeginPath();
    bool EndPath();
    void AbortPath();
    bool IsPathOpen() const { return m_pathOpen; }
    // The closed path (after EndPath).
    const CPathData& GetPath() const { return m_path; }
    // Fill and stroke consume the path, as the drawing code expects.
    bool FillPath();
    bool StrokePath();
    bool StrokeAndFillPath();
    bool CloseFigure();
    // Draws a prepared path directly.
    void DrawPath(const CPathData& path, bool fill, bool stroke);

    // --- Text ---------------------------------------------------------------
    // The point is placed by the text alignment; TA_UPDATECP draws at and
    // advances the current position.
    bool TextOut(int x, int y, const CString& text);
    // Draws into the rectangle with DT_ flags; DT_CALCRECT only measures and
    // sets the rectangle. Returns the height of the text.
    int DrawText(const CString& text, CRect* rect, UINT format);
    CSize GetTextExtent(const CString& text) const;
    bool GetTextMetrics(TEXTMETRIC* tm) const;
    // Whether the selected font is a music font drawn through the glyph service.
    bool IsMusicFontSelected() const;

    // --- Bitmaps ------------------------------------------------------------
    // Copies the whole source rectangle src of pixels into the destination
    // rectangle dst (stretching when sizes differ). rop is SRCCOPY, SRCAND,
    // SRCPAINT, SRCINVERT or NOTSRCCOPY; alpha in the pixels is honoured for
    // SRCCOPY.
    void StretchPixels(const CRect& dst, const CPixelView& pixels, const CRect& src, DWORD rop = SRCCOPY);
    bool BitBlt(int x, int y, int w, int h, const CBitmap& bmp, int sx, int sy, DWORD rop = SRCCOPY);
    bool StretchBlt(int x, int y, int w, int h, const CBitmap& bmp, int sx, int sy, int sw, int sh,
                    DWORD rop = SRCCOPY);
    // Draws every source pixel except those of the transparent colour.
    bool TransparentBlt(int x, int y, int w, int h, const CBitmap& bmp, int sx, int sy, int sw, int sh,
                        COLORREF transparent);

    // --- Groups -------------------------------------------------------------
    // Everything drawn between BeginGroup and the matching EndGroup belongs to
    // the group's object; groups nest. Back ends that cannot use them ignore them.
    virtual void BeginGroup(const DrawGroup& group) { (void)group; }
    virtual void EndGroup() {}

    // --- Layout -------------------------------------------------------------
    // Where a drawing hands the layout it works out; null keeps nothing.
    void SetLayoutSink(CLayoutSink* sink) { m_layoutSink = sink; }
    CLayoutSink* LayoutSink() const { return m_layoutSink; }

protected:
    struct State {
        CPen pen;
        CBrush brush;
        CFont font;
        COLORREF textColor = RGB(0, 0, 0);
        COLORREF bkColor = RGB(255, 255, 255);
        int bkMode = OPAQUE;
        UINT textAlign = TA_LEFT | TA_TOP;
        int fillMode = ALTERNATE;
        int rop2 = R2_COPYPEN;
        CPoint pos;
        int mapMode = MM_TEXT;
        CPoint windowOrg, viewportOrg;
        CSize windowExt{1, 1}, viewportExt{1, 1};
        std::optional<CRect> clip; // device units, as the device keeps it
    };
    const State& CurrentState() const { return m_state; }

    // Back-end operations, in logical units, with the state above in force.
    // Called after a change of mapping or clip.
    virtual void OnStateChanged() {}
    virtual void DoPolyline(const std::vector<CPoint>& pts) = 0;
    virtual void DoPolygon(const std::vector<CPoint>& pts) = 0;
    virtual void DoRectangle(const CRect& r) = 0;
    virtual void DoEllipse(const CRect& r) = 0;
    virtual void DoFillRect(const CRect& r, const CBrush& brush) = 0;
    virtual void DoInvertRect(const CRect& r) = 0;
    virtual void DoSetPixel(int x, int y, COLORREF c) = 0;
    virtual void DoPath(const CPathData& path, bool fill, bool stroke) = 0;
    // Text of an ordinary (substituted) font at a reference point under the
    // text alignment (TA_UPDATECP is resolved before).
    virtual void DoTextOut(CPoint ref, const CString& text, const LOGFONT& font) = 0;
    virtual CSize DoGetTextExtent(const CString& text, const LOGFONT& font) const = 0;
    virtual void DoGetTextMetrics(const LOGFONT& font, TEXTMETRIC* tm) const = 0;
    virtual void DoStretchPixels(const CRect& dst, const CPixelView& pixels, const CRect& src, DWORD rop,
                                 std::optional<COLORREF> transparent) = 0;

private:
    // Extents change only in the scalable mapping modes, and never to zero.
    CSize SetExtent(CSize& extent, int cx, int cy);
    void AddToPathOrDraw(const std::vector<CPoint>& pts, bool closed);
    bool UsePath(bool fill, bool stroke);
    bool MusicTextOut(CPoint ref, const CString& text);
    CSize MusicTextExtent(const CString& text) const;

    State m_state;
    std::vector<State> m_saved;
    CLayoutSink* m_layoutSink = nullptr;
    bool m_pathOpen = false;
    CPathData m_path;
};

// Begins a group for the lifetime of the scope.
class CDrawGroupScope {
public:
    CDrawGroupScope(CDC& dc, const DrawGroup& group) : m_dc(dc) { m_dc.BeginGroup(group); }
    ~CDrawGroupScope() { m_dc.EndGroup(); }
    CDrawGroupScope(const CDrawGroupScope&) = delete;
    CDrawGroupScope& operator=(const CDrawGroupScope&) = delete;

private:
    CDC& m_dc;
};
