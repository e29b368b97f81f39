/*
 * Shows a document's title page and lets its blocks be dragged, edited and centred. OnDraw has
 * GetTitleTextRect draw the page and report where the blocks lie, and the mouse handlers look
 * blocks up in those places, so hits refer to the last screen drawing. Press, move and release
 * share m_dragged, the block being dragged or null. Successful edits end in Changed, which marks
 * the document modified and has its views updated.
 */
#include "view/ui/TitlePageView.h"

#include "document/ui/DocumentDialogs.h"
#include "document/ui/RichTextDlg.h"
#include "framework/core/MulDiv.h"
#include "framework/core/Prompt.h"
#include "framework/gdi/qt/QtDC.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/PrinterPage.h"
#include "model/blocks/TrackText.h"
#include "view/draw/GraphicUtil.h"
#include "view/pages/PageServices.h"
#include "view/pages/TitlePageDraw.h"
#include "view/pages/TrackTextDraw.h"
#include "view/staff/StaffLayout.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace {

CPoint ClientPoint(const QMouseEvent& e)
{
    const QPoint p = e.position().toPoint();
    return CPoint(p.x(), p.y());
}

} // namespace

CTitlePageView::CTitlePageView(CPellarkDoc* doc, QWidget* parent)
    : MSJSuperView(parent), CCmdTarget(CommandScope::kView), m_doc(doc)
{
    setObjectName("TitlePageView");
    setAccessibleName("Title page");
    setFocusPolicy(Qt::StrongFocus);
    m_doc->AddView(this);
    using V = CTitlePageView;
    Register(cmd::kCenterTitlePage, &V::OnCenterTitles);
    Register(cmd::kAddTitlePageImage, &V::OnAddTitlePicture);
}

// The document keeps a pointer to this view from the constructor on, so it must outlive the view.
CTitlePageView::~CTitlePageView()
{
    m_doc->RemoveView(this);
}

void CTitlePageView::UpdatePageSize()
{
    CPageDlg& page = m_doc->m_settings.m_pageSettings;
    m_sheet.clientSize = CSize(viewport()->width(), viewport()->height());
    m_pageSize = GetPrinterPageSize(page.m_printerLandscape != 0, page.m_paperSize);
}

void CTitlePageView::OnInitialUpdate()
{
    UpdatePageSize();
    // The horizontal resolution for both sides, as the page is laid out.
    const int dpi = logicalDpiX();
    // Page sizes are in tenths of a millimetre, 254 to the inch: a width of 2100 at 96 dpi is
    // about 794 pixels.
    const int width = MulDiv(m_pageSize.cx, dpi, 254), height = MulDiv(m_pageSize.cy, dpi, 254);
    SetScrollSizes(CSize(width + 200, height + 100));
    viewport()->update();
}

void CTitlePageView::OnUpdate(CDocView*, long, CObject*)
{
    viewport()->update();
}

void CTitlePageView::OnDraw(CDC& dc)
{
    // Read again for each drawing, so a changed paper size, orientation or viewport takes effect
    // with the next one.
    UpdatePageSize();
    CPageDlg& page = m_doc->m_settings.m_pageSettings;
    SetActivePageSettings(&page);
    const int dpi = logicalDpiX();
    // The zoom is a percentage applied before the conversion to pixels: 2100 at zoom 50 is 1050,
    // about 397 pixels at 96 dpi.
    m_sheet.pageRect = CRect(0, 0, MulDiv(MulDiv(m_pageSize.cx, page.m_zoom, 100), dpi, 254),
                             MulDiv(MulDiv(m_pageSize.cy, page.m_zoom, 100), dpi, 254));
    const CurrentScope<PageGeometry> sheet(m_sheet);
    TitleBlockPlaces places;
    m_pageRect = GetTitleTextRect(m_doc->m_settings, dc, m_sheet.pageRect, &places);
    // Places measured for a printer would not match the mouse positions on the screen, so a print
    // leaves the screen's in place.
    if (!dc.IsPrinting()) m_places = std::move(places);
}

void CTitlePageView::OnPaintOverlay(QPainter& painter)
{
    if (!m_dragged) return;
    CRect r = m_places.Tracker(*m_dragged);
    r.NormalizeRect();
    // Only the outline follows the mouse; the block keeps its place until the release. A drag from
    // (100, 100) to (130, 90) shifts it by 30 and -10.
    r.OffsetRect(m_dragTo.x - m_dragFrom.x, m_dragTo.y - m_dragFrom.y);
    painter.save();
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(r.left, r.top, r.Width(), r.Height()));
    painter.restore();
}

void CTitlePageView::Changed()
{
    m_doc->SetModifiedFlag(true);
    m_doc->UpdateAllViews(nullptr);
    viewport()->update();
}

