/*
 * Presents the document groups kept as files in the XML folder as a two-level tree, and carries
 * out the group commands. Tree and data are tied by indexes: a group node holds its place in
 * m_groups, a document node its place in the group's list. RefreshTree rebuilds names, nodes and
 * indexes together from the files. Commands that change a group's contents first load it into the
 * shared m_database object and then bring the tree into line, either by patching a node or by a
 * full refresh.
 */
#include "shell/panes/DatabaseBar.h"

#include "document/doc/PellarkDoc.h"
#include "framework/core/Prompt.h"
#include "framework/core/Shell.h"
#include "framework/ui/QtStrings.h"
#include "framework/ui/UiPrompts.h"
#include "library/ContentsTable.h"
#include "library/ui/FileFinderDlg.h"
#include "library/ui/GroupDlg.h"
#include "library/ui/XmlTableExportDlg.h"
#include "shell/CorvinTabApp.h"
#include "shell/MainFrame.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProgressDialog>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// A group without a title, or one whose file could not be read, is shown by its file name without
// the last suffix: lute.xml gives lute.
QString GroupLabel(const library::DocumentGroup& group, const QString& file)
{
    return group.title.empty() ? QFileInfo(file).completeBaseName() : Q(group.title);
}

// A titled document shows both names: folia.plk titled La Folia reads La Folia (folia), and
// without a title just folia.
QString DocumentLabel(const library::DocumentEntry& d)
{
    const QString name = QFileInfo(Q(d.path)).completeBaseName();
    // Both texts go into one arg call, which fills the places in a single pass; a title that
    // itself contains %2 is therefore not filled in again.
    return d.title.empty() ? name : QString("%1 (%2)").arg(Q(d.title), name);
}

// The reader handed to ReindexAllGroups. It loads the file into a temporary document and leaves
// the entry untouched when loading fails.
bool ReadDocumentEntry(const std::string& path, library::DocumentEntry& entry)
{
    CPellarkDoc doc;
    if (!library::LoadDocumentQuietly(path, doc, nullptr)) return false;
    entry = library::EntryFromDocument(doc, path);
    return true;
}

} // namespace

CDatabaseTreeCtrl::CDatabaseTreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName("CorvinFilesTree");
    setAccessibleName("Document groups");
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // With this policy a right click arrives as a signal, which the bar answers with its own menu.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { Activated(item); });
}

// A group node gives itself back, so a caller can tell a group from a document by comparing the
// result with the item.
QTreeWidgetItem* CDatabaseTreeCtrl::GetParentGroupItem(QTreeWidgetItem* item) const
{
    if (!item) return nullptr;
    return item->data(0, kIsDocumentRole).toBool() ? item->parent() : item;
}

QTreeWidgetItem* CDatabaseTreeCtrl::GetSelectedGroup() const
{
    return GetParentGroupItem(currentItem());
}

int CDatabaseTreeCtrl::GroupIndex(const QTreeWidgetItem* group)
{
    return group ? group->data(0, kIndexRole).toInt() : -1;
}

// The group's index is read before the delete, while the parent can still be reached. Deleting the
// item also takes it out of the tree. Later siblings keep their old indexes, so a caller must
// refresh the tree before those are used again.
int CDatabaseTreeCtrl::DeleteDocumentItem(QTreeWidgetItem* item)
{
    if (!item || !item->data(0, kIsDocumentRole).toBool()) return -1;
    const int group = GroupIndex(item->parent());
    delete item;
    return group;
}

QTreeWidgetItem* CDatabaseTreeCtrl::InsertDocumentItem(QTreeWidgetItem* group, const library::DocumentEntry& document)
{
    if (!group) return nullptr;
    auto* item = new QTreeWidgetItem(group, {DocumentLabel(document)});
    item->setData(0, kIsDocumentRole, true);
    // The constructor has already appended the item to the group, so the last place is its own:
    // the first document gets 0, the third 2. This matches the group's list only while documents
    // are inserted in that list's order.
    item->setData(0, kIndexRole, group->childCount() - 1);
    item->setToolTip(0, Q(document.path));
    return item;
}

QTreeWidgetItem* CDatabaseTreeCtrl::InsertGroupItem(int groupIndex, const QString& label)
{
    auto* item = new QTreeWidgetItem(this, {label});
    item->setData(0, kIndexRole, groupIndex);
    item->setData(0, kIsDocumentRole, false);
    return item;
}

