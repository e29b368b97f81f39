// Pagination of a document into its print job: the page records, the work
// section of every section's systems and the sections' first pages.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "PagesFixture.h"
#include "framework/core/MulDiv.h"
#include "framework/gdi/BoundsDC.h"
#include "framework/gdi/RecordingDC.h"
#include "support/DefaultInstrument.h"
#include "support/OwnTempFolder.h"
#include "view/pages/DocumentPages.h"
#include "view/pages/LineFitting.h"
#include "view/pages/PageBreaks.h"
#include "view/pages/PageSheet.h"
#include "view/pages/PrintLoop.h"
#include "view/staff/StaffLayout.h"

#include "view/pages/RtfText.h"
#include "view/pages/qt/QtPageServices.h"
#include "view/staff/StaffLayout.h"
#include <map>

CORVIN_INSTALL_DEFAULT_INSTRUMENT();

namespace {

using Kind = PageSequencing::Kind;

// A document of sections of the given sizes, with nothing else to print.
void Sections(CPellarkDoc& doc, const std::vector<int>& systems, int perPage)
{
    doc.m_sections.RemoveAll();
    for (size_t i = 0; i < systems.size(); ++i) {
        auto* s = new CSystemArray;
        pagesfixture::FillSection(*s, "S" + std::to_string(i), systems[i]);
        s->m_stavesPerPage = perPage;
        s->m_position = static_cast<int>(i);
        doc.m_sections.Add(s);
    }
    doc.m_sections.m_current = 0;
    doc.m_settings.m_pageSettings.m_systemsPerPage = perPage;
}

std::string Kinds(const CPellarkDoc& doc)
{
    std::string out;
    const PageSequencing& list = doc.m_settings.m_pageSettings.m_pages;
    for (int i = 0; i < list.GetSize(); ++i) out += std::to_string(list.Entry(i)->kind);
    return out;
}

// Work-section entries: 's' a system, '.' an empty place.
std::string Work(const CPellarkDoc& doc)
{
    std::string out;
    for (const CStaveArray* s : doc.m_workSection) out += s ? 's' : '.';
    return out;
}

class Pagination : public testing::Test {
protected:
    void SetUp() override
    {
        InstallQtPageServices();
        doc.m_settings.m_pageSettings.m_printAllSections = 1;
    }
    CPellarkDoc doc;
};

TEST_F(Pagination, SectionsOnNewPagesFillTheirLastPageWithEmptyPlaces)
{
    Sections(doc, {10, 3}, 8);
    doc.m_settings.m_pageSettings.m_newPageOnNewSection = 1;
    EXPECT_EQ(Paginate(doc, true), 3);
    EXPECT_EQ(Work(doc), "ssssssssss......"
                         "sss.....");
    EXPECT_EQ(Kinds(doc), "666");
    EXPECT_EQ(doc.m_pagination.StartOf(1).page, 2);
    const PageSequencing& list = doc.m_settings.m_pageSettings.m_pages;
    EXPECT_EQ(list.Entry(1)->start, 8);
    EXPECT_EQ(list.Entry(2)->a, 1);
    EXPECT_EQ(list.Entry(2)->start, 16);
    // The end text follows each section's last system.
    EXPECT_EQ(doc.m_workSection[9]->m_endText, &doc.m_sections.GetAt(0)->m_endTextBlock);
    Paginate(doc, false);
    EXPECT_TRUE(doc.m_workSection.empty());
}

TEST_F(Pagination, StoredCountsOutsideTheirRangesSizeNothing)
{
    // Staves per page and blanks between sections as a damaged file stores them.
    for (const int perPage : {INT_MAX, 100000, 0, -5}) {
        for (const int newPages : {0, 1}) {
            Sections(doc, {3, 2}, perPage);
            doc.m_settings.m_pageSettings.m_newPageOnNewSection = newPages;
            doc.m_settings.m_pageSettings.m_blanksBetweenSections = INT_MAX;
            Paginate(doc, true);
            EXPECT_LE(doc.m_workSection.size(), 2u * CSystemArray::kMaxStavesPerPage) << perPage;
        }
    }
}

TEST_F(Pagination, SectionsRunningOnShareTheirPages)
{
    Sections(doc, {3, 5, 4}, 4);
    doc.m_settings.m_pageSettings.m_blanksBetweenSections = 1;
    EXPECT_EQ(Paginate(doc, true), 4);
    EXPECT_EQ(Work(doc), "sss.sssss.ssss.");
    std::vector<std::pair<int, int>> first;
    for (int i = 0; i < doc.m_sections.GetSize(); ++i)
        first.emplace_back(doc.m_pagination.StartOf(i).page, doc.m_pagination.StartOf(i).row);
    EXPECT_EQ(first, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 2}}));
    std::vector<int> sections;
    const PageSequencing& list = doc.m_settings.m_pageSettings.m_pages;
    for (int i = 0; i < list.GetSize(); ++i) sections.push_back(list.Entry(i)->a);
    EXPECT_EQ(sections, (std::vector<int>{0, 1, 2, 2}));
}

