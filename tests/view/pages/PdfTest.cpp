// Whole documents printed to PDF through the print loop and read back with
// poppler: the page count, where each text landed, and what the pages look
// like.
#include <gtest/gtest.h>

#include "PagesFixture.h"
#include "framework/core/Prompt.h"
#include "model/chords/MetaEvent.h"
#include "support/DefaultInstrument.h"
#include "support/PlktoolRun.h"
#include "support/ReferenceImage.h"
#include "view/pages/DocumentPages.h"
#include "view/pages/PrintLoop.h"
#include "view/pages/qt/QtPageServices.h"

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>
#include <set>

namespace fs = std::filesystem;

CORVIN_INSTALL_DEFAULT_INSTRUMENT();

namespace {

using ShellRun = fixtures::ToolRun;

ShellRun Shell(const std::string& command)
{
    return fixtures::RunCommand(command);
}

bool HavePoppler()
{
    return Shell("pdfinfo -v").status == 0;
}

fs::path OutDir(const std::string& name)
{
    fs::path d = fs::path(CORVIN_BUILD_DIR) / "test-output" / "pages" / name;
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

int PdfPages(const fs::path& pdf)
{
    const ShellRun r = Shell("pdfinfo '" + pdf.string() + "'");
    std::smatch m;
    if (std::regex_search(r.out, m, std::regex("Pages:\\s+(\\d+)"))) return std::stoi(m[1]);
    return -1;
}

std::string PageText(const fs::path& pdf, int page)
{
    const std::string n = std::to_string(page);
    return Shell("pdftotext -layout -f " + n + " -l " + n + " '" + pdf.string() + "' -").out;
}

bool Contains(const std::string& text, const std::string& word)
{
    return text.find(word) != std::string::npos;
}

// The document's job, counted as the print loop counts it on the PDF's page.
struct Job {
    int pages = 0;
    std::vector<int> kinds;
};

class PrintedDocument : public testing::Test {
protected:
    void SetUp() override
    {
        if (!HavePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
        InstallQtPageServices();
        dir = OutDir(testing::UnitTest::GetInstance()->current_test_info()->name());
        pagesfixture::Build(doc, dir);
        plk = dir / "book.plk";
        ASSERT_TRUE(doc.OnSaveDocument(plk.string()));
        pdf = dir / "book.pdf";
        const ShellRun r = Shell(std::string(PLKTOOL_PATH) + " pdf '" + plk.string() + "' '" + pdf.string() + "'");
        ASSERT_EQ(r.status, 0) << r.out;
        // The same job as the tool printed it.
        CPellarkDoc again;
        ASSERT_TRUE(again.OnOpenDocument(plk.string()));
        job.pages = Paginate(again, true);
        const PageSequencing& list = again.m_settings.m_pageSettings.m_pages;
        for (int i = 0; i < list.GetSize(); ++i) job.kinds.push_back(list.Entry(i)->kind);
        front = list.m_frontPageCount;
        Paginate(again, false);
    }

    CPellarkDoc doc;
    fs::path dir, plk, pdf;
    Job job;
    int front = 0;
};

TEST_F(PrintedDocument, HasThePagesPaginationCounts)
{
    // Title, contents, the preface's pages, one document facsimile (the
    // PDF link prints none); then 2 pages of the first section, 3 and a
    // comments page of the second, 1, a facsimile and a blank page of the third.
    const int preface = static_cast<int>(std::count(job.kinds.begin(), job.kinds.end(), int(PageSequencing::kPreface)));
    EXPECT_GE(preface, 2);
    std::vector<int> expected = {PageSequencing::kTitlePage, PageSequencing::kContents};
    expected.insert(expected.end(), preface, PageSequencing::kPreface);
    for (int k : {3, 6, 6, 6, 6, 6, 4, 6, 3, 5}) expected.push_back(k);
    EXPECT_EQ(job.kinds, expected);
    EXPECT_EQ(front, 3 + preface);
    EXPECT_EQ(PdfPages(pdf), job.pages);
}

TEST_F(PrintedDocument, SectionTitlesAreOnThePagesTheContentsGive)
{
    const std::string contents = PageText(pdf, 2);
    for (const std::string& title : pagesfixture::kSectionTitles) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(contents, m, std::regex(title + "[ .]*p\\. (\\d+)"))) << title << "\n"
                                                                                            << contents;
        const int page = std::stoi(m[1]);
        EXPECT_TRUE(Contains(PageText(pdf, front + page), title)) << title << " on page " << page;
        EXPECT_FALSE(Contains(PageText(pdf, front + page - 1), title)) << title << " a page early";
    }
}

TEST_F(PrintedDocument, TitlePageShowsItsTexts)
{
    const std::string title = PageText(pdf, 1);
    for (const char* text : {"The Corvin Lute Book", "Collected by Anonymous", "Printed at Leiden"})
        EXPECT_TRUE(Contains(title, text)) << text << "\n" << title;
}

TEST_F(PrintedDocument, EveryWordOfThePrefaceIsPrinted)
{
    std::string all;
    for (int p = 3; p <= front - 1; ++p) all += PageText(pdf, p);
    std::set<std::string> found;
    std::regex word("word(\\d+)");
    for (auto it = std::sregex_iterator(all.begin(), all.end(), word); it != std::sregex_iterator(); ++it)
        found.insert((*it)[0]);
    for (int i = 1; i <= 900; ++i) EXPECT_TRUE(found.count("word" + std::to_string(i))) << "word" << i;
}

TEST_F(PrintedDocument, ComponentsOfSectionPagesArePrinted)
{
    // The comments page of the second section follows its three pages, and
    // the system text block prints on its page.
    const int comments = static_cast<int>(std::find(job.kinds.begin(), job.kinds.end(), 4) - job.kinds.begin()) + 1;
    EXPECT_TRUE(Contains(PageText(pdf, comments), "commentary on the galliard"));
    std::string second;
    for (int p = front + 3; p <= front + 5; ++p) second += PageText(pdf, p);
    EXPECT_TRUE(Contains(second, "da capo al segno"));
    // Nothing at all on the blank page, not even its number.
    EXPECT_EQ(std::regex_replace(PageText(pdf, job.pages), std::regex("\\s+"), ""), "");
}

TEST_F(PrintedDocument, TextIsTextWithItsFontsEmbedded)
{
    const ShellRun r = Shell("pdffonts '" + pdf.string() + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    int fonts = 0;
    std::istringstream lines(r.out);
    std::string line;
    for (int n = 0; std::getline(lines, line); ++n) {
        if (n < 2 || line.empty()) continue; // the heading and its rule
        ++fonts;
        // name type encoding emb sub uni object ID
        std::istringstream cols(line);
        std::vector<std::string> c;
        for (std::string w; cols >> w;) c.push_back(w);
        ASSERT_GE(c.size(), 7u) << line;
        EXPECT_EQ(c[c.size() - 5], "yes") << "not embedded: " << line;
    }
    EXPECT_GT(fonts, 0);
}

TEST_F(PrintedDocument, FrontPagesLookAsReviewed)
{
    // Pages without music, so that they stay as they are whatever draws the systems.
    const int facsimile = front; // the document's facsimile ends the front pages
    struct Page {
        int n;
        const char* name;
    } pages[] = {{1, "title"}, {2, "contents"}, {3, "preface"}, {facsimile, "facsimile"}};
    for (const Page& p : pages) {
        const fs::path png = dir / (std::string(p.name) + ".png");
        const ShellRun r = Shell(std::string(PLKTOOL_PATH) + " page '" + plk.string() + "' " + std::to_string(p.n) +
                                 " '" + png.string() + "' --dpi 40");
        ASSERT_EQ(r.status, 0) << r.out;
        QImage image(QString::fromStdString(png.string()));
        ASSERT_FALSE(image.isNull()) << p.name;
        fixtures::ExpectMatchesReference(image, fs::path(CORVIN_TEST_DATA_DIR) / "reference", dir / "compared",
                                         std::string("page-") + p.name);
    }
}

TEST(PlktoolPage, RefusesAPageOutsideTheJobInOneLine)
{
    const fs::path d = OutDir("page-range");
    CPellarkDoc doc;
    ASSERT_TRUE(doc.OnSaveDocument((d / "one.plk").string()));
    const ShellRun r = Shell(std::string(PLKTOOL_PATH) + " page '" + (d / "one.plk").string() + "' 9 '" +
                             (d / "x.png").string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    EXPECT_NE(r.out.find("one.plk"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(d / "x.png"));
}

TEST(PlktoolPdf, PrintsEverySectionOrTheOneNamed)
{
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
    const fs::path d = OutDir("pdf-sections");
    CPellarkDoc doc;
    pagesfixture::Build(doc, d);
    doc.m_settings.m_pageSettings.m_printAllSections = 0;
    const fs::path plk = d / "book.plk";
    ASSERT_TRUE(doc.OnSaveDocument(plk.string()));
    const auto pdf = [&](const std::string& options, const std::string& name) {
        return Shell(std::string(PLKTOOL_PATH) + " pdf " + options + " '" + plk.string() + "' '" + (d / name).string() +
                     "'");
    };
    // The document prints its current section; --all prints every one, as
    // "Print all sections" does, front matter included.
    ASSERT_EQ(pdf("", "current.pdf").status, 0);
    ASSERT_EQ(pdf("--all", "all.pdf").status, 0);
    doc.m_settings.m_pageSettings.m_printAllSections = 1;
    const fs::path saysAll = d / "says-all.plk";
    ASSERT_TRUE(doc.OnSaveDocument(saysAll.string()));
    ASSERT_EQ(
        Shell(std::string(PLKTOOL_PATH) + " pdf '" + saysAll.string() + "' '" + (d / "says-all.pdf").string() + "'")
            .status,
        0);
    EXPECT_EQ(PdfPages(d / "all.pdf"), PdfPages(d / "says-all.pdf"));
    EXPECT_GT(PdfPages(d / "all.pdf"), PdfPages(d / "current.pdf"));
    for (const std::string& title : pagesfixture::kSectionTitles)
        EXPECT_TRUE(Contains(Shell("pdftotext '" + (d / "all.pdf").string() + "' -").out, title)) << title;

    // --section 2 prints the second section alone.
    ASSERT_EQ(pdf("--section 2", "second.pdf").status, 0);
    const std::string second = Shell("pdftotext '" + (d / "second.pdf").string() + "' -").out;
    EXPECT_TRUE(Contains(second, pagesfixture::kSectionTitles[1])) << second;
    EXPECT_FALSE(Contains(second, pagesfixture::kSectionTitles[0])) << second;

    for (const char* bad : {"--section 4", "--section x", "--section", "--all --section 1"}) {
        const ShellRun r = pdf(bad, "bad.pdf");
        EXPECT_EQ(r.status, 1) << bad;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << bad << ": " << r.out;
        EXPECT_FALSE(fs::exists(d / "bad.pdf")) << bad;
    }
    EXPECT_NE(pdf("--section 4", "bad.pdf").out.find("book.plk: no section 4 among 3"), std::string::npos);
}

// A document of one section of eight systems of four bars, nothing else.
void EightSystems(CPellarkDoc& doc)
{
    doc.m_sections.RemoveAll();
    auto* s = new CSystemArray;
    std::vector<std::string> texts(8, scorebuild::Bars(4));
    scorebuild::Build(*s, texts);
    s->Update(true);
    s->m_titleBlock.m_text = "";
    s->m_stavesPerPage = 8;
    doc.m_sections.Add(s);
    doc.m_sections.m_current = 0;
    doc.m_settings.m_pageSettings.m_printAllSections = 1;
    doc.m_settings.m_pageSettings.m_newPageOnNewSection = 1;
}

// Words of the PDF with their boxes, as fractions of the page.
struct Word {
    std::string text;
    double x0, y0, x1, y1;
};

std::vector<Word> Words(const fs::path& pdf, int page)
{
    const std::string n = std::to_string(page);
    const std::string html = Shell("pdftotext -bbox -f " + n + " -l " + n + " '" + pdf.string() + "' -").out;
    std::smatch m;
    double w = 1, h = 1;
    if (std::regex_search(html, m, std::regex("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""))) {
        w = std::stod(m[1]);
        h = std::stod(m[2]);
    }
    std::vector<Word> words;
    std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
        words.push_back({(*it)[5], std::stod((*it)[1]) / w, std::stod((*it)[2]) / h, std::stod((*it)[3]) / w,
                         std::stod((*it)[4]) / h});
    return words;
}

TEST(PrintedPages, BarNumbersEveryFifthBarOrAtEverySystem)
{
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
    InstallQtPageServices();
    const fs::path d = OutDir("bar-numbers");
    // Systems begin at bars 1, 5, 9, ... 29; the first system's number is never printed.
    for (int fifth : {0, 1}) {
        CPellarkDoc doc;
        EightSystems(doc);
        doc.m_settings.m_pageSettings.m_doNotPrintPageNumbers = 1;
        doc.m_settings.m_pageSettings.m_everyFifthBarNumber = fifth;
        const fs::path pdf = d / ("fifth" + std::to_string(fifth) + ".pdf");
        std::string error;
        ASSERT_EQ(PrintDocumentToPdf(doc, pdf.string(), error), 1) << error;
        std::set<std::string> numbers;
        for (const Word& w : Words(pdf, 1)) numbers.insert(w.text);
        for (int bar = 5; bar <= 29; bar += 4)
            EXPECT_EQ(numbers.count(std::to_string(bar)), !fifth || bar % 5 == 0 ? 1u : 0u)
                << "bar " << bar << (fifth ? " every fifth" : " every system");
        EXPECT_EQ(numbers.count("1"), 0u);
    }
}

// Three footnotes in the music print as numbered marks beside their chords
// and as numbered notes at the foot of the page, from plktool and from the
// window's print path alike; the numbers start again on every page.
TEST(PrintedPages, FootnotesAreNumberedInTheMusicAndAtThePageFoot)
{
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
    InstallQtPageServices();
    const fs::path d = OutDir("footnotes");
    CPellarkDoc doc;
    EightSystems(doc);
    doc.m_settings.m_pageSettings.m_doNotPrintPageNumbers = 1;
    CSystemArray& section = *doc.m_sections.GetAt(0);
    const char* notes[] = {"Played softly", "Thumb under", "A later hand adds a trill"};
    nChordArray& voice = section.GetAt(0)->GetAt(0)->m_voice1;
    int placed = 0;
    for (int i = 0; i < voice.GetSize() && placed < 3; ++i)
        if (voice.GetAt(i)->IsOrdinary() && i % 3 == 0)
            voice.GetAt(i)->events.SetEvent(MetaType::Footnote, CString(notes[placed++]), 0, 0, 0);
    ASSERT_EQ(placed, 3);
    const fs::path plk = d / "footnotes.plk";
    ASSERT_TRUE(doc.OnSaveDocument(plk.string()));

    const fs::path byTool = d / "tool.pdf";
    const ShellRun r = Shell(std::string(PLKTOOL_PATH) + " pdf '" + plk.string() + "' '" + byTool.string() + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    const fs::path byWindow = d / "window.pdf";
    std::string error;
    ASSERT_EQ(PrintDocumentToPdf(doc, byWindow.string(), error), 1) << error;
    for (const fs::path& pdf : {byTool, byWindow}) {
        SCOPED_TRACE(pdf.filename().string());
        const std::string text = PageText(pdf, 1);
        for (int n = 1; n <= 3; ++n) {
            EXPECT_TRUE(Contains(text, "(" + std::to_string(n) + "*)")) << n << "\n" << text;
            // pdftotext may set the number's full stop apart.
            const std::regex note("(^|\\s)" + std::to_string(n) + " ?\\. " + notes[n - 1]);
            EXPECT_TRUE(std::regex_search(text, note)) << n << "\n" << text;
        }
        EXPECT_FALSE(std::regex_search(text, std::regex("(^|\\s)4 ?\\. "))) << text;
        // The notes stand below the music, at the foot of the page.
        double lowestMark = 0, highestNote = 1;
        for (const Word& w : Words(pdf, 1)) {
            if (w.text == "(1*)" || w.text == "(2*)" || w.text == "(3*)") lowestMark = std::max(lowestMark, w.y1);
            if (w.text == "Played" || w.text == "Thumb" || w.text == "later") highestNote = std::min(highestNote, w.y0);
        }
        EXPECT_GT(highestNote, lowestMark);
        EXPECT_GT(highestNote, 0.8);
    }
}

// The section's end text ("Fine") prints once, under its last system, in
// every way a job is laid out.
TEST(PrintedPages, TheEndTextPrintsUnderTheLastSystem)
{
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
    InstallQtPageServices();
    const fs::path d = OutDir("end-text");
    for (auto [all, newPage] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{1, 0}}) {
        SCOPED_TRACE("all sections " + std::to_string(all) + ", new pages " + std::to_string(newPage));
        CPellarkDoc doc;
        EightSystems(doc);
        CPageDlg& page = doc.m_settings.m_pageSettings;
        page.m_doNotPrintPageNumbers = 1;
        page.m_everyFifthBarNumber = 0;
        page.m_printAllSections = all;
        page.m_newPageOnNewSection = newPage;
        doc.m_sections.GetAt(0)->m_endTextBlock.m_text = "Fine";
        const fs::path pdf = d / ("fine" + std::to_string(all) + std::to_string(newPage) + ".pdf");
        std::string error;
        ASSERT_EQ(PrintDocumentToPdf(doc, pdf.string(), error), 1) << error;
        const std::vector<Word> words = Words(pdf, PdfPages(pdf));
        const auto fine = std::find_if(words.begin(), words.end(), [](const Word& w) { return w.text == "Fine"; });
        const auto last = std::find_if(words.begin(), words.end(), [](const Word& w) { return w.text == "29"; });
        ASSERT_NE(fine, words.end()) << Shell("pdftotext '" + pdf.string() + "' -").out;
        ASSERT_NE(last, words.end());
        EXPECT_GT(fine->y0, last->y1) << "under the last system";
        EXPECT_EQ(std::count_if(words.begin(), words.end(), [](const Word& w) { return w.text == "Fine"; }), 1);
    }
}

TEST(PrintedPages, PageNumbersStandInEachOfTheEightPlacements)
{
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
    InstallQtPageServices();
    const fs::path d = OutDir("placements");
    // Left, centre or right; top or bottom; on the first (odd) page.
    const char* where[] = {"rt", "rb", "cb", "ct", "lt", "rt", "lb", "rb"};
    for (int placement = 0; placement < 8; ++placement) {
        CPellarkDoc doc;
        EightSystems(doc);
        doc.m_settings.m_pageSettings.m_pageNumberPlacement = placement;
        doc.m_settings.m_pageSettings.m_pageNumberText = "folio";
        const fs::path pdf = d / ("placement" + std::to_string(placement) + ".pdf");
        std::string error;
        ASSERT_EQ(PrintDocumentToPdf(doc, pdf.string(), error), 1) << error;
        const std::vector<Word> words = Words(pdf, 1);
        auto folio = std::find_if(words.begin(), words.end(), [](const Word& w) { return w.text == "folio"; });
        ASSERT_NE(folio, words.end()) << placement;
        const double cx = (folio->x0 + folio->x1) / 2, cy = (folio->y0 + folio->y1) / 2;
        const std::string at = "placement " + std::to_string(placement);
        switch (where[placement][0]) {
        case 'l': EXPECT_LT(cx, 0.2) << at; break;
        case 'r': EXPECT_GT(cx, 0.8) << at; break;
        default: EXPECT_NEAR(cx, 0.5, 0.1) << at; break;
        }
        if (where[placement][1] == 't')
            EXPECT_LT(cy, 0.1) << at;
        else
            EXPECT_GT(cy, 0.9) << at;
        // The number itself follows the text.
        auto one = std::find_if(words.begin(), words.end(), [](const Word& w) { return w.text == "1"; });
        EXPECT_NE(one, words.end()) << at;
    }
}

} // namespace

// An imported score of two parts, printed by the tool as a user prints it:
// every system's first bar number and every lyric syllable of the source is
// on the pages, the pages grow with the music, and the title and composer,
// never placed by hand, stand once each where they do not meet.
class ImportedScore : public testing::Test {
protected:
    void SetUp() override
    {
        if (!HavePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
        if (Shell("python3 -c pass").status != 0) GTEST_SKIP() << "python3 is not installed";
        dir = OutDir(testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    // Writes, imports and prints a score of the given bars; returns the PDF.
    fs::path Print(int bars)
    {
        const fs::path xml = dir / ("score" + std::to_string(bars) + ".xml");
        const fs::path plk = dir / ("score" + std::to_string(bars) + ".plk");
        const fs::path pdf = dir / ("score" + std::to_string(bars) + ".pdf");
        const std::string script = std::string(CORVIN_TEST_DATA_DIR) + "/sidebyside/make_score.py";
        EXPECT_EQ(Shell("python3 '" + script + "' 2 " + std::to_string(bars) + " > '" + xml.string() + "'").status, 0);
        const std::string tool = std::string(PLKTOOL_PATH) + " ";
        const ShellRun imported = Shell(tool + "import-musicxml '" + xml.string() + "' '" + plk.string() + "'");
        EXPECT_EQ(imported.status, 0) << imported.out;
        const ShellRun printed = Shell(tool + "pdf '" + plk.string() + "' '" + pdf.string() + "'");
        EXPECT_EQ(printed.status, 0) << printed.out;
        return pdf;
    }
    fs::path dir;
};

TEST_F(ImportedScore, PrintsEveryBarAndEverySyllable)
{
    const fs::path pdf = Print(240);
    const std::string text = Shell("pdftotext '" + pdf.string() + "' -").out;
    int missing = 0;
    for (int bar = 1; bar <= 240; ++bar)
        for (int beat = 1; beat <= 4; ++beat)
            if (!Contains(text, "la" + std::to_string(bar) + "x" + std::to_string(beat))) ++missing;
    EXPECT_EQ(missing, 0) << "of 960 syllables";
    // Each system's first bar number, from the document as imported.
    CPellarkDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument((dir / "score240.plk").string()));
    std::set<std::string> words;
    for (int p = 1; p <= PdfPages(pdf); ++p)
        for (const Word& w : Words(pdf, p)) words.insert(w.text);
    int systems = 0;
    for (CSystemArray* s : doc.m_sections)
        for (CStaveArray* system : *s)
            if (system && system->m_bars.m_firstNumber > 1) {
                ++systems;
                EXPECT_EQ(words.count(std::to_string(system->m_bars.m_firstNumber)), 1u)
                    << "bar " << system->m_bars.m_firstNumber;
            }
    EXPECT_GE(systems, 40);
}

// Syllables of three-digit bars are wider than the columns of a line of
// four bars: the lines take fewer bars, and no syllable meets another.
TEST_F(ImportedScore, NoSyllableMeetsAnother)
{
    const fs::path pdf = Print(240);
    const auto syllable = [](const Word& w) { return w.text.rfind("la", 0) == 0; };
    int syllables = 0;
    std::string met;
    for (int p = 1; p <= PdfPages(pdf); ++p) {
        std::vector<Word> words = Words(pdf, p);
        words.erase(std::remove_if(words.begin(), words.end(), [&](const Word& w) { return !syllable(w); }),
                    words.end());
        syllables += static_cast<int>(words.size());
        for (size_t i = 0; i < words.size(); ++i)
            for (size_t j = i + 1; j < words.size(); ++j) {
                const Word &a = words[i], &b = words[j];
                if (a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1)
                    met += a.text + " meets " + b.text + " on page " + std::to_string(p) + "\n";
            }
    }
    EXPECT_EQ(syllables, 960);
    EXPECT_EQ(met, "");
}

// Every system of a long import is printed once, wholly on its page,
// whatever the staves per page the import set.
TEST_F(ImportedScore, EverySystemLiesWhollyOnAPage)
{
    Print(240);
    CPellarkDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument((dir / "score240.plk").string()));
    std::set<const void*> systems;
    for (CSystemArray* s : doc.m_sections)
        for (CStaveArray* system : *s)
            if (system) systems.insert(system);
    ASSERT_GE(systems.size(), 60u);
    CSize page;
    const auto pages = pagesfixture::PrintedSystems(doc, page);
    std::map<const void*, int> drawn;
    for (size_t p = 0; p < pages.size(); ++p)
        for (const auto& [system, box] : pages[p]) {
            ++drawn[system];
            EXPECT_GE(box.top, 0) << "page " << p + 1;
            EXPECT_LE(box.bottom, page.cy) << "page " << p + 1;
        }
    for (const void* system : systems) EXPECT_EQ(drawn[system], 1);
}

TEST_F(ImportedScore, PagesGrowWithTheMusicAndTheHeadingsStandApart)
{
    const fs::path shorter = Print(60);
    const fs::path longer = Print(240);
    EXPECT_GE(PdfPages(longer), 3 * PdfPages(shorter));
    for (const fs::path& pdf : {shorter, longer}) {
        std::vector<Word> headings;
        for (const Word& w : Words(pdf, 1))
            if (w.text == "Sonata" || w.text == "Seconda" || w.text == "Anonimo") headings.push_back(w);
        ASSERT_EQ(headings.size(), 3u) << pdf;
        for (size_t i = 0; i < headings.size(); ++i)
            for (size_t j = i + 1; j < headings.size(); ++j) {
                const Word &a = headings[i], &b = headings[j];
                const bool apart = a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0;
                EXPECT_TRUE(apart) << a.text << " meets " << b.text;
            }
        // The work's title and its composer at the top right, one under the other.
        const auto at = [&](const char* t) {
            return *std::find_if(headings.begin(), headings.end(), [&](const Word& w) { return w.text == t; });
        };
        EXPECT_GT(at("Anonimo").x0, 0.5);
        EXPECT_GT(at("Anonimo").y0, at("Sonata").y1);
        EXPECT_LT(at("Anonimo").y1, 0.25);
        // Above the first system: its words over the staff, its time
        // signatures on the lines and its lyrics.
        for (const Word& w : Words(pdf, 1)) {
            if (w.text == "Sonata" || w.text == "Seconda" || w.text == "Anonimo") continue;
            for (const Word& h : headings) EXPECT_LE(h.y1, w.y0) << h.text << " over " << w.text << " " << pdf;
        }
        for (int p = 2; p <= PdfPages(pdf); ++p)
            for (const Word& w : Words(pdf, p)) EXPECT_NE(w.text, "Anonimo") << "page " << p;
    }
}
