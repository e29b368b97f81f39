/*
 * Shows the document's facsimile picture with scrolling, zooming, dragging by hand, greyscale
 * display, printing and clipboard commands. The picture belongs to the viewer document and is
 * looked up anew on each use; ShownPicture decides whether it or a cached grey copy is drawn, and
 * both screen and printer go through it. When the picture changes, ResetView must run so that the
 * scroll area and scale match the new size. With zoom mode off the left button drags the picture;
 * with it on, clicks go to the zoom tool of CZoomView.
 */
#include "view/ui/PLView.h"
#include "view/pages/DocumentPages.h"

#include "framework/core/MulDiv.h"
#include "framework/core/Prompt.h"
#include "framework/gdi/qt/MarkedPdfDC.h"
#include "framework/gdi/qt/PrinterDC.h"
#include "framework/gdi/qt/QtDC.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/UiPrompts.h"
#include "picture/bitmaps/PLWinBmp.h"
#include "view/draw/GraphicUtil.h"
#include "view/pages/PLViewerDoc.h"
#include "view/ui/ViewCursors.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// One folder for all views, empty until SetPictureCacheFolder is called.
CString& CacheFolder()
{
    static CString folder;
    return folder;
}

// Rounds to the nearest whole number for the non-negative sizes used here and gives 0 for a zero
// divisor. The 64 bits are needed: 3000 * 600 * 4800 is over eight thousand million.
int MulDiv64(std::int64_t a, std::int64_t b, std::int64_t c)
{
    return c == 0 ? 0 : static_cast<int>((a * b + c / 2) / c);
}

} // namespace

// Reports the picture's size as displayed, so the owner can fit its frame around it: 1000 by 800
// at scale 0.5 asks for 500 by 400.
void CPLView::OnFitFrame()
{
    if (!m_hooks.fitFrame || !GetViewerDocument().GetBitmap()) return;
    const CSize logical = GetLogicalSize();
    m_hooks.fitFrame(CSize(static_cast<int>(std::lround(logical.cx * GetScale())),
                           static_cast<int>(std::lround(logical.cy * GetScale()))));
}

void CPLView::SetPictureCacheFolder(const CString& folder)
{
    CacheFolder() = folder;
}

// The view registers with the document here and leaves it in the destructor, so the document has
// to outlive the view. ResetView needs m_doc to find the picture size.
CPLView::CPLView(CPellarkDoc* doc, QWidget* parent) : CZoomView(parent), CCmdTarget(CommandScope::kView), m_doc(doc)
{
    setObjectName("FacsimileView");
    setFocusPolicy(Qt::StrongFocus);
    m_doc->AddView(this);
    RegisterCommands();
    ResetView();
}

CPLView::~CPLView()
{
    m_doc->RemoveView(this);
}

CPLViewerDoc& CPLView::GetViewerDocument() const
{
    return GetFacsimileDocument(*m_doc);
}

// A missing or empty picture counts as 10 by 10, which keeps the zoom area valid and the division
// in FitImageWidth away from zero.
CSize CPLView::PictureSize() const
{
    const PLDIBSection* bmp = GetViewerDocument().GetBitmap();
    if (!bmp || bmp->IsEmpty()) return CSize(10, 10);
    return CSize(bmp->GetWidth(), bmp->GetHeight());
}

// Returns to full size with no tool. The cursor is updated last because its shape depends on the
// zoom mode and on the scroll bars left by the new size and scale.
void CPLView::ResetView()
{
    SetZoomMode(PictureSize());
    if (m_zoomTool != kNoTool) SetZoomTool(kNoTool);
    m_zoomMode = false;
    SetScale(1.0);
    UpdateCursor();
}

void CPLView::FitImageWidth()
{
    const CSize picture = PictureSize();
    // The cap of 1 shrinks wide pictures but never enlarges narrow ones: a pane of 800 gives 0.4
    // for a width of 2000, and 1 for a width of 500.
    const double factor = std::min(static_cast<double>(ClientRect().Width()) / picture.cx, 1.0);
    // A pane without width yields 0, and no zoom is attempted then.
    if (factor > 0) ZoomIn(CPoint(ClientRect().Width() / 2, 0), factor);
}

