#include "framework/core/PaperSize.h"

#include <utility>

CSize PaperSizeTenthsMm(int paperCode, bool landscape)
{
    CSize s;
    switch (paperCode) {
    case 1: s = CSize(2159, 2794); break;  // Letter
    case 5: s = CSize(2159, 3556); break;  // Legal
    case 8: s = CSize(2970, 4200); break;  // A3
    case 11: s = CSize(1480, 2100); break; // A5
    default: s = CSize(2100, 2970); break; // A4
    }
    if (landscape) std::swap(s.cx, s.cy);
    return s;
}
