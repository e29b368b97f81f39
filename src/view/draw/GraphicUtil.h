#pragma once
// The drawing context of all notation: a device context and a zoom, the
// scaling of model lengths to device pixels and the drawing primitives.
// Model lengths are hundredths of a millimetre at zoom 100; "unzoomed"
// constants are tenths of a millimetre. Coordinates are device pixels.
#include <functional>

#include "framework/core/CString.h"
#include "framework/core/Geometry.h"
#include "framework/gdi/DC.h"
#include "view/draw/CurveGeometry.h"

// A text font as the drawing needs it: the LOGFONT of a font record with its
// size in tenths of a point and its colour.
struct TextFontSpec {
    CString face = u"Arial";
    int sizeTenths = 120;
    int weight = FW_NORMAL;
    BYTE italic = 0;
    BYTE underline = 0;
    BYTE charSet = ANSI_CHARSET;
    COLORREF color = 0;
};

// What the drawing reads of the active page settings. Without them the
// drawing uses zoom 100, colour syntax off and no screen aids.
struct DrawSettings {
    int zoom = 100;
    bool colourSyntax = false;
    bool systemTrackers = false;
    TextFontSpec smallFont{u"Calibri", 80};
};

class GraphicUtil {
public:
    GraphicUtil() = default;
    // The zoom comes from the settings, or 100 when there are none.
    GraphicUtil(CDC* dc, const DrawSettings* settings);
    GraphicUtil(CDC* dc, int zoom) : m_pDC(dc), m_zoom(zoom) {}
    virtual ~GraphicUtil() = default;
    GraphicUtil(const GraphicUtil&) = default;
    GraphicUtil& operator=(const GraphicUtil&) = default;

    CDC* m_pDC = nullptr;
    int m_zoom = 100;
    const DrawSettings* m_settings = nullptr;

    bool IsPrinting() const { return m_pDC && m_pDC->IsPrinting(); }
    int LogPixelsX() const;
    int LogPixelsY() const;

    // --- Scaling ---------------------------------------------------------
    int ScaleX(int v) const;
    int ScaleY(int v) const;
    CRect ScaleRect(const CRect& r, int percent) const;
    double SegmentLength(SegmentFrame& f) const;
    CPoint ComputeSegment(SegmentFrame& f) const { return f.ComputeSegment(); }

    // --- Pens and lines -----------------------------------------------------
    // width is a model width on entry and the device width on return; the pen
    // is made in the caller's object and selected; returns the previous pen.
    CPen SelectStylePen(int& width, COLORREF color, int style, CPen& pen);
    void DrawLineStyled(int width, COLORREF color, int style, int x1, int y1, int x2, int y2);
    void DrawDashedLine(int width, int x1, int y1, int x2, int y2);
    void DrawTwoSegmentLine(int width, int x1, int y1, int x2, int y2, int x3, int y3);
    void DrawSegmentLine(int width, CPoint a, CPoint b);
    void DrawScaledSegment(int width, COLORREF color, int x1, int y1, int x2, int y2);
    void DrawScaledLine(int width, COLORREF color, int x, int y, int length, bool flip);
    void DrawArrow(int length, int x, int y);

    // --- Frames and filled shapes ------------------------------------------
    void DrawPenLine(COLORREF color, CRect& r);
    void DrawPenLines(int penStyle, COLORREF color, int margin, const CRect& r);
    CRect DrawFrameRect(int width, const CRect& r);
    CRect FillBar(int length, COLORREF color, int thickness, int mode, int x, int y);
    void FillTriangle(bool down, COLORREF color, int x, int y, int halfWidth, int height);
    void DrawScreenTriangle(COLORREF color, int x, int y);

    // --- Text ---------------------------------------------------------------
    CRect DrawFontText(int x, int y, const CString& text, int size, int angle, COLORREF color, UINT align);
    CRect DrawNumber(int x, int y, int n, int size);
    CRect DrawCircledText(const CString& text, int x, int y, const TextFontSpec& font);
    CRect DrawCircledNumber(BYTE n, int x, int y, int limit, int s);
    CRect DrawNotationText(const CString& face, const CString& text, int count, COLORREF color, const CRect& r);
    CRect DrawNotationGlyph(int character, COLORREF color, const CRect& r);

    // --- Braces, brackets and curves ------------------------------------------
    CRect DrawBrace(int height, int widthFactor, int side, int x, int y);
    void FillBraceShape(int w, int side, int x, int yC, int yE);
    CRect DrawBracket(bool small, int height, int sp, int side, int x, int y);
    CRect DrawBracketHook(bool small, int x, int y, int w, int h);
    CRect FillThickSegment(int length, int thickness, bool hookAtTop, bool hookLeft, int x, int y, int hook);
    CRect FillSegmentShape(int length, int thickness, int side, int x, int y);
    void DrawLigature(bool openEnds, int h, COLORREF color, int x1, int y1, int x2, int y2);
    void DrawTupletArc(int h, int n, int firstFlags, int lastFlags, int x1, int y1, int x2, int y2);
    void DrawTupletBracket(int h, int n, bool noNumber, int x1, int y1, int x2, int y2);
    CRect DrawArcScaled(int h, int len, bool enlarge, int w, int x, int y);
    CRect DrawCurve(int a, int div, int x1, int y1, int x2, int y2, double angle, int h);
    CRect DrawCurveAlongSegment(int t, int length, int side, int x, int y);

    // --- Curve helpers --------------------------------------------------------
    void FillPenShape(COLORREF color, const SegmentFrame& f, int thickness, bool vertical);
    void DrawBezierPolyline(const CPoint* pts, COLORREF color);
    void DrawStraight(const SegmentFrame& f);

    // --- Bitmaps and picture files --------------------------------------------
    static CString BrowseImageFile();
    static bool LoadBitmapFile(const CString& path, CBitmap& bitmap);
    void BlitBitmap(const CBitmap& bitmap, const CRect& r, int originX, int originY);
    CRect DrawBitmapAt(const CBitmap& bitmap, int x, int y);
    CRect DrawResourceBitmap(int id, int x, int y);

    // Draws text with a LOGFONT at a point under the alignment, no background;
    // returns the rectangle the text covers.
    CRect DrawAlignedText(const LOGFONT& lf, COLORREF color, UINT align, int x, int y, const CString& text);
};

// The filter of the picture file dialog.
extern const char* const kImageFileFilter;

// The em height (negative) of a text font record's font: tenths of a point
// at the zoom, or at 100 on printers, the zoom folded into the divisor as the
// records do it; 0 for a zoom that is not positive.
int ScaledFontHeight(int sizeTenths, int dpiY, float zoom, bool printing);

// The em height (negative) of a notation font: its glyph size in tenths of a
// millimetre at the zoom. A size no device can make becomes the largest one,
// and one that is not a number the default (0).
int NotationFontHeight(double glyphSize, int dpiY, double zoom);

// Draws text with a LOGFONT at a point under the alignment, over a white box
// when asked; returns the rectangle the text covers. Restores the device.
CRect DrawTextAtPoint(CDC& dc, const LOGFONT& lf, COLORREF color, UINT align, bool background, int x, int y,
                      const CString& text);

// Bitmaps of the program's resources, by id.
void RegisterResourceBitmap(int id, const CBitmap& bitmap);
