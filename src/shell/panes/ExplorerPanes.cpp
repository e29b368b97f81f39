#include "shell/panes/ExplorerPanes.h"

#include "framework/core/Shell.h"
#include "framework/ui/CommandIds.h"
#include "shell/CorvinTabApp.h"
#include "shell/panes/ListPanes.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QResizeEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

// ---- File explorer -----------------------------------------------------------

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
    m_splitter->setChildrenCollapsible(false);
    m_folderModel = new QFileSystemModel(this);
    m_folderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_folderModel->setRootPath(QDir::rootPath());
    m_folders = new QTreeView(m_splitter);
    m_folders->setObjectName("ExplorerFolders");
    m_folders->setAccessibleName("Folders");
    m_folders->setModel(m_folderModel);
    m_folders->setHeaderHidden(true);
    for (int c = 1; c < m_folderModel->columnCount(); ++c) m_folders->hideColumn(c);
    m_fileModel = new QFileSystemModel(this);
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
                if (current.isValid()) ShowFolder(m_folderModel->filePath(current));
            });
    connect(m_files, &QListView::activated, this, [this](const QModelIndex& index) { OpenEntry(index); });
    connect(m_files, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { ShowContextMenu(at); });
    RegisterCommands();
    ShowFolder(app.m_documentsRoot.isEmpty() ? QDir::homePath() : app.m_documentsRoot);
}

void CSplitPane::RegisterCommands()
{
    Register(cmd::kExplorerOpenFile, &CSplitPane::OnOpenFile);
    Register(cmd::kExplorerSearch, &CSplitPane::OnSearchFiles);
    Register(cmd::kGoToDatabaseFolder, &CSplitPane::OnGoToDatabaseFolder);
}

void CSplitPane::resizeEvent(QResizeEvent* e)
{
    QDockWidget::resizeEvent(e);
    SplitInHalvesOnce(*m_splitter, m_sized, e->size().height(), kMinimumRow);
}

void CSplitPane::ShowFolder(const QString& folder)
{
    const QString path = QDir::cleanPath(folder);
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
    if (m_app.PickXmlFolder()) ShowFolder(m_app.m_xmlFolder);
}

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
        Shell().Open(CString(path.toUtf8().toStdString()));
}

void CSplitPane::ShowContextMenu(const QPoint& at)
{
    const QModelIndex index = m_files->indexAt(at);
    if (!index.isValid()) return;
    QMenu menu(this);
    menu.addAction("Open", this, [this, index] { OpenEntry(index); });
    menu.addAction("Copy", this, [this, index] {
        QApplication::clipboard()->setText(QDir::toNativeSeparators(m_fileModel->filePath(index)));
    });
    menu.exec(m_files->viewport()->mapToGlobal(at));
}

// ---- Output ------------------------------------------------------------------

COutputList::COutputList(const QString& name, QWidget* parent) : QListWidget(parent)
{
    setObjectName(name + "Output");
    setAccessibleName(name);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setFont(QApplication::font());
}

void COutputList::Copy()
{
    QStringList lines;
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected()) lines << item(i)->text();
    QApplication::clipboard()->setText(lines.join('\n'));
}

void COutputList::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu menu(this);
    menu.addAction("Copy", this, [this] { Copy(); })->setEnabled(!selectedItems().isEmpty());
    menu.addAction("Clear", this, [this] { clear(); });
    menu.addSeparator();
    // The pane's own hide, as its close button does.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* pane = qobject_cast<QDockWidget*>(w)) {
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
