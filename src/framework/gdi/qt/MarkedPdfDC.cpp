/*
 * Builds a PDF in memory and writes it to disk when closed. Drawing calls append operators to the
 * content of the current page, while glyphs, images and patterns become numbered objects that the
 * content refers to by name. Marked-content groups wrap the drawing and are carried over page
 * breaks. Large streams are compressed on other threads, each holding a reserved object number
 * until its result is collected. Close ends the last page, writes the fonts, waits for the
 * compression and only then lays out the file, since byte offsets need every object's final text.
 */
#include "framework/gdi/qt/MarkedPdfDC.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Files.h"

#include <cmath>
#include <cstdio>

namespace {

std::string Num(double v)
{
    return CVectorDC::Number(v);
}

// Factors of a transform: glyph outlines are scaled far down.
std::string Factor(double v)
{
    return CVectorDC::Number(v, 6);
}

void AppendRgb(std::string& out, const QColor& c)
{
    CVectorDC::AppendNumber(out, c.redF(), 4);
    out += ' ';
    CVectorDC::AppendNumber(out, c.greenF(), 4);
    out += ' ';
    CVectorDC::AppendNumber(out, c.blueF(), 4);
}

std::string Rgb(const QColor& c)
{
    std::string out;
    AppendRgb(out, c);
    return out;
}

// A transform's matrix as an operand list: "a b c d e f".
void AppendMatrix(std::string& out, const QTransform& t)
{
    // The four factors get six decimals because a rounding error in them is multiplied by the
    // glyph's coordinates; the offsets are used as they are and take the default precision.
    for (double f : {t.m11(), t.m12(), t.m21(), t.m22()}) {
        CVectorDC::AppendNumber(out, f, 6);
        out += ' ';
    }
    CVectorDC::AppendNumber(out, t.dx());
    out += ' ';
    CVectorDC::AppendNumber(out, t.dy());
}

// A PDF name: what is not a plain letter, digit or mark is written #xx.
std::string Name(const char* text)
{
    // Works byte by byte, so a space becomes #20 and a UTF-8 character one escape per byte. Null
    // or empty text gives /group, as a bare slash would be an empty name.
    std::string out = "/";
    for (const char* p = text; p && *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
            c == '.') {
            out += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "#%02X", c);
            out += buf;
        }
    }
    return out.size() > 1 ? out : "/group";
}

// A text string of UTF-16 with its byte-order mark, in hexadecimal.
std::string TextString(const QString& text)
{
    // Each QChar is one UTF-16 unit, so a character beyond the basic plane comes out as its two
    // surrogates. The letter A gives <FEFF0041>.
    std::string out = "<FEFF";
    char buf[8];
    for (QChar c : text) {
        std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(c.unicode()));
        out += buf;
    }
    return out + ">";
}

std::string Ref(int object)
{
    return std::to_string(object) + " 0 R";
}

} // namespace

// Sets aside objects 1 to 4 for the catalog, the page tree, the shared resources and the document
// information, which Close fills in. Pages refer to 2 and 3 by number long before that. With no
// content yet, NewPage here only starts the first page.
CMarkedPdfDC::CMarkedPdfDC(const std::string& path, int width, int height, int dpi)
    : CVectorDC(width, height, dpi, true), m_path(path), m_objects(4)
{
    NewPage();
}

// Writes the file if the caller has not closed it. The result is lost here, so a caller that must
// know of a failure has to call Close itself.
CMarkedPdfDC::~CMarkedPdfDC()
{
    Close();
}

// Returns the object's number, which counts from 1: object n lives at index n - 1. Numbers are
// never reused and objects never removed, so references already written stay right.
int CMarkedPdfDC::AddObject(std::string body)
{
    m_objects.push_back(std::move(body));
    return static_cast<int>(m_objects.size());
}

