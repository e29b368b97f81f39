// Reading MusicXML into element trees, timed beside libxml2's xmllint
// reading the same files in the same run. The time of each benchmark is
// ours; the counters give both and their ratio (ours / xmllint).
#include "xmltree/core/xmlreader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace MusicXML2;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> suiteFiles()
{
    std::vector<std::string> out;
    fs::path dir = fs::path(CORVIN_CORPUS_DIR) / "musicxml-testsuite";
    if (!fs::is_directory(dir)) return out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".xml") out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

// About 25 MB: one part, 6000 measures of sixteen notes with the usual
// attributes, directions and notations.
const std::string& largeFile()
{
    static const std::string path = [] {
        std::string p = std::string(CORVIN_BUILD_DIR) + "/bench-xmltree-large.musicxml";
        if (fs::exists(p)) return p;
        std::FILE* f = std::fopen(p.c_str(), "w");
        if (!f) return std::string();
        std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                   "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 2.0 Partwise//EN\" "
                   "\"http://www.musicxml.org/dtds/partwise.dtd\">\n"
                   "<score-partwise version=\"2.0\">\n  <part-list>\n    <score-part id=\"P1\">"
                   "<part-name>Lute</part-name></score-part>\n  </part-list>\n  <part id=\"P1\">\n",
                   f);
        const char* steps = "CDEFGAB";
        for (int m = 1; m <= 6000; ++m) {
            std::fprintf(f, "    <measure number=\"%d\" width=\"240\">\n", m);
            if (m == 1)
                std::fputs("      <attributes><divisions>4</divisions><key><fifths>0</fifths></key>"
                           "<time><beats>4</beats><beat-type>4</beat-type></time>"
                           "<clef><sign>G</sign><line>2</line></clef></attributes>\n",
                           f);
            std::fputs("      <direction placement=\"above\"><direction-type><words>dolce</words>"
                       "</direction-type></direction>\n",
                       f);
            for (int n = 0; n < 16; ++n)
                std::fprintf(
                    f,
                    "      <note default-x=\"%d\">\n        <pitch><step>%c</step><octave>%d</octave></pitch>\n"
                    "        <duration>1</duration><voice>1</voice><type>16th</type>"
                    "<stem>up</stem><beam number=\"1\">%s</beam>\n"
                    "        <notations><technical><string>%d</string><fret>%d</fret></technical>"
                    "</notations>\n      </note>\n",
                    10 + n * 14, steps[(m + n) % 7], 3 + n % 3,
                    n % 4 == 0   ? "begin"
                    : n % 4 == 3 ? "end"
                                 : "continue",
                    1 + n % 6, n % 5);
            std::fputs("    </measure>\n", f);
        }
        std::fputs("  </part>\n</score-partwise>\n", f);
        std::fclose(f);
        return p;
    }();
    return path;
}

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

void compare(benchmark::State& state, const std::vector<std::string>& files)
{
    if (files.empty()) {
        state.SkipWithError("files not found");
        return;
    }
    std::string cmd = "xmllint --noout --nonet";
    for (const auto& f : files) cmd += " '" + f + "'";
    cmd += " 2>/dev/null";
    if (std::system("xmllint --version >/dev/null 2>&1") != 0) {
        state.SkipWithError("xmllint not installed");
        return;
    }
    double ours = 0, theirs = 0;
    size_t bytes = 0;
    for (const auto& f : files) bytes += fs::file_size(f);
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (const auto& f : files) {
            xmlreader reader;
            SXMLFile doc = reader.ReadFile(f.c_str());
            benchmark::DoNotOptimize(doc.get());
            if (!doc) state.SkipWithError(("cannot read " + f).c_str());
        }
        auto t1 = Clock::now();
        int rc = std::system(cmd.c_str());
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(rc);
        ours += seconds(t0, t1);
        theirs += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
    }
    double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n * 1e3;
    state.counters["xmllint_ms"] = theirs / n * 1e3;
    state.counters["ratio"] = ours / theirs;
    state.SetBytesProcessed(int64_t(bytes) * state.iterations());
}

void BM_TestSuite(benchmark::State& state)
{
    compare(state, suiteFiles());
}

void BM_LargeFile(benchmark::State& state)
{
    std::string p = largeFile();
    compare(state, p.empty() ? std::vector<std::string>{} : std::vector<std::string>{p});
}

} // namespace

BENCHMARK(BM_TestSuite)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeFile)->UseManualTime()->Unit(benchmark::kMillisecond);
