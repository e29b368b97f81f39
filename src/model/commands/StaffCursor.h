#pragma once
// What the edit cursor of a part points at: the staff step under a line of a
// notation staff and the course under a line of a tablature staff.
#include "model/score/Score.h"

#include <functional>

// The staff step (octave * 7 + degree) under a cursor line of a notation
// staff with the given clef (CClef::ClefKind). The staff drawing may install
// its own rule; by default line 0 is the top staff line and each further line
// is one step lower.
using ClefStepFunction = std::function<int(const CClef& staff, int line, int clef)>;
void SetClefStepFunction(ClefStepFunction function);
int ClefStepFor(const CClef& staff, int line, int clef);

// The clef in force at the staff's cursor: the last clef change at or before
// it in the active voice, else the staff's own clef.
int ClefAtCursor(CInstrument& part);
// The course under a tablature line (reversed for Italian tablature).
int CourseForLine(const CInstrument& part, int line);
// The definition's key transposition as note entry subtracts it.
int EntryTransposition(const CKey& key);

CInstrumentDlg& DefinitionOf(const CInstrument& part);
CClef& CurrentStaff(const CInstrument& part);
