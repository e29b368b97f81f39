/*
 * Carries out GDI-style drawing calls with a QPainter, on a painter lent by the caller, an image
 * or a paged device. The drawing state kept by the device context is turned into Qt pens, brushes,
 * fonts, clip and transform, and each drawing method brackets its own painter settings with save
 * and restore. Text goes through a font cache, except upright runs in the music face, which are
 * drawn from the raw font's glyphs. The image and paged devices begin without a painter and set
 * one once their target exists; the paged one must be closed to finish its pages.
 */
#include "framework/gdi/qt/QtDC.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainterPath>
#include <QRawFont>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>

#include "framework/core/Exceptions.h"
#include "framework/core/Files.h"
#include "framework/gdi/FontSubstitution.h"
#include "framework/gdi/GlyphService.h"

extern "C" {
// The two symbols bound the font linked into the program: their distance is its size, and zero
// means there is none.
extern const unsigned char corvin_bravura_data[];
extern const unsigned char corvin_bravura_end[];
}

namespace {

QPoint ToQPoint(CPoint p)
{
    return QPoint(p.x, p.y);
}

} // namespace

// A curve is stored as three BezierTo elements in a row, two control points and the end, so one
// cubicTo uses all three. With MoveTo and three BezierTo, the curve is read at i = 1, i moves to 3
// and the loop ends. One or two BezierTo left at the end of the path are dropped.
QPainterPath QtPath(const CPathData& path, int fillMode)
{
    QPainterPath qp;
    qp.setFillRule(fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    const auto& el = path.Elements();
    for (size_t i = 0; i < el.size(); ++i) {
        const auto& e = el[i];
        switch (e.op) {
        case CPathData::Op::MoveTo: qp.moveTo(e.pt.x, e.pt.y); break;
        case CPathData::Op::LineTo: qp.lineTo(e.pt.x, e.pt.y); break;
        case CPathData::Op::BezierTo:
            if (i + 2 < el.size()) {
                qp.cubicTo(e.pt.x, e.pt.y, el[i + 1].pt.x, el[i + 1].pt.y, el[i + 2].pt.x, el[i + 2].pt.y);
                i += 2;
            }
            break;
        case CPathData::Op::Close: qp.closeSubpath(); break;
        }
    }
    return qp;
}

namespace {

// Static storage, because QGuiApplication keeps a reference to argc and uses argv for as long as
// it lives.
int g_argc = 1;
char g_arg0[] = "corvintab";
char* g_argv[] = {g_arg0, nullptr};
bool g_bravura = false;

} // namespace

// The work is done once per process, whichever thread comes first, while others wait for it. An
// application object that the program already has is used as it is.
void EnsureQtDrawing()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (!QGuiApplication::instance()) {
            // Set before the application is constructed, which is when the platform is chosen:
            // with no display to connect to, the constructor could end the process. A platform
            // named in the environment is kept.
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
                qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            // Lives as long as the process; tools and tests have no other.
            new QGuiApplication(g_argc, g_argv);
            // Large images are scaled and painted on Qt's pool threads, which
            // idle for half a minute: joined before exit, so that nothing runs
            // while the process ends.
            std::atexit([] { QThreadPool::globalInstance()->waitForDone(); });
        }
        qsizetype size = corvin_bravura_end - corvin_bravura_data;
        if (size > 0) {
            // The bytes are wrapped, not copied, which holds because they last as long as the
            // program. Fonts can be registered only once the application exists, hence after the
            // block above. A negative id means that Qt refused the font.
            QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(corvin_bravura_data), size);
            g_bravura = QFontDatabase::addApplicationFontFromData(data) >= 0;
        }
    });
}

// Returns a view of the linked bytes without copying them; it is empty when no font is linked in.
QByteArray BravuraFontData()
{
    qsizetype size = corvin_bravura_end - corvin_bravura_data;
    return QByteArray::fromRawData(reinterpret_cast<const char*>(corvin_bravura_data), size);
}

bool IsBravuraAvailable()
{
    // The flag is set by the one-time setup, so it means nothing until that has run.
    EnsureQtDrawing();
    return g_bravura;
}