namespace {

// Streams this long are packed beside the drawing: a page's content takes
// most of the time the file takes to write.
constexpr qsizetype kPackApart = 16 * 1024;
// Pages packed at once: the drawing goes on meanwhile.
constexpr size_t kPackingAtOnce = 8;

QByteArray Packed(const QByteArray& data)
{
    // qCompress puts the length before the zlib stream that Flate decodes.
    return qCompress(data, 9).mid(4);
}

// The length counts the packed bytes alone, not the line break before endstream.
std::string StreamObject(const std::string& dictionary, const QByteArray& packed)
{
    return "<<" + dictionary + " /Filter /FlateDecode /Length " + std::to_string(packed.size()) + ">>\nstream\n" +
           packed.toStdString() + "\nendstream";
}

} // namespace

// Returns the stream's number at once, though the object behind it may stay empty until its
// compression is collected.
int CMarkedPdfDC::AddStream(const std::string& dictionary, const QByteArray& data)
{
    if (data.size() < kPackApart) return AddObject(StreamObject(dictionary, Packed(data)));
    // The number is reserved before the work starts, so the order in which threads finish has no
    // effect on numbering.
    const int object = AddObject(std::string());
    // With eight streams under way, waits for the oldest before starting another, which bounds the
    // threads and the buffers held.
    if (m_packing.size() >= kPackingAtOnce) {
        FinishPacking(m_packing.front());
        m_packing.pop_front();
    }
    std::future<QByteArray> packed;
    try {
        // The lambda holds its own QByteArray, which shares the bytes by reference count, so the
        // caller's may go away meanwhile.
        packed = std::async(std::launch::async, [data] { return Packed(data); });
    } catch (const std::system_error&) {
        // No thread to be had: packed here.
        m_objects[static_cast<size_t>(object) - 1] = StreamObject(dictionary, Packed(data));
        return object;
    }
    m_packing.push_back({object, dictionary, std::move(packed)});
    return object;
}

void CMarkedPdfDC::FinishPacking(Packing& p)
{
    // Blocks until the thread is done and rethrows what it threw. A future yields its value once,
    // so an entry must leave the queue after this.
    m_objects[static_cast<size_t>(p.object) - 1] = StreamObject(p.dictionary, p.packed.get());
}

void CMarkedPdfDC::FinishAllPacking()
{
    for (Packing& p : m_packing) FinishPacking(p);
    m_packing.clear();
}

// Written as, for example, /note <</Kind /note /Index 3>> BDC. Leaves m_open alone, so NewPage can
// use it to begin groups again that are still on the list.
void CMarkedPdfDC::OpenGroup(const DrawGroup& group)
{
    const std::string kind = Name(group.kind);
    m_content += kind + " <</Kind " + kind + " /Index " + std::to_string(group.index) + ">> BDC\n";
}

void CMarkedPdfDC::BeginGroup(const DrawGroup& group)
{
    m_open.push_back(group);
    OpenGroup(group);
}

void CMarkedPdfDC::EndGroup()
{
    // An end without a beginning is ignored; a stray EMC would upset the nesting of the page.
    if (m_open.empty()) return;
    m_open.pop_back();
    m_content += "EMC\n";
}

// Turns the collected content into a stream and a page object. It leaves m_open as it is, for
// NewPage to reopen the same groups.
void CMarkedPdfDC::FinishPage()
{
    // A marked-content sequence stays within its page: open groups end here
    // and begin again on the next page.
    for (size_t i = 0; i < m_open.size(); ++i) m_content += "EMC\n";
    const int contents = AddStream("", QByteArray::fromStdString(m_content));
    // Points per device pixel, with the resolution held to at least 1 to avoid dividing by zero.
    // At 144 dpi k is 0.5, so 1000 pixels make 500 points.
    const double k = 72.0 / std::max(1, Dpi());
    m_pages.push_back(AddObject("<</Type /Page /Parent 2 0 R /MediaBox [0 0 " + Num(Pixels().cx * k) + " " +
                                Num(Pixels().cy * k) + "] /Resources 3 0 R /Contents " + Ref(contents) + ">>"));
    m_content.clear();
}

