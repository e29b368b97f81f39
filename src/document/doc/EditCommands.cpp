// The document's edits at the cursor: each runs one model operation on the
// current part inside an undo snapshot of the current section.
#include "document/doc/EditScope.h"
#include "document/doc/PellarkDoc.h"

#include "framework/core/Prompt.h"
#include "model/commands/CursorOperations.h"
#include "model/commands/NoteEntry.h"
#include "model/commands/StaffCursor.h"

#include <algorithm>

namespace {

// Tells the views that one system changed; SetModifiedAndUpdate passes the current system as the
// hint object.
constexpr long kHintCursor = 1;

} // namespace

// Works on the whole current section, not just on the current system.
void CPellarkDoc::RelinkCurrentSystem()
{
    // As reading the section back does, so that what an edit leaves is what
    // a save and an undo snapshot read back.
    GetCurrentSection()->Update(false);
}

// The relink has to come first, because the views read the section as soon as they are told.
void CPellarkDoc::RelinkAndUpdate(long hint)
{
    RelinkCurrentSystem();
    SetModifiedAndUpdate(hint);
}

// For an edit that stays within the current system. editedOnly names that system just for the
// length of the update, and is cleared on the throwing path too, so that a later update is not
// taken for a one-system edit.
void CPellarkDoc::RelinkAfterSystemEdit()
{
    RelinkCurrentSystem();
    m_pagination.editedOnly = GetCurrentSystem();
    try {
        SetModifiedAndUpdate(kHintCursor);
    } catch (...) {
        m_pagination.editedOnly = nullptr;
        throw;
    }
    m_pagination.editedOnly = nullptr;
}

// Needs a tablature staff and a part with a definition, since the courses come from the
// definition's tuning. When nothing moved, the section is not relinked and the views are not told.
int CPellarkDoc::MoveNotesToAdjacentString(int first, int count, int direction)
{
    CInstrument* part = GetCurrentInstrument();
    const CClef* staff = GetCurrentStave();
    if (!part || !staff || !staff->IsTablature() || !part->m_definition) return 0;
    const CTabCourses courses = part->m_definition->m_tab.Courses();
    const int moved = part->GetActiveVoice().ShiftNotesOneCourse(first, count, direction, courses);
    if (moved) RelinkAfterSystemEdit();
    return moved;
}

int CPellarkDoc::SwitchNoteVoice()
{
    CInstrument* part = GetCurrentInstrument();
    if (!part) return 0;
    const int moved = SwitchNoteToOtherVoice(*part);
    if (moved) RelinkAfterSystemEdit();
    return moved;
}

// Looks the chord up by its address after the relink, because its index may have changed by then.
// The result holds the new column and the unchanged cursor row, or (-1, -1) for a null chord or
// one no longer in the active voice. It does not mark the document modified; the caller does.
CPoint CPellarkDoc::RelinkAndLocateChord(const nChord* chord)
{
    RelinkCurrentSystem();
    UpdateAllViews(nullptr, 0, GetCurrentSystem());
    if (!chord) return CPoint(-1, -1);
    const nChordArray& voice = GetCurrentInstrument()->GetActiveVoice();
    for (int i = 0; i < voice.GetSize(); ++i)
        if (voice.GetAt(i) == chord) return CPoint(i, GetCurrentStave()->m_cursor.y);
    return CPoint(-1, -1);
}

// Only changes the voice: the caller must hold the undo snapshot and relink afterwards. A cursor
// past the last chord appends. Cutting and pasting also zero totalTicks after changing the chord
// list, and a new edit that changes the list directly should do the same.
void CPellarkDoc::PutChordAtCursor(nChord* chord)
{
    CClef* staff = GetCurrentStave();
    nChordArray& voice = GetCurrentInstrument()->GetActiveVoice();
    voice.InsertAt(std::clamp(static_cast<int>(staff->m_cursor.x), 0, voice.GetSize()), chord);
    voice.totalTicks = 0;
    ++staff->m_columnCount;
}

// A null chord inserts a new blank one.
void CPellarkDoc::InsertChordAtCursor(nChord* chord)
{
    EditScope edit(*this);
    PutChordAtCursor(chord ? chord : new nChord);
    // Without this the scope would drop its snapshot when it ends, and the insertion could not be
    // undone.
    edit.Changed(true);
    RelinkAfterSystemEdit();
}