// Cuts src out of the pixels as an image to be painted into dst, which is changed in place to a
// rectangle of positive size. drawn is the size the result takes on the device and decides whether
// to reduce here. The returned image owns its pixels, so it may outlive the view.
QImage QtPixels(const CPixelView& pixels, const CRect& src, std::optional<COLORREF> transparent, CRect& dst,
                QSizeF drawn)
{
    // Wraps the caller's pixels without a copy. The stride counts pixels, so four bytes each make
    // the line length Qt expects.
    QImage whole(reinterpret_cast<const uchar*>(pixels.bits), pixels.width, pixels.height, pixels.stride * 4,
                 QImage::Format_ARGB32);
    // Rounded up, so that a sliver still gets one pixel, and taken without sign, since mirrored
    // drawing has negative sizes: -250.4 by 200 gives 251 by 200.
    const QSize shown(static_cast<int>(std::ceil(std::abs(drawn.width()))),
                      static_cast<int>(std::ceil(std::abs(drawn.height()))));
    // The shortcut below computes a raw pointer into the pixels, so src must lie wholly within
    // them. Otherwise copy() is used, which fills what lies outside with transparent pixels.
    const bool inside = src.left >= 0 && src.top >= 0 && src.right <= pixels.width && src.bottom <= pixels.height &&
                        src.Width() > 0 && src.Height() > 0;
    QImage part;
    if (inside && shown.width() > 0 && shown.height() > 0 && shown.width() < src.Width() &&
        shown.height() < src.Height()) {
        // Reduced straight from the picture's own pixels, without a copy at full size.
        const uchar* first = reinterpret_cast<const uchar*>(pixels.bits) +
                             (static_cast<qsizetype>(src.top) * pixels.stride + src.left) * 4;
        const QImage view(first, src.Width(), src.Height(), pixels.stride * 4, QImage::Format_ARGB32);
        // With a key colour the reduction picks existing pixels: smoothing would blend the key
        // with its neighbours into colours that the comparison below no longer matches.
        part =
            view.scaled(shown, Qt::IgnoreAspectRatio, transparent ? Qt::FastTransformation : Qt::SmoothTransformation);
    } else {
        part = whole.copy(src.left, src.top, src.Width(), src.Height());
    }
    if (transparent) {
        // The loop reads each pixel as a 32-bit ARGB word, so the format is fixed first.
        part = part.convertToFormat(QImage::Format_ARGB32);
        // Compared without alpha, so a key-coloured pixel matches whatever its opacity; a match
        // becomes 0, fully transparent.
        QRgb key = qRgb(GetRValue(*transparent), GetGValue(*transparent), GetBValue(*transparent));
        for (int y = 0; y < part.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(part.scanLine(y));
            for (int x = 0; x < part.width(); ++x)
                if ((line[x] & 0x00FFFFFF) == (key & 0x00FFFFFF)) line[x] = 0;
        }
    }
    // A negative width or height mirrors.
    bool mx = dst.Width() < 0, my = dst.Height() < 0;
    // Normalised only after the signs are read, since this loses them: left 100 and right 60 give
    // width -40, so the image is mirrored and then drawn from 60 to 100.
    dst.NormalizeRect();
    if (mx || my) part = part.mirrored(mx, my);
    return part;
}

// --- CPainterDC --------------------------------------------------------------

CPainterDC::CPainterDC(QPainter* painter, int dpiX, int dpiY, bool printing, QSize devicePixels)
    : m_dpiX(dpiX), m_dpiY(dpiY), m_printing(printing), m_size(devicePixels)
{
    // Qt's fonts need the application object, so it must exist before anything is drawn or
    // measured. The painter may be null here and be set later, as the owners of a device below do.
    EnsureQtDrawing();
    SetPainter(painter);
}

CPainterDC::CPainterDC(QPainter* painter, QPaintDevice* device)
    : CPainterDC(painter, device->logicalDpiX(), device->logicalDpiY(), false, QSize(device->width(), device->height()))
{
}

CPainterDC::~CPainterDC() = default;

// The transform the painter has on arrival becomes the base under the context's own mapping, so a
// caller can place the drawing by transforming the painter first. With a null painter the drawing
// methods return without effect.
void CPainterDC::SetPainter(QPainter* painter)
{
    m_painter = painter;
    if (m_painter) {
        m_base = m_painter->transform();
        m_painter->setRenderHint(QPainter::Antialiasing, true);
        m_painter->setRenderHint(QPainter::TextAntialiasing, true);
        m_painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        OnStateChanged();
    }
}

int CPainterDC::GetDeviceCaps(int index) const
{
    switch (index) {
    case LOGPIXELSX: return m_dpiX;
    case LOGPIXELSY: return m_dpiY;
    case HORZRES:
    case PHYSICALWIDTH: return m_size.width();
    case VERTRES:
    case PHYSICALHEIGHT: return m_size.height();
    // Millimetres from pixels: 4961 pixels at 600 dpi are 4961 * 25.4 / 600, or 210. A resolution
    // that is not positive gives 0 rather than a division by zero.
    case HORZSIZE: return m_dpiX > 0 ? static_cast<int>(std::lround(m_size.width() * 25.4 / m_dpiX)) : 0;
    case VERTSIZE: return m_dpiY > 0 ? static_cast<int>(std::lround(m_size.height() * 25.4 / m_dpiY)) : 0;
    case BITSPIXEL: return 32;
    default: return 0;
    }
}

