/*
 * Shows names in a list and, on OK, stores the chosen row and text for the caller to read; the
 * instrument chooser reuses all of this and changes only the wording.
 */
#include "shell/InstrumentList.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CTemplateList::CTemplateList(const QStringList& names, QWidget* parent) : CDialogBg(486, parent, 0, RGB(240, 240, 240))
{
    setWindowTitle("Template list");
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setAccessibleName("Templates");
    m_list->addItems(names);
    // The first row is preselected, so accepting at once yields row 0.
    if (!names.isEmpty()) m_list->setCurrentRow(0);
    layout->addWidget(m_list, 1);
    QDialogButtonBox* buttons = AddOkCancel(layout);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText("Apply selected template");
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

bool CTemplateList::OnOK()
{
    m_selected = m_list->currentRow();
    // Without a current item the text stays empty, matching row -1.
    m_chosen = m_list->currentItem() ? m_list->currentItem()->text() : QString();
    return true;
}

CInstrumentList::CInstrumentList(const QStringList& names, QWidget* parent) : CTemplateList(names, parent)
{
    setWindowTitle("Select instrument");
    List()->setAccessibleName("Instruments");
    m_ok->setText("OK");
}
