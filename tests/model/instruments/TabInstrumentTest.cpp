/*
 * Checks the tablature instrument in three areas: the rules that turn pitches, courses and frets
 * into one another, the copying of settings between instruments, and the archive record. The rules
 * work from open values that lie 23 below MIDI numbers, and several tests switch the style or fret
 * scale on one object between checks. The archive tests build the expected bytes by hand in
 * TabLayout, then compare them with a stored instrument or load them back under an older format
 * marker. An archive version scope must be in place before those bytes are built, because the
 * embedded records store themselves.
 */
#include "model/instruments/TabInstrument.h"
#include "framework/core/Version.h"
#include "model/chords/Chord.h"
#include "model/instruments/InstrumentMessages.h"

#include "ArchiveBytes.h"

#include <gtest/gtest.h>

namespace {

TEST(TabInstrument, Defaults)
{
    CTabInstrument t;
    EXPECT_EQ(t.m_name, CString(u"7-course Lute in G"));
    EXPECT_EQ(t.m_tuningText, CString(u"GDAFCGF"));
    EXPECT_EQ(t.GetCourseCount(), 7);
    EXPECT_EQ(t.GetLineCourses(), 6);
    EXPECT_EQ(t.GetSecondSpacing(), 50);
    EXPECT_EQ(t.GetLineSpacing(), 25);
    EXPECT_EQ(t.m_flagFont.m_face, CString(u"CorvinTabFlags"));
}

// Letters count frets from 'a' = 0, but 'i' and 'j' share fret 8, so 'k' is 9 and 'z' is 24: 67 +
// 24 = 91. Digits are the fret itself. Capitals, signs and blanks give -1.
TEST(TabInstrumentRules, GetPitch)
{
    CTabInstrument t; // first course G, MIDI 67
    struct Case {
        char16_t ch;
        int result;
    };
    const Case cases[] = {{u'a', 67}, {u'b', 68}, {u'i', 75}, {u'j', 75}, {u'k', 76}, {u'z', 91},
                          {u'0', 67}, {u'7', 74}, {u'A', -1}, {u'+', -1}, {u' ', -1}};
    for (const Case c : cases) EXPECT_EQ(t.GetPitch(c.ch, 0), c.result) << static_cast<char>(c.ch);
    EXPECT_EQ(t.GetPitch(u'c', 6), 41 + 2); // seventh course F
}

TEST(TabInstrumentRules, FretTextByStyle)
{
    struct Case {
        int style, fretScale, course, fret;
        const char16_t* text; // null: no symbol
    };
    // With fret scale 1 the numbers count diatonic steps at semitones 0 2 4 5 7 9 10 12, and a
    // plus marks the semitone above a step. Fret 3 lies just above step 1 and reads "1+"; fret 26
    // is an octave (7 steps) plus 14 semitones (8 steps), so "15". The letters of style 0 ignore
    // the scale: fret 3 stays "d".
    const Case cases[] = {
        {0, 0, 0, 0, u"a"},
        {0, 0, 0, 8, u"i"},
        {0, 0, 0, 9, u"k"},
        {0, 0, 2, 24, u"z"},
        {0, 0, 0, 51, nullptr},
        {0, 0, 255, 0, nullptr},
        {3, 0, 5, 3, u"d"},
        {1, 0, 0, 12, u"12"},
        {1, 0, 0, 0, u"0"},
        {2, 0, 0, 10, u"x"},
        {2, 0, 0, 11, u"x1"},
        {2, 0, 0, 12, u"i2"},
        {2, 0, 0, 13, u"13"},
        {2, 0, 0, 9, u"9"},
        {1, 1, 0, 3, u"1+"},
        {1, 1, 0, 5, u"3"},
        {1, 1, 0, 12, u"7"},
        {1, 1, 0, 13, u"7+"},
        {1, 1, 0, 26, u"15"},
        {0, 1, 0, 3, u"d"},
        // Diapasons: French letters up to the tenth course, then numbers from 4.
        {0, 0, 6, 0, u"a"},
        {0, 0, 9, 2, u"c"},
        {0, 0, 10, 0, u"4"},
        {0, 0, 15, 0, u"9"},
        {3, 0, 6, 0, u"7"},
        {1, 0, 12, 0, u"13"},
    };
    for (const Case& c : cases) {
        CTabInstrument t;
        // The table reaches course index 15, so the default seven courses would not be enough.
        t.SetTuningText(u"GDAFCGFEDCBAGFED"); // sixteen courses, the most a tuning holds
        t.m_style = c.style;
        t.m_fretScale = c.fretScale;
        CString text;
        // Course 255 stands for no course and has no open value to look up, so 44 takes its place.
        // For a real course the sum is, for example, 44 + 23 + 3 = 70 for fret 3 on the first.
        const int pitch = (c.course == 255 ? 44 : t.GetOpenPitch(c.course)) + 23 + c.fret;
        const int result = t.GetFretText(pitch, c.course, text);
        SCOPED_TRACE(testing::Message() << "style " << c.style << " scale " << c.fretScale << " course " << c.course
                                        << " fret " << c.fret);
        if (c.text) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(text, CString(c.text));
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(text.IsEmpty());
        }
    }
}