// Activating a group node opens nothing; only a document node is passed on, as its group's index
// and its own.
void CDatabaseTreeCtrl::Activated(QTreeWidgetItem* item)
{
    if (!item || !item->data(0, kIsDocumentRole).toBool() || !onOpenDocument) return;
    onOpenDocument(GroupIndex(item->parent()), item->data(0, kIndexRole).toInt());
}

CDatabaseBar::CDatabaseBar(CCorvinTabApp& app, QWidget* parent) : QDockWidget("Corvin files group", parent), m_app(app)
{
    setObjectName("CorvinFilesGroup");
    setAccessibleName("Corvin files group");
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toolbar = new QToolBar("Corvin files group", body);
    m_toolbar->setAccessibleName("Corvin files group tools");
    layout->addWidget(m_toolbar);
    m_tree = new CDatabaseTreeCtrl(body);
    layout->addWidget(m_tree);
    setWidget(body);
    m_tree->onOpenDocument = [this](int group, int document) { OpenDocumentEntry(group, document); };
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { ShowContextMenu(at); });
    // A start without the XML folder shows an empty tree; the folder's message
    // comes when the user asks for the groups.
    if (!m_app.m_xmlFolder.isEmpty() && QDir(m_app.m_xmlFolder).exists()) RefreshTree();
}

// An index outside m_groups counts as no selection, so callers may use any result that is not
// negative without a further check.
int CDatabaseBar::SelectedGroupIndex() const
{
    const int index = CDatabaseTreeCtrl::GroupIndex(m_tree->GetSelectedGroup());
    return index >= 0 && index < m_groups.size() ? index : -1;
}

void CDatabaseBar::RefreshTree()
{
    m_database.SetDocumentsRoot(m_app.m_documentsRoot.toStdString());
    m_database.SetGroupsFolder(m_app.m_xmlFolder.toStdString());
    // Nodes and names are emptied together, before the folder is read. If reading it fails, both
    // stay empty and no node points at a missing name.
    m_tree->clear();
    m_groups.clear();
    QStringList names;
    if (!m_app.LoadDocumentGroups(names)) return;
    m_groups = names;
    for (int i = 0; i < m_groups.size(); ++i) {
        library::DocumentGroup group;
        // A damaged group still shows, under its file name; loading it says why.
        library::ReadGroupFile(QDir(m_app.m_xmlFolder).filePath(m_groups[i]).toStdString(), group, nullptr);
        // The node takes the same i as the file name in m_groups, and SelectedGroupIndex relies on
        // that.
        QTreeWidgetItem* node = m_tree->InsertGroupItem(i, GroupLabel(group, m_groups[i]));
        for (const library::DocumentEntry& d : group.documents) m_tree->InsertDocumentItem(node, d);
    }
    m_tree->expandAll();
}

int CDatabaseBar::LoadSelectedGroup()
{
    const int index = SelectedGroupIndex();
    if (index < 0) return 0;
    // Root and folder are taken from the application at each load, so a folder chosen since the
    // last one is used.
    m_database.SetDocumentsRoot(m_app.m_documentsRoot.toStdString());
    m_database.SetGroupsFolder(m_app.m_xmlFolder.toStdString());
    return m_database.LoadGroup(m_groups[index].toStdString());
}

void CDatabaseBar::OnSearchFiles()
{
    CFileFinderDlg dialog(this, m_app.m_documentsRoot);
    if (dialog.exec() == QDialog::Accepted)
        for (const QString& path : dialog.Selected()) m_app.OpenDocumentFile(path);
    // The tree is read again whichever way the dialog ended.
    RefreshTree();
}

