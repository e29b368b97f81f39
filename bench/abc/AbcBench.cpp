// ABC import of one tune of 25,000 to 2,000,000 notes: the time per note
// stays the same as the tune grows.
#include "document/doc/PellarkDoc.h"
#include "interchange/abc/AbcImport.h"
#include "model/score/Score.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A tune of n eighth notes, eight to a bar and four bars to a line.
std::string Tune(long n)
{
    static const char* const kNotes[] = {"C", "D", "E", "F", "G", "A", "B", "c"};
    std::string text = "X:1\nT:Bench\nM:4/4\nL:1/8\nK:C\n";
    text.reserve(text.size() + static_cast<size_t>(n) * 2 + static_cast<size_t>(n) / 4);
    for (long i = 0; i < n; ++i) {
        text += kNotes[i % 8];
        if (i % 8 == 7) text += i % 32 == 31 ? "|\n" : "|";
    }
    text += "|]\n";
    return text;
}

void BM_ImportAbc(benchmark::State& state)
{
    const std::string text = Tune(state.range(0));
    for (auto _ : state) {
        CPellarkDoc doc;
        doc.DeleteContents();
        doc.m_sections.Add(new CSystemArray);
        doc.m_sections.m_current = 0;
        CAbcImport import(&doc);
        if (import.ImportText(text, "bench.abc") != 1) state.SkipWithError("the tune was not read");
        benchmark::DoNotOptimize(doc.m_sections.GetSize());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ImportAbc)
    ->Arg(25000)
    ->Arg(100000)
    ->Arg(400000)
    ->Arg(1000000)
    ->Arg(2000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
