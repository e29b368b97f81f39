#pragma once
// "Sections": the document's sections as a tree under the document. A
// section chosen becomes current; one dragged onto another moves to follow
// it; a label edited in place renames the section; the list sorted by title
// can become the document's order. Every change reaches the document at
// once, and OK and Cancel only close the dialog.
#include "framework/ui/DialogBase.h"

#include <QTreeWidget>

#include <functional>

class CPellarkDoc;
class QCheckBox;
class QPushButton;

// The tree with its own drag of one item onto another: no item is selected
// while it is dragged, and a plain click selects.
class CMyTreeCtrl : public QTreeWidget {
public:
    explicit CMyTreeCtrl(QWidget* parent = nullptr);
    // Called with the dragged item and the item it was let go over.
    std::function<void(QTreeWidgetItem* dragged, QTreeWidgetItem* target)> onDrop;
    bool IsDragging() const { return m_dragging; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void SetDropTarget(QTreeWidgetItem* item);

    bool m_dragging = false;
    QTreeWidgetItem* m_dragged = nullptr;
    QTreeWidgetItem* m_dropTarget = nullptr;
    QTreeWidgetItem* m_pressed = nullptr;
    QPoint m_pressPos;
};

class CSectionTreeDlg : public CDialogBg {
public:
    // The item data of the root, which stands for the document.
    static constexpr int kDocumentItem = -2;

    CSectionTreeDlg(CPellarkDoc& doc, QWidget* parent = nullptr);
    CMyTreeCtrl* Tree() const { return m_tree; }
    QTreeWidgetItem* Root() const { return m_root; }
    QCheckBox* SortedBox() const { return m_sortedBox; }
    QPushButton* ApplyButton() const { return m_apply; }

    // The handlers, as the controls call them.
    void OnSelectionChanged();
    void OnSorted();
    // False (with a beep) when the tree's items are no order of the sections.
    bool OnApplySortedOrder();
    // False (with a beep) for a drop on the item itself or on the root.
    bool OnDrop(QTreeWidgetItem* dragged, QTreeWidgetItem* target);
    void OnLabelEdited(QTreeWidgetItem* item);

private:
    void Fill();
    void Renumber();
    void SortChildren(bool byLabel);
    void DocumentChanged();

    CPellarkDoc& m_doc;
    CMyTreeCtrl* m_tree = nullptr;
    QTreeWidgetItem* m_root = nullptr;
    QCheckBox* m_sortedBox = nullptr;
    QPushButton* m_apply = nullptr;
    int m_sorted = 0;
    bool m_filling = false;
};
