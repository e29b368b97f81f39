/*
 * Turns a QTextDocument into RTF text in two passes over its frames. The header has to list fonts
 * and colours before the text that refers to them, so the first pass gathers both into vectors and
 * the second writes paragraphs, tables, links and pictures with indexes into those vectors. Run
 * fixes the order: collect, add fallback fonts, write the header, then write the body. Output
 * grows in one string, and text passes through EscapeRtfText, which keeps the result plain ASCII.
 */
#include "framework/richtext/RtfWriter.h"

#include "framework/richtext/RtfUnits.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <cmath>
#include <vector>

namespace richtext {

std::string EscapeRtfText(const QString& text)
{
    std::string out;
    out.reserve(text.size());
    for (QChar qc : text) {
        char16_t c = qc.unicode();
        switch (c) {
        case '\\': out += "\\\\"; continue;
        case '{': out += "\\{"; continue;
        case '}': out += "\\}"; continue;
        case '\t': out += "\\tab "; continue;
        case '\n':
        case 0x2028: out += "\\line "; continue;
        case 0x2029: out += "\\par "; continue;
        case 0x00A0: out += "\\~"; continue;
        case 0x00AD: out += "\\-"; continue;
        case 0x2011: out += "\\_"; continue;
        default: break;
        }
        // Tab and newline have been handled by the switch; the remaining control characters have
        // no RTF form here and are dropped.
        if (c < 0x20) continue;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            int n = c > 32767 ? static_cast<int>(c) - 65536 : static_cast<int>(c);
            out += "\\u" + std::to_string(n) + "\\'3f";
        }
    }
    return out;
}

namespace {

class Writer {
public:
    explicit Writer(const QTextDocument& doc) : doc_(doc) {}
    std::string Run();

private:
    void CollectFrame(QTextFrame* frame);
    void CollectBlock(const QTextBlock& b);
    void CollectFormat(const QTextCharFormat& f);
    int FontIndex(const QString& face) const;
    int ColorIndex(const QColor& c) const;

    void WriteFrame(QTextFrame* frame, bool inTable);
    void WriteTable(QTextTable* table);
    void WriteBlock(const QTextBlock& b, bool inTable, bool last);
    void WriteRun(const QTextCharFormat& f, const QString& text);
    void WritePicture(const QTextImageFormat& f);
    std::string CharControls(const QTextCharFormat& f) const;

    const QTextDocument& doc_;
    std::string out_;
    // The position in this vector is the number used with \f, so entries may be appended but not
    // reordered once collecting has begun.
    std::vector<QString> fonts_;
    // The number used with \cf and \highlight is the position here plus one, because entry 0 of
    // the written table is the empty automatic colour.
    std::vector<QColor> colors_;
    bool needSymbol_ = false;
    // Stays -1 unless the document has a disc list.
    int symbolFont_ = -1;
};

QString Face(const QTextCharFormat& f)
{
    QStringList fam = f.fontFamilies().toStringList();
    return fam.isEmpty() ? QString() : fam.first();
}

// The brush tests must match those in CharControls: a colour written there but not collected here
// would come out as index -1.
void Writer::CollectFormat(const QTextCharFormat& f)
{
    QString face = Face(f);
    if (!face.isEmpty() && FontIndex(face) < 0) fonts_.push_back(face);
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush &&
        ColorIndex(f.foreground().color()) < 0)
        colors_.push_back(f.foreground().color());
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush &&
        ColorIndex(f.background().color()) < 0)
        colors_.push_back(f.background().color());
}

void Writer::CollectBlock(const QTextBlock& b)
{
    // The block's own format is needed too, since WriteBlock uses it for a paragraph without text.
    CollectFormat(b.charFormat());
    if (b.textList() && b.textList()->format().style() == QTextListFormat::ListDisc) needSymbol_ = true;
    for (auto it = b.begin(); !it.atEnd(); ++it) CollectFormat(it.fragment().charFormat());
}

