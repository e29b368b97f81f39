#pragma once
// The built-in instrument presets that instrument lists start from.
#include "framework/core/Types.h"

struct stInstrumentPreset {
    const char16_t* name;    // instrument name, also the tablature instrument's
    LONG firstStaff;         // tablature flag of the first staff
    const char16_t* tuning;  // tuning letters as the parser reads them
    const char16_t* tabFont; // face of the tablature font
    // Tablature layout: font size in points, style, line courses, line
    // spacing (tenths of a mm), flag style, fret scale, show first flags of
    // bar, draw on lines.
    LONG layout[8];
    LONG extra;   // bourdon channel of the MIDI settings
    BYTE program; // General MIDI, 0-based
    BYTE family;
};

inline constexpr int kInstrumentPresetCount = 12;
const stInstrumentPreset& GetInstrumentPreset(int index); // CInvalidArgException outside 0..11

// "25. Acoustic Guitar (nylon)" style names of the General MIDI programs,
// by 0-based program; empty outside 0..127.
const char16_t* GeneralMidiProgramName(int program);
