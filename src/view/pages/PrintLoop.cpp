/*
 * Turns a document into numbered output pages. A print job's constructor swaps in its own geometry
 * and part inks, sets the zoom to 100, computes the page rectangle and paginates; pages are then
 * drawn one by one, and the destructor puts geometry, inks and zoom back and paginates for the
 * screen. Page numbers run from 1: those up to the front page count go to the front matter, later
 * ones to the document's page drawing. The zoom lives in the document's own page settings, so it
 * reads 100 until the job is destroyed.
 */
#include "view/pages/PrintLoop.h"
#include "view/pages/DocumentPages.h"

#include "document/doc/PellarkDoc.h"
#include "framework/core/MulDiv.h"
#include "framework/gdi/DC.h"
#include "view/pages/PageServices.h"
#include "view/pages/PageSheet.h"
#include "view/pages/RtfText.h"
#include "view/pages/TitlePageDraw.h"
#include "view/staff/StaffLayout.h"

CSize PreparePageRect(CPellarkDoc& doc, CDC& dc)
{
    CPageDlg& page = doc.m_settings.m_pageSettings;
    CRect r;
    if (dc.IsPrinting()) {
        r = CRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
    } else {
        // Both lengths use the horizontal resolution, so the sheet keeps the paper's proportions
        // even on a device whose vertical resolution differs. A paper 2100 wide at zoom 50 becomes
        // 1050, and at 96 dots per inch 1050 * 96 / 254 gives 397.
        const CSize paper = PaperSizeTenthsMm(page.m_paperSize, page.m_orientation || page.m_printerLandscape);
        const int lpx = dc.GetDeviceCaps(LOGPIXELSX);
        r = CRect(0, 0, MulDiv(MulDiv(paper.cx, page.m_zoom, 100), lpx, 254),
                  MulDiv(MulDiv(paper.cy, page.m_zoom, 100), lpx, 254));
        SetScreenResolution(CSize(lpx, dc.GetDeviceCaps(LOGPIXELSY)));
    }
    SheetGeometry().pageRect = r;
    return r.Size();
}

CPrintJob::CPrintJob(CPellarkDoc& doc, CDC& dc)
    : m_doc(doc), m_dc(dc), m_inks(std::make_unique<PartInks>()), m_savedInks(PartInks::Current()),
      m_geometry(std::make_unique<PageGeometry>(SheetGeometry())), m_savedGeometry(PageGeometry::Current())
{
    // Nothing is edited while the job prints: what its pagination measures holds for its pages.
    PartInks::Current() = m_inks.get();
    // PreparePageRect below writes into the current geometry, so the job's own must be in place
    // first, or the rectangle would land in the screen's.
    PageGeometry::Current() = m_geometry.get();
    CPageDlg& page = doc.m_settings.m_pageSettings;
    SetActivePageSettings(&page);
    m_savedZoom = page.m_zoom;
    page.m_zoom = 100;
    page.SetOptionFromSaved(true);
    SetPrintJobDevice(&dc);
    PreparePageRect(doc, dc);
    ActiveDocumentScope active(&doc);
    dc.SaveDC();
    m_pages = Paginate(doc, true);
    dc.RestoreDC(-1);
}

CPrintJob::~CPrintJob()
{
    CPageDlg& page = m_doc.m_settings.m_pageSettings;
    // The screen paginates on its own page again.
    PageGeometry::Current() = m_savedGeometry;
    Paginate(m_doc, false);
    page.m_proportionalShown = 0;
    page.m_zoom = m_savedZoom;
    SetPrintJobDevice(nullptr);
    // m_inks is freed after this body, so the shared pointer has to let go of it here.
    PartInks::Current() = m_savedInks;
}

int CPrintJob::FirstPageOfCurrentSection() const
{
    const PageSequencing& pages = m_doc.m_settings.m_pageSettings.m_pages;
    for (int i = 0; i < pages.GetSize(); ++i) {
        const PageSequencing::stPageSequence* e = pages.Entry(i);
        // The entry's a is compared as a section index, and position counts from 0: position 4 is
        // page 5.
        if (e->kind == PageSequencing::kSectionPage && e->a == m_doc.m_sections.m_current) return e->position + 1;
    }
    return 0;
}

std::vector<int> CPrintJob::PageSections() const
{
    const PageSequencing& pages = m_doc.m_settings.m_pageSettings.m_pages;
    std::vector<int> sections;
    for (int i = 0; i < pages.GetSize(); ++i) {
        const PageSequencing::stPageSequence* e = pages.Entry(i);
        sections.push_back(e->kind == PageSequencing::kSectionPage ? e->a : -1);
    }
    return sections;
}

void CPrintJob::PrintPage(int n)
{
    CPageDlg& page = m_doc.m_settings.m_pageSettings;
    SetActivePageSettings(&page);
    ActiveDocumentScope active(&m_doc);
    PreparePageRect(m_doc, m_dc);
    // Document pages count from 0 after the front matter: with 3 front pages, page 4 of the job is
    // document page 0.
    const int front = page.m_pages.m_frontPageCount;
    m_dc.SaveDC();
    if (n > front) {
        DrawDocumentPage(m_doc, m_dc, n - front - 1);
    } else {
        PrintFrontMatterPage(m_doc, m_dc, n);
    }
    m_dc.RestoreDC(-1);
}

void PrintFrontMatterPage(CPellarkDoc& doc, CDC& dc, int n)
{
    CPageDlg& page = doc.m_settings.m_pageSettings;
    if (n < 1 || n > page.m_pages.GetSize()) return;
    ActiveDocumentScope active(&doc);
    const PageSequencing::stPageSequence* e = page.m_pages.Entry(n - 1);
    if (e->kind == PageSequencing::kTitlePage) {
        GetTitleTextRect(doc.m_settings, dc, SheetGeometry().pageRect);
    } else if (e->kind == PageSequencing::kDocumentPreface) {
        // The document keeps one preface, the title page's.
        CRTFPreface& preface = doc.m_settings.m_titlePage.m_preface;
        // b counts the preface's pages from 0, m_currentPage from 1.
        preface.m_currentPage = e->b + 1;
        PrintRtfPage(preface, dc);
    } else {
        if (doc.m_sectionList.GetSize() == 0) doc.FillSectionList();
        PrintFrontPage(doc.m_settings.m_titlePage, *e, dc, doc.m_sectionList);
    }
}

int PrintDocument(CPellarkDoc& doc, CDC& dc, const std::function<bool()>& newPage, std::vector<int>* pageSections)
{
    CPrintJob job(doc, dc);
    if (pageSections) *pageSections = job.PageSections();
    int printed = 0;
    for (int n = 1; n <= job.PageCount(); ++n) {
        // The first page is taken as already started, and an empty newPage stops nothing. After a
        // stop the count covers only the pages printed, while pageSections still describes the
        // whole job.
        if (n > 1 && newPage && !newPage()) break;
        job.PrintPage(n);
        ++printed;
    }
    return printed;
}
