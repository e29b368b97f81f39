// The editing commands of the view over a selection or the cursor: the
// chord clipboard, flag values and groups, bourdons, pedals, the links and
// signs of the note under the caret, systems, linear mode and the active
// voice. Each gathers what the view knows and hands it to the document.
#include "view/ui/PellarkView.h"

#include "document/ui/DocumentDialogs.h"
#include "framework/core/Prompt.h"
#include "framework/ui/CommandIds.h"
#include "model/chords/NoteLinks.h"
#include "model/commands/SectionCommands.h"
#include "model/ui/FontChooser.h"

#include <algorithm>

namespace {

// Carries out the editing commands on the selected chords, the chord or note at the cursor, or the
// systems around it. RegisterSelectionCommands ties command ids to handlers and, where needed, to
// tests that enable or tick them. A handler typically checks for a staff, takes the range from
// SelectedChords or the note from GetCaretNote, passes the change to the document and places the
// caret again. The selection lives in m_tracker, while m_flagGroup and m_bourdonFret keep a choice
// from one command to the next. The slur dialog is installed from outside through SetSlurDialog.
CPellarkView::SlurDialog& SlurDialogHook()
{
    static CPellarkView::SlurDialog dialog;
    return dialog;
}

// Cut needs a selection at least this wide (logical units).
constexpr int kNarrowestCut = 11;

} // namespace

// The anchor and the cursor are edges between which the columns lie, with the higher one left out.
// Shift+Right from column 3 to 4 selects column 3, and again to 5 selects 3 and 4. Going back to 3
// selects nothing. Without Shift only the anchor is dropped; m_tracker stays as it is.
void CPellarkView::ExtendSelection(int from, bool shift)
{
    if (!shift) {
        m_selectionAnchor = -1;
        return;
    }
    const CClef* staff = GetCurrentStave();
    const StaffLayout* laid = staff ? CurrentStaffLayout() : nullptr;
    if (!laid) return;
    // A tracker emptied in the meantime, by a cut for example, makes the old anchor stale, so the
    // selection starts again from the column just left.
    if (m_selectionAnchor < 0 || m_tracker.IsRectEmpty()) m_selectionAnchor = from;
    const int lo = std::min<int>(m_selectionAnchor, staff->m_cursor.x);
    const int hi = std::max<int>(m_selectionAnchor, staff->m_cursor.x);
    if (hi <= lo) {
        m_tracker = CRect();
    } else {
        const int voice = GetCurrentPart()->m_activeVoice, third = laid->columnWidth / 3;
        // The frame reaches a third of a column beyond the outer chords: with columns 30 wide, 10
        // units on each side.
        m_tracker = CRect(laid->CellX(lo, voice) - third, laid->rect.top, laid->CellX(hi - 1, voice) + third,
                          laid->rect.bottom);
    }
    viewport()->update();
    m_doc->NotifyStateChanged();
}

bool CPellarkView::OnCutChords()
{
    nChordArray* buffer = GetChordBuffer();
    if (!GetCurrentStave() || !buffer) return false;
    // Taken before m_tracker is cleared, since the range comes from the selection. The tracker is
    // cleared even if nothing was cut.
    const auto [first, count] = SelectedChords();
    const bool cut = m_doc->CutChords(first, count, *buffer) != 0;
    m_tracker = CRect();
    PlaceCaret();
    return cut;
}

bool CPellarkView::CanCutChords() const
{
    // The cast is needed because GetSelectionRect may clear m_tracker. Asking whether Cut is
    // possible can therefore drop a drag that selects nothing, though not during playback, when it
    // is not called.
    auto* self = const_cast<CPellarkView*>(this);
    return !IsPlaying() && GetCurrentStave() && self->GetSelectionRect().Width() >= kNarrowestCut;
}

bool CPellarkView::HasStaveFor(int) const
{
    return !IsPlaying() && GetCurrentStave();
}

bool CPellarkView::HasTablatureStaveFor(int) const
{
    return HasTablatureStave();
}

bool CPellarkView::HasCaretNoteFor(int) const
{
    return HasCaretNote();
}