void Writer::CollectFrame(QTextFrame* frame)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame())
            CollectFrame(child);
        else
            CollectBlock(it.currentBlock());
    }
}

int Writer::FontIndex(const QString& face) const
{
    for (size_t k = 0; k < fonts_.size(); ++k)
        if (fonts_[k] == face) return static_cast<int>(k);
    return -1;
}

// Compares rgb(), which leaves out alpha, so colours differing only in transparency share one
// entry. The result is 1-based, or -1 when the colour is not in the table.
int Writer::ColorIndex(const QColor& c) const
{
    for (size_t k = 0; k < colors_.size(); ++k)
        if (colors_[k].rgb() == c.rgb()) return static_cast<int>(k) + 1;
    return -1;
}

// Starts with \plain so that nothing carries over from earlier text, and therefore only attributes
// that are switched on need writing. A format without a known face falls back to font 0.
std::string Writer::CharControls(const QTextCharFormat& f) const
{
    std::string s = "\\plain";
    int fi = FontIndex(Face(f));
    s += "\\f" + std::to_string(fi < 0 ? 0 : fi);
    double pt = f.fontPointSize();
    // \fs counts half points: 10.5 pt gives 21. A format without a point size gets 24, which is 12
    // pt.
    int half = pt > 0 ? static_cast<int>(std::lround(pt * 2)) : 24;
    s += "\\fs" + std::to_string(half);
    if (f.fontWeight() >= QFont::DemiBold) s += "\\b";
    if (f.fontItalic()) s += "\\i";
    if (f.fontUnderline()) s += "\\ul";
    if (f.fontStrikeOut()) s += "\\strike";
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        s += "\\cf" + std::to_string(ColorIndex(f.foreground().color()));
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        s += "\\highlight" + std::to_string(ColorIndex(f.background().color()));
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) s += "\\super";
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) s += "\\sub";
    return s;
}

std::string Writer::Run()
{
    CollectFrame(doc_.rootFrame());
    // Done before Symbol is added, so that font 0, the fallback of CharControls, is the default
    // font when no format names a face.
    if (fonts_.empty()) fonts_.push_back(doc_.defaultFont().family());
    if (needSymbol_) {
        symbolFont_ = FontIndex(QStringLiteral("Symbol"));
        if (symbolFont_ < 0) {
            fonts_.push_back(QStringLiteral("Symbol"));
            symbolFont_ = static_cast<int>(fonts_.size()) - 1;
        }
    }
    out_ = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
    for (size_t k = 0; k < fonts_.size(); ++k) {
        bool symbol = static_cast<int>(k) == symbolFont_;
        out_ += "{\\f" + std::to_string(k) + (symbol ? "\\ftech\\fcharset2 " : "\\fnil\\fcharset0 ");
        QString face = fonts_[k];
        // A semicolon ends a font table entry, so one inside the name would cut it short.
        face.remove(QLatin1Char(';'));
        out_ += EscapeRtfText(face) + ";}";
    }
    out_ += "}\n{\\colortbl ;";
    for (const QColor& c : colors_)
        out_ += "\\red" + std::to_string(c.red()) + "\\green" + std::to_string(c.green()) + "\\blue" +
                std::to_string(c.blue()) + ";";
    out_ += "}\n";
    WriteFrame(doc_.rootFrame(), false);
    out_ += "}\n";
    return out_;
}

void Writer::WriteFrame(QTextFrame* frame, bool inTable)
{
    auto it = frame->begin();
    while (!it.atEnd()) {
        QTextFrame* child = it.currentFrame();
        QTextBlock block = it.currentBlock();
        // Advanced before writing, so that atEnd() below tells whether the block just taken is the
        // last one.
        ++it;
        if (child) {
            if (auto* table = qobject_cast<QTextTable*>(child); table && !inTable)
                WriteTable(table);
            else
                WriteFrame(child, inTable); // nested frames are written flat
        } else {
            WriteBlock(block, inTable, it.atEnd());
        }
    }
}