TEST_F(Pagination, RunningOnTheContentsGiveThePageASectionBeginsOn)
{
    // One system a page: the second section begins on the third page.
    Sections(doc, {2, 3}, 1);
    doc.m_settings.m_pageSettings.m_blanksBetweenSections = 0;
    doc.m_settings.m_titlePage.m_includePageNumbers = 1;
    EXPECT_EQ(Paginate(doc, true), 5);
    const CTitlePage& title = doc.m_settings.m_titlePage;
    const PageSequencing& list = doc.m_settings.m_pageSettings.m_pages;
    EXPECT_EQ(doc.m_pagination.StartOf(1).page, 2);
    EXPECT_EQ(title.SectionPageNumber(list, 0), 1);
    EXPECT_EQ(title.SectionPageNumber(list, 1), 3);
}

TEST_F(Pagination, TheCurrentSectionAloneCountsItsOwnPages)
{
    Sections(doc, {17, 2}, 8);
    doc.m_settings.m_pageSettings.m_printAllSections = 0;
    doc.m_settings.m_titlePage.m_titlePageFlags = CTitlePage::kPrintTitlePage;
    EXPECT_EQ(Paginate(doc, true), 3);
    EXPECT_EQ(doc.m_settings.m_pageSettings.m_pages.m_frontPageCount, 0);
    // Drawn four to a page, the section takes five pages, and all five print.
    doc.m_sections.GetAt(0)->m_stavesPerPage = 4;
    EXPECT_EQ(Paginate(doc, true), 5);
}

TEST_F(Pagination, ASectionWithoutSystemsPrintsNothingAndStopsNothing)
{
    Sections(doc, {0, 2}, 4);
    doc.m_settings.m_pageSettings.m_newPageOnNewSection = 1;
    EXPECT_EQ(Paginate(doc, true), 1);
    EXPECT_EQ(doc.m_settings.m_pageSettings.m_pages.Entry(0)->a, 1);
}

TEST_F(Pagination, CommentsFacsimilesAndPageBreaksFollowTheirSection)
{
    Sections(doc, {2, 2}, 4);
    CPageDlg& page = doc.m_settings.m_pageSettings;
    page.m_newPageOnNewSection = 1;
    page.m_printSectionComments = 1;
    CSystemArray& s0 = *doc.m_sections.GetAt(0);
    FormatRtfTitleAndText(s0.m_secondPreface, CString("Notes"), CString("a short comment"));
    s0.m_facsimiles.AddLink(CString("C:\\scans\\page.PNG"));
    s0.m_facsimiles.AddLink(CString("C:\\scans\\notes.pdf"));
    s0.m_flags |= 1;
    EXPECT_EQ(Paginate(doc, true), 5);
    EXPECT_EQ(Kinds(doc), "64356");
    // At the end of the document instead: one list of every comment.
    page.m_commentsAtEnd = 1;
    FormatRtfTitleAndText(doc.m_sections.GetAt(1)->m_secondPreface, CString("More"), CString("another comment"));
    EXPECT_EQ(Paginate(doc, true), 5);
    EXPECT_EQ(Kinds(doc), "63567");
    EXPECT_EQ(page.m_sectionComments.m_bulletLines, 2);
}

