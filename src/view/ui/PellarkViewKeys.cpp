// Keyboard and character entry in the editing view, and the view's
// navigation, key and note-formatting commands. The view turns keys into
// document edits; the document and the model do the editing.
#include "view/ui/PellarkView.h"

#include "framework/ui/CommandIds.h"
#include "model/chords/NoteLinks.h"
#include "model/commands/CursorOperations.h"
#include "model/commands/NoteEntry.h"
#include "view/draw/GraphicUtil.h"

#include <QApplication>

#include <algorithm>
#include <iterator>

namespace {

// The function-local static makes this one slot for all views. It starts empty, so EchoChord tests
// it before calling, and SetEchoFunction fills it by assigning through the returned reference.
CPellarkView::EchoFunction& Echo()
{
    static CPellarkView::EchoFunction echo;
    return echo;
}

// The same kind of shared slot as Echo(). CurrentAlfabetoMode falls back to a fixed mode while it
// is empty.
std::function<int()>& AlfabetoModeSource()
{
    static std::function<int()> source;
    return source;
}

// Mode in which a capital letter is set on the chord already at the caret. kAlfabetoReplacing
// inserts a chord with the replacing argument true, and every other mode, the 1521 default
// included, inserts with it false.
constexpr int kAlfabetoOnChord = 1522;
constexpr int kAlfabetoReplacing = 1523;

// The note-sign commands, fingerings first: '0'..'4' on notation run the
// first five. The ornaments among them are checked where the note has one.
constexpr int kFirstSign = cmd::kOpenString;
// OnNoteSign hands the document the distance from kFirstSign, so the order of the command ids up
// to this one also numbers the signs.
constexpr int kLastSign = cmd::kFloatingOrnament;
constexpr int kLastOrnament = cmd::kGhostNote;
// RegisterEditCommands cuts the sign ids into three ranges around the ornaments. This holds the
// ornaments to 32 consecutive ids, with the fifth finger as the first id of the last range.
static_assert(kLastOrnament - cmd::kFirstOrnament == 31 && cmd::kFifthFinger == kLastOrnament + 1);
constexpr int kFirstRhythm = cmd::kBreve;
constexpr int kLastRhythm = cmd::kHemidemisemiquaver;
constexpr int kFirstBarline = cmd::kForcedBarline;
constexpr int kLastBarline = cmd::kSectionEnding;
// OnBarline indexes kBarStyles with the command's offset and has no bounds check of its own, so
// there must be exactly one style for each id in the range.
static_assert(kLastBarline - kFirstBarline + 1 == std::size(nChord::kBarStyles));

// Null is accepted and answers false, so the result of GetCurrentChord() can be passed straight
// in.
bool IsBarCountChord(const nChord* chord)
{
    return chord && chord->IsRepeatBar();
}

} // namespace

void CPellarkView::SetEchoFunction(EchoFunction echo)
{
    Echo() = std::move(echo);
}

void CPellarkView::SetAlfabetoModeSource(std::function<int()> source)
{
    AlfabetoModeSource() = std::move(source);
}

// An installed source is asked afresh on each call, so a change of mode takes effect with the next
// letter typed.
int CPellarkView::CurrentAlfabetoMode()
{
    return AlfabetoModeSource() ? AlfabetoModeSource()() : 1521;
}

// Does nothing when echo is off, the chord is null or no function is installed. Callers may
// therefore pass an unchecked chord.
void CPellarkView::EchoChord(const nChord* chord)
{
    if (!m_echoOn || !chord || !Echo()) return;
    Echo()(*this, *chord);
}

void CPellarkView::Beep() const
{
    QApplication::beep();
}

// The caret is placed again only if the cursor really moved, but it is scrolled into view in
// either case.
void CPellarkView::AdvanceCursor()
{
    CClef* staff = GetCurrentStave();
    if (!staff) return;
    if (MoveCursor(*staff, CClef::kCursorRight)) PlaceCaret();
    EnsureCaretVisible();
}