bool CPellarkView::IsTiedNote(int id) const
{
    const nNotes* note = const_cast<CPellarkView*>(this)->GetCaretNote();
    // The whole word is compared, so a tie combined with other link bits is not ticked.
    return note && note->links == (id == cmd::kTiedNote ? notelinks::kTie : notelinks::kTieAbove);
}

bool CPellarkView::OnPasteChords()
{
    const nChordArray* buffer = GetChordBuffer();
    if (!GetCurrentStave() || !buffer) return false;
    const bool pasted = m_doc->PasteChords(*buffer) != 0;
    PlaceCaret();
    return pasted;
}

// Tests the buffer for content as well as existence, so an empty clipboard disables Paste.
bool CPellarkView::CanPasteChords() const
{
    const nChordArray* buffer = GetChordBuffer();
    return !IsPlaying() && GetCurrentStave() && buffer && !buffer->IsEmpty();
}

bool CPellarkView::OnFlagValues(int id)
{
    if (!GetCurrentStave()) return false;
    // Without a selection the whole part, after asking.
    const bool selection = !GetSelectionRect().IsRectEmpty();
    const auto [first, count] = selection ? SelectedChords() : std::pair<int, int>(0, 0);
    return m_doc->ShiftFlagValues(id == cmd::kDivideFlags ? 1 : 0, first, count) != 0;
}

bool CPellarkView::OnFlagGroup(int id)
{
    // Remembered before the staff is checked, so the choice holds for later typing even when there
    // is nothing to change now. Apart from the triplet command, the group is the distance from
    // kBinaryFlags: the id three after it gives group 3.
    m_flagGroup = id == cmd::kTripletFlags ? 0 : id - cmd::kBinaryFlags;
    if (!GetCurrentStave()) return false;
    const auto [first, count] = SelectedChords();
    m_doc->SetSelectionRhythm(-1, m_flagGroup, first, count);
    setFocus();
    return true;
}

bool CPellarkView::IsCaretFlagGroup(int id) const
{
    // The item of the chord at the caret's flag group.
    const nChord* c = GetCurrentStave() ? m_doc->GetCurrentChord() : nullptr;
    // A rhythm of 0 ticks no item. Otherwise bits 4 to 7 are turned back into an id, so 0x32 ticks
    // the item three after kBinaryFlags.
    return c && c->IsOrdinary() && c->rhythm != 0 && ((c->rhythm >> 4) & 15) + cmd::kBinaryFlags == id;
}

// The staff is tested before the document is asked for a chord. OnDeletePedalEvents calls this
// again and may then use the chord without a null test.
bool CPellarkView::HasCursorChordOfNotes() const
{
    const nChord* c = !IsPlaying() && GetCurrentStave() ? m_doc->GetCurrentChord() : nullptr;
    return c && c->IsOrdinary();
}

bool CPellarkView::OnDeletePedalEvents()
{
    if (!HasCursorChordOfNotes()) return false;
    // When no pedal event was there to remove, the document is not marked as modified.
    if (m_doc->GetCurrentChord()->events.RemoveType(MetaType::Pedal) == 0) return false;
    m_doc->SetModifiedAndUpdate(2);
    return true;
}

bool CPellarkView::HasCursorChordEvents() const
{
    const nChord* c = !IsPlaying() && GetCurrentStave() ? m_doc->GetCurrentChord() : nullptr;
    return c && !c->events.IsEmpty();
}

bool CPellarkView::OnDeleteChordEvents()
{
    if (!HasCursorChordEvents()) return false;
    m_doc->GetCurrentChord()->events.DeleteAll();
    InvalidateLayout();
    viewport()->update();
    return true;
}

bool CPellarkView::HasTablatureStave() const
{
    const CClef* staff = GetCurrentStave();
    return !IsPlaying() && staff && staff->IsTablature();
}

bool CPellarkView::OnBourdon(int id)
{
    if (!HasTablatureStave()) return false;
    // The stored fret 0, 1 or 2 becomes the letter a, b or c.
    const char fret = static_cast<char>('a' + m_bourdonFret);
    const nChord* chord = m_doc->SetBourdonNote(id - cmd::kFirstBourdon, RhythmByte(), fret, m_overwrite != 0);
    if (chord) EchoChord(chord);
    setFocus();
    PlaceCaret();
    return chord != nullptr;
}

