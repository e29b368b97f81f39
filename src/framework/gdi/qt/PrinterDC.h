#pragma once
// Pages on a printer: a library of its own, so that what draws only to
// images and files loads neither the print support nor the widgets.
#include "framework/gdi/qt/QtDC.h"

class QPrinter;

// Pages on a printer that the caller has set up.
class CPrinterDC : public CPagedDC {
public:
    explicit CPrinterDC(QPrinter* printer);
    ~CPrinterDC() override;
};
