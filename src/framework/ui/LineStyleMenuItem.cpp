/*
 * Draws a menu entry as text beside a bar of a given thickness and passes clicks on to a separate
 * command action. The item builds a sample widget whenever createWidget is called, and that widget
 * reads the enabled and checked state from the command at each paint. A click goes from the widget
 * to the item, whose triggered signal then triggers the command.
 */
#include "framework/ui/LineStyleMenuItem.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionMenuItem>
#include <QWidget>

namespace {

class LineSample : public QWidget {
public:
    LineSample(QAction* command, const QString& text, int thickness, QWidgetAction* item, QWidget* parent)
        : QWidget(parent), m_command(command), m_text(text), m_thickness(thickness), m_item(item)
    {
        setMouseTracking(true);
        setAccessibleName(text);
        setFixedSize(CLineStyleMenuItem::ItemSize(fontMetrics(), thickness));
        // Repaints when the command is checked, unchecked, enabled or disabled, since the widget
        // keeps no copy of that state.
        connect(command, &QAction::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect r = rect().adjusted(1, 1, -1, -1);
        const bool lit = underMouse() && m_command->isEnabled();
        p.fillRect(r, palette().color(lit ? QPalette::Highlight : QPalette::Window));
        p.setPen(palette().color(lit ? QPalette::HighlightedText : QPalette::WindowText));
        const int textWidth = 4 * fontMetrics().averageCharWidth();
        p.drawText(QRect(r.left() + 5, r.top(), textWidth, r.height()), Qt::AlignVCenter | Qt::TextSingleLine, m_text);
        const int left = r.left() + 5 + textWidth + 5;
        // With a widget 78 by 20, characters 7 wide and thickness 3, the bar starts at x 39, is 32
        // wide and covers rows 8 to 10.
        const QRect line(left, r.center().y() - m_thickness / 2, r.right() - 5 - left, m_thickness);
        p.fillRect(line, palette().color(QPalette::WindowText));
        // Checked: pressed in; pointed at: raised.
        const QColor shadow = palette().color(QPalette::Dark), light = palette().color(QPalette::Light);
        if (m_command->isChecked() || lit) {
            const bool sunken = m_command->isChecked();
            p.setPen(sunken ? shadow : light);
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(sunken ? light : shadow);
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
        }
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // A release after dragging off the widget, or on a disabled command, runs nothing and
        // leaves the menu open.
        if (!rect().contains(e->position().toPoint()) || !m_command->isEnabled()) return;
        // The menu closes as for any of its items, then the command runs.
        m_item->activate(QAction::Trigger);
        // Goes up the whole parent chain, so menus that enclose this one close too.
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* menu = qobject_cast<QMenu*>(w)) menu->close();
    }

private:
    QAction* m_command;
    QString m_text;
    int m_thickness;
    QWidgetAction* m_item;
};

} // namespace

CLineStyleMenuItem::CLineStyleMenuItem(QAction* command, const QString& text, int thickness, QObject* parent)
    : QWidgetAction(parent), m_command(command), m_thickness(std::max(1, thickness))
{
    setText(text);
    connect(this, &QAction::triggered, command, &QAction::trigger);
}

QSize CLineStyleMenuItem::ItemSize(const QFontMetrics& menuFont, int thickness)
{
    // A font 16 high averaging 7 a character gives 78 by 20 for thickness 3; from thickness 17 on
    // the line sets the height.
    return QSize(4 * menuFont.averageCharWidth() + 50, std::max(thickness, menuFont.height()) + 4);
}

QWidget* CLineStyleMenuItem::createWidget(QWidget* parent)
{
    return new LineSample(m_command, text(), m_thickness, this, parent);
}
