// The mouse in the editing view: the caret to the chord under the pointer, a
// selection band over chord columns, page blocks dragged to a new place, the
// double click and the two context menus. What lies where comes from the
// page layout the drawing recorded.
#include "view/ui/PellarkView.h"

#include "document/ui/DocumentDialogs.h"
#include "document/ui/RichTextDlg.h"
#include "framework/core/Prompt.h"
#include "framework/core/Shell.h"
#include "framework/ui/QtStrings.h"
#include "model/blocks/TrackText.h"
#include "model/chords/MetaEvent.h"
#include "model/commands/CursorOperations.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

namespace {

// One filler serves all views, since the static lives for the whole process. It stays empty until
// SetContextMenuFiller runs, and OnContextMenu shows no menu while it is empty.
std::function<void(QMenu&, const std::string&)>& MenuFiller()
{
    static std::function<void(QMenu&, const std::string&)> fill;
    return fill;
}

// Returns the pointer by reference so that SetChordBuffer can assign through it. The buffer is not
// owned here: nothing in these functions deletes it, so whoever sets it must keep it alive or set
// null again. With null, OnCopy does nothing.
nChordArray*& ChordBuffer()
{
    static nChordArray* buffer = nullptr;
    return buffer;
}

CPoint ClientPoint(const QMouseEvent& e)
{
    const QPoint p = e.position().toPoint();
    return CPoint(p.x(), p.y());
}

// A drag may run up or to the left, so the corners are put in order. From (50, 80) to (20, 30)
// gives left 20, top 30, right 50, bottom 80; unsorted, the rectangle would count as empty.
CRect Normalised(CPoint a, CPoint b)
{
    CRect r(a.x, a.y, b.x, b.y);
    r.NormalizeRect();
    return r;
}

// Where the staff's lines are: the top line to the bottom line.
CRect StaveRect(const StaffLayout& staff)
{
    return CRect(staff.rect.left, staff.rect.top, staff.rect.right,
                 (staff.lines - 1) * staff.lineSpacing + staff.rect.top);
}

} // namespace

void CPellarkView::SetContextMenuFiller(std::function<void(QMenu&, const std::string&)> fill)
{
    MenuFiller() = std::move(fill);
}

namespace {

// Empty until SetToolbarMenu is called. Calling an empty std::function throws, which is why
// GoToPosition tests it first.
std::function<void(const QPoint&)>& ToolbarMenu()
{
    static std::function<void(const QPoint&)> menu;
    return menu;
}

} // namespace

void CPellarkView::SetToolbarMenu(std::function<void(const QPoint& client)> show)
{
    ToolbarMenu() = std::move(show);
}

// Makes the given place current and tells the document's listeners before the menu opens, so the
// menu's commands work on the new place. The point comes in logical units and is converted,
// because the menu takes client coordinates. Without a section nothing happens.
void CPellarkView::GoToPosition(int system, int part, int stave, CPoint logical)
{
    CSystemArray* section = m_doc->m_sections.IsEmpty() ? nullptr : m_doc->GetCurrentSection();
    if (!section) return;
    SetCurrentPlace(*section, system, part, stave);
    PlaceCaret();
    m_doc->NotifyStateChanged();
    const CPoint at = LogicalToDevice(logical);
    if (ToolbarMenu()) ToolbarMenu()(QPoint(at.x, at.y));
}

void CPellarkView::SetChordBuffer(nChordArray* buffer)
{
    ChordBuffer() = buffer;
}

nChordArray* CPellarkView::GetChordBuffer()
{
    return ChordBuffer();
}

// Swallows presses while a legato band is open, because OnLButtonDown begins by clearing m_drag
// and would lose the band's starting point.
void CPellarkView::mousePressEvent(QMouseEvent* e)
{
    // The legato band ends where the button comes up.
    if (m_drag.kind == DragKind::kLegato) return;
    if (e->button() == Qt::LeftButton) {
        OnLButtonDown(ClientPoint(*e));
        return;
    }
    MSJSuperView::mousePressEvent(e);
}

void CPellarkView::mouseMoveEvent(QMouseEvent* e)
{
    // A legato band is started by a command with no button held, so its moves count without one.
    // The other drags need the left button still down.
    if (m_drag.kind == DragKind::kLegato || (m_drag.kind != DragKind::kNone && (e->buttons() & Qt::LeftButton))) {
        OnMouseDrag(ClientPoint(*e));
        return;
    }
    MSJSuperView::mouseMoveEvent(e);
}