TEST(TabInstrumentRules, CourseForPitch)
{
    CTabInstrument t; // open pitches 44 39 34 30 25 20 18
    struct Case {
        int pitch, after, course;
    };
    // The search starts at the course following the second value, -1 meaning from the first, and
    // takes the first course that reaches the pitch within 24 frets. Pitch 39 is open on course 1,
    // but after course 1 it is fret 5 on course 2 (34 + 5). Pitch 68 is fret 24 on the first
    // course, and 69 is out of reach everywhere. These pitches are open values, without the 23.
    const Case cases[] = {
        {44, -1, 0}, {46, -1, 0},  {39, -1, 1}, {39, 1, 2},   {41, -1, 1}, {18, -1, 6},
        {19, -1, 6}, {17, -1, -1}, {68, -1, 0}, {69, -1, -1}, {44, 0, 1},  {18, 6, -1},
    };
    for (const Case c : cases)
        EXPECT_EQ(t.GetCourseForPitch(c.pitch, c.after), c.course) << c.pitch << " after " << c.after;

    CTabInstrument none;
    none.SetTuningText(u"");
    EXPECT_EQ(none.GetCourseForPitch(40), -1);
    // With no course to compare, the result is the top of the MIDI range, so a caller taking a
    // minimum is not misled by a 0.
    EXPECT_EQ(none.GetLowestOpenPitch(), 127);
}

TEST(TabInstrumentRules, PitchFromStep)
{
    CTabInstrument t;
    EXPECT_EQ(t.PitchFromStep(5, 1), 44);
    // The default tuning ends at course index 6, so course 8 has no pitch and 255 is returned.
    EXPECT_EQ(t.PitchFromStep(0, 8), 255);
    t.m_fretScale = CTabInstrument::fretsDulcimer;
    // Semitones above the open course for dulcimer steps 0 to 10. The pattern repeats after seven
    // steps, so step 8 is 12 + 2 = 14.
    const int expected[] = {0, 2, 4, 5, 7, 9, 10, 12, 14, 16, 17};
    for (int step = 0; step <= 10; ++step) EXPECT_EQ(t.PitchFromStep(step, 0), 44 + expected[step]) << step;
    // The third argument raises the step by a semitone: step 2 is 4 semitones up, and 5 with it.
    EXPECT_EQ(t.PitchFromStep(2, 0, true), 44 + 5);
    // Steps below the open course borrow from the octave beneath: step -1 is step 6 less an
    // octave, 10 - 12 = -2.
    EXPECT_EQ(t.PitchFromStep(-1, 0), 44 - 2);
}

TEST(TabInstrumentRules, LowestFret)
{
    CTabInstrument t;
    nChord chord;
    // 255 marks a chord without notes, which keeps it apart from fret 0, an open course.
    EXPECT_EQ(t.GetLowestFret(chord), 255);
    chord.notes.SetNote(44 + 23 + 3, 0, 0, true);
    chord.notes.SetNote(39 + 23 + 5, 1, 0, true);
    EXPECT_EQ(t.GetLowestFret(chord), 3);
    chord.notes.SetNote(34 + 23 - 2, 2, 0, true); // below its open course
    // The result is signed, and a note below its open course wins over the frets 3 and 5 already
    // in the chord.
    EXPECT_EQ(t.GetLowestFret(chord), -2);
}

