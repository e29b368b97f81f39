/*
 * Checks the path from notation to sound: hand-built chords and bar lines are given tick times,
 * turned into MIDI records by a voice stream, and compared with literal times, keys, lengths and
 * velocities. Later tests go one level up, writing whole sections to MIDI bytes or WAV and reading
 * them back with the importer or with outside programs. The arithmetic rests on 192 ticks to a
 * quarter, so a 4/4 bar is 768 and a 3/4 bar 576. Tests that need an outside tool or a soundfont
 * skip themselves when it is missing, usually after the checks that can do without it.
 */
#include "midi/import/MidiImport.h"
#include "midi/section/SectionMidi.h"
#include "midi/voice/MIDIVoiceStream.h"
#include "model/score/Score.h"

#include "support/PlktoolRun.h"

#include "support/TempCacheFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// Rhythm codes, not lengths: one code higher halves the note, so 2, 3 and 4 come out as 384, 192
// and 96 ticks once the voice is timed.
constexpr WORD kQuarter = 3, kEighth = 4, kHalf = 2;

// Returns a raw pointer that the caller must hand to a voice, or delete. An empty pitch list gives
// a chord without notes, which serves as a rest. The chord has a rhythm but no start time yet;
// that comes from FitTicks.
nChord* Chord(WORD rhythm, std::initializer_list<std::pair<int, int>> pitchCourse)
{
    auto* c = new nChord;
    c->rhythm = rhythm;
    for (auto [p, course] : pitchCourse) {
        auto* n = new nNotes;
        n->pitch = static_cast<BYTE>(p);
        n->course = static_cast<BYTE>(course);
        // The staff step is worked out in the default key, C major, where key 64 becomes step 30.
        // Ornaments look for their neighbour notes by step, so a note needs both values.
        n->staffPitch = static_cast<BYTE>(CKey().PitchToStep(p));
        c->notes.Add(n);
    }
    return c;
}

// A bar line travels in the same list as the chords, carries no notes and is told apart by its
// flags alone. Its rhythm is left as constructed.
nChord* Bar(WORD flags = nChord::kPlainBar)
{
    auto* c = new nChord;
    c->flags = flags;
    return c;
}

// A voice of owned chords timed as a linear voice.
struct Voice {
    nChordArray v;
    // Returns the voice itself so that chords and bar lines can be chained in playing order. Order
    // matters, because start times follow from position in the list.
    Voice& operator<<(nChord* c)
    {
        v.Add(c);
        return *this;
    }
    // Call this after the last chord has been added, since it is what assigns the ticks. The 4/4
    // here only serves the timing; the metre used for accents is set on the stream.
    const nChordArray& Timed()
    {
        v.FitTicks(4, 4);
        return v;
    }
};

// Keeps buffer order and drops text, controller and other records. The pointers lead into the
// buffer, so the result must not outlive the stream that holds it.
std::vector<const strMidiNote*> NotesOf(const strMidiBuffer& b)
{
    std::vector<const strMidiNote*> out;
    for (const strMidiNote* e : b)
        if (e->kind == kMidiNoteOn) out.push_back(e);
    return out;
}

// ---- ornaments ----

TEST(Ornaments, PatternsDelayTheMainNote)
{
    // C major; the main note E4 (64) on step 30 (octave 4, E).
    const CKey c;
    const int step = c.PitchToStep(64);
    struct Case {
        // s is the start of the ornamented note and d its length. The expected return is how far
        // the main note is pushed back, so 0 means it stays on its beat. Codes 1 and 65, like 2
        // and 66, differ by 64 and show the same pattern turned the other way.
        int code, s, d, expectReturn;
        std::vector<std::pair<DWORD, int>> notes; // time, key; each one slice long
        // For code 1 on a quarter the slice is 192 / 3 = 64, equal to the delay. For code 38 three
        // slices of 32 fill the delay of 96, half the note.
        int slice;
    } cases[] = {
        {1, 192, 192, 64, {{192, 62}}, 64},                           // lower step at s
        {65, 0, 192, 64, {{0, 65}}, 64},                              // upper step
        {5, 192, 192, 0, {{160, 62}}, 32},                            // before the beat
        {2, 0, 192, 96, {{0, 64}, {48, 65}}, 48},                     // main, upper
        {66, 0, 192, 96, {{0, 64}, {48, 62}}, 48},                    // main, lower
        {38, 0, 192, 96, {{0, 59}, {32, 60}, {64, 62}}, 32},          // three steps up into the note
        {8, 0, 192, 96, {{0, 64}, {24, 65}, {48, 64}, {72, 65}}, 24}, // step 0 is the note's own step
        {20, 0, 192, 0, {}, 0},                                       // no pattern
    };
    for (const Case& k : cases) {
        strMidiBuffer b;
        // The channel is set on the buffer beforehand because the ornament call takes no channel;
        // the records are expected to carry it.
        b.channel = 3;
        // The third argument, 2, is expected back in the data field of the records, so an ornament
        // note stays linked to whatever that value names for its main note.
        EXPECT_EQ(AddOrnamentNotes(k.code, 64, 2, step, c, k.s, k.d, b), k.expectReturn) << k.code;
        // A fatal check, because the loop below indexes the buffer by the expected count.
        ASSERT_EQ(b.GetSize(), static_cast<int>(k.notes.size())) << k.code;
        for (size_t i = 0; i < k.notes.size(); ++i) {
            const strMidiNote& e = *b.GetAt(static_cast<int>(i));
            EXPECT_EQ(e.time, k.notes[i].first) << k.code;
            EXPECT_EQ(e.key, k.notes[i].second) << k.code;
            EXPECT_EQ(e.duration, k.slice);
            EXPECT_EQ(e.velocity, 50);
            EXPECT_EQ(e.data, 2);
            EXPECT_EQ(e.channel, 3);
        }
    }
}

// Codes 5 and 9 place their notes ahead of the beat, which has no room at tick 0. Record times are
// unsigned, so a start of 0 - 32 would wrap to a time of about four thousand million.
TEST(Ornaments, BeforeTheBeatAtTheStartDoesNotWrap)
{
    strMidiBuffer b;
    const CKey c;
    AddOrnamentNotes(5, 64, 0, c.PitchToStep(64), c, 0, 192, b);
    AddOrnamentNotes(9, 64, 0, c.PitchToStep(64), c, 0, 192, b);
    // Makes sure at least one note was added; with an empty buffer the loop below would pass
    // without checking anything.
    ASSERT_GT(b.GetSize(), 0);
    for (const strMidiNote* e : b) EXPECT_LT(e->time, 200u);
}

