#pragma once
// The one-line text prompt: asks for a title or a name. The prompt is the
// dialog's caption; OK keeps the text typed, Cancel the answer as it was.
#include "framework/ui/DialogBase.h"

#include <QString>

class QLineEdit;

class TitlePrompt : public CDialogBg {
public:
    explicit TitlePrompt(QWidget* parent = nullptr);

    QString m_prompt = "Please enter a descriptive title:";
    QString m_answer;

    // Asks through the installed prompts (the program shows this dialog);
    // true on OK with the answer typed.
    bool DoModal();
    // Shows this dialog itself.
    bool RunDialog();

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    QLineEdit* m_edit = nullptr;
};