TEST_F(Pagination, TheSectionCommentsListStartsFromItsHeaderEveryTime)
{
    const std::string header =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 @Arial Unicode MS;}"
        "{\\f1\\fswiss\\fprq2\\fcharset0 MS Sans Serif;}{\\f2\\froman\\fprq2\\fcharset0 Cambria;}}"
        "{\\colortbl ;\\red0\\green0\\blue0;}\\viewkind4\\uc1\\pard\\qc\\cf1\\lang1033\\ul\\f0\\fs32 "
        "Section comments list\\par \\ulnone \\f1 \\par";
    Sections(doc, {2, 2}, 4);
    CPageDlg& page = doc.m_settings.m_pageSettings;
    page.m_newPageOnNewSection = 1;
    page.m_printSectionComments = 1;
    page.m_commentsAtEnd = 1;
    FormatRtfTitleAndText(doc.m_sections.GetAt(1)->m_secondPreface, CString("More"), CString("another comment"));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Paginate(doc, true);
        const std::string list = page.m_sectionComments.m_rtf.ToUtf8();
        EXPECT_EQ(list.substr(0, header.size()), header);
        EXPECT_NE(list.find("another comment", header.size()), std::string::npos);
        EXPECT_EQ(list.back(), '}');
        EXPECT_EQ(page.m_sectionComments.m_bulletLines, 1);
    }
    // Resetting leaves the bare header and no entries.
    EXPECT_EQ(Paginate(doc, false), 0);
    EXPECT_EQ(page.m_sectionComments.m_rtf.ToUtf8(), header);
    EXPECT_EQ(page.m_sectionComments.m_bulletLines, 0);
}

// Systems of 60 mm and more: staves with the most room below them.
void MakeTall(CPellarkDoc& doc)
{
    for (CSystemArray* s : doc.m_sections)
        for (CStaveArray* system : *s)
            for (CInstrument* part : *system)
                for (CClef* staff : *part) staff->m_spacingBelow = 14;
}

using pagesfixture::PrintedSystems;

// A page holds the systems that fit: tall systems take more pages than the
// staves per page would give them, each wholly on one page and none left out,
// in every way a job is laid out.
TEST_F(Pagination, EverySystemPrintsWhollyOnAPage)
{
    const struct {
        const char* name;
        int printAll, newPage;
    } layouts[] = {{"current section", 0, 0}, {"sections on new pages", 1, 1}, {"sections running on", 1, 0}};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        Sections(doc, {20, 7}, 8);
        MakeTall(doc);
        CPageDlg& settings = doc.m_settings.m_pageSettings;
        settings.m_printAllSections = layout.printAll;
        settings.m_newPageOnNewSection = layout.newPage;
        settings.m_blanksBetweenSections = 1;
        CSize page;
        const auto pages = PrintedSystems(doc, page);
        const int expected = layout.printAll ? 27 : 20;
        EXPECT_GT(static_cast<int>(pages.size()), (expected + 7) / 8);
        std::map<const void*, int> drawn;
        for (size_t p = 0; p < pages.size(); ++p) {
            EXPECT_FALSE(pages[p].empty()) << "page " << p + 1;
            EXPECT_LE(pages[p].size(), 8u) << "page " << p + 1;
            for (const auto& [system, box] : pages[p]) {
                ++drawn[system];
                EXPECT_GE(box.top, 0) << "page " << p + 1;
                EXPECT_LE(box.bottom, page.cy) << "page " << p + 1;
            }
        }
        EXPECT_EQ(static_cast<int>(drawn.size()), expected);
        for (const auto& [system, times] : drawn) EXPECT_EQ(times, 1);
    }
}

// The screen shows the pages the job prints, and moving through them reaches
// every system; paginating changes nothing the caret reads.
TEST_F(Pagination, TheScreensPagesAreThePrintedOnes)
{
    Sections(doc, {20}, 8);
    MakeTall(doc);
    doc.m_settings.m_pageSettings.m_printAllSections = 0;
    CSystemArray& s = *doc.m_sections.GetAt(0);
    s.GetAt(3)->GetAt(0)->GetAt(0)->m_columnCount = 77;
    const int printed = Paginate(doc, true);
    Paginate(doc, false);
    EXPECT_EQ(BreakCurrentSection(doc), printed);
    EXPECT_EQ(doc.SectionPageCount(), printed);
    EXPECT_EQ(s.GetAt(3)->GetAt(0)->GetAt(0)->m_columnCount, 77);
    int next = 0;
    for (int p = 0; p < printed; ++p) {
        EXPECT_EQ(doc.FirstSystemOfPage(p), next);
        EXPECT_EQ(doc.PageOfSystem(next), p);
        next += doc.m_pagination.sectionPages[static_cast<size_t>(p)].count;
    }
    EXPECT_EQ(next, 20);
}

// Breaks the current section whenever it is told of a change, as the
// editing view does.
class PagingView : public CDocView {
public:
    explicit PagingView(CPellarkDoc& doc) : m_doc(doc) { doc.AddView(this); }
    ~PagingView() override { m_doc.RemoveView(this); }
    PagingView(const PagingView&) = delete;
    PagingView& operator=(const PagingView&) = delete;
    void OnUpdate(CDocView*, long, CObject*) override { BreakCurrentSection(m_doc); }

private:
    CPellarkDoc& m_doc;
};

