/*
 * Shows the document's sections as children of one root item and carries selections, renames and
 * moves made there into the document. Each child holds its section's index under Qt::UserRole, and
 * the handlers find the section by that number. CMyTreeCtrl turns mouse events into either a
 * selection or a call to onDrop. After the sections change order, Renumber has to run so that the
 * stored indices match again. While m_filling is set, the selection and label handlers ignore
 * changes that the code itself makes to the tree.
 */
#include "shell/dialogs/SectionTreeDlg.h"

#include "document/doc/PellarkDoc.h"
#include "framework/core/Exceptions.h"
#include "framework/ui/QtStrings.h"
#include "view/ui/SectionListBoxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// A missing item gives -1 and the root gives kDocumentItem, -2, so one test for a negative index
// rejects both.
int ItemIndex(const QTreeWidgetItem* item)
{
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

QString SectionLabel(const CSystemArray* s)
{
    return s ? ToQString(s->m_titleBlock.m_text) : QString();
}

} // namespace

CMyTreeCtrl::CMyTreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The view's own editing and dragging are off because the mouse handlers below do both.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
}

// Left and right presses bypass the base class, which would select at once. They only note the
// item and the spot for the move and release handlers to compare with.
void CMyTreeCtrl::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton) return QTreeWidget::mousePressEvent(e);
    // Selection waits for the release: a drag does not change the current section.
    m_pressed = itemAt(e->position().toPoint());
    m_pressPos = e->position().toPoint();
    setFocus();
}

void CMyTreeCtrl::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    // The distance is |dx| + |dy|: if startDragDistance is 10, a move of 6 across and 4 down
    // starts the drag, and anything smaller remains a click.
    if (!m_dragging && m_pressed && (e->buttons() & (Qt::LeftButton | Qt::RightButton)) &&
        (at - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_dragging = true;
        m_dragged = m_pressed;
        m_dropTarget = nullptr;
        // The widget pressed keeps the mouse's moves until the release.
        viewport()->setCursor(Qt::DragMoveCursor);
    }
    if (!m_dragging) return;
    // Over empty space the last target is kept, so letting go there still drops on the highlighted
    // item.
    if (QTreeWidgetItem* under = itemAt(at)) SetDropTarget(under);
}

void CMyTreeCtrl::mouseReleaseEvent(QMouseEvent* e)
{
    if (!m_dragging) {
        QTreeWidgetItem* under = itemAt(e->position().toPoint());
        // A click counts only when press and release hit the same item.
        if (under && under == m_pressed) setCurrentItem(under);
        m_pressed = nullptr;
        return;
    }
    viewport()->unsetCursor();
    // Both items are copied out first, since SetDropTarget(nullptr) also clears m_dropTarget. The
    // drag state is reset before onDrop runs because the handler rearranges the tree.
    QTreeWidgetItem* dragged = m_dragged;
    QTreeWidgetItem* target = m_dropTarget;
    SetDropTarget(nullptr);
    m_dragging = false;
    m_dragged = nullptr;
    m_pressed = nullptr;
    if (target && onDrop) onDrop(dragged, target);
}

void CMyTreeCtrl::mouseDoubleClickEvent(QMouseEvent* e)
{
    QTreeWidgetItem* under = itemAt(e->position().toPoint());
    if (under) setCurrentItem(under);
    // editItem works although the edit triggers are off. The root lacks the editable flag, so a
    // double click only selects it.
    if (QTreeWidgetItem* item = currentItem(); item && (item->flags() & Qt::ItemIsEditable)) editItem(item);
}

void CMyTreeCtrl::SetDropTarget(QTreeWidgetItem* item)
{
    if (m_dropTarget == item) return;
    if (m_dropTarget) m_dropTarget->setBackground(0, QBrush());
    m_dropTarget = item;
    if (item) item->setBackground(0, palette().highlight());
}

CSectionTreeDlg::CSectionTreeDlg(CPellarkDoc& doc, QWidget* parent)
    : CDialogBg(748, parent, 0, RGB(240, 240, 240)), m_doc(doc)
{
    setWindowTitle("Sections");
    auto* layout = new QVBoxLayout(this);
    m_tree = new CMyTreeCtrl(this);
    m_tree->setAccessibleName("Sections");
    layout->addWidget(m_tree, 1);
    m_sortedBox = new QCheckBox("sorted", this);
    m_sortedBox->setAccessibleName("sorted");
    layout->addWidget(m_sortedBox);
    m_apply = new QPushButton("Apply sorted order ", this);
    m_apply->setAccessibleName("Apply sorted order");
    layout->addWidget(m_apply);
    QDialogButtonBox* buttons = AddOkCancel(layout);
    for (QAbstractButton* b : buttons->buttons()) b->setAccessibleName(b->text().remove('&'));
    // Filled before the signals are connected, so building the tree calls no handler.
    Fill();
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { OnLabelEdited(item); });
    m_tree->onDrop = [this](QTreeWidgetItem* dragged, QTreeWidgetItem* target) { OnDrop(dragged, target); };
    connect(m_sortedBox, &QCheckBox::toggled, this, [this] { OnSorted(); });
    connect(m_apply, &QPushButton::clicked, this, [this] { OnApplySortedOrder(); });
}

