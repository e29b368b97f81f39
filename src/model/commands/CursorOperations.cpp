/*
 * Carries out edits at a part's cursor, whose x is a slot of the active voice and whose y is a
 * line of the current staff. The edits first find the chord or note there, through SlotAt,
 * LocateChord or the part's own lookup, and mostly return 0 or null when nothing is found. Changes
 * are made directly in the voice's chords, and chords made here pass into the voice's ownership.
 * Work for the chord editors and the user interface goes through one shared set of hooks, each
 * tested before it is called.
 */
#include "model/commands/CursorOperations.h"

#include "framework/core/Exceptions.h"
#include "model/chords/KeyAdapter.h"
#include "model/commands/StaffCursor.h"

#include <memory>
#include <utility>

namespace {

CursorEditHooks& Hooks()
{
    static CursorEditHooks hooks;
    return hooks;
}

// Treats an index outside the voice like an empty slot, so callers need only one null test.
nChord* SlotAt(nChordArray& voice, int index)
{
    return index >= 0 && index < voice.GetSize() ? voice.GetAt(index) : nullptr;
}

} // namespace

void SetCursorEditHooks(CursorEditHooks hooks)
{
    // Replaces the whole set: a hook left empty in the argument is switched off, even if it was
    // set before.
    Hooks() = std::move(hooks);
}

std::pair<int, int> GetCursorPosition(const CInstrument& part)
{
    const CClef& staff = CurrentStaff(part);
    return {staff.m_cursor.x, staff.m_cursor.y};
}

nNotes* LocateChord(CInstrument& part, int index, int line, bool mapCourses)
{
    nChord* chord = SlotAt(part.GetActiveVoice(), index);
    if (!chord) return nullptr;
    const CClef& staff = CurrentStaff(part);
    if (!staff.IsTablature()) {
        // On a pitched staff the cursor's own line and clef decide; line and mapCourses are read
        // only for tablature.
        const int step = ClefStepFor(staff, staff.m_cursor.y, ClefAtCursor(part));
        return chord->notes.FindByStaffPitch(step).first;
    }
    const int course = mapCourses ? CourseForLine(part, line) : line;
    return chord->FindNoteOnCourse(course);
}

void SetCurrentPlace(CSystemArray& section, int system, int part, int staff)
{
    if (system < 0 || system >= section.GetSize()) return;
    section.m_currentSystem = system;
    CStaveArray* s = section.GetAt(system);
    if (!s || part < 0 || part >= s->GetSize()) return;
    s->m_currentPart = part;
    CInstrument* p = s->GetAt(part);
    if (p && staff >= 0 && staff < p->GetSize()) p->m_currentStaff = staff;
}

nNotes* LocateCursorChord(CInstrument& part)
{
    const CClef& staff = CurrentStaff(part);
    return LocateChord(part, staff.m_cursor.x, staff.m_cursor.y, staff.IsTablature());
}

void MoveCursorByBar(CInstrument& part, bool backwards)
{
    CClef& staff = CurrentStaff(part);
    const nChordArray& voice = part.GetActiveVoice();
    const int c = staff.m_cursor.x;
    const int size = voice.GetSize();
    auto isBar = [&](int i) { return voice.GetAt(i) && voice.GetAt(i)->IsBarLine(); };
    // A cursor past the end first comes back by one slot, whatever the direction.
    if (c >= size) {
        staff.m_cursor.x = c - 1;
        return;
    }
    if (backwards) {
        // A cursor before the first slot stays there: -1, never below.
        int reached = 0;
        if (c >= 1) {
            for (int i = c - 1; i >= 0; --i)
                if (isBar(i)) {
                    reached = i;
                    break;
                }
        }
        // Lands on the slot before the bar line found: with bar lines at 4 and 8, a cursor at 7
        // goes to 3. With none to the left, it goes to -1.
        staff.m_cursor.x = reached - 1;
        return;
    }
    // Starts at the cursor's own slot, so a cursor on a bar line stays there; without a bar line
    // ahead it goes to the last slot.
    for (int i = std::max(c, 0); i < size; ++i)
        if (isBar(i)) {
            staff.m_cursor.x = i;
            return;
        }
    staff.m_cursor.x = size - 1;
}

