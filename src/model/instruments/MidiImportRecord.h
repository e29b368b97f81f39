#pragma once
// What a MIDI file's import hands to the model: the chosen tracks' notes with
// delta times and lengths (192 ticks a quarter), the file's first metre, key
// and tempo, and its later metre, key, tempo and marker changes. The reader
// of the file fills it; the section and its instruments are built from it.
#include "framework/core/CString.h"
#include "framework/core/Types.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr const char* kNothingImported = "No data was imported";
// A file's times are unbounded: silences and held notes keep at most this
// many bars.
constexpr int kLongestImportedBars = 16;

// One imported note.
struct nImportedNote {
    int delta = 0;  // ticks after the previous note's start
    int note = 0;   // MIDI key
    int course = 0; // 0 when the course is not known
    int length = 0; // ticks it sounds
    CString text;   // a lyric sung to it
};

// A change in the middle of the file, at a tick from its start.
struct nImportedChange {
    enum Kind { Metre, Key, Tempo, Marker };
    Kind kind = Metre;
    std::int64_t tick = 0;
    int a = 0, b = 0; // numerator and denominator; accidentals (signed) and mode; beats a minute
    CString text;     // a marker's text
};

struct nMidiImportTrack {
    CString name;
    int program = 0;
    std::vector<nImportedNote> events;
};

struct nMidiImportRecord {
    int numerator = 4, denominator = 4;
    int keyAccidentals = 0, keyMode = 0;
    int tempo = 120;
    std::vector<nMidiImportTrack> tracks;
    std::vector<nImportedChange> changes; // in time order
    // Where the trace of the conversion is appended; empty for none.
    std::string tracePath;
};

// The trace file of an import, appended to, or nothing when the path is empty
// or cannot be written. A trace that has grown large is started again.
class nImportTrace {
public:
    explicit nImportTrace(const std::string& path);
    ~nImportTrace();
    nImportTrace(const nImportTrace&) = delete;
    nImportTrace& operator=(const nImportTrace&) = delete;
    bool IsOpen() const { return m_file != nullptr; }
    void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));

    static constexpr long kRestartBytes = 16L << 20;

private:
    std::FILE* m_file = nullptr;
};
