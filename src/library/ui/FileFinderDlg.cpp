/*
 * Runs the document finder over a root folder and shows the paths it returns in a list. Opening
 * with a root, browsing for one and pressing Find all lead to Search(), which replaces m_found and
 * the list together; OK then copies the highlighted rows into m_selected. ChooseRootPath() uses
 * the same finder without showing this dialog.
 */
#include "library/ui/FileFinderDlg.h"

#include "framework/ui/UiPrompts.h"
#include "library/DocumentFinder.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// "*.plk" and ".plk" alike name the extension looked for.
std::string ExtensionOf(const QString& pattern)
{
    QString p = pattern.trimmed();
    // One leading star is dropped, then a missing dot is put in front: *.plk and plk both give
    // .plk, and an empty pattern gives a lone dot.
    if (p.startsWith('*')) p.remove(0, 1);
    if (!p.startsWith('.')) p.prepend('.');
    return p.toStdString();
}

} // namespace

CFileFinderDlg::CFileFinderDlg(QWidget* parent, const QString& root, const QString& pattern)
    : CDialogBg(778, parent, kBitmapPattern, RGB(240, 245, 250))
{
    setWindowTitle("Find Corvin files");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* rootRow = new QHBoxLayout;
    m_root = new QLineEdit(root, this);
    m_root->setAccessibleName("Root folder");
    auto* browse = new QPushButton("Browse...", this);
    browse->setAccessibleName("Browse for root folder");
    rootRow->addWidget(m_root);
    rootRow->addWidget(browse);
    form->addRow("Root folder:", rootRow);
    m_pattern = new QLineEdit(pattern, this);
    form->addRow("File pattern:", m_pattern);
    layout->addLayout(form);
    auto* find = new QPushButton("Find", this);
    layout->addWidget(find);
    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setAccessibleName("Files found");
    layout->addWidget(m_list);
    m_status = new QLabel(this);
    m_status->setAccessibleName("Status");
    layout->addWidget(m_status);
    AddOkCancel(layout);
    connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
    connect(find, &QPushButton::clicked, this, [this] { Search(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    resize(560, 420);
}

QString CFileFinderDlg::Root() const
{
    return m_root->text().trimmed();
}

void CFileFinderDlg::OnInitDialog()
{
    // Without a root there is nothing to search yet, so the list starts empty.
    if (!Root().isEmpty()) Search();
}

void CFileFinderDlg::Browse()
{
    const QString chosen = UiPrompts().FolderName(this, "Set root path", Root());
    // An empty answer means the prompt was cancelled; root and list stay as they were.
    if (chosen.isEmpty()) return;
    m_root->setText(chosen);
    Search();
}

void CFileFinderDlg::Search()
{
    bool truncated = false;
    m_found.clear();
    for (const std::string& f :
         library::FindDocumentFiles(Root().toStdString(), ExtensionOf(m_pattern->text()), {}, &truncated))
        m_found << QString::fromStdString(f);
    m_list->clear();
    m_list->addItems(m_found);
    m_status->setText(truncated ? QString("%1 files (the search stopped at its limit)").arg(m_found.size())
                                : QString("%1 files").arg(m_found.size()));
}

bool CFileFinderDlg::OnOK()
{
    // Rebuilt at each OK. With no row highlighted OK still succeeds, and Selected() is empty.
    m_selected.clear();
    for (const QListWidgetItem* item : m_list->selectedItems()) m_selected << item->text();
    return true;
}

bool CFileFinderDlg::ChooseRootPath(const QString& pattern, QStringList& paths, QWidget* parent)
{
    const QString root = UiPrompts().FolderName(parent, "Set root path", QString());
    if (root.isEmpty()) return false;
    // Cleared only after a folder was chosen, so a cancelled call leaves the caller's list
    // untouched. When nothing matches, the result is true with an empty list.
    paths.clear();
    for (const std::string& f : library::FindDocumentFiles(root.toStdString(), ExtensionOf(pattern)))
        paths << QString::fromStdString(f);
    return true;
}
