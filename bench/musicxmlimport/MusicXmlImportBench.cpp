// Importing the whole MusicXML test suite into sections in one process,
// beside MuseScore 3 converting the same files in one process (its job-file
// mode), measured in the same run.
#include "../MuseScoreJob.h"
#include "document/doc/PellarkDoc.h"
#include "framework/core/Prompt.h"
#include "interchange/musicxmlimport/MusicXMLImport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class silent : public IPrompt {
public:
    int MessageBox(const CString&, const CString&, int) override { return kAnswerOk; }
};

// The suite's scores; MuseScore 3 crashes on 41h-TooManyParts.xml, which
// would end its whole job, so its run leaves that one file out.
std::vector<fs::path> SuiteFiles(bool forMuseScore)
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(CORVIN_CORPUS_DIR) / "musicxml-testsuite", ec)) {
        const fs::path& p = e.path();
        if (!e.is_regular_file() || (p.extension() != ".xml" && p.extension() != ".mxl")) continue;
        if (forMuseScore && p.filename() == "41h-TooManyParts.xml") continue;
        files.push_back(p);
    }
    std::sort(files.begin(), files.end());
    return files;
}

double g_importSeconds = 0; // per pass over the files MuseScore also converts

void BM_ImportSuite(benchmark::State& state)
{
    const auto files = SuiteFiles(false);
    if (files.empty()) {
        state.SkipWithError("corpus not found");
        return;
    }
    silent prompt;
    SetPrompt(&prompt);
    std::size_t passes = 0;
    double shared = 0;
    for (auto _ : state) {
        for (const auto& f : files) {
            const auto start = std::chrono::steady_clock::now();
            CPellarkDoc doc;
            doc.DeleteContents();
            MusicXMLImport import;
            import.m_target = &doc;
            benchmark::DoNotOptimize(import.ImportFile(f.string()));
            if (f.filename() != "41h-TooManyParts.xml")
                shared += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        ++passes;
    }
    SetPrompt(nullptr);
    g_importSeconds = shared / static_cast<double>(passes);
    state.SetItemsProcessed(static_cast<int64_t>(files.size() * passes));
}
BENCHMARK(BM_ImportSuite)->Unit(benchmark::kMillisecond);

void BM_MuseScoreConvertSuite(benchmark::State& state)
{
    benchjob::RunMuseScoreJob(state, SuiteFiles(true), fs::path(CORVIN_BUILD_DIR) / "mxl-bench-musescore",
                              {{"times_our_import", g_importSeconds}});
}
BENCHMARK(BM_MuseScoreConvertSuite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