// Each system's size in section order, then each page's first system and count.
std::vector<int> Measured(const CPellarkDoc& doc)
{
    std::vector<int> out;
    for (const CStaveArray* system : *doc.GetCurrentSection()) {
        const SystemExtent& e = doc.m_pagination.extents.at(system);
        out.insert(out.end(), {e.above, e.height});
    }
    out.push_back(-1);
    for (const PageRun& run : doc.m_pagination.sectionPages) out.insert(out.end(), {run.first, run.count});
    return out;
}

void PutCursor(CPellarkDoc& doc, int system, int x, int y)
{
    CSystemArray& s = *doc.GetCurrentSection();
    s.m_currentSystem = system;
    s.GetAt(system)->m_currentPart = 0;
    doc.GetCurrentStave()->m_cursor = CPoint(x, y);
}

// A section of systems of unlike heights on the screen's pages, with bar
// numbers shown, so that a renumbering changes what later systems draw.
void UnlikeSystems(CPellarkDoc& doc, int systems)
{
    Sections(doc, {systems}, 8);
    doc.m_settings.m_pageSettings.m_printAllSections = 0;
    doc.m_settings.m_pageSettings.m_everyFifthBarNumber = 1;
    CSystemArray& s = *doc.m_sections.GetAt(0);
    for (int i = 0; i < s.GetSize(); ++i)
        for (CClef* staff : *s.GetAt(i)->GetAt(0)) staff->m_spacingBelow = 2 + (i * 7) % 13;
    s.Update(false);
}

// After each edit the sizes the section's break kept and measured are those
// a break measuring every system gives, and so are its pages.
TEST_F(Pagination, SizesKeptAcrossEditsAreThoseOfAFullMeasure)
{
    UnlikeSystems(doc, 24);
    PagingView view(doc);
    BreakCurrentSection(doc);
    CSystemArray& s = *doc.GetCurrentSection();
    const struct {
        const char* name;
        int system, x, y;
        std::function<void(CPellarkDoc&)> edit;
    } edits[] = {
        {"a letter typed over a chord", 2, 1, 0, [](CPellarkDoc& d) { d.InputKey(u'c', 3, true); }},
        {"a letter typed as a new chord", 5, 2, 3, [](CPellarkDoc& d) { d.InputKey(u'f', 4, false); }},
        {"a rest inserted", 9, 0, 0, [](CPellarkDoc& d) { d.InsertRest(0, 2); }},
        {"a bar line inserted", 3, 2, 0, [](CPellarkDoc& d) { d.InsertBarline(nChord::kPlainBar); }},
        {"a chord deleted", 7, 1, 0, [](CPellarkDoc& d) { d.DeleteChordAtCursor(); }},
        {"a bar line deleted", 3, 2, 0, [](CPellarkDoc& d) { d.DeleteChordAtCursor(); }},
        {"a note removed", 11, 0, 0, [](CPellarkDoc& d) { d.RemoveNoteAtCursor(); }},
        {"the last bar moved to the next system", 12, 0, 0, [](CPellarkDoc& d) { d.OnMoveLastBarDown(); }},
        {"a system inserted after", 4, 0, 0,
         [](CPellarkDoc& d) {
             d.GetCurrentSection()->AddSystem(2);
             d.GetCurrentSection()->Update(false);
             d.UpdateAllViews(nullptr, 0);
         }},
        {"a chord typed into the new system", 5, 0, 0, [](CPellarkDoc& d) { d.InputKey(u'b', 3, false); }},
        {"bar numbers hidden", 0, 0, 0,
         [](CPellarkDoc& d) {
             d.m_settings.m_pageSettings.m_everyFifthBarNumber = 0;
             d.UpdateAllViews(nullptr, 0);
         }},
        {"wider margins", 0, 0, 0,
         [](CPellarkDoc& d) {
             d.m_settings.m_pageSettings.m_topMargin += 400;
             d.m_settings.m_pageSettings.m_leftMargin += 300;
             d.UpdateAllViews(nullptr, 0);
         }},
        {"a letter typed after the page changed", 20, 1, 2, [](CPellarkDoc& d) { d.InputKey(u'd', 3, true); }},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        PutCursor(doc, e.system, e.x, e.y);
        e.edit(doc);
        ASSERT_EQ(doc.m_pagination.section, &s);
        const std::vector<int> kept = Measured(doc);
        doc.m_pagination.Clear();
        BreakCurrentSection(doc);
        EXPECT_EQ(kept, Measured(doc));
    }
}

