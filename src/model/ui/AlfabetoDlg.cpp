/*
 * Edits the letter and chord name of one chart in a modal dialog and supplies the chart's prompts.
 * OnInitDialog copies the two strings into the edits and OnOK copies them back, so the chart, held
 * by reference, must outlive the dialog. InstallPrompts registers the callbacks, one of which
 * opens this dialog on the chart it is handed.
 */
#include "model/ui/AlfabetoDlg.h"

#include "framework/core/Prompt.h"
#include "framework/ui/QtStrings.h"
#include "model/alfabeto/Alfabeto.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

CAlfabetoDlg::CAlfabetoDlg(CAlfabeto& chart, QWidget* parent)
    : CDialogBg(688, parent, kBitmapSmallPattern, RGB(240, 240, 240)), m_chart(chart)
{
    setWindowTitle("Alfabeto function");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_letter = new QLineEdit(this);
    m_letter->setMaxLength(1);
    // What is typed shows as it is stored: capitals, '+' for the code after 'Z'.
    connect(m_letter, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.isEmpty()) return;
        const WORD code = CAlfabeto::LetterFromTyped(text.at(0).unicode());
        const QString shown = code == CAlfabeto::kPlusLetter ? QString("+") : code ? QString(QChar(code)) : QString();
        // setText does not emit textEdited, so the correction cannot call this handler again. A
        // character with code 0 gives an empty string and clears the field.
        if (shown != text) m_letter->setText(shown);
    });
    form->addRow("Letter:", m_letter);
    m_name = new QLineEdit(this);
    form->addRow("Chord name:", m_name);
    layout->addLayout(form);
    AddOkCancel(layout);
}

void CAlfabetoDlg::OnInitDialog()
{
    const QString letter = ToQString(m_chart.m_letter);
    m_letter->setText(letter == "[" ? QString("+") : letter);
    m_name->setText(ToQString(m_chart.m_chordName));
    m_letter->selectAll();
    m_letter->setFocus();
}

bool CAlfabetoDlg::OnOK()
{
    m_chart.m_letter = ToCString(m_letter->text());
    m_chart.m_chordName = ToCString(m_name->text());
    return true;
}

void CAlfabetoDlg::InstallPrompts(QWidget* parent)
{
    // The callbacks can outlive the window. Once it is destroyed the QPointer reads as null and
    // the dialog opens without a parent.
    QPointer<QWidget> owner(parent);
    AlfabetoPrompts prompts;
    prompts.confirm = [](const CString& text, const CString& caption) {
        return ShowMessage(text, caption, kPromptOkCancel) == kAnswerOk;
    };
    prompts.message = [](const CString& text) { ShowMessage(text); };
    prompts.runDialog = [owner](CAlfabeto& chart) {
        CAlfabetoDlg dialog(chart, owner);
        return dialog.DoModal() == QDialog::Accepted;
    };
    SetAlfabetoPrompts(std::move(prompts));
}
