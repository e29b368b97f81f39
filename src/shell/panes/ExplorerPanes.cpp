/*
 * Builds two docks: a file explorer with a folder tree above an icon list, and a tabbed output
 * pane of text rows. In the explorer, choosing a folder in the tree and opening one in the list
 * both lead to ShowFolder, which sets the two views to the same path. The commands for an entry
 * work on the list's current item, looked up at the time of the call, and are disabled while there
 * is none. Tablature documents are opened by the application itself, other files through the
 * shell.
 */
#include "shell/panes/ExplorerPanes.h"

#include "framework/core/Prompt.h"
#include "framework/core/Shell.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/QtStrings.h"
#include "framework/ui/UiPrompts.h"
#include "shell/CorvinTabApp.h"
#include "shell/panes/ListPanes.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMimeDatabase>
#include <QProcess>
#include <QResizeEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

// ---- File explorer -----------------------------------------------------------

namespace {

// Icons and kinds by the file's name alone: reading every file of a large
// folder to guess its kind stalls the window while the folder changes.
// The folder tree shows no files: it gives them the plain file icon.
class CNameIconProvider : public QAbstractFileIconProvider {
public:
    explicit CNameIconProvider(bool byName) : m_byName(byName) {}
    using QAbstractFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override
    {
        // Folders are settled first, so they keep the folder icon in both modes.
        if (info.isDir()) return icon(QAbstractFileIconProvider::Folder);
        if (!m_byName) return icon(QAbstractFileIconProvider::File);
        const QMimeType kind = m_kinds.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        // Three tries, from exact to plain: a .png file asks the theme for image-png, then for
        // image-x-generic, and then gets the plain file icon.
        QIcon shown = QIcon::fromTheme(kind.iconName());
        if (shown.isNull()) shown = QIcon::fromTheme(kind.genericIconName());
        return shown.isNull() ? icon(QAbstractFileIconProvider::File) : shown;
    }
    QString type(const QFileInfo& info) const override
    {
        if (info.isDir()) return QAbstractFileIconProvider::type(info);
        // A fixed word, which spares the folder tree a lookup of the kind.
        if (!m_byName) return "File";
        return m_kinds.mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment();
    }

private:
    bool m_byName;
    QMimeDatabase m_kinds;
};

// Two shared providers that live until the program ends. The models keep only a pointer to theirs,
// so a provider must outlive each model that uses it.
QAbstractFileIconProvider* FileIcons(bool byName)
{
    static CNameIconProvider folders(false), files(true);
    return byName ? &files : &folders;
}

} // namespace

CSplitPane::CSplitPane(CCorvinTabApp& app, QWidget* parent)
    : QDockWidget("File explorer", parent), CCmdTarget(CommandScope::kPane), m_app(app)
{
    setObjectName("FileExplorerPane");
    setAccessibleName("File explorer");
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolbar = new QToolBar("File explorer", body);
    m_toolbar->setObjectName("FileExplorerToolBar");
    m_toolbar->setAccessibleName("File explorer");
    m_toolbar->setIconSize(QSize(16, 16));
    layout->addWidget(m_toolbar);

    m_splitter = new QSplitter(Qt::Vertical, body);
    // Together with the minimum heights below, this keeps either half from being dragged away to
    // nothing.
    m_splitter->setChildrenCollapsible(false);
    m_folderModel = new QFileSystemModel(this);
    m_folderModel->setIconProvider(FileIcons(false));
    m_folderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_folderModel->setRootPath(QDir::rootPath());
    m_folders = new QTreeView(m_splitter);
    m_folders->setObjectName("ExplorerFolders");
    m_folders->setAccessibleName("Folders");
    // The model goes in before the selection model is asked for below: setModel makes a new
    // selection model, and a connection to the former one would hear nothing.
    m_folders->setModel(m_folderModel);
    m_folders->setHeaderHidden(true);
    // Only the name column stays. The header's columns exist once the model is set, so hiding
    // comes after it.
    for (int c = 1; c < m_folderModel->columnCount(); ++c) m_folders->hideColumn(c);
    m_fileModel = new QFileSystemModel(this);
    m_fileModel->setIconProvider(FileIcons(true));
    m_fileModel->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot);
    m_files = new QListView(m_splitter);
    m_files->setObjectName("ExplorerFiles");
    m_files->setAccessibleName("Files");
    m_files->setModel(m_fileModel);
    m_files->setViewMode(QListView::IconMode);
    m_files->setResizeMode(QListView::Adjust);
    m_files->setContextMenuPolicy(Qt::CustomContextMenu);
    m_folders->setMinimumHeight(kMinimumRow);
    m_files->setMinimumHeight(kMinimumRow);
    layout->addWidget(m_splitter, 1);
    setWidget(body);

    // The list shows the folder chosen in the tree.
    connect(m_folders->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // The current index becomes invalid when the tree loses its current item; the list
                // then keeps its folder.
                if (current.isValid()) ShowFolder(m_folderModel->filePath(current));
            });
    connect(m_files, &QListView::activated, this, [this](const QModelIndex& index) { OpenEntry(index); });
    connect(m_files, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { ShowContextMenu(at); });
    RegisterCommands();
    // Comes last, since it moves the tree's current item and so fires the connection made above.
    // Without a documents root the pane starts in the home folder.
    ShowFolder(app.m_documentsRoot.isEmpty() ? QDir::homePath() : app.m_documentsRoot);
}

