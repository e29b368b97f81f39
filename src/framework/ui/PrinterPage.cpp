#include "framework/ui/PrinterPage.h"

#include "framework/core/PaperSize.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

QPageSize::PageSizeId PaperId(int code)
{
    switch (code) {
    case 1: return QPageSize::Letter;
    case 5: return QPageSize::Legal;
    case 8: return QPageSize::A3;
    case 11: return QPageSize::A5;
    default: return QPageSize::A4;
    }
}

} // namespace

void SetPrinterPaper(QPrinter& printer, bool landscape, int paperSize)
{
    printer.setPageSize(QPageSize(PaperId(paperSize)));
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

CSize GetPrinterPageSize(bool landscape, int paperSize)
{
    // Without a printer the document's own paper, as its pages are drawn on.
    if (QPrinterInfo::defaultPrinter().isNull()) return PaperSizeTenthsMm(paperSize, landscape);
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::ScreenResolution);
    SetPrinterPaper(printer, landscape, paperSize);
    const QRectF r = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    if (r.width() <= 0 || r.height() <= 0) return PaperSizeTenthsMm(paperSize, landscape);
    return CSize(static_cast<int>(r.width() * 10 + 0.5), static_cast<int>(r.height() * 10 + 0.5));
}
