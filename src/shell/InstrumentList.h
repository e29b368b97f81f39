#pragma once
// Two list choosers of one dialog: "Template list" over the document
// templates of the templates folder, and "Select instrument" over the
// instrument database. OK keeps the selected row (-1 when none) and its text.
#include "framework/ui/DialogBase.h"

class QListWidget;
class QPushButton;

class CTemplateList : public CDialogBg {
public:
    CTemplateList(const QStringList& names, QWidget* parent = nullptr);
    QListWidget* List() const { return m_list; }
    int m_selected = -1;
    QString m_chosen;

protected:
    bool OnOK() override;
    QPushButton* m_ok = nullptr;

private:
    QListWidget* m_list = nullptr;
};

class CInstrumentList : public CTemplateList {
public:
    CInstrumentList(const QStringList& names, QWidget* parent = nullptr);
};
