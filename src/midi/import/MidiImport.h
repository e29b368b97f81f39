#pragma once
// Reading a standard MIDI file (formats 0 to 2) into per-track event
// buffers, the rows of the track list, and the merge of the chosen tracks.
// Every read is bounded by its chunk and by the file, so a damaged file
// ends in a message, never in a crash or an unbounded allocation.
#include "framework/core/Arrays.h"
#include "framework/core/CString.h"
#include "midi/events/MidiEvent.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class TrackInfo : public CObject {
    DECLARE_DYNAMIC(TrackInfo)
public:
    CString name;        // meta-event 16
    BYTE dataByte = 255; // meta-event 17; copied into every note
    bool multiChannel = false;
    bool endSeen = false;
    CString comments; // meta-events 1 and 2
    int currentChannel = -1;
    CString trackName;      // meta-event 3
    CString instrumentName; // meta-event 4
    size_t dataStart = 0;
    DWORD size = 0;
    int tempo = -1; // beats per minute of the first tempo
    int patch = -1;
    int numerator = -1, denominator = 0;
    int keyAccidentals = -1, keyMode = 0;
    bool keySet = false;
    int noteCount = 0;
    CString pendingLyric;
    std::uint64_t absoluteTime = 0;
    strMidiBuffer notes;  // kinds 9 and 8
    strMidiBuffer others; // programs, other channel messages, tempo and signatures
};

// One chosen track as the import hands it on.
struct ImportedTrack {
    int index = 0;       // in the file
    CString name;        // the track's name, else its instrument's
    int program = 0;     // its last program change
    strMidiBuffer notes; // kinds 9 and 8, absolute times
};

class MidiImport {
public:
    static constexpr const char* kCannotOpen = "Cannot open file";
    // A MIDI file this long is no music of a person's making.
    static constexpr size_t kMaxFileBytes = size_t(256) << 20;
    static constexpr const char* kCannotRead = "Sorry: I cannot read this file";
    static constexpr const char* kNothingChosen = "No data available for import in selected tracks";

    // False with Error() set: "Cannot open file" or "Sorry: I cannot read this file".
    bool Open(const std::string& path);
    bool Read(const std::vector<BYTE>& bytes);
    const CString& Error() const { return m_error; }
    // The file opened last; empty after Read.
    const std::string& Path() const { return m_path; }

    int Format() const { return m_format; }
    int Division() const { return m_division; }
    int TrackCount() const { return m_tracks.GetSize(); }
    const TrackInfo& Track(int i) const { return *m_tracks.GetAt(i); }
    // "MIDI Format: %d. Time division: %d. Tracks: %d"
    CString TitleLine() const;
    // The ten texts of a track's row, in the list's column order.
    std::vector<CString> RowTexts(int track) const;
    // Row check state at start: 2 when the track has notes, else 0.
    int InitialRowState(int track) const { return Track(track).noteCount > 0 ? 2 : 0; }

    struct Result {
        strMidiBuffer events; // the chosen tracks' notes in play order, absolute times
        std::vector<int> tracks;
        int tempo = 120;
        int numerator = 4, denominator = 4;
        int keyAccidentals = 0, keyMode = 0;
        std::vector<std::unique_ptr<ImportedTrack>> parts; // one a chosen track with notes
        strMidiBuffer metaEvents;                          // tempo, metre and key records of every track, in play order
    };
    // Merges the tracks whose state is 2; false with Error() when none is.
    bool ImportTracks(const std::vector<int>& rowStates, Result& result);
    // Copies of every track's events, notes and the other records, in one
    // buffer in play order (absolute times).
    void MergeTrackEvents(strMidiBuffer& out) const;

private:
    bool Fail(const char* message);
    bool ParseTrack(const std::vector<BYTE>& bytes, TrackInfo& t);

    CString m_error;
    std::string m_path;
    int m_format = 0;
    int m_division = 192;
    CObjectArray<TrackInfo> m_tracks;
};

// Key name for the track list ("G", "Eb", ... by accidentals and mode).
CString MidiKeyName(int accidentals, int mode);
