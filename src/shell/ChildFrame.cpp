/*
 * Builds a document window from two stacked rows, the splittable score panes and the facsimile
 * view, and shares the height between them. The facsimile view calls back through hooks to show
 * its row, fit it to a picture or record a link. Closing passes through closeEvent, which asks the
 * document unless it has agreed already; the destructor then removes the views before it reports
 * the window closed.
 */
#include "shell/ChildFrame.h"

#include "framework/ui/CommandIds.h"
#include "view/ui/PLView.h"
#include "view/ui/PellarkView.h"
#include "view/ui/SectionListBoxes.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>

CChildFrame::CChildFrame(CPellarkDoc* doc, std::function<bool()> closing, std::function<void()> closed, bool systemMenu,
                         QWidget* parent)
    : QMdiSubWindow(parent), CCmdTarget(CommandScope::kFrame), m_doc(doc), m_closing(std::move(closing)),
      m_closed(std::move(closed))
{
    setAttribute(Qt::WA_DeleteOnClose);
    Register(cmd::kWindowSplit, &CChildFrame::OnWindowSplit);
    if (!systemMenu) setSystemMenu(nullptr);
    m_rows = new QSplitter(Qt::Vertical, this);
    m_panes = new CViewSplitter(
        [this](QWidget* parent) {
            // m_panes is still null while the splitter's constructor runs, so a pane made there
            // skips the block below; panes made by a later split get the command hook and their
            // first update here.
            auto* view = new CPellarkView(m_doc, parent);
            // Panes after the first start where the window stands.
            if (m_panes) {
                view->SetPostCommand(m_postCommand);
                view->OnInitialUpdate();
            }
            return view;
        },
        m_rows);
    m_facsimile = new CPLView(doc, m_rows);
    // Installs the hooks with an empty menu, so showing, fitting and linking work before a menu is
    // supplied. It needs m_facsimile and comes before that view's first update.
    SetFacsimileMenu({});
    m_rows->addWidget(m_panes);
    m_rows->addWidget(m_facsimile);
    m_rows->setCollapsible(1, true);
    setWidget(m_rows);
    SetSplitterRows(false);
    m_facsimile->OnInitialUpdate();
}

CChildFrame::~CChildFrame()
{
    // The views leave their document before the document can go.
    delete m_panes;
    // Cleared so that View() and ActiveViewTarget() answer null if the closed callback asks this
    // frame for a view.
    m_panes = nullptr;
    delete m_facsimile;
    m_facsimile = nullptr;
    if (m_closed) m_closed();
}

void CChildFrame::SetSplitterRows(bool showFacsimile)
{
    const int h = std::max(height(), 20);
    m_facsimile->setMinimumHeight(showFacsimile ? 200 : 0);
    m_rows->setSizes(showFacsimile ? QList<int>{h / 2, h / 2} : QList<int>{h, 0});
}

CCmdTarget* CChildFrame::ActiveViewTarget() const
{
    // Focus alone is not enough: a collapsed facsimile row leaves the commands with the score.
    if (m_facsimile && m_facsimile->hasFocus() && FacsimileShown()) return m_facsimile;
    return m_panes ? m_panes->ActivePane() : nullptr;
}

CPellarkView* CChildFrame::View() const
{
    return m_panes ? m_panes->Pane(0, 0) : nullptr;
}

void CChildFrame::SetPostCommand(std::function<void(int id)> post)
{
    m_postCommand = std::move(post);
    for (int r = 0; r < m_panes->Rows(); ++r)
        for (int c = 0; c < m_panes->Columns(); ++c)
            if (CPellarkView* view = m_panes->Pane(r, c)) view->SetPostCommand(m_postCommand);
}

void CChildFrame::OnWindowSplit()
{
    m_panes->ToggleSplit();
}

void CChildFrame::AddFacsimileToView(CString name)
{
    CPellarkView* view = View();
    if (!view) return;
    view->GetDocument()->AddFacsimileEntry(name);
    RefillFacsimileList(*view->GetDocument());
}

void CChildFrame::OnActivated()
{
    if (!m_doc || m_doc->m_sections.IsEmpty()) return;
    RefillSectionList(*m_doc);
    if (m_notifyFrame) m_notifyFrame();
}

void CChildFrame::SetFacsimileMenu(std::function<void(const QPoint&)> menu)
{
    // The hooks are handed over as one set, so a change of menu passes the other three again.
    m_facsimile->SetFrameHooks({[this](const CString& path) { AddFacsimileToView(path); },
                                [this](bool show) { SetSplitterRows(show); }, std::move(menu),
                                [this](CSize content) { FitFacsimileToPicture(content); }});
}

void CChildFrame::FitFacsimileToPicture(CSize content)
{
    if (!FacsimileShown()) return;
    // What the view's frame and scroll bars take around the picture.
    const int frame = 2 * m_facsimile->frameWidth();
    const int bar = m_facsimile->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (!isMaximized() && mdiArea() && mdiArea()->viewMode() == QMdiArea::SubWindowView) {
        // The window itself grows or shrinks to the picture's width, within
        // the main window; a picture taller than its row takes a vertical bar.
        const int extra = content.cy + frame > m_rows->height() - m_panes->minimumSizeHint().height() ? bar : 0;
        // Swaps the view's present width for the one the picture needs: a 700 pixel window with a
        // 680 pixel view, a 500 pixel picture, a frame of 2 and no bar gives 700 - 680 + 500 + 2 =
        // 522.
        const int wanted = width() - m_facsimile->width() + content.cx + frame + extra;
        const int room = mdiArea()->viewport()->width() - x();
        // The upper limit is raised to the minimum width when there is less room, because
        // std::clamp needs its limits in order.
        resize(std::clamp(wanted, minimumWidth(), std::max(room, minimumWidth())), height());
    }
    // A picture wider than the view takes a horizontal bar.
    const int across = content.cx + frame > m_facsimile->width() ? bar : 0;
    const int total = m_rows->height() - m_rows->handleWidth();
    // The score keeps the least the splitter leaves it.
    const int score = std::max(10, m_panes->minimumSizeHint().height());
    // With total 600, score 100 and a minimum of 200, a needed height of 350 gives rows of 250 and
    // 350, while 700 is cut to 500 and leaves the score 100.
    const int row = std::clamp(content.cy + frame + across, m_facsimile->minimumHeight(), std::max(total - score, 0));
    m_rows->setSizes({total - row, row});
}

bool CChildFrame::FacsimileShown() const
{
    return m_rows->sizes().value(1) > 0;
}

void CChildFrame::CloseAgreed()
{
    m_agreed = true;
    close();
}

void CChildFrame::closeEvent(QCloseEvent* e)
{
    // A refusal keeps the window and its views; m_agreed stays false, so the next attempt asks
    // again.
    if (!m_agreed && m_closing && !m_closing()) {
        e->ignore();
        return;
    }
    m_agreed = true;
    QMdiSubWindow::closeEvent(e);
}
