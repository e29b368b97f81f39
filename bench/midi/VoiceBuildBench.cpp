// Event building for a ten-minute piece of four parts: 300 bars of 4/4 at
// 120 quarters a minute, eighth-note chords of three notes, six bars a system.
#include "midi/section/SectionMidi.h"
#include "model/score/Score.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kParts = 4, kSystems = 50, kBarsPerSystem = 6;

std::unique_ptr<CSystemArray> TenMinutePiece(int systems = kSystems)
{
    auto s = std::make_unique<CSystemArray>();
    s->m_tempoWord = 120;
    while (s->m_definitions.GetSize() < kParts) s->AddInstrument(new CInstrumentDlg);
    while (s->GetSize() < systems) s->AddSystem(0);
    for (int sys = 0; sys < systems; ++sys) {
        CStaveArray* system = s->GetSystem(sys);
        for (int p = 0; p < kParts; ++p) {
            nChordArray& v = system->GetAt(p)->m_voice1;
            for (int bar = 0; bar < kBarsPerSystem; ++bar) {
                for (int e = 0; e < 8; ++e) {
                    auto* c = new nChord;
                    c->rhythm = 4;
                    for (int n = 0; n < 3; ++n) {
                        auto* note = new nNotes;
                        note->pitch = static_cast<BYTE>(40 + p * 7 + n * 4 + (e % 5));
                        note->course = static_cast<BYTE>(n);
                        note->ornament = (e == 3 && n == 0) ? 2 : 0;
                        c->notes.Add(note);
                    }
                    v.Add(c);
                }
                auto* barLine = new nChord;
                barLine->flags = nChord::kPlainBar;
                v.Add(barLine);
            }
        }
    }
    return s;
}

void BM_BuildTenMinutesFourParts(benchmark::State& state)
{
    auto piece = TenMinutePiece();
    size_t events = 0;
    for (auto _ : state) {
        auto tracks = BuildSectionTracks(*piece);
        events = 0;
        for (const auto& t : tracks) events += static_cast<size_t>(t->events.GetSize());
        benchmark::DoNotOptimize(events);
    }
    state.counters["events"] = static_cast<double>(events);
}

void BM_WriteTenMinutesFourParts(benchmark::State& state)
{
    auto piece = TenMinutePiece();
    for (auto _ : state) benchmark::DoNotOptimize(SectionMidiBytes(*piece, CString(), CString()).size());
}

BENCHMARK(BM_BuildTenMinutesFourParts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteTenMinutesFourParts)->Unit(benchmark::kMillisecond);

// A render refused before anything is written: twice the piece at the
// slowest tempo (a quarter in about seventeen seconds, some eleven hours) is
// longer than a WAV file holds, which render finds from the events' times
// alone, without the synthesizer.
void BM_RenderRefusedBeforeWriting(benchmark::State& state)
{
    auto piece = TenMinutePiece(2 * kSystems);
    piece->m_tempoWord = 1;
    const std::string wav = std::string(CORVIN_BUILD_DIR) + "/bench-refused.wav";
    for (auto _ : state) {
        CString error;
        if (RenderSectionToWav(*piece, wav, error) >= 0) state.SkipWithError("the render was not refused");
        benchmark::DoNotOptimize(error);
    }
}
BENCHMARK(BM_RenderRefusedBeforeWriting)->Unit(benchmark::kMillisecond);

} // namespace
