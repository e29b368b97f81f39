/*
 * Shows one page of the current section and turns keys and commands into moves between systems,
 * pages and sections. Each screen paint records where things were drawn, and that layout is stored
 * with its page, zoom and section, so that caret and repaint code can find parts without drawing.
 * When the stored layout is stale, the page is laid out again on a measuring context. Document
 * changes arrive in OnUpdate, which invalidates the layout, paginates and repaints as little as it
 * can. Page settings and geometry are global, so the view claims them before it draws or measures.
 */
#include "view/ui/PellarkView.h"

#include "framework/core/MulDiv.h"
#include "framework/core/Prompt.h"
#include "framework/gdi/BoundsDC.h"
#include "framework/gdi/qt/QtDC.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/PrinterPage.h"
#include "framework/ui/UiPrompts.h"
#include "view/pages/PageServices.h"
#include "view/pages/PageSheet.h"
#include "view/ui/ChordChartDlg.h"
#include "view/ui/PageDrawing.h"
#include "view/ui/SectionListBoxes.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPainter>

#include <algorithm>

namespace {

// One sink shared by all views; while it is empty, SetStatus drops its text.
std::function<void(int, const QString&)>& StatusSink()
{
    static std::function<void(int, const QString&)> sink;
    return sink;
}

int& DefaultZoom()
{
    static int zoom = 100;
    return zoom;
}

// Limits for SetZoom and the default zoom; the zoom in and out commands stop earlier.
constexpr int kMinZoom = 10;
constexpr int kMaxZoom = 800;
// The zoom menu, in command order.
constexpr int kZoomSteps[] = {75, 100, 120, 140, 150, 200, 400, 800};

} // namespace

void CPellarkView::SetStatusSink(std::function<void(int, const QString&)> sink)
{
    StatusSink() = std::move(sink);
}
void CPellarkView::SetDefaultZoom(int percent)
{
    // A request for 5 stores 10, one for 1000 stores 800. Views read the value in OnInitialUpdate,
    // so a view already set up keeps its zoom.
    DefaultZoom() = std::clamp(percent, kMinZoom, kMaxZoom);
}

CPellarkView::CPellarkView(CPellarkDoc* doc, QWidget* parent)
    : MSJSuperView(parent), CCmdTarget(CommandScope::kView), m_doc(doc)
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName("Score");
    // Qt then does not clear the viewport before a paint, so painting has to cover every pixel
    // itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    m_doc->AddView(this);
    RegisterCommands();
}

CPellarkView::~CPellarkView()
{
    // The player's last notice must not find the view half gone.
    m_player.reset();
    CloseEcho();
    m_doc->RemoveView(this);
    if (QListWidget* list = SectionListBox()) list->clear();
    // The globals are cleared only while they still point here, so that another view's active page
    // is left alone. Without this the geometry would point into a destroyed view.
    if (GetActivePageSettings() == &m_doc->m_settings.m_pageSettings) SetActivePageSettings(nullptr);
    if (PageGeometry::Active() == &m_sheet) PageGeometry::Active() = nullptr;
}

// Makes this document's settings and this view's sheet the global ones, replacing whatever another
// view had set. Call it before anything that draws or measures a page.
void CPellarkView::ActivatePage() const
{
    SetActivePageSettings(&m_doc->m_settings.m_pageSettings);
    PageGeometry::Active() = &m_sheet;
}

void CPellarkView::SetStatus(int pane, const QString& text) const
{
    if (StatusSink()) StatusSink()(pane, text);
}

void CPellarkView::OnInitialUpdate()
{
    m_doc->m_settings.m_pageSettings.m_zoom = DefaultZoom();
    ActivatePage();
    PageDrawing().Paginate(*m_doc, false);
    UpdateScrollSizes();
    // Comes after the set-up above, so that opening a score does not count as an edit.
    m_doc->SetModifiedFlag(false);
    // The first screen paint sees this and queues the scroll to the current system.
    m_scrollSystemIntoView = 1;
}

void CPellarkView::OnActivateView()
{
    ActivatePage();
    UpdateScrollSizes();
    m_tracker = CRect();
    SelectSectionListRow(m_doc->m_sections.IsEmpty() ? -1 : m_doc->m_sections.m_current);
    viewport()->update();
}

