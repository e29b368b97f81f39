#pragma once
// A new section built from the notes of an imported MIDI file: one part,
// a chord at every start time, each lasting to the next start, bar lines
// by the file's metre, and the file's tempo and key.
#include "framework/core/CString.h"
#include "midi/import/MidiImport.h"

#include <memory>

class CSystemArray;

constexpr const char* kNothingImported = "No data was imported";

// Rescales the result's times from the file's division to the grid
// (6 * 2^gridExponent ticks) and builds the section; null with
// "No data was imported" when no note results.
std::unique_ptr<CSystemArray> BuildImportedSection(MidiImport::Result& result, int fileDivision, int gridExponent,
                                                   CString& error);
