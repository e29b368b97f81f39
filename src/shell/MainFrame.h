#pragma once
// The main window: the document windows as tabs, the menus of the command
// table, the status bar with its fourteen panes, and the places of the
// docking panes.
#include "framework/ui/CommandRouter.h"

#include <QMainWindow>
#include <QPointer>

#include <vector>

class CChildFrame;
class CCorvinTabApp;
class CDatabaseBar;
class CPellarkDoc;
class CPellarkView;
class QLabel;
class QListWidget;
class QMdiArea;

class CMainFrame : public QMainWindow, public CCmdTarget {
public:
    static constexpr int kStatusPanes = 14;
    // The frame's own notices, posted or sent by its panes and windows: the
    // panes and views laid out and drawn again and the staff formatted; the
    // section and facsimile lists repainted.
    static constexpr int kMsgRelayout = 1175;
    static constexpr int kMsgRefreshLists = 1339;

    explicit CMainFrame(CCorvinTabApp& app);
    ~CMainFrame() override;

    // Builds the menus, the status bar and the document area.
    bool Create();
    // The smallest the window may be made.
    static constexpr QSize kMinimumSize{640, 480};
    // Shows the window maximised on the screen, never below its minimum.
    void ShowOnScreen();
    CChildFrame* CreateChildFrame(CPellarkDoc* doc);
    CChildFrame* ActiveChild() const;
    CPellarkView* ActiveView() const;
    QMdiArea* MdiArea() const { return m_mdi; }
    std::vector<CChildFrame*> ChildFrames() const;

    void SetPaneText(int pane, const QString& text);
    QString PaneText(int pane) const;
    // The routing chain of the moment: active view, its document, the
    // child frame, this frame, the application.
    std::vector<CCmdTarget*> RoutingChain() const;
    void UpdateTitle();
    // Handles a notice now / on the next turn of the event loop.
    bool SendFrameMessage(int message);
    void PostFrameMessage(int message);
    // The sections pane's lists: a double click in them goes to the active
    // editing view.
    void SetListBoxes(QListWidget* sections, QListWidget* facsimiles);
    bool EditMode() const { return m_editMode != 0; }
    // The file-database pane ("Corvin files group").
    CDatabaseBar* DatabaseBar() const { return m_databaseBar; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void CreateStatusBar();
    void RegisterCommands();
    void OnToggleStatusBar();
    bool IsStatusBarShown() const;
    void OnToggleEditMode();
    void OnToggleFullScreen();
    bool IsFullScreenShown() const;
    void OnCascade();
    void OnTile();
    bool HasWindowArrangement() const;
    void OnExit();
    // The file database's commands, carried out by its pane.
    void OnSearchCorvinFiles();
    void OnOpenGroupPage();
    void OnRenameGroup();
    void OnReindexGroup();
    void OnDeleteGroup();
    void OnAddToGroup();
    void OnRemoveFromGroup();
    void OnExportGroup();
    void CreateDatabaseBar();
    CDatabaseBar& ShownDatabaseBar();
    void ShowFacsimileMenu(const QPoint& global);

    CCorvinTabApp& m_app;
    QMdiArea* m_mdi = nullptr;
    std::vector<QLabel*> m_panes;
    int m_editMode = 0;
    CDatabaseBar* m_databaseBar = nullptr;
    // The child last made or activated: the window system activates none
    // while the main window is not yet shown or has no focus.
    QPointer<CChildFrame> m_lastActive;
};
