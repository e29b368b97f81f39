#pragma once
// The instrument's MIDI settings that the MIDI controls (33965 to 33978)
// show and set: controller values are bytes, the others 32-bit.
#include "model/instruments/MIDIControllers.h"

#include <optional>
#include <vector>

// The commands of the controls that have a setting, in command order.
const std::vector<int>& MidiControlCommands();
// The setting of a control; none for a control without one.
std::optional<int> MidiControlSetting(const MIDIControllers& midi, int id);
// Stores value (its low 8 bits for a controller value); false without a setting.
bool StoreMidiControlSetting(MIDIControllers& midi, int id, int value);
