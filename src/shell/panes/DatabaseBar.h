#pragma once
// The file-database pane ("Corvin files group"): the document groups of the
// user's documents root as a tree, one node a group and one child a document,
// with the group commands the main frame hands to it.
#include "library/CorvinDatabase.h"

#include <QDockWidget>
#include <QStringList>
#include <QTreeWidget>

#include <functional>

class CCorvinTabApp;
class CPellarkDoc;
class QToolBar;

class CDatabaseTreeCtrl : public QTreeWidget {
public:
    static constexpr int kControlId = 59431;
    static constexpr int kOpenDocumentNotice = 1335;
    // Item data: a group node's index in the pane's group array, -1 for
    // none; a document node's index in its group.
    static constexpr int kIndexRole = Qt::UserRole + 1;
    static constexpr int kIsDocumentRole = Qt::UserRole + 2;

    explicit CDatabaseTreeCtrl(QWidget* parent = nullptr);

    // The selected group node, or the group of the selected document; null for none.
    QTreeWidgetItem* GetSelectedGroup() const;
    QTreeWidgetItem* GetParentGroupItem(QTreeWidgetItem* item) const;
    static int GroupIndex(const QTreeWidgetItem* group);
    // Deletes a document node; its group's index, -1 when item is no document.
    int DeleteDocumentItem(QTreeWidgetItem* item);
    QTreeWidgetItem* InsertDocumentItem(QTreeWidgetItem* group, const library::DocumentEntry& document);
    QTreeWidgetItem* InsertGroupItem(int groupIndex, const QString& label);

    // The notice 1335: a document node was activated (group index, document index).
    std::function<void(int group, int document)> onOpenDocument;

private:
    void Activated(QTreeWidgetItem* item);
};

class CDatabaseBar : public QDockWidget {
public:
    CDatabaseBar(CCorvinTabApp& app, QWidget* parent = nullptr);

    CDatabaseTreeCtrl* Tree() const { return m_tree; }
    QToolBar* ToolBar() const { return m_toolbar; }
    library::CCorvinDatabase& Database() { return m_database; }
    const QStringList& Groups() const { return m_groups; }

    // The group files again, into the tree.
    void RefreshTree();
    // Loads the selected group into the database object; 0 without one.
    int LoadSelectedGroup();

    // The group commands.
    void OnSearchFiles();
    void OnAddToGroup(CPellarkDoc* doc);
    int OnRemoveFromGroup();
    int OnExportGroup();
    void OnDeleteGroup();
    void OnRenameGroup();
    void OnReindex();
    void OpenGroupPage();
    void OpenDocumentEntry(int group, int document);
    // A new group file named with the database prompt, titled with the title prompt.
    bool OnNewGroup();

private:
    void ShowContextMenu(const QPoint& at);
    int SelectedGroupIndex() const;

    CCorvinTabApp& m_app;
    CDatabaseTreeCtrl* m_tree = nullptr;
    QToolBar* m_toolbar = nullptr;
    library::CCorvinDatabase m_database;
    QStringList m_groups;
};