int MoveCursorToNextNoteChord(CInstrument& part)
{
    CClef& staff = CurrentStaff(part);
    nChordArray& voice = part.GetActiveVoice();
    for (;;) {
        // The cursor moves while searching and is not put back: on 0 it stands where the voice or
        // the staff's columns ended. It steps before it looks, so the chord it started on does not
        // count.
        if (staff.m_cursor.x >= voice.GetSize()) return 0;
        if (staff.m_cursor.x + 1 > staff.m_columnCount) return 0;
        ++staff.m_cursor.x;
        const nChord* c = SlotAt(voice, staff.m_cursor.x);
        if (c && c->IsOrdinary() && !c->notes.IsEmpty()) return 1;
    }
}

int ApplyNoteSignAtCursor(CInstrument& part, int command)
{
    nNotes* note = LocateCursorChord(part);
    if (!note) return 0;
    const bool tablature = CurrentStaff(part).IsTablature();
    nChord* chord = part.GetChordAtCursor(false);
    if (command == 6) {
        const CTabInstrument& tab = DefinitionOf(part).m_tab;
        // Reverses the sum in SetBourdonAtCursor, pitch = open + fret + 23: pitch 46 on an open
        // pitch of 20 is fret 3. This command returns here, so it does not reach the toggle below
        // although 6 is in its range.
        const int open = note->course < tab.GetCourseCount() ? tab.GetOpenPitch(note->course) : 0;
        return Hooks().actionEvent && chord ? Hooks().actionEvent(*chord, note->pitch - open - 23, tablature) : 0;
    }
    if (command == 61) {
        if (Hooks().ornamentGlyph && chord) Hooks().ornamentGlyph(*chord, *note, tablature);
        return 1;
    }
    if (command >= 0 && command <= 58) note->ToggleMarking(command);
    return 1;
}

int ShiftNoteAtCursor(CInstrument& part, int command)
{
    if (!CurrentStaff(part).IsTablature()) return 0;
    nNotes* note = LocateCursorChord(part);
    if (!note) return 0;
    const CTabCourses courses = DefinitionOf(part).m_tab.Courses();
    // A refused move beeps but still returns 1, since a note was found.
    if (!MoveNoteOneCourse(*note, command == 43 ? 1 : -1, courses) && Hooks().beep) Hooks().beep();
    if (nChord* chord = part.GetChordAtCursor(false)) {
        nNoteArray& notes = chord->notes;
        // The move can leave two neighbours out of course order; courses 2, 1 become 1, 2 again.
        for (int i = 0; i + 1 < notes.GetSize(); ++i) {
            nNotes* a = notes.GetAt(i);
            nNotes* b = notes.GetAt(i + 1);
            if (a && b && a->course > b->course) std::swap(notes.ElementAt(i), notes.ElementAt(i + 1));
        }
    }
    return 1;
}

int SwitchNoteToOtherVoice(CInstrument& part)
{
    nChord* chord = part.GetChordAtCursor(false);
    if (!chord) return 0;
    nNotes* note = LocateCursorChord(part);
    if (!note) return 0;
    return part.m_voices.MoveNoteToOtherVoice(part.m_activeVoice ? 1 : 0, *chord, *note);
}

