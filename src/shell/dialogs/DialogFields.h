#pragma once
// The controls the editing dialogs are made of, each on a form row named by
// its caption: a slider with a read-only edit that shows its value, a spin
// box (an edit with its spin button) and a drop-down list.
#include "framework/core/CString.h"

#include <QString>
#include <QStringList>
#include <Qt>

class QComboBox;
class QFormLayout;
class QLineEdit;
class QSlider;
class QSpinBox;
class QWidget;

namespace dialogfields {

struct ShownSlider {
    QSlider* slider = nullptr;
    QLineEdit* shown = nullptr; // named "<caption> value"
    QWidget* label = nullptr;   // the row's caption
    int shift = 0;              // shown = position + shift
    int Value() const;          // position + shift
    void SetValue(int value) const;
};

// caption ends in ':' as the row's label does; the slider takes the caption
// without it as its name.
ShownSlider AddSlider(QFormLayout* form, QWidget* parent, const QString& caption, Qt::Orientation orientation,
                      int minimum, int maximum, int tick, int shift = 0);
QSpinBox* AddSpin(QFormLayout* form, QWidget* parent, const QString& caption, int minimum, int maximum);
QComboBox* AddCombo(QFormLayout* form, QWidget* parent, const QString& caption, const QStringList& items);

// A combo index as a member holds it: -1 for none.
void SetIndex(QComboBox* combo, int index);

// A stored text in an edit and back: line breaks are "\r\n" in documents,
// "\n" in Qt's edits.
QString ToQt(const CString& s);
CString FromQt(const QString& s);

} // namespace dialogfields