void CPLView::OnInitialUpdate()
{
    ResetView();
    FitImageWidth();
}

void CPLView::OnUpdate(CDocView*, long hint, CObject*)
{
    // Other document changes must not throw away the user's zoom and scroll position.
    if (hint != kHintFacsimileLoaded) return;
    ResetView();
    FitImageWidth();
}

void CPLView::OnZoomMode()
{
    m_zoomMode = !m_zoomMode;
    SetZoomTool(m_zoomMode ? kZoomInTool : kNoTool);
}

// A scroll range above zero means part of the picture lies outside the pane, so there is something
// to drag.
bool CPLView::HasScrollBar() const
{
    return horizontalScrollBar()->maximum() > 0 || verticalScrollBar()->maximum() > 0;
}

void CPLView::UpdateCursor()
{
    // The hand appears when dragging is possible and closes while a drag is under way; in other
    // cases the base class chooses.
    if (!m_zoomMode && HasScrollBar())
        viewport()->setCursor(ViewCursor(m_hand.IsTracking() ? viewcursor::kGrab : viewcursor::kHand));
    else
        CZoomView::UpdateCursor();
}

void CPLView::OnDraw(CDC& dc)
{
    const PLDIBSection* bmp = ShownPicture();
    if (!bmp || bmp->IsEmpty()) return;
    const int w = bmp->GetWidth(), h = bmp->GetHeight();
    // Few screen colours: dither, when the picture has more.
    const int mode =
        m_dithering && depth() < 9 && depth() < bmp->GetBitsPerPixel() ? PL_STRETCH_HALFTONE : PL_STRETCH_COLORONCOLOR;
    // The part of the picture in the window, a pixel more each way.
    const CPoint a = DeviceToLogicalScaled(CPoint(0, 0));
    const CPoint b = DeviceToLogicalScaled(CPoint(ClientRect().Width(), ClientRect().Height()));
    // The far corner gets 2 because the right and bottom edges are exclusive: one to include the
    // pixel itself and one for the margin.
    CRect update(a.x - 1, a.y - 1, b.x + 2, b.y + 2);
    if (!update.IntersectRect(update, CRect(0, 0, w, h))) return;
    const double scale = GetScale();
    // The target is computed from the clipped source rectangle, so source and target describe the
    // same part of the picture.
    const CRect dst(static_cast<int>(update.left * scale), static_cast<int>(update.top * scale),
                    static_cast<int>(update.right * scale), static_cast<int>(update.bottom * scale));
    try {
        bmp->DrawExtended(&dc, dst, update, mode);
    } catch (const std::exception&) {
        // An undrawable picture leaves the pane empty.
    }
}

