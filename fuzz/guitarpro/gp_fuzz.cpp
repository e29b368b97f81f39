// Reads arbitrary bytes as a Guitar Pro file: every outcome must be a clean
// failure or records that hang together.
#include "interchange/guitarpro/GpImport.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    corvin::gp::gp_import reader;
    if (!reader.import(data, size)) {
        // A rejected input must give a reason and leave no tracks behind.
        if (reader.failure() == corvin::gp::gp_failure::none || !reader.song.tracks.empty()) std::abort();
        return 0;
    }
    if (reader.song.info.size() != 8 || int(reader.song.tracks.size()) != reader.track_count) std::abort();
    for (const auto& track : reader.song.tracks) {
        if (int(track.bars.size()) != reader.bar_count || int(track.tuning.size()) != track.strings) std::abort();
        // Voices index into the track's single beat list, so first plus count may equal its size
        // but not pass it: first 8 with count 4 needs at least 12 beats.
        for (const auto& bar : track.bars)
            for (int v = 0; v < track.voices; ++v)
                if (bar.voice_first_beat[v] + bar.voice_beat_count[v] > int(track.beats.size())) std::abort();
        for (const auto& beat : track.beats) {
            // Durations run from 1 to 7, and a beat's bar is a zero-based index.
            if (beat.duration < 1 || beat.duration > 7 || beat.bar >= reader.bar_count) std::abort();
            // Strings count from zero, so a six-string track allows 0 to 5.
            for (const auto& note : beat.notes)
                if (note.string < 0 || note.string >= track.strings || note.fret < 0 || note.fret > 99) std::abort();
        }
    }
    return 0;
}
