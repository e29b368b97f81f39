#pragma once
// The MIDI export settings of a document in their dialog: the text, a
// second field with its button, and a number from 0 to 60. The values are
// exchanged with the record when the dialog opens and after OK; Cancel
// leaves the record as it was.
#include "framework/ui/DialogBase.h"

class CMIDIExportDlg;
class QLineEdit;
class QPushButton;
class QSpinBox;

class CMidiExportSettingsDlg : public CDialogBg {
public:
    explicit CMidiExportSettingsDlg(CMIDIExportDlg& settings, QWidget* parent = nullptr);

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    CMIDIExportDlg& m_settings;
    QLineEdit* m_text = nullptr;
    QLineEdit* m_second = nullptr;
    QPushButton* m_button = nullptr;
    QSpinBox* m_number = nullptr;
};
