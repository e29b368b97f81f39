// Transposition, respelling on a tuning, course moves, chord building and
// voice assignment by pitch.
#include "TestSupport.h"

#include "model/chords/KeyAdapter.h"

#include <gtest/gtest.h>

namespace {

// The twelve major keys: count and side of the signature.
struct KeySig {
    int count;
    bool flats;
};
constexpr KeySig kTwelveKeys[] = {{0, false}, {1, false}, {2, false}, {3, false}, {4, false}, {5, false},
                                  {6, false}, {1, true},  {2, true},  {3, true},  {4, true},  {5, true}};

// The key's own step-to-pitch table read backwards, so that every scale
// note (E sharp in F sharp major, C flat in G flat major) keeps its step.
class ScaleSpelling : public nKeySpelling {
public:
    explicit ScaleSpelling(const CKey& key) : m_key(key) {}
    int PitchToStep(int pitch) const override
    {
        for (int s = pitch * 7 / 12 - 2; s <= pitch * 7 / 12 + 2; ++s)
            if (s >= 0 && m_key.StepToPitch(s) == pitch) return s;
        return m_key.PitchToStep(pitch);
    }
    int AlterationForDegree(int degree) const override { return m_key.GetKeyAccidental(degree); }

private:
    const CKey& m_key;
};

nNoteArray* ScaleNotes(nKeyAdapter& key, int fromStep, int steps)
{
    auto* notes = new nNoteArray;
    for (int s = fromStep; s < fromStep + steps; ++s) {
        auto* n = new nNotes;
        n->staffPitch = static_cast<BYTE>(s);
        n->pitch = static_cast<BYTE>(key.Key().StepToPitch(s));
        n->course = static_cast<BYTE>(s - fromStep);
        notes->Add(n);
    }
    return notes;
}

TEST(Transpose, AllTwelveKeysBySevenStepsRoundTripAndMatchAnOctave)
{
    for (const KeySig& k : kTwelveKeys) {
        CKey ckey(k.count, k.flats);
        nKeyAdapter adapter(ckey);
        ScaleSpelling key(ckey);
        std::unique_ptr<nNoteArray> diatonic(ScaleNotes(adapter, 28, 7));
        std::unique_ptr<nNoteArray> chromatic(ScaleNotes(adapter, 28, 7));
        std::unique_ptr<nNoteArray> original(ScaleNotes(adapter, 28, 7));
        diatonic->Transpose(7, key, true);
        chromatic->Transpose(12, key, false);
        for (int i = 0; i < 7; ++i) {
            SCOPED_TRACE(std::to_string(k.count) + (k.flats ? "b" : "#") + " step " + std::to_string(i));
            EXPECT_EQ(diatonic->GetAt(i)->pitch, original->GetAt(i)->pitch + 12);
            EXPECT_EQ(diatonic->GetAt(i)->staffPitch, original->GetAt(i)->staffPitch + 7);
            EXPECT_EQ(chromatic->GetAt(i)->pitch, diatonic->GetAt(i)->pitch);
            EXPECT_EQ(chromatic->GetAt(i)->staffPitch, diatonic->GetAt(i)->staffPitch);
        }
        diatonic->Transpose(-7, key, true);
        chromatic->Transpose(-12, key, false);
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(diatonic->GetAt(i)->pitch, original->GetAt(i)->pitch);
            EXPECT_EQ(diatonic->GetAt(i)->staffPitch, original->GetAt(i)->staffPitch);
            EXPECT_EQ(chromatic->GetAt(i)->pitch, original->GetAt(i)->pitch);
            EXPECT_EQ(chromatic->GetAt(i)->staffPitch, original->GetAt(i)->staffPitch);
        }
        // Through the key adapter the pitches agree as well.
        std::unique_ptr<nNoteArray> viaKey(ScaleNotes(adapter, 28, 7));
        viaKey->Transpose(7, adapter, true);
        for (int i = 0; i < 7; ++i) EXPECT_EQ(viaKey->GetAt(i)->pitch, original->GetAt(i)->pitch + 12);
    }
}