// Brings the painter's clip and transform in line with the current state. During native painting
// it does nothing, as the painter is then in the caller's hands.
void CPainterDC::OnStateChanged()
{
    if (!m_painter || m_native) return;
    const State& s = CurrentState();
    // The clip is in device units, and Qt reads a clip rectangle through the transform in force.
    // It must therefore be set under the base alone, before the logical mapping is added.
    m_painter->setTransform(m_base);
    if (s.clip)
        m_painter->setClipRect(QRect(s.clip->left, s.clip->top, s.clip->Width(), s.clip->Height()));
    else
        m_painter->setClipping(false);
    Transform t = GetTransform();
    // Qt applies the left factor first: with sx = 2 and dx = 10, x = 5 becomes 20, and the base
    // then maps 20.
    m_painter->setTransform(QTransform(t.sx, 0, 0, t.sy, t.dx, t.dy) * m_base);
}

// Lends the painter to code that draws with Qt directly, with clip and mapping up to date. Each
// successful call needs an EndNativePainting, which undoes what the borrower set; null means there
// is nothing to draw on.
QPainter* CPainterDC::BeginNativePainting()
{
    if (!m_painter) return nullptr;
    OnStateChanged();
    m_painter->save();
    m_native = true;
    return m_painter;
}

void CPainterDC::EndNativePainting()
{
    if (!m_native) return;
    m_painter->restore();
    // Cleared before the update, which would otherwise return at once; state changes made during
    // native painting reach the painter here.
    m_native = false;
    OnStateChanged();
}

QPen CPainterDC::MakePen() const
{
    return QtPen(CurrentState().pen);
}

QBrush CPainterDC::MakeBrush(const CBrush& b) const
{
    return QtBrush(b);
}

QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A plain pen of width 0 or 1 becomes cosmetic, one device pixel at any scale. Wider and geometric
// pens are at least one unit wide and scale with the drawing.
QPen QtPen(const CPen& p)
{
    if (p.IsNull()) return QPen(Qt::NoPen);
    QPen pen(ToQColor(p.Color()));
    int width = p.Width();
    bool geometric = p.IsGeometric();
    bool cosmetic = !geometric && width <= 1;
    if (cosmetic) {
        pen.setCosmetic(true);
        pen.setWidth(1);
    } else {
        pen.setWidthF(std::max(1, width));
    }
    // Caps and joins are round unless an extended pen asks otherwise.
    Qt::PenCapStyle cap = Qt::RoundCap;
    Qt::PenJoinStyle join = Qt::RoundJoin;
    if (geometric) {
        switch (p.Flags() & PS_ENDCAP_MASK) {
        case PS_ENDCAP_SQUARE: cap = Qt::SquareCap; break;
        case PS_ENDCAP_FLAT: cap = Qt::FlatCap; break;
        default: break;
        }
        switch (p.Flags() & PS_JOIN_MASK) {
        case PS_JOIN_BEVEL: join = Qt::BevelJoin; break;
        case PS_JOIN_MITER: join = Qt::MiterJoin; break;
        default: break;
        }
    }
    // Thin pens get flat caps, as round ones would lengthen each dash and eat into the gaps.
    pen.setCapStyle(cosmetic ? Qt::FlatCap : cap);
    pen.setJoinStyle(join);
    // A plain pen wider than one pixel draws solid whatever its style.
    bool styled = cosmetic || geometric;
    // Qt measures dashes in pen widths, so a geometric dashed pen of width 5 draws 30 units and
    // skips 10.
    switch (p.Style()) {
    case PS_DASH:
        if (styled) pen.setDashPattern({6, 2});
        break;
    case PS_DOT:
        if (styled) pen.setDashPattern({1, 1});
        break;
    case PS_DASHDOT:
        if (styled) pen.setDashPattern({6, 2, 1, 2});
        break;
    case PS_DASHDOTDOT:
        if (styled) pen.setDashPattern({6, 2, 1, 2, 1, 2});
        break;
    case PS_ALTERNATE:
        // Every other device pixel is drawn, so the pen is made cosmetic whatever width it had.
        pen.setCosmetic(true);
        pen.setWidth(1);
        pen.setDashPattern({1, 1});
        break;
    case PS_USERSTYLE: {
        QList<qreal> pattern;
        double unit = std::max(1.0, pen.widthF());
        // User lengths are in units, so they are divided by the width: 12 and 8 at width 4 become
        // 3 and 2. The lower bound keeps zero lengths from giving empty entries.
        for (DWORD v : p.UserStyle()) pattern.push_back(std::max(0.01, v / unit));
        // Qt needs an even number of entries, a dash and a gap each, so an odd list repeats its
        // last.
        if (pattern.size() % 2 == 1) pattern.push_back(pattern.back());
        if (!pattern.isEmpty()) {
            pen.setCapStyle(Qt::FlatCap);
            pen.setDashPattern(pattern);
        }
        break;
    }
    default: break;
    }
    return pen;
}

