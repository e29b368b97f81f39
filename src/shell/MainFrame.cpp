#include "shell/MainFrame.h"

#include "framework/core/Version.h"
#include "framework/ui/CommandIds.h"
#include "shell/ChildFrame.h"
#include "shell/CorvinTabApp.h"
#include "shell/panes/DatabaseBar.h"
#include "view/ui/PellarkView.h"
#include "view/ui/SectionListBoxes.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace {

// Status bar panes: indicator text (empty for a text pane) and width.
struct PaneSpec {
    const char* indicator;
    int width;
};
constexpr PaneSpec kPanes[CMainFrame::kStatusPanes] = {
    {"", 150}, {"Caret position", 0}, {"", 150}, {"Instrument", 0}, {"", 200},  {"Section", 0}, {"", 100}, {"KEY", 0},
    {"", 70},  {"ZOOM", 0},           {"", 70},  {"CAP", 0},        {"NUM", 0}, {"SCRL", 0},
};

} // namespace

CMainFrame::CMainFrame(CCorvinTabApp& app) : CCmdTarget(CommandScope::kFrame), m_app(app)
{
    setObjectName("MainFrame");
    setWindowTitle("CorvinTab");
}

CMainFrame::~CMainFrame()
{
    CPellarkView::SetStatusSink({});
    CPellarkDoc::SetFacsimilePane({});
    // The child frames call back into this frame and the application as they
    // close: close them while this frame is still whole, not from QWidget's
    // destructor after ours has run.
    delete m_mdi;
    m_mdi = nullptr;
}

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
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);

    m_app.Router().CreateActions(this);
    m_app.Router().BuildMenus(menuBar());
    RegisterCommands();
    CreateStatusBar();
    CreateDatabaseBar();
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        if (auto* child = dynamic_cast<CChildFrame*>(w); child && child->View()) {
            m_lastActive = child;
            child->View()->OnActivateView();
            child->OnActivated();
        }
        UpdateTitle();
        m_app.Router().ScheduleUpdate();
    });
    CPellarkView::SetStatusSink([this](int pane, const QString& text) { SetPaneText(pane, text); });
    // A facsimile opened by a document shows in that document's window.
    CPellarkDoc::SetFacsimilePane([this](CPellarkDoc& doc, bool show) {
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
    setMinimumSize(kMinimumSize.boundedTo(room.size()));
    setGeometry(room);
    showMaximized();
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

void CMainFrame::SetPaneText(int pane, const QString& text)
{
    if (pane >= 0 && pane < static_cast<int>(m_panes.size())) m_panes[pane]->setText(text);
}

QString CMainFrame::PaneText(int pane) const
{
    return pane >= 0 && pane < static_cast<int>(m_panes.size()) ? m_panes[pane]->text() : QString();
}

void CMainFrame::RegisterCommands()
{
    using F = CMainFrame;
    Register(cmd::kStatusBar, &F::OnToggleStatusBar, nullptr, &F::IsStatusBarShown);
    Register(cmd::kEditMode, &F::OnToggleEditMode, nullptr, &F::EditMode);
    Register(cmd::kFullScreen, &F::OnToggleFullScreen, nullptr, &F::IsFullScreenShown);
    Register(cmd::kCascade, &F::OnCascade, &F::HasWindowArrangement);
    Register(cmd::kTile, &F::OnTile, &F::HasWindowArrangement);
    Register(cmd::kExit, &F::OnExit);
    Register(cmd::kSearchCorvinFiles, &F::OnSearchCorvinFiles);
    Register(cmd::kOpenGroupPage, &F::OnOpenGroupPage);
    Register(cmd::kRenameGroup, &F::OnRenameGroup);
    Register(cmd::kReindexGroup, &F::OnReindexGroup);
    Register(cmd::kDeleteGroup, &F::OnDeleteGroup);
    Register(cmd::kAddToGroup, &F::OnAddToGroup);
    Register(cmd::kRemoveFromGroup, &F::OnRemoveFromGroup);
    Register(cmd::kExportGroup, &F::OnExportGroup);
}

void CMainFrame::CreateDatabaseBar()
{
    m_databaseBar = new CDatabaseBar(m_app, this);
    // The pane's buttons are the table's commands, as the menu items are.
    for (const CommandInfo* info : CommandTable::Builtin().ItemsOf(&CommandInfo::toolbars, "Corvin files group")) {
        if (info->id == 0)
            m_databaseBar->ToolBar()->addSeparator();
        else if (QAction* a = m_app.Router().Action(info->id))
            m_databaseBar->ToolBar()->addAction(a);
    }
    addDockWidget(Qt::LeftDockWidgetArea, m_databaseBar);
    // It leaves the score the whole window until a group command is given.
    m_databaseBar->hide();
}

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

bool CMainFrame::HasWindowArrangement() const
{
    // Tabs are not arranged.
    return m_app.m_mdiTabMode == 0;
}

void CMainFrame::OnExit()
{
    close();
}

CChildFrame* CMainFrame::CreateChildFrame(CPellarkDoc* doc)
{
    auto* child = new CChildFrame(
        doc, [this, doc] { return m_app.SaveModified(doc); }, [this, doc] { m_app.ReleaseDocument(doc); },
        m_app.m_mdiTabMode == 0, m_mdi);
    m_mdi->addSubWindow(child);
    m_lastActive = child;
    child->SetNotifyFrame([this] { PostFrameMessage(kMsgRefreshLists); });
    child->SetFacsimileMenu([this](const QPoint& global) { ShowFacsimileMenu(global); });
    child->setWindowTitle(m_app.DocumentTitle(doc));
    child->SetPostCommand([this](int id) { QTimer::singleShot(0, this, [this, id] { m_app.Router().Execute(id); }); });
    child->showMaximized();
    child->View()->OnInitialUpdate();
    m_mdi->setActiveSubWindow(child);
    child->View()->setFocus();
    UpdateTitle();
    m_app.Router().ScheduleUpdate();
    return child;
}

bool CMainFrame::SendFrameMessage(int message)
{
    switch (message) {
    case kMsgRelayout:
        // Panes and views laid out and drawn again, then the staff formatted
        // by whoever handles that command.
        if (QLayout* l = layout()) l->activate();
        for (QWidget* w : findChildren<QWidget*>()) w->update();
        update();
        QTimer::singleShot(0, this, [this] { m_app.Router().Execute(cmd::kFormatStaff); });
        return true;
    case kMsgRefreshLists:
        if (QListWidget* list = SectionListBox()) list->viewport()->update();
        if (QListWidget* list = FacsimileListBox()) list->viewport()->update();
        return true;
    default: return false;
    }
}

void CMainFrame::PostFrameMessage(int message)
{
    QTimer::singleShot(0, this, [this, message] { SendFrameMessage(message); });
}

void CMainFrame::SetListBoxes(QListWidget* sections, QListWidget* facsimiles)
{
    SetSectionListBoxes(sections, facsimiles);
    if (sections)
        connect(sections, &QListWidget::itemDoubleClicked, this, [this] {
            if (CPellarkView* view = ActiveView()) view->OnSectionSelected();
        });
    if (facsimiles)
        connect(facsimiles, &QListWidget::itemDoubleClicked, this, [this] {
            if (CPellarkView* view = ActiveView()) view->OnFacsimileSelected();
        });
}

void CMainFrame::ShowFacsimileMenu(const QPoint& global)
{
    // The facsimile view's own menu, through the command table's actions.
    if (CChildFrame* child = ActiveChild()) child->setFocus();
    QMenu menu(this);
    m_app.Router().FillContextMenu(menu, "facsimile");
    m_app.Router().UpdateActions();
    menu.exec(global);
}

CChildFrame* CMainFrame::ActiveChild() const
{
    if (!m_mdi) return nullptr;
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

std::vector<CChildFrame*> CMainFrame::ChildFrames() const
{
    std::vector<CChildFrame*> frames;
    for (QMdiSubWindow* w : m_mdi->subWindowList())
        if (auto* c = dynamic_cast<CChildFrame*>(w)) frames.push_back(c);
    return frames;
}

std::vector<CCmdTarget*> CMainFrame::RoutingChain() const
{
    std::vector<CCmdTarget*> chain;
    if (CChildFrame* child = ActiveChild()) {
        if (CCmdTarget* view = child->ActiveViewTarget()) chain.push_back(view);
        chain.push_back(m_app.DocumentTarget(child->Document()));
        chain.push_back(child);
    }
    chain.push_back(const_cast<CMainFrame*>(this));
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
            e->ignore();
            return;
        }
    for (CChildFrame* child : ChildFrames()) child->CloseAgreed();
    m_app.CleanUp();
    e->accept();
}