void CPellarkView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        OnLButtonUp(ClientPoint(*e));
        return;
    }
    MSJSuperView::mouseReleaseEvent(e);
}

void CPellarkView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        OnLButtonDblClk(ClientPoint(*e));
        return;
    }
    MSJSuperView::mouseDoubleClickEvent(e);
}

void CPellarkView::contextMenuEvent(QContextMenuEvent* e)
{
    OnContextMenu(CPoint(e->pos().x(), e->pos().y()), e->globalPos());
}

// Decides at the press what a drag will do, trying in turn a page block, an event and at last a
// plain selection band. Nothing in the score is moved here; OnLButtonUp does that from what m_drag
// has recorded.
void CPellarkView::OnLButtonDown(CPoint client)
{
    m_drag = Drag{};
    CPageDlg& settings = m_doc->m_settings.m_pageSettings;
    if (settings.m_proportionalShown) {
        // A click leaves the proportional layout for the editing layout.
        settings.m_proportionalShown = 0;
        // Without this the hit tests below could work on rectangles that belong to the
        // proportional layout.
        InvalidateLayout();
        viewport()->update();
    }
    if (!HasSection()) return;
    const CPoint p = DeviceToLogical(client);
    CSystemArray* section = m_doc->GetCurrentSection();
    try {
        SetStatus(4, QString::fromStdU16String(section->GetCurrentInstrumentLabel().str()));
    } catch (const std::exception&) {
        // A section without parts has no label to show.
    }
    // While the score plays the cursor follows the playback, not the mouse.
    if (!IsPlaying() && HitTestPage(*section, CurrentPageLayout(), p)) PlaceCaret();
    // A press drops the old selection even when it goes on to drag a block or an event.
    if (!m_tracker.IsRectEmpty()) {
        m_tracker = CRect();
        viewport()->update();
    }
    // Both ends start at the same point, so a release without movement gives a zero offset, which
    // the finishing code takes as a plain click.
    m_drag.from = m_drag.to = p;
    if (const PageBlock* block = CurrentPageLayout().BlockAt(p)) {
        m_drag.kind = DragKind::kBlock;
        // The PageBlock is copied, so the drag does not need the layout's own record at release.
        // The copy still points at the CTrackText in the document, which FinishBlockDrag changes.
        m_drag.block = *block;
        return;
    }
    // EventAt writes the kind of staff and the drawn rectangle straight into m_drag: MoveOffset
    // needs the first at release, DrawMouseFeedback the second while dragging.
    if (CMetaEvent* event = EventAt(p, nullptr, m_drag.which, &m_drag.eventRect)) {
        m_drag.kind = DragKind::kEvent;
        m_drag.event = event;
        return;
    }
    if (m_doubleClicked) {
        // The press that ends a double click draws no band.
        m_doubleClicked = false;
        viewport()->update();
        return;
    }
    m_drag.kind = DragKind::kBand;
}

// Records the pointer and asks for a repaint; the score stays as it is until the button comes up.
void CPellarkView::OnMouseDrag(CPoint client)
{
    if (m_drag.kind == DragKind::kNone) return;
    m_drag.to = DeviceToLogical(client);
    viewport()->update();
}

void CPellarkView::OnLButtonUp(CPoint client)
{
    // The drag is copied and cleared before it is finished, so a repaint during the finishing
    // calls draws no outline of a drag that is over.
    const Drag drag = m_drag;
    m_drag = Drag{};
    const CPoint to = DeviceToLogical(client);
    switch (drag.kind) {
    case DragKind::kBand: FinishBand(Normalised(drag.from, to)); break;
    case DragKind::kBlock:
        // A click on an instrument's name, not moving it, goes to its part.
        if (to == drag.from && drag.block.kind == PageBlock::kName)
            GoToLabel(drag.block);
        else
            FinishBlockDrag(drag.block, CSize(to.x - drag.from.x, to.y - drag.from.y));
        break;
    case DragKind::kLegato:
        // OnDynamicLegato turned tracking on. Turned off again, moves arrive only while a button
        // is held, as the other drags expect.
        viewport()->setMouseTracking(false);
        FinishLegato(drag.from, to);
        break;
    case DragKind::kEvent: {
        const CSize moved(to.x - drag.from.x, to.y - drag.from.y);
        // The comparison comes first, so a mere click does not reach MoveOffset. When MoveOffset
        // returns false, the document is neither marked as modified nor laid out again.
        if (to != drag.from && drag.event->location.MoveOffset(drag.which, moved, GetZoom(), logicalDpiX())) {
            m_doc->SetModifiedFlag(true);
            InvalidateLayout();
            m_doc->NotifyStateChanged();
        }
        break;
    }
    case DragKind::kNone: break;
    }
    viewport()->update();
}

