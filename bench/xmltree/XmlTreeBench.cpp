// Reading MusicXML into element trees, timed beside libxml2's xmllint
// reading the same files in the same run. The time of each benchmark is
// ours; the counters give both and their ratio (ours / xmllint).
#include "BenchScore.h"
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

// A missing directory gives an empty list, which compare() reports as a skipped benchmark.
// Directory order is unspecified, so the sort keeps the reading order the same between runs.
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

// About 25 MB: 6000 measures.
const std::string& largeFile()
{
    // Runs once per process. A file left by an earlier run is reused as it stands, so delete it
    // after changing WriteScore or the measure count.
    static const std::string path = [] {
        std::string p = std::string(CORVIN_BUILD_DIR) + "/bench-xmltree-large.musicxml";
        if (fs::exists(p)) return p;
        if (!benchxml::WriteScore(6000, p)) return std::string();
        return p;
    }();
    return path;
}

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Reads all files with our reader, then with xmllint, in every iteration, so both sides meet the
// same machine conditions. Only our share is reported as the benchmark's time.
void compare(benchmark::State& state, const std::vector<std::string>& files)
{
    if (files.empty()) {
        state.SkipWithError("files not found");
        return;
    }
    // One command names all the files, so the cost of starting the process is paid once per pass,
    // not once per file. It does count towards xmllint's time.
    std::string cmd = "xmllint --noout --nonet";
    for (const auto& f : files) cmd += " '" + f + "'";
    cmd += " 2>/dev/null";
    // Checked before the timed loop, since a shell that cannot find the program would return
    // quickly and make the ratio meaningless.
    if (std::system("xmllint --version >/dev/null 2>&1") != 0) {
        state.SkipWithError("xmllint not installed");
        return;
    }
    double ours = 0, theirs = 0;
    size_t bytes = 0;
    for (const auto& f : files) bytes += fs::file_size(f);
    for (auto _ : state) {
        auto t0 = Clock::now();
        // The reader and the tree go out of scope inside the loop, so their destruction falls
        // within our time.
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
    // Taken from the totals, as the iteration count cancels out: 30 ms against 10 ms gives 3,
    // meaning ours is three times slower.
    state.counters["ratio"] = ours / theirs;
    state.SetBytesProcessed(int64_t(bytes) * state.iterations());
}

void BM_TestSuite(benchmark::State& state)
{
    compare(state, suiteFiles());
}

void BM_LargeFile(benchmark::State& state)
{
    // An empty path means the score could not be written; it becomes an empty list, so that
    // compare() skips instead of opening a file with no name.
    std::string p = largeFile();
    compare(state, p.empty() ? std::vector<std::string>{} : std::vector<std::string>{p});
}

} // namespace

// Manual time is needed because the loop body also runs xmllint, which the default timing would
// include.
BENCHMARK(BM_TestSuite)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeFile)->UseManualTime()->Unit(benchmark::kMillisecond);
