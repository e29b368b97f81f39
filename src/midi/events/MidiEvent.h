#pragma once
// Timed MIDI events as the event builder, the player, the file writer and the
// import pass them between each other. Times are ticks (192 a quarter) and
// absolute while a buffer is built; ToDeltaTimes turns them into deltas once.
#include "framework/core/Arrays.h"
#include "framework/core/CString.h"
#include "framework/core/Object.h"

#include <array>
#include <cstdint>

// Record kinds in use.
enum MidiEventKind : BYTE {
    kMidiText = 0,       // lyric text
    kMidiScoreEvent = 4, // controller, tempo, program ... from the score
    kMidiImportOff = 8,  // imported note-off
    kMidiImportOn = 9,   // imported note-on
    kMidiImportController = 11,
    kMidiImportProgram = 12,
    kMidiPositionCue = 37, // sorts after everything else at its tick
    kMidiSecondCue = 65,
    kMidiNoteOff = 128,
    kMidiNoteOn = 144,
    kMidiImportMeta = 255, // data byte: 1 time signature, 2 key signature, 3 tempo, 4 marker
};

class strMidiNote : public CObject {
    DECLARE_DYNAMIC(strMidiNote)
public:
    strMidiNote() = default;
    strMidiNote(BYTE kind, DWORD time, BYTE key, BYTE velocity, BYTE channel = 0, int duration = 0)
        : kind(kind), time(time), key(key), channel(channel), duration(duration), velocity(velocity)
    {
    }
    strMidiNote(const strMidiNote&) = default;
    strMidiNote& operator=(const strMidiNote&) = default;

    BYTE kind = 0;
    DWORD time = 0;
    BYTE key = 0;
    BYTE data = 0; // course of a built note, the track's data byte of an imported one
    BYTE channel = 0;
    int duration = 0;
    DWORD reserved = 0;
    BYTE velocity = 0;
    CString text;
};

// Strict weak play order: time first; at one time, position cues of kind 37
// after every other kind. Sorts using it are stable, so ties keep their order.
bool PlayOrderLess(const strMidiNote& a, const strMidiNote& b);
// -1, 0 or 1 by the play order.
int ComparePlayOrder(const strMidiNote* a, const strMidiNote* b);

// An owned, time-ordered list of events.
class strMidiBuffer : public CObjectArray<strMidiNote> {
public:
    DWORD word = 0;                      // zeroed by the voice stream that sets the buffer up
    std::array<int, 16> channelCounts{}; // filled by CountChannels
    BYTE channel = 0;                    // channel of every note the event builder adds

    // Moves every event of other into this buffer in time order (this
    // buffer's event first on equal times); other ends empty.
    int Merge(strMidiBuffer& other);
    // Adds a note-off (kind 128, velocity of the note-on) after every event
    // and leaves the buffer in time order; at one tick a note-off comes
    // before a note-on. A note of no length still sounds for one tick.
    int AddNoteOffs();
    // Absolute times to deltas.
    int ToDeltaTimes();
    // Appends copies of source[first, end) without the kind-37 cues.
    void CopyWithoutCues(const strMidiBuffer& source, int first, int end);
    // Deletes the events before the first note-on at or after start.
    void DropBeforeStart(DWORD start);
    // Fills channelCounts; returns how many channels carry events.
    int CountChannels();
    // Rescales imported times to 192 a quarter and snaps them to the grid of
    // 6 * 2^gridExponent ticks.
    void RescaleTimes(int gridExponent, int fileDivision);
    // Rescales, gives each imported note-on the length to its note-off,
    // removes the note-offs and turns times into deltas.
    void ComputeNoteDurations(int gridExponent, int fileDivision);
    // Stable sort by the play order.
    void SortByPlayOrder();

    // Takes the events of items in their order (ownership passes).
    void Adopt(std::vector<strMidiNote*> items);
};

// One imported time snapped to the grid (see RescaleTimes).
DWORD SnapImportedTime(DWORD ticks192, int gridExponent);
