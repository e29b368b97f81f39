#pragma once
// The common part of the context's own vector writers (SVG, PDF): every
// drawing call resolved, as the painter contexts draw it, into filled and
// stroked paths, glyphs, text runs and images in device units, which a
// writer turns into its format. Groups reach the writer as they are begun
// and ended, so that its output can tie shapes to the model objects drawn.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRawFont>
#include <QTransform>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/gdi/DC.h"
#include "framework/gdi/qt/QtDC.h"

class VectorPaintDevice;

class CVectorDC : public CDC, public INativePainting {
public:
    // A device of the given pixels at a resolution; printing skips screen aids.
    CVectorDC(int width, int height, int dpi, bool printing);
    ~CVectorDC() override;

    int GetDeviceCaps(int index) const override;
    bool IsPrinting() const override { return m_printing; }
    // A painter whose drawing reaches the writer as paths, text runs and
    // images in the context's current mapping, so that rich text drawn
    // with Qt keeps its text searchable.
    QPainter* BeginNativePainting() override;
    void EndNativePainting() override;

    // How a shape meets what lies below it; the raster operations of the
    // painter contexts come out as the nearest blend a vector format has.
    enum class Blend { Normal, Difference, Multiply, Lighten };

    struct Fill {
        QColor color;
        bool winding = false;
        QImage pattern; // the tile of a pattern or hatched brush, in device pixels
        static Fill Solid(const QColor& c, bool winding = false)
        {
            Fill f;
            f.color = c;
            f.winding = winding;
            return f;
        }
    };
    struct Stroke {
        QColor color;
        double width = 1; // device units
        Qt::PenCapStyle cap = Qt::RoundCap;
        Qt::PenJoinStyle join = Qt::RoundJoin;
        QList<qreal> dashes; // device units, dash and gap in turn
    };
    // A glyph of a font drawn by its outline: the outline at the font's own
    // pixel size, placed by a transform into device units.
    struct Glyph {
        QRawFont font;
        quint32 index = 0;
        QTransform placement;
        QColor color;
    };
    // Ordinary text: the font at its size in logical units, the baseline's
    // start in the text's own frame, and that frame into device units.
    struct Text {
        QString text;
        QFont font;
        QPointF origin;
        QTransform toDevice;
        QColor color;
    };

    // A number as the writers print it: at most the decimals given, no
    // trailing zeros, never an exponent.
    static std::string Number(double v, int decimals = 3);
    static void AppendNumber(std::string& out, double v, int decimals = 3);
    // A path's figures in a writer's syntax; a figure that ends where it
    // began is closed.
    enum class PathSyntax { Svg, Pdf };
    static std::string PathText(const QPainterPath& path, PathSyntax syntax);
    // Names a glyph outline among those a writer keeps.
    std::string GlyphKey(const Glyph& glyph) const;

protected:
    // --- What a writer makes of the resolved drawing -------------------------
    virtual void WritePath(const QPainterPath& path, const Fill* fill, const Stroke* stroke, Blend blend) = 0;
    // A run of glyphs, and the text it shows when there is one.
    virtual void WriteGlyphs(const std::vector<Glyph>& glyphs, const QString& text) = 0;
    virtual void WriteText(const Text& text) = 0;
    // The image fills the device rectangle.
    virtual void WriteImage(const QRectF& rect, const QImage& image, Blend blend) = 0;

    // The clip in device units, if one is set.
    std::optional<QRectF> DeviceClip() const;
    // The glyphs that draw the text, as a painter lays them out, and the
    // rectangles of its underline and strike-out in the text's frame.
    std::vector<Glyph> ShapeText(const Text& text) const;
    static std::vector<QRectF> TextLines(const Text& text);
    // Fills the underline and strike-out of the text.
    void WriteTextLines(const Text& text);
    int Dpi() const { return m_dpi; }
    CSize Pixels() const { return m_pixels; }

    void DoPolyline(const std::vector<CPoint>& pts) override;
    void DoPolygon(const std::vector<CPoint>& pts) override;
    void DoRectangle(const CRect& r) override;
    void DoEllipse(const CRect& r) override;
    void DoFillRect(const CRect& r, const CBrush& brush) override;
    void DoInvertRect(const CRect& r) override;
    void DoSetPixel(int x, int y, COLORREF c) override;
    void DoPath(const CPathData& path, bool fill, bool stroke) override;
    void DoTextOut(CPoint ref, const CString& text, const LOGFONT& font) override;
    CSize DoGetTextExtent(const CString& text, const LOGFONT& font) const override;
    void DoGetTextMetrics(const LOGFONT& font, TEXTMETRIC* tm) const override;
    void DoStretchPixels(const CRect& dst, const CPixelView& pixels, const CRect& src, DWORD rop,
                         std::optional<COLORREF> transparent) override;

private:
    friend class VectorPaintEngine;
    QTransform ToDevice() const;
    Blend PenBlend() const;
    std::optional<Fill> MakeFill(const CBrush& brush) const;
    std::optional<Stroke> MakeStroke() const;
    // Fills the logical path with the brush and strokes it with the pen, the
    // stroke on pixel centres as the painter contexts draw it.
    void FillAndStroke(const QPainterPath& fillPath, const QPainterPath* strokePath, const CBrush* brush);
    void WriteBackground(const QRectF& box, const QTransform& toDevice);

    int m_dpi;
    CSize m_pixels;
    bool m_printing;
    CQtFontCache m_fonts;
    // Text runs as a layout shapes them, by font and text: a page shapes
    // the same few letters and numbers again and again.
    struct ShapedRun {
        double ascent = 0;
        std::vector<std::pair<QRawFont, quint32>> glyphs;
        std::vector<QPointF> positions;
    };
    struct TextHash {
        size_t operator()(const QString& s) const { return qHash(s); }
    };
    struct ShapedFont {
        QFont font;
        std::unordered_map<QString, ShapedRun, TextHash> runs;
    };
    const ShapedRun& Shaped(const Text& text) const;
    mutable std::vector<ShapedFont> m_shaped;
    mutable size_t m_nextShaped = 0;
    // The face part of the last glyph key: a run's glyphs share their font.
    mutable QRawFont m_keyFont;
    mutable std::string m_keyFace;
    std::unique_ptr<VectorPaintDevice> m_nativeDevice;
    std::unique_ptr<QPainter> m_nativePainter;
};