// Fits the picture to the page width, then to the height if that is too tall. A 2000 by 3000
// picture on a page of 4800 by 6600 with equal resolutions would be 7200 high, so it becomes 6600
// high and 4400 wide. Both resolutions enter the formula, which keeps the proportions on printers
// where they differ. False when there is no picture or drawing fails.
bool CPLView::PrintPicture(CDC& dc)
{
    const PLDIBSection* bmp = ShownPicture();
    if (!bmp || bmp->IsEmpty()) return false;
    const int w = bmp->GetWidth(), h = bmp->GetHeight();
    const int pageW = dc.GetDeviceCaps(HORZRES), pageH = dc.GetDeviceCaps(VERTRES);
    const int lpx = dc.GetDeviceCaps(LOGPIXELSX), lpy = dc.GetDeviceCaps(LOGPIXELSY);
    int width = pageW;
    int height = MulDiv64(std::int64_t(h) * lpy, pageW, std::int64_t(w) * lpx);
    if (height > pageH) {
        height = pageH;
        width = MulDiv64(std::int64_t(w) * lpx, pageH, std::int64_t(h) * lpy);
    }
    try {
        bmp->DrawExtended(&dc, CRect(0, 0, width, height), CRect(0, 0, w, h));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void CPLView::OnFilePrint()
{
    if (!GetViewerDocument().GetBitmap()) return;
    QPrinter printer(QPrinter::HighResolution);
    // The picture takes one page, so the dialog offers just that range.
    printer.setFromTo(1, 1);
    if (!UiPrompts().PrintDialog(this, printer)) return;
    // Printing to a file goes through the program's PDF writer.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        const std::string path = printer.outputFileName().toStdString();
        const int dpi = printer.resolution();
        // The full sheet in pixels at the printer's resolution, margins included.
        const QSize page = printer.pageLayout().fullRectPixels(dpi).size();
        CMarkedPdfDC pdf(path, page.width(), page.height(), dpi);
        PrintPicture(pdf);
        // Writing errors are reported after Close; the detail is added when the writer supplies
        // one.
        if (!pdf.Close())
            ShowMessage(CString("Cannot write the PDF file ") + CString(path) +
                        (pdf.Error().empty() ? CString() : CString(": ") + CString(pdf.Error())));
        return;
    }
    CPrinterDC dc(&printer);
    if (dc.IsOpen()) PrintPicture(dc);
}

void CPLView::OnLButtonDown(CPoint point, Qt::KeyboardModifiers mods)
{
    if (!m_zoomMode) {
        if (!HasScrollBar()) return;
        // The hand: the picture follows the mouse.
        m_hand.Begin(point);
        UpdateCursor();
        return;
    }
    // In zoom mode a plain click goes to the zoom tool, while Ctrl with a click fits the picture.
    if (!(mods & Qt::ControlModifier))
        CZoomView::OnLButtonDown(point, mods);
    else if (m_zoomTool != kNoTool)
        ZoomFit();
}

void CPLView::OnLButtonUp(CPoint point)
{
    if (m_hand.IsTracking()) {
        // The drag ends before the cursor is updated, because UpdateCursor asks m_hand whether it
        // is still tracking.
        m_hand.End();
        UpdateCursor();
        return;
    }
    CZoomView::OnLButtonUp(point);
}

void CPLView::OnMouseMove(CPoint point)
{
    const CPoint p = DeviceToLogicalScaled(point);
    const CSize picture = PictureSize();
    const bool inside = GetViewerDocument().GetBitmap() && p.x >= 0 && p.x < picture.cx && p.y >= 0 && p.y < picture.cy;
    // Kept current before the drag check, so the pixel under the mouse is also known during a
    // drag; (-1, -1) means outside the picture.
    m_mousePixel = inside ? p : CPoint(-1, -1);
    if (m_hand.IsTracking()) {
        if (m_hand.Track(point)) viewport()->update();
        return;
    }
    CZoomView::OnMouseMove(point);
}

// During a drag the base class gets the click. Otherwise an active tool zooms out around the
// clicked point, and without a tool the view returns to full size.
void CPLView::OnRButtonDown(CPoint point)
{
    if (IsDragging()) {
        CZoomView::OnRButtonDown(point);
        return;
    }
    if (m_zoomTool != kNoTool)
        ZoomOut(DeviceToLogicalScaled(point), 1.25);
    else
        ResetView();
}

void CPLView::OnMButtonClick()
{
    if (m_zoomTool != kNoTool) ZoomFit();
}

void CPLView::OnMButtonDown(QMouseEvent* e)
{
    OnMButtonClick();
    e->accept();
}

// True means the key was used up. Escape and space count as used even with no tool active; plus
// and minus pass on the zoom's own result, so a refused zoom lets keyPressEvent continue to the
// base class.
bool CPLView::OnChar(QChar c)
{
    const CPoint corner = DeviceToLogicalScaled(CPoint(0, 0));
    if (c == QChar(27) || c == ' ') {
        if (m_zoomTool != kNoTool) SetZoomTool(kNoTool);
        return true;
    }
    if (c == '+') return ZoomIn(corner, 1.25);
    if (c == '-') return ZoomOut(corner, 1.25);
    return false;
}

void CPLView::keyPressEvent(QKeyEvent* e)
{
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_PageUp: v->triggerAction(QAbstractSlider::SliderPageStepSub); return;
    case Qt::Key_PageDown: v->triggerAction(QAbstractSlider::SliderPageStepAdd); return;
    // Home and End move sideways; with Ctrl they move to the top or bottom.
    case Qt::Key_Home: (ctrl ? v : h)->setValue((ctrl ? v : h)->minimum()); return;
    case Qt::Key_End: (ctrl ? v : h)->setValue((ctrl ? v : h)->maximum()); return;
    case Qt::Key_Left: h->triggerAction(QAbstractSlider::SliderSingleStepSub); return;
    case Qt::Key_Right: h->triggerAction(QAbstractSlider::SliderSingleStepAdd); return;
    case Qt::Key_Up: v->triggerAction(QAbstractSlider::SliderSingleStepSub); return;
    case Qt::Key_Down: v->triggerAction(QAbstractSlider::SliderSingleStepAdd); return;
    default: break;
    }
    // Recognised by key code, so it does not depend on the event carrying text.
    if (e->key() == Qt::Key_Escape) {
        OnChar(QChar(27));
        return;
    }
    if (!e->text().isEmpty() && OnChar(e->text().at(0))) return;
    CZoomView::keyPressEvent(e);
}

