/*
 * Asks for one line of text in two ways: DoModal goes through the installed prompts, RunDialog
 * runs this dialog with its own edit, and either leaves an accepted text in m_answer.
 */
#include "framework/ui/TitlePrompt.h"

#include "framework/ui/UiPrompts.h"

#include <QLineEdit>
#include <QVBoxLayout>

TitlePrompt::TitlePrompt(QWidget* parent) : CDialogBg(351, parent, kBitmapSmallPattern, RGB(240, 240, 240))
{
    auto* layout = new QVBoxLayout(this);
    m_edit = new QLineEdit(this);
    m_edit->setMinimumWidth(320);
    layout->addWidget(m_edit);
    AddOkCancel(layout);
}

bool TitlePrompt::DoModal()
{
    // A copy is passed, so a cancelled prompt cannot change m_answer.
    QString answer = m_answer;
    if (!UiPrompts().GetText(parentWidget(), m_prompt, answer)) return false;
    m_answer = answer;
    return true;
}

bool TitlePrompt::RunDialog()
{
    return exec() == QDialog::Accepted;
}

void TitlePrompt::OnInitDialog()
{
    setWindowTitle(m_prompt);
    // The edit is named by the question it answers.
    m_edit->setAccessibleName(m_prompt);
    m_edit->setText(m_answer);
    m_edit->selectAll();
}

bool TitlePrompt::OnOK()
{
    m_answer = m_edit->text();
    return true;
}
