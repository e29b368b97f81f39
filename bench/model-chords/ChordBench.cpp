// The timing pass and a voice split over long voices.
#include "model/chords/ChordArray.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Bars of 4/4 with a two-voice quarter, eighths, a rest and a half, and now
// and then a bar the metre does not close (so bare bar lines come and go).
std::unique_ptr<nChordArray> MakeVoice(int chords)
{
    auto v = std::make_unique<nChordArray>();
    int made = 0;
    for (int bar = 0; made < chords; ++bar) {
        auto add = [&](int rhythm, std::initializer_list<int> pitches, bool secondVoiceLow) {
            auto* c = new nChord;
            c->rhythm = static_cast<WORD>(rhythm);
            int course = 0;
            for (int p : pitches) {
                nNotes* n = c->notes.SetNote(p, course++, p * 7 / 12, true);
                if (secondVoiceLow && p < 55) n->options = nNotes::kSecondVoice;
            }
            v->Add(c);
            ++made;
        };
        add(3, {67, 48}, true);
        add(4, {69}, false);
        add(4, {71}, false);
        add(3, {}, false);
        if (bar % 7 == 3)
            add(3, {72, 43}, true); // runs over the bar
        else
            add(2, {72, 43}, true);
        auto* line = new nChord;
        line->flags = nChord::kPlainBar;
        v->Add(line);
    }
    return v;
}

void BM_TimingPass(benchmark::State& state)
{
    auto v = MakeVoice(static_cast<int>(state.range(0)));
    v->RebuildTiming(4, 4);
    for (auto _ : state) {
        v->RebuildTiming(4, 4);
        benchmark::DoNotOptimize(v->totalTicks);
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TimingPass)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_SplitIntoVoices(benchmark::State& state)
{
    auto v = MakeVoice(static_cast<int>(state.range(0)));
    v->RebuildTiming(4, 4);
    for (auto _ : state) {
        nChordArray first, second;
        v->SplitIntoVoices(first, second, 4, 4);
        benchmark::DoNotOptimize(first.GetSize() + second.GetSize());
        state.PauseTiming(); // the two new voices are freed outside the measurement
        first.RemoveAll();
        second.RemoveAll();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SplitIntoVoices)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace
