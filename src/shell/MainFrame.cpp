/*
 * Builds the main window around a QMdiArea of document windows and ties its bars and docked panes
 * to the application's command router. Create has to run after the constructor, which makes no
 * widgets. Commands travel along RoutingChain, from the active window out to the frame, the panes
 * and the application, while ActiveChild settles which editing window the frame's own handlers
 * work on. Refreshes that must wait for the current command are put on zero-length timers. On
 * closing, the documents are asked before anything is stored or torn down.
 */
#include "shell/MainFrame.h"
#include "view/pages/DocumentPages.h"

#include "framework/core/Prompt.h"
#include "framework/core/Version.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/Profile.h"
#include "framework/ui/RibbonBar.h"
#include "framework/ui/ToolBarEx.h"
#include "framework/ui/UndoZoomBars.h"
#include "shell/ChildFrame.h"
#include "shell/CorvinTabApp.h"
#include "shell/TitlePageFrame.h"
#include "shell/dialogs/MidiPlaylist.h"
#include "shell/dialogs/WindowListDlg.h"
#include "shell/panes/ChordPalette.h"
#include "shell/panes/DatabaseBar.h"
#include "shell/panes/ExplorerPanes.h"
#include "shell/panes/KeyboardBar.h"
#include "shell/panes/ListPanes.h"
#include "shell/panes/MusicSignIcon.h"
#include "shell/panes/Palettes.h"
#include "shell/panes/PropertiesWnd.h"
#include "view/ui/PellarkView.h"
#include "view/ui/SectionListBoxes.h"
#include "view/ui/TitlePageView.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace {

// Status bar panes: indicator text (empty for a text pane) and width.
struct PaneSpec {
    const char* indicator;
    // The least width in pixels; 0 leaves the label as wide as its text.
    int width;
};
// A row's place here is the pane number that SetPaneText and PaneText take. The text panes are 0,
// 2, 4, 6, 8 and 10, so the caret text is pane 0 and its caption pane 1. A row put in the middle
// shifts the numbers after it.
constexpr PaneSpec kPanes[CMainFrame::kStatusPanes] = {
    {"", 150}, {"Caret position", 0}, {"", 150}, {"Instrument", 0}, {"", 200},  {"Section", 0}, {"", 100}, {"KEY", 0},
    {"", 70},  {"ZOOM", 0},           {"", 70},  {"CAP", 0},        {"NUM", 0}, {"SCRL", 0},
};

// The looks: the bars' window colour and whether its text is light; a look
// without a colour keeps the desktop's.
struct LookSpec {
    int id;
    const char* window;
};
constexpr LookSpec kLooks[] = {
    {cmd::kLookWindows2000, "#d4d0c8"}, {cmd::kLookOfficeXp, "#f6f6f6"}, {cmd::kLookWindowsXp, "#ece9d8"},
    {cmd::kLookOffice2003, "#c3daf9"},  {cmd::kLookVs2005, "#eeede5"},   {cmd::kLookVs2008, nullptr},
    {cmd::kLookBlue, "#bfdbff"},        {cmd::kLookBlack, "#535353"},    {cmd::kLookSilver, "#d0d4dd"},
    {cmd::kLookAqua, "#c9e2e8"},        {cmd::kLookPaleBlue, "#dde8f5"},
};
constexpr const char* kLookKey = "ApplicationLook";

} // namespace

CMainFrame::CMainFrame(CCorvinTabApp& app) : CCmdTarget(CommandScope::kFrame), m_app(app)
{
    // Only read here; CreateRibbon applies it once there is a ribbon to colour. With nothing
    // stored it is kLookVs2008, whose row has no colour.
    m_look = Profile::GetInt(Profile::kSection, kLookKey, cmd::kLookVs2008);
    setObjectName("MainFrame");
    setWindowTitle("CorvinTab");
}

CMainFrame::~CMainFrame()
{
    // Both callbacks hold a pointer to this frame, so they are emptied before the windows that
    // might use them go.
    CPellarkView::SetStatusSink({});
    SetFacsimilePane({});
    // The child frames call back into this frame and the application as they
    // close: close them while this frame is still whole, not from QWidget's
    // destructor after ours has run. Title pages first: an editing window
    // closes its document's title pages as it goes.
    for (QMdiSubWindow* w : m_mdi->subWindowList())
        if (dynamic_cast<CTitlePageFrame*>(w)) delete w;
    delete m_mdi;
    // ActiveChild and RoutingChain test for null, so a late call finds no window instead of a
    // freed area.
    m_mdi = nullptr;
}

