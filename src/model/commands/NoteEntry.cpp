/*
 * Turns typed keys and MIDI pitches into notes in the chord at a part's edit cursor, and finds or
 * deletes notes and chords there. The cursor's line becomes a course on tablature, or a staff step
 * and then a pitch on notation. Entry works out pitch, course and step together and refuses a bad
 * key before the chord's notes change, because the chord stores all three for a note. Stored
 * pitches lie 23 above the numbers the tablature uses, so 23 is taken off wherever a pitch is
 * matched to a course or fret.
 */
#include "model/commands/NoteEntry.h"

#include "framework/core/Prompt.h"
#include "model/commands/StaffCursor.h"

namespace {

bool IsFretKey(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z');
}

// The pitch code of the cursor step on a notation staff.
int CursorStepPitch(CInstrument& part, int step)
{
    // The transposition subtracted here is part of the stored pitch: a step that the key puts at
    // 60 gives 58 with a transposition of 2. Entry and lookup both go through this function, so
    // they compare like with like.
    const CKey& key = DefinitionOf(part).m_key;
    return key.StepToPitch(step) - EntryTransposition(key);
}

int CursorStep(CInstrument& part)
{
    const CClef& staff = CurrentStaff(part);
    return ClefStepFor(staff, staff.m_cursor.y, ClefAtCursor(part));
}

nNotes* FindByPitch(const nChord& chord, int pitch)
{
    for (nNotes* n : chord.notes.items())
        if (n && n->pitch == pitch) return n;
    return nullptr;
}

// '+' and '-': one fret up or down on the note's own course.
nChord* MoveNoteOneFret(CInstrument& part, int direction)
{
    const CClef& staff = CurrentStaff(part);
    if (!staff.IsTablature()) return nullptr;
    nChord* chord = part.GetChordAtCursor(false);
    if (!chord) return nullptr;
    nNotes* note = chord->FindNoteOnCourse(CourseForLine(part, staff.m_cursor.y));
    if (!note) return nullptr;
    CInstrumentDlg& d = DefinitionOf(part);
    if (note->course >= d.m_tab.GetCourseCount()) return chord;
    // With pitch 70 on a course whose open pitch is 45, the present fret is 70 - 45 - 23 = 2, so
    // '+' tries 3 and '-' tries 1.
    const int fret = note->pitch - d.m_tab.GetOpenPitch(note->course) - 23 + direction;
    // A move off either end of the fingerboard leaves the note as it was but still returns the
    // chord; null means there was no note to move.
    if (fret < 0 || fret >= CTabInstrument::kMaxFret) return chord;
    note->pitch = static_cast<BYTE>(note->pitch + direction);
    note->staffPitch = static_cast<BYTE>(d.m_key.PitchToStep(note->pitch));
    chord->notes.SortByPitch(false);
    return chord;
}

// The chord at the cursor made ready for notes; null for a special event.
nChord* ChordForEntry(CInstrument& part)
{
    nChord* chord = part.GetChordAtCursor(true);
    // This must come before the kind test, so that a bare bar is judged without its flag.
    if (chord->flags == nChord::kBareBar) chord->flags = 0;
    if (chord->Kind() != 0) {
        ShowMessage("Cannot input notes in special event");
        return nullptr;
    }
    return chord;
}

} // namespace

int DeleteChordAtCursor(CInstrument& part)
{
    const int index = CurrentStaff(part).m_cursor.x;
    nChordArray& voice = part.GetActiveVoice();
    if (index >= voice.GetSize()) return 0;
    // An index of -1 passes the length test above, so it is caught here before it could reach
    // DeleteAt.
    if (index == -1) return 1;
    voice.DeleteAt(index);
    voice.totalTicks = 0;
    return 1;
}

