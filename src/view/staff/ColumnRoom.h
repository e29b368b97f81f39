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

// The widths of a line's runs (columns, or bars under proportional spacing)
// on a line of the width: each at least its least width and the others
// their natural width or, where the line is short of room, the same share of
// it but not under their floor; all alike narrower when even the least
// widths overflow. Empty when no run needs more than its natural width.
std::vector<double> WidenRuns(const std::vector<double>& least, const std::vector<double>& natural,
                              const std::vector<double>& floor, double width);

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

// The columns a system's voices are drawn in: shared by its parts' bar
// lines when it has two or more, widened for lyrics. Under proportional
// spacing a syllable wider than the room to its voice's next chord widens
// the bars it reaches over, each bar alike so that its chords keep their
// proportions, or, where the line cannot hold that, the room it spans.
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