TEST(Transpose, DiatonicStepsFollowTheKey)
{
    CKey dMajor(2, false);
    nKeyAdapter key(dMajor);
    nNoteArray notes;
    // D (step 29: octave 4, degree 1) up two steps is F sharp.
    auto* n = new nNotes;
    n->staffPitch = 29;
    n->pitch = 50;
    notes.Add(n);
    notes.Transpose(2, key, true);
    EXPECT_EQ(n->staffPitch, 31);
    EXPECT_EQ(n->pitch, 54);
    // Chromatic moves take the key's spelling of the new pitch.
    notes.Transpose(1, key, false);
    EXPECT_EQ(n->pitch, 55);
    EXPECT_EQ(n->staffPitch, dMajor.PitchToStep(55));
}

// A six-course lute: course 0 highest. Tuning values + 23 are pitch codes.
TestTuning Lute()
{
    return TestTuning({44, 39, 35, 30, 25, 20});
}

TEST(Respell, AssignsCoursesFromPitchAndSeparatesSharedCourses)
{
    const TestTuning lute = Lute();
    nChord c;
    c.notes.SetNote(44 + 23 + 2, 5, 0, true); // fret 2 on course 0, entered anywhere
    c.notes.SetNote(44 + 23, 4, 0, true);     // the open course 0 as well
    nChordArray::RespellNotes(c, lute);
    ASSERT_EQ(c.notes.GetSize(), 2);
    EXPECT_EQ(c.notes[0]->course, 0);
    EXPECT_EQ(c.notes[0]->pitch, 69);
    EXPECT_EQ(c.notes[1]->course, 1); // moved below the upper note
    EXPECT_EQ(c.notes[1]->pitch, 67);

    nChord out;
    out.notes.SetNote(10, 0, 0, true); // below every course
    nChordArray::RespellNotes(out, lute);
    EXPECT_EQ(out.notes[0]->course, nNotes::kInvalidCourse);
}

TEST(Respell, TransposeRangeRespellsOnlyTheRange)
{
    const TestTuning lute = Lute();
    CKey c0;
    nKeyAdapter key(c0);
    nChordArray v;
    for (int i = 0; i < 3; ++i) {
        nChord* ch = new nChord;
        ch->notes.SetNote(60, 3, 35, true);
        v.Add(ch);
    }
    v.Add(MakeBar());
    v.TransposeRange(1, 10, key, 12, false, &lute);
    EXPECT_EQ(v[0]->notes[0]->pitch, 60);
    EXPECT_EQ(v[1]->notes[0]->pitch, 72);
    EXPECT_EQ(v[1]->notes[0]->course, lute.GetCourseForPitch(72 - 23, -1));
}

TEST(Courses, MirroringTwiceRestoresCoursesAndPitches)
{
    const TestTuning lute = Lute();
    nNoteArray notes;
    notes.SetNote(44 + 23 + 3, 0, 0, true);
    notes.SetNote(30 + 23 + 1, 3, 0, true);
    notes.SetNote(20 + 23, 5, 0, true);
    notes.ReverseCourses(lute);
    EXPECT_EQ(notes.FindByCourse(5).first->pitch, 20 + 23 + 3); // same fret on the mirrored course
    EXPECT_EQ(notes.FindByCourse(2).first->pitch, 35 + 23 + 1);
    notes.ReverseCourses(lute);
    EXPECT_EQ(notes.PitchOnCourse(0), 44 + 23 + 3);
    EXPECT_EQ(notes.PitchOnCourse(3), 30 + 23 + 1);
    EXPECT_EQ(notes.PitchOnCourse(5), 20 + 23);
}

