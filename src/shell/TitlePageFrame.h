#pragma once
// The window of a document's title page, beside its editing windows. It
// lives no longer than the document's last editing window.
#include "framework/ui/CommandRouter.h"

#include <QMdiSubWindow>

#include <functional>

class CPellarkDoc;
class CTitlePageView;

class CTitlePageFrame : public QMdiSubWindow, public CCmdTarget {
public:
    // frameChoice gives the frame the ribbon's gallery shows as chosen.
    CTitlePageFrame(CPellarkDoc* doc, std::function<int()> frameChoice, QWidget* parent = nullptr);

    CTitlePageView* View() const { return m_view; }
    CPellarkDoc* Document() const { return m_doc; }

private:
    bool OnFrameStyle();

    CPellarkDoc* m_doc;
    CTitlePageView* m_view;
    std::function<int()> m_frameChoice;
};