// Either command turns off a fret that is set, and sets its own only from 0. From 0 the first-fret
// command gives 1 and the second-fret command 2; with 1 set, the second-fret command gives 0.
void CPellarkView::OnBourdonFret(int id)
{
    if (id == cmd::kBourdonFirstFret)
        m_bourdonFret = m_bourdonFret == 0 ? 1 : 0;
    else
        m_bourdonFret = m_bourdonFret > 0 ? 0 : 2;
    m_doc->NotifyStateChanged();
}

bool CPellarkView::IsBourdonFret(int id) const
{
    return m_bourdonFret == (id == cmd::kBourdonFirstFret ? 1 : 2);
}

bool CPellarkView::OnPedal(int id)
{
    // The test runs first, so AddPedal is not reached for a pedal the instrument lacks.
    return CanAddPedal(id) && m_doc->AddPedal(id - cmd::kFirstPedal) != 0;
}

bool CPellarkView::CanAddPedal(int id) const
{
    if (IsPlaying() || !GetCurrentStave()) return false;
    const nChord* chord = m_doc->GetCurrentChord();
    const CInstrument* part = GetCurrentPart();
    if (!chord || !part || !part->m_definition) return false;
    const CPedalArray& pedals = part->m_definition->m_pedals;
    // The registered range starts at kFirstPedal, so the index is not negative; only the upper end
    // needs checking. An instrument may have fewer pedals than there are commands.
    const int index = id - cmd::kFirstPedal;
    // A pedal the instrument leaves without half steps retunes nothing.
    return index < pedals.GetSize() && pedals.GetAt(index) && pedals.GetAt(index)->m_halfSteps != 0;
}

bool CPellarkView::HasCaretNote() const
{
    return !IsPlaying() && const_cast<CPellarkView*>(this)->GetCaretNote() != nullptr;
}

bool CPellarkView::IsOrnamentChecked(int id) const
{
    // Indexed by the distance of the id from kFirstOrnament, so the order of the table has to
    // follow the order of the ids. An id outside the table is simply not ticked.
    static constexpr BYTE kCodes[] = {1,  65, 5,  69, 36, 100, 6,  70, 2,  66, 7,  71, 38, 102, 4,  68,
                                      33, 97, 34, 98, 22, 17,  18, 23, 24, 27, 87, 88, 81, 28,  92, 91};
    const nNotes* note = const_cast<CPellarkView*>(this)->GetCaretNote();
    const int i = id - cmd::kFirstOrnament;
    return note && i >= 0 && i < static_cast<int>(std::size(kCodes)) && note->ornament == kCodes[i];
}