// The order of the steps counts. The router makes its actions before the bars and panes look them
// up, CreatePanes comes after CreatePalettePanes because it tabs m_palettes into the left group,
// and the activation handler is connected last because it uses the panes and the chord palette.
bool CMainFrame::Create()
{
    m_mdi = new QMdiArea(this);
    // The documents are tabs above the views.
    if (m_app.m_mdiTabMode != 0) {
        m_mdi->setViewMode(QMdiArea::TabbedView);
        m_mdi->setTabsClosable(true);
        m_mdi->setTabsMovable(true);
        m_mdi->setDocumentMode(true);
    }
    setCentralWidget(m_mdi);
    // The places of the docking panes: the left column holds the tabbed
    // group, the bottom row the keyboard console and the output.
    setDockNestingEnabled(true);
    // The side areas own the corners, so the left and right columns run the full height and the
    // bottom row fits between them.
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);

    // Rows naming a sign show it from the music font.
    m_app.Router().SetIconSource(CommandIcon);
    m_app.Router().CreateActions(this);
    m_app.Router().BuildMenus(menuBar());
    RegisterCommands();
    CreateRibbon();
    CreateToolBars();
    CreateStatusBar();
    CreateDatabaseBar();
    CreatePalettePanes();
    CreateMidiPlayBar();
    CreatePanes();
    m_chordPalette = new CChordPalette(m_app, this);
    addDockWidget(Qt::RightDockWidgetArea, m_chordPalette);
    // Like the file database, it leaves the score the whole window until
    // the panes are asked for.
    m_chordPalette->hide();
    // Where the user left the bars and panes, once every one of them exists.
    restoreState(Profile::Settings().value("Settings/BarsState").toByteArray());
    // Qt passes null when no window is active any more; m_lastWindow then keeps its value, and the
    // panes and title are still brought up to date. A title page changes m_lastWindow but not
    // m_lastActive, so ActiveChild goes on naming an editing window.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        if (w) m_lastWindow = w;
        if (auto* child = dynamic_cast<CChildFrame*>(w); child && child->View()) {
            m_lastActive = child;
            child->View()->OnActivateView();
            child->OnActivated();
        }
        SyncPanes();
        UpdateTitle();
        m_app.Router().ScheduleUpdate();
        m_chordPalette->FollowActiveDocument();
    });
    CPellarkView::SetStatusSink([this](int pane, const QString& text) { SetPaneText(pane, text); });
    // A facsimile opened by a document shows in that document's window.
    SetFacsimilePane([this](CPellarkDoc& doc, bool show) {
        // The active window comes first if it shows this document. Otherwise the first window
        // found on the document is split, and a document without a window changes nothing.
        CChildFrame* active = ActiveChild();
        if (active && active->Document() == &doc)
            active->SetSplitterRows(show);
        else
            for (CChildFrame* child : ChildFrames())
                if (child->Document() == &doc) {
                    child->SetSplitterRows(show);
                    break;
                }
    });
    return true;
}

void CMainFrame::ShowOnScreen()
{
    // Maximised: the screen's room without the desktop's panels. Set the
    // size as well, for a desktop that keeps no maximised state.
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // boundedTo takes the smaller of each dimension, so a small screen is not given a minimum size
    // larger than its room.
    setMinimumSize(kMinimumSize.boundedTo(room.size()));
    // Where and how large the user left it, maximised or not.
    const QByteArray saved = Profile::Settings().value("Settings/WindowGeometry").toByteArray();
    // restoreGeometry returns false for data it cannot read; the window then opens maximised, as
    // on a first run.
    if (!saved.isEmpty() && restoreGeometry(saved)) {
        show();
        return;
    }
    setGeometry(room);
    showMaximized();
}

void CMainFrame::CreateRibbon()
{
    m_ribbon = new CRibbonBar(m_app.Router(), RibbonLayout::Builtin(), this);
    m_ribbon->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_ribbon->SetRecentFiles([this] { return m_app.RecentFiles(); },
                             [this](const QString& path) { m_app.OpenDocumentFile(path); });
    // The ribbon spans the window above the other bars and stays there.
    auto* holder = new QToolBar("Ribbon", this);
    holder->setObjectName("RibbonHolder");
    holder->setMovable(false);
    holder->setFloatable(false);
    holder->toggleViewAction()->setVisible(false);
    holder->addWidget(m_ribbon);
    addToolBar(Qt::TopToolBarArea, holder);
    // The break ends the ribbon's row, so the toolbars added later start on a row below it.
    addToolBarBreak(Qt::TopToolBarArea);
    ApplyLook();
}

void CMainFrame::OnApplicationLook(int id)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_look = id;
    ApplyLook();
    Profile::WriteInt(Profile::kSection, kLookKey, m_look);
    QApplication::restoreOverrideCursor();
}

bool CMainFrame::IsApplicationLook(int id) const
{
    return m_look == id;
}

void CMainFrame::ApplyLook()
{
    // A stored value that names no look keeps the bars as they are.
    const auto* look =
        std::find_if(std::begin(kLooks), std::end(kLooks), [this](const LookSpec& l) { return l.id == m_look; });
    // m_look keeps the unknown value, so no look command shows as checked either.
    if (look == std::end(kLooks)) return;
    // Starting from the application's palette, not the bar's present one, drops the colours of the
    // look before when the new one has none.
    QPalette palette = QApplication::palette();
    if (look->window) {
        const QColor window(look->window);
        palette.setColor(QPalette::Window, window);
        palette.setColor(QPalette::Button, window);
        // Lightness runs from 0 to 255 and is the mean of the largest and smallest colour part.
        // "#535353" gives 83, below 128, so its text is white; "#bfdbff" gives (255 + 191) / 2 =
        // 223 and its text is black.
        const QColor text = window.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
        palette.setColor(QPalette::WindowText, text);
        palette.setColor(QPalette::ButtonText, text);
    }
    // QMainWindow makes the status bar on the first call of statusBar(), so it is coloured here
    // even when CreateRibbon calls before CreateStatusBar has filled it.
    for (QWidget* bar : std::initializer_list<QWidget*>{m_ribbon, statusBar()})
        if (bar) {
            bar->setPalette(palette);
            bar->setAutoFillBackground(true);
        }
    for (QToolBar* bar : findChildren<QToolBar*>()) bar->setPalette(palette);
    update();
}

void CMainFrame::CreateToolBars()
{
    // Every command may have left undo steps: name them after it once it
    // and the router's bracket around it are done.
    m_app.Router().WatchDispatches(this, [this](int id, const CCmdTarget&) {
        // The active window is looked up when the timer fires, so the steps are noted for the
        // document that is active after the command, and not for the one it began in. Undo and
        // redo are marked as such for the journal.
        QTimer::singleShot(0, this, [this, id] {
            CChildFrame* child = ActiveChild();
            const CommandInfo* info = m_app.Router().Table().Find(id);
            if (child && info)
                m_undoJournal.Sync(child->Document(), QString::fromStdString(info->AccessibleName()),
                                   id == cmd::kEditUndo, id == cmd::kEditRedo);
        });
    });
    for (const RibbonToolBar& layout : RibbonLayout::Builtin().toolbars) {
        auto* bar = new CToolBarEx(layout.caption, m_app.Router(), this);
        bar->SetHost(this);
        bar->SetWidgetFactory([this](int id, QWidget* parent) { return MakeToolBarWidget(id, parent); });
        QList<CToolBarEx::ButtonInfo> buttons;
        for (const RibbonPopupItem& b : layout.buttons) buttons.append(CToolBarEx::ButtonInfo{b.id, true});
        bar->SetButtons(buttons);
        bar->SetTextOptions(CToolBarEx::kNoTextLabels);
        bar->SetIconOptions(layout.buttons.size() > 1 ? CToolBarEx::kLargeIcons : CToolBarEx::kSmallIcons);
        addToolBar(Qt::TopToolBarArea, bar);
        // The order is relied on later: FillToolMenu and OnCustomizeToolbars use the first bar,
        // and OnShowToolbars matches bars with their remembered states by index.
        m_toolbars.push_back(bar);
    }
    // What the user made of them last time.
    for (CToolBarEx* bar : m_toolbars) bar->RestoreFromProfile();
}