TEST(Courses, MovingANoteOneCourseStopsAtTheInstrumentsLimits)
{
    const TestTuning lute = Lute();
    struct Case {
        int course, pitch, direction, result, courseAfter;
    } cases[] = {
        {0, 67, -1, 1, 1}, // open course 0 to fret 4 of course 1
        {5, 43, -1, 0, 5}, // no course after the last
        {6, 50, -1, 0, 6}, // course number equal to the count
        {1, 62, -1, 1, 2}, // 62 is fret 4 on course 2 (35 + 23)
        {1, 57, -1, 0, 1}, // 57 would be a negative fret on course 2
        {0, 67, 1, 0, 0},  // course 0 has nothing before it
        {1, 67, 1, 1, 0},  // fret 0 on course 0
        {1, 66, 1, 0, 1},  // below the open pitch of course 0
        {2, 0, -1, 0, 2},  // no note
        {2, 60, 0, 1, 2},  // other directions change nothing
    };
    for (const Case& c : cases) {
        nNotes n;
        n.course = static_cast<BYTE>(c.course);
        n.pitch = static_cast<BYTE>(c.pitch);
        EXPECT_EQ(MoveNoteOneCourse(n, c.direction, lute), c.result) << c.course << " " << c.pitch;
        EXPECT_EQ(n.course, c.courseAfter) << c.course << " " << c.pitch;
        EXPECT_EQ(n.pitch, c.pitch);
    }
}

TEST(Courses, RemoveCoursesFromAndCourseRange)
{
    nNoteArray notes;
    for (int c : {4, 1, 7, 2}) notes.SetNote(60 + c, c, 0, true);
    EXPECT_EQ(notes.GetCourseRange(), std::make_pair(1, 7));
    notes.RemoveCoursesFrom(4);
    EXPECT_EQ(notes.GetCourseRange(), std::make_pair(1, 2));
    nNoteArray none;
    EXPECT_EQ(none.GetCourseRange(), std::make_pair(0, 0));
}

TEST(BuildFromBass, VoicesChordsAndReportsMissingBasses)
{
    // A sixth course tuned to 20: (20 - 10) mod 12 = 10 is its pitch class.
    const TestTuning lute({44, 39, 35, 30, 25, 20}, 6, 5);
    nChord c;
    ASSERT_EQ(c.BuildFromBass(lute, 10, false, 0), 1);
    ASSERT_FALSE(c.notes.IsEmpty());
    // The bass is the open sixth course; every note is a chord tone of it.
    EXPECT_EQ(c.notes.PitchOnCourse(5), 20 + 23);
    const int major[] = {0, 4, 7};
    for (const nNotes* n : c.notes.items()) {
        const int interval = ((n->pitch - 43) % 12 + 12) % 12;
        EXPECT_TRUE(std::find(std::begin(major), std::end(major), interval) != std::end(major))
            << "course " << int(n->course) << " pitch " << int(n->pitch);
        EXPECT_GE(n->pitch, lute.OpenPitch(n->course) + 23);
        EXPECT_LT(n->pitch, lute.OpenPitch(n->course) + 23 + 12);
    }

    const TestTuning noBass({44, 39}, 2, -1);
    nChord d;
    CString message;
    EXPECT_EQ(d.BuildFromBass(noBass, 0, false, 0, &message), 0);
    EXPECT_EQ(message, CString("Cannot find bass..."));
    const TestTuning farBass({44, 39}, 2, 9);
    EXPECT_EQ(d.BuildFromBass(farBass, 0, false, 0, &message), 0);
    EXPECT_EQ(message, CString("Bass string out of instrument's range"));
}

TEST(BuildFromBass, MajorSeventhVariant)
{
    // Courses a fourth apart so that every interval is reached.
    const TestTuning wide({60, 55, 50, 45, 40, 35, 30, 25}, 8, 7);
    nChord c;
    ASSERT_EQ(c.BuildFromBass(wide, 3, false, 5), 1);
    const int root = c.notes.PitchOnCourse(7);
    bool seventh = false;
    for (const nNotes* n : c.notes.items()) seventh |= ((n->pitch - root) % 12 == 11);
    EXPECT_TRUE(seventh);
}

