/*
 * Starts painting on the caller's printer, at its resolution and full page size.
 */
#include "framework/gdi/qt/PrinterDC.h"

#include <QPrinter>

CPrinterDC::CPrinterDC(QPrinter* printer)
    : CPagedDC(printer->resolution(), printer->pageLayout().fullRectPixels(printer->resolution()).size())
{
    Begin(printer);
}

CPrinterDC::~CPrinterDC() = default;