int CPellarkView::GetZoom() const
{
    return m_doc->m_settings.m_pageSettings.m_zoom;
}

void CPellarkView::SetZoom(int percent)
{
    CPageDlg& page = m_doc->m_settings.m_pageSettings;
    // A stored zoom of zero or less counts as 100, so the scaling below never divides by zero.
    const int old = page.m_zoom > 0 ? page.m_zoom : 100;
    const int zoom = std::clamp(percent, kMinZoom, kMaxZoom);
    // The sheet's corner as last drawn, scaled to the new zoom, is where the view goes.
    const CPoint corner = m_sheet.sheetRect.TopLeft();
    // With the corner at (200, 400), going from 100 to 150 percent gives (300, 600).
    const CPoint target(MulDiv(corner.x, zoom, old), MulDiv(corner.y, zoom, old));
    page.m_zoom = zoom;
    InvalidateLayout();
    m_doc->NotifyStateChanged();
    UpdateScrollSizes();
    viewport()->update();
    PlaceCaret();
    // Comes last because the target is a position in the new scroll range, which UpdateScrollSizes
    // has only just set.
    ScrollToPosition(target);
}

// Stores a layout together with the page, zoom and section it was made for; CurrentPageLayout
// compares these three to see whether it still holds.
void CPellarkView::SetPageLayout(PageLayout layout) const
{
    m_pageLayout = std::move(layout);
    m_layoutValid = true;
    m_layoutPage = m_currentPage;
    m_layoutZoom = GetZoom();
    m_layoutSection = m_doc->m_sections.m_current;
}

// Returns the inks kept from one paint to the next. The first call after the edit count has moved
// empties them, and later calls share what is gathered from then on.
PartInks& CPellarkView::ScreenPartInks() const
{
    // Every change that marks the document modified is an edit, notified or not.
    if (m_partInksEdits != m_doc->EditCount()) {
        m_partInks.Clear();
        m_partInksEdits = m_doc->EditCount();
    }
    return m_partInks;
}

// Returns the layout of the page on the screen, making a new one if the stored one is stale.
// Without sections, inside a PaintingScope or before the sheet has a size it returns what is
// stored, even if stale or empty. The reference is to a member that a later call may replace, so
// do not hold pointers into it across calls that may lay out again.
const PageLayout& CPellarkView::CurrentPageLayout() const
{
    const bool fresh = m_layoutValid && m_layoutPage == m_currentPage && m_layoutZoom == GetZoom() &&
                       m_layoutSection == m_doc->m_sections.m_current;
    if (fresh || m_doc->m_sections.IsEmpty() || PaintingScope::Active()) return m_pageLayout;
    // A window shown before its first update has no page yet: nothing to lay out.
    if (m_sheet.pageRect.IsRectEmpty()) return m_pageLayout;
    // Not drawn since it changed: laid out as the screen would draw it, drawing nothing.
    ActivatePage();
    // Measured at the view's own resolution, so that the recorded positions agree with those of a
    // paint.
    CImageDC measure(1, 1, logicalDpiX());
    CBoundsDC bounds(logicalDpiX(), logicalDpiY(), false, CSize(20000, 20000), &measure);
    LayoutRecorder recorder;
    bounds.SetLayoutSink(&recorder);
    {
        const CurrentScope<PartInks> inks(ScreenPartInks());
        PageDrawing().DrawPage(*m_doc, bounds, m_currentPage);
    }
    SetPageLayout(std::move(recorder.page));
    return m_pageLayout;
}

// Null without a current part, or when the layout has no entry for the current system, for
// instance because it is on another page. Callers must test for it.
const StaffLayout* CPellarkView::CurrentStaffLayout() const
{
    CInstrument* part = GetCurrentPart();
    if (!part) return nullptr;
    const CStaveArray* system = m_doc->GetCurrentSystem();
    const SystemLayout* laid = CurrentPageLayout().Find(system);
    return laid ? laid->Staff(system->m_currentPart, part->m_currentStaff) : nullptr;
}

// Runs the pagination on each call; LastPage reads the document's own count instead.
int CPellarkView::GetPageCount()
{
    return PageDrawing().Paginate(*m_doc, false);
}

