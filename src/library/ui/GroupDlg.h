#pragma once
// The document group dialog: the title of a group, edited.
#include "framework/ui/DialogBase.h"

class QLineEdit;

class CGroupDlg : public CDialogBg {
public:
    CGroupDlg(const QString& title, QWidget* parent = nullptr);
    QString Title() const;

protected:
    bool OnOK() override;

private:
    QLineEdit* m_title = nullptr;
};