TEST(TabInstrument, SetTuningFromString)
{
    CTabInstrument t;
    // The first two entries are not pitches and are skipped. The six that follow are MIDI numbers,
    // first course first, so a list of length 8 sets six courses.
    const WORD list[] = {0, 0, 64, 59, 55, 50, 45, 40};
    EXPECT_EQ(t.SetTuningFromString(8, list), 1);
    EXPECT_EQ(t.GetCourseCount(), 7); // the count is the caller's
    EXPECT_EQ(t.GetTuning().GetOpenMidi(0), 64);
    EXPECT_EQ(t.GetTuning().GetCourse(5).letter, 'E');
    EXPECT_EQ(t.GetTuning().GetCourse(5).octave, 3);
    // The course after the last one given has its letter cleared, and CountCourses stops at such a
    // gap.
    EXPECT_EQ(t.GetTuning().GetCourse(6).letter, 0);

    // 128 is beyond the MIDI range. The list is refused as a whole, so the valid 60 ahead of it
    // must not reach the first course.
    const WORD bad[] = {0, 0, 60, 128};
    EXPECT_EQ(t.SetTuningFromString(4, bad), 0);
    EXPECT_EQ(t.GetTuning().GetOpenMidi(0), 64);

    // A long list from a file fills the sixteen courses and no more.
    std::vector<WORD> many(40, 50);
    EXPECT_EQ(t.SetTuningFromString(40, many.data()), 1);
    EXPECT_EQ(t.GetTuning().GetOpenMidi(15), 50);
    EXPECT_EQ(t.GetTuning().CountCourses(), 16);
}

// CopyLayout hands over the name and the styles but leaves the target its own tuning and does not
// take over m_valueB or m_printTuning. Assign carries these too, yet not m_diagramFlag or
// m_working1. The source values differ from those of a new instrument so that a field copied by
// mistake shows up.
TEST(TabInstrument, AssignAndCopyLayout)
{
    CTabInstrument a;
    a.SetTuningText(u"EBGDAE");
    a.m_name = u"Guitar";
    a.m_style = CTabInstrument::styleModern;
    a.m_flagStyle = 5;
    a.m_valueB = 7;
    a.m_printTuning = 1;
    a.m_letterSizeAdjust = 15;
    a.m_diagramFlag = 1;
    a.m_working1 = 9;

    CTabInstrument layout;
    a.CopyLayout(layout);
    EXPECT_EQ(layout.m_name, CString(u"Guitar"));
    EXPECT_EQ(layout.m_style, CTabInstrument::styleModern);
    EXPECT_EQ(layout.m_flagStyle, 5);
    EXPECT_EQ(layout.m_tuningText, CString(u"GDAFCGF"));
    EXPECT_EQ(layout.GetCourseCount(), 7);
    EXPECT_EQ(layout.m_valueB, 35);
    EXPECT_EQ(layout.m_printTuning, 0);

    CTabInstrument copy;
    EXPECT_EQ(a.Assign(copy), 1);
    EXPECT_EQ(copy.m_tuningText, CString(u"EBGDAE"));
    EXPECT_EQ(copy.GetCourseCount(), 6);
    EXPECT_EQ(copy.m_valueB, 7);
    EXPECT_EQ(copy.m_printTuning, 1);
    // The letter size adjustment of the source has to arrive in the copy's tab font.
    EXPECT_EQ(copy.m_tabFont.m_sizeAdjust, 15);
    EXPECT_EQ(copy.m_diagramFlag, 0);
    EXPECT_EQ(copy.m_working1, 1);
}