// Besides returning the size, this stores the page rectangle in m_sheet, the global geometry while
// this view is active. A call with a printer therefore replaces the screen's rectangle until the
// next call without one.
CSize CPellarkView::ComputeScrollSizes(CDC* printer)
{
    CPageDlg& ps = m_doc->m_settings.m_pageSettings;
    const CSize paper = GetPrinterPageSize(ps.m_printerLandscape != 0, ps.m_paperSize);
    if (printer) {
        m_pageRect = CRect(0, 0, printer->GetDeviceCaps(HORZRES), printer->GetDeviceCaps(VERTRES));
    } else {
        const int zoom = ps.m_zoom;
        const int dpi = logicalDpiX();
        m_sheet.clientSize = CSize(viewport()->width(), viewport()->height());
        // Zoom is applied first, then the resolution: a paper width of 2540 at zoom 150 becomes
        // 3810, and at 96 dpi 1440 pixels.
        int width = MulDiv(MulDiv(paper.cx, zoom, 100), dpi, 254);
        int height = MulDiv(MulDiv(paper.cy, zoom, 100), dpi, 254);
        if (m_doc->m_settings.m_linearMode) {
            // As wide as the one line of music, as high as the window.
            width = MulDiv(MulDiv(LinearPageWidth(*m_doc), dpi, 254), zoom, 100);
            height = viewport()->height();
        }
        m_pageRect = CRect(0, 0, std::max(width, 0), std::max(height, 0));
    }
    m_sheet.pageRect = m_pageRect;
    return CSize(std::max(m_pageRect.Width(), 0), std::max(m_pageRect.Height(), 0));
}

void CPellarkView::UpdateScrollSizes()
{
    const CSize size = ComputeScrollSizes();
    // The range runs 100 past the page on both axes: a page of 800 by 1100 scrolls over 900 by
    // 1200.
    SetScrollSizes(CSize(size.cx + 100, size.cy + 100));
}

int CPellarkView::PageOfCurrentSystem() const
{
    if (m_doc->m_sections.IsEmpty()) return 0;
    return m_doc->PageOfSystem(m_doc->GetCurrentSection()->m_currentSystem);
}

void CPellarkView::OnDraw(CDC& dc)
{
    if (m_doc->m_sections.IsEmpty()) return;
    ActivatePage();
    if (dc.IsPrinting()) {
        // A print job gets the page alone, without selection, highlight or caret, and the layout
        // stored for the screen stays as it was.
        PageDrawing().DrawPage(*m_doc, dc, m_currentPage);
        return;
    }
    LayoutRecorder recorder;
    dc.SetLayoutSink(&recorder);
    {
        const CurrentScope<PartInks> inks(ScreenPartInks());
        PageDrawing().DrawPage(*m_doc, dc, m_currentPage);
    }
    // The recorder ends with this call while the context belongs to the caller, so it must be
    // detached. Doing it here also keeps the selection and highlight out of the layout.
    dc.SetLayoutSink(nullptr);
    SetPageLayout(std::move(recorder.page));
    DrawSelection(dc, false);
    DrawHighlight(dc);
    CSystemArray* section = m_doc->GetCurrentSection();
    SetStatus(8, QString::fromStdU16String(section->m_key.GetDescription().str()));
    SetStatus(6, QString::asprintf("%d [p. %d]", m_doc->m_sections.m_current + 1, m_currentPage + 1));
    SetStatus(10, QString::asprintf("%d%c", GetZoom(), '%'));
    if (m_caretShown) PlaceCaret();
    // A view's destructor empties the list box, so the next view to paint fills it again.
    if (QListWidget* list = SectionListBox(); list && list->count() == 0) RefillSectionList(*m_doc);
    // Scrolling from inside a paint would paint again at once; do it next.
    if (m_scrollSystemIntoView)
        QMetaObject::invokeMethod(
            this, [this] { ScrollSystemIntoView(); }, Qt::QueuedConnection);
}

QColor CPellarkView::BackgroundColour() const
{
    // The screen colour of the preferences around the pages.
    return ToQColor(GetPageBackground().screenColour);
}