QBrush QtBrush(const CBrush& b)
{
    switch (b.Style()) {
    case BS_NULL: return QBrush(Qt::NoBrush);
    case BS_HATCHED: {
        static const Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                 Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        // An unknown hatch falls back to the first, which keeps the index within the table.
        int h = b.Hatch() >= 0 && b.Hatch() < 6 ? b.Hatch() : 0;
        return QBrush(ToQColor(b.Color()), hatches[h]);
    }
    case BS_PATTERN: {
        const CBitmap& bmp = b.Pattern();
        if (bmp.IsEmpty()) return QBrush(Qt::NoBrush);
        QImage img(reinterpret_cast<const uchar*>(bmp.Bits()), bmp.Width(), bmp.Height(), bmp.Width() * 4,
                   QImage::Format_ARGB32);
        // The image above only refers to the bitmap's memory; the copy lets the brush outlive the
        // bitmap.
        return QBrush(img.copy());
    }
    default: return QBrush(ToQColor(b.Color()));
    }
}

// Sets how new colour combines with what is there; modes not listed simply paint over. The mode
// stays on the painter, so callers save before this and restore after drawing.
void CPainterDC::ApplyRop2()
{
    switch (CurrentState().rop2) {
    case R2_XORPEN: m_painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case R2_NOTXORPEN: m_painter->setCompositionMode(QPainter::RasterOp_NotSourceXorDestination); break;
    case R2_NOT: m_painter->setCompositionMode(QPainter::RasterOp_NotDestination); break;
    default: m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver); break;
    }
}

// Leaves the painter saved with the pen set and no brush, so each call must be matched by
// EndStroke.
void CPainterDC::BeginStroke()
{
    m_painter->save();
    ApplyRop2();
    QPen pen = MakePen();
    m_painter->setPen(pen);
    m_painter->setBrush(Qt::NoBrush);
    // Odd device widths are centred on pixel centres.
    QTransform t = m_painter->transform();
    // The shift comes after the mapping, so it is half a device pixel at any scale. Width 3 at
    // scale 1 is odd and shifted; width 1 at scale 2 covers 2 pixels and is not.
    double devWidth = pen.isCosmetic() ? 1.0 : pen.widthF() * std::fabs(t.m22());
    if (std::lround(devWidth) % 2 == 1) m_painter->setTransform(t * QTransform::fromTranslate(0.5, 0.5));
}

void CPainterDC::EndStroke()
{
    m_painter->restore();
}

void CPainterDC::DoPolyline(const std::vector<CPoint>& pts)
{
    if (!m_painter || pts.size() < 2 || CurrentState().pen.IsNull()) return;
    QPolygon poly;
    for (const auto& p : pts) poly << ToQPoint(p);
    BeginStroke();
    m_painter->drawPolyline(poly);
    EndStroke();
}

