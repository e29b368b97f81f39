#include "view/pages/qt/QtPageServices.h"

#include "document/doc/PellarkDoc.h"
#include "framework/gdi/qt/MarkedPdfDC.h"
#include "framework/gdi/qt/QtDC.h"
#include "framework/richtext/RichDrawText.h"
#include "view/pages/PageServices.h"
#include "view/pages/PrintLoop.h"

#include "framework/core/MulDiv.h"

#include <QTextDocument>

#include <list>
#include <memory>
#include <mutex>

namespace {

// Laying RTF out is the costly part: a job measures a text and then prints
// it page by page, so the last few layouts are kept.
class QtRichTextRenderer : public IRichTextRenderer {
public:
    int MeasureHeight(CDC& dc, const CString& rtf, int width) override
    {
        CRect r(0, 0, width, 0);
        Flow(rtf).MeasureHeight(&dc, r);
        return r.Height();
    }
    bool Draw(CDC& dc, const CString& rtf, const CRect& rect, int zoom) override
    {
        return Flow(rtf).Draw(dc, rect, zoom);
    }
    int CountPages(const CString& rtf, CSize pageTwips) override { return Paged(rtf, pageTwips).pages; }
    bool DrawPage(CDC& dc, const CString& rtf, CSize pageTwips, int page, CPoint topLeft) override
    {
        return Paged(rtf, pageTwips).text->DrawPage(dc, page, topLeft, 100);
    }

private:
    struct Entry {
        CString rtf;
        CSize page; // (0, 0) for text laid out at a width
        std::unique_ptr<CRichDrawText> text;
        int pages = 0;
    };

    Entry& Find(const CString& rtf, CSize page)
    {
        for (auto it = m_cache.begin(); it != m_cache.end(); ++it)
            if (it->page == page && it->rtf == rtf) {
                m_cache.splice(m_cache.begin(), m_cache, it);
                return m_cache.front();
            }
        m_cache.push_front(Entry{rtf, page, std::make_unique<CRichDrawText>(rtf), 0});
        if (m_cache.size() > 8) m_cache.pop_back();
        return m_cache.front();
    }

    CRichDrawText& Flow(const CString& rtf) { return *Find(rtf, CSize()).text; }

    Entry& Paged(const CString& rtf, CSize pageTwips)
    {
        Entry& e = Find(rtf, pageTwips);
        if (e.pages == 0 && !e.text->IsEmpty()) {
            e.pages = e.text->Paginate(pageTwips);
            // A break at the end (the contents end in one) leaves a last page
            // with nothing to show: the text ends on the page before.
            const QTextDocument& doc = e.text->Document();
            int pos = doc.characterCount() - 1;
            while (pos > 0) {
                const QChar c = doc.characterAt(pos);
                if (!c.isSpace() && c != QChar::ParagraphSeparator && c != QChar::LineSeparator && c != QChar::Null &&
                    c.category() != QChar::Other_Format)
                    break;
                --pos;
            }
            const int last = e.text->PageOfPosition(pos);
            if (last > 0 && last < e.pages) e.pages = last;
        }
        return e;
    }

    std::list<Entry> m_cache;
};

int MulDivPixels(int tenthsMm, int dpi)
{
    return MulDiv(tenthsMm, dpi, 254);
}

} // namespace

void InstallQtPageServices()
{
    static std::once_flag once;
    std::call_once(once, [] {
        EnsureQtDrawing();
        static QtRichTextRenderer renderer;
        SetRichTextRenderer(&renderer);
        // Systems are measured for pagination at the resolution PDFs are printed at.
        static CImageDC measure(1, 1, 600, true);
        SetMeasuringDevice(&measure);
    });
}

int PrintDocumentToPdf(CPellarkDoc& doc, const std::string& path, std::string& error, int dpi,
                       std::vector<int>* pageSections)
{
    InstallQtPageServices();
    const CPageDlg& page = doc.m_settings.m_pageSettings;
    const CSize paper = PaperSizeTenthsMm(page.m_paperSize, page.m_orientation || page.m_printerLandscape);
    // The marked writer: every system, part, staff and chord a group of its
    // own, and all text searchable, rich text included.
    CMarkedPdfDC pdf(path, MulDivPixels(paper.cx, dpi), MulDivPixels(paper.cy, dpi), dpi);
    int pages = 0;
    try {
        pages = PrintDocument(
            doc, pdf, [&] { return pdf.NewPage(); }, pageSections);
    } catch (const std::exception& e) {
        error = e.what();
        return -1;
    }
    if (!pdf.Close()) {
        error = pdf.Error();
        return -1;
    }
    return pages;
}

bool RenderPageToPng(CPellarkDoc& doc, int n, const std::string& path, int dpi, std::string& error)
{
    InstallQtPageServices();
    const CPageDlg& page = doc.m_settings.m_pageSettings;
    const CSize paper = PaperSizeTenthsMm(page.m_paperSize, page.m_orientation || page.m_printerLandscape);
    CImageDC image(MulDivPixels(paper.cx, dpi), MulDivPixels(paper.cy, dpi), dpi, true);
    try {
        CPrintJob job(doc, image);
        if (n < 1 || n > job.PageCount()) {
            error = "page " + std::to_string(n) + " is outside the document's " + std::to_string(job.PageCount()) +
                    " pages";
            return false;
        }
        job.PrintPage(n);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    if (!image.SavePng(path, &error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}
