#pragma once
// The MIDI output devices the player can choose: the embedded synthesizer
// first, then the ALSA sequencer's writable ports where the machine has a
// sequencer. Without one the list is the synthesizer alone.
#include "framework/midiout/MidiSink.h"

#include <memory>
#include <string>
#include <vector>

namespace midiout {

struct MidiOutputDevice {
    int id = 0; // 0 the synthesizer, from 1 the sequencer ports in list order
    std::string name;
    int client = -1, port = -1; // sequencer address
};

constexpr const char* kSequencerDevice = "/dev/snd/seq";

std::vector<MidiOutputDevice> ListOutputDevices(const std::string& sequencerPath = kSequencerDevice);

// Opens a device of the list for live playing; null with a reason when it
// cannot (the caller may fall back to the synthesizer).
std::shared_ptr<MidiSink> OpenOutputDevice(const MidiOutputDevice& device, std::string& error);

} // namespace midiout
