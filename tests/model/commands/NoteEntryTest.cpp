/*
 * Types keys and pitches into small voices and deletes notes and chords again, comparing the voice
 * text, the returned chord or the note fields. InputKey reads the cursor line as a course on
 * tablature and as a staff step in notation, where clef, key and transposition decide the pitch.
 * The tests set those on the section first, since entry reads them when the key arrives. Null from
 * an entry call means that no note was entered or changed.
 */
#include "model/commands/NoteEntry.h"
#include "PartFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace partfixture;

struct EntryCase {
    const char* name;
    const char* before;
    // The slot in the voice and the tablature line, both from zero; in these cases the line number
    // is also the course.
    int index, line;
    char16_t key;
    WORD rhythm;
    bool replace;
    const char* after;
    bool changed; // a chord is returned
};

// Letters count from a = 0 and skip j, so k is fret 9. The new rhythm replaces the value but keeps
// the dot bit: 11 with 4 gives 12. Minus at fret 0 changes nothing and still returns the chord,
// because a note was found; plus over an empty line returns null.
TEST(TypedEntry, TablatureScenarios)
{
    const EntryCase cases[] = {
        {"fret letter on an empty voice", "", 0, 0, u'c', 3, false, "0/2:3", true},
        {"second note joins the chord", "0/2:3", 0, 1, u'a', 3, false, "0/2+1/0:3", true},
        {"same course replaces its fret", "0/2:3", 0, 0, u'e', 3, false, "0/4:3", true},
        {"replace switch clears the chord", "0/2+1/0:3", 0, 2, u'b', 4, true, "2/1:4", true},
        {"the dot of the old rhythm stays", "0/2:11", 0, 0, u'd', 4, false, "0/3:12", true},
        {"digits are frets", "r:3", 0, 3, u'7', 3, false, "3/7:3", true},
        {"tablature letters skip j", "", 0, 0, u'k', 3, false, "0/9:3", true},
        {"a bare bar line becomes a chord", "!", 0, 0, u'a', 3, false, "0/0:3", true},
        {"cursor past the voice pads it", "0/0:3", 2, 0, u'a', 3, false, "0/0:3 _ 0/0:3", true},
        {"other characters are ignored", "0/2:3", 0, 0, u'#', 3, false, "0/2:3", false},
        {"capitals are ignored", "0/2:3", 0, 0, u'A', 3, false, "0/2:3", false},
        {"plus raises the note under the cursor", "0/2+1/0:3", 0, 0, u'+', 3, false, "0/3+1/0:3", true},
        {"minus lowers it", "0/2:3", 0, 0, u'-', 3, false, "0/1:3", true},
        {"minus stops at the open course", "1/0:3", 0, 1, u'-', 3, false, "1/0:3", true},
        {"plus without a note under the cursor gives none", "0/2:3", 0, 4, u'+', 3, false, "0/2:3", false},
        {"plus outside the voice gives none", "0/2:3", 3, 0, u'+', 3, false, "0/2:3", false},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        LuteSection s(c.before);
        s.Cursor(c.index, c.line);
        nChord* result = InputKey(s.Part(), c.key, c.rhythm, c.replace);
        EXPECT_EQ(result != nullptr, c.changed);
        // The returned chord is the one stored at the cursor slot, also when the voice was padded
        // up to it.
        if (result) EXPECT_EQ(result, s.Part().m_voice1.GetAt(c.index));
        EXPECT_EQ(s.Voice(), c.after);
    }
}

TEST(TypedEntry, SpecialEventIsRefusedWithAMessage)
{
    // Installs itself as the prompt for the length of this scope, so it must exist before the key
    // is typed.
    RecordingPrompt prompt;
    LuteSection s("0/0:3 S");
    s.Cursor(1, 0);
    EXPECT_EQ(InputKey(s.Part(), u'a', 3, false), nullptr);
    EXPECT_EQ(s.Voice(), "0/0:3 S");
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0], "Cannot input notes in special event");
}

