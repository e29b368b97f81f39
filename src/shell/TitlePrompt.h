#pragma once
// The one-line text prompt: asks for a title or a name.
#include <QString>

class QWidget;

class TitlePrompt {
public:
    QString m_prompt = "Please enter a descriptive title:";
    QString m_answer;
    // True on OK with the answer typed; Cancel keeps the answer as it was.
    bool DoModal(QWidget* parent = nullptr);
};
