// PageBreakTable of a document into its print job, and the drawing of one page:
// a page of systems with its headings, running header and page number, or
// a comments, facsimile or blank page.
#include "view/pages/DocumentPages.h"

#include "document/doc/PellarkDoc.h"
#include "framework/core/WebPictures.h"

#include "framework/core/Exceptions.h"
#include "framework/core/MulDiv.h"
#include "framework/core/Prompt.h"
#include "framework/gdi/BoundsDC.h"
#include "framework/gdi/DC.h"
#include "view/draw/GraphicUtil.h"
#include "view/pages/FacsimileDraw.h"
#include "view/pages/LineFitting.h"
#include "view/pages/PageBreaks.h"
#include "view/pages/PageServices.h"
#include "view/pages/PageSheet.h"
#include "view/pages/PageSystems.h"
#include "view/pages/RtfText.h"
#include "view/pages/TitlePageDraw.h"
#include "view/pages/TrackTextDraw.h"
#include "view/staff/StaffLayout.h"

#include <algorithm>
#include <filesystem>
#include <limits>

namespace {

const char* const kCommentsListHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 @Arial Unicode MS;}{\\f1\\fswiss\\fprq2"
    "\\fcharset0 MS Sans Serif;}{\\f2\\froman\\fprq2\\fcharset0 Cambria;}}{\\colortbl ;\\red0\\green0\\blue0;}"
    "\\viewkind4\\uc1\\pard\\qc\\cf1\\lang1033\\ul\\f0\\fs32 Section comments list\\par \\ulnone \\f1 \\par";

// Room left between the headings and the ink of the first system, in
// tenths of a millimetre.
constexpr int kHeadingGap = 30;

int MeasurePages(const CRTFPreface& text)
{
    return MeasureRtfForPrinter(const_cast<CRTFPreface&>(text));
}

int StavesPerPage(const CSystemArray& s)
{
    return s.PageStaves();
}

// A section's run of pages: its pages of systems (each run counted from the
// section's first entry in the work section), its comments, its facsimiles
// and its page break.
void AppendPageSequence(CPageDlg& page, CSystemArray& s, const std::vector<PageRun>& runs, int firstEntry)
{
    PageSequencing& list = page.m_pages;
    for (const PageRun& run : runs)
        list.AddSequence(run.count, PageSequencing::kSectionPage, s.m_position, run.first - firstEntry);
    if (page.m_printSectionComments && !s.m_secondPreface.m_rtf.IsEmpty()) {
        if (!page.m_commentsAtEnd)
            list.AddSequences(PageSequencing::kSectionComment, s.m_position, MeasureRtfForPrinter(s.m_secondPreface),
                              0);
        else
            AppendRtfBulletLine(page.m_sectionComments, s.m_secondPreface.m_rtf, s.m_titleBlock.m_text, s.m_position);
    }
    if (page.m_printFacsimiles)
        list.AddSequences(PageSequencing::kFacsimile, s.m_position, s.m_facsimiles.CountPictureLinks(), 0);
    if (s.m_flags & 1) list.AddSequence(0, PageSequencing::kBlank, s.m_position, 0);
}

// Where a heading block never placed stands, in screen pixels at scale 100
// from the top of the headings' room: the title at the top, the comments and
// the author 200 pixels left of the right margin, the author under the
// comments (at 30, or lower when the comments need more room). Blocks are
// measured at the zoom given.
CPoint HeadingPlace(int block, CDC& dc, CSystemArray& s, int zoom)
{
    zoom = zoom > 0 ? zoom : 100;
    const auto toScreen = [&](int units, int dpi) { return MulDiv(MulDiv(units, 96, dpi), 100, zoom); };
    const int right = toScreen(SheetGeometry().textArea.Width(), dc.GetDeviceCaps(LOGPIXELSX)) - 200;
    int below = 30;
    CTrackText& comments = s.m_commentsBlock;
    if (block == 2 && !comments.IsHidden() && !comments.m_text.IsEmpty()) {
        const CRect size = DrawBlockText(comments.m_font, dc, comments.m_text, TA_LEFT | TA_TOP, kBlockMeasureOnly, 0,
                                         0, static_cast<float>(zoom));
        // With half a line to spare between them.
        below = std::max(below, 10 + toScreen(size.Height() * 3 / 2, dc.GetDeviceCaps(LOGPIXELSY)));
    }
    const CPoint places[] = {CPoint(0, 10), CPoint(right, 10), CPoint(right, below)};
    return places[block];
}

// That place as an offset from the first system's box, as the block keeps
// it; the headings' room begins at top (device units).
CPoint DefaultHeadingOffset(int block, CDC& dc, CSystemArray& s, const CRect& first, const CPageDlg& page, int top)
{
    const int zoom = page.m_zoom > 0 ? page.m_zoom : 100;
    const int dpiX = dc.GetDeviceCaps(LOGPIXELSX), dpiY = dc.GetDeviceCaps(LOGPIXELSY);
    const CRect& area = SheetGeometry().textArea;
    const auto fromScreen = [zoom](int px, int dpi) { return MulDiv(MulDiv(px, dpi, 96), zoom, 100); };
    const CPoint at = HeadingPlace(block, dc, s, zoom);
    PageBlock place;
    place.dpi = CSize(dpiX, dpiY);
    place.scale = zoom;
    return place.DeviceToOffset(
        CPoint(area.left + fromScreen(at.x, dpiX) - first.left, top + fromScreen(at.y, dpiY) - first.top));
}

// A heading block that has been given no place yet.
bool Unplaced(const CTrackText& b)
{
    return b.m_offset == CPoint(0, 0) && !b.IsHidden();
}

// The section's title, comments and author blocks at its first system; one
// never placed stands where the screen would place it, in the room kept
// for the headings over the system's ink (at the page's top without one).
// "Do not print titles" keeps no room and shows none, on screen as in print.
// Nothing when the first system was not drawn on the page.
void DrawHeadingBlocks(CPellarkDoc& doc, CSystemArray& s, CDC& dc, CStaveArray& first, const SystemBoxes& boxes,
                       const CPageDlg& page)
{
    if (page.m_doNotPrintTitles) return;
    const CRect* found = FindBox(boxes, &first);
    if (!found) return;
    const CRect box = *found;
    const int room = HeadingRoom(doc, &first);
    const int top = room > 0 ? box.top - PageUnitsZoomed(page, dc, room + SystemExtentOf(doc, &first).above)
                             : SheetGeometry().textArea.top;
    CTrackText* blocks[] = {&s.m_titleBlock, &s.m_commentsBlock, &s.m_authorBlock};
    for (int i = 0; i < 3; ++i) {
        CTrackText& b = *blocks[i];
        // Drawn at the offset it would be given; it keeps the one it stores
        // (none) until the user places it.
        const CPoint stored = b.m_offset;
        if (Unplaced(b)) b.m_offset = DefaultHeadingOffset(i, dc, s, box, page, top);
        const CRect drawn = DrawTrackTextAtOffset(b, dc, page.m_zoom, box.left, box.top);
        LayoutRecorder::Block(dc, PageBlock::kHeading, b, drawn, page.m_zoom, &first);
        b.m_offset = stored;
    }
}

// The end text follows the section's last system.
void LinkEndText(CSystemArray& s)
{
    if (s.GetSize() > 0 && s.GetAt(s.GetSize() - 1)) s.GetAt(s.GetSize() - 1)->m_endText = &s.m_endTextBlock;
}

void AddSystems(std::vector<CStaveArray*>& work, CSystemArray& s)
{
    for (int i = 0; i < s.GetSize(); ++i) work.push_back(s.GetAt(i));
    LinkEndText(s);
}

} // namespace

