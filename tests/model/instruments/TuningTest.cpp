/*
 * Checks how a tuning is parsed from text, set from pitch lists or single courses, and stored in
 * an archive. Parsing gives each letter the octave that suits its place in the tuning, and +1 or
 * -1 shifts that one course by an octave. Courses hold an open value 23 below the MIDI number, and
 * the table ends at sixteen: extra letters and pitches are dropped, while an archive that claims
 * more is refused. The last test reads tablature letters and digits against such a tuning.
 */
#include "model/instruments/Tuning.h"
#include "model/instruments/InstrumentMessages.h"

#include "ArchiveBytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Collects the user messages of one test.
struct MessageCapture {
    std::vector<std::string> messages;
    InstrumentMessageHandler previous;
    MessageCapture()
    {
        // The handler keeps a pointer to this object, so a capture must stay where it was created
        // until its destructor runs.
        previous = SetInstrumentMessageHandler([this](const CString& t) { messages.push_back(t.ToUtf8()); });
    }
    // Putting the earlier handler back keeps later messages from reaching a destroyed object.
    ~MessageCapture() { SetInstrumentMessageHandler(previous); }
};

// One entry per course, so comparing the result with a list checks the number of courses too.
std::vector<int> MidiOf(const nTuning& t)
{
    std::vector<int> midi;
    for (int c = 0; c < t.GetCourseCount(); ++c) midi.push_back(t.GetOpenMidi(c));
    return midi;
}

TEST(TuningParse, SevenCourseLuteInG)
{
    nTuning t;
    ASSERT_TRUE(t.Parse(u"GDAFCGF"));
    EXPECT_EQ(t.GetCourseCount(), 7);
    EXPECT_EQ(t.GetLineCourses(), 6);
    const int pitches[] = {44, 39, 34, 30, 25, 20, 18};
    // The octave is the MIDI number divided by 12, where MIDI is the open value plus 23: 44 + 23 =
    // 67, octave 5.
    const int octaves[] = {5, 5, 4, 4, 4, 3, 3};
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(t.GetOpenPitch(c), pitches[c]) << "course " << c;
        EXPECT_EQ(t.GetCourse(c).octave, octaves[c]) << "course " << c;
        EXPECT_EQ(t.GetCourse(c).accidental, 'n');
    }
    EXPECT_EQ(MidiOf(t), (std::vector<int>{67, 62, 57, 53, 48, 43, 41}));
    EXPECT_EQ(t.Format(), CString(u"GDAFCGF"));
    EXPECT_EQ(t.GetCourseText(0), CString(u"G5(67)"));
}

// Real tunings, first course first, with the pitches players know them by.
TEST(TuningParse, RealTunings)
{
    struct Case {
        const char16_t* text;
        std::vector<int> midi;
        const char16_t* formatted;
    };
    // An octave mark moves its own course only: G+1 is 67 + 12 = 79 while the D after it stays at
    // 62. Format() leaves the marks out, so "F#-1" returns as "F#" and parsing that again would
    // give 66, not 54. In "bb" the first letter is the note and the second the flat.
    const Case cases[] = {
        {u"GDAFCGFEDCBAG", {67, 62, 57, 53, 48, 43, 41, 40, 38, 36, 35, 33, 31}, u"GDAFCGFEDCBAG"},
        {u"AEBGDAGFEDCBA", {69, 64, 59, 55, 50, 45, 43, 41, 40, 38, 36, 35, 33}, u"AEBGDAGFEDCBA"},
        {u"DAECGDCBAGFEDC", {62, 57, 52, 48, 43, 38, 36, 35, 33, 31, 29, 28, 26, 24}, u"DAECGDCBAGFEDC"},
        {u"EBGDAE", {64, 59, 55, 50, 45, 40}, u"EBGDAE"},       // guitar
        {u"DAECGDC", {62, 57, 52, 48, 43, 38, 36}, u"DAECGDC"}, // viola da gamba
        {u"e b g d a e", {64, 59, 55, 50, 45, 40}, u"EBGDAE"},  // blanks and lower case
        {u"F#-1", {54}, u"F#"},
        {u"Bb", {70}, u"Bb"},
        {u"bb", {70}, u"Bb"},
        {u"G+1D", {79, 62}, u"GD"},
        {u"Eb C#", {63, 61}, u"EbC#"},
        {u"xyz,G 7 D", {67, 62}, u"GD"},        // letters beyond h and stray digits skipped
        {u"GD\nAF", {67, 62}, u"GD"},           // a line feed ends the text
        {u"                     GDA", {}, u""}, // 21 blanks use up the text
    };
    for (const Case& c : cases) {
        nTuning t;
        t.Parse(c.text);
        EXPECT_EQ(MidiOf(t), c.midi) << CString(c.text).ToUtf8();
        EXPECT_EQ(t.Format(), CString(c.formatted)) << CString(c.text).ToUtf8();
        // A tuning with fewer than six courses must not claim six staff lines.
        EXPECT_LE(t.GetLineCourses(), t.GetCourseCount());
    }
}