// Built as a path so that the state's fill mode decides on overlapping areas. The interior is
// painted first and the outline over it, so the pen stays whole.
void CPainterDC::DoPolygon(const std::vector<CPoint>& pts)
{
    if (!m_painter || pts.size() < 2) return;
    QPainterPath path;
    path.setFillRule(CurrentState().fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    path.moveTo(pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) path.lineTo(pts[i].x, pts[i].y);
    path.closeSubpath();
    m_painter->save();
    ApplyRop2();
    m_painter->fillPath(path, MakeBrush(CurrentState().brush));
    m_painter->restore();
    if (!CurrentState().pen.IsNull()) {
        BeginStroke();
        m_painter->drawPath(path);
        EndStroke();
    }
}

void CPainterDC::DoRectangle(const CRect& r)
{
    if (!m_painter || r.IsRectEmpty()) return;
    // The outline lies inside the rectangle; right and bottom edges are outside it.
    m_painter->save();
    ApplyRop2();
    m_painter->fillRect(QRectF(r.left, r.top, r.Width(), r.Height()), MakeBrush(CurrentState().brush));
    m_painter->restore();
    if (!CurrentState().pen.IsNull()) {
        BeginStroke();
        // For a rectangle from 0 to 10 the outline runs from 0 to 9. With a one-pixel pen
        // BeginStroke moves it to 0.5 and 9.5, so it covers pixels 0 and 9, the outermost ones
        // filled.
        m_painter->drawRect(QRectF(r.left, r.top, r.Width() - 1, r.Height() - 1));
        EndStroke();
    }
}

void CPainterDC::DoEllipse(const CRect& r)
{
    if (!m_painter || r.IsRectEmpty()) return;
    QRectF box(r.left, r.top, r.Width() - 1, r.Height() - 1);
    m_painter->save();
    ApplyRop2();
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(MakeBrush(CurrentState().brush));
    // Shifted by the half pixel that BeginStroke gives an outline of odd width, so that at scale 1
    // fill and outline share one centre.
    m_painter->drawEllipse(box.translated(0.5, 0.5));
    m_painter->restore();
    if (!CurrentState().pen.IsNull()) {
        BeginStroke();
        m_painter->drawEllipse(box);
        EndStroke();
    }
}

void CPainterDC::DoFillRect(const CRect& r, const CBrush& brush)
{
    if (!m_painter) return;
    m_painter->save();
    // Without smoothing, edges fall on whole pixels, so rectangles that touch leave no faint seam
    // between them.
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->fillRect(QRectF(r.left, r.top, r.Width(), r.Height()), MakeBrush(brush));
    m_painter->restore();
}

void CPainterDC::DoInvertRect(const CRect& r)
{
    if (!m_painter) return;
    m_painter->save();
    m_painter->setCompositionMode(QPainter::RasterOp_NotDestination);
    // The mode inverts what is already there, so the black only marks the area.
    m_painter->fillRect(QRectF(r.left, r.top, r.Width(), r.Height()), Qt::black);
    m_painter->restore();
}

void CPainterDC::DoSetPixel(int x, int y, COLORREF c)
{
    if (!m_painter) return;
    m_painter->save();
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    // One logical unit square, put through the mapping: at scale 3 it covers 3 by 3 device pixels.
    m_painter->fillRect(QRectF(x, y, 1, 1), ToQColor(c));
    m_painter->restore();
}

// Filling treats open figures as closed, while the stroke follows the path as given, so an open
// figure has no line along its closing edge.
void CPainterDC::DoPath(const CPathData& path, bool fill, bool stroke)
{
    if (!m_painter) return;
    QPainterPath qp = QtPath(path, CurrentState().fillMode);
    if (fill) {
        m_painter->save();
        ApplyRop2();
        m_painter->fillPath(qp, MakeBrush(CurrentState().brush));
        m_painter->restore();
    }
    if (stroke && !CurrentState().pen.IsNull()) {
        BeginStroke();
        m_painter->drawPath(qp);
        EndStroke();
    }
}

// Builds the Qt font for a stored font record. The steps depend on their order: size, weight and
// slant come first, because the stretch at the end is found by measuring the font they give.
QFont CPainterDC::MakeQFont(const LOGFONT& lf)
{
    QFont f(SubstituteFace(lf.lfFaceName).ToUtf8().c_str());
    f.setStyleStrategy(QFont::PreferOutline);
    f.setHintingPreference(QFont::PreferNoHinting);
    // Heights come from stored records: beyond what a device makes they draw at the largest size.
    constexpr std::int64_t kLargest = 16384;
    // Widened before the sign is dropped, since the lowest 32-bit value has no positive
    // counterpart. A height of 0 asks for a default, taken as 13 pixels.
    int h = static_cast<int>(std::min(kLargest, std::abs(static_cast<std::int64_t>(lf.lfHeight))));
    if (h == 0) h = 13;
    f.setPixelSize(h);
    if (lf.lfHeight > 0) {
        // A positive height is the cell height: find the em that fills it.
        QFontMetricsF m(f);
        // If an em of 20 gives a cell of 25, a cell of 20 needs an em of 20 * 20 / 25 = 16. The
        // product fits an int because h is at most 16384.
        double cell = m.ascent() + m.descent();
        if (cell > 0)
            f.setPixelSize(std::clamp(static_cast<int>(std::lround(h * h / cell)), 1, static_cast<int>(kLargest)));
    }
    f.setWeight(static_cast<QFont::Weight>(std::clamp(DrawnWeight(lf.lfWeight), 100, 900)));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    // The substitute's own stretch applies only when the record sets no width; a given width is
    // met below by measuring the unstretched font.
    if (int stretch = SubstituteStretch(lf.lfFaceName); stretch != 100 && lf.lfWidth <= 0) f.setStretch(stretch);
    if (lf.lfWidth > 0) {
        QFontMetricsF m(f);
        double avg = m.averageCharWidth();
        // An average width of 8 where 6 is asked gives a stretch of 75 percent, kept within the
        // range Qt accepts.
        if (avg > 0) f.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * lf.lfWidth / avg)), 1, 4000));
    }
    return f;
}