int HeadingRoom(CPellarkDoc& doc, const CStaveArray* system)
{
    const CPageDlg& page = doc.m_settings.m_pageSettings;
    if (!system || page.m_doNotPrintTitles) return 0;
    CSystemArray* section = nullptr;
    for (CSystemArray* s : doc.m_sections)
        if (s && !s->IsEmpty() && s->GetAt(0) == system) section = s;
    if (!section) return 0;
    CDC* measure = GetMeasuringDevice();
    const int dpi = measure ? measure->GetDeviceCaps(LOGPIXELSY) : 600;
    CBoundsDC dc(dpi, dpi, true, CSize(20 * dpi, 20 * dpi), measure);
    CTrackText* blocks[] = {&section->m_titleBlock, &section->m_commentsBlock, &section->m_authorBlock};
    int bottom = 0; // screen pixels at 100 %
    for (int i = 0; i < 3; ++i) {
        CTrackText& b = *blocks[i];
        // Placed or not, so that dragging a heading never moves the music.
        if (b.IsHidden()) continue;
        const CRect size = DrawBlockText(b.m_font, dc, b.m_text, TA_LEFT | TA_TOP, kBlockMeasureOnly, 0, 0, 100.0f);
        bottom = std::max(bottom, HeadingPlace(i, dc, *section, 100).y + MulDiv(size.Height(), 96, dpi));
    }
    return bottom > 0 ? ClampedSum(MulDiv(bottom, 254, 96), kHeadingGap) : 0;
}