// The result is true for a key that stops playback, for the keypad's + and -, and for any other
// key held with Ctrl, even one that did nothing here. Everything else gives false, including the
// shifted 0 that enters a note.
bool CPellarkView::OnKeyDown(int key, Qt::KeyboardModifiers mods, bool keypad)
{
    if (IsPlaying()) {
        // A key only stops the playback.
        StopPlayback();
        return true;
    }
    // The keypad's + and - are the zoom commands' keys in the table.
    if (keypad && (key == Qt::Key_Plus || key == Qt::Key_Minus)) return true;
    const bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier;
    // Navigation comes first for every key that gets this far. The branches below fetch the staff
    // and chord themselves, so they work with the position it leaves.
    OnKeyNavigation(key, mods);
    // Depending on the keyboard layout, Qt reports a shifted 0 as Key_0 or as the parenthesis
    // printed on it, so both are tested. With Ctrl held, the key goes on to the digit branch
    // instead.
    if ((key == Qt::Key_0 || key == Qt::Key_ParenRight) && shift && !ctrl) {
        if (CClef* staff = GetCurrentStave(); staff && !staff->IsTablature()) EnterCursorLineNote();
        return false;
    }
    // Key_0 is 48, so adding 60 gives 108, 'l', and Key_9 gives 117, 'u'. OnChar then treats these
    // as typed letters: on notation Ctrl+4 becomes 'p' and enters a rest, and Ctrl+9 becomes 'u'
    // and enters a note with rhythm 6.
    if (key >= Qt::Key_0 && key <= Qt::Key_9 && ctrl) {
        // Ctrl+0..9 types 'l'..'u'.
        OnChar(static_cast<char16_t>(key + 60));
        return true;
    }
    // The section test must stay ahead of GetCurrentChord(), which is only asked when the document
    // has a section. On any chord but a repeat bar the backslash does nothing here.
    if (key == Qt::Key_Backslash && !m_doc->m_sections.IsEmpty() && IsBarCountChord(m_doc->GetCurrentChord()))
        m_doc->SplitCursorChord();
    return ctrl;
}

// OnKeyDown calls this only for a staff that is not tablature. If the document enters nothing,
// nothing is echoed.
void CPellarkView::EnterCursorLineNote()
{
    nChord* chord = m_doc->InputCursorLineNote();
    if (chord) EchoChord(chord);
}

