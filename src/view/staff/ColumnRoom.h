#pragma once
// The room the lyrics under a system's chords need. A syllable reaches from
// its chord's column towards the next chord of its voice; where it is wider
// than that, the columns it spans widen, and the columns without text give
// up room so that the line keeps its width.
#include <vector>

#include "framework/core/Geometry.h"
#include "view/staff/StaffLayout.h"

class CDC;
class CPageDlg;
class CStaveArray;

// The least width of each of the alignment's columns: each syllable (the
// widest verse of its chord) with a gap after it, shared over the columns
// up to the next chord of its voice or the line's end. 0 where no text asks.
std::vector<int> LyricRoom(const BarAlignment& columns, CDC& dc, const CPageDlg* page);

// The columns' edges (as BarAlignment::edges) for a line of the width: each
// column at least its least width and the others a column width wide or,
// where the line is short of room, equally narrower but not under floor.
// Empty when no column needs more than a column width.
std::vector<int> WidenColumns(const std::vector<int>& least, int columnWidth, int width, int floor);

// The narrowest line the least widths fit on, no column under floor.
long long LeastLineWidth(const std::vector<int>& least, int floor);

// The narrowest a column gets for the room of the texts beside it.
int NarrowestColumn(CDC& dc, const CPageDlg* page);

// The columns a system's voices are drawn in with equal spacing: shared by
// its parts' bar lines when it has two or more, widened for lyrics.
struct SystemColumns {
    BarAlignment bars;
    int columns = 0;
    int columnWidth = 1;
    // The lyrics need more room than the line has: they are squeezed.
    bool crowded = false;
};
// positionWord: the system's place in its section, as the system drawing has it.
SystemColumns LayOutSystemColumns(const CStaveArray& system, CDC& dc, const CPageDlg* page, int width,
                                  ULONGLONG positionWord);
