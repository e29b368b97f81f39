// Ornaments played as short notes before or at the start of their main note.
#include "midi/voice/MIDIVoiceStream.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace {

// Unlike an offset of 0, which takes the signature's pitch on the note's step, this plays the key
// as passed in, so an accidental on the main note is kept.
constexpr int kMain = 100; // marks the main pitch in a pattern
constexpr BYTE kOrnamentVelocity = 50;

struct Pattern {
    int code;
    int divisor;     // slice = d / divisor
    bool beforeBeat; // starts one slice before s and does not delay the main note
    std::initializer_list<int> steps;
};

const Pattern kPatterns[] = {
    {1, 3, false, {-1}},
    {65, 3, false, {1}},
    {5, 6, true, {-1}},
    {69, 6, true, {1}},
    {2, 4, false, {kMain, 1}},
    {66, 4, false, {kMain, -1}},
    {6, 4, false, {kMain, 2}},
    {70, 4, false, {kMain, -2}},
    {36, 5, false, {-2, -1}},
    {100, 5, false, {2, 1}},
    {38, 6, false, {-3, -2, -1}},
    {102, 6, false, {3, 2, 1}},
    {7, 6, false, {-1, 1, -1}},
    {71, 6, false, {1, -1, 1}},
    {33, 7, false, {-1, kMain, 1}},
    {97, 7, false, {1, kMain, -1}},
    {4, 6, false, {kMain, 1, kMain, 1}},
    {68, 8, false, {kMain, -1, kMain, -1}},
    {72, 8, false, {kMain, -1, kMain, -1}},
    {8, 8, false, {0, 1, 0, 1}},
    {34, 8, false, {kMain, 1, kMain, -1}},
    {98, 8, false, {kMain, -1, kMain, 1}},
    {39, 8, false, {kMain, 1, 2, 1}},
    {103, 8, false, {kMain, -1, -2, -1}},
};

// Adds one short note, or nothing when the key leaves MIDI's range or the slice is empty. A start
// before tick 0 moves to 0, as a negative time would wrap to a huge DWORD.
void Add(strMidiBuffer& buffer, int time, int key, int course, int duration)
{
    if (key < 0 || key > 127 || duration <= 0) return;
    buffer.Add(new strMidiNote(kMidiNoteOn, static_cast<DWORD>(std::max(time, 0)), static_cast<BYTE>(key),
                               kOrnamentVelocity, buffer.channel, duration));
    buffer.GetAt(buffer.GetSize() - 1)->data = static_cast<BYTE>(course);
}

} // namespace

int StepKey(const CKey& signature, int step)
{
    return std::clamp(signature.StepToPitch(std::max(step, 0)), 0, 127);
}

int AddOrnamentNotes(int code, int key, int course, int step, const CKey& signature, int s, int d,
                     strMidiBuffer& buffer)
{
    return AddOrnamentNotes(code, key, course, step, signature, s, d, buffer, 0);
}

int AddOrnamentNotes(int code, int key, int course, int step, const CKey& signature, int s, int d,
                     strMidiBuffer& buffer, int transpose)
{
    code &= 0x7F;
    if (d <= 0) return 0;
    // With d = 480, a main key of 62 and a neighbour of 60, h is 240 and n is 2, so 60 sounds at s
    // - 240 and 61 at s - 120; the loop stops short of 62 itself.
    if (code == 9 || code == 73) {
        // A chromatic run from the neighbouring step into the main pitch,
        // ending at s; the main note keeps its start.
        const int from = StepKey(signature, step + (code == 9 ? -1 : 1)) + transpose;
        // Transposed like from, so that the distance and direction compare two sounding pitches.
        key += transpose;
        const int n = std::abs(key - from);
        if (n == 0) return 0;
        const int h = d / 2;
        const int each = h / n;
        if (each <= 0) return 0;
        const int direction = key > from ? 1 : -1;
        for (int i = 0; i < n; ++i) Add(buffer, s - h + i * each, from + i * direction, course, each);
        return 0;
    }
    for (const Pattern& p : kPatterns) {
        if (p.code != code) continue;
        // Slices are whole ticks. Code 38 with d = 480 gives t = 80: steps -3, -2 and -1 sound at
        // s, s + 80 and s + 160, and the main note is delayed by 240. When d is smaller than the
        // divisor, the ornament is left out.
        const int t = d / p.divisor;
        if (t <= 0) return 0;
        int time = p.beforeBeat ? s - t : s;
        for (int k : p.steps) {
            Add(buffer, time, (k == kMain ? key : StepKey(signature, step + k)) + transpose, course, t);
            time += t;
        }
        return p.beforeBeat ? 0 : t * static_cast<int>(p.steps.size());
    }
    return 0;
}