bool CTitlePageView::OnCenterTitles()
{
    // The blocks are measured where they are drawn now, on an image of the
    // view's own resolution and scroll position.
    QImage image(viewport()->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    // The image is at least 1 by 1, because a QPainter can't begin on an empty one.
    QPainter painter(&image);
    const CPoint o = ViewportOrigin();
    painter.translate(o.x, o.y);
    CPainterDC dc(&painter, viewport());
    // Run for its measurements: it refreshes m_pageRect and m_places, which the centring reads
    // next.
    OnDraw(dc);
    CenterTitleTexts(m_doc->m_settings, dc, m_pageRect.left, m_pageRect.right, m_places);
    Changed();
    return true;
}

bool CTitlePageView::OnAddTitlePicture()
{
    const auto& browse = InstalledDocumentDialogs().browseImage;
    const CString path = browse ? browse(this) : GraphicUtil::BrowseImageFile();
    // No path chosen: the title page stays as it was.
    if (path.IsEmpty()) return false;
    CTitlePage& title = m_doc->m_settings.m_titlePage;
    if (!LoadPictureFile(title.m_picture, path)) {
        ShowMessage(CString("Unable to load picture ") + path);
        return false;
    }
    // A picture wider than 90 percent of the frame is scaled to fit. In a frame of 800 the limit
    // is 720, so a picture 1000 wide gets scale 72; a narrower one keeps its scale.
    const int limit = MulDiv(m_places.frame.Width(), 90, 100);
    if (title.m_picture.m_pictureWidth > limit && title.m_picture.m_pictureWidth > 0)
        title.m_picture.m_pictureScale = MulDiv(limit, 100, title.m_picture.m_pictureWidth);
    // Centring also calls Changed, which covers the new picture too.
    return OnCenterTitles();
}

bool CTitlePageView::OnFrameStyle(int index)
{
    if (index < 0 || index > 3) return false;
    CTitlePage& title = m_doc->m_settings.m_titlePage;
    // Choosing the current frame again must not mark the document modified.
    if (title.m_frameKind == index) return false;
    title.m_frameKind = index;
    Changed();
    return true;
}

void CTitlePageView::OnLButtonDown(CPoint client)
{
    // Null when no block is hit; the drag, the release and the overlay then do nothing.
    m_dragged = TitleBlockAt(m_doc->m_settings, m_places, client, false);
    m_dragFrom = m_dragTo = client;
}

void CTitlePageView::OnMouseDrag(CPoint client)
{
    if (!m_dragged) return;
    m_dragTo = client;
    viewport()->update();
}

bool CTitlePageView::OnLButtonUp(CPoint client)
{
    CTrackText* block = m_dragged;
    // Cleared before any repaint, so the outline disappears even when the block doesn't move.
    m_dragged = nullptr;
    viewport()->update();
    if (!block) return false;
    const CSize moved(client.x - m_dragFrom.x, client.y - m_dragFrom.y);
    if (!MoveTitleBlock(m_doc->m_settings, *block, moved, CSize(logicalDpiX(), logicalDpiY()), m_places.Scale(*block)))
        return false;
    Changed();
    return true;
}

bool CTitlePageView::OnLButtonDblClk(CPoint client)
{
    // The press that began the double click may have picked a block; dropping it keeps the release
    // that follows from moving anything.
    m_dragged = nullptr;
    CDocumentSettings& settings = m_doc->m_settings;
    CTrackText* block = TitleBlockAt(settings, m_places, client, true);
    if (!block) return false;
    bool edited = false;
    // Blocks are told apart by address: the formatted title opens the rich text editor, the
    // picture a file choice, and others the installed text editor, if there is one.
    if (block == &settings.m_titlePage.m_formattedTitle) {
        edited = CRichTextDlg::EditRichText(*block, this) != 0;
    } else if (block == &settings.m_titlePage.m_picture) {
        edited = ChoosePictureFile(settings.m_titlePage.m_picture);
    } else if (const auto& edit = InstalledDocumentDialogs().editTextBlock) {
        edited = edit(this, *block);
    }
    if (edited) Changed();
    return edited;
}

void CTitlePageView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        OnLButtonDown(ClientPoint(*e));
        return;
    }
    MSJSuperView::mousePressEvent(e);
}

void CTitlePageView::mouseMoveEvent(QMouseEvent* e)
{
    // Moves count as dragging only while a block is held and the left button is down; others go to
    // the base class.
    if (m_dragged && (e->buttons() & Qt::LeftButton)) {
        OnMouseDrag(ClientPoint(*e));
        return;
    }
    MSJSuperView::mouseMoveEvent(e);
}

void CTitlePageView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        OnLButtonUp(ClientPoint(*e));
        return;
    }
    MSJSuperView::mouseReleaseEvent(e);
}

void CTitlePageView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        OnLButtonDblClk(ClientPoint(*e));
        return;
    }
    MSJSuperView::mouseDoubleClickEvent(e);
}