// The same character means different things by staff. On notation digits become signs and the top
// letter row becomes rhythms, while on tablature capitals are first offered to the alfabeto
// palette. Whatever is not taken by these, by the rhythm keys or by a rest ends up in InputKey.
void CPellarkView::OnChar(char16_t c)
{
    if (m_doc->m_sections.IsEmpty()) return;
    CPageDlg& ps = m_doc->m_settings.m_pageSettings;
    if (ps.m_proportionalShown) {
        // The first character only brings the editing layout back.
        ps.m_proportionalShown = 0;
        InvalidateLayout();
        viewport()->update();
        return;
    }
    CClef* staff = GetCurrentStave();
    if (!staff) return;
    bool converted = false;
    if (!staff->IsTablature()) {
        if (c >= u'0' && c <= u'4') {
            DispatchCommand(kFirstSign + (c - u'0'));
            return;
        }
        // The position in the row is the rhythm index, 'q' being 0 and 'i' 7. Typing 'e' sets
        // m_rhythm to 2 and goes on as 'a', and the rhythm stays set for later entries. The search
        // length is 8 to leave out the string's terminator.
        static constexpr char16_t kTopRow[] = u"qwertyui";
        if (const char16_t* at = std::char_traits<char16_t>::find(kTopRow, 8, c)) {
            m_rhythm = static_cast<int>(at - kTopRow);
            c = u'a';
            converted = true;
        } else if (c == u'p') {
            OnRest();
            return;
        }
    } else if (c >= u'A' && c <= u'Z') {
        // A result of 0 means the palette did not take the letter, and it then goes on to InputKey
        // like any other character.
        if (OnPaletteCharacter(CurrentAlfabetoMode(), m_rhythm, c)) return;
    }
    if (!converted) {
        // '<' steps the rhythm index down and '>' steps it up: from 3 they give 2 and 4. At the
        // ends of the range, 0 and 7, the character is not used up and falls through to InputKey.
        if (c == u'<' && m_rhythm > 0) {
            OnRhythmCommand(kFirstRhythm + m_rhythm - 1);
            return;
        }
        if (c == u'>' && m_rhythm < 7) {
            OnRhythmCommand(kFirstRhythm + m_rhythm + 1);
            return;
        }
    }
    // At the last column, for example x 39 of 40, the entry moves to the next system first. If the
    // chord two before the cursor is not an ordinary one, the last bar is moved down before the
    // jump. m_currentSystem is read after that move, and the staff pointer fetched above is not
    // used again.
    if (m_autoAdvanceSystem && staff->m_cursor.x >= staff->m_columnCount - 1) {
        CInstrument* part = GetCurrentPart();
        if (nChord* before = part ? part->GetChordTwoBeforeCursor() : nullptr; before && !before->IsOrdinary())
            m_doc->OnMoveLastBarDown();
        viewport()->update();
        GoToSystem(m_doc->GetCurrentSection()->m_currentSystem + 1);
    }
    nChord* chord = m_doc->InputKey(c, RhythmByte(), m_overwrite != 0);
    // The chord already has the rhythm byte, its value and flag group, from
    // the entry, before the relink: writing them again now would clear the
    // timing bits the relink set, and the chord would differ from what a
    // save or an undo reads back.
    if (!chord) return;
    // The echo takes the chord now at the caret, not the one InputKey returned. If that chord is
    // not an ordinary one, the cursor moves on even with auto-advance off.
    const nChord* current = m_doc->GetCurrentChord();
    EchoChord(current);
    if ((current && !current->IsOrdinary()) || m_autoAdvance) AdvanceCursor();
}

// Uses the flag group and rhythm in force, and unlike a note entry it echoes nothing.
void CPellarkView::OnRest()
{
    if (!GetCurrentStave()) return;
    m_doc->InsertRest(m_flagGroup, m_rhythm);
    if (m_autoAdvance) AdvanceCursor();
}

// Beeps if the document refuses the pitch. Otherwise the returned chord is echoed, whether or not
// it is the one at the caret.
void CPellarkView::EnterNoteByPitch(int pitch)
{
    if (!GetCurrentStave()) return;
    nChord* chord = m_doc->InputNoteByPitch(pitch, RhythmByte());
    if (!chord) {
        Beep();
        return;
    }
    EchoChord(chord);
    // When the note went to a chord other than the one at the cursor, the cursor steps on and the
    // staff, fetched again, gets one more column. The auto-advance step comes on top of this, so
    // one entry can move the cursor twice.
    if (m_doc->GetCurrentChord() != chord) {
        AdvanceCursor();
        if (CClef* staff = GetCurrentStave()) ++staff->m_columnCount;
    }
    if (m_autoAdvance) AdvanceCursor();
}

// Returns 0 when nothing was done, which lets OnChar treat the letter as plain input. Setting a
// letter on an existing chord passes its index, 'C' as 2, and neither echoes nor advances. An
// inserted chord does both, the advance depending on the setting.
int CPellarkView::OnPaletteCharacter(int mode, int rhythm, char16_t letter)
{
    CInstrument* part = GetCurrentPart();
    if (!part || letter < u'A' || letter > u'Z') return 0;
    if (mode == kAlfabetoOnChord) return m_doc->SetChordAlfabetoLetter(static_cast<BYTE>(letter - u'A'));
    nChord* chord = m_doc->InsertAlfabetoByLetter(static_cast<char>(letter), rhythm, mode == kAlfabetoReplacing);
    if (!chord) return 0;
    EchoChord(chord);
    if (m_autoAdvance) AdvanceCursor();
    return 1;
}