int Paginate(CPellarkDoc& doc, bool build)
{
    CPageDlg& page = doc.m_settings.m_pageSettings;
    SetActivePageSettings(&page);
    doc.m_pageSystems.RemoveAll();
    doc.m_pageStarts.RemoveAll();
    page.m_pages.Clear();
    if (doc.m_sectionList.GetSize() == 0) doc.FillSectionList();
    CTitlePage& title = doc.m_settings.m_titlePage;
    if (page.m_printAllSections) {
        if (title.m_contentsFlags == CTitlePage::kContentsRtf) WriteRTFContents(title, doc.m_sectionList);
        doc.m_settings.AddFrontMatterPages(MeasurePages);
    }
    page.m_sectionComments.m_rtf = kCommentsListHeader;
    page.m_sectionComments.m_bulletLines = 0;
    doc.m_workSection.clear();
    if (!build) return 0;
    // Systems are measured afresh on the job's device.
    doc.m_pagination.Clear();
    auto& starts = doc.m_pagination.sectionStarts;
    starts.assign(static_cast<size_t>(doc.m_sections.GetSize()), SectionStart{});
    const int available = PageMusicHeight(doc);

    if (!page.m_printAllSections) {
        const int pages = BreakCurrentSection(doc);
        for (int i = 0; i < pages; ++i)
            page.m_pages.AddSequence(doc.m_pagination.sectionPages[static_cast<size_t>(i)].count,
                                     PageSequencing::kSectionPage, doc.m_sections.m_current, i);
        return pages;
    }
    if (page.m_newPageOnNewSection) {
        int r = 0;
        for (int i = 0; i < doc.m_sections.GetSize(); ++i) {
            CSystemArray* s = doc.m_sections.GetAt(i);
            if (!s) continue;
            const int q = StavesPerPage(*s);
            starts[static_cast<size_t>(i)] = {r, 0};
            const int start = static_cast<int>(doc.m_workSection.size());
            AddSystems(doc.m_workSection, *s);
            CPageBreaker breaker(available, q);
            for (int k = start; k < static_cast<int>(doc.m_workSection.size()); ++k)
                breaker.Add(SystemExtentOf(doc, doc.m_workSection[static_cast<size_t>(k)]), false,
                            HeadingRoom(doc, doc.m_workSection[static_cast<size_t>(k)]));
            std::vector<PageRun> runs = breaker.Pages();
            for (PageRun& run : runs) run.first += start;
            // The last page keeps its empty places, as a full page would.
            const int blanks = runs.empty() ? 0 : (q - runs.back().count % q) % q;
            doc.m_workSection.insert(doc.m_workSection.end(), blanks, nullptr);
            if (!runs.empty()) runs.back().count += blanks;
            for (const PageRun& run : runs) doc.m_pageSystems.Add(run.count);
            doc.m_pageStarts.Add(r);
            AppendPageSequence(page, *s, runs, start);
            r += static_cast<int>(runs.size());
        }
        if (page.m_sectionComments.m_bulletLines > 0) {
            page.m_sectionComments.m_rtf += "}";
            page.m_pages.AddSequences(PageSequencing::kCommentsList, 0, MeasureRtfForPrinter(page.m_sectionComments),
                                      0);
        }
    } else {
        const int q = page.StavesPerPage();
        CPageBreaker breaker(available, q);
        const auto currentPage = [&] { return std::max(0, static_cast<int>(breaker.Pages().size()) - 1); };
        for (int i = 0; i < doc.m_sections.GetSize(); ++i) {
            CSystemArray* s = doc.m_sections.GetAt(i);
            if (!s) continue;
            // Pages of the page settings' systems, whatever the section's own number.
            const int start = static_cast<int>(doc.m_workSection.size());
            AddSystems(doc.m_workSection, *s);
            SectionStart& first = starts[static_cast<size_t>(i)];
            for (int k = start; k < static_cast<int>(doc.m_workSection.size()); ++k) {
                breaker.Add(SystemExtentOf(doc, doc.m_workSection[static_cast<size_t>(k)]), false,
                            HeadingRoom(doc, doc.m_workSection[static_cast<size_t>(k)]));
                if (k == start) first = {currentPage(), k - breaker.Pages().back().first};
            }
            if (s->GetSize() == 0) first = {currentPage(), breaker.RowsOnPage()};
            // The page the section's first system is on.
            doc.m_pageStarts.Add(first.page);
            const int rows = breaker.RowsOnPage();
            const int gap = rows == 0 ? 0 : (q - rows % q) % q;
            const int blanks = std::min(gap, std::clamp(page.m_blanksBetweenSections, 0, 4));
            for (int k = 0; k < blanks; ++k) {
                doc.m_workSection.push_back(nullptr);
                breaker.Add(SystemExtentOf(doc, nullptr), true);
            }
        }
        if (breaker.Pages().empty()) page.m_pages.AddSequence(0, PageSequencing::kSectionPage, 0, 0);
        int n = 0;
        for (const PageRun& run : breaker.Pages())
            page.m_pages.AddSequence(run.count, PageSequencing::kSectionPage, 0, n++);
        std::vector<int> pageStarts;
        for (int i = 0; i < doc.m_pageStarts.GetSize(); ++i)
            pageStarts.push_back(static_cast<int>(doc.m_pageStarts.GetAt(i)));
        page.m_pages.ResolveSectionPages(pageStarts);
    }
    if (title.m_contentsFlags == CTitlePage::kContentsRtf && title.m_includePageNumbers)
        WriteRTFContents(title, doc.m_sectionList);
    return page.m_pages.GetSize();
}