bool CPellarkView::OnNoteLinkCommand(int id)
{
    using namespace notelinks;
    if (!GetCaretNote()) {
        // A tie asked for where no note stands types one first (its own
        // undo step, as typed); it is not tied.
        if (id == cmd::kTiedNote && GetCurrentStave()) OnChar(u'a');
        Beep();
        return false;
    }
    // Sorted before the link is changed. ChangeCaretNote looks for the note afterwards, so no
    // pointer from before the sort is used.
    if (id == cmd::kDetachedNotes || id == cmd::kReverseSlash)
        if (nChord* chord = m_doc->GetCurrentChord()) chord->notes.SortByCourse();
    if (id == cmd::kConfigureSlur) return ConfigureSlur();
    // Works on a copy of the links word and returns the new one; an id it does not know returns
    // the word unchanged. The switch comes before the ranges, so an id named there is not caught
    // by them.
    const auto change = [id](WORD w) -> WORD {
        switch (id) {
        case cmd::kDeleteSlur: return 0;
        // The upper byte is kept and the lower one replaced: 0x1283 becomes 0x1240 here, and
        // 0x1280 for kSlurAbove.
        case cmd::kOneStepSlur: return static_cast<WORD>((w & 0xFF00) | 0x40);
        // The limits 0 and 7 keep the step of one from carrying into the bits next to the length.
        case cmd::kIncreaseSlurStep: return Length(w) < 7 ? static_cast<WORD>(w + 1) : w;
        case cmd::kDecreaseSlurStep: return Length(w) > 0 ? static_cast<WORD>(w - 1) : w;
        case cmd::kSlurStepDown: StepHeight(w, true); return w;
        case cmd::kSlurStepUp: StepHeight(w, false); return w;
        case cmd::kToggleLinkPosition: return static_cast<WORD>(w ^ kPositionFlag);
        case cmd::kSlurAbove: return static_cast<WORD>((w & 0xFF00) | 0x80);
        // A kind already set is passed on as it is; without one, kind 7 is used.
        case cmd::kStraightLine: return WithKind(w, Kind(w) != 0 ? Kind(w) : 7);
        case cmd::kMelodyNote: return static_cast<WORD>(w ^ kMelody);
        case cmd::kTiedNote: return ToggledTie(w, false);
        case cmd::kTiedNoteAbove: return ToggledTie(w, true);
        default: break;
        }
        // These ranges turn ids into numbers by distance: kPullOff is kind 1, kSquareBrackets kind
        // 9 and kOffsetNoteLeft sign 1. Ids inserted or reordered within a range would shift the
        // numbers stored in the notes.
        if (id >= cmd::kPullOff && id <= cmd::kShake) return WithKind(w, id - cmd::kPullOff + 1);
        if (id >= cmd::kSquareBrackets && id <= cmd::kTransparentNote)
            return WithKind(w, id - cmd::kSquareBrackets + 9);
        if (id >= cmd::kOffsetNoteLeft && id <= cmd::kLongVerticalDash)
            return WithSign(w, id - cmd::kOffsetNoteLeft + 1);
        return w;
    };
    const bool changed = ChangeCaretNote([&](nNotes& note) { note.links = change(note.links); });
    setFocus();
    PlaceCaret();
    return changed;
}

// The dialog is held once for all views, and a later call replaces it. With an empty one
// ConfigureSlur does nothing and returns false.
void CPellarkView::SetSlurDialog(SlurDialog dialog)
{
    SlurDialogHook() = std::move(dialog);
}

bool CPellarkView::ConfigureSlur()
{
    using namespace notelinks;
    const nNotes* note = GetCaretNote();
    if (!note || !SlurDialogHook()) return false;
    const WORD w = note->links;
    // The dialog counts the length from 1, the links word from 0, so stored lengths 0 to 7 are
    // shown as 1 to 8.
    SlurSettings settings{Length(w) + 1, Height(w), (w & kPositionFlag) != 0, Kind(w), (w & 0x40) != 0};
    if (!SlurDialogHook()(settings)) return false; // Cancel: nothing changes
    // The note is looked up again after the dialog instead of using the pointer from before it.
    ChangeCaretNote([&](nNotes& n) {
        n.links = FromSlurSettings(settings.length, settings.height, settings.position, settings.kind);
    });
    setFocus();
    PlaceCaret();
    return true;
}

// The order matters: GetCurrentSection is asked for only once the document is known to have
// sections.
bool CPellarkView::HasSystems() const
{
    return !IsPlaying() && !m_doc->m_sections.IsEmpty() && m_doc->GetCurrentSection() &&
           !m_doc->GetCurrentSection()->IsEmpty();
}

bool CPellarkView::OnInsertSystem(int id)
{
    CSystemArray* section = m_doc->m_sections.IsEmpty() ? nullptr : m_doc->GetCurrentSection();
    if (!section) return false;
    // 2 puts the new system after the current one, 1 before it. Only a section is required, not a
    // system already in it.
    section->AddSystem(id == cmd::kInsertSystemAfter ? 2 : 1);
    section->Update(false);
    m_doc->UpdateAllViews(nullptr, 0);
    return true;
}

bool CPellarkView::OnDeleteSystem()
{
    if (!HasSystems()) return false;
    DeleteSystem(*m_doc->GetCurrentSection());
    m_doc->GetCurrentSection()->Update(false);
    m_doc->UpdateAllViews(nullptr, 0);
    // The system the caret stood in is gone, so its point has to be worked out anew.
    PlaceCaret();
    return true;
}