TEST(TabInstrument, SmallHelpers)
{
    CTabInstrument t;
    // The octave is the MIDI number divided by 12, so 60 is in octave 5. A blank fills the place
    // of a missing accidental, which keeps names three characters wide.
    EXPECT_EQ(t.GetPitchName(60), CString(u"C 5"));
    EXPECT_EQ(t.GetPitchName(70), CString(u"Bb5"));
    EXPECT_EQ(t.GetCoursePitchName(0), CString(u"G 5"));
    EXPECT_EQ(t.GetCourseName(6), CString(u"41"));
    t.m_style = CTabInstrument::styleItalian;
    EXPECT_EQ(t.GetStyleName(), CString(u"Italian"));
    EXPECT_EQ(t.GetCourseIndex(0), 6);
    // Index 7 is past the last of the seven courses and comes back unchanged.
    EXPECT_EQ(t.GetCourseIndex(7), 7);
    t.m_style = 7;
    EXPECT_EQ(t.GetStyleName(), CString(u"undefined"));

    const std::pair<int, int> device = t.ScaleSpacingToDevice(96, 300);
    EXPECT_EQ(device.first, 59); // 50 tenths of a mm at 300 dpi
    // The line spacing of 25 tenths of a mm at 96 dpi is 9.4, which becomes 9. The first result
    // used the other resolution, 300.
    EXPECT_EQ(device.second, 9);

    struct Flag {
        int style, scaled;
    };
    // An input of 10 shows the factor of a flag style in tenths: style 1 gives 55, a factor of
    // 5.5.
    for (const Flag f : {Flag{0, 40}, Flag{1, 55}, Flag{4, 45}, Flag{5, 50}, Flag{6, 35}, Flag{7, 50}, Flag{9, 40}}) {
        t.m_flagStyle = f.style;
        EXPECT_EQ(t.ScaleForFlagStyle(10), f.scaled) << f.style;
    }
    t.m_style = 0;
    t.m_flagStyle = 9;
    EXPECT_EQ(t.GetTextBaseline(0), 320);
    t.m_flagGrouping = 2;
    EXPECT_EQ(t.GetTextBaseline(0), 288);

    CTabInstrument page;
    // Unusable spacings of 0 and 12 come out as 60 and 30, in the same two to one ratio as the
    // default 50 and 25.
    page.SetSpacings(0, 12);
    CTabInstrument::FixAcceptedSpacings(page);
    EXPECT_EQ(page.GetSecondSpacing(), 60);
    EXPECT_EQ(page.GetLineSpacing(), 30);
}

// The archive: the instrument's own values by hand, the embedded records as
// they store themselves.
struct TabLayout {
    LONG marker = CTabInstrument::kFormatMarker;
    LONG lineSpacing = 25;
    CString face = u"CV_Orlevant";
    LONG baroque = 2;
    LONG flagGrouping = 1;
    LONG staffOffsets = 0x1234;
    LONG diapasonStyle = 3;
    WORD opaque = 1;

    // Writes the record for one marker value. Markers are negative and fall as the format grows,
    // so each "m <= -n" adds the fields that appeared with marker n. The order of the calls is the
    // order of the bytes.
    Bytes Build() const
    {
        dfLogFont tabFont;
        tabFont.m_lf.SetFaceName(face);
        tabFont.m_block1[0] = 50;
        // Both staff spacings travel inside the tab font record, the line spacing in the second
        // slot.
        tabFont.m_block1[1] = lineSpacing;
        nTuning tuning;
        tuning.Parse(u"GDAFCG");
        CAlfabeto chart;
        CNotationFont flagFont(u"CorvinTabFlags", 60);
        const int m = marker;
        Bytes b;
        // The opaque word comes ahead of the marker, so a reader has already taken it when it
        // learns the record's age. Older records must still have it replaced afterwards.
        b.str(u"Lute").i32(6).i32(0).i32(1).str(u"GDAFCG").i32(1).u16(opaque).i32(0).i32(m).i32(36).i32(0);
        Bytes font;
        font.b = StoreObject(tabFont);
        b.append(font).i32(flagGrouping).i32(4).i32(5);
        if (m <= -12) b.i32(1); // show all flags
        Bytes t, c, f;
        t.b = StoreObject(tuning);
        c.b = StoreObject(chart);
        f.b = StoreObject(flagFont);
        b.append(t).append(c);
        if (m <= -10) b.append(f);
        if (m <= -13) b.i32(1); // flag option B
        if (m <= -14) b.i32(0); // coloured ornaments
        if (m <= -15) b.i32(baroque);
        if (m <= -16) b.i32(1); // short time signatures
        // This marker added two values at once, the diapason style and m_valueC.
        if (m <= -18) b.i32(diapasonStyle).i32(9);
        if (m <= -19) b.i32(1); // print tuning
        if (m <= -20) b.i32(staffOffsets);
        if (m <= -21) b.i32(-10); // letter size adjustment
        if (m <= -22) b.i32(70);  // time signature size
        return b;
    }
};