TEST(Ornaments, ChromaticSlideRunsIntoTheNote)
{
    const CKey c;
    strMidiBuffer b;
    // From the step above E (F, 65) down to E: one semitone, half the length.
    EXPECT_EQ(AddOrnamentNotes(73, 64, 0, c.PitchToStep(64), c, 384, 192, b), 0);
    // The slide takes half of 192, so 96 ticks, and must end where the note starts: 384 - 96 =
    // 288. One semitone lies between 65 and 64, so a single note fills the whole 96.
    ASSERT_EQ(b.GetSize(), 1);
    EXPECT_EQ(b.GetAt(0)->key, 65);
    EXPECT_EQ(b.GetAt(0)->time, 288u);
    EXPECT_EQ(b.GetAt(0)->duration, 96);
    // From D below C... C4 = 60, step below is B (59): one note; from G to A two.
    strMidiBuffer two;
    AddOrnamentNotes(9, 69, 0, c.PitchToStep(69), c, 192, 192, two);
    // From G (67) up to A (69) there are two semitones, 67 and 68, sharing 96 ticks. They start at
    // 192 - 96 = 96 and at 96 + 48 = 144, and the main note follows at 192.
    ASSERT_EQ(two.GetSize(), 2);
    EXPECT_EQ(two.GetAt(0)->key, 67);
    EXPECT_EQ(two.GetAt(1)->key, 68);
    EXPECT_EQ(two.GetAt(1)->time, 96u + 48u);
    // A slide between steps of one pitch (F# in G and F#... ) adds nothing.
    strMidiBuffer none;
    // The pitch is 59 but the step passed is that of C (60). The step below C is B, also 59, so
    // the slide has no distance to cover and the note keeps its place.
    EXPECT_EQ(AddOrnamentNotes(9, 59, 0, c.PitchToStep(60), c, 0, 192, none), 0);
    EXPECT_EQ(none.GetSize(), 0);
}

// ---- velocity ----

TEST(VoiceVelocity, CurveAndAccent)
{
    VoicePlaySettings s;
    s.velocity = 100;
    // A curve of 0 takes the key out of the calculation: key 40 gets the full 100. Tick 96 is
    // neither a bar nor a beat, and the accent is 0 as well, so nothing else is added.
    s.curve = 0;
    s.accent = 0;
    EXPECT_EQ(MIDIVoiceStream::Velocity(40, 96, 768, 192, s), 100);
    // The curve is the part of the velocity that depends on the key. With 30 of 100 under its
    // control, 70 stay fixed, and at key 60 the factor is 1, which restores the full 100.
    s.curve = 30;
    // f = ln(30)/ln(30) = 1 at key 60: v = 30 + 70.
    EXPECT_EQ(MIDIVoiceStream::Velocity(60, 96, 768, 192, s), 100);
    // Lower keys are softer.
    EXPECT_LT(MIDIVoiceStream::Velocity(40, 96, 768, 192, s), 100);
    // The arguments after the key are the tick, the bar length and the beat length. Tick 768
    // divides by the bar, 192 only by the beat and 96 by neither. The accent share is an integer
    // division: 27 * 40 = 1080, over 80 gives 13, not 13.5.
    s.curve = 0;
    s.accent = 40;
    EXPECT_EQ(MIDIVoiceStream::Velocity(60, 768, 768, 192, s), 100 + 27 * 40 / 80);  // bar: 113
    EXPECT_EQ(MIDIVoiceStream::Velocity(60, 192, 768, 192, s), 100 + 27 * 40 / 100); // beat: 110
    EXPECT_EQ(MIDIVoiceStream::Velocity(60, 96, 768, 192, s), 100 + 27 * 40 / 120);  // other: 109
    // Never outside 1..127, even for key 0 or a huge accent.
    s.accent = 1000;
    // Tick 0 counts as a bar start, so the sum is 100 + 27000 / 80 = 437 and has to be cut to 127.
    EXPECT_EQ(MIDIVoiceStream::Velocity(60, 0, 768, 192, s), 127);
    s.velocity = 0;
    s.accent = 0;
    s.curve = 0;
    // The lower limit is 1 and not 0, because MIDI reads a note-on with velocity 0 as a note-off.
    EXPECT_EQ(MIDIVoiceStream::Velocity(0, 0, 768, 192, s), 1);
}

TEST(VoiceStream, MetreSetsBarAndBeatAccents)
{
    // Eighths from the bar start: which ones get the bar, beat or no accent.
    for (auto [num, den, expected] : {std::tuple{3, 4, std::vector<int>{80, 120, 100, 120, 100, 120, 80}},
                                      std::tuple{6, 8, std::vector<int>{80, 100, 100, 100, 100, 100, 80}}}) {
        // The seven eighths start at ticks 0, 96, up to 576, where the second bar begins in both
        // metres. In 3/4 a beat is 192 ticks, so every other eighth falls between beats. In 6/8 a
        // beat is 96 ticks, so the eighths inside the bar all get the beat accent. The expected
        // numbers are the divisors: 80 for a bar, 100 for a beat, 120 otherwise.
        Voice v;
        for (int i = 0; i < 7; ++i) v << Chord(kEighth, {{60, 0}});
        VoicePlaySettings s;
        s.velocity = 100;
        s.accent = 60;
        MIDIVoiceStream m;
        // The metre belongs to the stream and must be set before the events are added, since
        // velocities are computed during that call.
        m.m_numerator = num;
        m.m_denominator = den;
        m.AddChordEvents(v.Timed(), true, s);
        auto notes = NotesOf(m.m_voice1);
        ASSERT_EQ(notes.size(), 7u);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(notes[i]->velocity, 100 + 27 * 60 / expected[i]) << num << "/" << den << " note " << i;
    }
}

