#pragma once
// The "File explorer" pane (the folders above the files of the chosen
// folder) and the "Output" pane (three tabs of message lines).
#include "framework/ui/CommandRouter.h"

#include <QDockWidget>
#include <QListWidget>

class CCorvinTabApp;
class QFileSystemModel;
class QListView;
class QSplitter;
class QTabWidget;
class QToolBar;
class QTreeView;

class CSplitPane : public QDockWidget, public CCmdTarget {
public:
    static constexpr int kMinimumRow = 25;

    CSplitPane(CCorvinTabApp& app, QWidget* parent = nullptr);

    QToolBar* ToolBar() const { return m_toolbar; }
    QTreeView* Folders() const { return m_folders; }
    QListView* Files() const { return m_files; }
    // Shows folder in the tree and its files in the list.
    void ShowFolder(const QString& folder);
    QString ShownFolder() const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void RegisterCommands();
    void OnOpenFile();
    void OnSearchFiles();
    void OnGoToDatabaseFolder();
    // A file of the list: a document opens in the program, anything else
    // goes to the desktop.
    void OpenEntry(const QModelIndex& index);
    void ShowContextMenu(const QPoint& at);
    // The commands of the file list's menu act on its current entry.
    QString ChosenPath() const;
    bool HasChosen() const;
    bool CanCompile() const;
    void OnOpen();
    void OnOpenWith();
    void OnCompile();
    void OnCut();
    void OnCopy();
    void OnRemove();
    void OnProperties();
    // The entry on the clipboard as a file manager takes it; cut marks it
    // to be moved where it is pasted.
    void PutOnClipboard(bool cut);

    CCorvinTabApp& m_app;
    QToolBar* m_toolbar = nullptr;
    QSplitter* m_splitter = nullptr;
    QFileSystemModel* m_folderModel = nullptr;
    QFileSystemModel* m_fileModel = nullptr;
    QTreeView* m_folders = nullptr;
    QListView* m_files = nullptr;
    bool m_sized = false;
};

// One tab of the output pane: its lines, with Copy and Clear on its menu.
class COutputList : public QListWidget {
public:
    explicit COutputList(const QString& name, QWidget* parent = nullptr);
    void Copy();

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;
};

class COutputWnd : public QDockWidget {
public:
    explicit COutputWnd(QWidget* parent = nullptr);

    QTabWidget* Tabs() const { return m_tabs; }
    COutputList* Build() const { return m_build; }
    COutputList* Debug() const { return m_debug; }
    COutputList* Find() const { return m_find; }

private:
    QTabWidget* m_tabs = nullptr;
    COutputList* m_build = nullptr;
    COutputList* m_debug = nullptr;
    COutputList* m_find = nullptr;
};
