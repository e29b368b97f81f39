#pragma once
// "Alfabeto function": the letter that stands for a chord in the alfabeto
// chart, and the chord's name.
#include "framework/ui/DialogBase.h"

class CAlfabeto;
class QLineEdit;

class CAlfabetoDlg : public CDialogBg {
public:
    // Edits the chart's letter and name fields; OK writes them back.
    explicit CAlfabetoDlg(CAlfabeto& chart, QWidget* parent = nullptr);

    QLineEdit* LetterEdit() const { return m_letter; }
    QLineEdit* NameEdit() const { return m_name; }

    // The window's prompts of the chart: this dialog, and OK/Cancel questions
    // and messages in message boxes.
    static void InstallPrompts(QWidget* parent);

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    CAlfabeto& m_chart;
    QLineEdit* m_letter = nullptr;
    QLineEdit* m_name = nullptr;
};