// The rhythm is stored even without a staff, so it applies to the next entry. With a staff, the
// selected chords take it at once, together with the current flag group.
void CPellarkView::OnRhythmCommand(int id)
{
    m_rhythm = id - kFirstRhythm;
    if (GetCurrentStave()) {
        const auto [first, count] = SelectedChords();
        m_doc->SetSelectionRhythm(m_rhythm, m_flagGroup, first, count);
    }
    setFocus();
}

// --- Navigation, key and note-formatting commands ------------------------------

void CPellarkView::OnMenuPageUp()
{
    DispatchCommand(cmd::kPageUp);
}

void CPellarkView::OnMenuPageDown()
{
    DispatchCommand(cmd::kPageDown);
}

// The system is changed first, so that the End key acts in the system just reached.
void CPellarkView::OnSectionEnd()
{
    GoToSystem(32000);
    OnKeyNavigation(Qt::Key_End, Qt::NoModifier);
}

bool CPellarkView::AddSpacingBelowStaff()
{
    return ChangeSpacingBelowStaff(true);
}

bool CPellarkView::CloseSpacingBelowStaff()
{
    return ChangeSpacingBelowStaff(false);
}

// Returns true only after a change. The relink must follow the spacing change, so that the
// document is updated from the new spacing.
bool CPellarkView::ChangeSpacingBelowStaff(bool add)
{
    if (m_doc->m_sections.IsEmpty() || !GetCurrentStave()) {
        Beep();
        return false;
    }
    m_doc->GetCurrentSection()->ChangeSpacingBelowStaff(add);
    m_doc->RelinkAndUpdate(0);
    return true;
}

// Merges the current system into the one above it, so the first system, index 0, is refused with a
// beep.
bool CPellarkView::ShiftStaffDataUp()
{
    if (m_doc->m_sections.IsEmpty()) return false;
    CSystemArray* section = m_doc->GetCurrentSection();
    if (section->m_currentSystem <= 0) {
        Beep();
        return false;
    }
    section->MergeSystemWithPrevious(section->m_currentSystem);
    section->Update(true);
    m_doc->RelinkAndUpdate(0);
    // The section and its current system are read again for each call, because the merge, the
    // relink and the first jump can all change them.
    GoToSystem(m_doc->GetCurrentSection()->m_currentSystem - 1);
    GoToSystem(m_doc->GetCurrentSection()->m_currentSystem + 1);
    return true;
}

// --- The keyboard console -------------------------------------------------------

void CPellarkView::OnFormatStaff()
{
    // Only the relink needs a section and a staff. Scrolling and taking back the focus happen in
    // any case.
    if (!m_doc->m_sections.IsEmpty() && GetCurrentStave()) m_doc->RelinkAndLocateChord(nullptr);
    ScrollSystemIntoView();
    setFocus();
}

void CPellarkView::OnDeleteChord()
{
    if (GetCurrentStave()) m_doc->DeleteChordAtCursor();
    setFocus();
}

void CPellarkView::OnInsertDynamicSpace()
{
    if (GetCurrentStave()) m_doc->InsertChordAtCursor(nullptr);
    setFocus();
}

void CPellarkView::OnInsertSystemSpace()
{
    if (GetCurrentStave()) m_doc->InsertSystemSpace();
    setFocus();
}

void CPellarkView::OnToggleOverwrite()
{
    // The member is tested against zero where OnChar passes it on, so flipping it this way is
    // enough.
    m_overwrite = !m_overwrite;
    setFocus();
}

void CPellarkView::OnToggleAutoAdvance()
{
    m_autoAdvance = !m_autoAdvance;
    setFocus();
}