nChord* SetBourdonAtCursor(CInstrument& part, char f, int k, WORD w, bool clear)
{
    CInstrumentDlg& d = DefinitionOf(part);
    const CTabInstrument& tab = d.m_tab;
    if (k < 0 || k > 8) return nullptr;
    // Checked before anything is removed, so a bad symbol loses nothing.
    const int fret = TabLetterFret(static_cast<char16_t>(static_cast<unsigned char>(f)));
    const int course = static_cast<BYTE>(tab.GetLineCourses() + k);
    // Offset 8 adds no note, so neither the fret nor the course has to be valid for it.
    if (k != 8 && (fret < 0 || course >= tab.GetCourseCount())) return nullptr;

    nChord* chord = part.GetActiveVoice().GetChordAt(CurrentStaff(part).m_cursor.x);
    // The removed notes' own events go with them.
    for (const nNotes* n : chord->notes)
        if (n && (clear || n->course >= tab.GetLineCourses())) chord->events.RemoveLinked(n);
    if (clear)
        chord->notes.RemoveAll();
    else
        chord->notes.RemoveCoursesFrom(tab.GetLineCourses());
    if (k == 8) return chord;

    const int pitch = static_cast<BYTE>(tab.GetOpenPitch(course) + fret + 23);
    // A chord that had no notes may carry the mark of an emptied one, which no longer fits once it
    // gets a note.
    if (chord->notes.IsEmpty()) chord->extraFlags = 0;
    chord->notes.SetNote(pitch, course, d.m_key.PitchToStep(pitch), true);
    // The new rhythm replaces the old one except for the dot, which the chord keeps.
    chord->rhythm = static_cast<WORD>(w | (chord->rhythm & nChord::kDot));
    return chord;
}

nChord* InsertAlfabetoChord(CInstrument& part, char letter, BYTE rhythm)
{
    CInstrumentDlg& d = DefinitionOf(part);
    const nChord* model = d.m_tab.m_alfabeto.FindChordByLetter(static_cast<WORD>(static_cast<BYTE>(letter)));
    if (!model) return nullptr;
    // The chart's own chord stays as it is; the copy gets staff pitches for this part's key.
    auto copy = std::make_unique<nChord>(*model);
    copy->notes.UpdateStaffPitches(nKeyAdapter(d.m_key));
    copy->rhythm = rhythm;
    nChordArray& voice = part.GetActiveVoice();
    const int at = CurrentStaff(part).m_cursor.x;
    // Refused before the copy is handed over, so a bad cursor leaks nothing.
    if (at < 0 || at > voice.GetSize()) CheckIndex(at, voice.GetSize() + 1, "alfabeto insert");
    // The voice takes the pointer before release, so the copy is still freed if the insertion
    // throws. A cursor just past the last slot appends.
    voice.InsertAt(at, copy.get());
    return copy.release();
}

int SetAlfabetoLetter(CInstrument& part, BYTE index)
{
    nChord* chord = part.GetChordAtCursor(false);
    if (!chord) return 0;
    const nChord* model = DefinitionOf(part).m_tab.m_alfabeto.FindChordByLetter(static_cast<WORD>('A' + index));
    if (!model) return 0;
    // Removes an earlier letter first, so the chord carries only the new one; index 2 stands for
    // 'C'.
    chord->events.RemoveType(MetaType::AlfabetoChart);
    chord->events.Add(new CMetaEvent(MetaType::AlfabetoChart, model->text, index, 0, 0));
    return 1;
}

int SplitChordIntoTiedNotes(CInstrument& part, bool tie)
{
    nChordArray& voice = part.GetActiveVoice();
    const int index = CurrentStaff(part).m_cursor.x;
    nChord* slot = SlotAt(voice, index);
    if (!slot) return 0;
    if (slot->IsRepeatBar()) {
        voice.ExpandBarCountChord(index);
        return 1;
    }
    // Halving the shortest value would wrap round to a dotted breve.
    if (slot->ValueCode() == 7) return 0;
    auto copy = std::make_unique<nChord>(*slot);
    // One more in the rhythm code halves the value. A dotted chord of code 2 becomes codes 2 and
    // 3, its plain value and half of that; an undotted one becomes 3 and 3.
    if (slot->rhythm & nChord::kDot) {
        slot->rhythm &= 0xF7;
        copy->rhythm = static_cast<WORD>(slot->rhythm + 1);
    } else {
        slot->rhythm = static_cast<WORD>(slot->rhythm + 1);
        copy->rhythm = slot->rhythm;
    }
    // Only the second chord's notes are marked, as the tie is kept with the later one.
    if (tie) nChordArray::SetAllFlagsWord(copy->notes);
    voice.InsertAt(index + 1, copy.release());
    return 1;
}