void CPellarkView::OnPaintOverlay(QPainter& painter)
{
    DrawMouseFeedback(painter);
    if (!m_caretShown || !m_caretPlaced) return;
    const CPoint p = LogicalToDevice(m_caretLogical);
    const StaffLayout* staff = CurrentStaffLayout();
    // A line spacing below 4 counts as 4, and 10 stands in when no staff is laid out, so the caret
    // never shrinks to nothing.
    const int ls = staff ? std::max(staff->lineSpacing, 4) : 10;
    QRect r;
    // With a line spacing of 8 the tablature caret is 6 by 8 and centred on the point's height,
    // the proportional one 3 by 16, the playback one 5 by 16 and the default 8 by 4.
    switch (m_caretShape) {
    case kCaretTablature: r = QRect(p.x, p.y - ls / 2, std::max(ls * 3 / 4, 4), ls); break;
    case kCaretProportional: r = QRect(p.x - 1, p.y - ls, 3, 2 * ls); break;
    case kCaretPlayback: r = QRect(p.x - 2, p.y - ls, 5, 2 * ls); break;
    default: r = QRect(p.x, p.y - ls / 4, std::max(ls, 6), std::max(ls / 2, 3)); break;
    }
    // Exclusive-or with white inverts what lies beneath, so the caret shows on paper and on ink
    // alike.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(r, Qt::white);
}

// Brings the view up to date after a document change. Hint 3 starts afresh: playback stops and the
// view goes to the current system's page, scrolled to the top. Zero or a negative hint repaints
// everything, 2 and 4 repaint around the caret in the current part, and other hints repaint the
// system passed as hintObject. Whenever no rectangle is found, the whole viewport is repainted.
void CPellarkView::OnUpdate(CDocView*, long hint, CObject* hintObject)
{
    // This is the facsimile view's hint for a newly loaded picture; the score has not changed.
    if (hint == 657) return;
    InvalidateLayout();
    if (hint == 3) {
        StopPlayback();
        PageDrawing().Paginate(*m_doc, false);
        m_currentPage = PageOfCurrentSystem();
        ScrollToPosition(CPoint(0, 0));
        viewport()->update();
        if (m_postCommand) m_postCommand(cmd::kSectionBeginning);
        return;
    }
    PageDrawing().Paginate(*m_doc, false);
    UpdateScrollSizes();
    if (hint <= 0) {
        viewport()->update();
    } else {
        // Where the last paint drew what changed.
        CRect r;
        const CPageDlg& ps = m_doc->m_settings.m_pageSettings;
        // One seventh is scaled and rounded first, then multiplied back. A column width of 210 at
        // 96 dpi gives 11 per seventh and 77 in all, where scaling it whole would give 79; at zoom
        // 200 the result is 154.
        const int w = MulDiv(MulDiv(ps.m_columnWidth / 7, logicalDpiX(), 254) * 7, ps.m_zoom, 100);
        if (hint == 2 || hint == 4) {
            CInstrument* part = GetCurrentPart();
            // Asking for the caret may lay the page out again and replace the
            // layout read below: ask first.
            const std::optional<CPoint> caret = part ? CaretPoint() : std::nullopt;
            if (const SystemLayout* laid = part ? m_pageLayout.Find(m_doc->GetCurrentSystem()) : nullptr)
                for (const PartLayout& drawn : laid->parts)
                    if (drawn.part == part) {
                        r = drawn.rect;
                        // The strip keeps the part's full height but reaches only w to each side
                        // of the caret, or of the part's left edge when there is no caret.
                        const int x = caret ? caret->x : r.left;
                        r.left = x - w;
                        r.right = x + w;
                    }
        } else if (auto* system = dynamic_cast<CStaveArray*>(hintObject)) {
            // Reads the stored layout directly, since CurrentPageLayout could lay the page out
            // anew and give the new place instead of the painted one.
            if (const SystemLayout* laid = m_pageLayout.Find(system)) r = laid->box;
        }
        if (r.IsRectEmpty()) {
            viewport()->update();
        } else {
            r = LogicalToDevice(r);
            // The margins are added after the conversion to device units, so they do not grow with
            // the zoom: (300, 400, 500, 600) becomes (250, 230, 600, 750).
            r = CRect(r.left - 50, r.top - 170, r.right + 100, r.bottom + 150);
            if (m_doc->m_settings.m_linearMode) {
                const CRect band = r;
                r.IntersectRect(band, ClientRect());
                r.OffsetRect(w / 2, 0);
            }
            viewport()->update(QRect(r.left, r.top, r.Width(), r.Height()));
        }
    }
    PlaceCaret();
}