namespace {
// Compares the fields that MakeQFont reads; one that it starts to read must be added here, or
// fonts would share an entry wrongly. Escapement is left out because the painter does the
// rotation.
bool SameFont(const LOGFONT& a, const LOGFONT& b)
{
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfFaceName == b.lfFaceName;
}
} // namespace

// Tries the font found last, then the others, and makes an entry on a miss. The reference holds
// only until a lookup for another font, which may replace or move entries.
CQtFontCache::Entry& CQtFontCache::Find(const LOGFONT& lf) const
{
    if (m_last < m_entries.size() && SameFont(lf, m_entries[m_last].lf)) return m_entries[m_last];
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (SameFont(lf, m_entries[i].lf)) return m_entries[m_last = i];
    // The oldest font makes room.
    if (m_entries.size() < kFonts) {
        m_entries.push_back({lf, CPainterDC::MakeQFont(lf), std::nullopt, {}});
        m_last = m_entries.size() - 1;
    } else {
        m_last = m_next;
        // Moves round the slots in turn and wraps at the end, so a new font does not push out the
        // one made just before it.
        m_next = (m_next + 1) % kFonts;
        m_entries[m_last] = {lf, CPainterDC::MakeQFont(lf), std::nullopt, {}};
    }
    return m_entries[m_last];
}

const QFont& CQtFontCache::Get(const LOGFONT& lf) const
{
    return Find(lf).font;
}

const CQtFontCache::Metrics& CQtFontCache::GetMetrics(const LOGFONT& lf) const
{
    Entry& e = Find(lf);
    // Measured on first request and kept unrounded with the font, so that callers round as they
    // need.
    if (!e.metrics) {
        QFontMetricsF m(e.font);
        e.metrics = Metrics{m.ascent(), m.descent(), m.leading(), m.averageCharWidth(), m.maxWidth()};
    }
    return *e.metrics;
}

// The unrounded width of a text, remembered per font. When a font holds kTexts widths they are
// dropped together, which bounds the memory without tracking use.
double CQtFontCache::Advance(const LOGFONT& lf, const CString& text) const
{
    Entry& e = Find(lf);
    if (auto it = e.advances.find(text.str()); it != e.advances.end()) return it->second;
    if (e.advances.size() >= kTexts) e.advances.clear();
    const QString s = QString::fromUtf16(text.str().data(), static_cast<qsizetype>(text.str().size()));
    const double w = QFontMetricsF(e.font).horizontalAdvance(s);
    e.advances.emplace(text.str(), w);
    return w;
}

CSize CQtFontCache::TextExtent(const LOGFONT& lf, const CString& text) const
{
    const double w = Advance(lf, text);
    const Metrics& m = GetMetrics(lf);
    return {static_cast<int>(std::lround(w)), static_cast<int>(std::lround(m.ascent + m.descent))};
}

void CQtFontCache::TextMetrics(const LOGFONT& lf, TEXTMETRIC* tm) const
{
    const Metrics& m = GetMetrics(lf);
    // The same font as the line above, so this finds the existing entry and m stays valid.
    const int pixelSize = Get(lf).pixelSize();
    *tm = TEXTMETRIC();
    tm->tmAscent = static_cast<LONG>(std::lround(m.ascent));
    tm->tmDescent = static_cast<LONG>(std::lround(m.descent));
    // Summed from the rounded parts, so that ascent and descent add up exactly to the height.
    tm->tmHeight = tm->tmAscent + tm->tmDescent;
    // What the cell has beyond the em: a height of 25 with a pixel size of 20 leaves 5. A face
    // whose cell is smaller than its em gives 0.
    tm->tmInternalLeading = std::max<LONG>(0, tm->tmHeight - pixelSize);
    tm->tmExternalLeading = static_cast<LONG>(std::lround(std::max(0.0, m.leading)));
    tm->tmAveCharWidth = static_cast<LONG>(std::lround(m.averageCharWidth));
    tm->tmMaxCharWidth = static_cast<LONG>(std::lround(m.maxWidth));
    tm->tmWeight = DrawnWeight(lf.lfWeight);
    tm->tmItalic = lf.lfItalic;
    tm->tmCharSet = lf.lfCharSet;
}