// Gives the bars their special controls; null means that the command has none. The undo and redo
// buttons ask for their names through a callback, so the list belongs to the document active at
// that moment, and the journal is asked with a null document when there is none.
QWidget* CMainFrame::MakeToolBarWidget(int id, QWidget* parent)
{
    if (id == cmd::kEditUndo || id == cmd::kEditRedo) {
        return new CUndoButton(
            m_app.Router(), id,
            [this, id] {
                CChildFrame* child = ActiveChild();
                const CPellarkDoc* doc = child ? child->Document() : nullptr;
                return id == cmd::kEditUndo ? m_undoJournal.UndoNames(doc) : m_undoJournal.RedoNames(doc);
            },
            parent);
    }
    if (id == cmd::kZoomCombo) {
        // One combo box, wherever the zoom bar shows it.
        if (!m_zoomCombo) m_zoomCombo = new CZoomComboButton(m_app.Router(), parent);
        // The parent given counts only when the box is made; a later call gets the same box, and
        // no new parent is set here.
        return m_zoomCombo;
    }
    return nullptr;
}

// Looks by window title among m_toolbars alone. The plain QToolBar that CreateMidiPlayBar adds is
// not in that list, though it can bear the same title.
CToolBarEx* CMainFrame::ToolBar(const QString& caption) const
{
    for (CToolBarEx* bar : m_toolbars)
        if (bar->windowTitle() == caption) return bar;
    return nullptr;
}

// Stores what the next start reads back: the toolbars' own state in CreateToolBars, BarsState in
// Create and WindowGeometry in ShowOnScreen. A key changed here must be changed there as well.
void CMainFrame::SaveBars() const
{
    for (CToolBarEx* bar : m_toolbars) bar->SaveToProfile();
    Profile::Settings().setValue("Settings/BarsState", saveState());
    Profile::Settings().setValue("Settings/WindowGeometry", saveGeometry());
    Profile::Flush();
}

// Hiding notes which bars were showing, and showing brings back just those. If three bars were
// shown, hidden and shown, the record is true, false, true, and the second stays hidden when the
// bars return.
void CMainFrame::OnShowToolbars()
{
    m_showToolbars = !m_showToolbars;
    if (!m_showToolbars) {
        m_barsShownBefore.clear();
        for (CToolBarEx* bar : m_toolbars) {
            // A floating bar sits in a window of its own, so that window is the one to ask and to
            // hide.
            QWidget* shown = bar->IsFloatingWindow() ? static_cast<QWidget*>(bar->FloatingWindow()) : bar;
            // isHidden tells whether the bar itself was put away; isVisible would also be false
            // while the frame is not on screen.
            m_barsShownBefore.push_back(!shown->isHidden());
            shown->hide();
        }
        return;
    }
    for (size_t i = 0; i < m_toolbars.size(); ++i) {
        CToolBarEx* bar = m_toolbars[i];
        QWidget* shown = bar->IsFloatingWindow() ? static_cast<QWidget*>(bar->FloatingWindow()) : bar;
        // A bar beyond the end of the record has no remembered state and is shown.
        shown->setVisible(i < m_barsShownBefore.size() ? m_barsShownBefore[i] : true);
    }
}

void CMainFrame::OnFloatMidiToolbar()
{
    CToolBarEx* bar = ToolBar("MIDI Play Bar");
    if (!bar) return;
    // Shown and floating at 100, 100, or hidden where it was.
    if (bar->IsFloatingWindow() ? bar->FloatingWindow()->isVisible() : !bar->isHidden()) {
        bar->IsFloatingWindow() ? bar->FloatingWindow()->hide() : bar->hide();
        return;
    }
    bar->FloatAt(QPoint(100, 100));
}

void CMainFrame::OnCustomizeToolbars()
{
    if (!m_toolbars.empty()) m_toolbars.front()->Customize();
}

void CMainFrame::OnZoomCombo()
{
    // The zoom of the entry the combo box chose.
    const int index = m_app.Router().ControlValue(cmd::kZoomCombo, -1);
    CPellarkView* view = ActiveView();
    if (index < 0 || index >= kZoomComboCount || !view) {
        ShowMessage(CString("No zoom value was chosen."));
        return;
    }
    view->SetZoom(kZoomComboPercentages[index]);
}

bool CMainFrame::HasActiveView() const
{
    return ActiveView() != nullptr;
}