TEST(VoiceStream, TimeSignatureEventOnFirstChordWins)
{
    Voice v;
    nChord* first = Chord(kEighth, {{60, 0}});
    // For a time signature the first two values are numerator and denominator. It sits on the
    // first chord, so it already governs that chord's accents.
    first->events.SetEvent(MetaType::TimeSignature, CString(), 6, 8, 0);
    v << first << Chord(kEighth, {{60, 0}}) << Chord(kEighth, {{60, 0}}) << Chord(kEighth, {{60, 0}});
    VoicePlaySettings s;
    s.velocity = 100;
    s.accent = 60;
    MIDIVoiceStream m;
    m.m_numerator = 0; // no metre given: the event and then 4/4 fall-back
    m.m_denominator = 0;
    m.AddChordEvents(v.Timed(), true, s);
    auto notes = NotesOf(m.m_voice1);
    ASSERT_EQ(notes.size(), 4u);
    // In 4/4 this tick would lie between the beats at 192 and 384 and give 100 + 1620 / 120 = 113;
    // the beat of 6/8 gives 116.
    EXPECT_EQ(notes[3]->velocity, 100 + 27 * 60 / 100); // tick 288 is a beat of 6/8
}

// ---- notes ----

TEST(VoiceStream, TiedChordExtendsBothNotes)
{
    Voice v;
    nChord* tied = Chord(kQuarter, {{60, 1}, {64, 0}});
    // The tie sits on the later chord and reaches back. No new note sounds; the earlier notes of
    // 192 ticks grow to 384.
    for (nNotes* n : tied->notes) n->links = 0x800;
    // A slur code of 8 in the low bits is no tie.
    nChord* slurred = Chord(kQuarter, {{67, 0}});
    slurred->notes.GetAt(0)->links = 8;
    v << Chord(kQuarter, {{60, 1}, {64, 0}}) << tied << slurred;
    VoicePlaySettings s;
    MIDIVoiceStream m;
    m.AddChordEvents(v.Timed(), true, s);
    auto notes = NotesOf(m.m_voice1);
    // Two notes from the tied pair and one from the slurred chord. A tie mistaken for a new attack
    // would give five.
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0]->duration, 384);
    EXPECT_EQ(notes[1]->duration, 384);
    EXPECT_EQ(notes[2]->time, 384u);
    // A tie with nothing to tie to still sounds.
    Voice lone;
    nChord* c = Chord(kQuarter, {{62, 0}});
    c->notes.GetAt(0)->links = 0x800;
    lone << c;
    // A fresh stream, so that no note from the first voice is left for the tie to extend.
    MIDIVoiceStream m2;
    m2.AddChordEvents(lone.Timed(), true, s);
    EXPECT_EQ(NotesOf(m2.m_voice1).size(), 1u);
}

TEST(VoiceStream, OrnamentDelaysAndShortensAndRespectsTheSwitch)
{
    for (bool play : {true, false}) {
        Voice v;
        nChord* c = Chord(kQuarter, {{64, 0}});
        // Ornament 1 plays the lower step for a third of the note: D (62) from 192 to 256, then E
        // for the remaining 192 - 64 = 128 ticks. The note still ends at 384, so whatever follows
        // is not pushed back.
        c->notes.GetAt(0)->ornament = 1;
        v << Chord(kQuarter, {{60, 0}}) << c;
        VoicePlaySettings s;
        s.playOrnaments = play;
        MIDIVoiceStream m;
        m.AddChordEvents(v.Timed(), true, s);
        auto notes = NotesOf(m.m_voice1);
        if (!play) {
            ASSERT_EQ(notes.size(), 2u);
            EXPECT_EQ(notes[1]->time, 192u);
            // With the switch off the ornament is ignored outright: no extra note and no delay.
            // The checks below apply only to the other case.
            continue;
        }
        ASSERT_EQ(notes.size(), 3u);
        EXPECT_EQ(notes[1]->time, 192u);
        EXPECT_EQ(notes[1]->key, 62);
        EXPECT_EQ(notes[2]->time, 256u);
        EXPECT_EQ(notes[2]->duration, 128);
    }
}

// A transposed part plays its ornaments in the same transposition as their
// notes: a mordent (main, upper step) on E played two semitones up.
TEST(VoiceStream, OrnamentsFollowThePitchOffset)
{
    Voice v;
    nChord* c = Chord(kQuarter, {{64, 0}});
    // Ornament 2 adds two notes, the main note and its upper step, and then the delayed main note
    // itself sounds, hence three keys from one written note.
    c->notes.GetAt(0)->ornament = 2;
    v << c;
    VoicePlaySettings s;
    s.pitchOffset = 2;
    MIDIVoiceStream m;
    m.AddChordEvents(v.Timed(), true, s);
    std::vector<int> keys;
    for (const strMidiNote* n : NotesOf(m.m_voice1)) keys.push_back(n->key);
    EXPECT_EQ(keys, (std::vector<int>{66, 67, 66})); // E, F, E in C, all up a tone
}

// A chord's playing parameter (its grace-note event) names the note that
// plays an ornament and moves the whole chord by octaves.
TEST(VoiceStream, ChordPlayingParameterNamesTheOrnamentAndTheOctave)
{
    struct Case {
        // A signed four-bit number of octaves, so 0xF stands for -1 and moves the chord down by 12
        // semitones.
        int octaveNibble;
        int namedPitch; // the note whose step the event names
        std::vector<int> keys;
    };
    const Case cases[] = {
        {0, 64, {60, 64, 65, 64}},   // a mordent on E (main, upper step), the C plain
        {0xF, 64, {48, 52, 53, 52}}, // the same an octave down
        {1, 60, {72, 74, 72, 76}},   // on the C, an octave up: C, D, C and the E
        {0, 62, {60, 64}},           // a step no note has: nothing more
    };
    for (const Case& k : cases) {
        Voice v;
        nChord* c = Chord(kQuarter, {{64, 0}, {60, 1}});
        // The first value holds the staff step in its upper 16 bits, the second the ornament code,
        // and the third the octave nibble from bit 16 up. For E the first value is 30 << 16.
        c->events.Add(new CMetaEvent(MetaType::GraceNotes, CString(), CKey().PitchToStep(k.namedPitch) << 16, 2,
                                     k.octaveNibble << 16));
        v << c;
        MIDIVoiceStream m;
        m.AddChordEvents(v.Timed(), true, VoicePlaySettings());
        std::vector<int> keys;
        for (const strMidiNote* n : NotesOf(m.m_voice1)) keys.push_back(n->key);
        // Both sides are sorted because only the set of sounding keys matters here, not the order
        // of chord notes and ornament notes. Repeated keys survive sorting, so the main note's
        // double appearance is still checked.
        std::sort(keys.begin(), keys.end());
        std::vector<int> expected = k.keys;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(keys, expected) << k.octaveNibble << " " << k.namedPitch;
    }
}

