/*
 * Builds captioned form rows for dialogs and converts between stored values and what the controls
 * hold. The Add functions share one way of deriving accessible names from captions, and a slider's
 * shift is applied wherever its position is shown, read or set.
 */
#include "shell/dialogs/DialogFields.h"
#include "framework/ui/QtStrings.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>

namespace dialogfields {

namespace {

// "&Speed:" becomes "Speed". The colon is cut only when it is the last character.
QString NameOf(const QString& caption)
{
    QString name = caption;
    name.remove('&');
    if (name.endsWith(':')) name.chop(1);
    return name.trimmed();
}

} // namespace

int ShownSlider::Value() const
{
    return slider->value() + shift;
}

void ShownSlider::SetValue(int value) const
{
    // Must come before the text is set: a position cut to the range may fire valueChanged, which
    // writes the cut value into the edit. With range 0 to 10 and no shift, setting 15 shows 15
    // while Value() gives 10.
    slider->setValue(value - shift);
    // A value beyond the slider's end is still shown as it is.
    shown->setText(QString::number(value));
}

ShownSlider AddSlider(QFormLayout* form, QWidget* parent, const QString& caption, Qt::Orientation orientation,
                      int minimum, int maximum, int tick, int shift)
{
    ShownSlider s;
    s.shift = shift;
    s.slider = new QSlider(orientation, parent);
    s.slider->setRange(minimum, maximum);
    // An interval of 0 would make Qt choose the tick spacing itself.
    s.slider->setTickInterval(std::max(1, tick));
    s.slider->setTickPosition(orientation == Qt::Horizontal ? QSlider::TicksBelow : QSlider::TicksRight);
    // A vertical slider runs from its top, as the dialogs' sliders do.
    if (orientation == Qt::Vertical) s.slider->setInvertedAppearance(true);
    s.slider->setAccessibleName(NameOf(caption));
    s.shown = new QLineEdit(parent);
    s.shown->setReadOnly(true);
    s.shown->setMaximumWidth(60);
    s.shown->setAccessibleName(NameOf(caption) + " value");
    // The signal isn't connected yet, so the first value is written by hand.
    s.shown->setText(QString::number(s.slider->value() + shift));
    QObject::connect(s.slider, &QSlider::valueChanged, s.shown,
                     [shown = s.shown, shift](int v) { shown->setText(QString::number(v + shift)); });
    auto* row = new QHBoxLayout;
    row->addWidget(s.slider, 1);
    row->addWidget(s.shown);
    form->addRow(caption, row);
    // Available only after addRow, which makes the label from the caption.
    s.label = form->labelForField(row);
    return s;
}

QSpinBox* AddSpin(QFormLayout* form, QWidget* parent, const QString& caption, int minimum, int maximum)
{
    auto* spin = new QSpinBox(parent);
    spin->setRange(minimum, maximum);
    spin->setAccessibleName(NameOf(caption));
    form->addRow(caption, spin);
    return spin;
}

QComboBox* AddCombo(QFormLayout* form, QWidget* parent, const QString& caption, const QStringList& items)
{
    auto* combo = new QComboBox(parent);
    combo->addItems(items);
    combo->setAccessibleName(NameOf(caption));
    form->addRow(caption, combo);
    return combo;
}

void SetIndex(QComboBox* combo, int index)
{
    // An index past the end selects nothing rather than the nearest row.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

QString ToQt(const CString& s)
{
    QString q = ToQString(s);
    // Pairs go first; otherwise each "\r\n" would turn into two line breaks.
    q.replace("\r\n", "\n");
    q.replace('\r', '\n');
    return q;
}

CString FromQt(const QString& s)
{
    QString t = s;
    // Expects bare "\n": a "\r\n" passed in would come out as "\r\r\n".
    t.replace('\n', "\r\n");
    return ToCString(t);
}

} // namespace dialogfields