nChord* InputKey(CInstrument& part, char16_t c, WORD rhythm, bool replace)
{
    if (c == u'+' || c == u'-') return MoveNoteOneFret(part, c == u'+' ? 1 : -1);
    if (!IsFretKey(c)) return nullptr;
    CClef& staff = CurrentStaff(part);
    CInstrumentDlg& d = DefinitionOf(part);
    const CTabInstrument& tab = d.m_tab;
    nChord* chord = ChordForEntry(part);
    if (!chord) return nullptr;

    int pitch = 0, course = 0, step = 0;
    char sign = 0;
    if (staff.IsTablature()) {
        course = CourseForLine(part, staff.m_cursor.y);
        if (course < 0 || course >= tab.GetCourseCount()) return nullptr;
        pitch = tab.GetPitch(c, course);
        if (pitch < 0) return nullptr;
        step = d.m_key.PitchToStep(pitch);
    } else {
        step = CursorStep(part);
        if (c == u'x') {
            // A default key stands in for the part's own, so the signature does not alter the
            // step; the part's transposition still applies.
            pitch = CKey().StepToPitch(step) - EntryTransposition(d.m_key);
        } else {
            pitch = CursorStepPitch(part, step);
            if (c == u's' || c == u'd') sign = 's', ++pitch;
            if (c == u'b' || c == u'f') sign = 'b', --pitch;
        }
        course = tab.GetCourseForPitch(pitch - 23);
        if (course < 0) return nullptr;
    }
    // Pitches are stored in a byte, and entry accepts only 1 to 254.
    if (pitch <= 0 || pitch >= 255) return nullptr;

    // Every refusal lies above this line, so a rejected key never costs the chord its notes, even
    // with replace set.
    if (replace) chord->notes.RemoveAll();
    if (chord->notes.IsEmpty()) chord->extraFlags = 0;
    nNotes* note = chord->notes.SetNote(pitch, course, step, staff.IsTablature());
    if (note && sign && d.m_key.NeedsAccidental(sign, step, pitch)) note->options ^= 0x04;
    // Only the dot survives from the old rhythm; the other bits come from the argument.
    chord->rhythm = static_cast<WORD>((chord->rhythm & nChord::kDot) | rhythm);
    // Entering at the column just past the end adds one: with 12 columns and the cursor at 12, the
    // count becomes 13.
    if (staff.m_cursor.x == staff.m_columnCount) ++staff.m_columnCount;
    return chord;
}

nChord* EnterNoteAtStaffCursor(CInstrument& part, char16_t key, WORD rhythm, bool replace)
{
    return InputKey(part, key, rhythm, replace);
}

nChord* InputNoteByPitch(CInstrument& part, int pitch, WORD rhythm)
{
    CInstrumentDlg& d = DefinitionOf(part);
    if (pitch <= 0 || pitch >= 255) return nullptr;
    const int course = d.m_tab.GetCourseForPitch(pitch - 23);
    if (course < 0) return nullptr;
    nChord* chord = part.GetChordAtCursor(true);
    if (chord->notes.IsEmpty()) chord->extraFlags = 0;
    chord->notes.SetNote(pitch, course, d.m_key.PitchToStep(pitch), true);
    // Unlike a typed key, a MIDI note overwrites the whole rhythm word, dot included.
    chord->rhythm = rhythm;
    return chord;
}

nNotes* FindNoteAtCursor(CInstrument& part)
{
    nChord* chord = part.GetChordAtCursor(false);
    if (!chord) return nullptr;
    const CClef& staff = CurrentStaff(part);
    if (!staff.IsTablature()) return FindByPitch(*chord, CursorStepPitch(part, CursorStep(part)));
    return chord->FindNoteOnCourse(CourseForLine(part, staff.m_cursor.y));
}

int DeleteNoteAtCursor(CInstrument& part)
{
    nChord* chord = part.GetChordAtCursor(false);
    if (!chord) return 0;
    const CClef& staff = CurrentStaff(part);
    // The note's own events go with it, on either notation, so that no event
    // keeps a link to a deleted note.
    nNotes* note = staff.IsTablature() ? chord->FindNoteOnCourse(CourseForLine(part, staff.m_cursor.y))
                                       : FindByPitch(*chord, CursorStepPitch(part, CursorStep(part)));
    if (!note) return 0;
    // Links are matched through the note itself, so this has to run while the note still exists.
    chord->events.RemoveLinked(note);
    if (staff.IsTablature()) return chord->notes.RemoveNote(note->course, true) ? 1 : 0;
    chord->notes.DeleteAt(chord->notes.Find(note));
    return 1;
}
