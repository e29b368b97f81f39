/*
 * Draws small square icons into transparent pixmaps: a music sign from raw font glyphs, a program
 * font's character through a drawing context, or a few letters of text. Both music paths take the
 * ink box for an em of 100, let FittingEm choose the em for the square, and draw with the box's
 * centre on the square's centre. A sign that cannot be found gives a null icon, which a caller can
 * test to show a label instead.
 */
#include "shell/panes/MusicSignIcon.h"

#include "framework/gdi/qt/QtDC.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPixmap>
#include <QRawFont>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMargin = 2;

QPixmap BlankPixmap(int size)
{
    QPixmap pm(size, size);
    // A new pixmap's pixels are undefined until they are filled.
    pm.fill(Qt::transparent);
    return pm;
}

// Pixel size of the em that fits a sign of the given ink box (at an em of
// 100) into the square; small signs (dots, noteheads) are not blown up
// past twice the square.
int FittingEm(double width, double height, int size)
{
    const double room = size - 2 * kMargin;
    const double extent = std::max({width, height, 1.0});
    // At size 24 the room is 20: ink of 40 by 100 gives an em of 20, while a dot of 20 by 20 would
    // give 100 and is held at 48. The 1.0 in extent keeps an empty box from dividing by zero. The
    // size must be at least 2, or the limits of clamp cross.
    return std::clamp(static_cast<int>(room * 100 / extent), 4, size * 2);
}

} // namespace

char32_t SmuflCodepoint(const std::string& name)
{
    static const std::string prefix = "smufl:";
    if (name.rfind(prefix, 0) != 0) return 0;
    try {
        // "smufl:E050" leaves "E050", read as 0xE050. stoul throws when no hex digit follows the
        // prefix or the number overflows, and both end as 0.
        return static_cast<char32_t>(std::stoul(name.substr(prefix.size()), nullptr, 16));
    } catch (const std::exception&) {
        return 0;
    }
}

QIcon MusicSignIcon(char32_t codepoint, int size)
{
    EnsureQtDrawing();
    const QString text = QString::fromUcs4(&codepoint, 1);
    const QRawFont measure = BravuraRawFont(100);
    if (!measure.isValid()) return {};
    const QList<quint32> probe = measure.glyphIndexesForString(text);
    // Glyph index 0 is a font's missing-glyph box, so it counts as not found.
    if (probe.size() != 1 || probe.front() == 0) return {};
    const QRectF ink100 = measure.boundingRect(probe.front());
    const QRawFont raw = BravuraRawFont(FittingEm(ink100.width(), ink100.height(), size));
    if (!raw.isValid()) return {};
    const quint32 glyph = raw.glyphIndexesForString(text).front();
    // The first box belongs to the em of 100; centring needs the box at the em really drawn.
    const QRectF ink = raw.boundingRect(glyph);
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes({glyph});
    run.setPositions({QPointF(0, 0)});
    QPixmap pm = BlankPixmap(size);
    QPainter painter(&pm);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    // The ink's centre on the square's centre.
    painter.drawGlyphRun(QPointF(size / 2.0 - ink.center().x(), size / 2.0 - ink.center().y()), run);
    painter.end();
    return QIcon(pm);
}

QIcon MusicCodeIcon(MusicFont font, int code, int size)
{
    const GlyphInfo* g = GlyphService::Instance().Find(font, code);
    if (!g) return {};
    if (g->kind == GlyphInfo::Kind::Smufl) return MusicSignIcon(g->codepoint, size);
    // Outlines and characters of our own go through the drawing context,
    // placed by the box the glyph table gives in staff spaces.
    EnsureQtDrawing();
    const double width = g->right - g->left, height = g->top - g->bottom;
    // A box 2 spaces wide and high counts as 50 by 50, so size 24 gives an em of 40 and a space of
    // 10 pixels.
    const int em = FittingEm(width * 25, height * 25, size); // a staff space is a quarter em
    const double space = em / 4.0;
    QPixmap pm = BlankPixmap(size);
    QPainter painter(&pm);
    painter.setRenderHint(QPainter::Antialiasing);
    CPainterDC dc(&painter, 96, 96, false, pm.size());
    LOGFONT lf;
    lf.lfFaceName = CString(MusicFontFace(font));
    lf.lfHeight = -em;
    dc.SelectObject(CFont(lf));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetTextAlign(TA_BASELINE | TA_LEFT);
    const int x = static_cast<int>(std::lround(size / 2.0 - (g->left + width / 2) * space));
    // The table measures upwards from the baseline but pixels count downwards, hence the plus here
    // against the minus for x.
    const int baseline = static_cast<int>(std::lround(size / 2.0 + (g->bottom + height / 2) * space));
    dc.TextOut(x, baseline, CString(static_cast<char16_t>(code)));
    painter.end();
    return QIcon(pm);
}

QString ShortLabel(const QString& name)
{
    const QStringList words = name.simplified().split(' ', Qt::SkipEmptyParts);
    if (words.isEmpty()) return {};
    if (words.size() == 1) return words.front().left(3);
    QString label;
    for (qsizetype i = 0; i < words.size() && label.size() < 3; ++i) label += words[i].front();
    return label;
}

QIcon LabelIcon(const QString& label, int size)
{
    QPixmap pm = BlankPixmap(size);
    QPainter painter(&pm);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = painter.font();
    // Size 24 gives 9 pixels, which leaves room for three bold letters.
    font.setPixelSize(std::max(6, size * 2 / 5));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(pm.rect(), Qt::AlignCenter | Qt::TextSingleLine, label);
    painter.end();
    return QIcon(pm);
}

QIcon CommandIcon(const std::string& name)
{
    if (name.empty()) return {};
    // A malformed "smufl:" name yields 0 and so is looked up as a theme icon.
    if (const char32_t cp = SmuflCodepoint(name)) return MusicSignIcon(cp);
    return QIcon::fromTheme(QString::fromStdString(name));
}