TEST(VoiceAssignment, SplitPointSixtyPutsTheTopNoteAbove)
{
    nChordArray v;
    nChord* c = new nChord;
    c->rhythm = 3;
    c->notes.SetNote(70, 1, 40, true);
    c->notes.SetNote(64, 2, 37, true);
    c->notes.SetNote(57, 3, 33, true);
    v.Add(c);
    v.RebuildTiming(4, 4);
    v.AssignVoicesByPitch(60, 0, 4);
    EXPECT_FALSE(c->notes.FindByCourse(1).first->options & 0x80);
    EXPECT_TRUE(c->notes.FindByCourse(2).first->options & 0x80);
    EXPECT_TRUE(c->notes.FindByCourse(3).first->options & 0x80);
}

TEST(VoiceAssignment, VoicingCuesFromTheFlagGroup)
{
    struct Case {
        int eighths;
        int cue;
        bool dotted;
    } cases[] = {{1, 0, false}, {2, 1, false}, {4, 1, true}, {6, 2, false}, {16, 0, false}};
    for (const Case& k : cases) {
        nChordArray v;
        nChord* lead = new nChord;
        lead->rhythm = 3;
        lead->notes.SetNote(72, 0, 42, true);
        lead->notes.SetNote(50, 4, 29, true);
        v.Add(lead);
        for (int i = 0; i < k.eighths; ++i) {
            nChord* e = new nChord;
            e->rhythm = 4;
            e->notes.SetNote(74 + (i % 3), 0, 43, true);
            e->groupIndex = 1;
            v.Add(e);
        }
        v.AssignVoicesByPitch(60, 0, 4);
        // Keep the grouping the test set up (the voice was not retimed).
        const nNotes* low = lead->notes.FindByCourse(4).first;
        ASSERT_TRUE(low->options & 0x80);
        EXPECT_EQ(low->options & 3, (k.cue & 3)) << k.eighths;
        EXPECT_EQ((low->options & 4) != 0, k.dotted) << k.eighths;
    }
}

TEST(StaffPitches, VoiceUpdateClearsTheSignShownFlagButTheNoteListKeepsIt)
{
    CKey c0;
    nKeyAdapter key(c0);
    nChordArray v;
    nChord* c = MakeChord(3, {61});
    c->notes[0]->extra = 0x20 | 0x04;
    v.Add(c);
    c->notes.UpdateStaffPitches(key);
    EXPECT_EQ(c->notes[0]->extra, 0x24);
    EXPECT_EQ(c->notes[0]->staffPitch, c0.PitchToStep(61));
    v.UpdateStaffPitches(key);
    EXPECT_EQ(c->notes[0]->extra, 0x04);
}

TEST(Accidentals, OnlyTheFirstOfAPitchClassInABarKeepsItsSign)
{
    CKey c0;
    nKeyAdapter key(c0);
    nChordArray v;
    for (int i = 0; i < 3; ++i) v.Add(MakeChord(3, {66}));
    v.Add(MakeBar());
    v.Add(MakeChord(3, {66}));
    for (nChord* c : v.items())
        for (nNotes* n : c->notes.items()) n->staffPitch = static_cast<BYTE>(c0.PitchToStep(66));
    EXPECT_EQ(v.FormatAccidentals(key), 4);
    EXPECT_EQ(v[0]->notes[0]->extra & 0x20, 0);
    EXPECT_EQ(v[1]->notes[0]->extra & 0x20, 0x20);
    EXPECT_EQ(v[2]->notes[0]->extra & 0x20, 0x20);
    EXPECT_EQ(v[4]->notes[0]->extra & 0x20, 0); // a new bar shows it again
}

TEST(Octaves, ShiftOctaveBeyondMovesNotesPastTheLimit)
{
    nChordArray v;
    v.Add(MakeChord(3, {40, 70}));
    EXPECT_EQ(v.ShiftOctaveBeyond(50, true), 1);
    EXPECT_EQ(v[0]->notes.FindByCourse(0).first->pitch, 52);
    EXPECT_EQ(v.ShiftOctaveBeyond(60, false), 1);
    EXPECT_EQ(v[0]->notes.FindByCourse(1).first->pitch, 58);
    EXPECT_EQ(v[0]->notes.FindByCourse(1).first->staffPitch, 28);
}

} // namespace