// The ornament table's count divides the note's length for its ornament:
// with a count of 1, a lower neighbour on a quarter takes a sixth of it.
TEST(VoiceStream, OrnamentTableCountGivesTheSlices)
{
    for (int count : {0, 1, 2}) {
        COrnamentTable table;
        // Definitions are found by their code, not by their index in the table, so the whole table
        // is searched for ornament 1.
        for (int i = 0; i < 32; ++i)
            if (table.GetDefinition(i)->m_code == 1) table.GetDefinition(i)->m_playbackKind = count;
        // Stops here if the count did not reach the definition that the stream will look up;
        // otherwise the lengths below would be measured against the wrong setting.
        ASSERT_EQ(table.GetPlaybackKind(1), count);
        Voice v;
        nChord* c = Chord(kQuarter, {{64, 0}});
        c->notes.GetAt(0)->ornament = 1;
        v << c;
        VoicePlaySettings s;
        // The settings hold a pointer only, so the table has to live until the events have been
        // added.
        s.ornaments = &table;
        MIDIVoiceStream m;
        m.AddChordEvents(v.Timed(), true, s);
        const auto notes = NotesOf(m.m_voice1);
        ASSERT_EQ(notes.size(), 2u);
        // The count splits the quarter into 1 + count parts and the ornament takes a third of one
        // part: 64, 32 and, rounded down twice over, 192 / 3 / 3 = 21. The main note gets what is
        // left, for example 171.
        const int slice = 192 / (1 + count) / 3;
        EXPECT_EQ(notes[0]->duration, slice) << count;
        EXPECT_EQ(notes[1]->time, DWORD(slice)) << count;
        EXPECT_EQ(notes[1]->duration, 192 - slice) << count;
    }
}

TEST(VoiceStream, NegativeSustainNeverHangs)
{
    Voice v;
    nChord* c = Chord(kQuarter, {{60, 0}});
    c->notes.GetAt(0)->extra = 4 | 1; // minus one length
    v << c;
    MIDIVoiceStream m;
    m.AddChordEvents(v.Timed(), true, VoicePlaySettings{});
    auto notes = NotesOf(m.m_voice1);
    ASSERT_EQ(notes.size(), 1u);
    // Taking one whole length from a quarter leaves 192 - 192 = 0. The duration is held at 1 or
    // more so that the note-off comes after its note-on; the other way round the note would keep
    // sounding.
    EXPECT_GE(notes[0]->duration, 1);
    // Durations become separate note-off records only here, so the buffer grows from one record to
    // two.
    m.m_voice1.AddNoteOffs();
    ASSERT_EQ(m.m_voice1.GetSize(), 2);
    EXPECT_EQ(m.m_voice1.GetAt(0)->kind, kMidiNoteOn);
}

TEST(VoiceStream, BourdonEchoSpreadAndKeyRange)
{
    Voice v;
    nChord* spread = Chord(kQuarter, {{48, 7}, {55, 2}, {60, 1}});
    spread->extraFlags = 6; // strum over half the chord: 192 / 2 / 3 per note
    // With the offset of 12 this note would be key 132, above the MIDI limit of 127, so the second
    // chord leaves no record.
    v << spread << Chord(kQuarter, {{120, 0}});
    VoicePlaySettings s;
    s.bourdonOctave = true;
    // Courses from 6 up get an extra octave. In the spread chord only course 7 qualifies: 48 + 12
    // = 60 sounds at 0, and its octave 72 at tick 10 for half the length, 96.
    s.bourdonStart = 6;
    s.bourdonDelay = 10;
    s.bourdonVelocity = 40;
    s.echo = true;
    s.echoDelay = 192; // as long as the chords: no echo
    s.echoChannel = 5;
    s.pitchOffset = 12;
    MIDIVoiceStream m;
    m.AddChordEvents(v.Timed(), true, s);
    // Sorted by time, so the comparison does not depend on the order in which strummed and octave
    // notes enter the buffer. The strummed notes start 32 ticks apart, and each keeps its full 192
    // ticks.
    std::multimap<DWORD, std::pair<int, int>> got; // time -> key, duration
    for (const strMidiNote* e : NotesOf(m.m_voice1)) got.emplace(e->time, std::pair{e->key, e->duration});
    // 132 + 12 is beyond MIDI and dropped; the octave of course 7 sounds later.
    const std::multimap<DWORD, std::pair<int, int>> want = {
        {0, {60, 192}}, {10, {72, 96}}, {32, {67, 192}}, {64, {72, 192}}};
    EXPECT_EQ(got, want);

    s.echoDelay = 20;
    MIDIVoiceStream e;
    Voice one;
    // Course 0 lies below the bourdon start, so the second note can only be the echo. It starts 20
    // ticks late and lasts 192 - 20 = 172, ending together with the chord.
    one << Chord(kQuarter, {{60, 0}});
    e.AddChordEvents(one.Timed(), true, s);
    auto notes = NotesOf(e.m_voice1);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1]->time, 20u);
    EXPECT_EQ(notes[1]->duration, 172);
    EXPECT_EQ(notes[1]->channel, 5);
}

