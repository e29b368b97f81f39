#pragma once
// "Select instrument": the names of the instrument database in a list; OK
// keeps the selected row (-1 when none).
#include <QDialog>

class QListWidget;

class CInstrumentList : public QDialog {
public:
    CInstrumentList(const QStringList& names, QWidget* parent = nullptr);
    QListWidget* List() const { return m_list; }
    int m_selected = -1;

    void accept() override;

private:
    QListWidget* m_list = nullptr;
};
