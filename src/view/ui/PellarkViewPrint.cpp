// Printing, print preview and the PDF export: one loop over the pages of the
// job, drawn by the page drawing at zoom 100.
#include "view/ui/PellarkView.h"

#include "framework/core/Prompt.h"
#include "framework/gdi/qt/QtDC.h"
#include "framework/ui/PrinterPage.h"
#include "framework/ui/UiPrompts.h"
#include "view/ui/PageDrawing.h"

#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

// The screen state a print job changes, put back on every way out.
class PrintJobScope {
public:
    PrintJobScope(CPellarkView& view, CPellarkDoc& doc, int& currentPage)
        : m_view(view), m_doc(doc), m_page(currentPage), m_savedPage(currentPage),
          m_zoom(doc.m_settings.m_pageSettings.m_zoom), m_scroll(view.GetScrollPosition())
    {
        CPageDlg& ps = doc.m_settings.m_pageSettings;
        ps.m_zoom = 100;
        view.ScrollToPosition(CPoint(0, 0));
        ps.SetOptionFromSaved(true);
    }
    ~PrintJobScope()
    {
        CPageDlg& ps = m_doc.m_settings.m_pageSettings;
        PageDrawing().Paginate(m_doc, false);
        ps.m_proportionalShown = 0;
        ps.m_zoom = m_zoom;
        m_page = m_savedPage;
        if (!m_doc.m_sections.IsEmpty()) {
            const CSystemArray* s = m_doc.GetCurrentSection();
            m_page = s->m_currentSystem / std::max(s->m_stavesPerPage, 1);
        }
        m_view.UpdateScrollSizes();
        m_view.ScrollToPosition(m_scroll);
        m_view.viewport()->update();
    }

private:
    CPellarkView& m_view;
    CPellarkDoc& m_doc;
    int& m_page;
    int m_savedPage;
    int m_zoom;
    CPoint m_scroll;
};

} // namespace

void CPellarkView::PrintPage(CDC& dc, int n, int frontPages)
{
    SetActivePageSettings(&m_doc->m_settings.m_pageSettings);
    ComputeScrollSizes(&dc);
    if (n > frontPages) {
        m_currentPage = n - frontPages - 1;
        OnDraw(dc);
    } else {
        PageDrawing().DrawFrontPage(*m_doc, dc, n - 1);
    }
}

int CPellarkView::PrintPages(CPagedDC& dc)
{
    if (!dc.IsOpen() || m_doc->m_sections.IsEmpty()) return 0;
    PrintJobScope scope(*this, *m_doc, m_currentPage);
    const int pages = PageDrawing().Paginate(*m_doc, true);
    const int front = PageDrawing().FrontPageCount(*m_doc);
    int printed = 0;
    for (int n = 1; n <= pages; ++n) {
        if (n > 1 && !dc.NewPage()) break;
        PrintPage(dc, n, front);
        ++printed;
    }
    return printed;
}

bool CPellarkView::ExportPdf(const std::string& path)
{
    const CPageDlg& ps = m_doc->m_settings.m_pageSettings;
    const CSize paper = GetPrinterPageSize(ps.m_printerLandscape != 0, ps.m_paperSize);
    int printed = 0;
    {
        CPdfDC pdf(path, paper.cx, paper.cy);
        if (!pdf.IsOpen()) {
            ShowMessage(CString("Cannot write the PDF file ") + CString(path));
            return false;
        }
        printed = PrintPages(pdf);
        if (!pdf.Close()) {
            ShowMessage(CString("Cannot write the PDF file ") + CString(path));
            return false;
        }
    }
    return printed > 0;
}

void CPellarkView::OnFilePrint()
{
    QPrinter printer(QPrinter::HighResolution);
    const CPageDlg& ps = m_doc->m_settings.m_pageSettings;
    SetPrinterPaper(printer, ps.m_printerLandscape != 0, ps.m_paperSize);
    printer.setFromTo(1, std::max(PageDrawing().Paginate(*m_doc, true), 1));
    if (!UiPrompts().PrintDialog(this, printer)) return;
    CPrinterDC dc(&printer);
    PrintPages(dc);
}

std::unique_ptr<QPrintPreviewDialog> CPellarkView::CreatePrintPreview(QPrinter& printer)
{
    const CPageDlg& ps = m_doc->m_settings.m_pageSettings;
    SetPrinterPaper(printer, ps.m_printerLandscape != 0, ps.m_paperSize);
    auto preview = std::make_unique<QPrintPreviewDialog>(&printer, this);
    connect(preview.get(), &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) {
        CPrinterDC dc(p);
        PrintPages(dc);
    });
    return preview;
}

void CPellarkView::OnFilePrintPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    std::unique_ptr<QPrintPreviewDialog> preview = CreatePrintPreview(printer);
    preview->exec();
}

void CPellarkView::OnExportPdf()
{
    QString proposed = QString::fromStdString(m_doc->GetPathName());
    if (proposed.endsWith(".plk", Qt::CaseInsensitive)) proposed.chop(4);
    if (!proposed.isEmpty()) proposed += ".pdf";
    const QString path = UiPrompts().SaveFileName(this, "Export as PDF", proposed, "PDF files (*.pdf)");
    if (path.isEmpty()) return;
    ExportPdf(path.toStdString());
}