void CPellarkView::OnChordChart()
{
    ToggleChordChart();
}

bool CPellarkView::CanShowChordChart() const
{
    return !IsPlaying() && GetCurrentPart() != nullptr;
}

void CPellarkView::OnCursorStepRight()
{
    AdvanceCursor();
    setFocus();
}

void CPellarkView::OnCursorStepBack()
{
    OnKeyNavigation(Qt::Key_Left, Qt::NoModifier);
    setFocus();
}

// A longer note has a lower index, so raising the value subtracts one: index 3 becomes 2. At 0,
// the breve, the rhythm stays as it is.
void CPellarkView::OnIncreaseFlagValue()
{
    if (m_rhythm != 0) OnRhythmCommand(kFirstRhythm + m_rhythm - 1);
    setFocus();
}

bool CPellarkView::CanIncreaseFlagValue() const
{
    return CanEditAtStaff() && m_rhythm > 0;
}

// Goes the other way, up to index 7. With auto-advance on the caret also moves on, which
// OnIncreaseFlagValue does not do.
void CPellarkView::OnDecreaseFlagValue()
{
    if (m_rhythm < 7) OnRhythmCommand(kFirstRhythm + m_rhythm + 1);
    if (m_autoAdvance) AdvanceCursor();
    setFocus();
}

bool CPellarkView::CanDecreaseFlagValue() const
{
    return CanEditAtStaff() && m_rhythm < 7;
}

void CPellarkView::OnDottedNotes()
{
    if (GetCurrentStave()) {
        const auto [first, count] = SelectedChords();
        m_doc->ToggleSelectionDots(first, count);
    }
    setFocus();
}

bool CPellarkView::IsRhythm(int id) const
{
    return m_rhythm == id - kFirstRhythm;
}

// The id must lie between kFirstBarline and kLastBarline, as it is registered, because its offset
// is used directly as an array index.
void CPellarkView::OnBarline(int id)
{
    if (GetCurrentStave()) m_doc->InsertBarline(nChord::kBarStyles[id - kFirstBarline]);
    setFocus();
}

void CPellarkView::OnNoteSign(int id)
{
    // Right hand index over a selection marks the off-beat notes in it.
    if (id == cmd::kRightHandIndex && !m_tracker.IsRectEmpty())
        MarkSelectionOffbeats();
    else if (GetCurrentStave())
        m_doc->ToggleNoteSign(id - kFirstSign);
    setFocus();
}

// Mirrors OnNoteSign: a sign needs a note at the cursor, except for the right hand index with a
// selection, which works on the selected chords instead.
bool CPellarkView::CanNoteSign(int id) const
{
    CInstrument* part = GetCurrentPart();
    const bool offbeats = id == cmd::kRightHandIndex && !m_tracker.IsRectEmpty();
    return CanEditAtStaff() && part && (offbeats || FindNoteAtCursor(*part));
}

// Null when there is no part, no staff or no note at the cursor's column and line. Whether the
// staff is tablature is passed along, since it affects how the position is looked up.
nNotes* CPellarkView::GetCaretNote()
{
    CInstrument* part = GetCurrentPart();
    CClef* staff = GetCurrentStave();
    if (!part || !staff) return nullptr;
    return LocateChord(*part, staff->m_cursor.x, staff->m_cursor.y, staff->IsTablature());
}

// The common path of the single-note edits below. It beeps and returns 0 without a caret note;
// otherwise it applies the change, relinks and returns 1. A change function should therefore only
// alter the note and leave the relink to this method.
int CPellarkView::ChangeCaretNote(const std::function<void(nNotes&)>& change)
{
    if (!GetCaretNote()) {
        Beep();
        return 0;
    }
    change(*GetCaretNote());
    m_doc->RelinkAndUpdate(0);
    return 1;
}

int CPellarkView::ShiftCaretNotePitch(int step)
{
    return ChangeCaretNote([step](nNotes& note) { note.pitch = static_cast<BYTE>(note.pitch + step); });
}