TEST(TabInstrumentArchive, StoresItsLayout)
{
    ArchiveVersionScope scope(kProgramVersion);
    CTabInstrument t;
    t.m_name = u"Lute";
    t.SetTuningText(u"GDAFCG");
    t.m_style = 1;
    t.m_drawOnLines = 1;
    t.m_drawOpaque = 0xFFFF; // only bit 0 is stored
    t.m_showFirstFlags = 0;
    t.m_valueB = 36;
    t.m_tabFont.m_lf.SetFaceName(u"CV_Orlevant");
    t.m_flagGrouping = 1;
    t.m_flagStyle = 4;
    t.m_flagOption = 5;
    t.m_showAllFlags = 1;
    t.m_flagOptionB = 1;
    t.m_colouredOrnaments = 0;
    t.m_baroqueOptions = 2;
    t.m_shortTimeSignatures = 1;
    t.m_diapasonStyle = 3;
    t.m_valueC = 9;
    t.m_printTuning = 1;
    t.m_staffOffsets = 0x1234;
    t.m_letterSizeAdjust = -10;
    t.m_timeSignatureSize = 70;
    t.m_flagFont = CNotationFont(u"CorvinTabFlags", 60);
    // The whole record is compared, so a field written twice, left out or moved fails here even if
    // loading would mirror the mistake.
    EXPECT_EQ(StoreObject(t), TabLayout().Build().b);

    CTabInstrument back;
    EXPECT_EQ(LoadObject(back, TabLayout().Build().b), 0u);
    EXPECT_EQ(back.m_staffOffsets, 0x1234);
    EXPECT_EQ(back.m_drawOpaque, 1);
    EXPECT_EQ(back.m_tabFont.m_sizeAdjust, -10);
    EXPECT_EQ(back.m_timeSignatureSize, 70);
    EXPECT_EQ(back.GetLineCourses(), 6);
    EXPECT_EQ(back.GetTuning().GetOpenMidi(5), 43);
}

