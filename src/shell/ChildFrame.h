#pragma once
// The window of one score document: the editing view on top and, below it,
// the row of the facsimile view, collapsed until a facsimile is shown.
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"
#include "framework/ui/CommandRouter.h"
#include "shell/ViewSplitter.h"

#include <QMdiSubWindow>

#include <functional>

class CPellarkDoc;
class CPellarkView;
class CPLView;
class QSplitter;
class CViewSplitter;

class CChildFrame : public QMdiSubWindow, public CCmdTarget {
public:
    // closing answers whether the document agrees to close; closed runs
    // after the view is gone.
    CChildFrame(CPellarkDoc* doc, std::function<bool()> closing, std::function<void()> closed, bool systemMenu,
                QWidget* parent = nullptr);
    ~CChildFrame() override;

    // The top-left pane of the editing views.
    CPellarkView* View() const;
    CViewSplitter* Panes() const { return m_panes; }
    // The views' way of posting a command, for every pane, made now or later.
    void SetPostCommand(std::function<void(int id)> post);
    // "Split": one pane becomes four, several become one.
    void OnWindowSplit();
    CPLView* FacsimileView() const { return m_facsimile; }
    // The view the commands go to: the facsimile view while it has the
    // focus, else the editing view.
    CCmdTarget* ActiveViewTarget() const;
    CPellarkDoc* Document() const { return m_doc; }
    // Shows or collapses the facsimile row.
    void SetSplitterRows(bool showFacsimile);
    bool FacsimileShown() const;
    // Gives the facsimile view room for content (the picture in pixels): its
    // row as tall as the picture, as far as the frame allows, and a window
    // that is not maximised as wide, as far as the main window allows.
    void FitFacsimileToPicture(CSize content);
    // Adds name to the current section's facsimile links of the document of
    // the editing view; nothing without one.
    void AddFacsimileToView(CString name);
    // The frame became the active one: the section list refilled and the
    // main window told (when the document has sections).
    void OnActivated();
    // Tells the main window (posted) that the lists need repainting.
    void SetNotifyFrame(std::function<void()> notify) { m_notifyFrame = std::move(notify); }
    void SetFacsimileMenu(std::function<void(const QPoint&)> menu);
    // Closes without asking again (the document already agreed).
    void CloseAgreed();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    CPellarkDoc* m_doc;
    CViewSplitter* m_panes = nullptr;
    std::function<void(int id)> m_postCommand;
    QSplitter* m_rows = nullptr;
    CPLView* m_facsimile = nullptr;
    std::function<void()> m_notifyFrame;
    std::function<bool()> m_closing;
    std::function<void()> m_closed;
    bool m_agreed = false;
};
