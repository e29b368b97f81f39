#pragma once
// A menu item that shows a sample line of its thickness beside its text;
// it runs and shows the state of the command action it stands for.
#include <QWidgetAction>

class CLineStyleMenuItem : public QWidgetAction {
public:
    // thickness in pixels, 1 at least.
    CLineStyleMenuItem(QAction* command, const QString& text, int thickness, QObject* parent);
    int Thickness() const { return m_thickness; }
    // Width: four average characters of the menu's font for the text, and 50
    // pixels; height: the thicker of the line and the text, and 4 pixels.
    static QSize ItemSize(const QFontMetrics& menuFont, int thickness);

protected:
    QWidget* createWidget(QWidget* parent) override;

private:
    QAction* m_command;
    int m_thickness;
};
