// Qt drawing onto a vector writer: a paint device whose engine hands the
// paths, images and text runs a painter makes to the writer of the context,
// as the context's own drawing calls do. Rich text is drawn this way, so
// that its text stays text in the file.
#include "framework/gdi/qt/VectorDC.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QTextItem>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Text is written at sixteen times its size and scaled back, so that
// fractional sizes keep their widths.
constexpr double kTextOversize = 16.0;
// Point sizes are laid out at this resolution, as the rich text is.
constexpr double kTextLayoutDpi = 96.0;

} // namespace

// The painter hands its primitives here, and each one goes to the Write functions of CVectorDC,
// which are reachable because this class is its friend. Nothing is stored between calls: pen,
// brush and transform are read from the active painter each time.
class VectorPaintEngine : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from emulating any of them itself, so coordinates
    // arrive untransformed and each drawing function applies combinedTransform.
    explicit VectorPaintEngine(CVectorDC& dc) : QPaintEngine(AllFeatures), m_dc(dc) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawPath(const QPainterPath& path) override
    {
        const QTransform t = painter()->combinedTransform();
        const QBrush brush = painter()->brush();
        const QPen pen = painter()->pen();
        // Fill and outline go out as two separate writes, the fill first so that the stroke lies
        // over it.
        if (brush.style() != Qt::NoBrush && brush.color().alpha() > 0) {
            const auto fill = CVectorDC::Fill::Solid(brush.color(), path.fillRule() == Qt::WindingFill);
            m_dc.WritePath(t.map(path), &fill, nullptr, CVectorDC::Blend::Normal);
        }
        if (pen.style() != Qt::NoPen && pen.color().alpha() > 0) {
            CVectorDC::Stroke stroke;
            stroke.color = pen.color();
            // The pen's width is scaled by the square root of the area factor, one value for both
            // axes: a scale of 2 by 8 has determinant 16, so a pen of 1.5 becomes 6 device units.
            // The absolute value covers mirrored transforms, whose determinant is negative.
            const double scale = std::sqrt(std::fabs(t.determinant()));
            stroke.width = pen.isCosmetic() || pen.widthF() <= 0 ? 1.0 : pen.widthF() * scale;
            stroke.cap = pen.capStyle();
            stroke.join = pen.joinStyle();
            QPainterPath open = path;
            m_dc.WritePath(t.map(open), nullptr, &stroke, CVectorDC::Blend::Normal);
        }
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        if (count < 2) return;
        QPainterPath p;
        p.moveTo(points[0]);
        for (int i = 1; i < count; ++i) p.lineTo(points[i]);
        // An open line must not be filled, and drawPath takes its brush from the painter, so the
        // brush is removed for the call and put back.
        if (mode == PolylineMode) {
            const QBrush brush = painter()->brush();
            painter()->setBrush(Qt::NoBrush);
            drawPath(p);
            painter()->setBrush(brush);
            return;
        }
        // Closing the figure makes the stroke include the edge from the last point back to the
        // first.
        p.closeSubpath();
        p.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
        drawPath(p);
    }

    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override
    {
        drawImage(r, pm.toImage(), sr, Qt::AutoColor);
    }

    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags) override
    {
        if (image.isNull()) return;
        // Only a partial source is copied, its rectangle widened to whole pixels.
        const QImage part = sr == QRectF(image.rect()) ? image : image.copy(sr.toAlignedRect());
        m_dc.WriteImage(painter()->combinedTransform().mapRect(r), part, CVectorDC::Blend::Normal);
    }

    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        const QString text = item.text();
        if (text.isEmpty()) return;
        QFont font = item.font();
        // A font set in points reports a pixel size of -1. For 11 points this gives 14.67 pixels,
        // written as 235 after the oversize; scaled back that is 14.69, where a whole pixel size
        // would have been 15.
        const double px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * kTextLayoutDpi / 72.0;
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(px * kTextOversize))));
        // The leftmost transform applies first: the text shrinks, then moves to p, then follows
        // the painter. Moving first would shrink p as well. As p is in the frame, the text's own
        // origin stays at zero.
        const QTransform frame = QTransform::fromScale(1 / kTextOversize, 1 / kTextOversize) *
                                 QTransform::fromTranslate(p.x(), p.y()) * painter()->combinedTransform();
        m_dc.WriteText(CVectorDC::Text{text, font, QPointF(0, 0), frame, painter()->pen().color()});
    }

private:
    CVectorDC& m_dc;
};

class VectorPaintDevice : public QPaintDevice {
public:
    VectorPaintDevice(CVectorDC& dc, QSize pixels, int dpi) : m_engine(dc), m_pixels(pixels), m_dpi(dpi) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_pixels.width();
        case PdmHeight: return m_pixels.height();
        // Millimetres follow from 25.4 to the inch: 2480 pixels at 300 dpi are 210 mm.
        case PdmWidthMM: return static_cast<int>(std::lround(m_pixels.width() * 25.4 / m_dpi));
        case PdmHeightMM: return static_cast<int>(std::lround(m_pixels.height() * 25.4 / m_dpi));
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return m_dpi;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    // Mutable because paintEngine() is const but must return a pointer through which the engine
    // can be changed.
    mutable VectorPaintEngine m_engine;
    QSize m_pixels;
    int m_dpi;
};

CVectorDC::CVectorDC(int width, int height, int dpi, bool printing)
    : m_dpi(dpi), m_pixels(std::max(1, width), std::max(1, height)), m_printing(printing)
{
    EnsureQtDrawing();
}

// Defined here, where VectorPaintDevice is complete, as the unique_ptr to it needs. The painter is
// declared after the device and so is destroyed before it.
CVectorDC::~CVectorDC() = default;

// The painter belongs to the context and is valid until EndNativePainting or the next call of this
// function, which ends a painting still open.
QPainter* CVectorDC::BeginNativePainting()
{
    EndNativePainting();
    m_nativeDevice = std::make_unique<VectorPaintDevice>(*this, QSize(m_pixels.cx, m_pixels.cy), m_dpi);
    m_nativePainter = std::make_unique<QPainter>(m_nativeDevice.get());
    // The clip is in device units, so it is set while the painter's transform is still the
    // identity; after setTransform it would be mapped a second time.
    if (const auto clip = DeviceClip()) m_nativePainter->setClipRect(*clip);
    m_nativePainter->setTransform(ToDevice());
    return m_nativePainter.get();
}

void CVectorDC::EndNativePainting()
{
    // The painter must end before its device goes. With no painting open, the whole function does
    // nothing.
    if (m_nativePainter) m_nativePainter->end();
    m_nativePainter.reset();
    m_nativeDevice.reset();
}