namespace {

// The heading blocks of the sections that begin on printed page p.
void DrawSectionHeadings(CPellarkDoc& doc, CDC& dc, int p, bool newPageOnNewSection, const SystemBoxes& boxes)
{
    CPageDlg& page = doc.m_settings.m_pageSettings;
    const int front = page.m_pages.m_frontPageCount;
    const PageSequencing::stPageSequence* e = page.m_pages.Entry(front + p);
    const int size = static_cast<int>(doc.m_workSection.size());
    if (newPageOnNewSection) {
        if (e->b != 0) return;
        CSystemArray* s = doc.m_sections.GetAt(e->a);
        CheckIndex(e->start, size, "DrawSectionHeadings");
        if (CStaveArray* first = doc.m_workSection[static_cast<size_t>(e->start)])
            DrawHeadingBlocks(doc, *s, dc, *first, boxes, page);
        return;
    }
    for (int i = 0; i < doc.m_sections.GetSize(); ++i) {
        CSystemArray* s = doc.m_sections.GetAt(i);
        const SectionStart start = doc.m_pagination.StartOf(i);
        if (!s || start.page != p || s->GetSize() == 0) continue;
        const int at = page.m_pages.Entry(front + start.page)->start + start.row;
        CheckIndex(at, size, "DrawSectionHeadings");
        if (CStaveArray* first = doc.m_workSection[static_cast<size_t>(at)])
            DrawHeadingBlocks(doc, *s, dc, *first, boxes, page);
    }
}

// The page drawn, and where it drew its systems.
void DrawPage(CPellarkDoc& doc, CDC& dc, int p, SystemBoxes& boxes)
{
    CPageDlg& page = doc.m_settings.m_pageSettings;
    SetActivePageSettings(&page);
    ActiveDocumentScope active(&doc);
    page.m_footnotes.Empty();
    page.m_footnoteCounter = 1;
    // A section in linear mode is one system as wide as its music; its
    // width in ticks is no length on the page, so the columns give it.
    if (doc.m_settings.m_linearMode)
        SheetGeometry().pageRect.right =
            SheetGeometry().pageRect.left + PageUnitsZoomed(page, dc, LinearPageWidth(doc));
    const bool printing = dc.IsPrinting();
    CRect textArea;
    if (printing && page.m_printAllSections) {
        try {
            const PageSequencing::stPageSequence* e = page.m_pages.Entry(page.m_pages.m_frontPageCount + p);
            if (!page.m_newPageOnNewSection) {
                textArea = DrawPageSystems(doc, dc, doc.m_workSection, e->start, e->count, p, &boxes);
            } else {
                if (e->kind == PageSequencing::kBlank) return;
                CSystemArray* s = doc.m_sections.GetAt(e->a);
                switch (e->kind) {
                case PageSequencing::kSectionComment:
                    s->m_secondPreface.m_currentPage = e->b + 1;
                    PrintRtfPage(s->m_secondPreface, dc);
                    return;
                case PageSequencing::kCommentsList:
                    page.m_sectionComments.m_currentPage = e->b + 1;
                    PrintRtfPage(page.m_sectionComments, dc);
                    return;
                case PageSequencing::kFacsimile: DrawFacsimileImage(s->m_facsimiles, e->b, dc); return;
                default: textArea = DrawPageSystems(doc, dc, doc.m_workSection, e->start, e->count, p, &boxes); break;
                }
            }
            if (!page.m_doNotPrintTitles) DrawSectionHeadings(doc, dc, p, page.m_newPageOnNewSection != 0, boxes);
            DrawPageHeader(doc.m_settings, dc, p, SheetGeometry().pageRect);
        } catch (const std::exception&) {
            ShowMessage(CString("An error occured while printing"));
            return;
        }
    } else {
        CSystemArray* s = doc.GetCurrentSection();
        const PageBreakTable& layout = doc.m_pagination;
        if (layout.section != s || layout.sectionSize != s->GetSize() || layout.sectionPages.empty())
            BreakCurrentSection(doc);
        std::vector<CStaveArray*> systems;
        AddSystems(systems, *s);
        const auto& runs = doc.m_pagination.sectionPages;
        if (p >= 0 && p < static_cast<int>(runs.size()))
            textArea = DrawPageSystems(doc, dc, systems, runs[static_cast<size_t>(p)].first,
                                       runs[static_cast<size_t>(p)].count, p, &boxes);
        else
            textArea = DrawPageSystems(doc, dc, systems, s->GetSize(), 0, p, &boxes);
        if (LayoutRecorder* recorder = LayoutRecorder::Of(dc)) recorder->page.area = textArea;
        // The first page shows the headings on screen as in print.
        if (p == 0)
            if (CStaveArray* first = s->GetAt(0)) DrawHeadingBlocks(doc, *s, dc, *first, boxes, page);
        DrawPageNumber(page, dc, p + 1);
    }
    if (!page.m_footnotes.IsEmpty())
        DrawBlockText(page.m_fonts[CPageDlg::kFootnotes], dc, page.m_footnotes, TA_LEFT | TA_BOTTOM, 1, textArea.left,
                      SheetGeometry().pageRect.bottom, static_cast<float>(page.m_zoom));
}

} // namespace

