/*
 * Wraps a document's title page view in an MDI window that deletes itself on closing, and passes
 * the frame style command to that view, with the frame chosen at that moment.
 */
#include "shell/TitlePageFrame.h"

#include "document/doc/PellarkDoc.h"
#include "framework/ui/CommandIds.h"
#include "view/ui/TitlePageView.h"

CTitlePageFrame::CTitlePageFrame(CPellarkDoc* doc, std::function<int()> frameChoice, QWidget* parent)
    : QMdiSubWindow(parent), CCmdTarget(CommandScope::kFrame), m_doc(doc), m_view(new CTitlePageView(doc, this)),
      m_frameChoice(std::move(frameChoice))
{
    setObjectName("TitlePageFrame");
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(m_view);
    Register(cmd::kTitlePageFrame, &CTitlePageFrame::OnFrameStyle);
}

bool CTitlePageFrame::OnFrameStyle()
{
    // Without a choice function the command does nothing.
    return m_frameChoice && m_view->OnFrameStyle(m_frameChoice());
}
