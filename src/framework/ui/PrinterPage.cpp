/*
 * Translates between numeric paper codes and Qt page sizes to set up a printer, measure its
 * printable area and run the page set-up dialog. One table serves both directions. The dialog
 * works on a temporary printer, whose layout is read back into the caller's values only after it
 * is accepted with a paper the table knows.
 */
#include "framework/ui/PrinterPage.h"

#include "framework/core/PaperSize.h"
#include "framework/core/Prompt.h"
#include "framework/ui/UiPrompts.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

struct PaperCode {
    int code;
    QPageSize::PageSizeId id;
};
constexpr PaperCode kPapers[] = {{1, QPageSize::Letter},    {3, QPageSize::Tabloid}, {5, QPageSize::Legal},
                                 {7, QPageSize::Executive}, {8, QPageSize::A3},      {9, QPageSize::A4},
                                 {11, QPageSize::A5},       {12, QPageSize::JisB4},  {13, QPageSize::JisB5}};

QPageSize::PageSizeId PaperId(int code)
{
    for (const PaperCode& p : kPapers)
        if (p.code == code) return p.id;
    // An unlisted code becomes A4 here, while the reverse lookup reports an unlisted size as 0.
    return QPageSize::A4;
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
    // An empty printable area would give a page without size, so the paper's own size stands in.
    if (r.width() <= 0 || r.height() <= 0) return PaperSizeTenthsMm(paperSize, landscape);
    // Adding 0.5 before the cast rounds to the nearest tenth: 203.26 mm becomes 2033, not 2032.
    return CSize(static_cast<int>(r.width() * 10 + 0.5), static_cast<int>(r.height() * 10 + 0.5));
}

int PaperCodeOf(const QPageSize& size)
{
    for (const PaperCode& p : kPapers)
        if (p.id == size.id()) return p.code;
    return 0;
}

PageSetupResult RunPageSetup(QWidget* parent, bool& landscape, int& paperSize)
{
    QPrinter printer(QPrinter::HighResolution);
    SetPrinterPaper(printer, landscape, paperSize);
    if (!UiPrompts().PageSetupDialog(parent, printer)) return PageSetupResult::kCancelled;
    const QPageLayout layout = printer.pageLayout();
    const int code = PaperCodeOf(layout.pageSize());
    // Returns before either reference is written, so paper and orientation change together or not
    // at all.
    if (code == 0) return PageSetupResult::kUnknownPaper;
    paperSize = code;
    landscape = layout.orientation() == QPageLayout::Landscape;
    return PageSetupResult::kChanged;
}

bool ChoosePrinterPaper(QWidget* parent, int& landscape, int& paperSize)
{
    // Any nonzero landscape counts as true; a successful choice writes back exactly 1 or 0.
    bool wide = landscape != 0;
    int paper = paperSize;
    const PageSetupResult r = RunPageSetup(parent, wide, paper);
    if (r == PageSetupResult::kUnknownPaper) ShowMessage(CString("This paper size cannot be kept with the document."));
    if (r != PageSetupResult::kChanged) return false;
    paperSize = paper;
    landscape = wide ? 1 : 0;
    return true;
}
