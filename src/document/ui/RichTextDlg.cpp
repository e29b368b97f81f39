/*
 * Runs the modal editor for one RTF text and hands the result back to a preface or a page block.
 * The static functions fill a local dialog's public fields and run it; OnInitDialog loads them
 * into the editor, and OnOK reads the text and its plain length back. The caller's object changes
 * only after an accepted dialog.
 */
#include "document/ui/RichTextDlg.h"

#include "framework/core/Prompt.h"
#include "framework/richtext/ui/RichTextEditor.h"
#include "framework/ui/QtStrings.h"
#include "model/blocks/TrackText.h"

#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

CRichTextDlg::CRichTextDlg(QWidget* parent) : CDialogBg(1024, parent, 0, RGB(240, 240, 240))
{
    setWindowTitle("Rich Text Editor");
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    m_editor = new CRichTextEditor(this);
    m_editor->Edit()->setAccessibleName("Rich text");
    m_editor->ToolBar()->setAccessibleName("Format bar");
    layout->addWidget(m_editor, 1);
    AddOkCancel(layout);
    resize(820, 460);
}

void CRichTextDlg::OnInitDialog()
{
    m_editor->SetReadOnly(m_readOnly != 0);
    // A text that is not RTF shows as empty; OK then stores what is typed.
    if (!m_rtf.IsEmpty() && !m_editor->SetRTF(m_rtf))
        ShowMessage(CString("The text cannot be read as rich text: ") + ToCString(m_editor->LastError()));
    m_editor->Edit()->setFocus();
}

bool CRichTextDlg::OnOK()
{
    m_rtf = m_editor->GetRTF();
    m_textLength = m_editor->GetTextLength();
    return true;
}

int CRichTextDlg::EditPreface(CRTFPreface& preface, QWidget* parent)
{
    CRichTextDlg dialog(parent);
    dialog.m_readOnly = preface.m_readOnly;
    dialog.m_rtf = preface.m_rtf;
    if (dialog.exec() != QDialog::Accepted || preface.m_readOnly) return 0;
    // A length of 0 stores an empty string instead of the RTF, which can still hold formatting
    // when no text is left.
    preface.m_rtf = dialog.m_textLength != 0 ? dialog.m_rtf : CString();
    return 1;
}

int CRichTextDlg::EditRichText(CTrackText& block, QWidget* parent)
{
    CRichTextDlg dialog(parent);
    dialog.m_rtf = block.m_text;
    if (dialog.exec() != QDialog::Accepted) return 0;
    block.m_text = dialog.m_textLength != 0 ? dialog.m_rtf : CString();
    return 1;
}