// The steps run from harmless to lasting: confirm, make the folder, write the copy, record the
// entry, add the node, and last offer to recycle the original. Each failure returns before the
// next step, so the original is not offered for recycling unless the copy was written and the
// entry recorded.
void CDatabaseBar::OnAddToGroup(CPellarkDoc* doc)
{
    if (!doc || !LoadSelectedGroup()) return;
    const QFileInfo source(Q(doc->GetPathName()));
    if (doc->GetPathName().empty()) {
        // An unsaved document has no file to copy into the group.
        ShowMessage(CString("Please save the document before adding it to a group"));
        return;
    }
    const QString groupTitle = Q(m_database.Group().title);
    if (ShowMessage(ToCString(QString("This operation will add the file %1 to the document group %2")
                                  .arg(source.completeBaseName(), groupTitle)),
                    CString("Please confirm"), kPromptOkCancel) != kAnswerOk)
        return;
    const QString folder = Q(m_database.GroupFolder());
    if (!QDir().mkpath(folder)) {
        ShowMessage(CString("Unable to create directory"));
        return;
    }
    const QString target = QDir(folder).filePath(source.fileName());
    const QString former = source.absoluteFilePath();
    // Canonical paths resolve links, so one file reached by two paths counts as the same. A target
    // that does not exist yet has an empty canonical path and so differs from an existing
    // original.
    const bool sameFile = QFileInfo(target).canonicalFilePath() == QFileInfo(former).canonicalFilePath();
    // The question is asked only when a different file would be overwritten; saving a document
    // onto itself needs no warning.
    if (!sameFile && QFileInfo::exists(target) &&
        ShowMessage(CString("A file with this name already exists under the group's directory.\nDo you want to "
                            "overwrite it?\n"),
                    CString(), kPromptYesNo) != kAnswerYes) {
        ShowMessage(CString("Operation cancelled"));
        return;
    }
    if (!doc->OnSaveDocument(target.toStdString())) {
        ShowMessage(CString("Unable to save a copy of the file to the database directory"));
        return;
    }
    if (m_app.MainFrame()) m_app.MainFrame()->UpdateTitle();
    library::DocumentEntry entry = library::EntryFromDocument(*doc, target.toStdString());
    // The node is added only once the database has accepted the entry, so the tree shows nothing
    // the group lacks.
    if (!m_database.AddDocument(entry)) return;
    m_tree->InsertDocumentItem(m_tree->GetSelectedGroup(), entry);
    // The document is in the group's folder already: there is no other copy to send away.
    if (sameFile) return;
    // The tests run from left to right: the original is recycled only after OK, and the message
    // comes only when recycling failed.
    if (ShowMessage(CString("A copy of the file was created under the group's directory.\nDo you want to send the "
                            "original to the recycle bin?"),
                    CString(), kPromptOkCancel) == kAnswerOk &&
        !m_app.RecycleFile(former))
        ShowMessage(ToCString("Could not send " + former + " to the recycle bin"));
}

int CDatabaseBar::OnRemoveFromGroup()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    QTreeWidgetItem* group = m_tree->GetParentGroupItem(item);
    // For a group node the parent group is the node itself, so this test turns away groups as well
    // as an empty selection.
    if (!item || item == group) {
        ShowMessage(CString("You have not selected a document to remove from this group"));
        return 0;
    }
    if (ShowMessage(ToCString(QString("Are you sure you want to remove %1 from the document group: %2")
                                  .arg(item->text(0), group->text(0))),
                    CString("Please confirm"), kPromptOkCancel) != kAnswerOk)
        return 0;
    // Read before the node is deleted, since the item is gone after the next line.
    const int documentIndex = item->data(0, CDatabaseTreeCtrl::kIndexRole).toInt();
    const int groupIndex = m_tree->DeleteDocumentItem(item);
    if (groupIndex >= 0 && groupIndex < m_groups.size()) {
        // Set before RemoveDocument, so the database has the application's recycling at hand when
        // it removes the document.
        m_database.SetRecycler([this](const std::string& path) { return m_app.RecycleFile(Q(path)); });
        if (m_database.LoadGroup(m_groups[groupIndex].toStdString())) m_database.RemoveDocument(documentIndex);
    }
    // Rebuilding renumbers what is left: removing document 1 of 0, 1 and 2 leaves nodes 0 and 2
    // until this runs. It also brings the node back if the group could not be loaded.
    RefreshTree();
    return 1;
}