TEST(TypedEntry, ItalianTablatureCountsLinesFromTheOtherSide)
{
    LuteSection s;
    TuneLute(s.Definition(), 6);
    s.Definition().m_tab.GetTuning().SetCourseCount(6);
    s.Definition().m_tab.m_style = CTabInstrument::styleItalian;
    s.Cursor(0, 0);
    ASSERT_NE(InputKey(s.Part(), u'1', 3, false), nullptr);
    EXPECT_EQ(s.Voice(), "5/1:3");
}

TEST(TypedEntry, ColumnCountGrowsWhenTheCursorStandsOnIt)
{
    LuteSection s("0/0:3");
    // The cursor at 1 equals this count, so entry raises it to 2. The later entry in slot 0 lies
    // inside the count and leaves it.
    s.Staff().m_columnCount = 1;
    s.Cursor(1, 0);
    InputKey(s.Part(), u'a', 3, false);
    EXPECT_EQ(s.Staff().m_columnCount, 2);
    s.Cursor(0, 1);
    InputKey(s.Part(), u'a', 3, false);
    EXPECT_EQ(s.Staff().m_columnCount, 2);
}

TEST(TypedEntry, BadCurrentStaffRaises)
{
    LuteSection s;
    // The section has a single staff, so index 3 names none.
    s.Part().m_currentStaff = 3;
    EXPECT_THROW(InputKey(s.Part(), u'a', 3, false), CInvalidArgException);
}

// Staff notation with a treble clef: line 0 is the top line (F5), each line
// below it one step lower.
struct NotationCase {
    const char* name;
    int line;
    char16_t key;
    // The number of signs in the key; the flag below chooses flats over sharps, so 1 is G major or
    // F major.
    int accidentals;
    bool flats;
    // Subtracted from the sounding pitch as a signed byte: D5 is 74, 2 gives 72, and 0xFE counts
    // as -2 and gives 76.
    int transposition;
    int pitch;   // MIDI pitch entered
    int options; // a written sign against the key's spelling sets bit 2
};

// A4 raised by a semitone and B4 lowered by one both sound 70, but C major spells that pitch as B
// flat, so the A sharp alone sets the option bit. In F major the plain key on B already gives 70
// without it.
TEST(StaffEntry, PitchOfTheCursorStep)
{
    const NotationCase cases[] = {
        {"top line in C", 0, u'a', 0, false, 0, 77, 0},
        {"top line in G takes the key's sharp", 0, u'a', 1, false, 0, 78, 0},
        {"x enters the natural in a key with sharps", 0, u'x', 1, false, 0, 77, 0},
        {"x still follows the transposition", 0, u'x', 1, false, 2, 75, 0},
        {"s raises by a semitone", 4, u's', 0, false, 0, 72, 0},
        {"d raises by a semitone", 4, u'd', 0, false, 0, 72, 0},
        {"b lowers by a semitone", 4, u'b', 0, false, 0, 70, 0},
        {"f lowers by a semitone", 4, u'f', 0, false, 0, 70, 0},
        {"A sharp where C major spells B flat", 5, u's', 0, false, 0, 70, 0x04},
        {"B flat in F major", 4, u'a', 1, true, 0, 70, 0},
        {"transposition is taken off", 2, u'a', 0, false, 2, 72, 0},
        {"negative transposition in the low byte", 2, u'a', 0, false, 0xFE, 76, 0},
    };
    for (const NotationCase& c : cases) {
        SCOPED_TRACE(c.name);
        LuteSection s("", false);
        s.Staff().m_clef = CClef::clefG;
        s.Definition().m_key.Set(c.accidentals, c.flats);
        s.Definition().m_key.m_transposition = c.transposition;
        s.Cursor(0, c.line);
        nChord* chord = EnterNoteAtStaffCursor(s.Part(), c.key, 3, false);
        ASSERT_NE(chord, nullptr);
        ASSERT_EQ(chord->notes.GetSize(), 1);
        const nNotes* n = chord->notes.GetAt(0);
        EXPECT_EQ(n->pitch, c.pitch);
        EXPECT_EQ(n->options, c.options);
        // The note keeps the step it was written on, and a playable course.
        EXPECT_EQ(n->staffPitch, 6 * 7 + 3 - c.line);
        EXPECT_GE(n->pitch - OpenPitch(s.Definition(), n->course), 0);
    }
}