// Turns the finished band into the selection kept in m_tracker. OnLButtonDown has emptied the
// tracker, so each early return here leaves no selection.
void CPellarkView::FinishBand(const CRect& band)
{
    const StaffLayout* staff = GetCurrentStave() ? CurrentStaffLayout() : nullptr;
    // A plain click ends here, since its band has no width and no height. A drag that runs exactly
    // level or upright is empty in the same way.
    if (!staff || band.IsRectEmpty()) return;
    CRect both;
    // A band that misses the current staff selects nothing.
    if (!both.IntersectRect(band, StaveRect(*staff))) return;
    m_tracker = band;
    // The raw band is stored first because GetSelectionRect takes no argument; its result then
    // replaces the band.
    m_tracker = GetSelectionRect();
    m_doc->NotifyStateChanged();
}

// Moves the block by changing its stored offset, then has the page laid out again. A drag that
// leaves the offset as it was does not mark the document as modified.
void CPellarkView::FinishBlockDrag(const PageBlock& dragged, CSize moved)
{
    CTrackText* block = dragged.block;
    if (!block || (moved.cx == 0 && moved.cy == 0)) return;
    if (dragged.kind == PageBlock::kSystemRichText) {
        // Held above the page's bottom limit, so the block stays printable.
        const int limit = m_sheet.textArea.bottom;
        // With the limit at 1000, a block ending at 960 and pulled down by 70 moves by 40. A block
        // that already ends at 1020 is pulled up by 20 even when the drag went sideways. The other
        // page edges set no limit here.
        if (dragged.rect.bottom + moved.cy > limit) moved.cy = limit - dragged.rect.bottom;
        // The limit may have used up the whole move, as when a block resting on it is pulled
        // straight down.
        if (moved.cx == 0 && moved.cy == 0) return;
    }
    // From where it was drawn: a heading never placed stands at a default offset.
    CPoint offset = dragged.DraggedOffset(dragged.offset, moved);
    // A rich-text block without a horizontal offset stays at its first place.
    if (dragged.kind == PageBlock::kSystemRichText && offset.x == 0) offset.x = 1;
    if (offset == block->m_offset) return;
    block->m_offset = offset;
    m_doc->SetModifiedFlag(true);
    InvalidateLayout();
    m_doc->NotifyStateChanged();
}

// Draws a dotted outline of the band or of the thing being dragged; other kinds of drag draw
// nothing here. The outline ignores the bottom limit of FinishBlockDrag, so a rich-text block can
// land higher than it showed.
void CPellarkView::DrawMouseFeedback(QPainter& painter) const
{
    CRect r;
    if (m_drag.kind == DragKind::kBand) {
        r = Normalised(m_drag.from, m_drag.to);
    } else if (m_drag.kind == DragKind::kEvent) {
        r = m_drag.eventRect;
        // The outline keeps its distance from the pointer: with its left edge at 100, a drag from
        // 110 to 130 shows it at 120.
        r.OffsetRect(m_drag.to.x - m_drag.from.x, m_drag.to.y - m_drag.from.y);
    } else if (m_drag.kind == DragKind::kBlock) {
        r = m_drag.block.rect;
        r.OffsetRect(m_drag.to.x - m_drag.from.x, m_drag.to.y - m_drag.from.y);
    } else {
        return;
    }
    const CRect d = LogicalToDevice(r);
    painter.save();
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(d.left, d.top, d.Width(), d.Height()));
    painter.restore();
}

