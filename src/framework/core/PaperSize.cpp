/*
 * Turns a paper code into a width and height: the switch gives the portrait size, and landscape
 * swaps the sides.
 */
#include "framework/core/PaperSize.h"

#include <utility>

CSize PaperSizeTenthsMm(int paperCode, bool landscape)
{
    CSize s;
    switch (paperCode) {
    case 1: s = CSize(2159, 2794); break;  // Letter
    case 3: s = CSize(2794, 4318); break;  // Tabloid
    case 5: s = CSize(2159, 3556); break;  // Legal
    case 7: s = CSize(1842, 2667); break;  // Executive
    case 8: s = CSize(2970, 4200); break;  // A3
    case 11: s = CSize(1480, 2100); break; // A5
    case 12: s = CSize(2570, 3640); break; // B4 (JIS)
    case 13: s = CSize(1820, 2570); break; // B5 (JIS)
    // Code 9 lands here along with the unknown codes.
    default: s = CSize(2100, 2970); break; // A4
    }
    // Letter becomes 2794 by 2159.
    if (landscape) std::swap(s.cx, s.cy);
    return s;
}
