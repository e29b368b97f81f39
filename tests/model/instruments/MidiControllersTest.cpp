/*
 * Checks the default values of MIDIControllers and how its archive block changes between releases.
 * ControllerBytes builds the block by hand, and the tests use it both as the expected result of
 * storing and as the input for loading. An ArchiveVersionScope sets the release in force and has
 * to be alive while the object is stored or loaded. The loading tests start from newly constructed
 * objects, so a group absent from the block shows the constructor's values.
 */
#include "model/instruments/MIDIControllers.h"
#include "framework/core/Version.h"

#include "ArchiveBytes.h"

#include <gtest/gtest.h>

namespace {

// The block as a file of the given release holds it, with distinct values.
Bytes ControllerBytes(bool g2, bool g3, bool g4, bool g5, bool g7, int dynamicAmplitude = 55)
{
    Bytes b;
    // These six bytes and the four integers after them are in the block for every release; the
    // groups below are appended only when their flag is set.
    b.u8(101).u8(102).u8(33).u8(104).u8(105).u8(106); // volume, expression, sustain, vibrato, pressure, pan
    b.i32(1).i32(0).i32(1).i32(0);                    // soft pedal, portamento, merge voices, hold pedal
    if (g2)
        b.i32(7).i32(5).i32(41).i32(1).i32(1).u8(
            77); // bourdon delay, begin string, velocity, mono, mute, portamento value
    // The octave is a signed value in one byte: 0xFF stands for -1 and must come back as -1, not
    // 255.
    if (g3)
        b.u8(3).u8(9).i32(1).u8(11).u8(90).u8(0xFF).u8(
            12); // bourdon channel, echo delay, enabled, channel, volume, octave, program
    if (g4) b.str(u"41. Violin").u8(40).i32(-5); // patch name, program, transposition
    if (g5) b.i32(-20).i32(0);                   // bass/treble, play ornaments
    // The bourdon octave is 0 while the begin string above is 5, so a load shows which of the two
    // ended up in m_bourdonOctave.
    if (g7) b.i32(21).i32(dynamicAmplitude).i32(23).i32(24).i32(25).i32(26).i32(0); // attack .. bourdon octave
    return b;
}

TEST(MidiControllers, ConstructorAndDefaults)
{
    // The constructor and SetDefaults give different values: the volume is 100 after construction
    // and 120 after SetDefaults.
    MIDIControllers m;
    EXPECT_EQ(m.m_volume, 100);
    EXPECT_EQ(m.m_echoProgram, 25);
    EXPECT_EQ(m.m_bourdonChannel, 6);
    // Set to values other than the constructor's, so that a reset by SetDefaults would be noticed
    // below.
    m.m_bassTreble = 12;
    m.m_echoOctave = -1;
    m.m_portamentoValue = 9;
    m.SetDefaults();
    EXPECT_EQ(m.m_volume, 120);
    EXPECT_EQ(m.m_program, 24);
    EXPECT_EQ(m.m_patchName, CString(u"25. Acoustic Guitar (nylon)"));
    EXPECT_EQ(m.m_echoChannel, 10);
    EXPECT_EQ(m.m_reverb, 40);
    EXPECT_EQ(m.m_sustain, 8);
    // Members the defaults leave alone.
    EXPECT_EQ(m.m_bassTreble, 12);
    EXPECT_EQ(m.m_echoOctave, -1);
    EXPECT_EQ(m.m_portamentoValue, 9);
}

TEST(MidiControllersArchive, StoresEveryGroup)
{
    // Portamento and hold pedal are not assigned, so their zeros in the expected block come from
    // the constructor.
    MIDIControllers m;
    m.m_volume = 101;
    m.m_expression = 102;
    m.m_sustain = 33;
    m.m_vibrato = 104;
    m.m_pressure = 105;
    m.m_pan = 106;
    m.m_softPedal = 1;
    m.m_mergeVoices = 1;
    m.m_bourdonDelay = 7;
    m.m_bourdonBeginString = 5;
    m.m_bourdonVelocity = 41;
    m.m_monophonic = 1;
    m.m_mute = 1;
    m.m_portamentoValue = 77;
    m.m_bourdonChannel = 3;
    m.m_echoDelay = 9;
    m.m_echoEnabled = 1;
    m.m_echoChannel = 11;
    m.m_echoVolume = 90;
    m.m_echoOctave = -1;
    m.m_echoProgram = 12;
    m.m_patchName = u"41. Violin";
    m.m_program = 40;
    m.m_transposition = -5;
    m.m_bassTreble = -20;
    m.m_playOrnaments = 0;
    m.m_attack = 21;
    m.m_dynamicAmplitude = 55;
    m.m_celeste = 23;
    m.m_chorus = 24;
    m.m_release = 25;
    m.m_reverb = 26;
    m.m_bourdonOctave = 0;
    // Storing under the program's own version must write all five optional groups.
    ArchiveVersionScope scope(kProgramVersion);
    EXPECT_EQ(StoreObject(m), ControllerBytes(true, true, true, true, true).b);
}

TEST(MidiControllersArchive, GatesOnLoading)
{
    struct Case {
        const char16_t* version;
        bool g2, g3, g4, g5, g7;
        // The block always holds 33; for the older releases the loader replaces it with 80.
        int sustain;       // 80 up to "6.58"
        // From "6.45" on the block holds 9, yet the result stays 0 until "6.59", so having the
        // group is not enough.
        int echoDelay;     // 0 below "6.59"
        // At "7.0" the block carries its own octave 0, but the begin string 5 still wins. At "6.4"
        // and "6.42" there is no begin string in the block either, and the result is 0.
        int bourdonOctave; // the begin string below "7.96"
    };
    // Neighbouring rows bracket each change: "6.42" and "6.421" the second group, "6.58" and
    // "6.581" the sustain, "6.581" and "6.59" the echo delay. A new gate needs a row on either
    // side of it.
    const Case cases[] = {
        {u"6.4", false, false, false, false, false, 80, 0, 0},  {u"6.42", false, false, false, false, false, 80, 0, 0},
        {u"6.421", true, false, false, false, false, 80, 0, 5}, {u"6.45", true, true, false, false, false, 80, 0, 5},
        {u"6.51", true, true, true, false, false, 80, 0, 5},    {u"6.54", true, true, true, true, false, 80, 0, 5},
        {u"6.58", true, true, true, true, false, 80, 0, 5},     {u"6.581", true, true, true, true, false, 33, 0, 5},
        {u"6.59", true, true, true, true, false, 33, 9, 5},     {u"7.0", true, true, true, true, true, 33, 9, 5},
        {u"7.96", true, true, true, true, true, 33, 9, 0},      {u"9.7.5.4", true, true, true, true, true, 33, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.version).ToUtf8());
        // Lives for one iteration, so each case loads under its own release.
        ArchiveVersionScope scope(c.version);
        MIDIControllers m;
        EXPECT_EQ(LoadObject(m, ControllerBytes(c.g2, c.g3, c.g4, c.g5, c.g7).b), 0u);
        EXPECT_EQ(m.m_volume, 101);
        EXPECT_EQ(m.m_pan, 106);
        EXPECT_EQ(m.m_mergeVoices, 1);
        EXPECT_EQ(m.m_sustain, c.sustain);
        EXPECT_EQ(m.m_echoDelay, c.echoDelay);
        EXPECT_EQ(m.m_bourdonOctave, c.bourdonOctave);
        EXPECT_EQ(m.m_portamentoValue, c.g2 ? 77 : 0);
        EXPECT_EQ(m.m_echoOctave, c.g3 ? -1 : 0);
        // The fallback 8 is the constructor's channel, not the 10 that SetDefaults assigns;
        // likewise reverb falls back to 60, not 40.
        EXPECT_EQ(m.m_echoChannel, c.g3 ? 11 : 8);
        EXPECT_EQ(m.m_patchName, CString(c.g4 ? u"41. Violin" : u""));
        EXPECT_EQ(m.m_transposition, c.g4 ? -5 : 0);
        EXPECT_EQ(m.m_bassTreble, c.g5 ? -20 : 0);
        EXPECT_EQ(m.m_reverb, c.g7 ? 26 : 60);
    }
}

TEST(MidiControllersArchive, DynamicAmplitudeAbove100BecomesTwenty)
{
    // The release must be one whose block includes the last group, since the amplitude is stored
    // there.
    ArchiveVersionScope scope(u"8.0");
    MIDIControllers m;
    EXPECT_EQ(LoadObject(m, ControllerBytes(true, true, true, true, true, 150).b), 0u);
    EXPECT_EQ(m.m_dynamicAmplitude, 20);
    MIDIControllers n;
    // The limit itself is accepted: 100 stays 100, while 150 above was replaced by 20 rather than
    // cut to 100.
    LoadObject(n, ControllerBytes(true, true, true, true, true, 100).b);
    EXPECT_EQ(n.m_dynamicAmplitude, 100);
}

TEST(MidiControllersArchive, TruncatedBlockThrows)
{
    ArchiveVersionScope scope(u"9.0");
    auto bytes = ControllerBytes(true, true, true, true, true).b;
    // The missing byte belongs to the bourdon octave, the last integer, so all earlier fields are
    // complete and only the final read can fail.
    bytes.resize(bytes.size() - 1);
    MIDIControllers m;
    EXPECT_THROW(LoadObject(m, bytes), CArchiveException);
}

} // namespace
