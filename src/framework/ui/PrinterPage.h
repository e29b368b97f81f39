#pragma once
// The paper of the default printer, in tenths of a millimetre.
#include "framework/core/Geometry.h"

class QPageSize;
class QPrinter;
class QWidget;

// The printable size of the default printer for a paper code (the
// Windows DMPAPER numbers of framework/core/PaperSize.h) and an
// orientation; without a printer the paper of the code itself.
CSize GetPrinterPageSize(bool landscape, int paperSize);
// Sets a printer's paper and orientation from the same values.
void SetPrinterPaper(QPrinter& printer, bool landscape, int paperSize);
// The paper code of a page size; 0 for a size that has none.
int PaperCodeOf(const QPageSize& size);

enum class PageSetupResult { kCancelled, kChanged, kUnknownPaper };
// The system's page set-up dialog on the paper and orientation given; after
// OK they hold the user's choice. A paper without a code changes neither.
PageSetupResult RunPageSetup(QWidget* parent, bool& landscape, int& paperSize);
// The same on a document's paper code and landscape switch: after OK they
// hold the choice; a paper without a code is said and changes neither.
// true when they changed.
bool ChoosePrinterPaper(QWidget* parent, int& landscape, int& paperSize);