// An edit of one system's music measures it and its neighbours again and
// keeps the sizes of the systems it cannot reach; a renumbering reaches the
// systems after it, and a change of the page reaches all.
TEST_F(Pagination, AnEditMeasuresAgainOnlyTheSystemsItReaches)
{
    UnlikeSystems(doc, 16);
    PagingView view(doc);
    BreakCurrentSection(doc);
    CSystemArray& s = *doc.GetCurrentSection();
    const SystemExtent marked{7, 77777};
    // Marks every system's kept size, so that a new measure shows.
    const auto mark = [&] {
        for (auto& [system, m] : doc.m_pagination.measured) m.extent = marked;
    };
    const auto remeasured = [&] {
        std::string out;
        for (const CStaveArray* system : s)
            out += doc.m_pagination.extents.at(system).height == marked.height ? '.' : 'm';
        return out;
    };
    mark();
    PutCursor(doc, 6, 1, 0);
    doc.InputKey(u'c', 3, true);
    EXPECT_EQ(remeasured(), ".....mmm........");
    mark();
    PutCursor(doc, 0, 1, 0);
    doc.InputKey(u'e', 3, true);
    EXPECT_EQ(remeasured(), "mm..............");
    mark();
    PutCursor(doc, 9, 2, 0);
    doc.InsertBarline(nChord::kPlainBar);
    EXPECT_EQ(remeasured(), "........mmmmmmmm");
    mark();
    doc.m_settings.m_pageSettings.m_leftMargin += 200;
    doc.UpdateAllViews(nullptr, 0);
    EXPECT_EQ(remeasured(), "mmmmmmmmmmmmmmmm");
    // A break not told of an edit measures everything.
    mark();
    BreakCurrentSection(doc);
    EXPECT_EQ(remeasured(), "mmmmmmmmmmmmmmmm");
}

} // namespace

// A clef change drawn on a page holds for that page's later systems and not
// for the next page, which starts with the staff's own clef.
TEST_F(Pagination, AClefChangeHoldsForTheRestOfItsPageOnly)
{
    Sections(doc, {3}, 2);
    doc.m_settings.m_pageSettings.m_printAllSections = 0;
    CSystemArray& s = *doc.m_sections.GetAt(0);
    CClef* staff = s.m_definitions.GetAt(0)->GetStaff(0);
    ASSERT_EQ(s.GetSize(), 3);
    staff->m_tablature = 0;
    staff->m_clef = CClef::clefG;
    s.CopyStaffToAllSystems(0, 0, *staff);
    // The first system's first bar line changes to the F clef.
    nChord* bar = nullptr;
    for (nChord* c : s.GetAt(0)->GetAt(0)->m_voice1)
        if (c && c->IsBarLine() && !bar) bar = c;
    ASSERT_TRUE(bar);
    bar->flags = 1 | (2 << 2) | (1 << 4);
    bar->rhythm = 0; // part 0, staff 0
    bar->events.Add(new CMetaEvent(MetaType::ClefChange, CString(), 65536 + CClef::clefF, 0, 0));

    // The clef each system's staff ends in, as drawn.
    const auto drawnClefs = [&](int page) {
        CRecordingDC dc(96, 96, true, CSize(794, 1123));
        LayoutRecorder recorder;
        dc.SetLayoutSink(&recorder);
        PreparePageRect(doc, dc);
        DrawDocumentPage(doc, dc, page);
        std::vector<int> clefs;
        for (const SystemLayout& system : recorder.page.systems)
            if (const StaffLayout* laid = system.Staff(0, 0)) clefs.push_back(laid->drawnClef);
        return clefs;
    };
    EXPECT_EQ(drawnClefs(0), (std::vector<int>{CClef::clefF, CClef::clefF})) << "the second system keeps the F clef";
    EXPECT_EQ(drawnClefs(1), std::vector<int>{CClef::clefG});
    EXPECT_EQ(drawnClefs(0), (std::vector<int>{CClef::clefF, CClef::clefF})) << "drawn again, the same";
}

