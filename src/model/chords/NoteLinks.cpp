/*
 * Edits the packed marking word of a note with plain bit operations. Most functions return a new
 * word; the height step changes its argument in place.
 */
#include "model/chords/NoteLinks.h"

namespace notelinks {

WORD WithKind(WORD w, int k)
{
    const int old = Kind(w);
    // The mask clears the sign along with the kind. The level flag below is added only if no other
    // bit is set.
    w = static_cast<WORD>(w & ~0x7F00);
    if (old != k) w = static_cast<WORD>(w | ((k & 15) << 8));
    if (w == 0x100 || w == 0x200) w = static_cast<WORD>(w | 0x40);
    return w;
}

WORD WithSign(WORD w, int s)
{
    const int old = (w >> 12) & 7;
    w = static_cast<WORD>(w & ~0x7000);
    if (old != s) w = static_cast<WORD>(w | ((s & 7) << 12));
    return w;
}

// v is the distance from the note's level and bit 6 the side, so downward steps shrink v above the
// level and grow it below. On false, w is unchanged.
bool StepHeight(WORD& w, bool down)
{
    int v = (w >> 3) & 7;
    bool below = (w & 0x40) != 0;
    if (down) {
        if (below) {
            if (v + 1 > 7) return false;
            ++v;
        } else if (v - 1 <= 0) {
            v = 0;
            below = true;
        } else {
            --v;
        }
    } else if (v == 0) {
        v = 1;
        below = false;
    } else if (below) {
        --v;
    } else {
        if (v + 1 > 7) return false;
        ++v;
    }
    w = static_cast<WORD>((w & ~0x78) | (v << 3) | (below ? 0x40 : 0));
    return true;
}

// Length is stored less one and height as a distance from 7: length 3, height 4, no position and
// kind 2 give 0x25A.
WORD FromSlurSettings(int length, int height, bool position, int kind)
{
    const int v = height >= 7 ? height - 7 : 7 - height;
    return static_cast<WORD>(((kind & 15) << 8) | ((v & 7) << 3) | (position ? kPositionFlag : 0) | ((length - 1) & 7) |
                             (height < 7 ? 0x40 : 0));
}

WORD ToggledTie(WORD w, bool above)
{
    if (Kind(w) == kTieKind) return 0;
    return above ? kTieAbove : kTie;
}

} // namespace notelinks