TEST(StaffEntry, ClefChangeBeforeTheCursorRules)
{
    LuteSection s("", false);
    s.Staff().m_clef = CClef::clefG;
    auto* change = new nChord;
    change->flags = 1 | (2 << 2); // bar line carrying a clef change
    change->events.Add(new CMetaEvent(MetaType::ClefChange, CString(), CClef::clefF | 0x30, 0, 0));
    s.Part().m_voice1.Add(change);
    // The cursor stands after the change in slot 0, so that clef applies and not the staff's own
    // treble clef, which would give 77 on this line.
    s.Cursor(1, 0);
    nChord* chord = InputKey(s.Part(), u'a', 3, false);
    ASSERT_NE(chord, nullptr);
    EXPECT_EQ(chord->notes.GetAt(0)->pitch, 57); // A3, top line of the bass clef
    EXPECT_EQ(chord->notes.GetAt(0)->course, 2); // open A course
}

TEST(StaffEntry, PitchOutsideTheInstrumentGivesNone)
{
    LuteSection s("", false);
    s.Staff().m_clef = CClef::clefF;
    // The top line is A3, 57; fourteen steps are two octaves, which gives 33, below the last
    // course's open 36.
    s.Cursor(0, 14); // far below the lowest course
    EXPECT_EQ(InputKey(s.Part(), u'a', 3, false), nullptr);
    // The chord for the slot has been created even though no note went into it.
    EXPECT_TRUE(s.Part().m_voice1.GetAt(0)->notes.IsEmpty());
}

TEST(StaffEntry, PlusAndMinusOnlyMoveTablatureFrets)
{
    LuteSection s("0/2:3", false);
    s.Cursor(0, 0);
    EXPECT_EQ(InputKey(s.Part(), u'+', 3, false), nullptr);
    EXPECT_EQ(InputKey(s.Part(), u'-', 3, false), nullptr);
    EXPECT_EQ(s.Voice(), "0/2:3");
}

TEST(PitchEntry, FirstPlayableCourseAndRhythmReplaced)
{
    LuteSection s("r:11");
    s.Cursor(0, 0);
    // Course 0 is open at 67, too high for 64, so course 1 takes it at fret 2. Unlike a typed key,
    // this entry drops the dot: 11 becomes 4, not 12.
    nChord* chord = InputNoteByPitch(s.Part(), 64, 4);
    ASSERT_NE(chord, nullptr);
    EXPECT_EQ(s.Voice(), "1/2:4");
    EXPECT_EQ(InputNoteByPitch(s.Part(), 20, 4), nullptr);
    EXPECT_EQ(InputNoteByPitch(s.Part(), 200, 4), nullptr);
    EXPECT_EQ(s.Voice(), "1/2:4");
}

TEST(NoteAtCursor, FindAndDeleteOnTablature)
{
    LuteSection s("0/2+1/0+3/3:3");
    s.Cursor(0, 1);
    nNotes* n = FindNoteAtCursor(s.Part());
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->course, 1);
    EXPECT_EQ(DeleteNoteAtCursor(s.Part()), 1);
    EXPECT_EQ(s.Voice(), "0/2+3/3:3");
    // The cursor has not moved and its line is now empty, so a second delete finds nothing.
    EXPECT_EQ(DeleteNoteAtCursor(s.Part()), 0);
    s.Cursor(5, 0);
    EXPECT_EQ(FindNoteAtCursor(s.Part()), nullptr);
    EXPECT_EQ(DeleteNoteAtCursor(s.Part()), 0);
}

