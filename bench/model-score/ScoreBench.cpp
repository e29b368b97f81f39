// Re-layout, numbering and snapshots of a long section.
#include "model/score/Score.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times four operations on a section of 500 systems with 16,000 voice entries: each system has
// four bars, and each bar puts five entries in voice 1 and three in voice 2, bar lines included.
// Every benchmark builds its own section through MakeSection before its loop, so the building is
// not timed. All iterations then work on that one section, so a pass starts from whatever the
// previous one left.
constexpr int kSystems = 500;

// The provider captures this object's address, so the object must stay in place for as long as the
// provider can be called. MakeSection therefore keeps it in a static.
struct DefaultInstrument {
    DefaultInstrument()
    {
        definition.AddStaff();
        CInstrumentDlg::SetDefaultProvider([this] { return &definition; });
    }
    CInstrumentDlg definition;
};

// Four 4/4 bars per system in voice 1 (a two-note quarter, two eighths, a
// half), one half-note bar pair in voice 2.
std::unique_ptr<CSystemArray> MakeSection()
{
    static DefaultInstrument instrument;
    auto s = std::make_unique<CSystemArray>();
    s->RemoveAll();
    auto chord = [](int rhythm, int pitch) {
        auto* c = new nChord;
        c->rhythm = static_cast<WORD>(rhythm);
        // Pitch 0 leaves the chord without notes, as a rest. For others the third argument is an
        // integer division: 62 * 7 / 12 gives 36.
        if (pitch) c->notes.SetNote(pitch, 0, pitch * 7 / 12, true);
        return c;
    };
    auto bar = [] {
        auto* c = new nChord;
        c->flags = nChord::kPlainBar;
        return c;
    };
    for (int i = 0; i < kSystems; ++i) {
        CInstrument* part = s->AddSystem(0)->GetAt(0);
        for (int b = 0; b < 4; ++b) {
            nChord* first = chord(3, 60 + b);
            // 28 is the same scaling for the lower note: 48 * 7 / 12.
            first->notes.SetNote(48, 1, 28, true);
            part->m_voice1.Add(first);
            part->m_voice1.Add(chord(4, 62));
            part->m_voice1.Add(chord(4, 64));
            part->m_voice1.Add(chord(2, 65));
            part->m_voice1.Add(bar());
            part->m_voice2.Add(chord(2, 43));
            part->m_voice2.Add(chord(2, 0));
            part->m_voice2.Add(bar());
        }
    }
    s->Update(true);
    return s;
}

void BM_ReflowBothPasses(benchmark::State& state)
{
    auto s = MakeSection();
    for (auto _ : state) {
        s->Reflow(1, 20);
        s->Reflow(0, 20);
    }
    state.counters["systems"] = s->GetSize();
}
BENCHMARK(BM_ReflowBothPasses)->Unit(benchmark::kMillisecond);

void BM_UpdateAndNumbering(benchmark::State& state)
{
    auto s = MakeSection();
    for (auto _ : state) benchmark::DoNotOptimize(s->Update(true));
}
BENCHMARK(BM_UpdateAndNumbering)->Unit(benchmark::kMillisecond);

void BM_NumberBars(benchmark::State& state)
{
    auto s = MakeSection();
    for (auto _ : state) s->NumberBars(0);
}
BENCHMARK(BM_NumberBars)->Unit(benchmark::kMillisecond);

void BM_Snapshot(benchmark::State& state)
{
    auto s = MakeSection();
    CUndoSectionArray undo(24);
    for (auto _ : state) benchmark::DoNotOptimize(s->PushUndo(undo));
    // Serialised once after the loop, so measuring the size adds nothing to the time.
    state.counters["bytes"] = static_cast<double>(SaveObjectToMemory(*s).size());
}
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