TEST(VoiceStream, CuesAndMetaEvents)
{
    Voice v;
    nChord* a = Chord(kHalf, {{60, 0}});
    auto* ctl = a->events.SetEvent(MetaType::MidiController, CString(), 0x0300, 10, 200);
    (void)ctl;
    a->events.SetEvent(MetaType::Lyric, CString(u"la"), 0, 0, 0);
    nChord* repeatStart = Bar(nChord::kPlainBar | 0x80 | 0x10);
    // The bar lines fall at 384, 768 and 1152. The one with flags 0x41 raises the system counter
    // from 3 to 4 before its cue is recorded and restarts the bar number at 0, which explains the
    // keys and velocities of the three bar cues below.
    v << a << Bar() << Chord(kHalf, {{62, 0}}) << Bar(0x41) << Chord(kHalf, {{64, 0}}) << repeatStart
      << Chord(kHalf, {{65, 0}});
    MIDIVoiceStream m;
    m.m_cueSwitch = true;
    // Set before the events are added, because the counter is read and advanced as bar lines pass.
    m.m_systemCounter = 3;
    m.AddChordEvents(v.Timed(), true, VoicePlaySettings{});
    std::vector<std::tuple<BYTE, DWORD, int, int>> cues;
    for (const strMidiNote* e : m.m_cues) cues.emplace_back(e->kind, e->time, e->key, e->velocity);
    const std::vector<std::tuple<BYTE, DWORD, int, int>> want = {
        {kMidiScoreEvent, 0, 10, 127}, {kMidiScoreEvent, 0, 11, 127}, {kMidiText, 0, 0, 0},
        {kMidiSecondCue, 384, 3, 1},   {kMidiSecondCue, 768, 4, 0},   {kMidiSecondCue, 1152, 4, 1}};
    EXPECT_EQ(cues, want);
    // Of the three bar lines only the repeat start leaves an insert, in addition to its ordinary
    // bar cue at the same tick.
    ASSERT_EQ(m.m_inserts.GetSize(), 1);
    EXPECT_EQ(m.m_inserts.GetAt(0)->kind, kMidiPositionCue);
    EXPECT_EQ(m.m_inserts.GetAt(0)->key, 17);
    EXPECT_EQ(m.m_inserts.GetAt(0)->velocity, 1);
    EXPECT_EQ(m.m_inserts.GetAt(0)->time, 1152u);

    // The second voice's bar lines add no cues and count no systems.
    Voice second;
    second << Chord(kHalf, {{48, 5}}) << Bar() << Chord(kHalf, {{50, 5}}) << Bar(0x41) << Chord(kHalf, {{52, 5}});
    // The same stream is used again with false for the first voice: notes go to the second buffer,
    // while the counter stays at 4 although this voice also holds a 0x41 bar line.
    m.AddChordEvents(second.Timed(), false, VoicePlaySettings{});
    EXPECT_EQ(m.m_systemCounter, 4);
    EXPECT_EQ(m.m_cues.GetSize(), static_cast<int>(want.size()));
    EXPECT_EQ(NotesOf(m.m_voice2).size(), 3u);
}