// Music glyphs go straight from the font's outlines: no shaping, no fallback.
QRawFont BravuraRawFont(int pixelSize)
{
    // One map per thread, because a QRawFont belongs to the thread that made it. Fonts are
    // returned by value, so emptying the map leaves those in use intact.
    thread_local std::map<int, QRawFont> fonts;
    auto it = fonts.find(pixelSize);
    if (it == fonts.end()) {
        if (fonts.size() > 32) fonts.clear();
        it = fonts.emplace(pixelSize, QRawFont(BravuraFontData(), pixelSize)).first;
    }
    return it->second;
}

// The step from the reference point to the left end of the baseline, with y downwards. For width
// 40, ascent 10 and descent 3, centre and bottom give (-20, -3); left and top give (0, 10).
QPointF TextAlignmentOffset(UINT align, double width, double ascent, double descent)
{
    double x = 0, y = 0;
    switch (align & TA_HMASK) {
    case TA_CENTER: x = -width / 2; break;
    case TA_RIGHT: x = -width; break;
    default: break;
    }
    switch (align & TA_VMASK) {
    case TA_BASELINE: break;
    case TA_BOTTOM: y = -descent; break;
    default: y = ascent; break;
    }
    return {x, y};
}

// An invalid font means that the run is not music to be drawn from outlines: it is rotated, its
// height is not an em height (negative), or its face is another.
QRawFont MusicRunFont(const LOGFONT& font)
{
    if (font.lfEscapement != 0 || font.lfHeight >= 0 || font.lfFaceName != CString(GlyphService::BravuraFace()))
        return QRawFont();
    // As for text faces, no larger than a device makes.
    return BravuraRawFont(static_cast<int>(std::min<std::int64_t>(16384, -static_cast<std::int64_t>(font.lfHeight))));
}

// Returns false before touching the painter when the run is not music, and DoTextOut then draws it
// as ordinary text.
bool CPainterDC::DrawMusicRun(CPoint ref, const QString& s, const LOGFONT& font)
{
    const QRawFont raw = MusicRunFont(font);
    if (!raw.isValid()) return false;
    QList<quint32> idx = raw.glyphIndexesForString(s);
    QList<QPointF> adv = raw.advancesForGlyphIndexes(idx);
    QList<QPointF> pos;
    double w = 0;
    // Each glyph starts where the advances before it end: advances 10, 12 and 8 give positions 0,
    // 10 and 22 and a width of 30.
    for (const auto& a : adv) {
        pos.push_back(QPointF(w, 0));
        w += a.x();
    }
    const State& st = CurrentState();
    const QPointF offset = TextAlignmentOffset(st.textAlign, w, raw.ascent(), raw.descent());
    const double x = offset.x(), y = offset.y();
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(idx);
    run.setPositions(pos);
    m_painter->save();
    if (st.bkMode == OPAQUE)
        m_painter->fillRect(QRectF(ref.x + x, ref.y + y - raw.ascent(), w, raw.ascent() + raw.descent()),
                            ToQColor(st.bkColor));
    m_painter->setPen(ToQColor(st.textColor));
    m_painter->drawGlyphRun(QPointF(ref.x + x, ref.y + y), run);
    m_painter->restore();
    return true;
}

void CPainterDC::DoTextOut(CPoint ref, const CString& text, const LOGFONT& font)
{
    if (!m_painter) return;
    const QString s = QString::fromUtf16(text.str().data(), static_cast<qsizetype>(text.str().size()));
    if (DrawMusicRun(ref, s, font)) return;
    // All three lookups name the same font, so the later ones find the entry the first made or
    // found, and the references stay valid together.
    const double w = m_fonts.Advance(font, text);
    const CQtFontCache::Metrics& m = m_fonts.GetMetrics(font);
    const QFont& f = m_fonts.Get(font);
    const State& st = CurrentState();
    const QPointF offset = TextAlignmentOffset(st.textAlign, w, m.ascent, m.descent);
    const double x = offset.x(), y = offset.y();
    m_painter->save();
    m_painter->translate(ref.x, ref.y);
    // Escapement counts tenths of a degree anticlockwise and Qt turns clockwise, so 900 becomes
    // -90. The origin is already at the reference point, so alignment and background turn about
    // it.
    if (font.lfEscapement != 0) m_painter->rotate(-font.lfEscapement / 10.0);
    if (st.bkMode == OPAQUE)
        m_painter->fillRect(QRectF(x, y - m.ascent, w, m.ascent + m.descent), ToQColor(st.bkColor));
    m_painter->setFont(f);
    m_painter->setPen(ToQColor(st.textColor));
    m_painter->drawText(QPointF(x, y), s);
    m_painter->restore();
}

CSize CPainterDC::DoGetTextExtent(const CString& text, const LOGFONT& font) const
{
    return m_fonts.TextExtent(font, text);
}