void CSplitPane::RegisterCommands()
{
    Register(cmd::kExplorerOpenFile, &CSplitPane::OnOpenFile);
    Register(cmd::kExplorerSearch, &CSplitPane::OnSearchFiles);
    Register(cmd::kGoToDatabaseFolder, &CSplitPane::OnGoToDatabaseFolder);
    using P = CSplitPane;
    // These commands need a chosen entry, and their second handler disables them without one.
    // Compiling asks for more, a tablature text file.
    Register(cmd::kExplorerOpen, &P::OnOpen, &P::HasChosen);
    Register(cmd::kExplorerOpenWith, &P::OnOpenWith, &P::HasChosen);
    Register(cmd::kExplorerCompile, &P::OnCompile, &P::CanCompile);
    Register(cmd::kExplorerCut, &P::OnCut, &P::HasChosen);
    Register(cmd::kExplorerCopy, &P::OnCopy, &P::HasChosen);
    Register(cmd::kExplorerRemove, &P::OnRemove, &P::HasChosen);
    Register(cmd::kExplorerProperties, &P::OnProperties, &P::HasChosen);
}

void CSplitPane::resizeEvent(QResizeEvent* e)
{
    QDockWidget::resizeEvent(e);
    SplitInHalvesOnce(*m_splitter, m_sized, e->size().height(), kMinimumRow);
}

// Setting the tree's current item calls this method again through currentChanged. By then both
// views are at the path, so the two comparisons fail and the second call does nothing. Without
// them each choice would set the views over again.
void CSplitPane::ShowFolder(const QString& folder)
{
    // A cleaned path has no trailing slash or double separators, so two spellings of one folder
    // compare equal.
    const QString path = QDir::cleanPath(folder);
    // setRootPath returns the folder's index in the model, and the list needs it as its root to
    // show that folder's contents.
    if (m_fileModel->rootPath() != path) m_files->setRootIndex(m_fileModel->setRootPath(path));
    const QModelIndex inTree = m_folderModel->index(path);
    if (inTree.isValid() && m_folders->currentIndex() != inTree) {
        m_folders->setCurrentIndex(inTree);
        m_folders->scrollTo(inTree);
    }
}

QString CSplitPane::ShownFolder() const
{
    return m_fileModel->rootPath();
}

void CSplitPane::OnOpenFile()
{
    m_app.Router().Execute(cmd::kFileOpen);
}

void CSplitPane::OnSearchFiles()
{
    m_app.Router().Execute(cmd::kSearchCorvinFiles);
}

void CSplitPane::OnGoToDatabaseFolder()
{
    // The folder is shown only when the user picked one; a cancelled choice leaves the pane where
    // it was.
    if (m_app.PickXmlFolder()) ShowFolder(m_app.m_xmlFolder);
}

// A folder is entered within the pane, a .plk file in any letter case goes to the application, and
// anything else goes to the shell.
void CSplitPane::OpenEntry(const QModelIndex& index)
{
    if (!index.isValid()) return;
    const QString path = m_fileModel->filePath(index);
    if (m_fileModel->isDir(index)) {
        ShowFolder(path);
        return;
    }
    if (path.endsWith(".plk", Qt::CaseInsensitive))
        m_app.OpenDocumentFile(path);
    else
        Shell().Open(ToCString(path));
}

void CSplitPane::ShowContextMenu(const QPoint& at)
{
    const QModelIndex index = m_files->indexAt(at);
    if (!index.isValid()) return;
    // The menu's commands act on the current item, so the entry under the pointer must become
    // current before the menu opens.
    m_files->setCurrentIndex(index);
    if (QMenu* menu = m_app.ContextMenu("Explorer")) menu->exec(m_files->viewport()->mapToGlobal(at));
}

// Empty when nothing is chosen; the handlers test for that before they act.
QString CSplitPane::ChosenPath() const
{
    const QModelIndex index = m_files->currentIndex();
    return index.isValid() ? m_fileModel->filePath(index) : QString();
}

bool CSplitPane::HasChosen() const
{
    return m_files->currentIndex().isValid();
}

bool CSplitPane::CanCompile() const
{
    // The typesetter reads plain-text tablature.
    return ChosenPath().endsWith(".tab", Qt::CaseInsensitive) && QFileInfo(ChosenPath()).isFile();
}

void CSplitPane::OnOpen()
{
    OpenEntry(m_files->currentIndex());
}

void CSplitPane::OnOpenWith()
{
    const QString path = ChosenPath();
    if (path.isEmpty()) return;
    // An empty answer means the prompt was cancelled, and nothing is run.
    const QString program = UiPrompts().OpenFileName(this, "Open with", "/usr/bin", QString());
    if (program.isEmpty()) return;
    const QFileInfo info(program);
    // Folders usually carry the execute permission too, so being executable is not enough and
    // isFile is tested as well.
    if (!info.isFile() || !info.isExecutable()) {
        ShowMessage(ToCString(program) + " is not a program that can run.");
        return;
    }
    // The file is the program's one argument: no shell reads the names.
    if (!QProcess::startDetached(info.absoluteFilePath(), {path}))
        ShowMessage(CString("Cannot run ") + ToCString(program));
}

