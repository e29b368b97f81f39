#pragma once
// Toolbar buttons drawn in the music fonts: a label whose text is drawn in
// a font named by its face, and a glyph button that shows one character of
// the tablature-flags or the notation font with the name of its ornament as
// its tooltip.
#include "framework/gdi/GlyphService.h"

#include <QString>
#include <QToolButton>

class CToolbarLabel : public QToolButton {
public:
    // "DizeroVe" when no face is given.
    explicit CToolbarLabel(const QString& face = "DizeroVe", QWidget* parent = nullptr);
    const QString& Face() const { return m_face; }
    void SetFace(const QString& face);

protected:
    void paintEvent(QPaintEvent* e) override;
    // What the label draws: the button's text by default.
    virtual QString Label() const { return text(); }
    // The frame round the button after its label.
    virtual void DrawFrame(QPainter& p, const QRect& r);

private:
    QString m_face;
};

class CNotationGlyphButton : public CToolbarLabel {
public:
    explicit CNotationGlyphButton(QWidget* parent = nullptr);
    // selector 0 draws in "CorvinTabFlags", any other in "CorvinNotation",
    // whatever face the button was made with.
    void SetGlyph(int selector, int code);
    int Selector() const { return m_selector; }
    int GlyphCode() const { return m_code; }
    // Its place among the palette's glyph buttons: the ornament it stands for.
    void SetPosition(int position) { m_position = position; }
    // The ornament's name at the button's place; beyond the names, the
    // command's own tooltip.
    QString ToolTipText() const;

protected:
    bool event(QEvent* e) override;
    QString Label() const override;
    void DrawFrame(QPainter& p, const QRect& r) override;

private:
    int m_selector = 0;
    int m_code = 0;
    int m_position = -1;
};