void CPainterDC::DoGetTextMetrics(const LOGFONT& font, TEXTMETRIC* tm) const
{
    m_fonts.TextMetrics(font, tm);
}

void CPainterDC::DoStretchPixels(const CRect& dst, const CPixelView& pixels, const CRect& src, DWORD rop,
                                 std::optional<COLORREF> transparent)
{
    if (!m_painter || pixels.IsEmpty()) return;
    // A copy, because QtPixels normalises the rectangle it is given.
    CRect d = dst;
    // The size on the device after mapping, which lets QtPixels reduce a large picture to what
    // will be seen.
    const QRectF device = m_painter->transform().mapRect(QRectF(dst.left, dst.top, dst.Width(), dst.Height()));
    QImage part = QtPixels(pixels, src, transparent, d, device.size());
    m_painter->save();
    switch (rop) {
    case SRCAND: m_painter->setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
    case SRCPAINT: m_painter->setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
    case SRCINVERT: m_painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case NOTSRCCOPY: m_painter->setCompositionMode(QPainter::RasterOp_NotSource); break;
    // Other codes leave the painter's mode alone, so transparent pixels let what lies below show
    // through.
    default: break;
    }
    m_painter->drawImage(QRectF(d.left, d.top, d.Width(), d.Height()), part);
    m_painter->restore();
}

// --- Owners of a device --------------------------------------------------------

CImageDC::CImageDC(int width, int height, int dpi, bool printing)
    : CPainterDC(nullptr, dpi, dpi, printing, QSize(width, height)),
      m_image(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied)
{
    // Qt wants dots per metre: 96 dpi is 96 / 0.0254, rounded to 3780.
    int dpm = static_cast<int>(std::lround(dpi / 0.0254));
    m_image.setDotsPerMeterX(dpm);
    m_image.setDotsPerMeterY(dpm);
    m_image.fill(Qt::white);
    m_own = std::make_unique<QPainter>(&m_image);
    SetPainter(m_own.get());
}

CImageDC::~CImageDC()
{
    try {
        // Done in the body, which runs before members are destroyed, so the image still exists
        // when its painter ends.
        if (m_own) m_own->end();
    } catch (...) {
        // Ending the painter can run out of memory; a destructor lets nothing out.
    }
}

// Encodes in memory first, so a failed encoding leaves the file untouched. The reason goes to
// error when the caller passes one; on success it is not written.
bool CImageDC::SavePng(const std::string& path, std::string* error) const
{
    try {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::WriteOnly) || !m_image.save(&buffer, "PNG"))
            throw CFileException(path, "the image cannot be encoded as PNG");
        WriteFileAtomically(path, bytes.constData(), static_cast<size_t>(bytes.size()));
    } catch (const CFileException& e) {
        if (error) *error = FileErrorReason(e);
        return false;
    } catch (const std::bad_alloc&) {
        if (error) *error = "not enough memory to write the image";
        return false;
    }
    return true;
}

CPagedDC::CPagedDC(int dpi, QSize devicePixels) : CPainterDC(nullptr, dpi, dpi, true, devicePixels) {}

CPagedDC::~CPagedDC()
{
    CloseQuietly();
}

// For the destructor, from which nothing may escape: a failure here is not reported, so callers
// who need the result call Close themselves.
void CPagedDC::CloseQuietly() noexcept
{
    try {
        Close();
    } catch (...) {
        m_ok = false;
    }
}

// Starts painting on device. owned is given when this object is to keep the device alive, and left
// out when the caller keeps it, as with a printer. If painting cannot begin, no painter is set and
// NewPage and Close return false.
void CPagedDC::Begin(QPagedPaintDevice* device, std::unique_ptr<QPagedPaintDevice> owned)
{
    m_ownedDevice = std::move(owned);
    m_device = device;
    m_own = std::make_unique<QPainter>();
    m_ok = m_own->begin(device);
    if (m_ok) SetPainter(m_own.get());
}

bool CPagedDC::NewPage()
{
    // The flag is tested first, so the device is not asked after a failed Begin or after Close.
    return m_ok && m_device->newPage();
}

// Ends the painter, then lets Finish complete the output, telling it whether that went well.
bool CPagedDC::Close()
{
    if (!m_ok) return false;
    // Cleared before any work, so a second call, such as the destructor's, returns false without
    // ending the painter again.
    m_ok = false;
    bool ended = false;
    try {
        ended = m_own->end();
    } catch (const std::bad_alloc&) {
        m_error = "not enough memory to finish the pages";
        Finish(false);
        return false;
    }
    // An error already recorded is kept, as it is closer to the cause than this general one.
    if (!ended && m_error.empty()) m_error = "the pages cannot be finished";
    return Finish(ended);
}
