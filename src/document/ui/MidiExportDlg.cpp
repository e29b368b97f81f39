/*
 * Edits a MIDI export record through a small form. The dialog keeps a reference to the record,
 * which must outlive it; OnInitDialog fills the form and OnOK writes the text and number back, so
 * a cancelled dialog leaves the record unchanged.
 */
#include "document/ui/MidiExportDlg.h"

#include "document/settings/MidiExportSettings.h"
#include "framework/ui/QtStrings.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

CMidiExportSettingsDlg::CMidiExportSettingsDlg(CMIDIExportDlg& settings, QWidget* parent)
    : CDialogBg(719, parent, 0, RGB(240, 240, 240)), m_settings(settings)
{
    setWindowTitle("MIDI export settings");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_text = new QLineEdit(this);
    m_text->setAccessibleName("Text");
    form->addRow("Text:", m_text);
    auto* row = new QHBoxLayout;
    m_second = new QLineEdit(this);
    m_second->setAccessibleName("Second field");
    m_button = new QPushButton("...", this);
    m_button->setAccessibleName("Second field button");
    row->addWidget(m_second, 1);
    row->addWidget(m_button);
    form->addRow("Second field:", row);
    m_number = new QSpinBox(this);
    m_number->setRange(0, 60);
    m_number->setAccessibleName("Number");
    form->addRow("Number:", m_number);
    layout->addLayout(form);
    AddOkCancel(layout);
}

void CMidiExportSettingsDlg::OnInitDialog()
{
    m_text->setText(ToQString(m_settings.m_text));
    m_number->setValue(m_settings.m_values[3]);
    // The switches that enable the fields are the record's own; the dialog
    // does not change them.
    m_text->setEnabled(m_settings.m_values[1] == 0);
    m_second->setEnabled(m_settings.m_values[6] != 0);
    m_button->setEnabled(m_settings.m_values[6] != 0);
}

bool CMidiExportSettingsDlg::OnOK()
{
    // Makes the spin box take in digits still being typed, so value() returns the number on
    // screen, within 0 to 60.
    m_number->interpretText();
    m_settings.m_text = ToCString(m_text->text());
    m_settings.m_values[3] = m_number->value();
    return true;
}
