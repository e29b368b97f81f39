#pragma once
// A new section from the chosen tracks of an imported MIDI file: the file's
// times rescaled to the section's ticks and snapped to the grid, each track's
// note-ons paired with their note-offs, and the section built by the model
// from the notes and the file's metre, key, tempo and marker changes.
// Nothing of a document is touched: the caller adds the finished section.
#include "framework/core/CString.h"
#include "midi/import/MidiImport.h"
#include "model/instruments/MidiImportRecord.h"

#include <memory>
#include <string>

class CSystemArray;

// Elements per system when no document gives a reflow width: an A4 page at
// the default scale.
constexpr unsigned kDefaultReflowWidth = 21;

// "midiimportdump.txt" in the user's cache folder; empty without a home.
std::string MidiImportTracePath();

// The import record of the result: times rescaled from the file's division
// to the grid (6 * 2^gridExponent ticks), notes with their lengths.
nMidiImportRecord MakeMidiImportRecord(MidiImport::Result& result, int fileDivision, int gridExponent);

// The imported section's headings: the file's name as its title, and
// "MIDI FILE: " with the file's name as its comments.
void NameImportedSection(CSystemArray& section, const std::string& path);

// Builds the section; null with the reason ("No data was imported" when no
// note results). The trace of the conversion goes to tracePath.
std::unique_ptr<CSystemArray> BuildImportedSection(MidiImport::Result& result, int fileDivision, int gridExponent,
                                                   CString& error, unsigned reflowWidth = kDefaultReflowWidth,
                                                   const std::string& tracePath = MidiImportTracePath());