TEST(NoteAtCursor, DeleteOnTablatureRemovesTheLinkedEvents)
{
    LuteSection s("0/2+1/0:3");
    nChord* chord = s.Part().m_voice1.GetAt(0);
    nNotes* doomed = chord->FindNoteOnCourse(1);
    ASSERT_NE(doomed, nullptr);
    // A glyph linked to the note on course 1, another to the one on course 0.
    auto* linked = new CMetaEvent(MetaType::NoteGlyphLink, CString(), doomed->staffPitch, 0, 0);
    // The pointer ties the event to its note. An event left behind would refer to a note that is
    // no longer in the chord.
    linked->linkedNote = doomed;
    chord->events.Add(linked);
    auto* kept = new CMetaEvent(MetaType::NoteGlyphLink, CString(), chord->FindNoteOnCourse(0)->staffPitch, 0, 0);
    kept->linkedNote = chord->FindNoteOnCourse(0);
    chord->events.Add(kept);
    s.Cursor(0, 1);
    EXPECT_EQ(DeleteNoteAtCursor(s.Part()), 1);
    ASSERT_EQ(chord->events.GetSize(), 1);
    EXPECT_EQ(chord->events.GetAt(0), kept);
    // A copy of the chord, as an undo snapshot makes, follows only live links.
    nChord copy(*chord);
    EXPECT_EQ(copy.events.GetSize(), 1);
}

TEST(NoteAtCursor, DeleteOnStaffRemovesTheLinkedEvents)
{
    LuteSection s("", false);
    s.Staff().m_clef = CClef::clefG;
    s.Cursor(0, 2); // D5
    nChord* chord = InputKey(s.Part(), u'a', 3, false);
    s.Cursor(0, 4); // B4
    InputKey(s.Part(), u'a', 3, false);
    ASSERT_EQ(chord->notes.GetSize(), 2);
    // Grace notes belong to the note whose step is in the high word.
    chord->events.Add(new CMetaEvent(MetaType::GraceNotes, CString(), 43 << 16, 0, 0));
    chord->events.Add(new CMetaEvent(MetaType::GraceNotes, CString(), 41 << 16, 0, 0));
    // Deleting D5, step 43, must take the event with 43 in its high word and leave the one for
    // step 41; these events carry no note pointer.
    s.Cursor(0, 2);
    ASSERT_NE(FindNoteAtCursor(s.Part()), nullptr);
    EXPECT_EQ(FindNoteAtCursor(s.Part())->pitch, 74);
    EXPECT_EQ(DeleteNoteAtCursor(s.Part()), 1);
    ASSERT_EQ(chord->notes.GetSize(), 1);
    EXPECT_EQ(chord->notes.GetAt(0)->pitch, 71);
    ASSERT_EQ(chord->events.GetSize(), 1);
    EXPECT_EQ(chord->events.GetAt(0)->value1, 41 << 16);
    s.Cursor(0, 3);
    EXPECT_EQ(DeleteNoteAtCursor(s.Part()), 0);
}

TEST(ChordAtCursor, DeleteScenarios)
{
    struct Case {
        // At -1 the command reports 1 yet removes nothing, while 3, one past the last slot,
        // reports 0.
        int cursor;
        int result;
        const char* after;
    } cases[] = {
        {1, 1, "0/0:3 |"},       {0, 1, "1/1:3 |"},       {-1, 1, "0/0:3 1/1:3 |"},
        {3, 0, "0/0:3 1/1:3 |"}, {7, 0, "0/0:3 1/1:3 |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursor);
        LuteSection s("0/0:3 1/1:3 |");
        s.Cursor(c.cursor, 0);
        EXPECT_EQ(DeleteChordAtCursor(s.Part()), c.result);
        EXPECT_EQ(s.Voice(), c.after);
    }
}

TEST(ChordAtCursor, WorksOnTheActiveVoice)
{
    LuteSection s("0/0:3");
    s.SetVoice("1/1:3 2/2:3", 2);
    // The active voice counts from zero, so 1 selects the second voice, which the fixture calls 2.
    s.Part().m_activeVoice = 1;
    s.Cursor(0, 0);
    EXPECT_EQ(DeleteChordAtCursor(s.Part()), 1);
    EXPECT_EQ(s.Voice(1), "0/0:3");
    EXPECT_EQ(s.Voice(2), "2/2:3");
}

} // namespace