TEST(TuningParse, MarksAndCodes)
{
    nTuning t;
    t.Parse(u"F#-1");
    ASSERT_EQ(t.GetCourseCount(), 1);
    EXPECT_EQ(t.GetCourse(0).accidental, '#');
    // Letters count from A = 0, so F is 5. The accidental and the octave mark are added as
    // separate bits.
    EXPECT_EQ(t.GetCodes()[0], 5 | nTuning::kCodeSharp | 32 | nTuning::kCodeOctaveDown);
    // A 0 follows the last code and ends the list.
    EXPECT_EQ(t.GetCodes()[1], 0);
    EXPECT_EQ(t.GetCourseText(0), CString(u"F4#(54)"));
}

TEST(TuningParse, MoreLettersThanCoursesAreDropped)
{
    nTuning t;
    t.Parse(u"GDAFCGFEDCBAGFEDCBAGF"); // 21 letters
    EXPECT_EQ(t.GetCourseCount(), nTuning::kMaxCourses);
    // The code table needs one place more than there are courses, so that the closing 0 fits even
    // when all sixteen are used.
    EXPECT_EQ(t.GetCodes()[nTuning::kMaxCourses], 0);
    EXPECT_EQ(t.Format(), CString(u"GDAFCGFEDCBAGFED"));
    EXPECT_TRUE(t.GetCourseText(16).IsEmpty());
}

TEST(TuningParse, PitchOutOfRangeIsReported)
{
    MessageCapture capture;
    nTuning t;
    // The fourteenth course's reference is the lowest C; an octave below wraps.
    EXPECT_FALSE(t.Parse(u"GDAFCGFEDCBAGC-1"));
    // Parse() returns false but keeps every course, including the one out of range.
    ASSERT_EQ(t.GetCourseCount(), 14);
    // The reference C is MIDI 24, open value 1. An octave lower is 1 - 12 = -11, which wraps to
    // 245 in a byte.
    EXPECT_GT(t.GetOpenPitch(13), 128);
    EXPECT_EQ(t.GetCodes()[13] & nTuning::kCodeOctaveDown, 0);
    EXPECT_EQ(capture.messages, std::vector<std::string>{"Error processing tuning"});
}

TEST(TuningCourses, SetFromPitchesRunsFromTheLastCourse)
{
    nTuning t;
    // The list holds MIDI numbers from the last course to the first, so 45 at its end becomes the
    // first course.
    const int list[] = {40, 45};
    t.SetFromPitches(2, list);
    EXPECT_EQ(t.GetCourseCount(), 2);
    EXPECT_EQ(t.GetLineCourses(), 2);
    EXPECT_EQ(t.GetOpenMidi(0), 45);
    EXPECT_EQ(t.GetOpenMidi(1), 40);
    EXPECT_EQ(t.GetCourse(0).letter, 'A');
    EXPECT_EQ(t.GetCourse(0).octave, 3);

    // An importer's list longer than the table keeps the sixteen highest courses.
    std::vector<int> many;
    // The values run from 30 to 49. Filling starts from the end of the list, so 49 is the first
    // course, 34 the sixteenth, and 30 to 33 are lost.
    for (int i = 0; i < 20; ++i) many.push_back(30 + i);
    t.SetFromPitches(20, many.data());
    EXPECT_EQ(t.GetCourseCount(), 16);
    EXPECT_EQ(t.GetOpenMidi(0), 49);
    EXPECT_EQ(t.GetOpenMidi(15), 34);
}