// The global qualifier is needed because this method hides the model function of the same name;
// without it the call would look to the method itself.
int CPellarkDoc::DeleteChordAtCursor()
{
    EditScope edit(*this);
    CInstrument* part = GetCurrentInstrument();
    const bool present = GetCurrentChord() != nullptr;
    if (!edit.Changed(present && ::DeleteChordAtCursor(*part))) return 0;
    RelinkAfterSystemEdit();
    return 1;
}

void CPellarkDoc::InsertRest(int flagGroup, int rhythm)
{
    // One snapshot: the insertion below is part of this edit, so that one
    // Undo takes the rest back.
    auto* rest = new nChord;
    rest->flags = nChord::kInsertedRest;
    // The flag group sits above the low four bits: group 2 with rhythm 3 gives 2 * 16 + 3 = 35.
    rest->rhythm = static_cast<WORD>((flagGroup * 16 + rhythm) & 0xFFFF);
    InsertChordAtCursor(rest);
}

// Only the low byte of rhythm is passed on. A null result from the model leaves no undo step,
// since the scope keeps its snapshot only for a non-null chord.
nChord* CPellarkDoc::InputKey(char16_t c, int rhythm, bool overwrite)
{
    EditScope edit(*this);
    nChord* chord = edit.Changed(::InputKey(*GetCurrentInstrument(), c, static_cast<WORD>(rhythm & 0xFF), overwrite));
    if (chord) RelinkAfterSystemEdit();
    return chord;
}

nChord* CPellarkDoc::InputNoteByPitch(int pitch, int rhythm)
{
    EditScope edit(*this);
    nChord* chord = edit.Changed(::InputNoteByPitch(*GetCurrentInstrument(), pitch, static_cast<WORD>(rhythm & 0xFF)));
    if (!chord) return nullptr;
    RelinkAfterSystemEdit();
    return chord;
}

int CPellarkDoc::RemoveNoteAtCursor()
{
    EditScope edit(*this);
    if (!edit.Changed(DeleteNoteAtCursor(*GetCurrentInstrument()))) return 0;
    RelinkAfterSystemEdit();
    return 1;
}

// Moves a note by deleting it and entering it again on the neighbouring row. Returns null, with no
// undo step, when there is no note, the direction is 0, the target row is outside the staff or the
// entry is refused.
nChord* CPellarkDoc::StepNoteAtCursor(int direction)
{
    EditScope edit(*this);
    CInstrument& part = *GetCurrentInstrument();
    CClef& staff = CurrentStaff(part);
    nChord* chord = part.GetChordAtCursor(false);
    nNotes* note = FindNoteAtCursor(part);
    if (!chord || !note || direction == 0) return nullptr;
    const CInstrumentDlg& d = DefinitionOf(part);
    const int line = staff.m_cursor.y;
    // A positive direction goes to the smaller row number: from row 3, direction 1 aims at row 2.
    const int target = line - (direction > 0 ? 1 : -1);
    if (target < 0 || target >= staff.m_cursorLines) return nullptr;
    char16_t key = 0;
    if (staff.IsTablature()) {
        // The same fret sign one line over.
        const int fret = note->pitch - d.m_tab.GetOpenPitch(note->course) - 23;
        if (fret < 0) return nullptr;
        // The letter j is skipped: fret 8 gives 'i' and fret 9 gives 'k'. A note of pitch 72 on a
        // course whose open pitch is 40 has fret 72 - 40 - 23 = 9, hence 'k'.
        key = static_cast<char16_t>(fret < 9 ? u'a' + fret : u'k' + fret - 9);
    } else {
        // Off tablature the key is the same for every note; only the moved cursor row differs.
        key = u'a';
    }
    // Copied by value, because the next call removes the note that the pointer refers to.
    const nNotes saved = *note;
    DeleteNoteAtCursor(part);
    staff.m_cursor.y = target;
    nChord* changed = ::InputKey(part, key, static_cast<WORD>(chord->rhythm & ~nChord::kDot), false);
    // The row is changed only for the entry call and is put back before either outcome is handled.
    staff.m_cursor.y = line;
    if (!changed) {
        // The note cannot stand there: it goes back as it was.
        chord->notes.SetNote(saved.pitch, saved.course, saved.staffPitch, staff.IsTablature());
        return nullptr;
    }
    edit.Changed(changed);
    RelinkAndUpdate(2);
    return changed;
}

