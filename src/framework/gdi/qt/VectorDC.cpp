/*
 * Reduces the device context's drawing calls to a few kinds of output that a derived writer puts
 * in its own format: paths, placed glyphs, texts and images. Shapes are built in logical units,
 * mapped by ToDevice and passed on with a resolved fill or stroke, the fill before the stroke.
 * Text takes one of two ways: music runs become scaled glyph outlines, ordinary text goes out as a
 * string with its font and frame. Helpers for the writers shape text, format numbers and paths,
 * and name glyphs; the font and shaping caches behind them change even in const methods.
 */
#include "framework/gdi/qt/VectorDC.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QTextLayout>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/gdi/RecordingDC.h"

namespace {

QString ToQString(const CString& text)
{
    return QString::fromUtf16(text.str().data(), static_cast<qsizetype>(text.str().size()));
}

// Music glyph outlines come from one size of the font and are scaled, so
// that a writer keeps one outline a glyph.
constexpr int kOutlineSize = 1000;

} // namespace

int CVectorDC::GetDeviceCaps(int index) const
{
    return VirtualDeviceCaps(index, m_dpi, m_dpi, m_pixels);
}

// The mapping only scales and shifts, so a rectangle stays a rectangle on the device. Rotation
// enters solely through a font's escapement in DoTextOut.
QTransform CVectorDC::ToDevice() const
{
    Transform t = GetTransform();
    return QTransform(t.sx, 0, 0, t.sy, t.dx, t.dy);
}

// No value means that nothing is clipped, which is not the same as an empty rectangle. The clip is
// not mapped, as it is kept in device units.
std::optional<QRectF> CVectorDC::DeviceClip() const
{
    const auto& clip = CurrentState().clip;
    if (!clip) return std::nullopt;
    return QRectF(clip->left, clip->top, clip->Width(), clip->Height());
}

// Difference stands in for the inverting pen modes: over white, a white source gives black, and
// over black it gives white. Modes not listed are drawn as plain copies.
CVectorDC::Blend CVectorDC::PenBlend() const
{
    switch (CurrentState().rop2) {
    case R2_XORPEN:
    case R2_NOTXORPEN:
    case R2_NOT: return Blend::Difference;
    default: return Blend::Normal;
    }
}

