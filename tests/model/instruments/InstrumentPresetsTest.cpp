/*
 * Checks the built-in instrument list, the fret labels of its bass courses and the General MIDI
 * name lookup. The expected presets sit in one table whose rows pair by index with the list that
 * InitDefaults fills, and the first test walks both together. The second test picks presets out of
 * a fresh list by the same indices, so the preset order is part of what is checked.
 */
#include "model/instruments/InstrumentPresets.h"
#include "model/instruments/InstrumentDlg.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct PresetRow {
    const char16_t* name;
    int firstStaff;
    // The length doubles as the expected course count. A 13-entry tuning with lineCourses 6 means
    // seven courses beyond those six.
    std::vector<int> midi; // open courses, first course first
    int lineCourses;
    int style, flagStyle, fretScale, drawOnLines;
    const char16_t* font;
    // One less than the number that opens the patch text: program 24 goes with "25. Acoustic
    // Guitar (nylon)".
    int program; // 0-based
    const char16_t* patch;
    int family;
    int bourdonChannel;
};

// MIDI numbers from high to low, indexed from 0 like the course arguments below: index 6 is the
// seventh course (41), index 12 the thirteenth (31).
const std::vector<int> kLuteG = {67, 62, 57, 53, 48, 43, 41, 40, 38, 36, 35, 33, 31};
// Not a plain transposition of kLuteG: nearly all courses lie two semitones higher, but the eighth
// (41 against 40) and the eleventh (36 against 35) only one.
const std::vector<int> kLuteA = {69, 64, 59, 55, 50, 45, 43, 41, 40, 38, 36, 35, 33};
const std::vector<int> kBassLuteD = {62, 57, 52, 48, 43, 38, 36, 35, 33, 31, 29, 28, 26, 24};

// Row i is compared with list[i], so rows must keep the preset order. The rows copy the tuning
// vectors during static initialization, which runs top to bottom, so those vectors must stay
// defined above this table.
const PresetRow kRows[kInstrumentPresetCount] = {
    {u"Renaissance lute in G (vieil ton)", 1, kLuteG, 6, 0, 0, 0, 0, u"CV_Orlevant", 24, u"25. Acoustic Guitar (nylon)",
     0, 6},
    {u"Italian Renaissance lute in G", 1, kLuteG, 6, 2, 1, 0, 1, u"CV_Pemrose", 24, u"25. Acoustic Guitar (nylon)", 0,
     6},
    {u"Spanish Renaissance lute in G", 1, kLuteG, 6, 1, 1, 0, 1, u"CV_Pemrose", 24, u"25. Acoustic Guitar (nylon)", 0,
     6},
    {u"English Renaissance in G (linked flags)", 1, kLuteG, 6, 0, 6, 1, 1, u"CV_Orlevant", 24,
     u"25. Acoustic Guitar (nylon)", 0, 6},
    {u"Sorvane in G - numbered bourdons", 1, kLuteG, 6, 3, 6, 1, 1, u"CV_Pemrose", 24, u"25. Acoustic Guitar (nylon)",
     0, 6},
    {u"Renaissance in A", 1, kLuteA, 6, 0, 6, 1, 1, u"CV_Orlevant", 24, u"25. Acoustic Guitar (nylon)", 0, 6},
    {u"Bass lute in D", 1, kBassLuteD, 6, 0, 6, 1, 1, u"CV_Orlevant", 46, u"47. Orchestral Harp", 0, 6},
    {u"Renaissance guitar",
     1,
     {64, 59, 55, 50},
     4,
     0,
     4,
     0,
     1,
     u"CV_Orlevant",
     24,
     u"25. Acoustic Guitar (nylon)",
     4,
     0},
    {u"Bandora", 1, {64, 59, 55, 50, 45, 43}, 6, 0, 7, 0, 1, u"CV_Orlevant", 25, u"26. Acoustic Guitar (steel)", 6, 0},
    {u"English 4-course Cittern",
     1,
     {64, 62, 55, 47},
     4,
     0,
     7,
     0,
     1,
     u"CV_Orlevant",
     25,
     u"26. Acoustic Guitar (steel)",
     6,
     0},
    {u"Violin", 0, {67, 62, 57, 52}, 4, 0, 1, 0, 1, u"CV_Orlevant", 40, u"41. Violin", 7, 0},
    {u"Viola da gamba", 1, {62, 57, 52, 48, 43, 38, 36}, 6, 0, 6, 0, 0, u"CV_Orlevant", 42, u"43. Cello", 5, 1},
};

