/*
 * Writes the drawing that CVectorDC hands over, already in device units or with a transform to
 * them, as SVG text. Elements gather in m_body in drawing order, nested by the groups open at the
 * time, while clip rectangles, pattern tiles and glyph outlines go to m_defs and are referred to
 * by id. Document joins the two without changing either, and Close puts the result in the file
 * once. The file is touched only by Close, which the destructor also calls.
 */
#include "framework/gdi/qt/SvgDC.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Files.h"

#include <QBuffer>
#include <QFontInfo>
#include <cmath>
#include <cstdio>

namespace {

std::string Num(double v)
{
    return CVectorDC::Number(v);
}

// Each component is 0 to 255, so the text is seven characters and with its ending zero fills the 8
// bytes exactly: red 255, green 128, blue 0 gives #ff8000.
std::string Color(const QColor& c)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.red(), c.green(), c.blue());
    return buf;
}

// UTF-8 with the markup characters escaped and what XML cannot hold left out.
std::string Escape(const QString& text)
{
    std::string out;
    // toUcs4 joins surrogate pairs, so a character above 0xFFFF arrives here as one value and is
    // not taken for a surrogate.
    for (char32_t c : text.toUcs4()) {
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE ||
            c == 0xFFFF || c > 0x10FFFF)
            continue;
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        // Quotes are escaped because the result also goes into attribute values, such as the group
        // class and the font family.
        case '"': out += "&quot;"; break;
        default: out += QString::fromUcs4(&c, 1).toStdString(); break;
        }
    }
    return out;
}

// SVG takes the six factors in the order Qt names them, so none is swapped. The shift is in pixels
// and does with the usual decimals.
std::string Matrix(const QTransform& t)
{
    // Glyph outlines are scaled far down: their factors need more decimals.
    auto k = [](double v) { return CVectorDC::Number(v, 6); };
    return "matrix(" + k(t.m11()) + " " + k(t.m12()) + " " + k(t.m21()) + " " + k(t.m22()) + " " + Num(t.dx()) + " " +
           Num(t.dy()) + ")";
}

// Each style starts with a blank, because Element appends it straight after the attributes of a
// tag still open.
std::string BlendStyle(CVectorDC::Blend blend)
{
    switch (blend) {
    // Raster operations draw hard edges on the painter.
    case CVectorDC::Blend::Difference: return " style=\"mix-blend-mode:difference\" shape-rendering=\"crispEdges\"";
    case CVectorDC::Blend::Multiply: return " style=\"mix-blend-mode:multiply\"";
    case CVectorDC::Blend::Lighten: return " style=\"mix-blend-mode:lighten\"";
    default: return "";
    }
}

std::string PngData(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "data:image/png;base64," + png.toBase64().toStdString();
}

} // namespace

CSvgDC::CSvgDC(const std::string& path, int width, int height, int dpi, bool printing)
    : CVectorDC(width, height, dpi, printing), m_path(path)
{
}

CSvgDC::~CSvgDC()
{
    // Does nothing after an earlier Close. The result is lost here, so a caller that must know
    // whether the file was written calls Close itself.
    Close();
}

void CSvgDC::Line(const std::string& text)
{
    // One level more than m_depth, as Document puts the body inside a group of its own: depth 0
    // indents by 2 blanks, depth 2 by 6.
    m_body.append(static_cast<size_t>(m_depth + 1) * 2, ' ');
    m_body += text;
    m_body += '\n';
}

void CSvgDC::BeginGroup(const DrawGroup& group)
{
    Line("<g class=\"" + Escape(QString::fromUtf8(group.kind)) + "\" data-index=\"" + std::to_string(group.index) +
         "\">");
    ++m_depth;
}

void CSvgDC::EndGroup()
{
    // An end without a beginning is ignored; it would otherwise close the group that Document
    // wraps around the body.
    if (m_depth == 0) return;
    // Lowered before the line is written, so that the end tag stands under its start tag.
    --m_depth;
    Line("</g>");
}