// The editors are tried in order and the first to return true ends the search, so the view is
// centred on the point only when none of them took the click. The drag is cleared first, so the
// release that follows has nothing to finish.
void CPellarkView::OnLButtonDblClk(CPoint client)
{
    m_doubleClicked = true;
    m_drag = Drag{};
    if (!HasSection()) return;
    const CPoint p = DeviceToLogical(client);
    if (!EditSystemAt(p) && !EditEventAt(p) && !EditTextBlockAt(p)) CenterOnLogicalPoint(p);
    viewport()->update();
}

// Returns true when the click was used, even if the dialog was cancelled; otherwise the double
// click would go on to the other editors and the centring.
bool CPellarkView::EditSystemAt(CPoint logical)
{
    const PageBlock* hit = CurrentPageLayout().BlockAt(logical);
    if (hit && hit->kind == PageBlock::kSystemRichText) {
        // The rich text opens in its editor.
        CTrackText& block = *hit->block;
        // The edit is opened before the dialog can touch the block, and closed with whether
        // anything changed. Each path past BeginEdit has to reach EndEdit.
        m_doc->BeginEdit(true);
        const bool changed = CRichTextDlg::EditRichText(block, this) == 1;
        m_doc->EndEdit(changed);
        if (changed) {
            InvalidateLayout();
            m_doc->UpdateAllViews(nullptr, 0);
        }
        return true;
    }
    if (!hit || !hit->system || (hit->kind != PageBlock::kSystemText && hit->kind != PageBlock::kSystemPicture))
        return false;
    CSystemArray* section = m_doc->GetCurrentSection();
    // The layout gives a pointer, while GoToSystem needs an index. A system not found in the
    // current section leaves -1, and the click passes to the next editor.
    int index = -1;
    for (int i = 0; i < section->GetSize(); ++i)
        if (section->GetAt(i) == hit->system) index = i;
    if (index < 0) return false;
    // The system becomes current, then its options open.
    GoToSystem(index);
    m_doc->BeginEdit(true);
    const bool changed = EditSystemProperties(*section->GetAt(index));
    m_doc->EndEdit(changed);
    if (changed) section->NumberBars(0);
    return true;
}

// Finds the part by the address of its definition's name block, not by its text, so two parts with
// the same name are told apart. Returns false when nothing matches, leaving the caret where it
// was.
bool CPellarkView::GoToLabel(const PageBlock& label)
{
    CSystemArray* section = m_doc->GetCurrentSection();
    for (int i = 0; i < section->GetSize(); ++i) {
        CStaveArray* system = section->GetAt(i);
        if (!system || system != label.system) continue;
        for (int k = 0; k < system->GetSize(); ++k) {
            const CInstrument* part = system->GetAt(k);
            if (!part || !part->m_definition || &part->m_definition->m_nameBlock != label.block) continue;
            GoToSystem(i);
            // The part index counts within its system, so the system has to be made current first.
            SetCurrentPart(k);
            PlaceCaret();
            return true;
        }
    }
    return false;
}

// Starts a band that follows the pointer with no button held. The next left release ends it
// through OnLButtonUp, which calls FinishLegato.
void CPellarkView::OnDynamicLegato()
{
    const std::optional<CPoint> caret = CaretPoint();
    if (!caret || !m_doc->GetCurrentChord()) return;
    // The band starts at the caret: the pointer goes there.
    const CPoint d = LogicalToDevice(*caret);
    QCursor::setPos(viewport()->mapToGlobal(QPoint(d.x, d.y)));
    m_drag = Drag{};
    m_drag.kind = DragKind::kLegato;
    m_drag.from = m_drag.to = *caret;
    // Qt sends moves without a pressed button only to widgets that track the mouse.
    viewport()->setMouseTracking(true);
}

