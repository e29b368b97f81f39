// Reading a large MIDI file: parsing its tracks, merging them and pairing the
// notes, and importing it into a section; and writing one.
#include "midi/file/MidiFileWriter.h"
#include "midi/import/MidiImport.h"
#include "midi/section/ImportSection.h"
#include "model/score/Score.h"

#include <benchmark/benchmark.h>

namespace {

// Sixteen tracks of 25,000 notes each: 400,000 notes, about 3.5 MB.
std::vector<BYTE> LargeFile()
{
    constexpr int kTracks = 16, kNotes = 25000;
    MidiFileWriter w(kTracks, CString("Bench"), CString("Bench"));
    for (int t = 0; t < kTracks; ++t) {
        strMidiBuffer events;
        for (int i = 0; i < kNotes; ++i)
            events.Add(new strMidiNote(kMidiNoteOn, DWORD(i * 48), BYTE(40 + (i * 7 + t) % 48), 80, 0, 40));
        events.AddNoteOffs();
        MidiSectionInfo section;
        MidiTrackSettings settings;
        w.WriteTrack(section, settings, TrackChannel(t, false), events);
    }
    return w.Bytes();
}

// Reads the file and merges all its tracks.
void ReadAll(benchmark::State& state, const std::vector<BYTE>& file, MidiImport& imp, MidiImport::Result& r)
{
    if (!imp.Read(file)) state.SkipWithError("read failed");
    imp.ImportTracks(std::vector<int>(static_cast<size_t>(imp.TrackCount()), 2), r);
}

void BM_ImportLargeMidiFile(benchmark::State& state)
{
    const std::vector<BYTE> file = LargeFile();
    for (auto _ : state) {
        MidiImport imp;
        MidiImport::Result r;
        ReadAll(state, file, imp, r);
        r.events.ComputeNoteDurations(0, imp.Division());
        benchmark::DoNotOptimize(r.events.GetSize());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}

// The whole import: a section of sixteen instruments, each with its tuning,
// chords, bar lines and courses, re-laid into systems.
void BM_ImportLargeMidiFileIntoSection(benchmark::State& state)
{
    const std::vector<BYTE> file = LargeFile();
    int systems = 0;
    for (auto _ : state) {
        MidiImport imp;
        MidiImport::Result r;
        ReadAll(state, file, imp, r);
        CString error;
        // Without the trace file: it is a debugging aid of many megabytes here.
        auto section = BuildImportedSection(r, imp.Division(), 0, error, kDefaultReflowWidth, std::string());
        if (!section)
            state.SkipWithError("import failed");
        else
            systems = section->GetSize();
        benchmark::DoNotOptimize(section.get());
    }
    state.counters["systems"] = systems;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}

void BM_WriteLargeMidiFile(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(LargeFile().size());
}

} // namespace

BENCHMARK(BM_ImportLargeMidiFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportLargeMidiFileIntoSection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteLargeMidiFile)->Unit(benchmark::kMillisecond);