// In linear mode the section is drawn as one line: the page is as wide as
// the current system's longest part, in ticks times the page scale.
TEST_F(Pagination, InLinearModeThePageIsAsWideAsTheCurrentSystem)
{
    Sections(doc, {2}, 2);
    CPageDlg& page = doc.m_settings.m_pageSettings;
    page.m_printAllSections = 0;
    doc.m_settings.m_linearMode = 1;
    const int ticks = 5 * 4 * 192; // five bars of four quarters
    page.m_scale = 2;
    EXPECT_EQ(doc.GetCurrentSystemWidth(), 2 * ticks);
    // The page holds the line's columns: its width in ticks is no length.
    int chords = 0;
    for (const CInstrument* part : *doc.GetCurrentSystem())
        chords = std::max(chords, static_cast<int>(part->m_voice1.GetSize()));
    ASSERT_GT(chords, 0);
    struct Case {
        int column, zoom, dpi;
    } cases[] = {{100, 100, 96}, {200, 100, 96}, {100, 200, 96}, {100, 100, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << " " << c.zoom << " " << c.dpi);
        page.m_columnWidth = c.column;
        page.m_zoom = c.zoom;
        const int tenths = page.m_leftMargin + page.m_rightMargin + (chords + 8) * c.column;
        EXPECT_EQ(LinearPageWidth(doc), tenths);
        CRecordingDC dc(c.dpi, c.dpi, true);
        SheetGeometry().pageRect = CRect(0, 0, 800, 1100);
        DrawDocumentPage(doc, dc, 0);
        EXPECT_EQ(SheetGeometry().pageRect.right, PageUnitsZoomed(page, dc, tenths));
    }
    page.m_zoom = 100;
    doc.m_settings.m_linearMode = 0;
    SheetGeometry().pageRect = CRect(0, 0, 800, 1100);
    CRecordingDC dc(96, 96, true);
    DrawDocumentPage(doc, dc, 0);
    EXPECT_EQ(SheetGeometry().pageRect.right, 800) << "a page of its paper otherwise";
}

// Where a text was first drawn: its reference point; (-1, -1) when not drawn.
CPoint DrawnAt(const CRecordingDC& dc, const std::string& text)
{
    for (const std::string& l : dc.Log())
        if (l.rfind("TextOut", 0) == 0 && l.find("\"" + text + "\"") != std::string::npos) {
            const size_t comma = l.find(',');
            return CPoint(std::stoi(l.substr(8, comma - 8)), std::stoi(l.substr(comma + 1)));
        }
    return CPoint(-1, -1);
}

// "Do not print titles" leaves the headings out of the first page on screen
// as in print, whichever sections print, and keeps no room for them: the
// first system stands at the top of the page. Without it the headings stand
// over the first system.
TEST_F(Pagination, WithoutTitlesNoPageDrawsTheHeadingsAndTheFirstSystemTakesTheirRoom)
{
    Sections(doc, {3, 2}, 2);
    CPageDlg& page = doc.m_settings.m_pageSettings;
    CSystemArray& s = *doc.m_sections.GetAt(0);
    s.m_commentsBlock.m_text = "Comments";
    s.m_authorBlock.m_text = "Author";
    struct Case {
        const char* name;
        bool printing, allSections;
    } cases[] = {
        {"screen", false, false}, {"the current section printed", true, false}, {"all sections printed", true, true}};
    for (const Case& c : cases) {
        int firstTop[2] = {};
        for (int noTitles : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << (noTitles ? ", without titles" : ", with titles"));
            page.m_printAllSections = c.allSections;
            page.m_doNotPrintTitles = noTitles;
            CRecordingDC dc(96, 96, c.printing, CSize(794, 1123));
            LayoutRecorder recorder;
            dc.SetLayoutSink(&recorder);
            if (c.printing) {
                CPrintJob job(doc, dc);
                ASSERT_GT(job.PageCount(), 0);
                job.PrintPage(1);
            } else {
                PreparePageRect(doc, dc);
                DrawDocumentPage(doc, dc, 0);
            }
            ASSERT_FALSE(recorder.page.systems.empty());
            firstTop[noTitles] = recorder.page.systems.front().rect.top;
            for (const char* heading : {"S0", "Comments", "Author"}) {
                const CPoint at = DrawnAt(dc, heading);
                if (noTitles) {
                    EXPECT_EQ(at, CPoint(-1, -1)) << heading;
                } else {
                    EXPECT_NE(at, CPoint(-1, -1)) << heading;
                    EXPECT_LT(at.y, firstTop[0]) << heading << " over the first system";
                }
            }
        }
        EXPECT_LT(firstTop[1], firstTop[0]) << c.name << ": no room kept without titles";
    }
    page.m_doNotPrintTitles = 0;
}