bool CMarkedPdfDC::NewPage()
{
    if (m_closed) return false;
    // Content is empty only during construction. Later it holds at least the transform below, so a
    // page left blank is still written.
    if (!m_content.empty()) FinishPage();
    // Device pixels with y growing down, as the drawing code sees them.
    const double k = 72.0 / std::max(1, Dpi());
    // PDF space grows upward from the bottom left. At 144 dpi and 1000 pixels high this is 0.5 0 0
    // -0.5 0 500: pixel row 0 lands at 500 points, the top, and row 1000 at 0.
    m_content = Factor(k) + " 0 0 " + Factor(-k) + " 0 " + Num(Pixels().cy * k) + " cm\n";
    for (const DrawGroup& g : m_open) OpenGroup(g);
    return true;
}

// Saves the graphics state, then sets the clip and blend mode inside it. Each caller must write
// the matching Q, or clip and blend would leak into later drawing. The GS names are defined in the
// resources that Close writes.
void CMarkedPdfDC::Begin(Blend blend)
{
    m_content += "q\n";
    if (auto clip = DeviceClip())
        m_content +=
            Num(clip->x()) + " " + Num(clip->y()) + " " + Num(clip->width()) + " " + Num(clip->height()) + " re W n\n";
    switch (blend) {
    case Blend::Difference: m_content += "/GSd gs\n"; break;
    case Blend::Multiply: m_content += "/GSm gs\n"; break;
    case Blend::Lighten: m_content += "/GSl gs\n"; break;
    default: break;
    }
}

// Returns the operators that select the fill and writes none of them itself. For a pattern it also
// adds the image and the tiling pattern as objects.
std::string CMarkedPdfDC::FillColour(const Fill& fill)
{
    if (fill.pattern.isNull()) return Rgb(fill.color) + " rg\n";
    // Tiles are laid in the page's own space: give them the device's. They
    // keep their pixels, as the painter lays them.
    const double k = 72.0 / std::max(1, Dpi());
    const std::string matrix = "[" + Factor(k) + " 0 0 " + Factor(-k) + " 0 " + Num(Pixels().cy * k) + "]";
    const int w = fill.pattern.width(), h = fill.pattern.height();
    const std::string image = AddImage(fill.pattern, false);
    // An image fills the unit square with its top at y = 1. For a tile 8 high the matrix sends y =
    // 1 to 0 and y = 0 to 8, which puts the top row first where y grows down.
    const std::string tile =
        std::to_string(w) + " 0 0 " + std::to_string(-h) + " 0 " + std::to_string(h) + " cm /" + image + " Do\n";
    const std::string resources = "<</XObject <</" + image + " " + Ref(m_xobjects[image]) + ">>>>";
    // The steps equal the box, so the tiles meet without gaps or overlap.
    const int pattern =
        AddStream(" /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 " + std::to_string(w) + " " +
                      std::to_string(h) + "] /XStep " + std::to_string(w) + " /YStep " + std::to_string(h) +
                      " /Matrix " + matrix + " /Resources " + resources,
                  QByteArray::fromStdString(tile));
    const std::string name = "P" + std::to_string(m_patterns.size());
    m_patterns[name] = pattern;
    return "/Pattern cs /" + name + " scn\n";
}

