#pragma once
// The paper of the default printer, in tenths of a millimetre.
#include "framework/core/Geometry.h"

class QPrinter;

// The printable size of the default printer for a paper code (the
// Windows DMPAPER numbers: 1 Letter, 5 Legal, 8 A3, 9 A4, 11 A5) and an
// orientation; without a printer the paper of the code itself.
CSize GetPrinterPageSize(bool landscape, int paperSize);
// Sets a printer's paper and orientation from the same values.
void SetPrinterPaper(QPrinter& printer, bool landscape, int paperSize);