TEST(InstrumentPresets, TheTwelveBuiltInInstruments)
{
    CInstrumentArray list;
    list.InitDefaults();
    // Fatal on purpose: the loop below indexes the list up to this count.
    ASSERT_EQ(list.GetSize(), kInstrumentPresetCount);
    for (int i = 0; i < kInstrumentPresetCount; ++i) {
        const PresetRow& row = kRows[i];
        // Adds the preset name to each failure message, since the checks in the loop are the same
        // for all rows.
        SCOPED_TRACE(CString(row.name).ToUtf8());
        const CInstrumentDlg& d = *list[i];
        const CTabInstrument& t = d.m_tab;
        EXPECT_EQ(d.GetName(), CString(row.name));
        EXPECT_EQ(t.m_name, CString(row.name));
        // Must stop the test when there is no staff, because the next lines dereference staff 0.
        ASSERT_GE(d.GetStaffCount(), 1);
        EXPECT_EQ(d.GetStaff(0)->m_tablature, row.firstStaff);
        // The staff has to point back at the very dialog object held in the list, not at a
        // temporary or a copy.
        EXPECT_EQ(d.GetStaff(0)->GetOwner(), &d);
        EXPECT_EQ(t.GetCourseCount(), static_cast<int>(row.midi.size()));
        std::vector<int> midi;
        // Reads the tuning through the instrument's own course count, so a missing or extra course
        // shows up as a vector mismatch as well.
        for (int c = 0; c < t.GetCourseCount(); ++c) midi.push_back(t.GetTuning().GetOpenMidi(c));
        EXPECT_EQ(midi, row.midi);
        EXPECT_EQ(t.GetLineCourses(), row.lineCourses);
        EXPECT_EQ(t.GetCourseCount() - t.GetLineCourses(), static_cast<int>(row.midi.size()) - row.lineCourses);
        EXPECT_EQ(t.m_style, row.style);
        EXPECT_EQ(t.m_flagStyle, row.flagStyle);
        EXPECT_EQ(t.m_fretScale, row.fretScale);
        EXPECT_EQ(t.m_drawOnLines, row.drawOnLines);
        EXPECT_EQ(t.m_tabFont.GetFaceName(), CString(row.font));
        // The same for all presets, hence a literal here and no column in the table.
        EXPECT_EQ(t.m_tabFont.m_size, 120);
        EXPECT_EQ(d.m_midi.m_program, row.program);
        EXPECT_EQ(d.m_midi.m_patchName, CString(row.patch));
        EXPECT_EQ(d.m_family, row.family);
        EXPECT_EQ(d.m_midi.m_bourdonChannel, row.bourdonChannel);
    }
    // Literal names at both ends pin the order independently of kRows: reordering the table and
    // the presets together would still fail here.
    EXPECT_EQ(list[0]->GetName(), CString(u"Renaissance lute in G (vieil ton)"));
    EXPECT_EQ(list[11]->GetName(), CString(u"Viola da gamba"));
}

TEST(InstrumentPresets, FretRulesOnTheBassCourses)
{
    CInstrumentArray list;
    list.InitDefaults();
    // French: the seventh course on its open fret is "a", the eleventh "4".
    const CTabInstrument& lute = list[0]->m_tab;
    CString text;
    // The course argument counts from 0, so 6 is the seventh course. The assertion is fatal
    // because text is reused, and a failed call could leave the previous label to be compared.
    ASSERT_EQ(lute.GetFretText(lute.GetTuning().GetOpenMidi(6), 6, text), 1);
    EXPECT_EQ(text, CString(u"a"));
    // On this preset the numbered labels equal the course index minus 6: index 10 gives "4" and
    // index 12 below gives "6".
    ASSERT_EQ(lute.GetFretText(lute.GetTuning().GetOpenMidi(10), 10, text), 1);
    EXPECT_EQ(text, CString(u"4"));
    ASSERT_EQ(lute.GetFretText(lute.GetTuning().GetOpenMidi(12), 12, text), 1);
    EXPECT_EQ(text, CString(u"6"));
    // Mixed: bass courses numbered from 7.
    const CTabInstrument& mixed = list[4]->m_tab;
    // Here the label is the index plus one: index 6 reads "7", where the first preset gives "a"
    // for the same open course.
    ASSERT_EQ(mixed.GetFretText(mixed.GetTuning().GetOpenMidi(6), 6, text), 1);
    EXPECT_EQ(text, CString(u"7"));
    // The bass lute's lowest course reaches down to MIDI 24.
    const CTabInstrument& bass = list[6]->m_tab;
    // The pitch argument is the MIDI number minus 23. MIDI 24 becomes 1 and finds index 13, the
    // last entry of kBassLuteD; one semitone lower there is no course and the result is -1.
    EXPECT_EQ(bass.GetCourseForPitch(24 - 23), 13);
    EXPECT_EQ(bass.GetCourseForPitch(23 - 23), -1);
}

TEST(GeneralMidiNames, Table)
{
    // The argument counts from 0 while the text counts from 1. One-digit numbers are followed by
    // two spaces, two-digit ones by a single space.
    EXPECT_EQ(CString(GeneralMidiProgramName(0)), CString(u"1.  Acoustic Grand Piano"));
    EXPECT_EQ(CString(GeneralMidiProgramName(9)), CString(u"10. Glockenspiel"));
    // The trailing space belongs to the expected name, as it does for program 63, so trimming the
    // table would break this.
    EXPECT_EQ(CString(GeneralMidiProgramName(57)), CString(u"58. Trombone "));
    EXPECT_EQ(CString(GeneralMidiProgramName(63)), CString(u"64. SynthBrass 2 "));
    EXPECT_EQ(CString(GeneralMidiProgramName(127)), CString(u"128. Gunshot"));
    // One past the last program yields an empty string, whereas an out-of-range preset index
    // throws: 12 is the first index after the twelve presets.
    EXPECT_EQ(CString(GeneralMidiProgramName(128)), CString(u""));
    EXPECT_THROW(GetInstrumentPreset(12), CInvalidArgException);
}

} // namespace