// Writes one path with a fill, a stroke or both in a single paint operator. An empty path, or
// neither of the two, writes nothing.
void CMarkedPdfDC::WritePath(const QPainterPath& path, const Fill* fill, const Stroke* stroke, Blend blend)
{
    const std::string d = PathText(path, PathSyntax::Pdf);
    if (d.empty() || (!fill && !stroke)) return;
    const std::string colour = fill ? FillColour(*fill) : "";
    Begin(blend);
    m_content += colour;
    if (stroke) {
        AppendRgb(m_content, stroke->color);
        m_content += " RG ";
        AppendNumber(m_content, stroke->width);
        m_content += " w ";
        m_content += stroke->cap == Qt::FlatCap ? "0 J " : stroke->cap == Qt::SquareCap ? "2 J " : "1 J ";
        // The miter limit goes with the miter join alone, as the other joins do not use it.
        m_content += stroke->join == Qt::MiterJoin ? "0 j 2 M " : stroke->join == Qt::BevelJoin ? "2 j " : "1 j ";
        if (!stroke->dashes.isEmpty()) {
            m_content += "[";
            for (qreal v : stroke->dashes) m_content += Num(v) + " ";
            m_content += "] 0 d";
        }
        m_content += "\n";
    }
    m_content += d;
    // The star forms fill by the even-odd rule, the plain ones by non-zero winding. A stroke on
    // its own has no such choice.
    const bool evenOdd = fill && !fill->winding;
    m_content += fill && stroke ? (evenOdd ? "B*" : "B") : fill ? (evenOdd ? "f*" : "f") : "S";
    m_content += "\nQ\n";
}

// Draws glyphs as shapes. Each different glyph is stored once as a form and then placed by its
// matrix, so a repeat costs one short line. A non-empty text wraps the run, so that readers
// extract it instead of shapes.
void CMarkedPdfDC::WriteGlyphs(const std::vector<Glyph>& glyphs, const QString& text)
{
    if (!text.isEmpty()) m_content += "/Span <</ActualText " + TextString(text) + ">> BDC\n";
    for (const Glyph& g : glyphs) {
        const std::string key = GlyphKey(g);
        auto it = m_glyphs.find(key);
        if (it == m_glyphs.end()) {
            const QPainterPath outline = g.font.pathForGlyph(g.index);
            // The box clips the form, so a unit is added on each side to keep rounding from
            // cutting the outline's edge.
            const QRectF box = outline.boundingRect().adjusted(-1, -1, 1, 1);
            const std::string name = "G" + std::to_string(m_glyphs.size());
            // Glyph outlines fill by the non-zero rule, as fonts draw them.
            const int form =
                AddStream(" /Type /XObject /Subtype /Form /BBox [" + Num(box.left()) + " " + Num(box.top()) + " " +
                              Num(box.right()) + " " + Num(box.bottom()) + "] /Resources <<>>",
                          QByteArray::fromStdString(PathText(outline, PathSyntax::Pdf) + "f\n"));
            m_xobjects[name] = form;
            it = m_glyphs.emplace(key, name).first;
        }
        const std::string& name = it->second;
        const QTransform& t = g.placement;
        // Saving the state for each glyph keeps its matrix from piling up on the next one's.
        Begin(Blend::Normal);
        // Straight into the content: a page draws thousands of glyphs.
        AppendRgb(m_content, g.color);
        m_content += " rg ";
        AppendMatrix(m_content, t);
        m_content += " cm /";
        m_content += name;
        m_content += " Do\nQ\n";
    }
    if (!text.isEmpty()) m_content += "EMC\n";
}

