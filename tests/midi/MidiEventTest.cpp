/*
 * Checks how a buffer of MIDI events is merged, sorted, trimmed and converted between absolute and
 * delta times. The tests fill buffers through Ev, run buffer operations and compare the result,
 * often as the kind and time pairs that KindsAndTimes extracts. Several operations change the
 * buffer in place, so later checks depend on the earlier calls. The last tests follow the import
 * path, where file times are rescaled and note-ons take their durations from the matching
 * note-offs.
 */
#include "midi/events/MidiEvent.h"

#include <gtest/gtest.h>

namespace {

// The argument order differs from the constructor's, which takes velocity, channel and duration
// last; velocity is fixed at 90.
strMidiNote* Ev(BYTE kind, DWORD time, BYTE key = 60, int duration = 0, BYTE channel = 0)
{
    return new strMidiNote(kind, time, key, 90, channel, duration);
}

std::vector<std::pair<int, DWORD>> KindsAndTimes(const strMidiBuffer& b)
{
    std::vector<std::pair<int, DWORD>> out;
    for (const strMidiNote* e : b) out.emplace_back(e->kind, e->time);
    return out;
}

TEST(MidiBuffer, MergeKeepsTimeOrderAndThisBufferFirstOnTies)
{
    strMidiBuffer a, b, empty;
    a.Add(Ev(kMidiNoteOn, 0, 1));
    a.Add(Ev(kMidiNoteOn, 10, 2));
    b.Add(Ev(kMidiNoteOn, 5, 3));
    b.Add(Ev(kMidiNoteOn, 10, 4));
    b.Add(Ev(kMidiNoteOn, 20, 5));
    EXPECT_EQ(a.Merge(empty), 2);
    EXPECT_EQ(a.Merge(b), 5);
    EXPECT_TRUE(b.IsEmpty());
    std::vector<int> keys;
    for (const strMidiNote* e : a) keys.push_back(e->key);
    // Keys number the notes. Notes 2 and 4 share tick 10, and 2 comes first because it was already
    // in the receiving buffer.
    EXPECT_EQ(keys, (std::vector<int>{1, 3, 2, 4, 5}));
    EXPECT_EQ(empty.Merge(a), 5);
    EXPECT_TRUE(a.IsEmpty());
}

TEST(MidiBuffer, NoteOffsComeBeforeNoteOnsAtOneTick)
{
    strMidiBuffer b;
    b.Add(Ev(kMidiNoteOn, 0, 60, 96));
    b.Add(Ev(kMidiNoteOn, 96, 62, 96));
    b.Add(Ev(kMidiNoteOn, 192, 64, 0)); // no length: still sounds a tick
    b.AddNoteOffs();
    // The first note ends at 0 + 96, the tick where the second starts, and its note-off goes
    // first. The third has length 0 and ends at 193.
    EXPECT_EQ(KindsAndTimes(b),
              (std::vector<std::pair<int, DWORD>>{{144, 0}, {128, 96}, {144, 96}, {128, 192}, {144, 192}, {128, 193}}));
    EXPECT_EQ(b.GetAt(1)->key, 60);
    EXPECT_EQ(b.GetAt(1)->velocity, 90);
}

TEST(MidiBuffer, PositionCuesSortAfterOtherEventsOfTheirTick)
{
    strMidiBuffer b;
    b.Add(Ev(kMidiPositionCue, 10));
    b.Add(Ev(kMidiNoteOn, 10));
    b.Add(Ev(kMidiPositionCue, 5));
    b.Add(Ev(kMidiScoreEvent, 10));
    b.SortByPlayOrder();
    EXPECT_EQ(KindsAndTimes(b), (std::vector<std::pair<int, DWORD>>{{37, 5}, {144, 10}, {4, 10}, {37, 10}}));
    // A note and a score event of one tick compare as equal, so their order above is the order of
    // adding.
    EXPECT_EQ(ComparePlayOrder(b.GetAt(1), b.GetAt(2)), 0);
}

TEST(MidiBuffer, DeltaTimesTrimmingAndCueFreeCopies)
{
    strMidiBuffer b;
    for (DWORD t : {0u, 50u, 50u, 200u}) b.Add(Ev(kMidiNoteOn, t));
    b.InsertAt(2, Ev(kMidiPositionCue, 50));
    strMidiBuffer copy;
    // The bounds are indexes, not times: 1 to 99 covers the four entries after the first, less the
    // cue. The upper bound may lie past the end.
    copy.CopyWithoutCues(b, 1, 99);
    EXPECT_EQ(copy.GetSize(), 3);
    b.ToDeltaTimes();
    // The cue counts as a predecessor like any other event, so the second note at 50 gets delta 0
    // and the last gets 200 - 50 = 150.
    EXPECT_EQ(KindsAndTimes(b),
              (std::vector<std::pair<int, DWORD>>{{144, 0}, {144, 50}, {37, 0}, {144, 0}, {144, 150}}));

    struct Case {
        DWORD start;
        std::vector<std::pair<int, DWORD>> left;
    } cases[] = {
        {0, {{144, 0}, {4, 40}, {144, 60}, {144, 90}}},
        {30, {{144, 60}, {144, 90}}}, // the score event between start and note goes too
        {61, {{144, 90}}},
        {91, {}},
    };
    for (const Case& c : cases) {
        strMidiBuffer t;
        t.Add(Ev(kMidiNoteOn, 0));
        t.Add(Ev(kMidiScoreEvent, 40));
        t.Add(Ev(kMidiNoteOn, 60));
        t.Add(Ev(kMidiNoteOn, 90));
        t.DropBeforeStart(c.start);
        EXPECT_EQ(KindsAndTimes(t), c.left) << c.start;
    }
}

TEST(MidiBuffer, ChannelCountIgnoresChannelsOutsideTheSixteen)
{
    strMidiBuffer b;
    b.Add(Ev(kMidiNoteOn, 0, 60, 0, 0));
    b.Add(Ev(kMidiNoteOn, 0, 60, 0, 0));
    b.Add(Ev(kMidiNoteOn, 0, 60, 0, 9));
    b.Add(Ev(kMidiNoteOn, 0, 60, 0, 200));
    EXPECT_EQ(b.CountChannels(), 2);
    EXPECT_EQ(b.channelCounts[0], 2);
    EXPECT_EQ(b.channelCounts[9], 1);
}

TEST(MidiImportTimes, SnapToTheGrid)
{
    // A time moves only when it is close to a grid point: 98 goes to 96, but 100 stays.
    struct Case {
        DWORD in;
        int exponent;
        DWORD out;
    } cases[] = {
        {100, 0, 100}, {96, 0, 96}, {98, 0, 96}, {0, 0, 0},   {192, 0, 192},
        {193, 0, 192}, {6, 0, 6},   {4, 0, 4},   {47, 1, 48}, {290, 0, 288},
    };
    for (const Case& c : cases) EXPECT_EQ(SnapImportedTime(c.in, c.exponent), c.out) << c.in << " e=" << c.exponent;

    strMidiBuffer b;
    b.Add(Ev(kMidiImportOn, 480)); // a quarter at division 480
    b.Add(Ev(kMidiImportOn, 0xF0000000u));
    b.RescaleTimes(0, 480);
    EXPECT_EQ(b.GetAt(0)->time, 192u);
    // The product exceeds 32 bits, so it has to be formed in 64; adding 240, half the division,
    // rounds to the nearest tick.
    EXPECT_EQ(b.GetAt(1)->time, SnapImportedTime(static_cast<DWORD>((0xF0000000ull * 192 + 240) / 480), 0));
}

TEST(MidiImportTimes, NotesPairWithTheirNoteOffsInOrder)
{
    strMidiBuffer b;
    b.Add(Ev(kMidiImportOff, 0, 60)); // before any note-on: dropped
    b.Add(Ev(kMidiImportOn, 0, 60));
    b.Add(Ev(kMidiImportOn, 96, 60)); // overlapping, same key
    b.Add(Ev(kMidiImportOn, 96, 62, 0, 1));
    b.Add(Ev(kMidiImportOff, 192, 60));
    b.Add(Ev(kMidiImportOff, 288, 60));
    b.Add(Ev(kMidiImportOn, 384, 64)); // no note-off: keeps duration 0
    b.ComputeNoteDurations(0, 192);
    ASSERT_EQ(b.GetSize(), 4);
    // The earliest open note-on takes the first note-off: 192 - 0 and 288 - 96 both give 192.
    // Pairing the latest first would give 288 and 96.
    EXPECT_EQ(b.GetAt(0)->duration, 192);
    EXPECT_EQ(b.GetAt(1)->duration, 192);
    EXPECT_EQ(b.GetAt(2)->duration, 0);
    EXPECT_EQ(b.GetAt(3)->duration, 0);
    // Note-offs are gone and times have become deltas, so the note at 384 shows 384 - 96 = 288.
    EXPECT_EQ(KindsAndTimes(b), (std::vector<std::pair<int, DWORD>>{{9, 0}, {9, 96}, {9, 0}, {9, 288}}));
}

} // namespace
