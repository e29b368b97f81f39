#pragma once
// The window of one score document: the editing view on top and, below it,
// the row of the facsimile view, collapsed until a facsimile is shown.
#include "framework/ui/CommandRouter.h"

#include <QMdiSubWindow>

#include <functional>

class CPellarkDoc;
class CPellarkView;
class QSplitter;

class CChildFrame : public QMdiSubWindow, public CCmdTarget {
public:
    // closing answers whether the document agrees to close; closed runs
    // after the view is gone.
    CChildFrame(CPellarkDoc* doc, std::function<bool()> closing, std::function<void()> closed, bool systemMenu,
                QWidget* parent = nullptr);
    ~CChildFrame() override;

    CPellarkView* View() const { return m_view; }
    CPellarkDoc* Document() const { return m_doc; }
    // Shows or collapses the facsimile row.
    void SetSplitterRows(bool showFacsimile);
    bool FacsimileShown() const;
    // Closes without asking again (the document already agreed).
    void CloseAgreed();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    CPellarkDoc* m_doc;
    CPellarkView* m_view = nullptr;
    QSplitter* m_rows = nullptr;
    QWidget* m_facsimile = nullptr;
    std::function<bool()> m_closing;
    std::function<void()> m_closed;
    bool m_agreed = false;
};
