#include "shell/MainFrame.h"

#include "framework/ui/CommandIds.h"
#include "shell/ChildFrame.h"
#include "shell/CorvinTabApp.h"
#include "view/ui/PellarkView.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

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

CMainFrame::CMainFrame(CCorvinTabApp& app) : m_app(app)
{
    setObjectName("MainFrame");
    setWindowTitle("CorvinTab");
}

CMainFrame::~CMainFrame()
{
    CPellarkView::SetStatusSink({});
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
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        if (auto* child = dynamic_cast<CChildFrame*>(w); child && child->View()) child->View()->OnActivateView();
        UpdateTitle();
        m_app.Router().ScheduleUpdate();
    });
    CPellarkView::SetStatusSink([this](int pane, const QString& text) { SetPaneText(pane, text); });
    return true;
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
    OnCommand(
        cmd::kStatusBar, [this] { statusBar()->setVisible(!statusBar()->isVisible()); },
        [this](CCmdUI& ui) { ui.SetCheck(statusBar()->isVisible()); });
    OnCommand(
        cmd::kEditMode, [this] { m_editMode = !m_editMode; }, [this](CCmdUI& ui) { ui.SetCheck(m_editMode); });
    OnCommand(
        cmd::kFullScreen, [this] { isFullScreen() ? showMaximized() : showFullScreen(); },
        [this](CCmdUI& ui) { ui.SetCheck(isFullScreen()); });
    OnCommand(
        cmd::kCascade, [this] { m_mdi->cascadeSubWindows(); },
        [this](CCmdUI& ui) { ui.Enable(m_app.m_mdiTabMode == 0); });
    OnCommand(
        cmd::kTile, [this] { m_mdi->tileSubWindows(); }, [this](CCmdUI& ui) { ui.Enable(m_app.m_mdiTabMode == 0); });
    OnCommand(cmd::kExit, [this] { close(); });
}

CChildFrame* CMainFrame::CreateChildFrame(CPellarkDoc* doc)
{
    auto* child = new CChildFrame(
        doc, [this, doc] { return m_app.SaveModified(doc); }, [this, doc] { m_app.ReleaseDocument(doc); },
        m_app.m_mdiTabMode == 0, m_mdi);
    m_mdi->addSubWindow(child);
    child->setWindowTitle(m_app.DocumentTitle(doc));
    child->View()->SetPostCommand(
        [this](int id) { QTimer::singleShot(0, this, [this, id] { m_app.Router().Execute(id); }); });
    child->showMaximized();
    child->View()->OnInitialUpdate();
    child->View()->setFocus();
    UpdateTitle();
    return child;
}

CChildFrame* CMainFrame::ActiveChild() const
{
    auto* active = dynamic_cast<CChildFrame*>(m_mdi->activeSubWindow());
    if (active) return active;
    // Without focus (offscreen, minimised) the current tab still counts.
    auto* current = dynamic_cast<CChildFrame*>(m_mdi->currentSubWindow());
    return current;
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
        if (child->View()) chain.push_back(child->View());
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
    for (CChildFrame* child : ChildFrames())
        child->CloseAgreed();
    m_app.CleanUp();
    e->accept();
}
