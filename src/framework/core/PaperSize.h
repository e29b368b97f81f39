#pragma once
// The paper sizes of the printer paper codes documents store (the Windows
// DMPAPER numbers: 1 Letter, 3 Tabloid, 5 Legal, 7 Executive, 8 A3, 9 A4,
// 11 A5, 12 B4 and 13 B5 of the JIS series).
#include "framework/core/Geometry.h"

// In tenths of a millimetre, portrait or landscape; codes the program does
// not know give A4.
CSize PaperSizeTenthsMm(int paperCode, bool landscape);