// Flips bits in the note's extra byte, so running the same command twice restores it.
int CPellarkView::ToggleCaretNoteDisplayFlag(int bit)
{
    return ChangeCaretNote([bit](nNotes& note) { note.extra ^= static_cast<BYTE>(bit); });
}

// Does the same in the options byte, which also holds the duration adjustment in bits 0, 1 and 3.
// Those bits are not for toggling.
int CPellarkView::ToggleCaretNoteDurationFlag(int bit)
{
    return ChangeCaretNote([bit](nNotes& note) { note.options ^= static_cast<BYTE>(bit); });
}

namespace {

// The duration adjustment of a note's second flag byte: magnitude in bits 0-1,
// sign in bit 3.
int Adjustment(const nNotes& note)
{
    // The range is -3 to 3. For example, an options byte of 0x0A has magnitude 2 and the sign bit
    // set, which gives -2.
    const int magnitude = note.options & 3;
    return (note.options & 0x08) ? -magnitude : magnitude;
}

void StoreAdjustment(nNotes& note, int a, bool negative)
{
    // The mask 0x0B clears only the magnitude and sign bits and keeps the other flags: storing -1
    // into 0x14 gives 0x1D. Only two bits of magnitude fit, so a 4 is stored as 0.
    note.options = static_cast<BYTE>((note.options & ~0x0B) | (std::abs(a) & 3) | (negative ? 0x08 : 0));
}

} // namespace

// Refuses without a beep if there is no chord or its value code is below 1. Otherwise the signed
// adjustment goes up by one: -2 becomes -1, and -1 becomes 0 with the sign bit cleared.
bool CPellarkView::ExtendCaretNoteDuration()
{
    const nChord* chord = m_doc->m_sections.IsEmpty() ? nullptr : m_doc->GetCurrentChord();
    if (!chord || chord->ValueCode() < 1) return false;
    return ChangeCaretNote([](nNotes& note) {
        const int a = Adjustment(note) + 1;
        StoreAdjustment(note, a, a < 0);
    });
}

bool CPellarkView::ShortenCaretNoteDuration()
{
    // Without a section or chord the rhythm word is taken as 0 and the call still goes on, leaving
    // it to ChangeCaretNote to beep when there is no note.
    const nChord* chord = m_doc->m_sections.IsEmpty() ? nullptr : m_doc->GetCurrentChord();
    const int word = chord ? chord->rhythm : 0;
    return ChangeCaretNote([word](nNotes& note) {
        const int a = Adjustment(note) - 1;
        if ((word & (7 - a)) > 7)
            StoreAdjustment(note, 0, false);
        else
            StoreAdjustment(note, a, a < 0);
    });
}

bool CPellarkView::OnNoteFlagCommand(int id)
{
    struct Flag {
        int id;
        // Selects the byte that holds the bit: true for options, false for extra. The same bit
        // value can stand in both, as 0x04 does for the half extension and for the switched
        // alteration.
        bool duration;
        int bit;
    };
    static constexpr Flag kFlags[] = {
        {cmd::kReverseStem, true, 0x80},
        {cmd::kHideAlteration, false, 0x20},
        {cmd::kExtendNoteDurationByHalf, true, 0x04},
        {cmd::kSwitchAlteration, false, 0x04},
        {cmd::kShowStringNumber, false, 0x40},
        {cmd::kHarmonicNote, false, 0x08},
        {cmd::kOctavedNote, false, 0x80},
        {cmd::kOctavaNote, false, 0x02},
        {cmd::kSmallNote, false, 0x10},
        {cmd::kShowRest, true, 0x10},
        {cmd::kDoubleVoicing, false, 0x01},
        {cmd::kOffsetNotesInChord, true, 0x20},
    };
    // Stays false when the id has no row in the table or there is no note at the caret. The focus
    // returns to the view either way.
    bool changed = false;
    for (const Flag& f : kFlags)
        if (f.id == id) changed = f.duration ? ToggleCaretNoteDurationFlag(f.bit) : ToggleCaretNoteDisplayFlag(f.bit);
    setFocus();
    return changed;
}

