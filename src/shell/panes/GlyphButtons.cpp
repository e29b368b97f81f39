/*
 * Paints toolbar buttons whose text is set in one of the music fonts. The paint event takes its
 * text from the virtual Label(), draws it as sign icons when the face is a music font or as plain
 * text when it is not, and leaves the border to the virtual DrawFrame(). The glyph button fits
 * into those two hooks: SetGlyph() stores a character code and its face, Label() turns the code
 * into one character, and the tooltip is looked up from the button's position.
 */
#include "shell/panes/GlyphButtons.h"

#include "framework/core/CString.h"
#include "framework/ui/QtStrings.h"
#include "model/ornaments/OrnamentTable.h"
#include "shell/panes/MusicSignIcon.h"

#include <QAction>
#include <QHelpEvent>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QToolTip>

#include <algorithm>
#include <optional>
#include <qdrawutil.h>

namespace {

// The sunken or raised frame of a checked or highlighted item.
void ShadeFrame(QPainter& p, const QRect& r, const QPalette& palette, bool sunken)
{
    qDrawShadeRect(&p, r, palette, sunken, 1);
}

} // namespace

CToolbarLabel::CToolbarLabel(const QString& face, QWidget* parent) : QToolButton(parent), m_face(face)
{
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void CToolbarLabel::SetFace(const QString& face)
{
    m_face = face;
    update();
}

void CToolbarLabel::paintEvent(QPaintEvent* e)
{
    const QString label = Label();
    // Nothing to draw in the font yet: the button as the command shows it.
    if (label.isEmpty()) {
        // DrawFrame() is not reached on this path, so the border here is the one the widget style
        // paints.
        QToolButton::paintEvent(e);
        return;
    }
    QPainter p(this);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    const bool hot = isEnabled() && (underMouse() || isDown());
    p.fillRect(inner, palette().color(hot ? QPalette::Highlight : QPalette::Button));
    const QRect text = inner.adjusted(5, 0, -5, 0);
    const std::optional<MusicFont> music = MusicFontFromFace(ToCString(m_face));
    if (music) {
        // Each character is a sign of the music font, side by side.
        const int size = std::min(text.height(), text.width() / std::max<int>(1, label.size()));
        // The signs form one centred row. With a text area 40 wide and 20 high, three characters
        // get size min(20, 13) = 13, and the row starts 19 pixels left of the centre.
        int x = text.center().x() - size * static_cast<int>(label.size()) / 2;
        for (const QChar c : label) {
            const QIcon sign = MusicCodeIcon(*music, c.unicode(), size);
            if (!sign.isNull())
                sign.paint(&p, QRect(x, text.center().y() - size / 2, size, size), Qt::AlignCenter,
                           isEnabled() ? QIcon::Normal : QIcon::Disabled);
            // A character without an icon still takes up its cell, so the signs after it keep
            // their places.
            x += size;
        }
    } else {
        p.setFont(QFont(m_face));
        p.setPen(palette().color(isEnabled() ? QPalette::ButtonText : QPalette::PlaceholderText));
        p.drawText(text, Qt::AlignCenter | Qt::TextSingleLine, label);
    }
    DrawFrame(p, rect());
}

void CToolbarLabel::DrawFrame(QPainter& p, const QRect& r)
{
    const bool checked = isChecked();
    const QColor topLeft = checked ? QColor(250, 150, 150) : QColor(180, 180, 200);
    const QColor bottomRight = checked ? QColor(230, 150, 150) : QColor(200, 180, 180);
    const QRect& f = r;
    p.setPen(topLeft);
    p.drawLine(f.topLeft(), f.topRight());
    p.drawLine(f.topLeft(), f.bottomLeft());
    p.setPen(bottomRight);
    p.drawLine(f.bottomLeft(), f.bottomRight());
    p.drawLine(f.topRight(), f.bottomRight());
}

CNotationGlyphButton::CNotationGlyphButton(QWidget* parent) : CToolbarLabel("CorvinTabFlags", parent) {}

void CNotationGlyphButton::SetGlyph(int selector, int code)
{
    m_selector = selector;
    m_code = code;
    // Must come after the code is stored: SetFace() requests the repaint even when the face stays
    // the same, and so covers a change of code alone.
    SetFace(selector ? "CorvinNotation" : "CorvinTabFlags");
}

QString CNotationGlyphButton::Label() const
{
    // A code of 0 or below gives an empty label, which sends the paint event to the ordinary
    // button drawing.
    return m_code > 0 ? QString(QChar(static_cast<char16_t>(m_code))) : QString();
}

QString CNotationGlyphButton::ToolTipText() const
{
    // The starting position -1 fails this range check, so an unplaced button falls through to its
    // action's tooltip.
    if (m_position >= 0 && m_position < kOrnamentTypes) return QString::fromUtf8(GetOrnamentType(m_position).name);
    return defaultAction() ? defaultAction()->toolTip() : toolTip();
}

bool CNotationGlyphButton::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), ToolTipText(), this);
        // Reporting the event as handled keeps QToolButton from showing its own tooltip text
        // instead.
        return true;
    }
    return CToolbarLabel::event(e);
}

void CNotationGlyphButton::DrawFrame(QPainter& p, const QRect& r)
{
    // As a line-style item: sunken when checked, raised when highlighted.
    if (isChecked())
        ShadeFrame(p, r, palette(), true);
    else if (isEnabled() && underMouse())
        ShadeFrame(p, r, palette(), false);
}
