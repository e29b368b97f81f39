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
class nChordArray;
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

// What to play: mode 0 and 2 both voices of one part, 1 one voice of it
// (on channel 0, a percussion part on 9), 3 and above every unmuted part;
// from the start of a bar (1 the first).
struct PlaybackChoice {
    int mode = 3;
    int part = 0;       // definition index, modes 0 to 2
    int caretVoice = 0; // mode 1
    int fromBar = 1;
};

// Playback from the caret: the current part (its voice at the caret for
// mode 1) from the start of the bar that holds the caret chord.
PlaybackChoice ChoiceAtCaret(const CSystemArray& section, int mode);

// The parts of the choice in order (for tutti the unmuted ones), their
// voices rebuilt from the first system, events from the chosen bar on;
// the section's linear voice lists are emptied afterwards.
std::vector<std::unique_ptr<SectionTrack>> BuildSectionTracks(CSystemArray& section, bool barCues = false,
                                                              const PlaybackChoice& choice = {});
// Where bar n (1 the first) of a linear voice begins: 0 for bars before the
// first, past every event for bars beyond the last.
DWORD BarStartTick(const nChordArray& voice, int bar);

// What the player streams for the section: every unmuted part's notes with
// bar cues, as stream events, and the set-up of each channel by number.
struct SectionPlayback {
    std::vector<BYTE> streamBytes;
    std::vector<MidiChannelSetup> channels; // index = channel
    int bpm = 120;                          // quarters a minute at 192 ticks a quarter
    std::vector<int> partChannels;          // index = definition; -1 for a part not played
};
// The player's tempo for a section tempo word: quarters a minute.
int PlaybackBpm(DWORD tempoWord);
SectionPlayback BuildSectionPlayback(CSystemArray& section, const PlaybackChoice& choice = {});

// The whole file in memory: header track, then a track per unmuted part.
std::vector<BYTE> SectionMidiBytes(CSystemArray& section, const CString& title, const CString& author);

// The file name "Create MIDI file" proposes: the document's path with ".plk"
// replaced by ".mid"; empty for a document never saved.
std::string ProposedMidiFileName(const std::string& documentPath);

// Writes the file; false with "Cannot open file for writing" when it cannot.
bool WriteSectionMidiFile(CSystemArray& section, const CString& title, const CString& author, const std::string& path,
                          CString& error);

// What a rendering wrote.
struct RenderedWav {
    double musicSeconds = 0; // up to the last note's end
    double fileSeconds = 0;  // the sound in the file, with the release tail
    std::uintmax_t bytes = 0;
};

// Plays the section on the embedded synthesizer into a WAV file, faster than
// real time. The file is written beside the path and renamed over it once
// complete, so a failed or killed rendering leaves what was there. Returns
// the seconds of music (without the release tail); -1 with error set when
// the synthesizer or the file failed.
double RenderSectionToWav(CSystemArray& section, const std::string& wavPath, CString& error,
                          RenderedWav* rendered = nullptr);

// Plays the choice through the player and waits until its stream closes:
// on streams of the factory, or with a WAV path into that file (written
// as above) through the same stream, faster than real time. False with the
// player's message or the reason.
bool PlaySectionOn(CSystemArray& section, const PlaybackChoice& choice, const MidiStreamFactory& devices,
                   CString& error, int deviceId = 0, const std::function<int()>& deviceCount = {});
bool PlaySectionToWav(CSystemArray& section, const PlaybackChoice& choice, const std::string& wavPath, CString& error,
                      RenderedWav* rendered = nullptr);

// Seconds the section's events last at its tempo (with tempo changes).
double SectionSeconds(CSystemArray& section);