void CPLView::leaveEvent(QEvent* e)
{
    m_mousePixel = CPoint(-1, -1);
    CZoomView::leaveEvent(e);
}

void CPLView::contextMenuEvent(QContextMenuEvent* e)
{
    // In zoom mode the right button is taken for zooming out, so no menu opens.
    if (m_zoomMode || !m_hooks.contextMenu) return;
    m_hooks.contextMenu(e->globalPos());
}

void CPLView::OnCloseFacsimile()
{
    GetViewerDocument().DeleteContents();
    // Follows the deletion, so the scroll area is sized from what the document holds afterwards.
    ResetView();
    if (m_hooks.setRows) m_hooks.setRows(false);
    viewport()->update();
}

// After the handler come the test that enables the command and the test that shows it checked;
// zoom mode has no enabling test and therefore passes null.
void CPLView::RegisterCommands()
{
    using V = CPLView;
    Register(cmd::kZoomMode, &V::OnZoomMode, nullptr, &V::IsZoomMode);
    Register(cmd::kFitImage, &V::FitImageWidth);
    Register(cmd::kFitFrame, &V::OnFitFrame, &V::HasPicture);
    Register(cmd::kCopy, &V::OnCopyPicture, &V::HasPicture);
    Register(cmd::kPaste, &V::OnPastePicture);
    // The facsimile's Save and Print: the picture's, while this view has the focus.
    Register(cmd::kFileSave, &V::OnSaveImage, &V::HasPicture);
    Register(cmd::kAddImageToList, &V::OnAddImageToList, &V::HasPicture);
    Register(cmd::kOpenNewFacsimile, &V::OnOpenNewFacsimile);
    Register(cmd::kCloseFacsimile, &V::OnCloseFacsimile, &V::HasPicture);
    Register(cmd::kClearCache, &V::OnClearCache, &V::HasPicture);
    Register(cmd::kGrayScale, &V::OnGrayScale, &V::HasPicture, &V::IsGrayScale);
    Register(cmd::kFilePrint, &V::OnFilePrint, &V::HasPicture);
    Register(cmd::kPrintPreview, &V::OnFilePrintPreview, &V::HasPicture);
}

bool CPLView::HasPicture() const
{
    return GetViewerDocument().GetBitmap() != nullptr;
}

void CPLView::OnCopyPicture()
{
    if (const PLDIBSection* bmp = GetViewerDocument().GetBitmap()) bmp->CopyToClipboard();
}