int CDatabaseBar::OnExportGroup()
{
    const int index = SelectedGroupIndex();
    if (index < 0) {
        ShowMessage(CString("Please select a document group first"));
        return 0;
    }
    // The dialog gets the whole list of groups with the selected one as its start; the result is 1
    // only when it was accepted.
    XMLTableGroup dialog(m_database, m_groups, index, this);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

void CDatabaseBar::OnDeleteGroup()
{
    const int index = SelectedGroupIndex();
    if (index < 0) return;
    const QString path = QDir(m_app.m_xmlFolder).filePath(m_groups[index]);
    if (ShowMessage(ToCString(QString("Are you sure you want to delete the document group: %1").arg(m_groups[index])),
                    CString("Please confirm"), kPromptOkCancel) != kAnswerOk)
        return;
    if (!QFile::remove(path)) {
        ShowMessage(ToCString(QString("Could not delete the document group: %1").arg(m_groups[index])));
        return;
    }
    // The node goes only after its file is gone, and its documents go with it. The name stays in
    // m_groups on purpose of the indexes: with group 1 of 0, 1 and 2 deleted, node 2 still finds
    // its own file.
    delete m_tree->GetSelectedGroup();
}

void CDatabaseBar::OnRenameGroup()
{
    if (!LoadSelectedGroup()) return;
    CGroupDlg dialog(Q(m_database.Group().title), this);
    if (dialog.exec() != QDialog::Accepted) return;
    if (!m_database.RenameGroup(dialog.Title().toStdString())) return;
    // The label is changed in place, which keeps the selection and the indexes; the file name in
    // m_groups is not touched.
    if (QTreeWidgetItem* node = m_tree->GetSelectedGroup()) node->setText(0, dialog.Title());
}

void CDatabaseBar::OnReindex()
{
    LoadSelectedGroup();
    // The range of 0 to 1 is a placeholder until the first progress call brings the real total.
    QProgressDialog progress("Re-indexing the document groups...", "Cancel", 0, 1, this);
    progress.setWindowModality(Qt::WindowModal);
    // Work that is over within half a second shows no dialog.
    progress.setMinimumDuration(500);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_database.SetDocumentsRoot(m_app.m_documentsRoot.toStdString());
    m_database.SetGroupsFolder(m_app.m_xmlFolder.toStdString());
    m_database.ReindexAllGroups(ReadDocumentEntry, [&progress](int done, int total) {
        // The maximum is set first, so the value falls within the new range.
        progress.setMaximum(total);
        progress.setValue(done);
    });
    // Override cursors are stacked, so each set needs its restore; a return added between the two
    // would leave the wait cursor on.
    QApplication::restoreOverrideCursor();
    RefreshTree();
}

void CDatabaseBar::OpenGroupPage()
{
    if (SelectedGroupIndex() < 0 || !LoadSelectedGroup()) return;
    const std::string page = m_database.PagePath();
    if (page.empty()) {
        ShowMessage(CString("This document group has no page yet"));
        return;
    }
    Shell().Open(CString(page));
}

// The indexes come from the activated node. The group is loaded first because the document's path
// is looked up in it, and an empty path opens nothing.
void CDatabaseBar::OpenDocumentEntry(int group, int document)
{
    if (group < 0 || group >= m_groups.size()) return;
    m_database.SetDocumentsRoot(m_app.m_documentsRoot.toStdString());
    m_database.SetGroupsFolder(m_app.m_xmlFolder.toStdString());
    if (!m_database.LoadGroup(m_groups[group].toStdString())) return;
    const std::string path = m_database.DocumentPath(document);
    if (!path.empty()) m_app.OpenDocumentFile(Q(path));
}

// Asks for the file first and then for the title, offering the file's base name. Cancelling either
// prompt returns false before anything is created.
bool CDatabaseBar::OnNewGroup()
{
    QString name;
    if (!m_app.OnOpenFileDatabase(name)) return false;
    QString title = QFileInfo(name).completeBaseName();
    if (!UiPrompts().GetText(this, "Title of the document group", title)) return false;
    m_database.SetDocumentsRoot(m_app.m_documentsRoot.toStdString());
    m_database.SetGroupsFolder(m_app.m_xmlFolder.toStdString());
    if (!m_database.CreateGroup(name.toStdString(), title.toStdString())) return false;
    RefreshTree();
    return true;
}

void CDatabaseBar::ShowContextMenu(const QPoint& at)
{
    QMenu menu(this);
    menu.addAction("New document group...", this, [this] { OnNewGroup(); });
    // The toolbar's own actions are put in the menu, read anew at each opening, so both places
    // share one enabled state and one handler.
    for (QAction* a : m_toolbar->actions())
        if (!a->isSeparator()) menu.addAction(a);
    // For a scrolling view the point is given in the viewport's coordinates, so it is mapped from
    // the viewport and not from the tree.
    menu.exec(m_tree->viewport()->mapToGlobal(at));
}