// Measures the band in steps and columns and packs them into the chord's legato event. All
// refusals come before BeginEdit, so no edit is left open.
void CPellarkView::FinishLegato(CPoint from, CPoint to)
{
    nChord* chord = m_doc->GetCurrentChord();
    const CClef* staff = GetCurrentStave();
    const StaffLayout* laid = staff ? CurrentStaffLayout() : nullptr;
    if (!chord || !laid) return;
    const int width = to.x - from.x;
    if (width < 0) {
        ::Beep(kBeepExclamation);
        return;
    }
    // Half a line spacing a step; a band no higher than a line is flat.
    const int v = std::max(1, laid->lineSpacing);
    // The lower bounds of 1 here and at the column width keep the divisions below from dividing by
    // zero in a tiny layout.
    const int step = std::max(1, v / 2);
    const int height = std::abs(to.y - from.y) <= v ? 0 : to.y - from.y;
    const int columns = width / std::max(1, laid->columnWidth);
    const int first = (from.y - laid->rect.top) / step;
    // With a spacing of 8 a step is 4. A band starting 16 below the staff's top and rising by 12
    // has first = 4 and last = 4 - 3 = 1; 45 wide over columns of 10 it spans 4 columns.
    const int last = first + height / step;
    m_doc->BeginEdit(true);
    // An existing legato is reused, so drawing a second band on the chord replaces its shape
    // instead of adding another event.
    CMetaEvent* legato = chord->events.FindType(MetaType::Legato);
    if (!legato) {
        legato = new CMetaEvent;
        legato->type = static_cast<BYTE>(MetaType::Legato);
        chord->events.Add(legato);
    }
    const bool tablature = staff->IsTablature();
    // A line on one height is curved: its placement's depth (value 2 on
    // tablature, value 3 on notation) is set.
    if (first == last) (tablature ? legato->value2 : legato->value3) = 1;
    // Each height takes four bits, the end above the start: last 1 and first 4 give 0x14. With 4
    // columns value1 becomes 0x1404 on notation and 0x140004 on tablature.
    const int heights = ((last & 15) << 4) | (first & 15);
    legato->value1 = (heights << (tablature ? 16 : 8)) | (columns & 255);
    m_doc->EndEdit(true);
    InvalidateLayout();
    m_doc->UpdateAllViews(nullptr, 0);
}

// Returns false when no editor is installed, so the double click still centres the view. A
// cancelled editor returns true, as the click was used.
bool CPellarkView::EditTextBlockAt(CPoint logical)
{
    const PageBlock* hit = CurrentPageLayout().BlockAt(logical);
    // The section's own blocks: its headings and its end text.
    if (!hit || (hit->kind != PageBlock::kHeading && hit->kind != PageBlock::kEndText)) return false;
    const auto& edit = InstalledDocumentDialogs().editTextBlock;
    if (!edit) return false;
    if (edit(this, *hit->block)) {
        m_doc->SetModifiedFlag(true);
        InvalidateLayout();
        m_doc->NotifyStateChanged();
    }
    return true;
}

// Searches the active voice of the current part in the current system, so events elsewhere on the
// page are not found. The first match in voice order wins where rectangles overlap. The value in
// which means something only when an event is returned.
CMetaEvent* CPellarkView::EventAt(CPoint logical, nChord** chord, int& which, CRect* drawn)
{
    CInstrument* part = GetCurrentPart();
    CClef* staff = GetCurrentStave();
    const CStaveArray* system = m_doc->GetCurrentSystem();
    if (!part || !staff || !system) return nullptr;
    which = staff->IsTablature() ? 1 : 0;
    const SystemLayout* laid = CurrentPageLayout().Find(system);
    const int index = system->m_currentPart;
    if (!laid || index < 0 || index >= static_cast<int>(laid->parts.size())) return nullptr;
    // Where the page drew the part's events on staves of the current staff's kind.
    std::unordered_map<const CMetaEvent*, CRect> places;
    for (const StaffLayout& s : laid->parts[static_cast<size_t>(index)].staves)
        if (s.tablature == (which != 0))
            for (const EventPlace& e : s.events) places[e.event] = e.rect;
    if (places.empty()) return nullptr;
    for (nChord* c : part->GetActiveVoice()) {
        if (!c) continue;
        // The layout's event pointers serve as keys only. The event returned comes from the chords
        // themselves, so an outdated pointer in the layout is not followed.
        for (CMetaEvent* e : c->events) {
            const auto at = places.find(e);
            if (e && at != places.end() && at->second.PtInRect(logical)) {
                if (chord) *chord = c;
                if (drawn) *drawn = at->second;
                return e;
            }
        }
    }
    return nullptr;
}