void CPLView::OnPastePicture()
{
    // The clipboard's picture replaces the one shown.
    if (PLDIBSection* bmp = GetViewerDocument().GetBitmap()) {
        bmp->CreateFromClipboard();
        viewport()->update();
        // Must follow the paste, since it sizes the scroll area from the bitmap's new dimensions.
        ResetView();
    }
}

void CPLView::OnSaveImage()
{
    GetViewerDocument().SaveImage();
}

void CPLView::OnAddImageToList()
{
    const CString path = GetViewerDocument().GetPathName();
    // A picture without a path, such as one never loaded from a file, has nothing to add to the
    // list.
    if (m_hooks.addToList && !path.IsEmpty()) m_hooks.addToList(path);
}

void CPLView::OnOpenNewFacsimile()
{
    const CString path = GraphicUtil::BrowseImageFile();
    if (path.IsEmpty()) return;
    // The new picture's size, not the old one's.
    if (GetViewerDocument().LoadImage(path)) OnUpdate(nullptr, kHintFacsimileLoaded, nullptr);
    viewport()->update();
}

void CPLView::OnClearCache()
{
    // The cached image is cleared while the document still holds its picture; closing afterwards
    // deletes the contents.
    GetViewerDocument().ClearCachedImage(CacheFolder());
    OnCloseFacsimile();
}

void CPLView::OnGrayScale()
{
    m_grayScale = !m_grayScale;
    viewport()->update();
}

// Returns the document's own bitmap, or a 32-bit grey copy owned by the view. The copy is kept
// between calls so that repainting does not convert each pixel again. Callers must not delete the
// result or keep it past a change of picture or mode.
const PLDIBSection* CPLView::ShownPicture()
{
    const PLDIBSection* bmp = GetViewerDocument().GetBitmap();
    if (!m_grayScale || !bmp || bmp->IsEmpty()) {
        // The grey copy is dropped as soon as it isn't wanted, which frees its memory and forces a
        // new one next time.
        m_gray.reset();
        m_grayOf = nullptr;
        return bmp;
    }
    // Made again when another picture was loaded or pasted.
    if (!m_gray || m_grayOf != bmp || m_graySize != bmp->GetSize()) {
        auto gray = std::make_unique<PLDIBSection>();
        gray->Create(bmp->GetWidth(), bmp->GetHeight(), 32);
        for (int y = 0; y < bmp->GetHeight(); ++y) {
            PLPixel32* row = gray->GetLine32(y);
            for (int x = 0; x < bmp->GetWidth(); ++x) {
                const PLPixel32 c = bmp->GetPixel32(x, y);
                // The eye's weights of red, green and blue.
                const auto v = static_cast<BYTE>((299 * c.GetR() + 587 * c.GetG() + 114 * c.GetB() + 500) / 1000);
                row[x] = PLPixel32(v, v, v, 255);
            }
        }
        // The copy is handed over after it is complete, so an exception while building leaves the
        // previous one and its key unchanged.
        m_gray = std::move(gray);
        m_grayOf = bmp;
        m_graySize = bmp->GetSize();
    }
    return m_gray.get();
}

// The dialog keeps a pointer to the printer, so the printer has to outlive it. The preview asks
// for painting whenever it needs the page, and the same PrintPicture serves it, so it matches the
// printout.
std::unique_ptr<QPrintPreviewDialog> CPLView::CreatePrintPreview(QPrinter& printer)
{
    printer.setFromTo(1, 1);
    auto preview = std::make_unique<QPrintPreviewDialog>(&printer, this);
    connect(preview.get(), &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) {
        CPrinterDC dc(p);
        if (dc.IsOpen()) PrintPicture(dc);
    });
    return preview;
}

void CPLView::OnFilePrintPreview()
{
    if (!GetViewerDocument().GetBitmap()) return;
    QPrinter printer(QPrinter::HighResolution);
    // exec blocks until the preview closes, and the dialog is destroyed at the end of this
    // statement, before the local printer.
    CreatePrintPreview(printer)->exec();
}