// Gives the font index and code under which a glyph is shown as text, adding it on first use.
// Results are kept by glyph key, so font and code never change once handed out.
std::pair<size_t, int> CMarkedPdfDC::TextGlyph(const Glyph& g, const QString& text)
{
    const std::string key = GlyphKey(g);
    if (auto it = m_textGlyphs.find(key); it != m_textGlyphs.end()) return it->second;
    const std::string face =
        g.font.familyName().toStdString() + "/" + g.font.styleName().toStdString() + "/" + Number(g.font.pixelSize());
    size_t font = m_fonts.size();
    // A code is one byte, so a font takes 256 glyphs. The 257th glyph of a face finds no font with
    // room, font stays at the list's size, and a further font of the same face is opened.
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i].face == face && m_fonts[i].procs.size() < 256) font = i;
    if (font == m_fonts.size()) {
        // The placeholder reserves a number; WriteFonts replaces it once all glyphs are known.
        m_fonts.push_back({face, AddObject("null"), {}, {}, {}, {}});
    }
    // Glyph space rises upward, as readers of the text expect.
    const QPainterPath outline = QTransform::fromScale(1, -1).map(g.font.pathForGlyph(g.index));
    const QRectF box = outline.boundingRect();
    const double advance = g.font.advancesForGlyphIndexes(QList<quint32>{g.index}).value(0).x();
    // The d1 operator gives the advance and box and makes the glyph a plain shape, so it takes the
    // colour current where the text is shown.
    const int proc =
        AddStream("", QByteArray::fromStdString(Num(advance) + " 0 " + Num(box.left()) + " " + Num(box.top()) + " " +
                                                Num(box.right()) + " " + Num(box.bottom()) + " d1\n" +
                                                PathText(outline, PathSyntax::Pdf) + "f\n"));
    // The character the glyph stands for, where the face maps one to it.
    QString unicode;
    // Looks for a character of the text that the font alone turns into this very glyph. A ligature
    // matches none and keeps an empty string, which WriteText reads as unmapped.
    for (char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        const QList<quint32> idx = g.font.glyphIndexesForString(one);
        if (idx.size() == 1 && idx[0] == g.index) {
            unicode = one;
            break;
        }
    }
    TextFont& f = m_fonts[font];
    f.procs.push_back(proc);
    f.widths.push_back(advance);
    f.unicode.push_back(unicode);
    // Readers size the text's boxes by the font's box.
    f.box = f.box.isNull() ? box : f.box.united(box);
    const std::pair<size_t, int> at{font, static_cast<int>(f.procs.size()) - 1};
    m_textGlyphs.emplace(key, at);
    return at;
}

// Draws text that can be selected and searched. All glyphs are looked up first, because whether
// the run needs a replacement text must be known before its first operator is written.
void CMarkedPdfDC::WriteText(const Text& text)
{
    const std::vector<Glyph> glyphs = ShapeText(text);
    if (!glyphs.empty()) {
        std::vector<std::pair<size_t, int>> codes;
        bool mapped = true;
        for (const Glyph& g : glyphs) {
            codes.push_back(TextGlyph(g, text.text));
            mapped = mapped && !m_fonts[codes.back().first].unicode[static_cast<size_t>(codes.back().second)].isEmpty();
        }
        // Glyphs that each map back to a character are read as they stand, box
        // by box; a run with any other (a ligature) says what it shows.
        if (!mapped) m_content += "/Span <</ActualText " + TextString(text.text) + ">> BDC\n";
        Begin(Blend::Normal);
        AppendRgb(m_content, text.color);
        m_content += " rg BT\n";
        for (size_t i = 0; i < glyphs.size(); ++i) {
            const Glyph& g = glyphs[i];
            const auto [font, code] = codes[i];
            // The stored outlines were flipped to rise upward. Flipping again before the placement
            // cancels that, so the glyph stands upright in a space where y grows down.
            const QTransform t = QTransform::fromScale(1, -1) * g.placement;
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", code);
            m_content += "/F" + std::to_string(font) + " 1 Tf ";
            AppendMatrix(m_content, t);
            m_content += " Tm ";
            m_content += hex;
            m_content += " Tj\n";
        }
        // Closes in the reverse of the opening order: text object, saved state, then the marked
        // run if one was begun.
        m_content += mapped ? "ET\nQ\n" : "ET\nQ\nEMC\n";
    }
    WriteTextLines(text);
}