// A controller event plays its type (value 2) with its value (value 3);
// value 1 holds its vertical steps.
TEST(VoiceStream, ControllerEventsPlayTheirTypeAndValue)
{
    struct Case {
        const char* what;
        int type, value;
        std::vector<std::pair<int, int>> records; // code, value
    } cases[] = {
        {"volume", 1, 90, {{1, 90}}},
        {"type 5 plays as 4", 5, 30, {{4, 30}}},
        {"type 10 gives two", 10, 200, {{10, 127}, {11, 127}}},
        {"the dialog's patch is a program change", 12, 24, {{13, 24}}},
        {"an upgraded dynamic (all values 0) plays nothing", 0, 0, {}},
        {"a type without a controller", 2, 50, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Voice v;
        nChord* a = Chord(kHalf, {{60, 0}});
        // The first value is deliberately not zero, so that a mix-up of the three values would
        // show in the records.
        a->events.SetEvent(MetaType::MidiController, CString(u"x"), 0x050300, c.type, c.value);
        v << a;
        MIDIVoiceStream m;
        m.AddChordEvents(v.Timed(), true, VoicePlaySettings{});
        std::vector<std::pair<int, int>> records;
        // The cue list also takes other kinds of record, such as lyrics and bar cues, so only
        // controller records are compared.
        for (const strMidiNote* e : m.m_cues)
            if (e->kind == kMidiScoreEvent) records.emplace_back(e->key, e->velocity);
        EXPECT_EQ(records, c.records);
    }
}

// ---- sections ----

// A section of two parts, 3/4 at 90 quarters a minute: four bars.
struct BuiltSection {
    CSystemArray s;
    BuiltSection()
    {
        s.m_metreNumerator = 3;
        s.m_metreDenominator = 4;
        s.m_tempoWord = 90;
        s.m_key = CKey(1, false);
        // Adds a second instrument only if the new section has fewer than two, since the
        // constructor goes on to use parts 0 and 1.
        if (s.m_definitions.GetSize() < 2) s.AddInstrument(new CInstrumentDlg);
        s.GetDefinition(0)->SetName(CString(u"Lute"));
        s.GetDefinition(0)->m_midi.m_program = 24;
        s.GetDefinition(1)->SetName(CString(u"Bass"));
        s.GetDefinition(1)->m_midi.m_program = 32;
        CStaveArray* sys = s.GetSystem(0);
        nChordArray& upper = sys->GetAt(0)->m_voice1;
        nChordArray& lower = sys->GetAt(1)->m_voice1;
        // Both parts fill a bar with 576 ticks, three quarters above and one dotted half (384 +
        // 192) below, so their bar lines stay level. The upper part gets keys 67, 68, 69 in each
        // bar, twelve notes against four.
        for (int bar = 0; bar < 4; ++bar) {
            for (int k = 0; k < 3; ++k) upper.Add(Chord(kQuarter, {{67 + k, 0}}));
            upper.Add(Bar());
            // The dot is a flag inside the rhythm value and is combined with the code, not stored
            // apart.
            lower.Add(Chord(kHalf | nChord::kDot, {{43, 5}}));
            lower.Add(Bar());
        }
        // Volume 90 from the first chord on; a lyric on the bass.
        upper.GetAt(0)->events.SetEvent(MetaType::MidiController, CString(), 0, 1, 90);
        lower.GetAt(0)->events.SetEvent(MetaType::Lyric, CString(u"Ky"), 0, 0, 0);
    }
};

// Output goes into the build directory under a common prefix; a later run overwrites the file of
// the same name.
std::string TempPath(const std::string& name)
{
    return (std::filesystem::path(CORVIN_BUILD_DIR) / ("voice_stream_" + name)).string();
}

TEST(SectionMidi, FileReadByMidoAndMidicsv)
{
    BuiltSection b;
    ASSERT_GE(b.s.GetSystem(0)->GetSize(), 2);
    const std::string path = TempPath("section.mid");
    CString error;
    ASSERT_TRUE(WriteSectionMidiFile(b.s, CString(u"Title"), CString(u"Author"), path, error));

    // The write itself has been checked by now; only reading the file back needs the Python
    // module.
    if (std::system("/usr/bin/python3 -c 'import mido' 2>/dev/null") != 0) GTEST_SKIP() << "python3-mido missing";
    // The script prints one line for the file and one for each track after the header track. A
    // note-on with velocity 0 is counted as a note-off, as MIDI allows, and the keys of both lists
    // must pair up.
    const std::string py =
        "/usr/bin/python3 -c \""
        "import mido\n"
        "m = mido.MidiFile('" +
        path +
        "')\n"
        "print(m.type, m.ticks_per_beat, len(m.tracks), round(m.length, 3))\n"
        "for t in m.tracks[1:]:\n"
        "  ons = [x for x in t if x.type == 'note_on' and x.velocity > 0]\n"
        "  offs = [x for x in t if x.type == 'note_off' or (x.type == 'note_on' and x.velocity == 0)]\n"
        "  assert sorted(x.note for x in offs) == sorted(x.note for x in ons), 'unpaired note-offs'\n"
        "  ts = [x for x in t if x.type == 'time_signature'][0]\n"
        "  ks = [x for x in t if x.type == 'key_signature'][0]\n"
        "  pg = [x for x in t if x.type == 'program_change'][0]\n"
        "  tp = [x for x in t if x.type == 'set_tempo'][0]\n"
        "  name = t.name\n"
        "  print(name, ts.numerator, ts.denominator, ks.key, pg.program, tp.tempo, len(ons), ons[0].note)\n"
        "\"";
    const std::string out = fixtures::RunCommand(py, false).out;
    // Twelve quarters at 90 a minute: 8 seconds.
    EXPECT_NE(out.find("1 192 3 8.0"), std::string::npos) << out;
    // The tempo is in microseconds per quarter: 60,000,000 / 90 = 666,667. One sharp in the key
    // reads as G. The last two numbers are the count of notes and the first key.
    EXPECT_NE(out.find("Lute 3 4 G 24 666667 12 67"), std::string::npos) << out;
    EXPECT_NE(out.find("Bass 3 4 G 32 666667 4 43"), std::string::npos) << out;

    if (std::system("command -v midicsv >/dev/null") != 0) GTEST_SKIP() << "midicsv missing";
    const std::string csv = fixtures::RunCommand("midicsv " + path, false).out;
    // The bass's last note: bar 4 at tick 3 * 576, a dotted half long.
    EXPECT_NE(csv.find(", 1728, Note_on_c, "), std::string::npos) << csv;
    // The note ends at 1728 + 576 = 2304, which is also the end of the fourth bar.
    EXPECT_NE(csv.find(", 2304, Note_off_c, "), std::string::npos) << csv;
    // MIDI stores the denominator as a power of two, so the 2 means 4.
    EXPECT_NE(csv.find("Time_signature, 3, 2, 24, 8"), std::string::npos) << csv;
    EXPECT_NE(csv.find("Program_c, 0, 24"), std::string::npos) << csv;
    EXPECT_NE(csv.find("Control_c, 0, 7, 100"), std::string::npos) << csv;
    // The volume event of type 1 comes out as controller 7, at tick 0 with its chord. The part's
    // own starting volume of 100 is expected in the file too.
    EXPECT_NE(csv.find("0, Control_c, 0, 7, 90"), std::string::npos) << csv;
    EXPECT_NE(csv.find("Lyric_t"), std::string::npos) << csv;
    EXPECT_NEAR(SectionSeconds(b.s), 8.0, 1e-4);
}

TEST(SectionMidi, ImportBackGivesTheNotes)
{
    BuiltSection b;
    const std::vector<BYTE> bytes = SectionMidiBytes(b.s, CString(u"T"), CString(u"A"));
    MidiImport im;
    ASSERT_TRUE(im.Read(bytes)) << im.Error().ToUtf8();
    // The header track counts as well: one plus the two parts.
    ASSERT_EQ(im.TrackCount(), 3);
    std::vector<int> rows;
    for (int i = 0; i < im.TrackCount(); ++i) rows.push_back(im.InitialRowState(i));
    MidiImport::Result r;
    ASSERT_TRUE(im.ImportTracks(rows, r));
    EXPECT_EQ(r.numerator, 3);
    EXPECT_EQ(r.denominator, 4);
    // The file holds separate on and off events, so durations exist only after this call. They can
    // be compared with 192 and 576 directly because the file was written with 192 ticks to a
    // quarter.
    r.events.ComputeNoteDurations(0, im.Division());
    std::vector<std::pair<int, int>> notes; // key, duration
    for (const strMidiNote* e : r.events)
        if (e->kind == kMidiImportOn) notes.emplace_back(e->key, e->duration);
    ASSERT_EQ(notes.size(), 16u);
    int quarters = 0, dottedHalves = 0;
    for (auto [k, d] : notes) {
        // Key 43 occurs in the bass alone, so it is enough to tell the parts apart.
        if (k == 43)
            dottedHalves += d == 576;
        else
            quarters += d == 192;
    }
    EXPECT_EQ(quarters, 12);
    EXPECT_EQ(dottedHalves, 4);
}

TEST(SectionMidi, MutedPartsAndChannels)
{
    BuiltSection b;
    b.s.GetDefinition(0)->m_midi.m_mergeVoices = 0;
    // Voices are not merged and the second voice now has a note, so the first part takes channels
    // 0 and 1 and the next part starts at 2.
    b.s.GetSystem(0)->GetAt(0)->m_voice2.Add(Chord(kQuarter, {{50, 3}}));
    auto tracks = BuildSectionTracks(b.s);
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0]->channel, 0);
    EXPECT_EQ(tracks[0]->channels, 2);
    EXPECT_EQ(tracks[1]->channel, 2);                      // after the two channels of the first part
    EXPECT_TRUE(b.s.GetDefinition(0)->m_voice1.IsEmpty()); // lists emptied again

    for (int i = 0; i < 2; ++i) b.s.GetDefinition(i)->m_midi.m_mute = 1;
    const std::vector<BYTE> bytes = SectionMidiBytes(b.s, CString(), CString());
    // A MIDI header is 14 bytes long, and bytes 10 and 11 hold the number of tracks, high byte
    // first. Muted parts are left out altogether, not written as silent tracks.
    ASSERT_GE(bytes.size(), 14u);
    EXPECT_EQ(bytes[10], 0);
    EXPECT_EQ(bytes[11], 1); // the header track only
    CString error;
    EXPECT_FALSE(WriteSectionMidiFile(b.s, CString(), CString(), "/nonexistent/dir/x.mid", error));
    EXPECT_EQ(error.ToUtf8(), "Cannot open file for writing");
}

