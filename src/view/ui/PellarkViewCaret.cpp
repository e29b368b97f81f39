// The caret on the edit cursor, the selection over chord columns, and the
// navigation between systems, pages and bars.
#include "view/pages/DocumentPages.h"
#include "view/ui/PellarkView.h"

#include "document/settings/InstrumentTemplates.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Prompt.h"
#include "framework/gdi/DC.h"
#include "framework/ui/QtStrings.h"
#include "framework/ui/UiPrompts.h"
#include "model/commands/CursorOperations.h"
#include "model/commands/NoteEntry.h"
#include "model/commands/SectionCommands.h"
#include "model/key/Key.h"
#include "view/draw/GraphicUtil.h"
#include "view/fonts/FontRecordDraw.h"
#include "view/ui/SectionListBoxes.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QTimerEvent>

#include <algorithm>

// Keeps the caret in step with the staff's cursor, and carries cursor and view across columns,
// bars, systems, pages and sections. The position proper is m_cursor in the current staff; the
// view derives its point on the page from it, so a change of cursor, part or system is followed by
// PlaceCaret and then EnsureCaretVisible. Keys go through OnKeyNavigation, which leaves a change
// of system to GoToSystem. The selection rectangle m_tracker is shared with the editing commands.
// GetCurrentPart and GetCurrentStave answer null when nothing is current, so callers test the
// pointer.
CInstrument* CPellarkView::GetCurrentPart() const
{
    try {
        if (m_doc->m_sections.IsEmpty()) return nullptr;
        CStaveArray* system = m_doc->GetCurrentSystem();
        return system && system->GetSize() > 0 ? m_doc->GetCurrentInstrument() : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The part is checked first, so a staff that is not null implies a part that is not null.
// CaretPoint and GetSelectionRect rely on this when they use GetCurrentPart() without testing it.
CClef* CPellarkView::GetCurrentStave() const
{
    try {
        return GetCurrentPart() ? m_doc->GetCurrentStave() : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Empty when there is no staff or no layout for it. The point is in logical units and has to pass
// through LogicalToDevice before it is compared with the client rectangle.
std::optional<CPoint> CPellarkView::CaretPoint() const
{
    const CClef* staff = GetCurrentStave();
    const StaffLayout* laid = staff ? CurrentStaffLayout() : nullptr;
    if (!laid) return std::nullopt;
    return laid->CaretPoint(staff->m_cursor, GetCurrentPart()->m_activeVoice);
}

void CPellarkView::PlaceCaret()
{
    // The caret moves: what the commands show may change with it.
    m_doc->NotifyStateChanged();
    CInstrument* part = GetCurrentPart();
    CClef* staff = GetCurrentStave();
    // The voice has to be settled before CaretPoint below, which reads m_activeVoice. With both
    // voices shown the low bit of m_voiceSelector picks it, otherwise the low bit of
    // m_voicesShown.
    if (part && staff)
        part->m_activeVoice =
            staff->m_voicesShown == CClef::voicesBoth ? (staff->m_voiceSelector & 1) : (staff->m_voicesShown & 1);
    const std::optional<CPoint> p = CaretPoint();
    if (!part || !staff || !p) {
        m_caretPlaced = false;
        viewport()->update();
        return;
    }
    m_caretLogical = *p;
    m_caretPlaced = true;
    // During playback the rhythm for typing, the page and the caret shape stay as they were; only
    // the caret's point and the label follow.
    if (!IsPlaying()) {
        if (nChord* chord = m_doc->GetCurrentChord(); chord && chord->IsOrdinary() && chord->rhythm != 0) {
            // Typing goes on with the duration of the chord last visited.
            m_rhythm = chord->rhythm & 7;
            // The rhythm holds the duration in bits 0 to 2 and the flag group in bits 4 to 7: 0x23
            // gives duration 3 and group 2.
            m_flagGroup = (chord->rhythm >> 4) & 15;
            SetStatus(2, QString::asprintf("%d-%d [%ld]", static_cast<int>(staff->m_cursor.x), chord->rhythm & 7,
                                           static_cast<long>(chord->DurationTicks())));
        }
        ActivatePage();
        if (m_doc->m_settings.m_pageSettings.m_proportionalShown)
            m_caretShape = kCaretProportional;
        else
            m_caretShape = staff->IsTablature() ? kCaretTablature : kCaretNotation;
        m_lastStaveKind = staff->IsTablature() ? kTablature : kNotation;
    }
    // The label names a note the caret came to; drawing the caret again
    // where it stands does not bring it back.
    const nNotes* note = FindNoteAtCursor(*part);
    const std::optional<CPoint> labelled = note && note->pitch != 0 ? p : std::nullopt;
    if (labelled && labelled != m_labelledCaret) ShowPitchLabel(LogicalToDevice(*p), note->pitch);
    // Emptied when the caret stands on no note, so that leaving a note and coming back to it shows
    // its label again.
    m_labelledCaret = labelled;
    // A repaint asked for while painting would bring on another one, and so on without end.
    if (!PaintingScope::Active()) viewport()->update();
}

// Scrolls sideways only and keeps the vertical position, which is the business of
// ScrollSystemIntoView. The test is made in device units, the scroll in logical ones.
void CPellarkView::EnsureCaretVisible()
{
    const std::optional<CPoint> p = CaretPoint();
    if (!p) return;
    const CRect client = ClientRect();
    const CPoint d = LogicalToDevice(*p);
    if (!client.PtInRect(d)) ScrollToPosition(CPoint(p->x, GetScrollPosition().y));
}

// When either edge of the system is out of view, its top is brought in with 100 logical units
// above it: a top at 1500 scrolls to 1400. A skipped system returns early and leaves
// m_scrollSystemIntoView as it was.
void CPellarkView::ScrollSystemIntoView()
{
    if (m_doc->m_sections.IsEmpty()) return;
    CStaveArray* system = nullptr;
    try {
        system = m_doc->GetCurrentSystem();
    } catch (const std::exception&) {
        return;
    }
    if (!system || system->m_skip) return;
    const CRect client = ClientRect();
    // Where the page shown draws it; nothing to scroll to when it does not.
    if (const SystemLayout* laid = CurrentPageLayout().Find(system))
        if (!client.PtInRect(LogicalToDevice(CPoint(0, laid->box.top))) ||
            !client.PtInRect(LogicalToDevice(CPoint(0, laid->box.bottom))))
            ScrollToPosition(CPoint(0, laid->box.top - 100));
    m_scrollSystemIntoView = 0;
    PlaceCaret();
}

// Returns the page shown afterwards. The index of the current system changes nothing, not even the
// caret. That comparison comes before the clamp, so -1 asked for in the first system is not
// stopped by it and selects system 0 again.
int CPellarkView::GoToSystem(int index)
{
    if (m_doc->m_sections.IsEmpty()) return m_currentPage;
    CSystemArray* section = m_doc->GetCurrentSection();
    if (index == section->m_currentSystem || section->GetSize() == 0) return m_currentPage;
    const int page = m_doc->SelectSystem(std::max(index, 0));
    // The old scroll position belongs to the page left. The view goes to the top of the new one
    // before ScrollSystemIntoView judges what is visible.
    if (page != m_currentPage) {
        m_currentPage = page;
        m_scrollSystemIntoView = 1;
        ScrollToPosition(CPoint(0, 0));
    }
    ScrollSystemIntoView();
    viewport()->update();
    // Sent without Ctrl, so that only the cursor moves; with Ctrl it would step the note as well.
    OnKeyNavigation(Qt::Key_Up, Qt::NoModifier);
    EnsureCaretVisible();
    return m_currentPage;
}

void CPellarkView::SetCurrentPart(int index)
{
    CStaveArray* system = nullptr;
    try {
        system = m_doc->m_sections.IsEmpty() ? nullptr : m_doc->GetCurrentSystem();
    } catch (const std::exception&) {
        system = nullptr;
    }
    // An index outside the system is ignored, which keeps m_currentPart usable as an index.
    if (!system || index < 0 || index >= system->GetSize()) return;
    system->m_currentPart = index;
    PlaceCaret();
    EnsureCaretVisible();
}

// More than a query: m_tracker is cleared when nothing is selected, and also when there is no
// staff. An empty result whose top and bottom differ leaves it alone.
CRect CPellarkView::GetSelectionRect()
{
    const StaffLayout* laid = GetCurrentStave() ? CurrentStaffLayout() : nullptr;
    const CRect selected = laid ? laid->SelectionRect(m_tracker, GetCurrentPart()->m_activeVoice) : CRect();
    // A drag too narrow to select anything is forgotten.
    if (selected.IsRectEmpty() && selected.top == selected.bottom) m_tracker = CRect();
    return selected;
}

void CPellarkView::DrawSelection(CDC& dc, bool recompute)
{
    if (IsPlaying() || dc.IsPrinting()) return;
    // The tracker itself takes the rectangle the layout gives, so the frame drawn and the commands
    // that read m_tracker later work from the same extent.
    if (recompute) m_tracker = GetSelectionRect();
    if (m_tracker.IsRectEmpty()) return;
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    const CPen old = dc.SelectObject(pen);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(m_tracker);
    dc.SelectObject(old);
}

// Moves only the column, so callers place the caret afterwards. The bar is looked up in the first
// voice whichever voice is active. Without a part or staff the result is -1 and no cursor is
// touched.
int CPellarkView::SetCursorToBar(int bar)
{
    CInstrument* part = GetCurrentPart();
    CClef* staff = GetCurrentStave();
    if (!part || !staff) return -1;
    staff->m_cursor.x = part->m_voice1.FindNthBarChord(bar);
    return staff->m_cursor.x;
}

namespace {

// Where bar (counted from 1 over the section) lies: the system, or the
// number of systems when the bar lies past the end, and the bar-line index
// inside it.
struct BarPlace {
    int system;
    int bar;
};

// With systems of 4, 4 and 4 bars, bar 6 stops at the second system, where the sum reaches 8, and
// gives {1, 2}. Bar 4 only equals the first sum, so it goes on to the second system and gives {1,
// 0}. Bar 13 runs through all three and gives {3, 1}.
BarPlace LocateBar(CSystemArray& section, int bar)
{
    CDWordArray counts;
    section.GetSystemBarCounts(counts);
    int i = 0, sum = 0;
    for (; i < counts.GetSize(); ++i) {
        sum += static_cast<int>(counts.GetAt(i));
        if (sum > bar) break;
    }
    const bool inside = i < counts.GetSize();
    if (!inside) i = section.GetSize();
    // The sum already includes the system found, so its count is added back to leave the bars
    // before it.
    int k = inside ? bar - sum + static_cast<int>(counts.GetAt(i)) : bar - sum;
    // The first system is reached with nothing subtracted, so its index is brought down by one:
    // bar 1 gives 0 and bar 3 gives 2.
    if (i == 0) --k;
    return {i, k};
}

} // namespace

int CPellarkView::FindBar()
{
    CSystemArray* section = m_doc->GetCurrentSection();
    CDWordArray counts;
    const int total = section->GetSystemBarCounts(counts);
    int bar = 1;
    // The upper limit is kept at 1 or more, so a section without bars still gives the prompt a
    // valid range. Cancelling moves nothing.
    if (!UiPrompts().GetNumber(this, "Find bar number:", 1, std::max(total, 1), bar)) return m_currentPage;
    const BarPlace place = LocateBar(*section, bar);
    const int page = GoToSystem(place.system);
    // Comes after GoToSystem because it works on whichever part is current by then.
    SetCursorToBar(place.bar);
    PlaceCaret();
    EnsureCaretVisible();
    return page;
}

// Both numbers count from 1, while list rows and section indexes count from 0. The row is set a
// second time from m_current, so that the list shows the section that really became current.
void CPellarkView::GoToBar(int bar, int section)
{
    SelectSectionListRow(section - 1);
    if (section < 1 || section > m_doc->m_sections.GetSize()) return;
    SelectSection(section - 1);
    SelectSectionListRow(m_doc->m_sections.m_current);
    CSystemArray* s = m_doc->GetCurrentSection();
    const BarPlace place = LocateBar(*s, bar);
    GoToSystem(place.system);
    // The bar is then sought in the first staff of the first part, whatever was current before.
    // For a bar past the end the current part and staff are kept.
    if (place.system < s->GetSize()) {
        s->m_currentSystem = place.system;
        CStaveArray* system = s->GetAt(place.system);
        if (system && system->GetSize() > 0) {
            system->m_currentPart = 0;
            CInstrument* part = system->GetAt(0);
            if (part && part->GetSize() > 0) part->m_currentStaff = 0;
        }
    }
    SetCursorToBar(place.bar);
    PlaceCaret();
    EnsureCaretVisible();
}

void CPellarkView::OnSectionSelected()
{
    QListWidget* list = SectionListBox();
    const int index = list ? list->currentRow() : -1;
    StopPlayback();
    if (index != -1) m_doc->SetCurrentSection(index);
    // The rectangle holds coordinates from the section left and would mark unrelated chords in the
    // new one.
    m_tracker = CRect();
    // Read back from the document, so the list agrees with it even when no row was chosen.
    SelectSectionListRow(m_doc->m_sections.IsEmpty() ? -1 : m_doc->m_sections.m_current);
    m_currentPage = 0;
}

void CPellarkView::OnFacsimileSelected()
{
    QListWidget* list = FacsimileListBox();
    const int index = list ? list->currentRow() : -1;
    if (index >= 0) {
        OpenSectionFacsimile(*m_doc, index);
        return;
    }
    // None chosen: a new picture for the section's links, shown at once.
    const CString path = GraphicUtil::BrowseImageFile();
    if (path.IsEmpty()) return;
    m_doc->AddFacsimileEntry(path);
    RefillFacsimileList(*m_doc);
    OpenFacsimile(*m_doc, path);
}

void CPellarkView::ShowPitchLabel(CPoint devicePoint, int pitch)
{
    int alteration = 0;
    QString text(QChar(CKey::GetNoteLetter(pitch, alteration)));
    if (alteration < 0)
        text += 'b';
    else if (alteration > 0)
        text += '#';
    const CPoint p = DeviceToLogical(devicePoint);
    // The old label goes first: once m_highlightRect is overwritten, the area it covered can no
    // longer be worked out.
    if (m_highlightShown) EraseHighlight();
    m_highlightText = text;
    // The box grows with the zoom: 36 by 18 at 100, 54 by 27 at 150. At zoom 5 the integer
    // division would give a height of 0, which the floor of 10 prevents.
    const int zoom = std::max(GetZoom(), 10);
    m_highlightRect = CRect(p.x - 10, p.y + 5, p.x - 10 + 36 * zoom / 100, p.y + 5 + 18 * zoom / 100);
    m_highlightShown = true;
    const CRect d = LogicalToDevice(m_highlightRect);
    viewport()->update(QRect(d.left, d.top, d.Width() + 1, d.Height() + 1));
    m_highlightTimer.start(kHighlightMs, this);
}

void CPellarkView::EraseHighlight()
{
    m_highlightTimer.stop();
    if (!m_highlightShown) return;
    const CRect d = LogicalToDevice(m_highlightRect);
    viewport()->update(QRect(d.left, d.top, d.Width() + 1, d.Height() + 1));
    m_highlightRect = CRect();
    m_highlightShown = false;
}

void CPellarkView::DrawHighlight(CDC& dc)
{
    if (!m_highlightShown || dc.IsPrinting()) return;
    dfLogFont& font = m_doc->m_settings.m_pageSettings.GetDocumentFontSlot(CPageDlg::kSmallFont);
    DrawTextInFrame(font, dc, ToCString(m_highlightText), m_highlightRect, RGB(255, 255, 224),
                    static_cast<float>(GetZoom()) / 100.0f);
}

// A timer of this kind goes on firing until it is stopped, which EraseHighlight does for its own.
// Timers that are neither of the two go to the base class.
void CPellarkView::timerEvent(QTimerEvent* e)
{
    if (e->timerId() == m_highlightTimer.timerId()) {
        EraseHighlight();
        return;
    }
    if (e->timerId() == m_echoTimer.timerId()) {
        CloseEcho();
        return;
    }
    MSJSuperView::timerEvent(e);
}

bool CPellarkView::MoveCursor(CClef& staff, int direction)
{
    // A notation staff's cursor may rise twelve steps above the staff.
    return staff.MoveCursor(direction, staff.IsTablature() ? 0 : -12) != 0;
}

// True means the key was used up, even if nothing moved, as when there is no staff. False goes
// back for keys not handled here and for a document without sections.
bool CPellarkView::OnKeyNavigation(int key, Qt::KeyboardModifiers mods)
{
    if (m_doc->m_sections.IsEmpty()) return false;
    CSystemArray* section = m_doc->GetCurrentSection();
    CInstrument* part = GetCurrentPart();
    CClef* staff = GetCurrentStave();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        if (!part || !staff) return true;
        const bool backwards = key == Qt::Key_Backtab || (mods & Qt::ShiftModifier);
        const int before = staff->m_cursor.x;
        MoveCursorByBar(*part, backwards);
        const nChordArray& voice = part->GetActiveVoice();
        const int now = staff->m_cursor.x;
        const bool onBar = now >= 0 && now < voice.GetSize() && voice.GetAt(now) && voice.GetAt(now)->IsBarLine();
        // Backwards, a negative column means the bars ran out. Forwards, the cursor must stand on
        // a bar line no earlier than where it began; anything else counts as the end of the
        // system.
        if (backwards ? now < 0 : !(onBar && now >= before)) {
            // No further bar in this system: the cursor goes on in the next
            // (or, backwards, the previous) one.
            staff->m_cursor.x = std::max(now, 0);
            GoToSystem(section->m_currentSystem + (backwards ? -1 : 1));
            return true;
        }
        // Past the bar line, on the first slot of the bar.
        return OnKeyNavigation(Qt::Key_Right, Qt::NoModifier);
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        GoToSystem(mods == Qt::ShiftModifier ? section->m_currentSystem - 1 : section->m_currentSystem + 1);
        return true;
    }
    const bool ctrl = mods & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (!staff) return true;
        if (ctrl) {
            m_doc->DeleteChordAtCursor();
        } else {
            m_doc->RemoveNoteAtCursor();
            EchoChord(m_doc->GetCurrentChord());
        }
        EnsureCaretVisible();
        return true;
    case Qt::Key_Insert:
        if (!staff) return true;
        m_doc->InsertChordAtCursor(nullptr);
        EnsureCaretVisible();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (staff && ctrl) {
            // Only drops a selection narrower than half a column.
            GetSelectionRect();
            EchoChord(m_doc->StepNoteAtCursor(key == Qt::Key_Up ? 1 : -1));
        }
        // Leaves only this switch: after Ctrl+Up has stepped the note, the cursor itself still
        // goes up below.
        break;
    default: break;
    }
    int direction = -1;
    switch (key) {
    case Qt::Key_Space: direction = CClef::kCursorNext; break;
    case Qt::Key_End: direction = CClef::kCursorEnd; break;
    case Qt::Key_Home: direction = CClef::kCursorHome; break;
    case Qt::Key_Left: direction = CClef::kCursorLeft; break;
    case Qt::Key_Up: direction = CClef::kCursorUp; break;
    case Qt::Key_Right: direction = CClef::kCursorRight; break;
    case Qt::Key_Down: direction = CClef::kCursorDown; break;
    default: return false;
    }
    if (!staff) return true;
    const int from = staff->m_cursor.x;
    const bool moved = MoveCursor(*staff, direction);
    if (moved) PlaceCaret();
    // Called even when the cursor could not move, since Left or Right without Shift has to end the
    // running selection.
    if (key == Qt::Key_Left || key == Qt::Key_Right) ExtendSelection(from, (mods & Qt::ShiftModifier) != 0);
    EnsureCaretVisible();
    if (moved && (direction == CClef::kCursorNext || direction == CClef::kCursorLeft)) {
        // Space and Left pass over bar lines and special events; Space also
        // over empty places before the last used column.
        const nChord* chord = m_doc->GetCurrentChord();
        // Each pass moves the cursor before it gets here, so the recursion ends at a chord of
        // notes or when no move is possible. With 8 columns, Space passes an empty column 5 but
        // stops at an empty column 7.
        const bool skip = (chord && !chord->IsOrdinary()) ||
                          (!chord && (direction == CClef::kCursorLeft || staff->m_cursor.x < staff->m_columnCount - 1));
        if (skip) return OnKeyNavigation(key, mods);
    }
    return true;
}

namespace {

// A copy of entry index of the instrument database; null with the message
// when it has none there or it cannot be used (no staff).
std::unique_ptr<CInstrumentDlg> InstrumentTemplate(const QString& database, int index)
{
    CInstrumentTemplates templates;
    templates.Load(database.toUtf8().toStdString());
    const CInstrumentDlg* found = index >= 0 ? templates.GetAt(index) : nullptr;
    auto copy = std::make_unique<CInstrumentDlg>();
    try {
        // A missing entry is thrown into the handler below, so that it gives the same message as
        // one that fails to copy.
        if (!found) throw CInvalidArgException();
        copy->CopyFrom(*found);
    } catch (const std::exception&) {
        ShowMessage(CString("Invalid instrument selection"));
        return nullptr;
    }
    return copy;
}

} // namespace

bool CPellarkView::ApplyInstrumentTemplate(int index, const QString& database, bool ask)
{
    CSystemArray* section = m_doc->m_sections.IsEmpty() ? nullptr : m_doc->GetCurrentSection();
    if (!section || index < 0) return false;
    std::unique_ptr<CInstrumentDlg> chosen = InstrumentTemplate(database, index);
    if (!chosen) return false;
    if (ask && ShowMessage(CString("Replace current instrument definition?"), CString(), kPromptYesNo) != kAnswerYes)
        return false;
    const int part = section->GetCurrentPartIndex();
    CInstrumentDlg* definition = section->GetDefinition(part);
    if (!definition) return false;
    // The undo step opens after the last check that can refuse, so each BeginEdit here meets its
    // EndEdit.
    m_doc->BeginEdit(true);
    definition->CopyFrom(*chosen);
    ApplyInstrumentDefinition(*section, *definition, part);
    m_doc->EndEdit(true);
    m_doc->UpdateAllViews(nullptr);
    return true;
}

bool CPellarkView::AddInstrumentTemplate(int index, const QString& database)
{
    CSystemArray* section = m_doc->m_sections.IsEmpty() ? nullptr : m_doc->GetCurrentSection();
    if (!section) return false;
    std::unique_ptr<CInstrumentDlg> chosen = InstrumentTemplate(database, index);
    if (!chosen) return false;
    m_doc->BeginEdit(true);
    // After release() this function no longer deletes the new definition; it is handed over to the
    // section.
    AddInstrumentToSection(*section, chosen.release());
    m_doc->EndEdit(true);
    m_doc->UpdateAllViews(nullptr);
    return true;
}