// Works from the cursor row to a staff step under the clef in force, then to a pitch, then to a
// course that can play it. The refusals for tablature, an occupied place or an unplayable pitch
// come before the snapshot is taken.
nChord* CPellarkDoc::InputCursorLineNote()
{
    CInstrument& part = *GetCurrentInstrument();
    const CClef& staff = CurrentStaff(part);
    if (staff.IsTablature() || FindNoteAtCursor(part)) return nullptr;
    const CInstrumentDlg& d = DefinitionOf(part);
    const int step = ClefStepFor(staff, staff.m_cursor.y, ClefAtCursor(part));
    const int pitch = d.m_key.StepToPitch(step) - EntryTransposition(d.m_key);
    const int course = d.m_tab.GetCourseForPitch(pitch - 23, -1);
    // A pitch the instrument cannot play is refused, as typed entry refuses it.
    if (pitch <= 0 || pitch >= 255 || course < 0) return nullptr;
    EditScope edit(*this);
    nChord* chord = part.GetChordAtCursor(true);
    // A bare bar loses its flags before its kind is tested, so that it can take the note.
    if (chord->flags == nChord::kBareBar) chord->flags = 0;
    if (chord->Kind() != 0) {
        ShowMessage(CString("Cannot input notes in special event"));
        return nullptr;
    }
    chord->notes.SetNote(pitch, course, step, false);
    CClef& current = CurrentStaff(part);
    // The cursor may stand one column past the last. With the cursor at 4 and a count of 4, the
    // note fills a new column and the count becomes 5.
    if (current.m_cursor.x == current.m_columnCount) ++current.m_columnCount;
    edit.Changed(chord);
    RelinkAfterSystemEdit();
    return chord;
}

int CPellarkDoc::SplitCursorChord(bool tie)
{
    EditScope edit(*this);
    if (!edit.Changed(SplitChordIntoTiedNotes(*GetCurrentInstrument(), tie))) return 0;
    RelinkAfterSystemEdit();
    return 1;
}

// The bar passes between two systems, so the views get hint 0 and show everything again rather
// than one system. The extra Update(true) runs before the usual relink, and only when something
// moved.
int CPellarkDoc::OnMoveLastBarDown()
{
    EditScope edit(*this);
    CSystemArray* section = GetCurrentSection();
    const int moved = edit.Changed(
        section->MoveBarBetweenSystems(section->m_currentSystem, GetCurrentSystem()->m_currentPart, 1, false));
    if (moved) {
        section->Update(true);
        RelinkAndUpdate(0);
    }
    return moved;
}

// With replace, the chord at the cursor is deleted first, inside the same snapshot, so that one
// undo brings back the old chord and removes the new one.
nChord* CPellarkDoc::InsertAlfabetoByLetter(char letter, int rhythm, bool replace)
{
    EditScope edit(*this);
    CInstrument& part = *GetCurrentInstrument();
    if (replace) ::DeleteChordAtCursor(part);
    nChord* chord = edit.Changed(InsertAlfabetoChord(part, letter, static_cast<BYTE>(rhythm)));
    if (!chord) return nullptr;
    chord->events.RemoveType(MetaType::ChordName);
    ++CurrentStaff(part).m_columnCount;
    RelinkAndUpdate(kHintCursor);
    return chord;
}

int CPellarkDoc::SetChordAlfabetoLetter(BYTE index)
{
    EditScope edit(*this);
    CInstrument* part = GetCurrentInstrument();
    if (!edit.Changed(part && ::SetAlfabetoLetter(*part, index))) return 0;
    RelinkAndUpdate(0);
    return 1;
}

int CPellarkDoc::InsertSystemSpace()
{
    EditScope edit(*this);
    if (!edit.Changed(GetCurrentSection()->InsertStaticSpaceAcrossSystem())) return 0;
    RelinkAndUpdate(kHintCursor);
    return 1;
}

int CPellarkDoc::ToggleNoteSign(int sign)
{
    EditScope edit(*this);
    if (!edit.Changed(ApplyNoteSignAtCursor(*GetCurrentInstrument(), sign))) return 0;
    RelinkAfterSystemEdit();
    return 1;
}