// On screen the first page shows the headings; a block never placed stands
// at a place of its own, one the user gave stays, and drawing, on screen or
// in print, places nothing.
TEST_F(Pagination, OnScreenHeadingsNeverPlacedGetPlacesOfTheirOwn)
{
    Sections(doc, {3}, 2);
    CPageDlg& page = doc.m_settings.m_pageSettings;
    page.m_printAllSections = 0;
    CSystemArray& s = *doc.m_sections.GetAt(0);
    s.m_titleBlock.m_offset = CPoint(0, 0);
    s.m_commentsBlock.m_text = "Comments";
    s.m_authorBlock.m_text = "Author";
    s.m_authorBlock.m_offset = CPoint(40, 50);

    const auto drawnAt = DrawnAt;
    {
        CRecordingDC printer(96, 96, true, CSize(794, 1123));
        PreparePageRect(doc, printer);
        DrawDocumentPage(doc, printer, 0);
        EXPECT_EQ(s.m_commentsBlock.m_offset, CPoint(0, 0)) << "print places nothing";
        // A document printed without being shown has its headings where the
        // screen would place them, not on top of each other.
        const CRect area = SheetGeometry().textArea;
        EXPECT_EQ(drawnAt(printer, "Comments"), CPoint(area.right - 200, area.top + 10));
        EXPECT_EQ(drawnAt(printer, "S0").y, area.top + 10);
        EXPECT_NE(drawnAt(printer, "S0"), drawnAt(printer, "Comments"));
    }
    CRecordingDC screen(96, 96, false, CSize(1200, 1400));
    LayoutRecorder recorder;
    screen.SetLayoutSink(&recorder);
    PreparePageRect(doc, screen);
    DrawDocumentPage(doc, screen, 0);
    const CRect area = SheetGeometry().textArea;
    EXPECT_EQ(drawnAt(screen, "Comments"), CPoint(area.right - 200, area.top + 10));
    const CPoint title = drawnAt(screen, "S0");
    EXPECT_EQ(title.y, area.top + 10) << "the title at the top";
    EXPECT_EQ(s.m_authorBlock.m_offset, CPoint(40, 50));
    const SystemLayout* first = recorder.page.Find(s.GetAt(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(drawnAt(screen, "Author"),
              CPoint(first->box.left + MulDiv(40, 96, 254), first->box.top + MulDiv(50, 96, 254)));

    // The blocks stand at the same places on the next drawing, still unplaced.
    EXPECT_EQ(s.m_commentsBlock.m_offset, CPoint(0, 0)) << "the screen places nothing";
    CRecordingDC again(96, 96, false, CSize(1200, 1400));
    DrawDocumentPage(doc, again, 0);
    EXPECT_EQ(drawnAt(again, "Comments"), drawnAt(screen, "Comments"));
    EXPECT_EQ(drawnAt(again, "S0"), title);
    CRecordingDC second(96, 96, false, CSize(1200, 1400));
    DrawDocumentPage(doc, second, 1);
    EXPECT_EQ(drawnAt(second, "Comments"), CPoint(-1, -1)) << "only the first page has the headings";
}

// A system that asks for the instruments' names draws each part's name
// block left of its music, its font at the page's zoom on screen and at 100
// when printing, as the music itself.
TEST_F(Pagination, InstrumentNamesFollowThePageZoom)
{
    Sections(doc, {1}, 2);
    CPageDlg& page = doc.m_settings.m_pageSettings;
    page.m_printAllSections = 0;
    CSystemArray& s = *doc.m_sections.GetAt(0);
    s.m_definitions.GetAt(0)->m_nameBlock.SetText(CString("Liuto"));
    // The font height of the name as drawn; 0 when not drawn.
    auto drawn = [&](bool printing, int zoom) {
        page.m_zoom = zoom;
        CRecordingDC dc(96, 96, printing, CSize(1200, 1400));
        PreparePageRect(doc, dc);
        DrawDocumentPage(doc, dc, 0);
        for (const std::string& l : dc.Log())
            if (l.rfind("TextOut", 0) == 0 && l.find("\"Liuto\"") != std::string::npos) {
                const size_t font = l.find("font(") + 5;
                const size_t comma = l.find(',', font);
                return std::abs(std::stoi(l.substr(comma + 1)));
            }
        return 0;
    };
    EXPECT_EQ(drawn(false, 100), 0) << "not asked for";
    s.GetAt(0)->m_layoutC1 |= 1;
    const int at100 = drawn(false, 100);
    ASSERT_GT(at100, 0);
    EXPECT_NEAR(drawn(false, 200), 2 * at100, 1);
    EXPECT_NEAR(drawn(false, 50), at100 / 2, 1);
    EXPECT_EQ(drawn(true, 200), at100) << "printing draws at 100";
}

namespace {

std::string SavedBytes(CPellarkDoc& doc, const std::filesystem::path& path)
{
    EXPECT_TRUE(doc.OnSaveDocument(path.string()));
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Pages drawn for print and for the screen, and drawn again: the document
// is never marked modified, the drawing again saves the bytes the first
// drawing left, pagination keeps each section's own systems a page, and a
// pedal event naming no pedal stays on its chord (loading takes those out).
TEST_F(Pagination, DrawingPagesTwiceChangesNeitherTheSavedBytesNorTheModifiedFlag)
{
    const std::filesystem::path dir = testsupport::OwnTempFolder() / "pagination-draw-twice";
    std::filesystem::create_directories(dir);
    Sections(doc, {10, 3}, 4);
    // The page settings' systems a page differ from the sections' own.
    doc.m_settings.m_pageSettings.m_systemsPerPage = 6;
    CMetaEventArray& events = doc.m_sections.GetAt(0)->GetAt(1)->GetAt(0)->m_voice1.GetAt(0)->events;
    events.AddPedalEvent(3);
    events.AddPedalEvent(12);
    // Saving gives a definition without a name block text its name: saved once, the document is settled.
    SavedBytes(doc, dir / "settled.plk");
    doc.SetModifiedFlag(false);
    std::string first;
    for (int round = 0; round < 3; ++round) {
        const int pages = Paginate(doc, true);
        ASSERT_GT(pages, 1);
        for (int p = 0; p < pages; ++p) {
            CRecordingDC printer(96, 96, true, CSize(794, 1123));
            PreparePageRect(doc, printer);
            DrawDocumentPage(doc, printer, p);
        }
        Paginate(doc, false);
        CRecordingDC screen(96, 96, false, CSize(1200, 1400));
        PreparePageRect(doc, screen);
        DrawDocumentPage(doc, screen, 0);
        EXPECT_FALSE(doc.IsModified()) << "round " << round;
        EXPECT_EQ(doc.m_sections.GetAt(0)->m_stavesPerPage, 4) << "round " << round;
        EXPECT_EQ(events.GetSize(), 2) << "round " << round;
        if (round == 0)
            first = SavedBytes(doc, dir / "first.plk");
        else
            EXPECT_EQ(SavedBytes(doc, dir / "again.plk"), first) << "round " << round;
        doc.SetModifiedFlag(false);
    }
}

} // namespace

namespace {

// The chords of a section's systems in order, part by part and voice by voice.
std::vector<const nChord*> Chords(const CSystemArray& s)
{
    std::vector<const nChord*> out;
    for (int part = 0; part < s.m_definitions.GetSize(); ++part)
        for (int voice = 0; voice < 2; ++voice)
            for (const CStaveArray* system : s)
                for (const nChord* c : voice ? system->GetAt(part)->m_voice2 : system->GetAt(part)->m_voice1)
                    if (c && !c->IsBarLine()) out.push_back(c);
    return out;
}

bool AnyCrowded(CPellarkDoc& doc)
{
    for (CStaveArray* system : *doc.GetCurrentSection()) {
        LayoutRecorder layout;
        MeasureSystem(doc, system, &layout);
        for (const SystemLayout& s : layout.page.systems)
            if (s.crowded) return true;
    }
    return false;
}

} // namespace

// Syllables too long for the lines they were counted into: the lines take
// fewer bars until every syllable has its room, and no chord is lost or
// moved out of its order. Lines that have room keep their bars.
TEST_F(Pagination, LinesTooNarrowForTheirSyllablesTakeFewerBarsAndLoseNone)
{
    for (const char* syllable : {"Sanctissima", "la"}) {
        Sections(doc, {6}, 4);
        CSystemArray& s = *doc.GetCurrentSection();
        for (CStaveArray* system : s)
            for (nChord* c : system->GetAt(0)->m_voice1)
                if (c && c->IsOrdinary()) c->events.Add(new CMetaEvent(MetaType::Lyric, CString(syllable), 0, 0, 0));
        const std::vector<const nChord*> before = Chords(s);
        const int systems = s.GetSize();
        const bool crowded = AnyCrowded(doc);
        EXPECT_EQ(crowded, std::string(syllable) != "la") << syllable;
        EXPECT_EQ(FitLinesToPage(doc, s, 25), crowded) << syllable;
        EXPECT_EQ(Chords(s), before) << syllable;
        EXPECT_FALSE(AnyCrowded(doc)) << syllable;
        if (crowded)
            EXPECT_GT(s.GetSize(), systems);
        else
            EXPECT_EQ(s.GetSize(), systems);
    }
}
