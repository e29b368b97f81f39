#pragma once
// The main window: the document windows as tabs, the menus of the command
// table, the status bar with its fourteen panes, and the places of the
// docking panes.
#include "framework/ui/CommandRouter.h"
#include "shell/UndoJournal.h"

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>

#include <vector>

class CChildFrame;
class CTitlePageFrame;
class CChordPalette;
class CCorvinTabApp;
class CDatabaseBar;
class CMidiPlaylist;
class CMyKeyboardBar;
class COutputWnd;
class CPropertiesWnd;
class QMenu;
class CSectionsPane;
class CSplitPane;
class CTemplatesPane;
class QDockWidget;
class QToolBar;
class CPellarkDoc;
class CPellarkView;
class CRibbonBar;
class CSplitPalettePane;
class CToolBarEx;
class CZoomComboButton;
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
    // The document's title page window, made when it has none, made active.
    CTitlePageFrame* OpenTitlePage(CPellarkDoc* doc);
    std::vector<CTitlePageFrame*> TitlePageFrames(CPellarkDoc* doc) const;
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
    int ApplicationLook() const { return m_look; }
    // The file-database pane ("Corvin files group").
    CDatabaseBar* DatabaseBar() const { return m_databaseBar; }
    // The "Chord charts" pane.
    CChordPalette* ChordPalette() const { return m_chordPalette; }
    CRibbonBar* Ribbon() const { return m_ribbon; }
    // The "Palettes" pane and the "Keyboard console".
    CSplitPalettePane* Palettes() const { return m_palettes; }
    CMyKeyboardBar* KeyboardBar() const { return m_keyboardBar; }
    // The docking panes.
    CSectionsPane* SectionsPane() const { return m_sectionsPane; }
    CTemplatesPane* TemplatesPane() const { return m_templatesPane; }
    CSplitPane* FileExplorer() const { return m_explorer; }
    COutputWnd* OutputPane() const { return m_output; }
    CPropertiesWnd* PropertiesPane() const { return m_properties; }
    // The buttons of a toolbar of the command table, in its order.
    void FillToolBar(QToolBar* bar, const std::string& name) const;
    // The classic toolbars: "Editing options", "MIDI Play Bar", "Zoom".
    const std::vector<CToolBarEx*>& ToolBars() const { return m_toolbars; }
    CToolBarEx* ToolBar(const QString& caption) const;
    CZoomComboButton* ZoomCombo() const { return m_zoomCombo; }
    // The names of the active document's undo steps, newest first.
    CUndoJournal& UndoJournal() { return m_undoJournal; }
    // Pops up, at a point of this window, one item per button of the
    // editing toolbar, enabled as the toolbar's commands are.
    void ShowToolbarMenu(const QPoint& at);
    // The ornament palette's glyphs made the current part's.
    void RefreshOrnamentGlyphs();
    // Its items: the classic toolbar's buttons, each with its icon, state
    // and tooltip text.
    void FillToolMenu(QMenu& menu) const;
    // The one "MIDI Play list" of the frame, shown (made when there is none).
    CMidiPlaylist* OnMidiPlayList();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void CreateStatusBar();
    void CreateRibbon();
    void OnToggleRibbon();
    bool IsRibbonMinimized() const;
    void OnApplicationLook(int id);
    bool IsApplicationLook(int id) const;
    void ApplyLook();
    void OnViewAllPanes();
    void CreateToolBars();
    QWidget* MakeToolBarWidget(int id, QWidget* parent);
    void OnShowToolbars();
    bool AreToolbarsShown() const { return m_showToolbars != 0; }
    void OnFloatMidiToolbar();
    void OnCustomizeToolbars();
    void OnZoomCombo();
    bool HasActiveView() const;
    void SaveBars() const;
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
    // The list, explorer and output panes, docked where they start.
    void CreatePanes();
    // The section and facsimile lists as the active document has them.
    void SyncPanes();
    // Shows a hidden pane in front, hides a shown one.
    static void TogglePane(QDockWidget* pane);
    void OnToggleOutput();
    bool IsOutputShown() const;
    void OnToggleProperties();
    // "Windows": the open windows to activate, save, minimise or close.
    void OnWindowList();
    bool IsPropertiesShown() const;
    // The toolbar "MIDI Play Bar", from the table's rows.
    void CreateMidiPlayBar();
    CDatabaseBar& ShownDatabaseBar();
    void CreatePalettePanes();
    void OnShowPalette(int id);
    bool IsPaletteShown(int id) const;
    // The lower selector's update also brings the ornament palette's glyphs
    // to the current part's.
    void UpdateLowerSelector(CCmdUI& ui);
    void OnPaletteInstrument();
    void OnPaletteCustomizeOrnaments();
    void OnFloatUpperPalette();
    void OnFloatLowerPalette();
    void OnPaletteColumns();
    void OnViewKeyboardToolbar();
    bool IsKeyboardToolbarShown() const;
    void OnPianoKey(int pitch);
    void ShowFacsimileMenu(const QPoint& global);

    CCorvinTabApp& m_app;
    QMdiArea* m_mdi = nullptr;
    std::vector<QLabel*> m_panes;
    int m_editMode = 0;
    // The look of the bars, a command id of the looks (kept in the profile).
    int m_look = 0;
    CDatabaseBar* m_databaseBar = nullptr;
    CSplitPalettePane* m_palettes = nullptr;
    CMyKeyboardBar* m_keyboardBar = nullptr;
    CSectionsPane* m_sectionsPane = nullptr;
    CTemplatesPane* m_templatesPane = nullptr;
    CSplitPane* m_explorer = nullptr;
    COutputWnd* m_output = nullptr;
    CPropertiesWnd* m_properties = nullptr;
    // The panes that handle commands, in the order they are asked.
    std::vector<CCmdTarget*> m_paneTargets;
    CChordPalette* m_chordPalette = nullptr;
    CRibbonBar* m_ribbon = nullptr;
    std::vector<CToolBarEx*> m_toolbars;
    CZoomComboButton* m_zoomCombo = nullptr;
    CUndoJournal m_undoJournal;
    int m_showToolbars = 1;
    // What the bars showed when the toolbars were last hidden together.
    std::vector<bool> m_barsShownBefore;
    // The child last made or activated: the window system activates none
    // while the main window is not yet shown or has no focus.
    QPointer<CChildFrame> m_lastActive;
    // The window last made or activated, of either kind.
    QPointer<QMdiSubWindow> m_lastWindow;
    QPointer<CMidiPlaylist> m_playlist; // cleared when the window deletes itself
};
