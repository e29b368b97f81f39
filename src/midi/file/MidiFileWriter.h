#pragma once
// Standard MIDI files of format 1: a header track with the title and author,
// then one track per part with its signatures, name, channel set-up, tempo
// and events, repeats written out. Everything is written into memory first,
// so that a file on disk is replaced only by a complete one.
#include "framework/core/CString.h"
#include "midi/events/MidiEvent.h"

#include <cstdint>
#include <memory>
#include <vector>

// What a part's track needs of its instrument definition and MIDI settings.
struct MidiTrackSettings {
    CString name;
    bool percussion = false;
    int program = 0;
    int volume = 100, pan = 64, expression = 127;
    bool portamento = false;
    int portamentoTime = 0;
    bool softPedal = false;
    bool hold = false;
    int reverb = 0, celeste = 0, chorus = 0, attack = 64, brightness = 64;
    bool voicesOnTwoChannels = false; // the second voice on the next channel
    bool secondChannel = false;
    int secondChannelNumber = 1, secondProgram = 0, secondVolume = 100;
};

// What a track needs of its section.
struct MidiSectionInfo {
    int numerator = 4, denominator = 4;
    DWORD tempoWord = 120; // bits 0-11 beats per minute, bits 24-31 the unit code
    bool writeRepeats = true;
    int keyAccidentals = 0; // negative for flats
    bool minor = false;
};

// Ticks of one beat of the section's tempo unit code.
int TempoUnitTicks(int unitCode);
// Microseconds per quarter note so that the file, at 192 ticks a quarter,
// sounds at the section's tempo in its unit; within the 24-bit field.
std::uint32_t MicrosecondsPerQuarter(DWORD tempoWord);
// Channels of part tracks: percussion on 9, the others in turn over the
// remaining fifteen, so that no melodic part sounds as drums.
int TrackChannel(int melodicIndex, bool percussion);

// The events with every repeated passage written out again after its end
// sign and the later events moved by its length; the repeat cues are left
// out. Without writeRepeats the cues are only dropped.
std::vector<std::unique_ptr<strMidiNote>> WriteOutRepeats(const strMidiBuffer& events, bool writeRepeats);

class MidiFileWriter {
public:
    static constexpr int kDivision = 192;

    // The header chunk (format 1, tracks = parts + 1) and the first track.
    MidiFileWriter(int partTracks, const CString& title, const CString& author);
    // One part track; events are the part's events in time order with
    // absolute times, note-offs included.
    void WriteTrack(const MidiSectionInfo& section, const MidiTrackSettings& settings, int channel,
                    const strMidiBuffer& events);
    int TracksWritten() const { return m_tracks; }
    const std::vector<BYTE>& Bytes() const { return m_bytes; }

private:
    void BeginTrack();
    void EndTrack();
    void VarLen(DWORD v);
    void Meta(DWORD delta, BYTE type, const std::vector<BYTE>& data);
    void Text(DWORD delta, BYTE type, const CString& text);
    void Channel(DWORD delta, int status, int d1, int d2);
    void Channel(DWORD delta, int status, int d1);
    void ChannelControllers(const MidiTrackSettings& s, int c);
    void Program(const MidiTrackSettings& s, int c);
    void Controller(const MidiTrackSettings& s, int c, DWORD delta, int controller, int value);

    std::vector<BYTE> m_bytes;
    size_t m_chunkStart = 0;
    int m_tracks = 0;
};