void DrawDocumentPage(CPellarkDoc& doc, CDC& dc, int p)
{
    SystemBoxes boxes;
    DrawPage(doc, dc, p, boxes);
}

void LayoutPageTextBlocks(CSystemArray& section, CDC& dc, const CPageDlg& page, const CRect& first, int titleAlignment,
                          int authorAlignment, int commentsAlignment)
{
    if (section.IsEmpty() || !section.GetAt(0)) return;
    const int zoom = dc.IsPrinting() ? 100 : (page.m_zoom > 0 ? page.m_zoom : 100);
    PageBlock place;
    place.dpi = CSize(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY));
    place.scale = zoom;
    const CRect& area = SheetGeometry().textArea;
    CTrackText* blocks[] = {&section.m_titleBlock, &section.m_commentsBlock, &section.m_authorBlock};
    const int modes[] = {titleAlignment, commentsAlignment, authorAlignment};
    for (int i = 0; i < 3; ++i) {
        CTrackText& b = *blocks[i];
        if (b.IsHidden() || modes[i] < 0 || modes[i] > 2) continue;
        // Never placed: its height is the one the page would give it.
        if (Unplaced(b)) b.m_offset = DefaultHeadingOffset(i, dc, section, first, page, area.top);
        const CRect measured = AlignTrackText(b, modes[i], area.left, 0, area.right, 0, 0, dc, zoom);
        // A centred block is drawn around its x.
        const int x = b.m_position.x + ((b.m_flags & CTrackText::kCentered) ? measured.Width() / 2 : 0);
        b.m_offset.x = place.DeviceToOffset(CPoint(x - first.left, 0)).x;
    }
}

