/*
 * Lists the windows of an MDI area and acts on the selected rows. Row i of the list stands for
 * entry i of m_windows; Fill rebuilds both together, and Chosen turns the selection into windows
 * for the buttons. Activating ends the dialog, while saving, closing and minimising leave it open.
 * Saving and closing fill the list again, as titles or windows may have changed.
 */
#include "shell/dialogs/WindowListDlg.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// The area is held by reference and must outlive the dialog. Either function may be empty; its
// action is then left out.
CWindowListDlg::CWindowListDlg(QMdiArea& area, std::function<void(QMdiSubWindow*)> activate,
                               std::function<bool(QMdiSubWindow*)> save, QWidget* parent)
    : CDialogBg(134, parent, 0, RGB(240, 240, 240)), m_area(area), m_activate(std::move(activate)),
      m_save(std::move(save))
{
    setWindowTitle("Windows");
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* label = new QLabel("&Select window:", this);
    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    label->setBuddy(m_list);
    left->addWidget(label);
    left->addWidget(m_list, 1);
    layout->addLayout(left, 1);
    auto* buttons = new QVBoxLayout;
    m_activateButton = new QPushButton("&Activate", this);
    m_activateButton->setDefault(true);
    auto* ok = new QPushButton("OK", this);
    m_saveButton = new QPushButton("&Save", this);
    m_close = new QPushButton("&Close Window(s)", this);
    m_minimize = new QPushButton("Minimi&ze", this);
    for (QPushButton* b : {m_activateButton, ok, m_saveButton, m_close, m_minimize}) buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(m_activateButton, &QPushButton::clicked, this, [this] { OnActivate(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(m_close, &QPushButton::clicked, this, [this] { OnCloseWindows(); });
    connect(m_minimize, &QPushButton::clicked, this, [this] { OnMinimize(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnActivate(); });
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    Fill();
}

void CWindowListDlg::Fill()
{
    // The windows chosen stay chosen; at first the active one is.
    std::vector<QMdiSubWindow*> keep = Chosen();
    if (keep.empty() && m_area.activeSubWindow()) keep.push_back(m_area.activeSubWindow());
    // The selection vanishes with the items, so it had to be collected before this. The kept
    // pointers are only compared with the new windows.
    m_list->clear();
    m_windows.clear();
    // Qt's stacking order ends with the topmost window, hence the walk from the back.
    const QList<QMdiSubWindow*> stacked = m_area.subWindowList(QMdiArea::StackingOrder);
    // The front window first.
    for (auto it = stacked.rbegin(); it != stacked.rend(); ++it) {
        QMdiSubWindow* w = *it;
        if (w->isHidden() && !w->isMinimized()) continue; // closed, not yet gone
        // "[*]" is Qt's placeholder for the modified mark and still stands in the title text.
        auto* item = new QListWidgetItem(w->windowTitle().remove("[*]"), m_list);
        m_windows.emplace_back(w);
        if (std::find(keep.begin(), keep.end(), w) != keep.end()) item->setSelected(true);
    }
    // When none of the earlier choices is left, as after closing them all, the front window is
    // selected.
    if (m_list->count() && m_list->selectedItems().isEmpty()) m_list->item(0)->setSelected(true);
    // NoUpdate moves the keyboard position without reducing a multiple selection to one row.
    if (m_list->count()) m_list->setCurrentItem(m_list->selectedItems().front(), QItemSelectionModel::NoUpdate);
    UpdateButtons();
}

std::vector<QMdiSubWindow*> CWindowListDlg::Chosen() const
{
    std::vector<QMdiSubWindow*> chosen;
    // Bounded by both lengths, because Fill empties and refills the list and m_windows one after
    // the other while selection changes can call this. Rows whose window has gone are passed over.
    for (int i = 0; i < m_list->count() && i < static_cast<int>(m_windows.size()); ++i)
        if (m_list->item(i)->isSelected() && m_windows[i]) chosen.push_back(m_windows[i]);
    return chosen;
}

void CWindowListDlg::UpdateButtons()
{
    const size_t n = Chosen().size();
    m_activateButton->setEnabled(n == 1);
    for (QPushButton* b : {m_saveButton, m_close, m_minimize}) b->setEnabled(n > 0);
}

void CWindowListDlg::OnActivate()
{
    const std::vector<QMdiSubWindow*> chosen = Chosen();
    // A double click also leads here, past the disabled button, so the count is tested again.
    if (chosen.size() != 1) return;
    if (m_activate) m_activate(chosen[0]);
    accept();
}

void CWindowListDlg::OnSave()
{
    for (QMdiSubWindow* w : Chosen())
        if (m_save) m_save(w);
    Fill();
}

void CWindowListDlg::OnCloseWindows()
{
    // A window may refuse (its document not saved when asked): it stays.
    std::vector<QPointer<QMdiSubWindow>> chosen;
    // Held as guarded pointers, since closing one window may delete another of the chosen ones,
    // which then reads as null.
    for (QMdiSubWindow* w : Chosen()) chosen.emplace_back(w);
    for (const QPointer<QMdiSubWindow>& w : chosen)
        if (w) w->close();
    // A window that deletes itself on closing does so by a deferred event. Delivering it now takes
    // the window out of the area before Fill lists it again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Fill();
}

void CWindowListDlg::OnMinimize()
{
    // Minimised windows keep their rows, so the list needs no refill.
    for (QMdiSubWindow* w : Chosen()) w->showMinimized();
}
