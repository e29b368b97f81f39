#pragma once
// The marking word of a note: slur length (bits 0-2), slur height (bits 3-5
// with bit 6 below the level), link position (bit 7), link kind (bits 8-11),
// note sign (bits 12-14) and the melody bit (15).
#include "framework/core/Types.h"

namespace notelinks {

constexpr WORD kTie = 0x0800;
constexpr WORD kTieAbove = 0x0880;
constexpr WORD kPositionFlag = 0x0080;
constexpr WORD kMelody = 0x8000;
constexpr int kTieKind = 8;

inline int Kind(WORD w)
{
    return (w >> 8) & 15;
}
inline int Length(WORD w)
{
    return w & 7;
}
// The slur height 0..14, 7 at the level of the note.
inline int Height(WORD w)
{
    const int v = (w >> 3) & 7;
    return (w & 0x40) ? 7 - v : 7 + v;
}

// Link kind k; the same kind again takes it off. The note sign goes with
// the old kind; a bare pull-off or hammer gets its level flag.
WORD WithKind(WORD w, int k);
// Note sign s; the same sign again takes it off.
WORD WithSign(WORD w, int s);
// One step down (or up) of the slur height; false at the end of the range.
bool StepHeight(WORD& w, bool down);
// What the slur dialog sets: length 1..8, height 0..14, the position flag
// and the kind; the sign and the melody bit are cleared.
WORD FromSlurSettings(int length, int height, bool position, int kind);
// A tie (above or below) or, on a tied note, none.
WORD ToggledTie(WORD w, bool above);

} // namespace notelinks
