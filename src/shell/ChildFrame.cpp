#include "shell/ChildFrame.h"

#include "view/ui/PLView.h"
#include "view/ui/PellarkView.h"
#include "view/ui/SectionListBoxes.h"

#include <QCloseEvent>
#include <QSplitter>

CChildFrame::CChildFrame(CPellarkDoc* doc, std::function<bool()> closing, std::function<void()> closed, bool systemMenu,
                         QWidget* parent)
    : QMdiSubWindow(parent), m_doc(doc), m_closing(std::move(closing)), m_closed(std::move(closed))
{
    setAttribute(Qt::WA_DeleteOnClose);
    if (!systemMenu) setSystemMenu(nullptr);
    m_rows = new QSplitter(Qt::Vertical, this);
    m_view = new CPellarkView(doc, m_rows);
    m_facsimile = new CPLView(doc, m_rows);
    SetFacsimileMenu({});
    m_rows->addWidget(m_view);
    m_rows->addWidget(m_facsimile);
    m_rows->setCollapsible(1, true);
    setWidget(m_rows);
    SetSplitterRows(false);
    m_facsimile->OnInitialUpdate();
}

CChildFrame::~CChildFrame()
{
    // The views leave their document before the document can go.
    delete m_view;
    m_view = nullptr;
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
    if (m_facsimile && m_facsimile->hasFocus() && FacsimileShown()) return m_facsimile;
    return m_view;
}

void CChildFrame::AddFacsimileToView(CString name)
{
    if (!m_view) return;
    m_view->GetDocument()->AddFacsimileEntry(name);
    RefillFacsimileList(*m_view->GetDocument());
}

void CChildFrame::OnActivated()
{
    if (!m_doc || m_doc->m_sections.IsEmpty()) return;
    RefillSectionList(*m_doc);
    if (m_notifyFrame) m_notifyFrame();
}

void CChildFrame::SetFacsimileMenu(std::function<void(const QPoint&)> menu)
{
    m_facsimile->SetFrameHooks({[this](const CString& path) { AddFacsimileToView(path); },
                                [this](bool show) { SetSplitterRows(show); }, std::move(menu)});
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
    if (!m_agreed && m_closing && !m_closing()) {
        e->ignore();
        return;
    }
    m_agreed = true;
    QMdiSubWindow::closeEvent(e);
}
