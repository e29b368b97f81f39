// Printing, print preview and the PDF export: one loop over the pages of the
// job, drawn by the page drawing at zoom 100.
#include "view/ui/PellarkView.h"

#include "framework/core/Prompt.h"
#include "framework/gdi/qt/PrinterDC.h"
#include "framework/gdi/qt/QtDC.h"
#include "framework/ui/PrinterPage.h"
#include "framework/ui/UiPrompts.h"
#include "view/pages/PageBreaks.h"
#include "view/pages/PrintLoop.h"
#include "view/pages/qt/QtPageServices.h"
#include "view/ui/PageDrawing.h"

#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

namespace {

// What a print job changes of the screen, put back on every way out: the
// page shown, the scroll position and the sizes at the screen's zoom.
class ScreenStateScope {
public:
    ScreenStateScope(CPellarkView& view, CPellarkDoc& doc, int& currentPage)
        : m_view(view), m_doc(doc), m_page(currentPage), m_scroll(view.GetScrollPosition())
    {
        view.ScrollToPosition(CPoint(0, 0));
    }
    ~ScreenStateScope()
    {
        if (!m_doc.m_sections.IsEmpty()) {
            BreakCurrentSection(m_doc);
            m_page = m_doc.PageOfSystem(m_doc.GetCurrentSection()->m_currentSystem);
        }
        m_view.ActivatePage();
        m_view.UpdateScrollSizes();
        m_view.ScrollToPosition(m_scroll);
        m_view.viewport()->update();
    }

private:
    CPellarkView& m_view;
    CPellarkDoc& m_doc;
    int& m_page;
    CPoint m_scroll;
};

} // namespace

int CPellarkView::PrintPages(CPagedDC& dc)
{
    if (!dc.IsOpen() || m_doc->m_sections.IsEmpty()) return 0;
    ScreenStateScope screen(*this, *m_doc, m_currentPage);
    // The document's one print loop, as the PDF tool and the preview print.
    return PrintDocument(
        *m_doc, dc, [&dc] { return dc.NewPage(); }, &m_jobPageSections);
}

bool CPellarkView::ExportPdf(const std::string& path)
{
    if (m_doc->m_sections.IsEmpty()) return false;
    int printed = 0;
    std::string error;
    {
        ScreenStateScope screen(*this, *m_doc, m_currentPage);
        // The same writer and pages as the command line's.
        printed = PrintDocumentToPdf(*m_doc, path, error);
    }
    if (printed < 0) {
        ShowMessage(CString("Cannot write the PDF file ") + CString(path) +
                    (error.empty() ? CString() : CString(": ") + CString(error)));
        return false;
    }
    return printed > 0;
}

void CPellarkView::OnFilePrint()
{
    QPrinter printer(QPrinter::HighResolution);
    const CPageDlg& ps = m_doc->m_settings.m_pageSettings;
    SetPrinterPaper(printer, ps.m_printerLandscape != 0, ps.m_paperSize);
    if (!UiPrompts().PrintDialog(this, printer)) return;
    // Printing to a file goes through the PDF writer, whose pages keep their
    // groups and searchable text.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        ExportPdf(printer.outputFileName().toStdString());
        return;
    }
    CPrinterDC dc(&printer);
    PrintPages(dc);
}

std::unique_ptr<QPrintPreviewDialog> CPellarkView::CreatePrintPreview(QPrinter& printer)
{
    const CPageDlg& ps = m_doc->m_settings.m_pageSettings;
    SetPrinterPaper(printer, ps.m_printerLandscape != 0, ps.m_paperSize);
    auto preview = std::make_unique<QPrintPreviewDialog>(&printer, this);
    QPrintPreviewWidget* pages = preview->findChild<QPrintPreviewWidget*>();
    auto opened = std::make_shared<bool>(false);
    connect(preview.get(), &QPrintPreviewDialog::paintRequested, this, [this, pages, opened](QPrinter* p) {
        CPrinterDC dc(p);
        PrintPages(dc);
        // The preview counts its pages after this returns: turn to the
        // section's page then, once.
        if (!*opened && pages) {
            *opened = true;
            const int first = CurrentSectionFirstPage();
            QMetaObject::invokeMethod(
                pages, [pages, first] { pages->setCurrentPage(std::max(first, 1)); }, Qt::QueuedConnection);
        }
    });
    if (pages)
        connect(preview.get(), &QDialog::finished, this, [this, pages] { OnEndPrintPreview(pages->currentPage()); });
    return preview;
}

int CPellarkView::CurrentSectionFirstPage() const
{
    const int current = m_doc->m_sections.m_current;
    for (size_t i = 0; i < m_jobPageSections.size(); ++i)
        if (m_jobPageSections[i] == current) return static_cast<int>(i) + 1;
    return 0;
}

void CPellarkView::OnEndPrintPreview(int page)
{
    const int section =
        page > 0 && page <= static_cast<int>(m_jobPageSections.size()) ? m_jobPageSections[page - 1] : -1;
    ActivatePage();
    if (section >= 0 && section < m_doc->m_sections.GetSize() && section != m_doc->m_sections.m_current) {
        m_currentPage = 0;
        m_doc->SetCurrentSection(section);
    }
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