// \cellx gives the right edge of a cell, not its width, so the widths are summed. Three columns
// without fixed widths get 3000 twips each and edges at 3000, 6000 and 9000; a fixed width of 100
// px counts as 1500. The minimum of 15 twips, one pixel, keeps the edges strictly increasing.
void Writer::WriteTable(QTextTable* table)
{
    QTextTableFormat tf = table->format();
    if (tf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) out_ += "\\page\n";
    QList<QTextLength> widths = tf.columnWidthConstraints();
    const int cols = table->columns();
    std::vector<int> cellx;
    int x = 0;
    for (int c = 0; c < cols; ++c) {
        int w = 9000 / std::max(cols, 1);
        if (c < widths.size() && widths[c].type() == QTextLength::FixedLength) w = PxToTwips(widths[c].rawValue());
        x += std::max(w, 15);
        cellx.push_back(x);
    }
    for (int r = 0; r < table->rows(); ++r) {
        // \trowd clears the row definition, so the cell edges are repeated for each row.
        out_ += "\\trowd\\trgaph108";
        for (int v : cellx) out_ += "\\cellx" + std::to_string(v);
        out_ += "\n";
        for (int c = 0; c < cols; ++c) {
            QTextTableCell cell = table->cellAt(r, c);
            // cellAt returns the spanning cell for every position it covers, with its own top-left
            // row and column. Its content is written there once; the other positions get an empty
            // cell so that the number of \cell matches the number of \cellx.
            if (cell.row() != r || cell.column() != c) {
                out_ += "\\pard\\intbl\\cell\n"; // covered by a spanning cell
                continue;
            }
            for (auto it = cell.begin(); !it.atEnd();) {
                QTextFrame* child = it.currentFrame();
                QTextBlock block = it.currentBlock();
                ++it;
                if (child)
                    WriteFrame(child, true);
                else
                    WriteBlock(block, true, it.atEnd());
            }
            out_ += "\\cell\n";
        }
        out_ += "\\row\n";
    }
}

// \pard resets the paragraph properties, so values that are zero can be left out. The last block
// gets no \par: in a cell the \cell that follows ends the paragraph, and at the end of the
// document another \par would add an empty one.
void Writer::WriteBlock(const QTextBlock& b, bool inTable, bool last)
{
    QTextBlockFormat bf = b.blockFormat();
    if (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) out_ += "\\page\n";
    out_ += "\\pard";
    if (inTable) out_ += "\\intbl";
    Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        out_ += "\\qc";
    else if (a & Qt::AlignRight)
        out_ += "\\qr";
    else if (a & Qt::AlignJustify)
        out_ += "\\qj";
    else
        out_ += "\\ql";
    // Lengths come in layout pixels: a left margin of 48 px becomes \li720.
    auto twips = [&](const char* word, qreal px) {
        int t = PxToTwips(px);
        if (t != 0) out_ += std::string("\\") + word + std::to_string(t);
    };
    twips("li", bf.leftMargin());
    twips("ri", bf.rightMargin());
    twips("fi", bf.textIndent());
    twips("sb", bf.topMargin());
    twips("sa", bf.bottomMargin());
    // The word for the tab's kind has to precede its \tx; a left tab has no such word.
    for (const QTextOption::Tab& t : bf.tabPositions()) {
        if (t.type == QTextOption::RightTab)
            out_ += "\\tqr";
        else if (t.type == QTextOption::CenterTab)
            out_ += "\\tqc";
        else if (t.type == QTextOption::DelimiterTab)
            out_ += "\\tqdec";
        out_ += "\\tx" + std::to_string(PxToTwips(t.position));
    }
    if (QTextList* list = b.textList()) {
        // Both forms: the text for readers without lists, and the definition.
        if (list->format().style() == QTextListFormat::ListDecimal) {
            // itemNumber counts from 0, so the third item is written as "3.".
            out_ += "{\\pntext " + std::to_string(list->itemNumber(b) + 1) +
                    ".\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart1\\pnindent0{\\pntxta .}}";
        } else {
            std::string f = std::to_string(symbolFont_ < 0 ? 0 : symbolFont_);
            out_ += "{\\pntext\\f" + f + "\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf" + f + "\\pnindent0{\\pntxtb\\'B7}}";
        }
    }
    // An empty paragraph keeps the size of its mark.
    if (b.length() <= 1) out_ += CharControls(b.charFormat()) + " ";

    QString href;
    bool inField = false;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        QTextFragment frag = it.fragment();
        QTextCharFormat f = frag.charFormat();
        QString h = f.isAnchor() ? f.anchorHref() : QString();
        // Neighbouring fragments with the same target, such as a link that is partly bold, share
        // one field. When the target changes, the open field is closed first, so two adjacent
        // links become two fields.
        if (inField && h != href) {
            out_ += "}}";
            inField = false;
        }
        if (!h.isEmpty() && !inField) {
            QString url = h;
            // The target stands in quotes inside the field instruction, where a bare quote would
            // end it early.
            url.replace(QLatin1Char('"'), QLatin1String("%22"));
            out_ += "{\\field{\\*\\fldinst HYPERLINK \"" + EscapeRtfText(url) + "\"}{\\fldrslt ";
            inField = true;
            href = h;
        }
        if (f.isImageFormat()) {
            // Equal images side by side can form one fragment, whose length is then the number of
            // pictures.
            for (int k = 0; k < frag.length(); ++k) WritePicture(f.toImageFormat());
        } else {
            WriteRun(f, frag.text());
        }
    }
    // A link that reaches the end of the block is still open here; both its groups must be closed
    // to keep the braces balanced.
    if (inField) out_ += "}}";
    if (!last || inTable) out_ += last ? "\n" : "\\par\n";
}