bool CPellarkView::OnMouseWheel(Qt::KeyboardModifiers mods, int delta, CPoint point)
{
    // Every notch pages the score; the base then scrolls or zooms.
    const int step = viewport()->height();
    const CPoint s = GetScrollPosition();
    // Only the sign of delta counts, not its size; zero scrolls up.
    ScrollToPosition(CPoint(s.x, s.y + (delta < 0 ? step : -step)));
    MSJSuperView::OnMouseWheel(mods, delta, point);
    return true;
}

void CPellarkView::focusInEvent(QFocusEvent* e)
{
    MSJSuperView::focusInEvent(e);
    // Another view may have made its own page active while this one was out of focus.
    ActivatePage();
    m_caretShown = true;
    m_lastStaveKind = kTablature;
    PlaceCaret();
}

void CPellarkView::focusOutEvent(QFocusEvent* e)
{
    EraseHighlight();
    MSJSuperView::focusOutEvent(e);
    // The overlay leaves out the caret once this is false, so the repaint below removes it.
    m_caretShown = false;
    viewport()->update();
}

// During playback a key press only stops the player and is used up. Otherwise OnKeyDown comes
// first, and a key it declines reaches OnChar if it typed a single character from '!' to '~';
// spaces and control characters are not passed on.
void CPellarkView::keyPressEvent(QKeyEvent* e)
{
    if (IsPlaying()) {
        StopPlayback();
        return;
    }
    // Other modifiers are masked out so that they cannot upset comparisons with mods; the keypad
    // flag is passed separately.
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    const int key = e->key();
    try {
        if (OnKeyDown(key, mods, e->modifiers() & Qt::KeypadModifier)) return;
        // Shift+0 types ')' whatever the keyboard reports.
        const QString text = (key == Qt::Key_0 && (mods & Qt::ShiftModifier)) ? QString(")") : e->text();
        if (text.size() == 1 && text[0].unicode() > u' ' && text[0].unicode() < 0x7F) OnChar(text[0].unicode());
    } catch (const std::exception& failure) {
        // A key must not leave the event loop; the edit stops here.
        ShowMessage(CString("The key could not be handled: ") + CString(failure.what()));
    }
}

// Ties each command to its handler and, where given, to the test that says whether it is
// available. The handlers of some commands rely on that test and do not repeat it.
void CPellarkView::RegisterCommands()
{
    using V = CPellarkView;
    Register(cmd::kPageUp, &V::OnPageUp, &V::CanPageUp);
    Register(cmd::kPageDown, &V::OnPageDown, &V::CanPageDown);
    Register(cmd::kPreviousSystem, &V::OnPreviousSystem, &V::CanGoToPreviousSystem);
    Register(cmd::kNextSystem, &V::OnNextSystem, &V::CanGoToNextSystem);
    Register(cmd::kSectionBeginning, &V::OnSectionBeginning);
    Register(cmd::kPreviousSection, &V::OnPreviousSection, &V::CanGoToPreviousSection);
    Register(cmd::kNextSection, &V::OnNextSection, &V::CanGoToNextSection);
    Register(cmd::kFindBar, &V::FindBar, &V::HasSection);
    RegisterRange(cmd::kZoom75, cmd::kZoom800, &V::OnZoomPreset, nullptr, &V::IsZoomPreset);
    // Zooming in and out has no availability test, because during playback these commands must
    // still arrive in order to stop it.
    Register(cmd::kZoomIn, &V::OnZoomIn);
    Register(cmd::kZoomOut, &V::OnZoomOut);
    Register(cmd::kFilePrint, &V::OnFilePrint, &V::IsIdle);
    Register(cmd::kPrintPreview, &V::OnFilePrintPreview, &V::IsIdle);
    Register(cmd::kExportPdf, &V::OnExportPdf, &V::IsIdle);
    RegisterPlayCommands();
    Register(cmd::kCopy, &V::OnCopy, &V::HasSection);
    RegisterEditCommands();
    RegisterAlfabetoCommands();
    RegisterSelectionCommands();
    RegisterDisplayCommands();
    RegisterEventCommands();
}

bool CPellarkView::HasSection() const
{
    return !m_doc->m_sections.IsEmpty();
}

bool CPellarkView::IsIdle() const
{
    return !IsPlaying();
}

// Counted from zero. A section without pages gives -1, which makes CanPageDown false.
int CPellarkView::LastPage() const
{
    return m_doc->SectionPageCount() - 1;
}

