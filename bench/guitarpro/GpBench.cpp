// Reading the whole Guitar Pro corpus, beside MuseScore 3 converting the same
// files in one process (its job-file mode), measured in the same run.
#include "../MuseScoreJob.h"
#include "document/doc/PellarkDoc.h"
#include "framework/core/Prompt.h"
#include "interchange/guitarpro/GpImport.h"
#include "interchange/guitarpro/GuitarProDoc.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// With the error code, a folder that cannot be opened adds no files instead of throwing, so a
// missing corpus gives an empty list, which the callers turn into a skip. Sorting gives every
// benchmark the same order, as directory iteration promises none.
std::vector<fs::path> CorpusFiles()
{
    std::vector<fs::path> files;
    for (const char* dir : {"guitarpro3", "guitarpro4", "guitarpro5"}) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(fs::path(CORVIN_CORPUS_DIR) / dir, ec))
            if (e.is_regular_file()) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Set by BM_ReadCorpus and read by BM_MuseScoreConvertCorpus. It stays 0 when the reading was
// filtered out or skipped, and RunMuseScoreJob then leaves its counter out.
double g_readSeconds = 0; // per pass over the corpus, for the ratio below

void BM_ReadCorpus(benchmark::State& state)
{
    auto files = CorpusFiles();
    if (files.empty()) {
        state.SkipWithError("corpus not found");
        return;
    }
    std::size_t bytes = 0;
    for (const auto& f : files) bytes += fs::file_size(f);
    std::size_t passes = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const auto& f : files) {
            corvin::gp::gp_import reader;
            bool ok = reader.import(f.string());
            benchmark::DoNotOptimize(ok);
            if (!ok) {
                state.SkipWithError(("cannot read " + f.string()).c_str());
                return;
            }
        }
        ++passes;
    }
    g_readSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / passes;
    state.SetBytesProcessed(static_cast<int64_t>(bytes * passes));
    state.SetItemsProcessed(static_cast<int64_t>(files.size() * passes));
}
BENCHMARK(BM_ReadCorpus)->Unit(benchmark::kMillisecond);

double g_importSeconds = 0;

// The import command over the corpus: each file read and made into a section
// of one document, laid out as the import lays it out.
void BM_ImportCorpus(benchmark::State& state)
{
    // Answers each message with OK, so the import never waits for a user. SetPrompt is given the
    // address of this local, so every way out of the function has to reset it to nullptr first.
    struct Silent : IPrompt {
        int MessageBox(const CString&, const CString&, int) override { return kAnswerOk; }
    } silent;
    SetPrompt(&silent);
    auto files = CorpusFiles();
    if (files.empty()) {
        state.SkipWithError("corpus not found");
        SetPrompt(nullptr);
        return;
    }
    std::size_t passes = 0, sections = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        CPellarkDoc doc;
        doc.DeleteContents();
        doc.m_sections.Add(new CSystemArray);
        for (const auto& f : files)
            ImportGuitarProFile(doc, [&](const char*, const char*, std::string& p) {
                // Takes the place of a file dialog: it fills in the path and returns true as if a
                // file had been chosen.
                p = f.string();
                return true;
            });
        // Leaves out the empty section added before the imports: three files making one section
        // each bring GetSize() to 4 and the counter to 3.
        sections = static_cast<std::size_t>(doc.m_sections.GetSize() - 1);
        ++passes;
    }
    g_importSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / passes;
    state.SetItemsProcessed(static_cast<int64_t>(files.size() * passes));
    state.counters["sections"] = static_cast<double>(sections);
    SetPrompt(nullptr);
}
BENCHMARK(BM_ImportCorpus)->Unit(benchmark::kMillisecond);

void BM_MuseScoreConvertCorpus(benchmark::State& state)
{
    // The two globals are read at this call, so the benchmarks that set them must be registered
    // above this one. If three passes take 30 s and our reader needs 0.5 s a pass,
    // times_our_reader is 30 / 3 / 0.5 = 20.
    benchjob::RunMuseScoreJob(state, CorpusFiles(), fs::path(CORVIN_BUILD_DIR) / "gp-bench-musescore",
                              {{"times_our_reader", g_readSeconds}, {"times_our_import", g_importSeconds}});
}
// Real time is used because the conversion runs in a child process, whose work this process's CPU
// time does not show.
BENCHMARK(BM_MuseScoreConvertCorpus)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
