#include "shell/InstrumentList.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

CInstrumentList::CInstrumentList(const QStringList& names, QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Select instrument");
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->addItems(names);
    if (!names.isEmpty()) m_list->setCurrentRow(0);
    layout->addWidget(m_list, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(buttons);
}

void CInstrumentList::accept()
{
    m_selected = m_list->currentRow();
    QDialog::accept();
}
