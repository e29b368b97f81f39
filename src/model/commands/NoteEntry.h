#pragma once
// Entering and deleting notes and chords at a part's edit cursor, on
// tablature and on staff notation.
#include "model/score/Score.h"

// 1 when a chord was removed or the cursor index is -1; 0 when the cursor
// is not below the voice's length.
int DeleteChordAtCursor(CInstrument& part);
// A typed key: a fret symbol on tablature, a note name letter position on
// staff notation ('s'/'d' sharpen, 'b'/'f' flatten, 'x' natural), '+'/'-'
// move the note under the cursor one fret. The chord changed, or null.
nChord* InputKey(CInstrument& part, char16_t key, WORD rhythm, bool replace);
nChord* EnterNoteAtStaffCursor(CInstrument& part, char16_t key, WORD rhythm, bool replace);
// A MIDI pitch, placed on the first course that can play it.
nChord* InputNoteByPitch(CInstrument& part, int pitch, WORD rhythm);
nNotes* FindNoteAtCursor(CInstrument& part);
// Removes the note under the cursor (with its linked events on staff
// notation); 1 when one was removed.
int DeleteNoteAtCursor(CInstrument& part);
