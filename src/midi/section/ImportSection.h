#pragma once
// A new section built from the chosen tracks of an imported MIDI file: one
// instrument a track, named after it, with its program and a tablature
// instrument whose courses reach every note of the track; a chord at every
// start time, bar lines by the file's metre, the file's tempo, key and metre
// changes, and the whole re-laid into systems. Nothing of a document is
// touched: the caller adds the finished section.
#include "framework/core/CString.h"
#include "midi/import/MidiImport.h"

#include <memory>

class CInstrumentDlg;
class CSystemArray;

constexpr const char* kNothingImported = "No data was imported";
// Elements per system when no document gives a reflow width: an A4 page at
// the default scale.
constexpr unsigned kDefaultReflowWidth = 21;

// Rescales every chosen track's times from the file's division to the grid
// (6 * 2^gridExponent ticks) and builds the section; null with the reason
// ("No data was imported" when no note results).
std::unique_ptr<CSystemArray> BuildImportedSection(MidiImport::Result& result, int fileDivision, int gridExponent,
                                                   CString& error, unsigned reflowWidth = kDefaultReflowWidth);

// Fills a definition from one imported track (notes with durations and
// delta times): name, program, staves, a tablature instrument whose tuning
// plays every note, the chords of its first linear voice with bar lines
// and the metre changes. False with the reason when no instrument can play
// the track.
bool FillFromMidiImport(CInstrumentDlg& definition, const ImportedTrack& track, const strMidiBuffer& metaEvents,
                        int numerator, int denominator, CString& error);