// On an existing bar line this changes its style in place; anywhere else it inserts a new bar. The
// scope is opened only in the first case, since InsertChordAtCursor takes its own snapshot.
void CPellarkDoc::InsertBarline(WORD flags)
{
    nChord* chord = GetCurrentChord();
    if (chord && chord->IsBarLine()) {
        EditScope edit(*this);
        edit.Changed(true);
        if (chord->SubKind() == 3) {
            // A repeat bar keeps its kind; its events take the style.
            if (CMetaEvent* e = chord->events.FindType(7)) e->value2 = flags / 16;
            if (CMetaEvent* e = chord->events.FindType(5)) e->value3 = flags / 16;
            // The events scale the style differently: flags of 32 become 2 in types 7 and 5, but
            // 512 in type 12.
            if (CMetaEvent* e = chord->events.FindType(12)) e->value3 = flags * 16;
        } else {
            // Bits 0xC survive from the old bar and the rest is replaced: old flags 0x1C with new
            // flags 0x21 give 0x2D.
            chord->flags = static_cast<WORD>((chord->flags & 0xC) | flags);
        }
        RelinkAfterSystemEdit();
        return;
    }
    auto* bar = new nChord;
    bar->flags = flags;
    InsertChordAtCursor(bar);
}

// Cuts the range to the voice before taking a snapshot: with 10 chords, first 8 and count 5 leave
// 2. A range with nothing left makes no undo step and never calls change; otherwise the edit
// counts as a change whatever the callback did.
void CPellarkDoc::EditRange(int first, int count, const std::function<void(nChordArray&, int, int)>& change)
{
    nChordArray& voice = GetCurrentInstrument()->GetActiveVoice();
    first = std::max(first, 0);
    count = std::min(count, voice.GetSize() - first);
    if (count <= 0) return;
    EditScope edit(*this);
    edit.Changed(true);
    change(voice, first, count);
    RelinkAfterSystemEdit();
}

void CPellarkDoc::SetSelectionRhythm(int rhythm, int flagGroup, int first, int count)
{
    EditRange(first, count, [=](nChordArray& voice, int f, int n) { voice.SetTupletInRange(f, n, rhythm, flagGroup); });
}

void CPellarkDoc::ToggleSelectionDots(int first, int count)
{
    EditRange(first, count, [](nChordArray& voice, int f, int n) { voice.ApplyDottedPairs(f, n); });
}

// The buffer is made owning even when the range is refused; its contents are then left alone.
void CPellarkDoc::CopyChords(int first, int count, nChordArray& buffer) const
{
    const nChordArray& voice = GetCurrentInstrument()->GetActiveVoice();
    buffer.SetOwning(true);
    if (first < 0 || first >= voice.GetSize() || count <= 0) return;
    buffer.CopyRange(voice, first, count);
}

int CPellarkDoc::CutChords(int first, int count, nChordArray& buffer)
{
    nChordArray& voice = GetCurrentInstrument()->GetActiveVoice();
    if (first < 0 || first >= voice.GetSize() || count <= 0) return 0;
    // The copy must be made before the deletion, while the chords are still in the voice.
    CopyChords(first, count, buffer);
    EditScope edit(*this);
    edit.Changed(voice.DeleteChords(first, count, true));
    voice.totalTicks = 0;
    CClef* staff = GetCurrentStave();
    // A cursor beyond the start of the cut falls back to it: after a cut from 4, column 9 becomes
    // 4, while column 2 stays.
    staff->m_cursor.x = std::min<LONG>(staff->m_cursor.x, first);
    RelinkAndUpdate(0);
    return 1;
}

// Inserts copies, so the same buffer can be pasted again. A buffer of nothing but empty slots
// returns 0 and leaves no undo step.
int CPellarkDoc::PasteChords(const nChordArray& buffer)
{
    if (buffer.IsEmpty()) return 0;
    EditScope edit(*this);
    CClef* staff = GetCurrentStave();
    nChordArray& voice = GetCurrentInstrument()->GetActiveVoice();
    const int at = std::clamp(static_cast<int>(staff->m_cursor.x), 0, voice.GetSize());
    // An empty slot of the buffer is not pasted: compaction would drop it.
    int pasted = 0;
    for (const nChord* c : buffer)
        if (c) voice.InsertAt(at + pasted++, new nChord(*c));
    if (pasted == 0) return 0;
    voice.totalTicks = 0;
    staff->m_columnCount += pasted;
    edit.Changed(true);
    // Remembered by address so that the cursor can follow the first pasted chord if the relink
    // moves it; if it is not found, the cursor column stays.
    const nChord* first = at < voice.GetSize() ? voice.GetAt(at) : nullptr;
    // RelinkAndLocateChord tells the views but does not set this flag.
    SetModifiedFlag();
    const CPoint cursor = RelinkAndLocateChord(first);
    if (cursor.x >= 0) staff->m_cursor.x = cursor.x;
    return 1;
}

