/*
 * Edits a group's title in one field and lets OK through only when the trimmed text is not empty.
 */
#include "library/ui/GroupDlg.h"

#include "framework/core/Prompt.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

CGroupDlg::CGroupDlg(const QString& title, QWidget* parent) : CDialogBg(0, parent, kBitmapPattern, RGB(240, 240, 240))
{
    setWindowTitle("Document group");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_title = new QLineEdit(title, this);
    form->addRow("Group title:", m_title);
    layout->addLayout(form);
    AddOkCancel(layout);
}

QString CGroupDlg::Title() const
{
    // Trimmed here, so callers and the check in OnOK() see the same text, and spaces alone count
    // as empty.
    return m_title->text().trimmed();
}

bool CGroupDlg::OnOK()
{
    if (!Title().isEmpty()) return true;
    ShowMessage(CString("Please type a title for the group"));
    return false;
}