// Completes each font object reserved by TextGlyph, with its glyph procedures, widths and a map
// from codes back to characters. It must run after the last text is drawn, since glyphs added
// later would be missing.
void CMarkedPdfDC::WriteFonts()
{
    for (const TextFont& f : m_fonts) {
        std::string procs, names, widths, map;
        int entries = 0;
        std::string block;
        for (size_t i = 0; i < f.procs.size(); ++i) {
            procs += "/g" + std::to_string(i) + " " + Ref(f.procs[i]) + " ";
            names += "/g" + std::to_string(i) + " ";
            widths += Num(f.widths[i]) + " ";
            // Unmapped glyphs keep their code and width but get no line in the map.
            if (f.unicode[i].isEmpty()) continue;
            char code[8];
            // A font holds at most 256 codes.
            std::snprintf(code, sizeof code, "<%02X>", static_cast<unsigned>(i & 0xFF));
            const std::string u = TextString(f.unicode[i]);
            // Drops the leading <FEFF, as map entries carry no byte-order mark: <FEFF0041> becomes
            // <0041>.
            block += std::string(code) + " <" + u.substr(5);
            block += "\n";
            // A map lists at most a hundred characters a block.
            if (++entries % 100 == 0) {
                map += "100 beginbfchar\n" + block + "endbfchar\n";
                block.clear();
            }
        }
        // The rest after the full blocks. With 130 mapped glyphs the loop wrote a block of 100 and
        // this writes 30; with exactly 100 nothing is left.
        if (entries % 100) map += std::to_string(entries % 100) + " beginbfchar\n" + block + "endbfchar\n";
        const int cmap =
            AddStream("", QByteArray::fromStdString(
                              "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                              "/CIDSystemInfo <</Registry (Adobe) /Ordering (UCS) /Supplement 0>> def\n"
                              "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                              "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n" +
                              map + "endcmap\nCMapName currentdict /CIDInit exch defineresource pop\nend\nend\n"));
        // The identity matrix makes glyph units equal text units, which is why WriteText selects
        // the fonts at size 1.
        m_objects[f.object - 1] = "<</Type /Font /Subtype /Type3 /FontBBox [" + Num(f.box.left()) + " " +
                                  Num(f.box.top()) + " " + Num(f.box.right()) + " " + Num(f.box.bottom()) +
                                  "] /FontMatrix [1 0 0 1 0 0] /CharProcs <<" + procs +
                                  ">> /Encoding <</Type /Encoding /Differences [0 " + names +
                                  "]>> /FirstChar 0 /LastChar " + std::to_string(f.procs.size() - 1) + " /Widths [" +
                                  widths + "] /ToUnicode " + Ref(cmap) + " /Resources <<>>>>";
    }
}

// Stores an image as an object and returns its resource name. Colour and opacity go into separate
// streams, and the opacity mask is left out when every pixel is opaque.
std::string CMarkedPdfDC::AddImage(const QImage& image, bool smooth)
{
    // One known layout, with colours not multiplied by alpha, whatever the image came in.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const int w = argb.width(), h = argb.height();
    QByteArray rgb, alpha;
    rgb.reserve(w * h * 3);
    alpha.reserve(w * h);
    bool transparent = false;
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            rgb.append(static_cast<char>(qRed(line[x])));
            rgb.append(static_cast<char>(qGreen(line[x])));
            rgb.append(static_cast<char>(qBlue(line[x])));
            alpha.append(static_cast<char>(qAlpha(line[x])));
            transparent = transparent || qAlpha(line[x]) != 255;
        }
    }
    const std::string size = " /Width " + std::to_string(w) + " /Height " + std::to_string(h) + " /BitsPerComponent 8" +
                             (smooth ? " /Interpolate true" : "");
    std::string mask;
    if (transparent)
        mask = " /SMask " + Ref(AddStream(" /Type /XObject /Subtype /Image /ColorSpace /DeviceGray" + size, alpha));
    const int object = AddStream(" /Type /XObject /Subtype /Image /ColorSpace /DeviceRGB" + size + mask, rgb);
    // Glyph forms share this map under names in G. As entries are only added, its size gives a
    // number no earlier image has.
    const std::string name = "Im" + std::to_string(m_xobjects.size());
    m_xobjects[name] = object;
    return name;
}

