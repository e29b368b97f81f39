#pragma once
// A user's input into the controls of a dialog, found by accessible name:
// keys into edits, spin boxes, sliders and lists, clicks on buttons.
#include "support/ModalDialogs.h"
#include "view/ui/ChordCharts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace input {

inline void Press(QWidget& dialog, const QString& button)
{
    auto* b = modal::Control<QAbstractButton>(dialog, button);
    if (b) QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, 4));
}

// A check box or radio button, toggled with the space bar.
inline void Toggle(QWidget& dialog, const QString& box)
{
    auto* b = modal::Control<QAbstractButton>(dialog, box);
    if (!b) return;
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Space);
}

inline void Type(QWidget& dialog, const QString& name, const QString& text)
{
    QWidget* w = FindControlWidget(&dialog, name, "QWidget");
    EXPECT_NE(w, nullptr) << "no control named " << name.toStdString();
    if (!w) return;
    QWidget* target = w;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) target = spin->findChild<QLineEdit*>();
    target->setFocus();
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_Delete);
    QTest::keyClicks(target, text);
}

// Moves a slider with the keyboard from its start to value.
inline void Slide(QWidget& dialog, const QString& name, int value)
{
    auto* s = modal::Control<QSlider>(dialog, name);
    if (!s) return;
    s->setFocus();
    QTest::keyClick(s, Qt::Key_Home);
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Up})
        for (int guard = 0; s->value() < value && guard < 1000; ++guard) {
            const int before = s->value();
            QTest::keyClick(s, key);
            if (s->value() == before) break;
        }
    EXPECT_EQ(s->value(), value) << name.toStdString();
}

// Chooses an item of a list by its text with the arrow keys.
inline void Choose(QWidget& dialog, const QString& name, const QString& item)
{
    auto* c = modal::Control<QComboBox>(dialog, name);
    if (!c) return;
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Home);
    for (int guard = 0; c->currentText() != item && guard < c->count(); ++guard) QTest::keyClick(c, Qt::Key_Down);
    EXPECT_EQ(c->currentText(), item) << name.toStdString();
}

inline int SpinValue(QWidget& dialog, const QString& name)
{
    auto* s = modal::Control<QSpinBox>(dialog, name);
    return s ? s->value() : -9999;
}

inline int SliderValue(QWidget& dialog, const QString& name)
{
    auto* s = modal::Control<QSlider>(dialog, name);
    return s ? s->value() : -9999;
}

inline QString Shown(QWidget& dialog, const QString& name)
{
    if (auto* e = FindControl<QLineEdit>(&dialog, name)) return e->text();
    if (auto* e = FindControl<QPlainTextEdit>(&dialog, name)) return e->toPlainText();
    if (auto* c = FindControl<QComboBox>(&dialog, name)) return c->currentText();
    ADD_FAILURE() << "no text control named " << name.toStdString();
    return {};
}

inline bool Checked(QWidget& dialog, const QString& name)
{
    auto* b = modal::Control<QAbstractButton>(dialog, name);
    return b && b->isChecked();
}

// The cell of the dialog's glyph chart that shows code, clicked.
inline void ClickGlyph(QWidget& dialog, unsigned code)
{
    // The chart has no meta-object of its own: findChild would take any frame.
    CStaticGlyphChart* chart = nullptr;
    for (QFrame* f : dialog.findChildren<QFrame*>())
        if (!chart) chart = dynamic_cast<CStaticGlyphChart*>(f);
    ASSERT_NE(chart, nullptr);
    const std::vector<unsigned>& glyphs = chart->Glyphs();
    const auto at = std::find(glyphs.begin(), glyphs.end(), code);
    ASSERT_NE(at, glyphs.end()) << code;
    const int cell = static_cast<int>(at - glyphs.begin());
    const CSize size = chart->CellSize();
    QTest::mouseClick(
        chart, Qt::LeftButton, Qt::NoModifier,
        QPoint((cell % chart->Columns()) * size.cx + size.cx / 2, (cell / chart->Columns()) * size.cy + size.cy / 2));
}

} // namespace input
