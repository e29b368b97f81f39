/*
 * Shows up to two rows of up to two document views, as a vertical splitter whose children are
 * horizontal splitters. The panes come from the function given to the constructor and are found by
 * position, with no list kept beside the widgets. SetPanes is the one place that adds panes later,
 * and it gives every row the same number of columns. ClosePanesDraggedShut takes out an upper row
 * or left column itself, then leaves what remains to SetPanes.
 */
#include "shell/ViewSplitter.h"

#include "view/ui/PellarkView.h"

#include <algorithm>

CViewSplitter::CViewSplitter(MakeView makeView, QWidget* parent)
    : QSplitter(Qt::Vertical, parent), m_makeView(std::move(makeView))
{
    setChildrenCollapsible(true);
    auto* row = new QSplitter(Qt::Horizontal, this);
    row->setChildrenCollapsible(true);
    addWidget(row);
    row->addWidget(m_makeView(row));
    connect(this, &QSplitter::splitterMoved, this, [this] { ClosePanesDraggedShut(); });
}

QSplitter* CViewSplitter::Row(int row) const
{
    // The cast holds because only QSplitter rows are added to this splitter.
    return row >= 0 && row < count() ? static_cast<QSplitter*>(widget(row)) : nullptr;
}

int CViewSplitter::Rows() const
{
    return count();
}

int CViewSplitter::Columns() const
{
    return Row(0) ? Row(0)->count() : 0;
}

CPellarkView* CViewSplitter::Pane(int row, int column) const
{
    QSplitter* r = Row(row);
    return r && column >= 0 && column < r->count() ? static_cast<CPellarkView*>(r->widget(column)) : nullptr;
}

// Surplus rows and columns go from the end, so the top left pane outlives every change.
void CViewSplitter::SetPanes(int rows, int columns)
{
    rows = std::clamp(rows, 1, 2);
    columns = std::clamp(columns, 1, 2);
    while (count() > rows) delete widget(count() - 1);
    while (count() < rows) {
        auto* row = new QSplitter(Qt::Horizontal, this);
        row->setChildrenCollapsible(true);
        addWidget(row);
        connect(row, &QSplitter::splitterMoved, this, [this] { ClosePanesDraggedShut(); });
    }
    for (int r = 0; r < rows; ++r) {
        QSplitter* row = Row(r);
        while (row->count() > columns) delete row->widget(row->count() - 1);
        while (row->count() < columns) {
            CPellarkView* view = m_makeView(row);
            row->addWidget(view);
            view->show();
        }
        QList<int> even;
        // Equal figures give equal shares, as QSplitter scales them to the room it has.
        for (int c = 0; c < columns; ++c) even << 1000;
        row->setSizes(even);
    }
    QList<int> even;
    for (int r = 0; r < rows; ++r) even << 1000;
    setSizes(even);
}

void CViewSplitter::ToggleSplit()
{
    if (Rows() == 1 && Columns() == 1)
        SetPanes(2, 2);
    else
        SetPanes(1, 1);
}

// Falls back to the top left pane when no pane has the focus.
CPellarkView* CViewSplitter::ActivePane() const
{
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < Columns(); ++c)
            if (CPellarkView* view = Pane(r, c); view && view->hasFocus()) return view;
    return Pane(0, 0);
}

void CViewSplitter::ClosePanesDraggedShut()
{
    // A row or column dragged to nothing goes, as long as one pane stays.
    int rows = Rows(), columns = Columns();
    const QList<int> heights = sizes();
    if (rows == 2 && (heights.value(0) == 0 || heights.value(1) == 0)) {
        if (heights.value(0) == 0) {
            // The lower row moves up: its views stay, the upper ones go.
            QWidget* upper = widget(0);
            // Leaving the parent takes the row out of count() at once, while the deletion waits
            // for the event loop.
            upper->setParent(nullptr);
            upper->deleteLater();
        }
        rows = 1;
    }
    if (columns == 2) {
        int shut = -1;
        for (int r = 0; r < Rows() && shut < 0; ++r) {
            const QList<int> widths = Row(r)->sizes();
            if (widths.value(0) == 0) shut = 0;
            if (widths.value(1) == 0) shut = 1;
        }
        // SetPanes would drop the right column, so a shut left one is removed here from each row.
        if (shut == 0)
            for (int r = 0; r < Rows(); ++r) {
                QWidget* left = Row(r)->widget(0);
                left->setParent(nullptr);
                left->deleteLater();
            }
        if (shut >= 0) columns = 1;
    }
    if (rows != Rows() || columns != Columns()) SetPanes(rows, columns);
}