void CMarkedPdfDC::WriteImage(const QRectF& rect, const QImage& image, Blend blend)
{
    if (image.isNull() || rect.isEmpty()) return;
    // Viewers enlarge pixels as they please; the painter smooths them. An
    // enlarged image goes in at the size drawn, within reason.
    const QSize drawn(static_cast<int>(std::lround(rect.width())), static_cast<int>(std::lround(rect.height())));
    // A 100 by 100 image drawn at 300 by 300 is stored at 300 by 300. Drawn 5000 wide it passes
    // the limit, is stored at its own size and left to the viewer to smooth.
    const bool enlarged = drawn.width() > image.width() || drawn.height() > image.height();
    const std::string name = AddImage(enlarged && drawn.width() <= 4096 && drawn.height() <= 4096
                                          ? image.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                          : image,
                                      true);
    Begin(blend);
    // For a rectangle at (10, 20) sized 100 by 50 this is 100 0 0 -50 10 70: the image's top edge
    // lands at y = 20 and its bottom at 70.
    m_content += Num(rect.width()) + " 0 0 " + Num(-rect.height()) + " " + Num(rect.x()) + " " +
                 Num(rect.y() + rect.height()) + " cm /" + name + " Do\nQ\n";
}

// Finishes the document and writes it. Returns false when already closed or when writing fails,
// the latter with the reason in m_error.
bool CMarkedPdfDC::Close()
{
    if (m_closed) return false;
    FinishPage();
    // Set before the write, so a failed write is not tried again by a second call or the
    // destructor.
    m_closed = true;
    // Fonts come before the wait because their maps are streams too and may go to a thread. After
    // both steps no object is still empty.
    WriteFonts();
    FinishAllPacking();
    std::string kids, xobjects, patterns, fonts;
    for (size_t i = 0; i < m_fonts.size(); ++i) fonts += "/F" + std::to_string(i) + " " + Ref(m_fonts[i].object) + " ";
    for (int p : m_pages) kids += Ref(p) + " ";
    for (const auto& [name, object] : m_xobjects) xobjects += "/" + name + " " + Ref(object) + " ";
    for (const auto& [name, object] : m_patterns) patterns += "/" + name + " " + Ref(object) + " ";
    m_objects[0] = "<</Type /Catalog /Pages 2 0 R>>";
    m_objects[1] = "<</Type /Pages /Kids [" + kids + "] /Count " + std::to_string(m_pages.size()) + ">>";
    // All pages share this one resource dictionary, so names of images, patterns and fonts must be
    // unique across the document.
    m_objects[2] =
        "<</ProcSet [/PDF /Text /ImageB /ImageC] /ExtGState <</GSd <</BM /Difference>> /GSm <</BM /Multiply>> "
        "/GSl <</BM /Lighten>>>> /XObject <<" +
        xobjects + ">> /Pattern <<" + patterns + ">> /Font <<" + fonts + ">>>>";
    m_objects[3] = "<</Producer (CorvinTab) /Creator (CorvinTab)>>";

    // The second line holds bytes above 127, which tell tools that the file is binary.
    std::string file = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < m_objects.size(); ++i) {
        // Taken just before the object is appended, so it is the byte where the object's number
        // begins. Nothing may be inserted ahead of it afterwards.
        offsets.push_back(file.size());
        file += std::to_string(i + 1) + " 0 obj\n" + m_objects[i] + "\nendobj\n";
    }
    const size_t xref = file.size();
    file += "xref\n0 " + std::to_string(m_objects.size() + 1) + "\n0000000000 65535 f \n";
    char buf[32];
    for (size_t off : offsets) {
        // Each entry must be exactly 20 bytes, as readers jump to them by number; the space before
        // the line break makes up the last one.
        std::snprintf(buf, sizeof buf, "%010zu 00000 n \n", off);
        file += buf;
    }
    file += "trailer\n<</Size " + std::to_string(m_objects.size() + 1) + " /Root 1 0 R /Info 4 0 R>>\nstartxref\n" +
            std::to_string(xref) + "\n%%EOF\n";
    try {
        WriteFileAtomically(m_path, file.data(), file.size());
    } catch (const CFileException& e) {
        m_error = FileErrorReason(e);
        return false;
    }
    return true;
}
