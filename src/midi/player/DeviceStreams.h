#pragma once
// Streams on the machine's MIDI output devices, for the player.
#include "framework/midiout/MidiDevices.h"
#include "midi/player/MidiOutStream.h"

// Opens device ids of midiout::ListOutputDevices on the real clock. An id
// not in the list (a sequencer port that has gone) is refused with a reason.
MidiStreamFactory OutputDeviceStreams();
// How many devices the list holds now.
int OutputDeviceCount();
