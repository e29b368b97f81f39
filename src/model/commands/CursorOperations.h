#pragma once
// Operations of a part at its edit cursor: finding the note under it, moving
// it by bars, palette marks, course moves, voice switching, bourdons,
// alfabeto chords and tied splits. They work on the current staff and the
// active voice; none moves the cursor unless said.
#include "model/score/Score.h"

#include <functional>
#include <utility>

// Editors that belong to the chord helpers and the user interface.
struct CursorEditHooks {
    // The chord's action-event editor for a note's fret; its result is returned.
    std::function<int(nChord& chord, int fret, bool tablature)> actionEvent;
    // The ornament glyph choice for a note.
    std::function<void(nChord& chord, nNotes& note, bool tablature)> ornamentGlyph;
    // The error beep of a refused move.
    std::function<void()> beep;
};
void SetCursorEditHooks(CursorEditHooks hooks);

std::pair<int, int> GetCursorPosition(const CInstrument& part);
// The section's current system, its current part and that part's current
// staff, each set only when it exists and the one before was set.
void SetCurrentPlace(CSystemArray& section, int system, int part, int staff);
// The note of a chord under a line; mapCourses applies the tablature's
// course order. Null outside the voice or for an empty slot.
nNotes* LocateChord(CInstrument& part, int index, int line, bool mapCourses);
nNotes* LocateCursorChord(CInstrument& part);

void MoveCursorByBar(CInstrument& part, bool backwards);
// 1 when the cursor now stands on a chord with notes.
int MoveCursorToNextNoteChord(CInstrument& part);

// Palette commands: 0-58 toggle a marking, 6 edits the action event, 61
// picks an ornament glyph. 0 when no note is under the cursor.
int ApplyNoteSignAtCursor(CInstrument& part, int command);
// Moves the note under the cursor one course (43, '+', towards course 0).
int ShiftNoteAtCursor(CInstrument& part, int command);
int SwitchNoteToOtherVoice(CInstrument& part);

// A diapason note: fret symbol ('a'-'z' without 'j' being new, '0'-'9') on
// course (line courses + offset); offset 8 only removes the diapasons.
// An unknown fret symbol or a course the instrument lacks changes nothing.
nChord* SetBourdonAtCursor(CInstrument& part, char fret, int courseOffset, WORD rhythm, bool clear);

// Inserts a copy of the chart chord of a letter at the cursor.
nChord* InsertAlfabetoChord(CInstrument& part, char letter, BYTE rhythm);
// Tags the chord at the cursor with chart letter 'A' + index.
int SetAlfabetoLetter(CInstrument& part, BYTE index);

// Splits the chord at the cursor into two of half value (a dotted one into
// its undotted value and half of that), tied when asked; a bar line with a
// repeat count is expanded into its rests instead. The shortest value cannot
// be split: 0, no change.
int SplitChordIntoTiedNotes(CInstrument& part, bool tie);
