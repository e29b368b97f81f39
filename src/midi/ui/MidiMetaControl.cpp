/*
 * Edits one MIDI controller event in a modal dialog and writes it back only after OK.
 * EditMidiControllerEvent copies the event's fields into the dialog's public members, OnInitDialog
 * moves them into the controls, and OnOK reads type, value and step back. The text takes another
 * path: the type and patch handlers keep m_text current as the user chooses, so OnOK leaves it
 * alone.
 */
#include "midi/ui/MidiMetaControl.h"

#include "framework/ui/QtStrings.h"
#include "midi/ui/PatchDialog.h"
#include "model/chords/MetaEvent.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

// The order is part of the data: a name inserted in the middle would shift the codes after it and
// part kPatchType (12) from "MIDI patch".
const QStringList& CMidiMetaControl::TypeNames()
{
    // Index = code: the event builder plays codes 1, 3 to 11, 13 and 14,
    // and 12 as a program change.
    static const QStringList names = {
        "None", "Volume",     "Velocity",  "Expression", "Foot controller", "Sustain",        "Legato", "Modulation",
        "Pan",  "Portamento", "Una corda", "Soft pedal", "MIDI patch",      "Program change", "Tempo"};
    return names;
}

CMidiMetaControl::CMidiMetaControl(QWidget* parent) : CDialogBg(359, parent, kBitmapSmallPattern, RGB(0xDC, 0xDC, 0xE6))
{
    setWindowTitle("Midi controller  event");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_types = new QComboBox(this);
    m_types->addItems(TypeNames());
    m_types->setAccessibleName("Controller type");
    form->addRow("Controller type:", m_types);
    auto* valueRow = new QHBoxLayout;
    m_valueSlider = new QSlider(Qt::Horizontal, this);
    m_valueSlider->setRange(0, 127);
    m_valueSlider->setTickInterval(8);
    m_valueSlider->setTickPosition(QSlider::TicksBelow);
    m_valueSlider->setAccessibleName("MIDI value");
    m_valueShown = new QLineEdit(this);
    m_valueShown->setReadOnly(true);
    m_valueShown->setAccessibleName("MIDI value shown");
    valueRow->addWidget(m_valueSlider);
    valueRow->addWidget(m_valueShown);
    form->addRow("MIDI value:", valueRow);
    m_typeText = new QLabel(this);
    m_typeText->setAccessibleName("Caption");
    form->addRow("Caption:", m_typeText);
    m_stepSlider = new QSlider(Qt::Vertical, this);
    m_stepSlider->setRange(-127, 127);
    m_stepSlider->setTickInterval(8);
    m_stepSlider->setTickPosition(QSlider::TicksRight);
    m_stepSlider->setAccessibleName("Vertical position");
    form->addRow("Vertical position:", m_stepSlider);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* patch = new QPushButton("Reset MIDI patch", this);
    auto* font = new QPushButton("Reset Midi controls font", this);
    buttons->addWidget(patch);
    buttons->addWidget(font);
    layout->addLayout(buttons);
    AddOkCancel(layout);

    connect(m_valueSlider, &QSlider::valueChanged, this, [this] { ShowValue(); });
    // activated fires only on a choice by the user, so the setCurrentIndex calls below never
    // replace m_text with a type name.
    connect(m_types, &QComboBox::activated, this, [this](int index) {
        m_text = ToCString(m_types->itemText(index));
        m_typeText->setText(m_types->itemText(index));
    });
    connect(patch, &QPushButton::clicked, this, [this] { OnResetPatch(); });
    connect(font, &QPushButton::clicked, this, [this] { m_resetFont = true; });
}

void CMidiMetaControl::OnInitDialog()
{
    // A code outside the list, such as 66, leaves the box without a selection.
    m_types->setCurrentIndex(m_type >= 0 && m_type < m_types->count() ? m_type : -1);
    m_valueSlider->setValue(std::clamp(m_value, 0, 127));
    // Needed even after setValue: a value of 0 equals the slider's initial position, so
    // valueChanged does not fire and the field would stay blank.
    ShowValue();
    m_typeText->setText(ToQString(m_text));
    m_stepSlider->setValue(m_step);
}

bool CMidiMetaControl::OnOK()
{
    m_type = m_types->currentIndex();
    m_value = m_valueSlider->value();
    m_step = m_stepSlider->value();
    return true;
}

void CMidiMetaControl::ShowValue()
{
    m_valueShown->setText(QString::number(m_valueSlider->value()));
}

// Starts the patch list at the slider's value, without a player and so without sound. Cancel
// leaves type, value and text as they were.
void CMidiMetaControl::OnResetPatch()
{
    BYTE program = static_cast<BYTE>(std::clamp(m_valueSlider->value(), 0, 127));
    CString name;
    if (!CGM_PatchDlg::ChoosePatch(program, nullptr, name, this)) return;
    m_types->setCurrentIndex(kPatchType);
    m_valueSlider->setValue(program);
    // The caption becomes the program's name here, not the type's name as after a choice in the
    // box.
    m_text = name;
    m_typeText->setText(ToQString(name));
}

int EditMidiControllerEvent(CMetaEvent& event, int which, QWidget* parent, bool* resetFont)
{
    CMidiMetaControl d(parent);
    d.m_type = event.value2;
    d.m_value = event.value3;
    d.m_step = event.GetVerticalStep(which);
    d.m_text = event.text;
    // Leaving here on Cancel keeps both the event and the caller's resetFont flag untouched, even
    // if the font button was pressed.
    if (d.DoModal() != QDialog::Accepted) return 0;
    event.value2 = d.m_type;
    event.value3 = d.m_value;
    event.SetVerticalStep(d.m_step, which);
    event.text = d.m_text;
    if (resetFont) *resetFont = d.m_resetFont;
    return 1;
}