void CPellarkView::OnLinearMode()
{
    if (m_doc->m_sections.IsEmpty()) return;
    // A page number from the old layout need not exist in the new one, so the view goes back to
    // the first page. The scroll sizes are updated after the reflow, because they depend on it.
    m_currentPage = 0;
    m_doc->ReflowForLinearMode();
    UpdateScrollSizes();
    viewport()->update();
    PlaceCaret();
}

bool CPellarkView::IsLinearMode() const
{
    return m_doc->m_settings.m_linearMode != 0;
}

void CPellarkView::OnAutoAdvanceToNextSystem()
{
    m_autoAdvanceSystem = !m_autoAdvanceSystem;
    // The switch belongs to the view and changes no music; the notice lets the menu show its new
    // state.
    m_doc->NotifyStateChanged();
}

bool CPellarkView::IsAutoAdvanceToNextSystem() const
{
    return m_autoAdvanceSystem != 0;
}

void CPellarkView::OnToggleActiveVoice()
{
    CInstrument* part = GetCurrentPart();
    CClef* staff = GetCurrentStave();
    if (!part || !staff || staff->m_voicesShown != CClef::voicesBoth) return;
    part->m_activeVoice = !part->m_activeVoice;
    InvalidateLayout();
    viewport()->update();
    PlaceCaret();
}

// With a single voice shown, PlaceCaret takes the active voice from the voice on display, so there
// is nothing to choose between.
bool CPellarkView::CanToggleActiveVoice() const
{
    const CClef* staff = GetCurrentStave();
    return !IsPlaying() && staff && staff->m_voicesShown == CClef::voicesBoth;
}

// After the handler comes the test that enables the command, then the one that ticks it; nullptr
// or nothing leaves a test out. Handlers that take an id are registered with RegisterRange even
// for a single command, as with kInsertSystemBefore, because they work out their action from the
// id.
void CPellarkView::RegisterSelectionCommands()
{
    using V = CPellarkView;
    Register(cmd::kCut, &V::OnCutChords, &V::CanCutChords);
    Register(cmd::kPaste, &V::OnPasteChords, &V::CanPasteChords);
    RegisterRange(cmd::kDivideFlags, cmd::kDoubleFlags, &V::OnFlagValues, &V::HasStaveFor);
    RegisterRange(cmd::kTripletFlags, cmd::kTripletFlags, &V::OnFlagGroup, &V::HasStaveFor);
    RegisterRange(cmd::kBinaryFlags, cmd::kFlagGrouping10, &V::OnFlagGroup, &V::HasStaveFor, &V::IsCaretFlagGroup);
    RegisterRange(cmd::kFirstBourdon, cmd::kDeleteBourdon, &V::OnBourdon, &V::HasTablatureStaveFor);
    RegisterRange(cmd::kBourdonFirstFret, cmd::kBourdonSecondFret, &V::OnBourdonFret, &V::HasTablatureStaveFor,
                  &V::IsBourdonFret);
    RegisterRange(cmd::kFirstPedal, cmd::kLastPedal, &V::OnPedal, &V::CanAddPedal);
    Register(cmd::kDeletePedalEvents, &V::OnDeletePedalEvents, &V::HasCursorChordOfNotes);
    Register(cmd::kDeleteChordEvents, &V::OnDeleteChordEvents, &V::HasCursorChordEvents);
    RegisterRange(cmd::kDeleteSlur, cmd::kShake, &V::OnNoteLinkCommand, &V::HasCaretNoteFor);
    RegisterRange(cmd::kTiedNote, cmd::kTiedNoteAbove, &V::OnNoteLinkCommand, &V::HasCaretNoteFor, &V::IsTiedNote);
    RegisterRange(cmd::kOffsetNoteLeft, cmd::kMelodyNote, &V::OnNoteLinkCommand, &V::HasCaretNoteFor);
    RegisterRange(cmd::kInsertSystemBefore, cmd::kInsertSystemBefore, &V::OnInsertSystem);
    RegisterRange(cmd::kInsertSystemAfter, cmd::kInsertSystemAfter, &V::OnInsertSystem);
    Register(cmd::kDeleteSystem, &V::OnDeleteSystem, &V::HasSystems);
    Register(cmd::kLinearMode, &V::OnLinearMode, &V::HasSystems, &V::IsLinearMode);
    Register(cmd::kAutoAdvanceNextSystem, &V::OnAutoAdvanceToNextSystem, nullptr, &V::IsAutoAdvanceToNextSystem);
    Register(cmd::kToggleActiveVoice, &V::OnToggleActiveVoice, &V::CanToggleActiveVoice);
    Register(cmd::kDeleteInstrument, &V::OnDeleteInstrument, &V::HasSystems);
    Register(cmd::kChooseStaffFont, &V::OnChooseStaffFont, &V::HasStave);
    Register(cmd::kSystemOptions, &V::OnSystemOptions, &V::HasSystems);
    Register(cmd::kDynamicLegato, &V::OnDynamicLegato, &V::HasCursorChord);
}

