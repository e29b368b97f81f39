// Any bytes as a MIDI file: read, list, import and pair the notes.
#include "midi/import/MidiImport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MidiImport imp;
    if (!imp.Read(std::vector<BYTE>(data, data + size))) return 0;
    std::vector<int> states;
    for (int i = 0; i < imp.TrackCount(); ++i) {
        imp.RowTexts(i);
        states.push_back(2);
    }
    MidiImport::Result r;
    if (imp.ImportTracks(states, r)) r.events.ComputeNoteDurations(1, imp.Division());
    return 0;
}