// The rectangle's text is the key, so a clip that comes back reuses its definition. Ids follow the
// size of the map: the first rectangle is c1, the next new one c2. Without a clip the result is
// empty, which callers test.
std::string CSvgDC::ClipAttribute()
{
    auto clip = DeviceClip();
    if (!clip) return "";
    const std::string rect = "x=\"" + Num(clip->x()) + "\" y=\"" + Num(clip->y()) + "\" width=\"" + Num(clip->width()) +
                             "\" height=\"" + Num(clip->height()) + "\"";
    auto it = m_clipIds.find(rect);
    if (it == m_clipIds.end()) {
        const std::string id = "c" + std::to_string(m_clipIds.size() + 1);
        m_defs += "<clipPath id=\"" + id + "\"><rect " + rect + "/></clipPath>\n";
        it = m_clipIds.emplace(rect, id).first;
    }
    return " clip-path=\"url(#" + it->second + ")\"";
}

void CSvgDC::Element(const std::string& element, Blend blend, bool transformed)
{
    // element is "<name attributes" without its end.
    const std::string clip = ClipAttribute();
    // A clip-path is measured in the element's own transformed units: on a glyph scaled by 0.02, a
    // clip 100 wide would cover only 2 pixels. The group around it has no transform of its own.
    if (transformed && !clip.empty())
        Line("<g" + clip + BlendStyle(blend) + ">" + element + "/></g>");
    else
        Line(element + clip + BlendStyle(blend) + "/>");
}

std::string CSvgDC::PaintAttributes(const Fill* fill, const Stroke* stroke)
{
    std::string a;
    // SVG fills a shape black when no fill is given, so its absence has to be written.
    if (!fill) {
        a += " fill=\"none\"";
    } else if (!fill->pattern.isNull()) {
        const std::string id = "p" + std::to_string(++m_patterns);
        const std::string w = std::to_string(fill->pattern.width()), h = std::to_string(fill->pattern.height());
        // Tiles keep their pixels, as the painter lays them.
        const std::string tile = "<pattern id=\"" + id + "\" patternUnits=\"userSpaceOnUse\" width=\"" + w +
                                 "\" height=\"" + h + "\"><image width=\"" + w + "\" height=\"" + h +
                                 "\" image-rendering=\"optimizeSpeed\" xlink:href=\"" + PngData(fill->pattern) +
                                 "\"/></pattern>\n";
        m_defs += tile;
        a += " fill=\"url(#" + id + ")\"";
    } else {
        a += " fill=\"" + Color(fill->color) + "\"";
    }
    // Nonzero winding is what SVG assumes, so only the other rule is named.
    if (fill && !fill->winding) a += " fill-rule=\"evenodd\"";
    if (stroke) {
        a += " stroke=\"" + Color(stroke->color) + "\" stroke-width=\"" + Num(stroke->width) + "\"";
        a += stroke->cap == Qt::FlatCap     ? " stroke-linecap=\"butt\""
             : stroke->cap == Qt::SquareCap ? " stroke-linecap=\"square\""
                                            : " stroke-linecap=\"round\"";
        // The miter limit is written out because SVG would otherwise take 4.
        a += stroke->join == Qt::MiterJoin   ? " stroke-linejoin=\"miter\" stroke-miterlimit=\"2\""
             : stroke->join == Qt::BevelJoin ? " stroke-linejoin=\"bevel\""
                                             : " stroke-linejoin=\"round\"";
        // The lengths are already in device pixels, as MakeStroke multiplied them by the width; a
        // solid line has none.
        if (!stroke->dashes.isEmpty()) {
            std::string dashes;
            for (qreal d : stroke->dashes) dashes += (dashes.empty() ? "" : " ") + Num(d);
            a += " stroke-dasharray=\"" + dashes + "\"";
        }
    }
    return a;
}

void CSvgDC::WritePath(const QPainterPath& path, const Fill* fill, const Stroke* stroke, Blend blend)
{
    const std::string d = CVectorDC::PathText(path, CVectorDC::PathSyntax::Svg);
    // Leaves before PaintAttributes, so an empty path adds no tile to the definitions.
    if (d.empty()) return;
    Element("<path d=\"" + d + "\"" + PaintAttributes(fill, stroke), blend, false);
}