bool CPellarkView::OnDeleteInstrument()
{
    CSystemArray* section = m_doc->GetCurrentSection();
    const CStaveArray* system = m_doc->GetCurrentSystem();
    if (!system || system->GetSize() == 0) return false;
    if (ShowMessage(CString("Delete this instrument and all attached data?"), CString("Confirmation needed"),
                    kPromptOkCancel) != kAnswerOk)
        return false;
    // The only instrument keeps its part and loses its music.
    if (!DeleteInstrument(*section, section->GetCurrentPartIndex(), system->GetSize() > 1)) return false;
    section->Update(true);
    m_doc->UpdateAllViews(nullptr, 0);
    // The cursor may have stood in the instrument just removed, so it starts again from the
    // beginning of the section.
    OnSectionBeginning();
    return true;
}

bool CPellarkView::HasStave() const
{
    return !IsPlaying() && GetCurrentStave() != nullptr;
}

bool CPellarkView::OnChooseStaffFont()
{
    const CClef* staff = GetCurrentStave();
    CInstrumentDlg* d = CurrentDefinition();
    if (!staff || !d) return false;
    // The font is kept in the instrument's definition, separately for tablature and notation, so
    // the choice reaches beyond the staff under the caret.
    const bool chosen =
        staff->IsTablature() ? ChooseFont(d->m_tab.m_tabFont, this) : ChooseFont(d->m_notationFont, this);
    if (!chosen) return false;
    InvalidateLayout();
    m_doc->UpdateAllViews(nullptr, 0);
    PlaceCaret();
    return true;
}

bool CPellarkView::EditSystemProperties(CStaveArray& system)
{
    const auto& edit = InstalledDocumentDialogs().systemOptions;
    // With no dialog installed, or when it returns false, the document is neither marked as
    // modified nor laid out again.
    if (!edit || !edit(this, system, m_doc->m_settings.m_pageSettings.m_extraBlock)) return false;
    m_doc->SetModifiedFlag(true);
    InvalidateLayout();
    m_doc->UpdateAllViews(nullptr, 0);
    return true;
}

bool CPellarkView::OnSystemOptions()
{
    CStaveArray* system = m_doc->GetCurrentSystem();
    return system && EditSystemProperties(*system);
}

bool CPellarkView::HasCursorChord() const
{
    // HasSystems comes first, so the document is not asked for a chord when it has no section or
    // system.
    return !IsPlaying() && HasSystems() && m_doc->GetCurrentChord() != nullptr;
}

bool CPellarkView::MarkSelectionOffbeats()
{
    CInstrument* part = GetCurrentPart();
    if (!part || m_tracker.IsRectEmpty()) return false;
    const auto [first, count] = SelectedChords();
    m_doc->BeginEdit(true);
    const int marked = part->GetActiveVoice().MarkOffbeatNotes(first, count);
    // Called even when no note was marked, to close the edit opened above; the argument tells
    // whether anything changed.
    m_doc->EndEdit(marked > 0);
    if (marked > 0) m_doc->SetModifiedAndUpdate(1);
    CRect r = m_tracker;
    // Repaints 20 logical units beyond the selection on each side: a frame from 100 to 200 is
    // redrawn from 80 to 220. The selection itself is kept.
    r.InflateRect(20, 20);
    const CRect d = LogicalToDevice(r);
    viewport()->update(QRect(d.left, d.top, d.Width(), d.Height()));
    return marked > 0;
}