TEST(TabInstrumentArchive, OlderFormatMarkers)
{
    struct Case {
        LONG marker;
        bool flagFont, showAll, opaque, diapason, offsetsRead;
    };
    const Case cases[] = {
        {-9, false, false, false, false, false}, {-10, true, false, false, false, false},
        {-12, true, true, false, false, false},  {-17, true, true, true, false, false},
        {-18, true, true, true, true, false},    {-20, true, true, true, true, true},
        {-22, true, true, true, true, true},     {-23, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        ArchiveVersionScope scope(kProgramVersion);
        TabLayout layout;
        layout.marker = c.marker;
        CTabInstrument t;
        // 999 and the 0 below are values the record does not contain. If a field is skipped on
        // loading, they are still there afterwards.
        t.m_flagFont.m_size = 999;
        t.m_staffOffsets = 0;
        EXPECT_EQ(LoadObject(t, layout.Build().b), 0u);
        EXPECT_EQ(t.m_flagFont.m_size, c.flagFont ? 120 : 999);
        EXPECT_EQ(t.m_flagFont.m_face, CString(u"CorvinTabFlags"));
        // The record stores 0 here, but at markers -9 and -10 the loaded instrument shows first
        // flags all the same.
        EXPECT_EQ(t.m_showFirstFlags, c.marker >= -10 ? 1 : 0);
        EXPECT_EQ(t.m_flagGrouping, c.showAll ? 1 : 0);
        EXPECT_EQ(t.m_showAllFlags, c.showAll ? 1 : 0);
        EXPECT_EQ(t.m_drawOpaque, c.opaque ? 1 : 0);
        EXPECT_EQ(t.m_diapasonStyle, c.diapason ? 3 : 0);
        // Offsets older than the current marker are rebuilt.
        LONG offsets = 0x1234;
        // The rebuilt value starts at 0x5600, gains 0x40 with a diapason style, and keeps the low
        // digit 4 of the stored 0x1234 if offsets were read. Marker -18 thus gives 0x5640 and -20
        // gives 0x5644, while -23 keeps 0x1234.
        if (c.marker > -23) offsets = 0x5600 + (c.diapason ? 0x40 : 0) + (c.offsetsRead ? 4 : 0);
        EXPECT_EQ(t.m_staffOffsets, offsets);
    }
}

// A new instrument (made by hand, by an import or as the default) breaks the
// staff lines behind its letters; a stored one keeps what it stored, and one
// stored before the setting existed keeps its letters drawn through.
TEST(TabInstrumentArchive, NewInstrumentsDrawLettersOpaqueStoredOnesKeepTheirSetting)
{
    EXPECT_EQ(CTabInstrument().m_drawOpaque, 1);
    ArchiveVersionScope scope(kProgramVersion);
    // A new instrument has 1, so only the stored 0 proves that loading overrides the default.
    for (WORD stored : {WORD{0}, WORD{1}}) {
        TabLayout layout;
        layout.opaque = stored;
        CTabInstrument t;
        LoadObject(t, layout.Build().b);
        EXPECT_EQ(t.m_drawOpaque, stored);
    }
    TabLayout old;
    // -17 is the first marker tested whose opaque word counts. The layout still carries a 1 here,
    // and it has to be ignored.
    old.marker = -16;
    CTabInstrument t;
    LoadObject(t, old.Build().b);
    EXPECT_EQ(t.m_drawOpaque, 0);
}

TEST(TabInstrumentArchive, RepairsOnLoading)
{
    {
        // An empty release string is taken as "6.35" from marker -12 on.
        ArchiveVersionScope scope(u"");
        TabLayout layout;
        layout.marker = -12;
        CTabInstrument t;
        // The records after the marker are then read in the 6.35 layout,
        // which these bytes are not; only the release string matters here.
        try {
            LoadObject(t, layout.Build().b);
        } catch (const CArchiveException&) {
        }
        // The release string belongs to the archive state and not to the instrument, so it can be
        // read even if loading threw halfway.
        EXPECT_EQ(GetArchiveVersion(), CString(u"6.35"));
    }
    ArchiveVersionScope scope(kProgramVersion);
    TabLayout layout;
    // Three values that loading replaces: a line spacing of 0 becomes 28, the face prefix TF_
    // becomes CV_, and a negative baroque option becomes 0.
    layout.lineSpacing = 0;
    layout.face = u"TF_Orlevant";
    layout.baroque = -4;
    CTabInstrument t;
    LoadObject(t, layout.Build().b);
    EXPECT_EQ(t.GetLineSpacing(), 28);
    EXPECT_EQ(t.m_tabFont.GetFaceName(), CString(u"CV_Orlevant"));
    EXPECT_EQ(t.m_baroqueOptions, 0);
}

TEST(TabInstrumentArchive, RefusesTooManyCourses)
{
    ArchiveVersionScope scope(kProgramVersion);
    Bytes b = TabLayout().Build();
    // The tuning's count follows the flag fields; find it by its stored bytes.
    nTuning six;
    six.Parse(u"GDAFCG");
    // The record embeds these same bytes, so searching for them finds the tuning without counting
    // the fields ahead of it. The count comes first, low byte first, so one changed byte turns 6
    // into 40.
    const auto tuning = StoreObject(six);
    auto it = std::search(b.b.begin(), b.b.end(), tuning.begin(), tuning.end());
    ASSERT_NE(it, b.b.end());
    *it = 40; // forty courses
    CTabInstrument t;
    EXPECT_THROW(LoadObject(t, b.b), CArchiveException);
}

} // namespace
