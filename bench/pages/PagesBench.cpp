// Paginating and printing a 40-section document to PDF through the print
// loop, beside MuseScore 3 exporting a score of the same number of pages to
// PDF, measured in the same run.
#include "../../tests/view/pages/PagesFixture.h"
#include "interchange/musicxmlimport/MusicXMLImport.h"
#include "model/instruments/InstrumentDlg.h"
#include "view/pages/qt/QtPageServices.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>

namespace fs = std::filesystem;

namespace {

fs::path Dir()
{
    fs::path d = fs::path(CORVIN_BUILD_DIR) / "pages-bench";
    fs::create_directories(d);
    return d;
}

// 40 sections of 12 systems, four to a page, each section on new pages,
// with the front matter of the tests' document.
void FortySections(CPellarkDoc& doc)
{
    // New sections copy the application's default instrument, one staff.
    static CInstrumentDlg instrument;
    if (instrument.GetStaffCount() == 0) instrument.AddStaff();
    CInstrumentDlg::SetDefaultProvider([] { return &instrument; });
    pagesfixture::Build(doc, Dir());
    doc.m_sections.RemoveAll();
    for (int i = 0; i < 40; ++i) {
        auto* s = new CSystemArray;
        pagesfixture::FillSection(*s, "Section " + std::to_string(i + 1), 12);
        s->m_position = i;
        doc.m_sections.Add(s);
    }
    doc.m_sections.m_current = 0;
}

int PdfPages(const fs::path& pdf)
{
    std::string out;
    if (std::FILE* p = popen(("pdfinfo '" + pdf.string() + "' 2>/dev/null").c_str(), "r")) {
        char buf[4096];
        while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    std::smatch m;
    return std::regex_search(out, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
}

int g_pages = 0; // pages of the last print, for MuseScore's score

void BM_PrintFortySectionsToPdf(benchmark::State& state)
{
    InstallQtPageServices();
    CPellarkDoc doc;
    FortySections(doc);
    const std::string pdf = (Dir() / "forty.pdf").string();
    std::string error;
    for (auto _ : state) {
        g_pages = PrintDocumentToPdf(doc, pdf, error);
        if (g_pages < 0) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    state.counters["pages"] = g_pages;
}
BENCHMARK(BM_PrintFortySectionsToPdf)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// A one-part score of measures of four quarter notes.
void WriteScore(const fs::path& path, int measures)
{
    std::ofstream f(path);
    f << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.1\"><part-list>"
         "<score-part id=\"P1\"><part-name>Lute</part-name></score-part></part-list><part id=\"P1\">";
    const char* steps = "CDEFGAB";
    for (int m = 1; m <= measures; ++m) {
        f << "<measure number=\"" << m << "\">";
        if (m == 1)
            f << "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
                 "<clef><sign>G</sign><line>2</line></clef></attributes>";
        for (int q = 0; q < 4; ++q)
            f << "<note><pitch><step>" << steps[(m + q) % 7] << "</step><octave>4</octave></pitch>"
              << "<duration>1</duration><type>quarter</type></note>";
        f << "</measure>";
    }
    f << "</part></score-partwise>\n";
}

void BM_MuseScoreExportSamePagesToPdf(benchmark::State& state)
{
    if (std::system("command -v mscore3 >/dev/null 2>&1") != 0 || g_pages <= 0) {
        state.SkipWithError("mscore3 not found, or no page count from the print benchmark");
        return;
    }
    const fs::path xml = Dir() / "score.musicxml", pdf = Dir() / "score.pdf";
    auto convert = [&] {
        const std::string cmd =
            "QT_QPA_PLATFORM=offscreen mscore3 -o '" + pdf.string() + "' '" + xml.string() + "' >/dev/null 2>&1";
        return std::system(cmd.c_str()) == 0;
    };
    // Find a score of the same number of pages: measures scaled by the pages
    // a first try gave.
    int measures = g_pages * 40;
    int pages = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
        WriteScore(xml, measures);
        if (!convert()) {
            state.SkipWithError("mscore3 failed");
            return;
        }
        pages = PdfPages(pdf);
        if (pages == g_pages || pages <= 0) break;
        measures = std::max(1, measures * g_pages / pages);
    }
    for (auto _ : state)
        if (!convert()) {
            state.SkipWithError("mscore3 failed");
            return;
        }
    state.counters["pages"] = pages;
}
// One export: MuseScore takes about a minute for a score of this length.
BENCHMARK(BM_MuseScoreExportSamePagesToPdf)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A two-part score of measures of four quarters, each note of the first
// part with a lyric syllable, with its title and composer.
void WriteDuo(const fs::path& path, int measures)
{
    std::ofstream f(path);
    f << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"2.0\">"
         "<work><work-title>Sonata Seconda</work-title></work>"
         "<identification><creator type=\"composer\">Anonimo</creator></identification><part-list>"
         "<score-part id=\"P1\"><part-name>Voice 1</part-name></score-part>"
         "<score-part id=\"P2\"><part-name>Voice 2</part-name></score-part></part-list>";
    const char* steps = "CDEFGAB";
    for (int p = 0; p < 2; ++p) {
        f << "<part id=\"P" << p + 1 << "\">";
        for (int m = 1; m <= measures; ++m) {
            f << "<measure number=\"" << m << "\">";
            if (m == 1)
                f << "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
                     "<clef><sign>G</sign><line>2</line></clef></attributes>";
            for (int q = 0; q < 4; ++q) {
                f << "<note><pitch><step>" << steps[(m + q + 2 * p) % 7] << "</step><octave>" << 4 - p
                  << "</octave></pitch><duration>1</duration><voice>1</voice><type>quarter</type>";
                if (p == 0) f << "<lyric number=\"1\"><text>la" << m << "x" << q + 1 << "</text></lyric>";
                f << "</note>";
            }
            f << "</measure>";
        }
        f << "</part>";
    }
    f << "</score-partwise>\n";
}

// Measures of the duo that make a hundred pages of ours.
constexpr int kHundredPageMeasures = 1600;
double g_duoSeconds = 0;
int g_duoPages = 0;

// Paginating and printing an imported hundred-page duo to PDF, as
// `plktool pdf` does: the import is not timed.
void BM_PrintHundredPageDuoToPdf(benchmark::State& state)
{
    InstallQtPageServices();
    const fs::path xml = Dir() / "duo.musicxml";
    WriteDuo(xml, kHundredPageMeasures);
    CPellarkDoc doc;
    const std::string path = xml.string();
    if (!ImportMusicXmlFile(doc, [&](const char*, const char*, std::string& chosen) {
            chosen = path;
            return true;
        })) {
        state.SkipWithError("the import failed");
        return;
    }
    doc.m_settings.m_pageSettings.m_printAllSections = 1;
    const std::string pdf = (Dir() / "duo.pdf").string();
    std::string error;
    double seconds = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        g_duoPages = PrintDocumentToPdf(doc, pdf, error);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        if (g_duoPages < 0) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    g_duoSeconds = runs ? seconds / runs : 0;
    state.counters["pages"] = g_duoPages;
}
BENCHMARK(BM_PrintHundredPageDuoToPdf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// MuseScore 3 exporting the same MusicXML file to PDF; "ratio" is its time
// over ours.
void BM_MuseScoreExportSameDuoToPdf(benchmark::State& state)
{
    if (std::system("command -v mscore3 >/dev/null 2>&1") != 0 || g_duoSeconds <= 0) {
        state.SkipWithError("mscore3 not found, or the duo was not printed");
        return;
    }
    const fs::path xml = Dir() / "duo.musicxml", pdf = Dir() / "duo-musescore.pdf";
    const std::string cmd =
        "QT_QPA_PLATFORM=offscreen mscore3 -o '" + pdf.string() + "' '" + xml.string() + "' >/dev/null 2>&1";
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("mscore3 failed");
            return;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["pages"] = PdfPages(pdf);
    state.counters["ratio"] = seconds / g_duoSeconds;
}
BENCHMARK(BM_MuseScoreExportSameDuoToPdf)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
