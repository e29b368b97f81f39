/*
 * Asks an instrument for chords and for a preview of its open courses, then checks the results by
 * name, course and pitch. The instrument's tuning text decides what can be built, so each chord
 * test sets the text first, and an empty tuning yields no chord. Chart and preview are both
 * rebuilt on a second call instead of growing.
 */
#include "model/chords/Chord.h"
#include "model/chords/ChordArray.h"
#include "model/instruments/TabInstrument.h"

#include <gtest/gtest.h>

namespace {

TEST(TabInstrumentChart, NamedChords)
{
    CTabInstrument guitar;
    guitar.SetTuningText(u"EBGDAE");
    guitar.GetTuning().SetLineCourses(6);
    // Root 3 + 12k is a C.
    auto c = guitar.BuildNamedChord(3 + 24, 3, true, true);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->text, CString(u"Cm7m"));
    auto e = guitar.BuildNamedChord(7, 0, false, true);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->text, CString(u"E"));
    // Every note lies on a course of the instrument at a playable fret.
    for (const nNotes* n : e->notes) {
        ASSERT_LT(n->course, 6);
        // A chord note's pitch is the open value plus 23 plus the fret, so fret 2 on an open value
        // of 44 is stored as 69.
        const int fret = n->pitch - guitar.GetOpenPitch(n->course) - 23;
        EXPECT_GE(fret, 0);
        EXPECT_LT(fret, 12);
    }
    EXPECT_EQ(guitar.BuildNamedChord(3, 11, false, true), nullptr);

    CTabInstrument none;
    none.SetTuningText(u"");
    EXPECT_EQ(none.BuildNamedChord(0, 0, false, true), nullptr);
}

TEST(TabInstrumentChart, GeneratedChartLetters)
{
    CTabInstrument guitar;
    guitar.SetTuningText(u"EBGDAE");
    guitar.GetTuning().SetLineCourses(6);
    guitar.GenerateAlfabetoChart();
    const char16_t* names[16] = {u"A",  u"B",  u"C",  u"D",  u"E",  u"F",  u"G",  u"Bb",
                                 u"Am", u"Bm", u"Cm", u"Dm", u"Em", u"Fm", u"Gm", u"Bbm"};
    // Letters A to P hold eight major chords and then the minor chords on the same roots, so Q is
    // the first letter without a chord.
    for (int i = 0; i < 16; ++i) {
        const nChord* chord = guitar.m_alfabeto.FindChordByLetter(static_cast<WORD>(u'A' + i));
        ASSERT_NE(chord, nullptr) << i;
        EXPECT_EQ(chord->text, CString(names[i])) << i;
    }
    EXPECT_EQ(guitar.m_alfabeto.FindChordByLetter(u'Q'), nullptr);
    // Generating again replaces the chart rather than adding to it.
    guitar.GenerateAlfabetoChart();
    EXPECT_EQ(guitar.m_alfabeto.GetCount(), 16);
}

} // namespace

namespace {

TEST(TabInstrumentPreview, OneChordPerCourse)
{
    CTabInstrument t; // GDAFCGF
    nChordArray voice;
    t.BuildTuningPreview(voice, false, false);
    ASSERT_EQ(voice.GetSize(), 7);
    EXPECT_EQ(voice[0]->rhythm, 2);
    EXPECT_EQ(voice[0]->notes[0]->pitch, 44);
    EXPECT_EQ(voice[0]->notes[0]->course, 0);
    t.BuildTuningPreview(voice, true, true);
    ASSERT_EQ(voice.GetSize(), 7);
    EXPECT_EQ(voice[0]->notes[0]->course, 6);
    // With both flags set the run starts at the last course and the value is one lower than the
    // open 18.
    EXPECT_EQ(voice[0]->notes[0]->pitch, 17);
    // A course whose value comes to 0 sounds nothing.
    t.GetTuning().CourseAt(6).pitch = 1;
    t.BuildTuningPreview(voice, true, true);
    EXPECT_EQ(voice[0]->notes.GetSize(), 0);
}

} // namespace
