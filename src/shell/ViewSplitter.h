#pragma once
// The editing views of one document window: one pane, split by the user
// into up to two rows and two columns, every pane a view of its own on the
// same document (its own caret, scrolling and zoom). A pane dragged shut
// goes.
#include <QSplitter>

#include <functional>

class CPellarkView;

class CViewSplitter : public QSplitter {
public:
    using MakeView = std::function<CPellarkView*(QWidget* parent)>;
    CViewSplitter(MakeView makeView, QWidget* parent = nullptr);

    int Rows() const;
    int Columns() const;
    // The view at row, column; null where there is none.
    CPellarkView* Pane(int row, int column) const;
    // rows and columns 1 or 2: panes are made or closed to match. The
    // top-left view stays.
    void SetPanes(int rows, int columns);
    // The Split command: one pane becomes four, several become one.
    void ToggleSplit();
    // The pane the user works in: the one with the focus, else the top-left.
    CPellarkView* ActivePane() const;

private:
    QSplitter* Row(int row) const;
    void ClosePanesDraggedShut();

    MakeView m_makeView;
};
