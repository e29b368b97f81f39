/*
 * Shows the instrument database in a list and edits it in place: adding and removing act on
 * m_database at once, set m_changed and refill the list through Fill(). OK copies the selected
 * definition into m_instrument, if there is one. A changed database is saved in done() whatever
 * the result, so Cancel does not take additions or removals back.
 */
#include "library/ui/InstrumentTemplatesDlg.h"

#include "framework/core/Prompt.h"
#include "model/ui/InstrumentListCtrl.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CInstrumentTemplatesDlg::CInstrumentTemplatesDlg(CInstrumentTemplates& database, std::string databasePath,
                                                 CInstrumentDlg* instrument, QWidget* parent)
    : CDialogBg(762, parent, kBitmapPattern, RGB(250, 250, 250)), m_database(database), m_path(std::move(databasePath)),
      m_instrument(instrument)
{
    setWindowTitle("Instrument database");
    auto* layout = new QVBoxLayout(this);
    m_list = new CInstrumentListCtrl(this);
    m_list->Setup();
    layout->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    m_add = new QPushButton("Add to database", this);
    m_remove = new QPushButton("Remove", this);
    buttons->addWidget(m_add);
    buttons->addWidget(m_remove);
    layout->addLayout(buttons);
    AddOkCancel(layout);
    resize(1040, 420); // the list's eight columns side by side
    // Without an instrument there is nothing to add, though definitions can still be removed.
    m_add->setEnabled(m_instrument != nullptr);
    connect(m_add, &QPushButton::clicked, this, [this] { AddInstrument(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { RemoveSelected(); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
    Fill(0);
}

void CInstrumentTemplatesDlg::OnInitDialog()
{
    m_remove->setEnabled(m_database.GetSize() > 0);
}

// Finds the row by the definition's address, so it does not rely on row numbers being database
// indexes. After index 4 of five is removed, four are left and Fill(4) looks for index 3. If no
// row matches, the first is selected.
void CInstrumentTemplatesDlg::Fill(int select)
{
    m_list->clear();
    m_list->AddInstrumentsOfFamily(m_database.Definitions(), -1);
    // select is a database index (the last one when past the end).
    const CInstrumentDlg* wanted = m_database.GetAt(std::min(std::max(select, 0), m_database.GetSize() - 1));
    int row = 0;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->Definition(i) == wanted) row = i;
    if (QTreeWidgetItem* item = m_list->topLevelItem(row)) m_list->setCurrentItem(item);
    m_remove->setEnabled(m_list->topLevelItemCount() > 0);
}

// The reverse of Fill(): goes from the row's definition back to its database index, again by
// address.
int CInstrumentTemplatesDlg::Selected() const
{
    QTreeWidgetItem* item = m_list->currentItem();
    const CInstrumentDlg* chosen = item ? m_list->Definition(m_list->indexOfTopLevelItem(item)) : nullptr;
    for (int i = 0; chosen && i < m_database.GetSize(); ++i)
        if (m_database.GetAt(i) == chosen) return i;
    return -1;
}

bool CInstrumentTemplatesDlg::AddInstrument()
{
    if (!m_instrument) return false;
    const int at = m_database.Add(*m_instrument);
    if (at < 0) {
        // A definition without a staff cannot be copied.
        ShowMessage(CString("This instrument cannot be added to the database"));
        return false;
    }
    m_changed = true;
    Fill(at);
    return true;
}

bool CInstrumentTemplatesDlg::RemoveSelected()
{
    const int row = Selected();
    if (!m_database.RemoveAt(row)) return false;
    m_changed = true;
    Fill(row);
    return true;
}

bool CInstrumentTemplatesDlg::OnOK()
{
    // Opened without an instrument, the dialog has nothing to copy into, so OK needs no selection.
    if (!m_instrument) return true;
    const CInstrumentDlg* chosen = m_database.GetAt(Selected());
    if (!chosen) {
        ShowMessage(CString("Invalid instrument selection"));
        return false;
    }
    // A definition that cannot be copied is reported like a missing selection, and OK is refused
    // instead of the exception leaving the dialog.
    try {
        m_instrument->CopyFrom(*chosen);
    } catch (const std::exception&) {
        ShowMessage(CString("Invalid instrument selection"));
        return false;
    }
    return true;
}

void CInstrumentTemplatesDlg::done(int result)
{
    if (m_changed) {
        CString message;
        // A failed save is reported only when it came with a message. The flag is cleared either
        // way.
        if (!m_database.SaveDatabase(m_path, &message) && !message.IsEmpty()) ShowMessage(message);
        m_changed = false;
    }
    CDialogBg::done(result);
}