TEST(TuningCourses, SetCourseAppendsAndCountCoursesStopsAtAGap)
{
    nTuning t;
    // Setting the course just past the end extends the tuning by one. The accidental follows from
    // the pitch: 66 is spelled F sharp and 70 B flat.
    t.SetCourse(0, 66);
    t.SetCourse(1, 70);
    EXPECT_EQ(t.GetCourseCount(), 2);
    EXPECT_EQ(t.GetCourse(0).accidental, '#');
    EXPECT_EQ(t.GetCourse(1).accidental, 'b');
    t.SetCourse(16, 60); // outside the table: ignored
    t.SetCourse(-1, 60);
    EXPECT_EQ(t.GetCourseCount(), 2);

    nTuning g;
    g.Parse(u"GDAFCGF");
    // A letter of 0 marks an empty course. Counting stops there even though four valid courses
    // follow.
    g.CourseAt(2).letter = 0;
    EXPECT_EQ(g.CountCourses(), 2);
}

TEST(TuningArchive, OneEntryPerCourse)
{
    nTuning t;
    t.Parse(u"GD");
    const std::vector<BYTE> expected =
        Bytes().i32(2).i32(2).u8('G').u8(5).u8('n').u8(44).u8('D').u8(5).u8('n').u8(39).b;
    EXPECT_EQ(StoreObject(t), expected);

    // A blank accidental reads as natural; the text is not parsed again.
    nTuning loaded;
    // E in octave 4 would be open value 29. The stored 30 disagrees on purpose, and reading it
    // back shows that the pitch is taken as stored and not worked out from the letter.
    const std::vector<BYTE> in = Bytes().i32(1).i32(1).u8('E').u8(4).u8(' ').u8(30).b;
    EXPECT_EQ(LoadObject(loaded, in), 0u);
    EXPECT_EQ(loaded.GetCourseCount(), 1);
    EXPECT_EQ(loaded.GetCourse(0).accidental, 'n');
    EXPECT_EQ(loaded.GetOpenPitch(0), 30);
}

TEST(TuningArchive, RefusesCountsBeyondTheTable)
{
    struct Case {
        long long count, lines;
    };
    for (const Case c : {Case{17, 6}, Case{-1, 0}, Case{100000, 6}, Case{6, 17}, Case{6, -3}}) {
        Bytes b;
        b.i32(c.count).i32(c.lines);
        // Enough bytes for seventeen courses follow, so a count of 17 fails on the limit and not
        // because the data runs out.
        for (int i = 0; i < 17 * 4; ++i) b.u8('A');
        nTuning t;
        EXPECT_THROW(LoadObject(t, b.b), CArchiveException) << c.count << " " << c.lines;
    }
    // Sixteen courses, the most a tuning holds, are read.
    Bytes b;
    b.i32(16).i32(6);
    for (int i = 0; i < 16; ++i) b.u8('C').u8(3).u8('n').u8(1 + i);
    nTuning t;
    EXPECT_EQ(LoadObject(t, b.b), 0u);
    EXPECT_EQ(t.GetOpenPitch(15), 16);
    // A short file ends in the archive exception too.
    b.b.resize(b.b.size() - 2);
    EXPECT_THROW(LoadObject(t, b.b), CArchiveException);
}

} // namespace

TEST(TabLetterToPitch, LettersAndDigitsOnACourse)
{
    nTuning tuning;
    // Only the count and the open values are set, which is all the conversion needs. The '7' on
    // the second course is 39 + 23 + 7 = 69.
    tuning.SetCourseCount(2);
    tuning.CourseAt(0).pitch = 44; // MIDI 67, G
    tuning.CourseAt(1).pitch = 39;
    struct Case {
        char16_t sign;
        int course, pitch;
    } cases[] = {
        {u'a', 0, 67},     {u'i', 0, 75}, {u'j', 0, 75}, // 'i' and 'j' are both fret 8
        {u'k', 0, 76},     {u'z', 0, 91},                // 'z' is fret 24
        {u'7', 1, 62 + 7}, {u'0', 1, 62}, {u'A', 0, -1}, {u'-', 0, -1}, {u'{', 0, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(TabLetterToPitch(c.sign, c.course, tuning), c.pitch) << char(c.sign);
}