void CSectionTreeDlg::Fill()
{
    m_filling = true;
    m_tree->clear();
    QString title = QFileInfo(QString::fromStdString(m_doc.GetPathName())).fileName();
    if (title.isEmpty()) title = "Untitled";
    m_root = new QTreeWidgetItem(m_tree, QStringList{title});
    m_root->setData(0, Qt::UserRole, kDocumentItem);
    for (int i = 0; i < m_doc.m_sections.GetSize(); ++i) {
        auto* item = new QTreeWidgetItem(m_root, QStringList{SectionLabel(m_doc.m_sections.GetAt(i))});
        item->setData(0, Qt::UserRole, i);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    m_root->setExpanded(true);
    m_filling = false;
}

// The root and a missing item have negative indices and leave the current section alone.
void CSectionTreeDlg::OnSelectionChanged()
{
    if (m_filling) return;
    const int index = ItemIndex(m_tree->currentItem());
    if (index < 0 || index >= m_doc.m_sections.GetSize()) return;
    if (m_doc.SetCurrentSection(index)) RefillSectionList(m_doc);
}

// Takes all children out, sorts them and puts them back. Without byLabel the stored indices
// decide, which brings back the document's order; with it, case is ignored and equal titles keep
// their relative order.
void CSectionTreeDlg::SortChildren(bool byLabel)
{
    m_filling = true;
    QList<QTreeWidgetItem*> items = m_root->takeChildren();
    std::stable_sort(items.begin(), items.end(), [byLabel](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        if (byLabel) return a->text(0).compare(b->text(0), Qt::CaseInsensitive) < 0;
        return ItemIndex(a) < ItemIndex(b);
    });
    m_root->addChildren(items);
    m_filling = false;
}

// Only the tree's rows move here; the document keeps its order until OnApplySortedOrder.
void CSectionTreeDlg::OnSorted()
{
    m_sorted = m_sortedBox->isChecked() ? 1 : 0;
    SortChildren(m_sorted != 0);
}

bool CSectionTreeDlg::OnApplySortedOrder()
{
    // Entry i is the old index of the section now shown in row i: if the rows show sections 2, 0
    // and 1, order is {2, 0, 1}, and Renumber then stores 0, 1 and 2.
    std::vector<int> order;
    for (int i = 0; i < m_root->childCount(); ++i) order.push_back(ItemIndex(m_root->child(i)));
    try {
        m_doc.ReorderSections(order);
    } catch (const CInvalidArgException&) {
        // The tree no longer matches the document: nothing is moved.
        QApplication::beep();
        return false;
    }
    Renumber();
    DocumentChanged();
    return true;
}

bool CSectionTreeDlg::OnDrop(QTreeWidgetItem* dragged, QTreeWidgetItem* target)
{
    if (!dragged || !target || target == dragged || target == m_root || dragged == m_root ||
        target->parent() != m_root || dragged->parent() != m_root) {
        QApplication::beep();
        return false;
    }
    const int from = ItemIndex(dragged), onto = ItemIndex(target);
    const int count = m_doc.m_sections.GetSize();
    if (from < 0 || from >= count || onto < 0 || onto >= count) {
        QApplication::beep();
        return false;
    }
    m_filling = true;
    m_root->removeChild(dragged);
    // The target's row is looked up after the removal, because taking out an item above it shifts
    // it up by one.
    m_root->insertChild(m_root->indexOfChild(target) + 1, dragged);
    m_filling = false;
    // The section follows the target's, as in the tree.
    const int to = from < onto ? onto : onto + 1;
    // The index is counted with the dragged section already taken out: from 0 onto 2 gives 2, as
    // the target slides to 1; from 3 onto 1 also gives 2, as the target stays at 1.
    m_doc.MoveSection(from, to);
    Renumber();
    DocumentChanged();
    return true;
}

void CSectionTreeDlg::OnLabelEdited(QTreeWidgetItem* item)
{
    if (m_filling || !item || item == m_root) return;
    const int index = ItemIndex(item);
    CSystemArray* s = index >= 0 && index < m_doc.m_sections.GetSize() ? m_doc.m_sections.GetAt(index) : nullptr;
    // itemChanged also fires when a drop target is highlighted, so a label equal to the section's
    // title must change nothing.
    if (!s || SectionLabel(s) == item->text(0)) return;
    // The section takes the name it is given in the tree.
    s->m_titleBlock.m_text = ToCString(item->text(0));
    m_doc.SetModifiedFlag();
    DocumentChanged();
}

// Stores each item's row as its section index, which is right only while rows and sections are in
// the same order.
void CSectionTreeDlg::Renumber()
{
    m_filling = true;
    for (int i = 0; i < m_root->childCount(); ++i) m_root->child(i)->setData(0, Qt::UserRole, i);
    m_filling = false;
}

void CSectionTreeDlg::DocumentChanged()
{
    RefillSectionList(m_doc);
    m_doc.UpdateAllViews(nullptr, 0);
}
