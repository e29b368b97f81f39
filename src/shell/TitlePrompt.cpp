/*
 * Lets UiPrompts edit a copy of the answer, stored back only on acceptance.
 */
#include "shell/TitlePrompt.h"

#include "framework/ui/UiPrompts.h"

bool TitlePrompt::DoModal(QWidget* parent)
{
    QString answer = m_answer;
    if (!UiPrompts().GetText(parent, m_prompt, answer)) return false;
    m_answer = answer;
    return true;
}
