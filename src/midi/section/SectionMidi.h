#pragma once
// A section's parts as MIDI: the events of every unmuted part, the standard
// MIDI file of the section, and its sound rendered to a WAV file.
#include "framework/core/CString.h"
#include "midi/events/MidiEvent.h"
#include "midi/file/MidiFileWriter.h"
#include "midi/player/MidiOutStream.h"

#include <memory>
#include <string>
#include <vector>

class CInstrumentDlg;
class CSystemArray;

MidiTrackSettings TrackSettingsFor(const CInstrumentDlg& definition);
MidiChannelSetup ChannelSetupFor(const CInstrumentDlg& definition);
MidiSectionInfo SectionInfoFor(const CSystemArray& section);

struct SectionTrack {
    MidiTrackSettings settings;
    int channel = 0;
    int channels = 1;     // channels the part uses
    int definition = -1;  // index of the part's definition in the section
    strMidiBuffer events; // absolute ticks, note-offs included
};

// The unmuted parts of the section in order, their voices rebuilt from the
// first system; the section's linear voice lists are emptied afterwards.
std::vector<std::unique_ptr<SectionTrack>> BuildSectionTracks(CSystemArray& section, bool barCues = false);

// What the player streams for the section: every unmuted part's notes with
// bar cues, as stream events, and the set-up of each channel by number.
struct SectionPlayback {
    std::vector<BYTE> streamBytes;
    std::vector<MidiChannelSetup> channels; // index = channel
    int bpm = 120;                           // quarters a minute at 192 ticks a quarter
};
SectionPlayback BuildSectionPlayback(CSystemArray& section);

// The whole file in memory: header track, then a track per unmuted part.
std::vector<BYTE> SectionMidiBytes(CSystemArray& section, const CString& title, const CString& author);

// The file name "Create MIDI file" proposes: the document's path with ".plk"
// replaced by ".mid"; empty for a document never saved.
std::string ProposedMidiFileName(const std::string& documentPath);

// Writes the file; false with "Cannot open file for writing" when it cannot.
bool WriteSectionMidiFile(CSystemArray& section, const CString& title, const CString& author,
                          const std::string& path, CString& error);

// Plays the section on the embedded synthesizer into a WAV file, faster than
// real time. Returns the seconds of music (without the release tail); -1
// with error set when the synthesizer or the file failed.
double RenderSectionToWav(CSystemArray& section, const std::string& wavPath, CString& error);

// Seconds the section's events last at its tempo (with tempo changes).
double SectionSeconds(CSystemArray& section);