// Fills the menu with copies of the first toolbar's shown buttons. They are new actions, so their
// text can be the tooltip without changing the wording of the router's own actions in the menus.
void CMainFrame::FillToolMenu(QMenu& menu) const
{
    CToolBarEx* bar = m_toolbars.empty() ? nullptr : m_toolbars.front();
    if (!bar) return;
    // The enabled and checked states are copied once below and not kept up afterwards, so the
    // router's actions must be current first.
    m_app.Router().UpdateActions();
    for (int id : bar->ShownButtons()) {
        if (id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* real = m_app.Router().Action(id);
        const CommandInfo* row = m_app.Router().Table().Find(id);
        if (!real || !row) continue;
        // The item says what the button's tooltip says.
        QAction* item = menu.addAction(real->icon(), QString::fromStdString(row->tooltip));
        item->setEnabled(real->isEnabled());
        // This comes before setChecked, because a check mark does not show on an action that is
        // not checkable.
        item->setCheckable(real->isCheckable());
        item->setChecked(real->isChecked());
        // The copy does nothing itself: choosing it triggers the router's action, so the command
        // takes its usual way.
        connect(item, &QAction::triggered, real, &QAction::trigger);
    }
}

// The point is in this frame's own coordinates. With no toolbar or no usable button nothing opens.
void CMainFrame::ShowToolbarMenu(const QPoint& at)
{
    QMenu menu(this);
    FillToolMenu(menu);
    if (!menu.isEmpty()) menu.exec(mapToGlobal(at));
}

void CMainFrame::OnViewAllPanes()
{
    // Every pane but the output and the keyboard console.
    for (QDockWidget* pane : findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
        if (pane->objectName() != "OutputPane" && pane->objectName() != "KeyboardConsole") {
            // Panes are told apart by object name, so renaming either excluded one would make this
            // command open it. As each is raised in turn, the last one in a group of tabs ends up
            // in front.
            pane->show();
            pane->raise();
        }
}

void CMainFrame::OnToggleRibbon()
{
    m_ribbon->SetMinimized(!m_ribbon->IsMinimized());
}

bool CMainFrame::IsRibbonMinimized() const
{
    return m_ribbon->IsMinimized();
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar");
    for (const PaneSpec& p : kPanes) {
        auto* label = new QLabel(QString::fromLatin1(p.indicator), bar);
        if (p.width > 0) label->setMinimumWidth(p.width);
        bar->addPermanentWidget(label);
        m_panes.push_back(label);
    }
}

// The views reach this through the status sink; a number outside the panes is dropped.
void CMainFrame::SetPaneText(int pane, const QString& text)
{
    if (pane >= 0 && pane < static_cast<int>(m_panes.size())) m_panes[pane]->setText(text);
}

QString CMainFrame::PaneText(int pane) const
{
    return pane >= 0 && pane < static_cast<int>(m_panes.size()) ? m_panes[pane]->text() : QString();
}

// After the handler come the enabling test and then the checked test, and null leaves the enabling
// test out. A range hands the command's id to its handler, which is how OnApplicationLook and
// OnShowPalette each serve many commands.
void CMainFrame::RegisterCommands()
{
    using F = CMainFrame;
    Register(cmd::kStatusBar, &F::OnToggleStatusBar, nullptr, &F::IsStatusBarShown);
    Register(cmd::kEditMode, &F::OnToggleEditMode, nullptr, &F::EditMode);
    Register(cmd::kFullScreen, &F::OnToggleFullScreen, nullptr, &F::IsFullScreenShown);
    Register(cmd::kCascade, &F::OnCascade, &F::HasWindowArrangement);
    Register(cmd::kTile, &F::OnTile, &F::HasWindowArrangement);
    Register(cmd::kExit, &F::OnExit);
    Register(cmd::kToggleRibbon, &F::OnToggleRibbon, nullptr, &F::IsRibbonMinimized);
    // The looks' ids lie in two separate runs, hence two ranges. A look added to kLooks with an id
    // outside both would also need registering here.
    RegisterRange(cmd::kLookWindows2000, cmd::kLookVs2008, &F::OnApplicationLook, nullptr, &F::IsApplicationLook);
    RegisterRange(cmd::kLookBlue, cmd::kLookPaleBlue, &F::OnApplicationLook, nullptr, &F::IsApplicationLook);
    Register(cmd::kViewAllPanes, &F::OnViewAllPanes);
    Register(cmd::kShowToolbars, &F::OnShowToolbars, nullptr, &F::AreToolbarsShown);
    Register(cmd::kFloatMidiToolbar, &F::OnFloatMidiToolbar);
    Register(cmd::kCustomizeToolbars, &F::OnCustomizeToolbars);
    Register(cmd::kZoomCombo, &F::OnZoomCombo, &F::HasActiveView);
    Register(cmd::kSearchCorvinFiles, &F::OnSearchCorvinFiles);
    Register(cmd::kOpenGroupPage, &F::OnOpenGroupPage);
    Register(cmd::kRenameGroup, &F::OnRenameGroup);
    Register(cmd::kReindexGroup, &F::OnReindexGroup);
    Register(cmd::kDeleteGroup, &F::OnDeleteGroup);
    Register(cmd::kAddToGroup, &F::OnAddToGroup);
    Register(cmd::kRemoveFromGroup, &F::OnRemoveFromGroup);
    Register(cmd::kExportGroup, &F::OnExportGroup);
    RegisterRange(cmd::kPaletteFlags, cmd::kPaletteDynamics, &F::OnShowPalette, nullptr, &F::IsPaletteShown);
    // These ids use an update handler in place of a plain checked test, because the ornament
    // command also has its glyphs refreshed there.
    RegisterRange(cmd::kPalettePhrasing, cmd::kPalettePedals, &F::OnShowPalette, &F::UpdateLowerSelector);
    Register(cmd::kPaletteInstrument, &F::OnPaletteInstrument);
    Register(cmd::kPaletteCustomizeOrnaments, &F::OnPaletteCustomizeOrnaments);
    Register(cmd::kFloatUpperPalette, &F::OnFloatUpperPalette);
    Register(cmd::kFloatLowerPalette, &F::OnFloatLowerPalette);
    Register(cmd::kPaletteColumns, &F::OnPaletteColumns);
    Register(cmd::kViewKeyboardToolbar, &F::OnViewKeyboardToolbar, nullptr, &F::IsKeyboardToolbarShown);
    Register(cmd::kViewOutput, &F::OnToggleOutput, nullptr, &F::IsOutputShown);
    Register(cmd::kViewProperties, &F::OnToggleProperties, nullptr, &F::IsPropertiesShown);
    Register(cmd::kWindowList, &F::OnWindowList);
}

void CMainFrame::CreatePalettePanes()
{
    m_palettes = new CSplitPalettePane(m_app.Router(), this);
    m_palettes->resize(200, 600);
    addDockWidget(Qt::LeftDockWidgetArea, m_palettes);
    m_keyboardBar = new CMyKeyboardBar(m_app.Router(), this);
    // The piano only reports a pitch; OnPianoKey gives it to whichever view is active at that
    // time, and drops it when there is none.
    m_keyboardBar->Piano()->SetEnterPitch([this](int pitch) { OnPianoKey(pitch); });
    addDockWidget(Qt::BottomDockWidgetArea, m_keyboardBar);
    // Until the user opens it, the console leaves the score its room.
    m_keyboardBar->hide();
}

void CMainFrame::OnShowPalette(int id)
{
    if (CPalettePane* pane = m_palettes->PaneOf(id)) pane->ShowPalette(id);
}

bool CMainFrame::IsPaletteShown(int id) const
{
    const CPalettePane* pane = m_palettes->PaneOf(id);
    return pane && pane->IsCurrent(id);
}

void CMainFrame::UpdateLowerSelector(CCmdUI& ui)
{
    // Updating the command's check mark is also the moment to refresh its glyphs, so the palette
    // follows a change of part or staff without being told of it.
    if (ui.GetID() == cmd::kPaletteOrnaments) RefreshOrnamentGlyphs();
    ui.SetCheck(IsPaletteShown(ui.GetID()));
}

// Goes from the active view to the document, its current section and that section's current part,
// any of which may be missing. Without a part's definition the palettes keep the glyphs they have.
void CMainFrame::RefreshOrnamentGlyphs()
{
    // The ornament table of the current part, in the font of its staff.
    CPellarkView* view = ActiveView();
    CPellarkDoc* doc = view ? view->GetDocument() : nullptr;
    const CSystemArray* section = doc ? doc->GetCurrentSection() : nullptr;
    const CInstrumentDlg* def = section ? section->GetDefinition(section->GetCurrentPartIndex()) : nullptr;
    const CClef* staff = view ? view->GetCurrentStave() : nullptr;
    if (!def) return;
    // The table holds two runs of kOrnamentTypes entries, first those for tablature and then those
    // for other staves. Type 3 is therefore entry 3 on a tablature staff, or when there is no
    // staff, and entry kOrnamentTypes + 3 on another.
    const int flag = staff && !staff->IsTablature() ? 1 : 0;
    const COrnamentTable& table = def->m_glyphPage.m_table;
    std::vector<int> codes;
    for (int i = 0; i < kOrnamentTypes; ++i) {
        const COrnamentProps* p =
            flag * kOrnamentTypes + i < table.GetSize() ? table.GetAt(flag * kOrnamentTypes + i) : nullptr;
        // A missing entry counts as 0, so codes has one value for each ornament type and the
        // comparison below sets like against like.
        codes.push_back(p ? p->GetGlyph() : 0);
    }
    // Either palette may be null. As this runs on command updates, the buttons are loaded again
    // only when the font flag or a glyph differs from what the palette holds.
    for (COrnamentPalette* palette :
         {m_palettes->OrnamentPalette(),
          dynamic_cast<COrnamentPalette*>(m_palettes->Lower().Palette(cmd::kPaletteOrnaments))})
        if (palette && (palette->FontFlag() != flag || palette->GlyphCodes() != codes))
            palette->LoadButtons(flag, codes);
}

void CMainFrame::OnPaletteInstrument()
{
    // Sent through the router, so the command goes to whichever target in the chain handles it, as
    // it would from a menu.
    m_app.Router().Execute(cmd::kInstrumentProperties);
}

void CMainFrame::OnPaletteCustomizeOrnaments()
{
    m_app.Router().Execute(cmd::kCustomizeOrnaments);
}

void CMainFrame::OnFloatUpperPalette()
{
    m_palettes->Upper().FloatPaletteCopy(m_palettes->Upper().Current());
}

void CMainFrame::OnFloatLowerPalette()
{
    m_palettes->Lower().FloatPaletteCopy(m_palettes->Lower().Current());
}

void CMainFrame::OnPaletteColumns()
{
    m_palettes->CycleColumns();
}

void CMainFrame::OnViewKeyboardToolbar()
{
    if (m_keyboardBar->isVisible()) {
        m_keyboardBar->hide();
        return;
    }
    // Docked again where it belongs when it was closed while floating.
    if (m_keyboardBar->isFloating()) m_keyboardBar->setFloating(false);
    // Adding it again also brings the console back to the bottom when the user had docked it in
    // another area.
    addDockWidget(Qt::BottomDockWidgetArea, m_keyboardBar);
    m_keyboardBar->show();
}

bool CMainFrame::IsKeyboardToolbarShown() const
{
    return m_keyboardBar->isVisible();
}

void CMainFrame::OnPianoKey(int pitch)
{
    if (CPellarkView* view = ActiveView()) view->EnterNoteByPitch(pitch);
}

void CMainFrame::FillToolBar(QToolBar* bar, const std::string& name) const
{
    // A pane's or bar's buttons are the table's commands, as the menu items are.
    for (const CommandInfo* info : CommandTable::Builtin().ItemsOf(&CommandInfo::toolbars, name)) {
        // An id of 0 is a separator row, and a command without an action is left out. The bar
        // takes the router's action itself, so its state follows along, unlike the copies in
        // FillToolMenu.
        if (info->id == 0)
            bar->addSeparator();
        else if (QAction* a = m_app.Router().Action(info->id))
            bar->addAction(a);
    }
}

void CMainFrame::CreateMidiPlayBar()
{
    auto* bar = new QToolBar("MIDI Play Bar", this);
    // saveState and restoreState know a bar by its object name, so a changed name loses the place
    // the user gave it.
    bar->setObjectName("MidiPlayBar");
    bar->setAccessibleName("MIDI Play Bar");
    bar->setAllowedAreas(Qt::AllToolBarAreas);
    FillToolBar(bar, "MIDI Play Bar");
    addToolBar(Qt::TopToolBarArea, bar);
}

void CMainFrame::CreateDatabaseBar()
{
    m_databaseBar = new CDatabaseBar(m_app, this);
    FillToolBar(m_databaseBar->ToolBar(), "Corvin files group");
    addDockWidget(Qt::LeftDockWidgetArea, m_databaseBar);
    // It leaves the score the whole window until a group command is given.
    m_databaseBar->hide();
}

// Makes the panes, fills their toolbars from the command table, then docks them. The explorer must
// be docked before the others, since they are tabbed onto it.
void CMainFrame::CreatePanes()
{
    m_explorer = new CSplitPane(m_app, this);
    FillToolBar(m_explorer->ToolBar(), "File explorer");
    m_templatesPane = new CTemplatesPane(m_app, *this);
    FillToolBar(m_templatesPane->Templates()->ToolBar(), "Document Templates");
    FillToolBar(m_templatesPane->Instruments()->ToolBar(), "Instruments");
    m_sectionsPane = new CSectionsPane(m_app, *this);
    FillToolBar(m_sectionsPane->Sections()->ToolBar(), "Sections");
    FillToolBar(m_sectionsPane->Facsimiles()->ToolBar(), "Facsimiles");
    // Called only after m_sectionsPane is set, because SetListBoxes compares the lists with that
    // pane's own to decide whether it must connect them.
    SetListBoxes(m_sectionsPane->Sections()->List(), m_sectionsPane->Facsimiles()->List());
    m_output = new COutputWnd(this);
    m_properties = new CPropertiesWnd(this);
    FillToolBar(m_properties->ToolBar(), "Properties");
    m_properties->runCommand = [this](int id) { m_app.Router().Execute(id); };
    // An edit in the pane: views and panes laid out and drawn again.
    m_properties->onChanged = [this] {
        // Besides the redraw, this message queues kFormatStaff, so the staff is formatted after
        // the edit's own handler has returned.
        SendFrameMessage(kMsgRelayout);
        SyncPanes();
    };
    // RoutingChain takes over this order: the panes come after the frame and before the
    // application, the sections pane first.
    m_paneTargets = {m_sectionsPane, m_templatesPane, m_explorer, m_properties};

    // The left column holds one group of tabs, the sections in front; the
    // output waits at the bottom until asked for.
    addDockWidget(Qt::LeftDockWidgetArea, m_explorer);
    tabifyDockWidget(m_explorer, m_sectionsPane);
    tabifyDockWidget(m_explorer, m_templatesPane);
    tabifyDockWidget(m_explorer, m_properties);
    if (m_palettes) tabifyDockWidget(m_explorer, m_palettes);
    m_sectionsPane->raise();
    addDockWidget(Qt::BottomDockWidgetArea, m_output);
    m_output->hide();

    // Every command may have changed the sections or the facsimile links.
    m_app.Router().WatchDispatches(
        this, [this](int, const CCmdTarget&) { QTimer::singleShot(0, this, [this] { SyncPanes(); }); });
}

void CMainFrame::SyncPanes()
{
    // The sections pane is synced only while its list is the one in use; after SetListBoxes has
    // been given other lists it is left alone.
    if (m_sectionsPane && SectionListBox() == m_sectionsPane->Sections()->List()) m_sectionsPane->Sync();
    CPellarkView* view = ActiveView();
    if (m_properties) m_properties->UpdateFromDocument(view ? view->GetDocument() : nullptr);
}

// Goes by whether the pane itself was put away, not by whether it can be seen. Raising it brings
// it in front of the tabs that share its place.
void CMainFrame::TogglePane(QDockWidget* pane)
{
    pane->setVisible(pane->isHidden());
    if (pane->isVisible()) pane->raise();
}

void CMainFrame::OnToggleOutput()
{
    TogglePane(m_output);
}

void CMainFrame::OnWindowList()
{
    // The dialog gets one callback to activate a window and one to save it. Both refer to this
    // frame, which is sound because DoModal returns before the dialog goes out of scope.
    CWindowListDlg dialog(
        *m_mdi,
        [this](QMdiSubWindow* w) {
            // A minimised window is opened first, since making it active does not restore it.
            if (w->isMinimized()) w->showMaximized();
            m_mdi->setActiveSubWindow(w);
            // Without the focus (a dialog has it) the window counts as active all the same.
            m_lastWindow = w;
            if (auto* child = dynamic_cast<CChildFrame*>(w)) m_lastActive = child;
        },
        [this](QMdiSubWindow* w) {
            auto* child = dynamic_cast<CChildFrame*>(w);
            // A title page is not a CChildFrame, so the answer for it is false and nothing is
            // saved.
            return child && child->Document() && m_app.SaveDocument(child->Document(), false);
        },
        this);
    dialog.DoModal();
}

void CMainFrame::OnToggleProperties()
{
    TogglePane(m_properties);
}

bool CMainFrame::IsPropertiesShown() const
{
    return m_properties && !m_properties->isHidden();
}

bool CMainFrame::IsOutputShown() const
{
    return m_output && !m_output->isHidden();
}

// The playlist is made on the first call, with this frame as its parent, and used again
// afterwards. Raising and activating it brings it forward when it is open behind another window.
CMidiPlaylist* CMainFrame::OnMidiPlayList()
{
    if (!m_playlist) m_playlist = new CMidiPlaylist(nullptr, this);
    m_playlist->show();
    m_playlist->raise();
    m_playlist->activateWindow();
    return m_playlist;
}

// The search and the group commands reach the bar through here, so the pane they work on comes
// into view first; CreateDatabaseBar leaves it hidden.
CDatabaseBar& CMainFrame::ShownDatabaseBar()
{
    m_databaseBar->show();
    m_databaseBar->raise();
    return *m_databaseBar;
}

void CMainFrame::OnSearchCorvinFiles()
{
    // The finder opens documents, which set the archive version as they load.
    const CString version = GetArchiveVersion();
    ShownDatabaseBar().OnSearchFiles();
    // Put back so that later loading and saving does not run under the version of a file the
    // search happened to open.
    SetArchiveVersion(version);
}

void CMainFrame::OnOpenGroupPage()
{
    ShownDatabaseBar().OpenGroupPage();
}

void CMainFrame::OnRenameGroup()
{
    ShownDatabaseBar().OnRenameGroup();
}

void CMainFrame::OnReindexGroup()
{
    ShownDatabaseBar().OnReindex();
}

void CMainFrame::OnDeleteGroup()
{
    ShownDatabaseBar().OnDeleteGroup();
}

void CMainFrame::OnAddToGroup()
{
    CPellarkView* view = ActiveView();
    if (!view || !view->GetDocument()) {
        // Refused before the bar is asked for, so a command with nothing to add does not bring the
        // pane up.
        QApplication::beep();
        return;
    }
    ShownDatabaseBar().OnAddToGroup(view->GetDocument());
}

void CMainFrame::OnRemoveFromGroup()
{
    ShownDatabaseBar().OnRemoveFromGroup();
}

void CMainFrame::OnExportGroup()
{
    ShownDatabaseBar().OnExportGroup();
}

void CMainFrame::OnToggleStatusBar()
{
    statusBar()->setVisible(!statusBar()->isVisible());
}

bool CMainFrame::IsStatusBarShown() const
{
    return statusBar()->isVisible();
}

void CMainFrame::OnToggleEditMode()
{
    m_editMode = !m_editMode;
}

void CMainFrame::OnToggleFullScreen()
{
    // Leaving full screen maximises the window, whatever its size was before.
    isFullScreen() ? showMaximized() : showFullScreen();
}

bool CMainFrame::IsFullScreenShown() const
{
    return isFullScreen();
}

void CMainFrame::OnCascade()
{
    m_mdi->cascadeSubWindows();
}

void CMainFrame::OnTile()
{
    m_mdi->tileSubWindows();
}

// The same setting makes Create choose tabs, so cascading and tiling are enabled exactly when the
// area keeps free windows.
bool CMainFrame::HasWindowArrangement() const
{
    // Tabs are not arranged.
    return m_app.m_mdiTabMode == 0;
}

void CMainFrame::OnExit()
{
    // Goes through closeEvent, so leaving by command asks about unsaved documents just as closing
    // the window does.
    close();
}

// Makes an editing window for doc. The callbacks given to it hold this frame and the document, so
// the window must go before either of them does; the destructor sees to that for the frame.
CChildFrame* CMainFrame::CreateChildFrame(CPellarkDoc* doc)
{
    const auto closed = [this, doc] {
        // The title page goes with the document's last editing window.
        bool editing = false;
        for (CDocView* view : doc->GetViews())
            if (!dynamic_cast<CTitlePageView*>(view)) editing = true;
        // TitlePageFrames returns a list of its own, so deleting the frames does not disturb the
        // loop.
        if (!editing)
            for (CTitlePageFrame* title : TitlePageFrames(doc)) delete title;
        // Comes last, because the title page frames still refer to the document until they are
        // deleted.
        m_app.ReleaseDocument(doc);
    };
    auto* child = new CChildFrame(
        doc, [this, doc] { return m_app.SaveModified(doc); }, closed, m_app.m_mdiTabMode == 0, m_mdi);
    m_mdi->addSubWindow(child);
    // Set at once, so ActiveChild and RoutingChain find the new window even where no activation
    // arrives, as when the program runs offscreen.
    m_lastActive = child;
    m_lastWindow = child;
    child->SetNotifyFrame([this] { PostFrameMessage(kMsgRefreshLists); });
    child->SetFacsimileMenu([this](const QPoint& global) { ShowFacsimileMenu(global); });
    child->setWindowTitle(m_app.DocumentTitle(doc));
    // The command waits for the event loop, so one that closes this window does not delete it
    // beneath the handler that sent it.
    child->SetPostCommand([this](int id) { QTimer::singleShot(0, this, [this, id] { m_app.Router().Execute(id); }); });
    child->showMaximized();
    child->View()->OnInitialUpdate();
    m_mdi->setActiveSubWindow(child);
    child->View()->setFocus();
    // The lists follow the window shown, and the one left when it closes.
    PostFrameMessage(kMsgRefreshLists);
    // Qt sends destroyed while the object is being taken apart, so the refresh is posted and does
    // not look at a half-deleted window.
    connect(child, &QObject::destroyed, this, [this] { PostFrameMessage(kMsgRefreshLists); });
    UpdateTitle();
    m_app.Router().ScheduleUpdate();
    return child;
}

// A document has one title page window through here: an open one is brought forward, and a new one
// is made only when none is found.
CTitlePageFrame* CMainFrame::OpenTitlePage(CPellarkDoc* doc)
{
    const std::vector<CTitlePageFrame*> open = TitlePageFrames(doc);
    CTitlePageFrame* frame = open.empty() ? nullptr : open.front();
    if (!frame) {
        frame = new CTitlePageFrame(
            doc, [this] { return m_app.Router().ControlValue(cmd::kTitlePageFrame, -1); }, m_mdi);
        m_mdi->addSubWindow(frame);
        frame->setWindowTitle(m_app.DocumentTitle(doc));
        frame->showMaximized();
        frame->View()->OnInitialUpdate();
    }
    // m_lastActive is left as it was. Commands then go to the title page first, while ActiveChild
    // still gives an editing window.
    m_lastWindow = frame;
    m_mdi->setActiveSubWindow(frame);
    frame->View()->setFocus();
    m_app.Router().ScheduleUpdate();
    return frame;
}

std::vector<CTitlePageFrame*> CMainFrame::TitlePageFrames(CPellarkDoc* doc) const
{
    std::vector<CTitlePageFrame*> frames;
    for (QMdiSubWindow* w : m_mdi->subWindowList())
        if (auto* t = dynamic_cast<CTitlePageFrame*>(w); t && t->Document() == doc) frames.push_back(t);
    return frames;
}

// Handles the message at once and returns false for one it does not know. PostFrameMessage is the
// way to have it handled later.
bool CMainFrame::SendFrameMessage(int message)
{
    switch (message) {
    case kMsgRelayout:
        // Panes and views laid out and drawn again, then the staff formatted
        // by whoever handles that command.
        if (QLayout* l = layout()) l->activate();
        for (QWidget* w : findChildren<QWidget*>()) w->update();
        update();
        // Put off so that the sender, such as the properties pane in the middle of an edit,
        // finishes before the staff is formatted.
        QTimer::singleShot(0, this, [this] { m_app.Router().Execute(cmd::kFormatStaff); });
        return true;
    case kMsgRefreshLists:
        SyncPanes();
        if (QListWidget* list = SectionListBox()) list->viewport()->update();
        if (QListWidget* list = FacsimileListBox()) list->viewport()->update();
        return true;
    default: return false;
    }
}

void CMainFrame::PostFrameMessage(int message)
{
    // The timer is bound to this frame, so a message still waiting is dropped when the frame is
    // destroyed.
    QTimer::singleShot(0, this, [this, message] { SendFrameMessage(message); });
}

void CMainFrame::SetListBoxes(QListWidget* sections, QListWidget* facsimiles)
{
    SetSectionListBoxes(sections, facsimiles);
    // The pane's own lists call the view when activated; others are wired here.
    const bool own = m_sectionsPane && sections == m_sectionsPane->Sections()->List();
    if (sections && !own)
        connect(sections, &QListWidget::itemActivated, this, [this] {
            if (CPellarkView* view = ActiveView()) view->OnSectionSelected();
        });
    if (facsimiles && !own)
        connect(facsimiles, &QListWidget::itemActivated, this, [this] {
            if (CPellarkView* view = ActiveView()) view->OnFacsimileSelected();
        });
}

void CMainFrame::ShowFacsimileMenu(const QPoint& global)
{
    // The facsimile view's own menu, through the command table's actions.
    if (CChildFrame* child = ActiveChild()) child->setFocus();
    QMenu menu(this);
    m_app.Router().FillContextMenu(menu, "facsimile");
    // Brings the states up to date just before the menu opens, after the focus has gone to the
    // window the commands are meant for.
    m_app.Router().UpdateActions();
    menu.exec(global);
}

CChildFrame* CMainFrame::ActiveChild() const
{
    if (!m_mdi) return nullptr;
    // With a title page active this cast fails and m_lastActive is tried next, so the editing
    // window found may belong to a different document from the title page's.
    if (auto* active = dynamic_cast<CChildFrame*>(m_mdi->activeSubWindow())) return active;
    // Without focus (offscreen, minimised, not yet shown) the window last
    // made or activated still counts, then the current tab.
    if (m_lastActive && m_mdi->subWindowList().contains(m_lastActive.data())) return m_lastActive.data();
    if (auto* current = dynamic_cast<CChildFrame*>(m_mdi->currentSubWindow())) return current;
    return nullptr;
}

CPellarkView* CMainFrame::ActiveView() const
{
    CChildFrame* child = ActiveChild();
    return child ? child->View() : nullptr;
}

// A new list on each call, so closeEvent can close windows while it goes through it.
std::vector<CChildFrame*> CMainFrame::ChildFrames() const
{
    std::vector<CChildFrame*> frames;
    for (QMdiSubWindow* w : m_mdi->subWindowList())
        if (auto* c = dynamic_cast<CChildFrame*>(w)) frames.push_back(c);
    return frames;
}

// Lists the targets from the innermost outwards: view, document, window, this frame, the panes and
// the application. With an editing window that has a view target this makes nine entries, four of
// them panes; with no window it makes six.
std::vector<CCmdTarget*> CMainFrame::RoutingChain() const
{
    std::vector<CCmdTarget*> chain;
    QMdiSubWindow* window = m_mdi ? m_mdi->activeSubWindow() : nullptr;
    // m_lastWindow counts only while the area still holds it. This is what lets a title page
    // receive commands when no window has the focus.
    if (!window && m_lastWindow && m_mdi->subWindowList().contains(m_lastWindow.data())) window = m_lastWindow.data();
    if (auto* title = dynamic_cast<CTitlePageFrame*>(window)) {
        chain.push_back(title->View());
        chain.push_back(m_app.DocumentTarget(title->Document()));
        chain.push_back(title);
    } else if (CChildFrame* child = ActiveChild()) {
        if (CCmdTarget* view = child->ActiveViewTarget()) chain.push_back(view);
        chain.push_back(m_app.DocumentTarget(child->Document()));
        chain.push_back(child);
    }
    // The method is const because it changes nothing, but the targets must be able to carry out
    // commands.
    chain.push_back(const_cast<CMainFrame*>(this));
    chain.insert(chain.end(), m_paneTargets.begin(), m_paneTargets.end());
    chain.push_back(&m_app);
    return chain;
}

void CMainFrame::UpdateTitle()
{
    CChildFrame* child = ActiveChild();
    setWindowTitle(child ? m_app.DocumentTitle(child->Document()) + " - CorvinTab" : QString("CorvinTab"));
}

void CMainFrame::closeEvent(QCloseEvent* e)
{
    // Every document is asked first; only then does the program clean up.
    for (CChildFrame* child : ChildFrames())
        if (!m_app.SaveModified(child->Document())) {
            // One refusal keeps the program open with its windows still in place, since none is
            // closed until the whole loop has passed.
            e->ignore();
            return;
        }
    // Stored while the bars, panes and windows still stand as the user left them.
    SaveBars();
    // The questions have been answered above, so the windows close as agreed, and the application
    // cleans up after them.
    for (CChildFrame* child : ChildFrames()) child->CloseAgreed();
    m_app.CleanUp();
    e->accept();
}
