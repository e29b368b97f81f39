#pragma once
// The counts a staff's archive stores: its lines, its cursor rows and its
// columns, as its music and its instrument give them. The model keeps them
// right itself (after loading, an import and every edit) and saving works
// them out again, so that the caret and a saved file are the same whether
// or not a page was ever drawn; the drawing only reads them.
#include "model/instruments/Clef.h"

#include <optional>

class CInstrumentDlg;
class CStaveArray;
class CSystemArray;
class nChordArray;

struct StaffCounts {
    int lines = 5;
    int cursorRows = 17;
    int columns = 1; // the slots of the voice drawn last, and one
};

// Lines and cursor rows of a staff drawn with tab's letters: tablature (or
// percussion) has a line a course on the lines, staff notation five lines
// and seventeen rows.
StaffCounts StaffLineCounts(const CClef& staff, const CTabInstrument& tab);
// The voice of the two (upper, lower) that the staff draws last; null when
// it shows neither.
const nChordArray* LastDrawnVoice(const CClef& staff, const nChordArray& upper, const nChordArray& lower);
// All three as drawing leaves them (definition: the staff's part's); none
// for a staff drawing cannot draw.
std::optional<StaffCounts> DrawnStaffCounts(const CClef& staff, const CInstrumentDlg* definition,
                                            const nChordArray& upper, const nChordArray& lower);
// Every staff of a system that is drawn takes its drawn counts.
void SettleStaffCounts(CStaveArray& system);
// The same for every system of a section.
void SettleStaffCounts(CSystemArray& section);