// The focus is taken back even when there was no note to change, so typing can go on after the
// beep.
bool CPellarkView::OnRaiseNote()
{
    const bool changed = ShiftCaretNotePitch(+1);
    setFocus();
    return changed;
}

bool CPellarkView::OnLowerNote()
{
    const bool changed = ShiftCaretNotePitch(-1);
    setFocus();
    return changed;
}

bool CPellarkView::OnExtendNoteDuration()
{
    const bool changed = ExtendCaretNoteDuration();
    setFocus();
    return changed;
}

bool CPellarkView::OnDecreaseNoteDuration()
{
    const bool changed = ShortenCaretNoteDuration();
    setFocus();
    return changed;
}

// Without a section and a staff this returns at once, leaving the focus where it is.
bool CPellarkView::OnRemoveBeamFormatting()
{
    if (!HasSectionAndStaff()) return false;
    m_doc->GetCurrentSection()->ApplyStaffOperation(StaffOperation::kRemoveNoteBeamFormatting);
    m_doc->RelinkAndUpdate(0);
    setFocus();
    return true;
}

bool CPellarkView::OnRecalculateNotation()
{
    if (!HasSectionAndStaff()) return false;
    m_doc->RecalculateNotation();
    m_doc->RelinkAndUpdate(0);
    setFocus();
    return true;
}

bool CPellarkView::OnFormatFlagBeams()
{
    if (!HasSectionAndStaff()) return false;
    // Only the section's current part is formatted, not all its parts.
    m_doc->GetCurrentSection()->FormatFlagBeams(m_doc->GetCurrentSection()->GetCurrentPartIndex());
    m_doc->RelinkAndUpdate(0);
    setFocus();
    return true;
}

// Playback is not considered here. CanEditSectionStaff is the test that also rules it out.
bool CPellarkView::HasSectionAndStaff() const
{
    return !m_doc->m_sections.IsEmpty() && GetCurrentStave();
}

bool CPellarkView::CanEditAtStaff() const
{
    return !IsPlaying() && GetCurrentStave() != nullptr;
}

// Needs no staff, which is enough for the page and section moves. Commands that edit the section
// use CanEditSectionStaff.
bool CPellarkView::CanMoveInSection() const
{
    return !m_doc->m_sections.IsEmpty() && !IsPlaying();
}

bool CPellarkView::CanEditSectionStaff() const
{
    return CanMoveInSection() && GetCurrentStave();
}