// The first use of a glyph defines its outline in the units of its font; this and later uses only
// place that outline. Since the music font comes at a single outline size, a note head drawn at
// several sizes is still defined once.
void CSvgDC::WriteGlyphs(const std::vector<Glyph>& glyphs, const QString& text)
{
    (void)text;
    for (const Glyph& g : glyphs) {
        const std::string key = GlyphKey(g);
        auto it = m_glyphIds.find(key);
        if (it == m_glyphIds.end()) {
            const std::string id = "g" + std::to_string(m_glyphIds.size() + 1);
            m_defs +=
                "<path id=\"" + id + "\" d=\"" + PathText(g.font.pathForGlyph(g.index), PathSyntax::Svg) + "\"/>\n";
            it = m_glyphIds.emplace(key, id).first;
        }
        Element("<use xlink:href=\"#" + it->second + "\" transform=\"" + Matrix(g.placement) + "\" fill=\"" +
                    Color(g.color) + "\"",
                Blend::Normal, true);
    }
}

void CSvgDC::WriteText(const Text& text)
{
    if (text.text.isEmpty()) return;
    const QFont& f = text.font;
    std::string a = "<text x=\"" + Num(text.origin.x()) + "\" y=\"" + Num(text.origin.y()) + "\"";
    // Origin and font size are in the text's own frame; the transform takes both to device pixels,
    // rotation included.
    if (!text.toDevice.isIdentity()) a += " transform=\"" + Matrix(text.toDevice) + "\"";
    // QFontInfo gives the family Qt really found, which can differ from the one asked for.
    a += " font-family=\"" + Escape(QFontInfo(f).family()) + "\" font-size=\"" + Num(f.pixelSize()) + "\"";
    if (f.weight() != QFont::Normal) a += " font-weight=\"" + std::to_string(static_cast<int>(f.weight())) + "\"";
    if (f.italic()) a += " font-style=\"italic\"";
    // A stretch of 0 means none was asked for, and 100 is the normal width.
    if (f.stretch() > 0 && f.stretch() != 100) a += " font-stretch=\"" + std::to_string(f.stretch()) + "%\"";
    // Without xml:space, leading and repeated blanks would be collapsed and the text would shift.
    a += " fill=\"" + Color(text.color) + "\" xml:space=\"preserve\"";
    const std::string clip = ClipAttribute();
    const std::string element = a + ">" + Escape(text.text) + "</text>";
    // The text may carry a transform, so its clip sits on a group around it, for the same reason
    // as in Element.
    Line(clip.empty() ? element : "<g" + clip + ">" + element + "</g>");
    // Drawn as the painter draws them, not as a viewer's font says.
    WriteTextLines(text);
}

void CSvgDC::WriteImage(const QRectF& rect, const QImage& image, Blend blend)
{
    if (image.isNull()) return;
    // The picture is stretched to the rectangle even where their proportions differ, as a
    // stretched blit is.
    Element("<image x=\"" + Num(rect.x()) + "\" y=\"" + Num(rect.y()) + "\" width=\"" + Num(rect.width()) +
                "\" height=\"" + Num(rect.height()) + "\" preserveAspectRatio=\"none\" xlink:href=\"" + PngData(image) +
                "\"",
            blend, false);
}

std::string CSvgDC::Document() const
{
    const CSize px = Pixels();
    // Millimetres per pixel: at 96 dpi a width of 960 pixels comes out as 254 mm. The viewBox
    // stays in pixels, so the body needs no scaling. The lower bound of 1 avoids a division by
    // zero.
    const double mm = 25.4 / std::max(1, Dpi());
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                      "version=\"1.1\" width=\"" +
                      Num(px.cx * mm) + "mm\" height=\"" + Num(px.cy * mm) + "mm\" viewBox=\"0 0 " +
                      std::to_string(px.cx) + " " + std::to_string(px.cy) + "\">\n";
    if (!m_defs.empty()) doc += "<defs>\n" + m_defs + "</defs>\n";
    doc += "<g class=\"drawing\">\n" + m_body;
    // Groups still open are closed in the returned text only, so drawing can go on afterwards. At
    // depth 2 the end tags are indented by 4 and then 2 blanks, like their start tags.
    for (int i = m_depth; i > 0; --i) doc += std::string(static_cast<size_t>(i) * 2, ' ') + "</g>\n";
    doc += "</g>\n</svg>\n";
    return doc;
}

bool CSvgDC::Close()
{
    // Later calls return false even when the first one wrote the file. The flag is set before
    // writing, so a failed write is not tried again by the destructor.
    if (m_closed) return false;
    m_closed = true;
    const std::string doc = Document();
    try {
        WriteFileAtomically(m_path, doc.data(), doc.size());
    } catch (const CFileException&) {
        return false;
    }
    return true;
}
