#pragma once
// Qt back ends of the device context: a painter on any paint device, the
// owner of an image (PNG) and the pages of a paged device. The printer's
// pages are in PrinterDC.h; PDF and SVG files are the project's own vector
// writers (MarkedPdfDC.h, VectorDC.h).
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <optional>

#include "framework/gdi/DC.h"

class QPagedPaintDevice;

// The Qt fonts of the LOGFONTs asked for lately, with their measures:
// drawing code goes back and forth between a few fonts, and measures the
// same short texts (fret letters, numbers) again and again, which Qt shapes
// anew each time. A font returned stays valid until a later call brings in a
// font the cache does not hold.
class CQtFontCache {
public:
    const QFont& Get(const LOGFONT& lf) const;
    // QFontMetricsF's measures of the font.
    struct Metrics {
        double ascent = 0, descent = 0, leading = 0, averageCharWidth = 0, maxWidth = 0;
    };
    const Metrics& GetMetrics(const LOGFONT& lf) const;
    // QFontMetricsF::horizontalAdvance of the text in the font.
    double Advance(const LOGFONT& lf, const CString& text) const;
    // Text measures as the Qt back ends report them.
    CSize TextExtent(const LOGFONT& lf, const CString& text) const;
    void TextMetrics(const LOGFONT& lf, TEXTMETRIC* tm) const;

private:
    struct Entry {
        LOGFONT lf;
        QFont font;
        std::optional<Metrics> metrics;
        std::unordered_map<std::u16string, double> advances;
    };
    static constexpr size_t kFonts = 8;
    // Texts measured in one font before its list starts again.
    static constexpr size_t kTexts = 4096;
    Entry& Find(const LOGFONT& lf) const;
    mutable std::vector<Entry> m_entries;
    mutable size_t m_last = 0;
    mutable size_t m_next = 0;
};

// The Qt colour, pen and brush the painter contexts draw with.
QColor ToQColor(COLORREF c);
QPen QtPen(const CPen& pen);
QBrush QtBrush(const CBrush& brush);

// A path as the painter contexts fill it, under the polygon fill mode.
QPainterPath QtPath(const CPathData& path, int fillMode);
// The source rectangle of the pixels, the transparent colour cleared, mirrored
// where the destination's width or height is negative; dst comes back normalized.
// drawn is the size in device pixels the part is drawn at: a larger part
// is reduced to it, so that a picture takes no more memory on the device
// than it shows.
QImage QtPixels(const CPixelView& pixels, const CRect& src, std::optional<COLORREF> transparent, CRect& dst,
                QSizeF drawn = {});

// The embedded music font at a pixel size; not valid when it is missing.
// A copy (shared, cheap), so that a later call evicting the cache cannot pull
// it from under its holder.
QRawFont BravuraRawFont(int pixelSize);
// The music font a run of the LOGFONT draws with straight from its outlines,
// or a font that is not valid when the run is ordinary text.
QRawFont MusicRunFont(const LOGFONT& font);
// Where a text of the given width starts and stands, from its reference
// point, for the alignment flags: left, centre or right; top, baseline or bottom.
QPointF TextAlignmentOffset(UINT align, double width, double ascent, double descent);

// Draws on a painter that the caller has begun on its device (a widget in a
// paint event, an image, a printer). Device caps come from the given
// resolution and size; the painter's own transform at construction is kept
// as the device origin.
// A context that code drawing with Qt directly (rich text) can paint on.
class INativePainting {
public:
    virtual ~INativePainting() = default;
    // A painter set to the current mapping and clip; nullptr without one.
    // Call EndNativePainting before using the context again.
    virtual QPainter* BeginNativePainting() = 0;
    virtual void EndNativePainting() = 0;
};

class CPainterDC : public CDC, public INativePainting {
public:
    CPainterDC(QPainter* painter, int dpiX, int dpiY, bool printing, QSize devicePixels);
    // A widget (or any paint device) in its paint event: its logical
    // resolution and size, not printing.
    CPainterDC(QPainter* painter, QPaintDevice* device);
    ~CPainterDC() override;

    int GetDeviceCaps(int index) const override;
    bool IsPrinting() const override { return m_printing; }
    QPainter* BeginNativePainting() override;
    void EndNativePainting() override;
    QPainter* Painter() const { return m_painter; }

    // The Qt font a LOGFONT draws with: face substituted, em height in logical units.
    static QFont MakeQFont(const LOGFONT& lf);

protected:
    void SetPainter(QPainter* painter);
    void OnStateChanged() override;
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
    bool DrawMusicRun(CPoint ref, const QString& s, const LOGFONT& font);
    QPen MakePen() const;
    QBrush MakeBrush(const CBrush& b) const;
    void ApplyRop2();
    // Strokes sit on pixel centres so that 1-pixel lines stay sharp.
    void BeginStroke();
    void EndStroke();

    CQtFontCache m_fonts;

    QPainter* m_painter = nullptr;
    QTransform m_base;
    int m_dpiX, m_dpiY;
    bool m_printing;
    QSize m_size;
    bool m_native = false;
};

// An image of the given size and resolution, white at the start.
class CImageDC : public CPainterDC {
public:
    CImageDC(int width, int height, int dpi = 96, bool printing = false);
    ~CImageDC() override;
    // The image as drawn so far.
    const QImage& Image() const { return m_image; }
    // Writes the image as a PNG file that replaces path only once it is
    // whole; false with the reason in error (when given) on failure.
    bool SavePng(const std::string& path, std::string* error = nullptr) const;

private:
    QImage m_image;
    std::unique_ptr<QPainter> m_own;
};

// A sequence of pages on a paged device (a printer). Printing is
// on. The pages are complete after Close or destruction; destruction never
// throws.
class CPagedDC : public CPainterDC {
public:
    ~CPagedDC() override;
    bool IsOpen() const { return m_ok; }
    bool NewPage();
    bool Close();
    // Why Close failed; empty when it did not.
    const std::string& Error() const { return m_error; }

protected:
    CPagedDC(int dpi, QSize devicePixels);
    // Begins painting on the device; an owned device lives as long as this context.
    void Begin(QPagedPaintDevice* device, std::unique_ptr<QPagedPaintDevice> owned = nullptr);
    // What Close does once painting has ended (ended: whether it ended well).
    virtual bool Finish(bool ended) { return ended; }
    // Close for destructors: nothing escapes.
    void CloseQuietly() noexcept;
    std::string m_error;

private:
    std::unique_ptr<QPagedPaintDevice> m_ownedDevice;
    QPagedPaintDevice* m_device = nullptr;
    // Declared after the device, so that it ends before the device goes.
    std::unique_ptr<QPainter> m_own;
    bool m_ok = false;
};

// Makes sure a QGuiApplication exists (offscreen tools and tests) and that
// the embedded music font is registered. Call before drawing text.
void EnsureQtDrawing();
// Whether the embedded music font could be registered.
bool IsBravuraAvailable();
// The embedded font file (empty when it was not found at build time).
QByteArray BravuraFontData();