void CSplitPane::OnCompile()
{
    // Tested here as well as in the update handler, so a call that comes without an update first
    // still runs nothing on other files.
    if (CanCompile()) m_app.RunTabProgram(ChosenPath());
}

// Cut and copy differ only in the word put in front of the file's address. No file is moved here;
// that is left to the program that pastes.
void CSplitPane::PutOnClipboard(bool cut)
{
    const QString path = ChosenPath();
    if (path.isEmpty()) return;
    const QUrl url = QUrl::fromLocalFile(path);
    // Not deleted here, because the clipboard takes ownership in setMimeData.
    auto* data = new QMimeData;
    data->setUrls({url});
    data->setText(QDir::toNativeSeparators(path));
    // The form some file managers read: the word, a line feed, then the address in encoded form,
    // where a space becomes %20.
    data->setData("x-special/gnome-copied-files", QByteArray(cut ? "cut\n" : "copy\n") + url.toEncoded());
    QApplication::clipboard()->setMimeData(data);
}

void CSplitPane::OnCut()
{
    PutOnClipboard(true);
}

void CSplitPane::OnCopy()
{
    PutOnClipboard(false);
}

void CSplitPane::OnRemove()
{
    const QString path = ChosenPath();
    if (path.isEmpty()) return;
    if (ShowMessage(CString("Move ") + ToCString(QFileInfo(path).fileName()) + " to the trash?", CString(),
                    kPromptYesNo) != kAnswerYes)
        return;
    // The list is not touched here: the model watches the folder and drops the entry once the file
    // has gone.
    if (!m_app.RecycleFile(path)) ShowMessage(CString("Cannot move ") + ToCString(path) + " to the trash.");
}

void CSplitPane::OnProperties()
{
    const QFileInfo info(ChosenPath());
    // Covers both an empty choice, whose path is empty, and an entry deleted since it was listed.
    if (!info.exists()) return;
    const QLocale locale;
    QString text = "Name: " + info.fileName() + "\nFolder: " + QDir::toNativeSeparators(info.absolutePath());
    // A file shows its size rounded and exact: 2048 bytes reads 2.00 KiB (2,048 bytes) in an
    // English locale. A folder shows its type instead, as its own size says nothing about its
    // contents.
    text += info.isDir()
                ? QString("\nType: Folder")
                : "\nSize: " + locale.formattedDataSize(info.size()) + " (" + locale.toString(info.size()) + " bytes)";
    text += "\nModified: " + info.lastModified().toString("yyyy-MM-dd hh:mm");
    ShowMessage(ToCString(text), CString("Properties"));
}

// ---- Output ------------------------------------------------------------------

COutputList::COutputList(const QString& name, QWidget* parent) : QListWidget(parent)
{
    // The name serves twice: Build gives the object name BuildOutput and the accessible name
    // Build.
    setObjectName(name + "Output");
    setAccessibleName(name);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setFont(QApplication::font());
}

void COutputList::Copy()
{
    QStringList lines;
    // Going through the rows by number gives the lines in the order shown, whatever order they
    // were selected in.
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected()) lines << item(i)->text();
    QApplication::clipboard()->setText(lines.join('\n'));
}

void COutputList::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu menu(this);
    // Disabled without a selection, since Copy would then replace the clipboard's contents with an
    // empty text.
    menu.addAction("Copy", this, [this] { Copy(); })->setEnabled(!selectedItems().isEmpty());
    menu.addAction("Clear", this, [this] { clear(); });
    menu.addSeparator();
    // The pane's own hide, as its close button does.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* pane = qobject_cast<QDockWidget*>(w)) {
            // Only the nearest dock above the list is offered; a list placed outside a dock gets
            // no such entry.
            menu.addAction("Hide", pane, &QWidget::hide);
            break;
        }
    menu.exec(e->globalPos());
}

COutputWnd::COutputWnd(QWidget* parent) : QDockWidget("Output", parent)
{
    setObjectName("OutputPane");
    setAccessibleName("Output");
    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(true);
    m_tabs->setAccessibleName("Output");
    // Each row ties a tab's name to the address of the member that will hold its list, so the loop
    // fills m_build, m_debug and m_find. The order of the rows is the order of the tabs.
    const struct {
        const char* name;
        COutputList** list;
        const char* first;
    } tabs[] = {{"Build", &m_build, "Build output is being displayed here."},
                {"Debug", &m_debug, "Debug output is being displayed here."},
                {"Find", &m_find, "Find output is being displayed here."}};
    for (const auto& t : tabs) {
        *t.list = new COutputList(t.name, m_tabs);
        (*t.list)->addItems({t.first, "The output is being displayed in rows of a list view",
                             "but you can change the way it is displayed as you wish..."});
        m_tabs->addTab(*t.list, t.name);
    }
    setWidget(m_tabs);
}