void CPellarkView::OnPageUp()
{
    if (!HasSection() || m_currentPage <= 0) return;
    // The page is taken from what GoToSystem returns, so it follows the system actually selected.
    m_currentPage = GoToSystem(m_doc->FirstSystemOfPage(m_currentPage - 1));
    ScrollToPosition(CPoint(0, 0));
}

bool CPellarkView::CanPageUp() const
{
    return HasSection() && m_currentPage >= 1 && !IsPlaying();
}

void CPellarkView::OnPageDown()
{
    if (!HasSection() || m_currentPage >= LastPage()) return;
    m_currentPage = GoToSystem(m_doc->FirstSystemOfPage(m_currentPage + 1));
    ScrollToPosition(CPoint(0, 0));
}

bool CPellarkView::CanPageDown() const
{
    return HasSection() && m_currentPage < LastPage() && !IsPlaying();
}

void CPellarkView::OnPreviousSystem()
{
    // Valid only while CanGoToPreviousSystem() holds: neither a missing section nor index -1 is
    // tested here. OnNextSystem relies on its own test in the same way.
    GoToSystem(m_doc->GetCurrentSection()->m_currentSystem - 1);
}

bool CPellarkView::CanGoToPreviousSystem() const
{
    return HasSection() && m_doc->GetCurrentSection()->m_currentSystem > 0 && !IsPlaying();
}

void CPellarkView::OnNextSystem()
{
    GoToSystem(m_doc->GetCurrentSection()->m_currentSystem + 1);
}

bool CPellarkView::CanGoToNextSystem() const
{
    return HasSection() && m_doc->GetCurrentSection()->m_currentSystem < m_doc->GetCurrentSection()->GetSize() - 1 &&
           !IsPlaying();
}

void CPellarkView::OnSectionBeginning()
{
    if (!HasSection()) return;
    // Taking the focus runs focusInEvent, which activates this page and shows the caret before the
    // moves below.
    setFocus();
    GoToSystem(0);
    m_currentPage = 0;
    // Must follow GoToSystem(0), so that Home acts in the first system and not in the one left
    // behind.
    OnKeyNavigation(Qt::Key_Home, Qt::NoModifier);
    ScrollToPosition(CPoint(0, 0));
}

void CPellarkView::OnPreviousSection()
{
    SelectSection(m_doc->m_sections.m_current - 1);
}

bool CPellarkView::CanGoToPreviousSection() const
{
    return !IsPlaying() && m_doc->m_sections.m_current > 0;
}

void CPellarkView::OnNextSection()
{
    SelectSection(m_doc->m_sections.m_current + 1);
}

bool CPellarkView::CanGoToNextSection() const
{
    return !IsPlaying() && m_doc->m_sections.m_current < m_doc->m_sections.GetSize() - 1;
}

void CPellarkView::OnZoomPreset(int id)
{
    // The command ids must be consecutive and in the table's order: kZoom75 + 3 picks 140.
    SetZoom(kZoomSteps[id - cmd::kZoom75]);
}

bool CPellarkView::IsZoomPreset(int id) const
{
    return GetZoom() == kZoomSteps[id - cmd::kZoom75];
}

void CPellarkView::OnZoomIn()
{
    // While the score plays a key only stops it.
    if (IsPlaying()) {
        StopPlayback();
        return;
    }
    // Steps of 10 end at the first zoom of 500 or more: 495 goes to 505 and stays there. The 800
    // preset lies beyond their reach.
    if (GetZoom() < 500) SetZoom(GetZoom() + 10);
}

void CPellarkView::OnZoomOut()
{
    if (IsPlaying()) {
        StopPlayback();
        return;
    }
    // From 75 the steps give 65, 55, 45 and 35, then stop, well above the minimum that SetZoom
    // accepts.
    if (GetZoom() > 40) SetZoom(GetZoom() - 10);
}

void CPellarkView::SelectSection(int index)
{
    // Playback ends while the section being played is still the current one.
    StopPlayback();
    m_doc->SetCurrentSection(index);
    m_tracker = CRect();
    // The row is read back from the document rather than taken from index, so the list shows the
    // section the document really made current.
    SelectSectionListRow(m_doc->m_sections.m_current);
    m_currentPage = 0;
}