// No value means a hollow brush, and callers then write no fill. A solid brush leaves the pattern
// null, which is how a writer tells the two kinds apart.
std::optional<CVectorDC::Fill> CVectorDC::MakeFill(const CBrush& brush) const
{
    QBrush b = QtBrush(brush);
    if (b.style() == Qt::NoBrush) return std::nullopt;
    Fill f;
    f.color = b.color();
    f.winding = CurrentState().fillMode == WINDING;
    if (b.style() == Qt::TexturePattern) {
        f.pattern = b.textureImage();
    } else if (b.style() != Qt::SolidPattern) {
        // The painter's own tile of the hatch, so that its pixels come out alike.
        f.pattern = QImage(8, 8, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels; cleared, the gaps between the hatch lines let the
        // ground show through.
        f.pattern.fill(Qt::transparent);
        QPainter p(&f.pattern);
        p.fillRect(QRect(0, 0, 8, 8), b);
    }
    return f;
}

std::optional<CVectorDC::Stroke> CVectorDC::MakeStroke() const
{
    QPen pen = QtPen(CurrentState().pen);
    if (pen.style() == Qt::NoPen) return std::nullopt;
    // A stroke has a single width, so it grows by the geometric mean of both scales: a pen 3 wide
    // under scales 2 and 8 becomes 3 * 4 = 12. The absolute value keeps the root real when one
    // axis is flipped.
    Transform t = GetTransform();
    Stroke s;
    s.color = pen.color();
    // A cosmetic pen is one device pixel whatever the mapping.
    s.width = pen.isCosmetic() ? 1.0 : pen.widthF() * std::sqrt(std::fabs(t.sx * t.sy));
    s.cap = pen.capStyle();
    s.join = pen.joinStyle();
    // Qt counts dashes in pen widths.
    if (pen.style() != Qt::SolidLine)
        for (qreal d : pen.dashPattern()) s.dashes.push_back(d * s.width);
    return s;
}

// Fill and outline are separate paths because callers give them different geometry; the outline
// goes last and so lies on top. A null brush or null strokePath leaves that part out. For the
// half-pixel shift the width is rounded first: 1.4 counts as 1 and is shifted, 2 is not.
void CVectorDC::FillAndStroke(const QPainterPath& fillPath, const QPainterPath* strokePath, const CBrush* brush)
{
    const QTransform toDevice = ToDevice();
    const Blend blend = PenBlend();
    if (brush)
        if (auto fill = MakeFill(*brush)) WritePath(toDevice.map(fillPath), &*fill, nullptr, blend);
    if (!strokePath) return;
    if (auto stroke = MakeStroke()) {
        QPainterPath device = toDevice.map(*strokePath);
        // Odd device widths sit on pixel centres, as on the painter contexts.
        if (std::lround(stroke->width) % 2 == 1) device.translate(0.5, 0.5);
        WritePath(device, nullptr, &*stroke, blend);
    }
}

void CVectorDC::DoPolyline(const std::vector<CPoint>& pts)
{
    // A single point has no line to draw. With no brush passed below, the path given as the fill
    // is not used.
    if (pts.size() < 2 || CurrentState().pen.IsNull()) return;
    QPainterPath p;
    p.moveTo(pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) p.lineTo(pts[i].x, pts[i].y);
    FillAndStroke(p, &p, nullptr);
}

void CVectorDC::DoPolygon(const std::vector<CPoint>& pts)
{
    if (pts.size() < 2) return;
    QPainterPath p;
    p.setFillRule(CurrentState().fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    p.moveTo(pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) p.lineTo(pts[i].x, pts[i].y);
    // Brings the path back to its first point, which PathText recognizes and ends with a close, so
    // the last corner gets a join instead of two caps.
    p.closeSubpath();
    FillAndStroke(p, &p, &CurrentState().brush);
}

void CVectorDC::DoRectangle(const CRect& r)
{
    if (r.IsRectEmpty()) return;
    // The outline lies inside; right and bottom edges are outside.
    QPainterPath fill, outline;
    // For a rectangle from 0 to 10 at scale 1 the fill spans 0 to 10 and the outline 0 to 9.
    // Shifted by half a pixel, a 1-pixel pen then covers pixels 0 to 9 and stays inside.
    fill.addRect(QRectF(r.left, r.top, r.Width(), r.Height()));
    outline.addRect(QRectF(r.left, r.top, r.Width() - 1, r.Height() - 1));
    FillAndStroke(fill, &outline, &CurrentState().brush);
}

void CVectorDC::DoEllipse(const CRect& r)
{
    if (r.IsRectEmpty()) return;
    QRectF box(r.left, r.top, r.Width() - 1, r.Height() - 1);
    QPainterPath fill, outline;
    // At scale 1 an outline of odd width is shifted by half a pixel later on; the fill is shifted
    // here to stay centred under it.
    fill.addEllipse(box.translated(0.5, 0.5));
    outline.addEllipse(box);
    FillAndStroke(fill, &outline, &CurrentState().brush);
}

// Neither the pen nor its raster mode plays a part here, so the fill does not go through
// FillAndStroke.
void CVectorDC::DoFillRect(const CRect& r, const CBrush& brush)
{
    auto fill = MakeFill(brush);
    if (!fill) return;
    QPainterPath p;
    p.addRect(QRectF(r.left, r.top, r.Width(), r.Height()));
    WritePath(ToDevice().map(p), &*fill, nullptr, Blend::Normal);
}

// Difference with white turns each channel v into 255 - v, 200 into 55, so inverting the same area
// twice restores it.
void CVectorDC::DoInvertRect(const CRect& r)
{
    QPainterPath p;
    p.addRect(QRectF(r.left, r.top, r.Width(), r.Height()));
    const Fill white = Fill::Solid(QColor(Qt::white));
    WritePath(ToDevice().map(p), &white, nullptr, Blend::Difference);
}

void CVectorDC::DoSetPixel(int x, int y, COLORREF c)
{
    QPainterPath p;
    // The square is one logical unit wide: under a scale of 3 it covers 3 by 3 device pixels.
    p.addRect(QRectF(x, y, 1, 1));
    const Fill fill = Fill::Solid(ToQColor(c));
    WritePath(ToDevice().map(p), &fill, nullptr, Blend::Normal);
}

void CVectorDC::DoPath(const CPathData& path, bool fill, bool stroke)
{
    QPainterPath p = QtPath(path, CurrentState().fillMode);
    FillAndStroke(p, stroke && !CurrentState().pen.IsNull() ? &p : nullptr, fill ? &CurrentState().brush : nullptr);
}

// The box is in the coordinates that toDevice maps from, so the ground of rotated text turns with
// it. It must be written before the text, which it would otherwise cover.
void CVectorDC::WriteBackground(const QRectF& box, const QTransform& toDevice)
{
    if (CurrentState().bkMode != OPAQUE) return;
    QPainterPath p;
    p.addRect(box);
    const Fill fill = Fill::Solid(ToQColor(CurrentState().bkColor));
    WritePath(toDevice.map(p), &fill, nullptr, Blend::Normal);
}

// Both ways start from the advance width, as the alignment offset needs it, and then write the
// background before the text.
void CVectorDC::DoTextOut(CPoint ref, const CString& text, const LOGFONT& font)
{
    const QString s = ToQString(text);
    const State& st = CurrentState();
    if (const QRawFont raw = MusicRunFont(font); raw.isValid()) {
        // Placed by the advances of the size drawn, as the painter contexts place them.
        QList<quint32> idx = raw.glyphIndexesForString(s);
        QList<QPointF> adv = raw.advancesForGlyphIndexes(idx);
        double w = 0;
        for (const auto& a : adv) w += a.x();
        const QPointF o = TextAlignmentOffset(st.textAlign, w, raw.ascent(), raw.descent());
        const QTransform toDevice = ToDevice();
        WriteBackground(QRectF(ref.x + o.x(), ref.y + o.y() - raw.ascent(), w, raw.ascent() + raw.descent()), toDevice);
        const QRawFont outline = BravuraRawFont(kOutlineSize);
        if (!outline.isValid()) return;
        // A run at 25 pixels scales the outline by 0.025. Each size thus shares the same outline
        // font, and with it the same GlyphKey for a glyph.
        const double scale = raw.pixelSize() / kOutlineSize;
        std::vector<Glyph> glyphs;
        double x = ref.x + o.x();
        // The painter sets a level baseline on whole device pixels.
        double baseline = ref.y + o.y();
        // A rotated mapping has no level baseline to round, and a zero scale could not be divided
        // by.
        if (toDevice.type() <= QTransform::TxScale && toDevice.m22() != 0) {
            const double y = toDevice.map(QPointF(0, baseline)).y();
            // The correction is found in device pixels and taken back to logical units. With a
            // scale of 0.5, a baseline at 20.6 maps to 10.3; -0.3 / 0.5 moves it by -0.6 to 20,
            // which maps to 10.
            baseline += (std::round(y) - y) / toDevice.m22();
        }
        for (qsizetype i = 0; i < idx.size(); ++i) {
            // Qt applies the left factor first: the outline is scaled, moved to its place on the
            // baseline, then mapped to the device.
            QTransform at = QTransform::fromScale(scale, scale) * QTransform::fromTranslate(x, baseline);
            glyphs.push_back({outline, idx[i], at * toDevice, ToQColor(st.textColor)});
            x += adv[i].x();
        }
        WriteGlyphs(glyphs, QString());
        return;
    }
    const double w = m_fonts.Advance(font, text);
    // The calls around this one ask for the same LOGFONT, so none of them can push the entry
    // behind m and f out of the cache.
    const CQtFontCache::Metrics& m = m_fonts.GetMetrics(font);
    const QFont& f = m_fonts.Get(font);
    const QPointF o = TextAlignmentOffset(st.textAlign, w, m.ascent, m.descent);
    QTransform frame;
    // Escapement counts tenths of a degree anticlockwise, while Qt turns clockwise where y points
    // down: 900 becomes -90 degrees and the text runs upwards.
    if (font.lfEscapement != 0) frame.rotate(-font.lfEscapement / 10.0);
    // Rotation comes first, so the text turns about its reference point; the alignment offset
    // stays in the turned frame.
    frame *= QTransform::fromTranslate(ref.x, ref.y) * ToDevice();
    // The painter sets a level baseline on whole device pixels.
    if (frame.type() <= QTransform::TxScale) {
        const double y = frame.map(QPointF(0, o.y())).y();
        // Added after the mapping, so the shift is already in device pixels and needs no division
        // by the scale as in the music run.
        frame *= QTransform::fromTranslate(0, std::round(y) - y);
    }
    WriteBackground(QRectF(o.x(), o.y() - m.ascent, w, m.ascent + m.descent), frame);
    WriteText(Text{s, f, o, frame, ToQColor(st.textColor)});
}

// Shaping is costly, so results are kept by font and text. The reference is good only until the
// next call, which may clear that font's runs or replace the font.
const CVectorDC::ShapedRun& CVectorDC::Shaped(const Text& text) const
{
    constexpr size_t kFonts = 8, kRuns = 4096;
    ShapedFont* font = nullptr;
    for (ShapedFont& f : m_shaped)
        if (f.font == text.font) font = &f;
    if (!font) {
        if (m_shaped.size() < kFonts) {
            font = &m_shaped.emplace_back(ShapedFont{text.font, {}});
        } else {
            // With all 8 places taken, fonts are replaced in turn, 0 to 7 and round again, however
            // recently each was used.
            font = &m_shaped[m_nextShaped];
            m_nextShaped = (m_nextShaped + 1) % kFonts;
            *font = ShapedFont{text.font, {}};
        }
    }
    if (auto it = font->runs.find(text.text); it != font->runs.end()) return it->second;
    // Cleared before the new run is built, so the run about to be returned is not lost with the
    // others.
    if (font->runs.size() >= kRuns) font->runs.clear();
    ShapedRun run;
    QTextLayout layout(text.text, text.font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        // Only one line is created, so it must be wide enough never to break; what wrapped would
        // be missing.
        line.setLineWidth(1e7);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    if (line.isValid()) {
        run.ascent = line.ascent();
        for (const QGlyphRun& glyphs : layout.glyphRuns()) {
            const QList<quint32> idx = glyphs.glyphIndexes();
            const QList<QPointF> pos = glyphs.positions();
            const QRawFont raw = glyphs.rawFont();
            for (qsizetype i = 0; i < idx.size() && i < pos.size(); ++i) {
                // Each glyph keeps its own raw font, because Qt may take characters the font lacks
                // from another one.
                run.glyphs.emplace_back(raw, idx[i]);
                run.positions.push_back(pos[i]);
            }
        }
    }
    // The lookup above found no such text, so this inserts and returns the stored run.
    return font->runs.emplace(text.text, std::move(run)).first->second;
}

std::vector<CVectorDC::Glyph> CVectorDC::ShapeText(const Text& text) const
{
    const ShapedRun& run = Shaped(text);
    std::vector<Glyph> out;
    out.reserve(run.glyphs.size());
    for (size_t i = 0; i < run.glyphs.size(); ++i) {
        const QPointF& pos = run.positions[i];
        // Positions are counted from the top of the line, while the origin lies on the baseline.
        // With an ascent of 12, a glyph at y 12 lands exactly on the origin's height.
        QTransform at = QTransform::fromTranslate(text.origin.x() + pos.x(), text.origin.y() + pos.y() - run.ascent);
        out.push_back({run.glyphs[i].first, run.glyphs[i].second, at * text.toDevice, text.color});
    }
    return out;
}

// The rectangles are in the text's own frame, not in device units; without underline or strike-out
// there are none.
std::vector<QRectF> CVectorDC::TextLines(const Text& text)
{
    // Where the painter puts them: the underline centred on the whole pixel
    // below the font's offset, the strike-out at its offset.
    std::vector<QRectF> out;
    if (!text.font.underline() && !text.font.strikeOut()) return out;
    QFontMetricsF m(text.font);
    const double w = m.horizontalAdvance(text.text), lw = m.lineWidth();
    const QPointF o = text.origin;
    if (text.font.underline()) out.emplace_back(o.x(), o.y() + std::ceil(m.underlinePos()) + 1 - lw / 2, w, lw);
    // The strike-out position counts upwards from the baseline, hence the minus.
    if (text.font.strikeOut()) out.emplace_back(o.x(), o.y() - m.strikeOutPos() - lw / 2, w, lw);
    return out;
}

void CVectorDC::WriteTextLines(const Text& text)
{
    for (const QRectF& r : TextLines(text)) {
        QPainterPath p;
        p.addRect(r);
        const Fill fill = Fill::Solid(text.color, true);
        // Mapped as a path and not as a rectangle, so that the lines under rotated text turn with
        // it.
        WritePath(text.toDevice.map(p), &fill, nullptr, Blend::Normal);
    }
}

CSize CVectorDC::DoGetTextExtent(const CString& text, const LOGFONT& font) const
{
    // Measured from the cache that DoTextOut places ordinary text with, so layout and drawing use
    // the same fonts.
    return m_fonts.TextExtent(font, text);
}

void CVectorDC::DoGetTextMetrics(const LOGFONT& font, TEXTMETRIC* tm) const
{
    m_fonts.TextMetrics(font, tm);
}

void CVectorDC::DoStretchPixels(const CRect& dst, const CPixelView& pixels, const CRect& src, DWORD rop,
                                std::optional<COLORREF> transparent)
{
    if (pixels.IsEmpty()) return;
    // A copy, because QtPixels normalizes it after mirroring the pixels for a negative width or
    // height.
    CRect d = dst;
    QImage part = QtPixels(pixels, src, transparent, d,
                           ToDevice().mapRect(QRectF(dst.left, dst.top, dst.Width(), dst.Height())).size());
    Blend blend = Blend::Normal;
    // Blend modes stand in for the bitwise operations and agree with them for channels of 0 and
    // 255, as in masks: multiply keeps the ground under white and blackens it under black, lighten
    // does the reverse with white, and difference with 255 inverts.
    switch (rop) {
    case SRCAND: blend = Blend::Multiply; break;
    case SRCPAINT: blend = Blend::Lighten; break;
    case SRCINVERT: blend = Blend::Difference; break;
    case NOTSRCCOPY: part.invertPixels(); break;
    default: break;
    }
    Transform t = GetTransform();
    // mapRect returns a normalized rectangle and so loses a flipped axis; the pixels are mirrored
    // here to keep it.
    if (t.sx < 0 || t.sy < 0) part = part.mirrored(t.sx < 0, t.sy < 0);
    WriteImage(ToDevice().mapRect(QRectF(d.left, d.top, d.Width(), d.Height())), part, blend);
}

// Appends v in fixed notation with at most the given decimals: 12.5 at two decimals stays 12.5,
// not 12.50. It never uses an exponent, and the point does not depend on the locale unless the
// fallback is taken.
void CVectorDC::AppendNumber(std::string& out, double v, int decimals)
{
    // The smallest magnitude each count of decimals shows, computed once:
    // a page writes hundreds of thousands of numbers.
    static const auto kHalfUnit = [] {
        std::array<double, 18> t{};
        // For two decimals this is 0.005: anything smaller rounds to zero.
        for (size_t d = 0; d < t.size(); ++d) t[d] = 0.5 * std::pow(10.0, -static_cast<int>(d));
        return t;
    }();
    const double half = decimals >= 0 && static_cast<size_t>(decimals) < kHalfUnit.size()
                            ? kHalfUnit[static_cast<size_t>(decimals)]
                            : 0.5 * std::pow(10.0, -decimals);
    // Caught before formatting, as -0.004 at two decimals would otherwise come out as -0.
    // Infinities and NaN have no form in the output and are written as 0 too.
    if (!std::isfinite(v) || std::fabs(v) < half) {
        out += '0';
        return;
    }
    // The digits printf's "%.*f" gives (both round the exact binary value),
    // without its locale and format parsing.
    char buf[400];
    // The largest double has 309 digits before the point, so 400 bytes leave room for sign, point
    // and 88 decimals with an ending zero.
    size_t n;
    if (const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
        ec == std::errc()) {
        // to_chars writes no ending zero, so the length has to come from its end pointer.
        n = static_cast<size_t>(end - buf);
    } else {
        std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
        n = std::strlen(buf);
    }
    // No trailing zeros, no bare point.
    if (std::memchr(buf, '.', n)) {
        while (n > 0 && buf[n - 1] == '0') --n;
        // 3.00 has become 3. by now and ends as 3. A number without a point, such as 100, does not
        // get here and keeps its zeros.
        if (n > 0 && buf[n - 1] == '.') --n;
    }
    out.append(buf, n);
}

std::string CVectorDC::Number(double v, int decimals)
{
    std::string s;
    AppendNumber(s, v, decimals);
    return s;
}

// SVG puts the operator before its points, the other syntax puts it after them. A move to 1,2 and
// a line to 3,4 give M1 2L3 4 in SVG, and 1 2 m and 3 4 l on two lines otherwise.
std::string CVectorDC::PathText(const QPainterPath& path, PathSyntax syntax)
{
    const bool svg = syntax == PathSyntax::Svg;
    std::string d;
    auto point = [&](const QPointF& p, char op) {
        if (svg) d += op;
        AppendNumber(d, p.x());
        d += ' ';
        AppendNumber(d, p.y());
        if (!svg) d += ' ';
    };
    QPointF start, at;
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            start = at = e;
            point(e, 'M');
            if (!svg) d += "m\n";
        } else if (e.isLineTo()) {
            at = e;
            point(e, 'L');
            if (!svg) d += "l\n";
        } else if (e.isCurveTo() && i + 2 < n) {
            // Qt stores a curve as three elements: the first control point here, then the second
            // and the end point. Skipping two more keeps them from being read as elements of their
            // own.
            at = path.elementAt(i + 2);
            point(e, 'C');
            point(path.elementAt(i + 1), ' ');
            point(at, ' ');
            if (!svg) d += "c\n";
            i += 2;
        } else {
            // A curve cut short lacks its remaining points, so nothing is written for it.
            continue;
        }
        // i already stands on the last element of a curve, so i + 1 is the start of what follows.
        const bool figureEnds = i + 1 == n || path.elementAt(i + 1).isMoveTo();
        // A figure is closed only where it returns to its start; an open line keeps its two ends,
        // and a lone move gets no close.
        if (figureEnds && !e.isMoveTo() && at == start) d += svg ? "Z" : "h\n";
    }
    return d;
}

// Joins family, style, pixel size and glyph index, so the same glyph at another size has another
// key. The part up to the index is kept for the last font, since runs mostly repeat it; it
// contains slashes, so empty can only mean not yet built.
std::string CVectorDC::GlyphKey(const Glyph& glyph) const
{
    if (m_keyFace.empty() || !(glyph.font == m_keyFont)) {
        m_keyFont = glyph.font;
        m_keyFace = glyph.font.familyName().toStdString() + "/" + glyph.font.styleName().toStdString() + "/" +
                    Number(glyph.font.pixelSize()) + "/";
    }
    return m_keyFace + std::to_string(glyph.index);
}