// Direction 1 shortens the values; any other number lengthens them. With a positive count only
// that range changes and the result is 1 even if the range lies outside the voice. Otherwise the
// whole section changes, after a confirmation asked before the snapshot is taken.
int CPellarkDoc::ShiftFlagValues(int direction, int first, int count)
{
    const bool shorter = direction == 1;
    if (count > 0) {
        EditRange(first, count, [=](nChordArray& voice, int f, int n) { voice.ShiftRhythm(f, n, shorter); });
        return 1;
    }
    const CString text = CString(shorter ? "Divide " : "Double ") + CString("all flag values for this section");
    if (ShowMessage(text, CString(), kPromptOkCancel) != kAnswerOk) return 0;
    EditScope edit(*this);
    edit.Changed(true);
    GetCurrentSection()->ScaleAllRhythms(shorter);
    RelinkAndUpdate(0);
    return 1;
}

nChord* CPellarkDoc::SetBourdonNote(int index, int rhythm, char fret, bool overwrite)
{
    EditScope edit(*this);
    nChord* chord = edit.Changed(
        SetBourdonAtCursor(*GetCurrentInstrument(), fret, index, static_cast<WORD>(rhythm & 0xFF), overwrite));
    if (chord) RelinkAfterSystemEdit();
    return chord;
}

int CPellarkDoc::AddPedal(int index)
{
    nChord* chord = GetCurrentChord();
    if (!chord || !chord->IsOrdinary()) return 0;
    EditScope edit(*this);
    edit.Changed(chord->events.AddPedalEvent(index));
    SetModifiedAndUpdate(kHintCursor);
    return 1;
}

// Either branch changes the chord: if no event of this type could be removed, a blank one is
// added. The section is not relinked; the views are only told of the change.
int CPellarkDoc::ToggleCursorEvent(int type)
{
    nChord* chord = GetCurrentChord();
    if (!chord) return 0;
    EditScope edit(*this);
    edit.Changed(true);
    if (!chord->events.RemoveType(type)) chord->events.Add(new CMetaEvent(type, CString(), 0, 0, 0));
    SetModifiedAndUpdate(kHintCursor);
    return 1;
}

// Switches linear mode on or off. Going in stores a snapshot with the edit count; going out
// restores it if the count is the same. With a count of 7 on entry, 7 on exit brings the old
// systems back, while 8 means an edit was made and the section is reflowed instead.
void CPellarkDoc::ReflowForLinearMode()
{
    CSystemArray* section = GetCurrentSection();
    if (!section) return;
    if (!m_settings.m_linearMode) {
        m_beforeLinear.RemoveAll();
        section->PushUndo(m_beforeLinear);
        m_linearEdits = m_editCount;
        m_settings.m_linearMode = 1;
        section->Reflow(1, 20);
        // The chords' positions give the system its width.
        section->Update(false);
        section->m_currentSystem = 0;
    } else {
        m_settings.m_linearMode = 0;
        std::unique_ptr<CSystemArray> before;
        if (m_linearEdits == m_editCount && !m_beforeLinear.IsEmpty()) before = m_beforeLinear.Detach(0);
        if (before) {
            // Nothing was edited: the systems come back as they were.
            const int part = section->GetCurrentPartIndex();
            m_sections.SetAt(m_sections.m_current, before.release());
            section = GetCurrentSection();
            section->m_position = m_sections.m_current;
            section->m_currentSystem = 0;
            if (CStaveArray* system = section->IsEmpty() ? nullptr : section->GetAt(0))
                if (part >= 0 && part < system->GetSize()) system->m_currentPart = part;
        } else {
            section->Reflow(0, 20);
        }
        m_beforeLinear.RemoveAll();
    }
    // Outside linear mode the stored count is -1. On entry it is taken again after the reflow, so
    // that the switch itself is not mistaken for an edit.
    m_linearEdits = -1;
    if (m_settings.m_linearMode) m_linearEdits = m_editCount;
    UpdateAllViews(nullptr, 0);
}
