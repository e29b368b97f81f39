// Any bytes as a MIDI file: read, list, import, pair the notes and build a section.
#include "midi/import/MidiImport.h"
#include "midi/section/ImportSection.h"
#include "model/score/Score.h"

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
    CString error;
    if (imp.ImportTracks(states, r))
        BuildImportedSection(r, imp.Division(), 1, error, kDefaultReflowWidth, std::string());
    return 0;
}