bool CPellarkView::EditEventAt(CPoint logical)
{
    nChord* chord = nullptr;
    int which = 0;
    CMetaEvent* event = EventAt(logical, &chord, which);
    if (!event) return false;
    // A link is followed, not edited. OpenHyperlink returns 1 on each path, so the double click
    // counts as used even if the link was refused.
    if (event->type == MetaType::Hyperlink) return OpenHyperlink(*event) != 0;
    if (event->Edit(which)) {
        // An editor that leaves the type at 255 asked for the event to go.
        if (event->type == 255)
            for (int i = 0; i < chord->events.GetSize(); ++i)
                if (chord->events.GetAt(i) == event) chord->events.DeleteAt(i);
        m_doc->SetModifiedFlag(true);
        InvalidateLayout();
        m_doc->NotifyStateChanged();
    }
    return true;
}

// The target is the text before the first bar character. Without one the target is empty, and an
// outside link then ends in the message.
int CPellarkView::OpenHyperlink(const CMetaEvent& link)
{
    const CString& text = link.text;
    const int bar = text.Find(u'|');
    const CString target = bar < 0 ? CString() : text.Left(bar);
    if (link.value3 == 0) {
        // The two numbers share value2: 0x0305 becomes GoToBar(3, 5).
        GoToBar(link.value2 >> 8, link.value2 & 0xFF);
    } else if (IsOpenableLink(target)) {
        Shell().Open(target);
    } else {
        // Links of other kinds could start programs: they are not followed.
        ShowMessage(CString("Cannot follow the link \"") + target + "\": only http, https and file links are opened.");
    }
    viewport()->update();
    return 1;
}

// Decides by scheme. A relative path without a colon has no scheme and passes; a drive path needs
// QDir to call it absolute, which depends on the platform; a mailto link has a longer scheme that
// is not in the list and is refused.
bool CPellarkView::IsOpenableLink(const CString& target)
{
    const QString t = ToQString(target).trimmed();
    if (t.isEmpty()) return false;
    const QUrl url(t, QUrl::StrictMode);
    const QString scheme = url.isValid() ? url.scheme().toLower() : QString();
    // A plain path is a file link; one letter before a colon is a drive.
    if (scheme.size() <= 1) return !t.contains(':') || QDir::isAbsolutePath(t);
    return scheme == "http" || scheme == "https" || scheme == "file";
}

std::string CPellarkView::ContextMenuAt(CPoint client)
{
    if (!HasSection()) return {};
    const CPoint p = DeviceToLogical(client);
    // The selection is tested first because it lies over the system, whose rectangle would
    // otherwise claim the point.
    if (!m_tracker.IsRectEmpty() && m_tracker.PtInRect(p)) return "selection";
    const CStaveArray* system = m_doc->GetCurrentSystem();
    const SystemLayout* laid = system ? CurrentPageLayout().Find(system) : nullptr;
    if (laid && laid->rect.PtInRect(p)) return "system";
    return {};
}

QMenu* CPellarkView::OnContextMenu(CPoint client, const QPoint& global)
{
    // popup returns at once, so the menu must outlive this call and is held in a member. The
    // returned pointer is borrowed and ends with the next call, which destroys the old menu first.
    m_contextMenu.reset();
    const std::string name = ContextMenuAt(client);
    if (name.empty() || !MenuFiller()) return nullptr;
    m_contextMenu = std::make_unique<QMenu>(this);
    m_contextMenu->setAccessibleName(name == "selection" ? "Selection" : "System");
    MenuFiller()(*m_contextMenu, name);
    m_contextMenu->popup(global);
    return m_contextMenu.get();
}

// Gives the first chord's index and a count. With no selection that is the one chord at the
// cursor, so a cursor at 7 gives {7, 1}; without a part or staff it is {0, 0}.
std::pair<int, int> CPellarkView::SelectedChords()
{
    CInstrument* part = GetCurrentPart();
    CClef* staff = GetCurrentStave();
    if (!part || !staff) return {0, 0};
    const CRect selected = GetSelectionRect();
    const StaffLayout* laid = CurrentStaffLayout();
    if (selected.IsRectEmpty() || !laid) return {static_cast<int>(staff->m_cursor.x), 1};
    return laid->ChordRange(selected, part->m_activeVoice);
}

void CPellarkView::OnCopy()
{
    CInstrument* part = GetCurrentPart();
    nChordArray* buffer = ChordBuffer();
    if (!part || !buffer) return;
    const auto [first, count] = SelectedChords();
    // The range was measured in the active voice, so it has to be copied from that same voice.
    buffer->CopyRange(part->GetActiveVoice(), first, count);
    m_doc->NotifyStateChanged();
}
