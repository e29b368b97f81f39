#pragma once
// The title page of a score document in a window of its own: the page as it
// prints, its blocks dragged to new places and opened by a double click, the
// texts centred, a picture added and the frame chosen.
#include "document/doc/PellarkDoc.h"
#include "framework/ui/CommandRouter.h"
#include "view/pages/PageSheet.h"
#include "view/pages/TitlePageDraw.h"
#include "view/ui/ScrollViewBase.h"

class CTrackText;

class CTitlePageView : public MSJSuperView, public CCmdTarget, public CDocView {
public:
    // The view registers itself with doc, which must outlive it.
    explicit CTitlePageView(CPellarkDoc* doc, QWidget* parent = nullptr);
    ~CTitlePageView() override;

    CPellarkDoc* GetDocument() const { return m_doc; }
    void OnInitialUpdate();
    void OnUpdate(CDocView* sender, long hint, CObject* hintObject) override;

    // The client area into the page settings and the printer's page size
    // (tenths of a millimetre) into the view.
    void UpdatePageSize();
    CSize PageSize() const { return m_pageSize; }
    // Where the title page was drawn last, in device units.
    CRect PageRect() const { return m_pageRect; }
    // Where its last drawing put the blocks and the frame.
    const TitleBlockPlaces& Places() const { return m_places; }

    // Centres the title texts between the page's left and right edges.
    bool OnCenterTitles();
    // A picture file chosen and shown, shrunk to nine tenths of the frame.
    bool OnAddTitlePicture();
    // The frame kind: 0 none, 1 to 3 one to three rectangles.
    bool OnFrameStyle(int index);

    // The mouse, in client coordinates: a press on a block starts its drag,
    // the release puts it down; a double click opens its editor.
    void OnLButtonDown(CPoint client);
    void OnMouseDrag(CPoint client);
    bool OnLButtonUp(CPoint client);
    bool OnLButtonDblClk(CPoint client);

protected:
    void OnDraw(CDC& dc) override;
    void OnPaintOverlay(QPainter& painter) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void Changed();

    CPellarkDoc* m_doc;
    CSize m_pageSize;
    CRect m_pageRect;
    PageGeometry m_sheet; // the view's own page, sheet and client size
    TitleBlockPlaces m_places;
    CTrackText* m_dragged = nullptr;
    CPoint m_dragFrom, m_dragTo;
};