TEST(SectionMidi, RenderedWavIsAudibleAndAsLong)
{
    if (std::system("command -v sox >/dev/null") != 0) GTEST_SKIP() << "sox missing";
    BuiltSection b;
    const std::string wav = TempPath("section.wav");
    CString error;
    const double seconds = RenderSectionToWav(b.s, wav, error);
    // A negative result means failure. A missing soundfont is a matter of the machine and skips
    // the test; another error fails at the next check.
    if (seconds < 0 && error.ToUtf8().find("soundfont") != std::string::npos) GTEST_SKIP() << error.ToUtf8();
    ASSERT_GT(seconds, 0) << error.ToUtf8();
    EXPECT_NEAR(seconds, 8.0, 1e-4);
    const std::string stat = fixtures::RunCommand("sox " + wav + " -n stat").out;
    double length = 0, rms = 0;
    std::istringstream in(stat);
    for (std::string line; std::getline(in, line);) {
        // 17 and 18 are the lengths of the two labels, so the rest of the line is the number.
        if (line.rfind("Length (seconds):", 0) == 0) length = std::stod(line.substr(17));
        if (line.rfind("RMS     amplitude:", 0) == 0) rms = std::stod(line.substr(18));
    }
    EXPECT_GE(length, 8.0) << stat;
    // The sound may ring on past the eight seconds of the score, but by less than one second.
    EXPECT_LT(length, 9.0) << stat;
    // A file of the right length could still be silent; the level shows that notes were really
    // rendered.
    EXPECT_GT(rms, 0.001) << stat;
}

} // namespace

#include "framework/midiout/MidiDevices.h"
#include "midi/player/DeviceStreams.h"

namespace {

TEST(MidiDevices, SynthesizerFirstAndAloneWithoutSequencer)
{
    // With a sequencer path that does not exist only the built-in synthesizer is left, under id 0.
    const auto devices = midiout::ListOutputDevices(std::string(CORVIN_BUILD_DIR) + "/no-such-sequencer");
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].id, 0);
    EXPECT_EQ(devices[0].name, "CorvinTab Synthesizer");
    // The machine's own list starts with the synthesizer too.
    const auto here = midiout::ListOutputDevices();
    ASSERT_FALSE(here.empty());
    EXPECT_EQ(here[0].client, -1);
    // An id equals its place in the list. That makes the list's size the first id without a
    // device, which the check below uses to provoke an error.
    for (size_t i = 0; i < here.size(); ++i) EXPECT_EQ(here[i].id, static_cast<int>(i));

    CString error;
    EXPECT_EQ(OutputDeviceStreams()(static_cast<int>(here.size()), error), nullptr);
    EXPECT_FALSE(error.IsEmpty());
}

} // namespace

#include "midi/section/ImportSection.h"

namespace {

// Reduces a section to its sounding notes, sorted by time, key and duration, so two sections
// compare equal even if their bars, systems or ties are laid out differently.
std::vector<std::tuple<DWORD, int, int>> NoteList(CSystemArray& s)
{
    std::vector<std::tuple<DWORD, int, int>> out; // time, key, duration
    for (const auto& t : BuildSectionTracks(s))
        for (const strMidiNote* e : t->events)
            if (e->kind == kMidiNoteOn) out.emplace_back(e->time, e->key, e->duration);
    std::sort(out.begin(), out.end());
    return out;
}

// Accepts for each track the row state the importer itself proposes. The importer comes from the
// caller because its division is still needed after the import.
void ImportAll(MidiImport& im, const std::vector<BYTE>& bytes, MidiImport::Result& r)
{
    EXPECT_TRUE(im.Read(bytes)) << im.Error().ToUtf8();
    std::vector<int> rows;
    for (int i = 0; i < im.TrackCount(); ++i) rows.push_back(im.InitialRowState(i));
    EXPECT_TRUE(im.ImportTracks(rows, r));
}

TEST(ImportSection, WrittenSectionReadsBackWithTheSameNotesAndRhythms)
{
    // One part, chords and rests of several lengths across bars, a long silence.
    CSystemArray original;
    original.m_metreNumerator = 3;
    original.m_metreDenominator = 4;
    original.m_tempoWord = 72;
    original.m_key = CKey(2, true);
    nChordArray& v = original.GetSystem(0)->GetAt(0)->m_voice1;
    v.Add(Chord(kQuarter, {{60, 0}, {64, 1}}));
    v.Add(Chord(kEighth, {{62, 0}}));
    v.Add(Chord(kEighth, {{65, 0}}));
    v.Add(Chord(kQuarter, {{67, 0}}));
    v.Add(Bar());
    v.Add(Chord(kHalf | nChord::kDot, {{55, 0}}));
    v.Add(Bar());
    // Six bars of silence written without bar lines. They put the last note at 8 * 576 = 4608,
    // after eight full bars.
    for (int i = 0; i < 6; ++i) v.Add(Chord(kHalf | nChord::kDot, {}));
    v.Add(Chord(kQuarter, {{72, 0}}));

    MidiImport im;
    MidiImport::Result r;
    ImportAll(im, SectionMidiBytes(original, CString(), CString()), r);
    CString error;
    auto back = BuildImportedSection(r, im.Division(), 0, error);
    ASSERT_TRUE(back) << error.ToUtf8();
    EXPECT_EQ(back->m_metreNumerator, 3);
    EXPECT_EQ(back->m_metreDenominator, 4);
    EXPECT_EQ(back->TempoBpm(), 72);
    EXPECT_EQ(back->m_key.GetCount(), 2);
    EXPECT_TRUE(back->m_key.IsFlats());
    EXPECT_EQ(NoteList(*back), NoteList(original));
    int bars = 0;
    for (const CStaveArray* system : *back)
        for (const nChord* c : system->GetAt(0)->m_voice1) bars += c->IsBarLine();
    // The original has two bar lines, so the others must have been added by the import, at least
    // one for each full bar before the last note.
    EXPECT_GE(bars, 8);
}

TEST(ImportSection, NothingToImport)
{
    // A file whose only track has no notes.
    CSystemArray empty;
    MidiImport im;
    const std::vector<BYTE> bytes = SectionMidiBytes(empty, CString(), CString());
    ASSERT_TRUE(im.Read(bytes));
    // The result is left as constructed, with no tracks imported into it, so the builder must
    // return null and set the message.
    MidiImport::Result r;
    CString error;
    EXPECT_EQ(BuildImportedSection(r, im.Division(), 0, error), nullptr);
    EXPECT_EQ(error.ToUtf8(), kNothingImported);
}

} // namespace