// Each run is a group of its own, so its formatting ends with it. The space after the controls is
// needed: without it, text starting with a digit would run into the number of the last control
// word.
void Writer::WriteRun(const QTextCharFormat& f, const QString& text)
{
    QString t = text;
    t.remove(QChar::ObjectReplacementCharacter);
    if (t.isEmpty()) return;
    out_ += "{" + CharControls(f) + " " + EscapeRtfText(t) + "}";
}

// The image is looked up among the document's resources by name, as a QImage or else a QPixmap; if
// neither gives an image, nothing is written.
void Writer::WritePicture(const QTextImageFormat& f)
{
    QVariant res = doc_.resource(QTextDocument::ImageResource, QUrl(f.name()));
    QImage img;
    if (res.canConvert<QImage>()) img = res.value<QImage>();
    if (img.isNull() && res.canConvert<QPixmap>()) img = res.value<QPixmap>().toImage();
    if (img.isNull()) return;
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    qreal w = f.width() > 0 ? f.width() : img.width();
    qreal h = f.height() > 0 ? f.height() : img.height();
    // \picw and \pich hold the image's own pixels, the goals its displayed size in twips: a 200 by
    // 100 image shown at 100 by 50 gets goals of 1500 and 750. The newline ends the last number,
    // which would otherwise absorb the first hex digits.
    out_ += "{\\pict\\pngblip\\picw" + std::to_string(img.width()) + "\\pich" + std::to_string(img.height()) +
            "\\picwgoal" + std::to_string(PxToTwips(w)) + "\\pichgoal" + std::to_string(PxToTwips(h)) + "\n";
    static const char* kHex = "0123456789abcdef";
    // Two hex digits per byte, high half first, with a line break after every 64 bytes.
    for (qsizetype k = 0; k < png.size(); ++k) {
        unsigned char c = static_cast<unsigned char>(png[k]);
        out_ += kHex[c >> 4];
        out_ += kHex[c & 15];
        if (k % 64 == 63) out_ += "\n";
    }
    out_ += "}";
}

} // namespace

// A new Writer per call, since Run adds to the collected tables and is meant to run once on each.
std::string WriteRtf(const QTextDocument& doc)
{
    return Writer(doc).Run();
}

} // namespace richtext