void LayoutTitlesForPrinter(CPellarkDoc& doc, CDC& dc, int titleAlignment, int authorAlignment, int commentsAlignment)
{
    CSystemArray* s = doc.GetCurrentSection();
    if (!s || s->IsEmpty()) return;
    // The first page laid out as dc would draw it, drawing nothing.
    const CSize pixels =
        dc.IsPrinting() ? CSize(dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES)) : CSize(20000, 20000);
    CBoundsDC memory(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY), dc.IsPrinting(), pixels, &dc);
    SystemBoxes boxes;
    DrawPage(doc, memory, 0, boxes);
    const CRect* first = FindBox(boxes, s->GetAt(0));
    if (!first) return;
    LayoutPageTextBlocks(*s, memory, doc.m_settings.m_pageSettings, *first, titleAlignment, authorAlignment,
                         commentsAlignment);
}

bool ReformatSection(CPellarkDoc& doc, CDC& dc, CSize paper, const std::function<bool(PageReformat&)>& ask)
{
    CPageDlg& page = doc.m_settings.m_pageSettings;
    CSystemArray* s = doc.GetCurrentSection();
    if (!s) return false;
    // Lines too narrow for their syllables take fewer bars.
    const FittedLines fitted(doc);
    if (!ask) {
        doc.ReflowToPaper(paper);
        return true;
    }
    PageReformat values;
    values.spacing = page.m_scale;
    values.stavesPerPage = page.m_systemsPerPage;
    if (!ask(values)) {
        // A cancelled reformat counts as a change all the same.
        doc.SetModifiedFlag();
        return false;
    }
    if (values.reformatStaves) {
        page.m_scale = values.spacing;
        page.m_systemsPerPage = values.stavesPerPage;
        const int elements = static_cast<int>(doc.m_settings.GetReflowWidth(paper.cx));
        if (values.allSections) {
            doc.m_sections.ReflowAll(elements);
            doc.UpgradeOldDocument();
        } else {
            s->Reflow(1, elements);
            s->Reflow(0, elements);
            s->m_stavesPerPage = values.stavesPerPage;
        }
    }
    LayoutTitlesForPrinter(doc, dc, values.titleAlignment, values.authorAlignment, values.commentsAlignment);
    return true;
}

void RecomputeSystemsPerPage(CPellarkDoc& doc, CDC& dc)
{
    CSystemArray* s = doc.GetCurrentSection();
    if (!s || s->IsEmpty() || !s->GetAt(0)) return;
    // The first page laid out as dc would draw it gives the text area and
    // the height of a system.
    CBoundsDC memory(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY), dc.IsPrinting(), CSize(20000, 20000),
                     &dc);
    SystemBoxes boxes;
    DrawPage(doc, memory, 0, boxes);
    const CRect* first = FindBox(boxes, s->GetAt(0));
    if (!first) return;
    const CRect& area = SheetGeometry().textArea;
    const int height = std::max(1, static_cast<int>(first->Height()));
    s->m_stavesPerPage = s->ComputeSystemsPerPage(memory.GetDeviceCaps(LOGPIXELSY), area.top, area.bottom, height);
}