namespace {

// At 96 ticks to a quarter the longest delta is about 2.8 million quarters. Written out as rests
// that would be some 700,000 bars, so a small slot count shows that the gap has been shortened
// while both notes are kept.
TEST(ImportSection, HugeGapsKeepTheSectionSmall)
{
    // Hand-made: division 96, two notes separated by a delta of 0x0FFFFFFF.
    const std::vector<BYTE> file = {'M',  'T',  'h',  'd',  0,    0,    0,    6,   0,  0,    0,    1,  0,
                                    96,   'M',  'T',  'r',  'k',  0,    0,    0,   23, 0x00, 0x90, 60, 100, // note on
                                    0x60, 0x80, 60,   0,                     // off a quarter later
                                    0xFF, 0xFF, 0xFF, 0x7F, 0x90, 62,   100, // the longest delta
                                    0x60, 0x80, 62,   0,    0x00, 0xFF, 0x2F, 0x00};
    MidiImport im;
    MidiImport::Result r;
    ImportAll(im, file, r);
    CString error;
    auto s = BuildImportedSection(r, im.Division(), 0, error);
    ASSERT_TRUE(s) << error.ToUtf8();
    // The section is re-laid into systems: count over all of them.
    // A note cut at a bar line goes on tied: count the notes that start.
    int slots = 0, pitched = 0;
    bool tied = false;
    for (const CStaveArray* system : *s)
        for (const nChord* c : system->GetAt(0)->m_voice1) {
            // Rests and bar lines count as slots too, as they are what a long gap would multiply.
            ++slots;
            if (!c->IsOrdinary() || c->notes.IsEmpty()) continue;
            pitched += !tied;
            tied = c->notes.GetAt(0)->links == 0x800;
        }
    EXPECT_LT(slots, 100);
    EXPECT_EQ(pitched, 2);
}

} // namespace

namespace {

TEST(SectionMidi, RepeatsSoundTwiceWhenWritten)
{
    // Two bars, the first repeated: three bars of sound unless repeats are off.
    for (int repeats : {1, 0}) {
        CSystemArray s;
        s.m_tempoWord = 60;
        s.m_midiRepeats = repeats;
        nChordArray& v = s.GetSystem(0)->GetAt(0)->m_voice1;
        v.Add(Bar(static_cast<WORD>(BarStyleFlags(1) | 0x10))); // repeat start
        v.Add(Chord(kHalf, {{60, 0}}));
        v.Add(Chord(kHalf, {{62, 0}}));
        // The 0x70 bits are cleared first so that 0x20 is the only one of them set, whatever the
        // bar style brought along.
        v.Add(Bar(static_cast<WORD>((BarStyleFlags(1) & ~0x70) | 0x80 | 0x20))); // repeat end
        v.Add(Chord(kHalf, {{64, 0}}));
        v.Add(Chord(kHalf, {{65, 0}}));
        // At 60 quarters a minute a half lasts two seconds and a bar four. Played with the repeat
        // that is 3 * 4 = 12 seconds and six notes, without it 8 seconds and four notes.
        EXPECT_NEAR(SectionSeconds(s), repeats ? 12.0 : 8.0, 1e-3) << repeats;
        MidiImport im;
        MidiImport::Result r;
        ImportAll(im, SectionMidiBytes(s, CString(), CString()), r);
        int ons = 0;
        for (const strMidiNote* e : r.events) ons += e->kind == kMidiImportOn;
        EXPECT_EQ(ons, repeats ? 6 : 4);
    }
}

} // namespace

namespace {

TEST(SectionMidi, ProposedFileName)
{
    // Only a final .plk is replaced. Any other name gets .mid added, a dot in a directory name
    // does no harm, and an empty name stays empty.
    for (auto [doc, mid] : {std::pair{"", ""},
                            {"x.plk", "x.mid"},
                            {"/a/b.c/song.plk", "/a/b.c/song.mid"},
                            {"notes.txt", "notes.txt.mid"},
                            {"a.plk.bak", "a.plk.bak.mid"}})
        EXPECT_EQ(ProposedMidiFileName(doc), mid) << doc;
}

} // namespace

namespace {

TEST(VoiceStream, BuildPartChannelsAndModes)
{
    struct Case {
        // Mode 0 plays both voices; mode 1 plays the one the caret is in, 0 or 1. Family 10 goes
        // to the drum channel and uses a single channel even when the voices are not merged.
        int mode, caret, family;
        bool merge;
        int channels;
        std::vector<std::pair<int, int>> notes; // key, channel
    } cases[] = {
        {0, 0, 0, false, 2, {{60, 4}, {48, 5}}},  {0, 0, 0, true, 1, {{60, 4}, {48, 4}}},
        {0, 0, 10, false, 1, {{60, 9}, {48, 9}}}, // percussion, on the drum channel
        {0, 0, 4, false, 2, {{60, 4}, {48, 5}}},  // a guitar is no drum
        {1, 1, 0, false, 1, {{48, 4}}},           // only the caret's voice, as the first
        {1, 0, 0, false, 1, {{60, 4}}},
    };
    for (const Case& c : cases) {
        CInstrumentDlg d;
        d.m_family = static_cast<BYTE>(c.family);
        // A section's file track takes the drum channel by the same family.
        EXPECT_EQ(TrackSettingsFor(d).percussion, c.family == 10) << c.family;
        d.m_midi.m_mergeVoices = c.merge;
        d.m_voice1.Add(Chord(kQuarter, {{60, 0}}));
        d.m_voice2.Add(Chord(kQuarter, {{48, 5}}));
        // The definition's voices are filled by hand here, so they must be timed by hand before
        // the part is built.
        d.m_voice1.FitTicks(4, 4);
        d.m_voice2.FitTicks(4, 4);
        MIDIVoiceStream m;
        strMidiBuffer out;
        // The 4 is the first channel to use, so an unmerged second voice lands on 5. Percussion
        // ignores it and takes 9, which is MIDI channel 10 counted from 0.
        EXPECT_EQ(m.BuildPart(c.mode, 4, out, d, c.caret), c.channels) << c.mode << c.caret << c.family << c.merge;
        std::vector<std::pair<int, int>> got;
        for (const strMidiNote* e : NotesOf(out)) got.emplace_back(e->key, e->channel);
        // Sorted downwards to match the cases, where the first voice's key 60 stands before 48.
        std::sort(got.begin(), got.end(), std::greater<>());
        EXPECT_EQ(got, c.notes) << c.mode << c.caret << c.family << c.merge;
        // A definition's voice lists only point at chords.
        for (nChordArray* voice : {&d.m_voice1, &d.m_voice2}) {
            // The chords are deleted here because the list will not do it; the list is then
            // emptied so that no dead pointers remain when the definition is destroyed.
            for (nChord* chord : *voice) delete chord;
            voice->RemoveAll();
        }
    }
}

} // namespace