// Ties each command to its handler, the test that enables it and, where it has one, the test for
// its check mark. Handlers registered as a range receive the command id and work out the item from
// it, so the ids within a range must keep their order.
void CPellarkView::RegisterEditCommands()
{
    using V = CPellarkView;
    Register(cmd::kMenuPageUp, &V::OnMenuPageUp, &V::CanMoveInSection);
    Register(cmd::kMenuPageDown, &V::OnMenuPageDown, &V::CanMoveInSection);
    Register(cmd::kSectionEnd, &V::OnSectionEnd, &V::CanMoveInSection);
    Register(cmd::kAddSpacingBelowStaff, &V::AddSpacingBelowStaff, &V::CanEditSectionStaff);
    Register(cmd::kCloseSpacingBelowStaff, &V::CloseSpacingBelowStaff, &V::CanEditSectionStaff);
    Register(cmd::kShiftStaffDataUp, &V::ShiftStaffDataUp, &V::CanEditSectionStaff);
    Register(cmd::kFormatStaff, &V::OnFormatStaff, &V::CanEditAtStaff);
    Register(cmd::kDeleteChord, &V::OnDeleteChord, &V::CanEditAtStaff);
    Register(cmd::kInsertDynamicSpace, &V::OnInsertDynamicSpace, &V::CanEditAtStaff);
    Register(cmd::kInsertSystemSpace, &V::OnInsertSystemSpace, &V::CanEditAtStaff);
    // Both system-space commands run the same handler, which cannot tell them apart.
    Register(cmd::kInsertSystemSpaceRight, &V::OnInsertSystemSpace, &V::CanEditAtStaff);
    Register(cmd::kOverwriteMode, &V::OnToggleOverwrite, &V::CanEditAtStaff, &V::IsOverwriteMode);
    Register(cmd::kCursorAutoAdvance, &V::OnToggleAutoAdvance, &V::CanEditAtStaff, &V::IsAutoAdvance);
    Register(cmd::kChordChart, &V::OnChordChart, &V::CanShowChordChart);
    Register(cmd::kCursorStepRight, &V::OnCursorStepRight, &V::CanEditAtStaff);
    Register(cmd::kCursorStepBack, &V::OnCursorStepBack, &V::CanEditAtStaff);
    Register(cmd::kIncreaseFlagValue, &V::OnIncreaseFlagValue, &V::CanIncreaseFlagValue);
    Register(cmd::kDecreaseFlagValue, &V::OnDecreaseFlagValue, &V::CanDecreaseFlagValue);
    Register(cmd::kDottedNotes, &V::OnDottedNotes, &V::CanEditAtStaff);
    // The note under the caret; the beam slant (cmd::kSlantedBeams) is the instrument
    // definition's, answered by the document.
    Register(cmd::kRaiseNote, &V::OnRaiseNote, &V::HasCaretNote);
    Register(cmd::kLowerNote, &V::OnLowerNote, &V::HasCaretNote);
    Register(cmd::kExtendNoteDuration, &V::OnExtendNoteDuration, &V::HasCaretNote);
    Register(cmd::kDecreaseNoteDuration, &V::OnDecreaseNoteDuration, &V::HasCaretNote);
    // The ids of the note flags are not all consecutive, hence three ranges. A new flag command
    // needs a row in OnNoteFlagCommand's table as well as a place in one of them.
    RegisterRange(cmd::kReverseStem, cmd::kHideAlteration, &V::OnNoteFlagCommand, &V::HasCaretNoteFor);
    RegisterRange(cmd::kExtendNoteDurationByHalf, cmd::kDoubleVoicing, &V::OnNoteFlagCommand, &V::HasCaretNoteFor);
    RegisterRange(cmd::kOffsetNotesInChord, cmd::kOffsetNotesInChord, &V::OnNoteFlagCommand, &V::HasCaretNoteFor);
    Register(cmd::kRemoveBeamFormatting, &V::OnRemoveBeamFormatting, &V::CanEditAtStaff);
    Register(cmd::kRecalculateNotation, &V::OnRecalculateNotation, &V::CanEditAtStaff);
    Register(cmd::kFormatFlagBeams, &V::OnFormatFlagBeams, &V::CanEditAtStaff);
    RegisterRange(kFirstRhythm, kLastRhythm, &V::OnRhythmCommand, &V::CanEditAtStaff, &V::IsRhythm);
    RegisterRange(kFirstBarline, kLastBarline, &V::OnBarline, &V::CanEditAtStaff);
    // The three sign ranges share one handler and one enabling test. They are separate because
    // only the ornaments have a check mark.
    RegisterRange(kFirstSign, cmd::kFirstOrnament - 1, &V::OnNoteSign, &V::CanNoteSign);
    RegisterRange(cmd::kFirstOrnament, kLastOrnament, &V::OnNoteSign, &V::CanNoteSign, &V::IsOrnamentChecked);
    RegisterRange(kLastOrnament + 1, kLastSign, &V::OnNoteSign, &V::CanNoteSign);
    Register(cmd::kRest, &V::OnRest, &V::CanEditAtStaff);
}
