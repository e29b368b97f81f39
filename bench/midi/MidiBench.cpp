// Reading a large MIDI file: parsing its tracks, merging them and pairing the
// notes; and writing one.
#include "midi/file/MidiFileWriter.h"
#include "midi/import/MidiImport.h"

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

void BM_ImportLargeMidiFile(benchmark::State& state)
{
    const std::vector<BYTE> file = LargeFile();
    for (auto _ : state) {
        MidiImport imp;
        if (!imp.Read(file)) state.SkipWithError("read failed");
        std::vector<int> rows(static_cast<size_t>(imp.TrackCount()), 2);
        MidiImport::Result r;
        imp.ImportTracks(rows, r);
        r.events.ComputeNoteDurations(0, imp.Division());
        benchmark::DoNotOptimize(r.events.GetSize());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}

void BM_WriteLargeMidiFile(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(LargeFile().size());
}

} // namespace

BENCHMARK(BM_ImportLargeMidiFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteLargeMidiFile)->Unit(benchmark::kMillisecond);
