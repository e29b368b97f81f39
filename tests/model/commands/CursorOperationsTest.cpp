/*
 * Runs the cursor and note commands on small voices written as text and reads the outcome back as
 * text. A test builds a LuteSection, sets the cursor to a slot and a line, calls a command, then
 * checks the return value, the cursor, note fields or the voice. Frets in the text are distances
 * from the open course, so a move between courses shows as a new course and fret for one pitch.
 * Callbacks set through SetCursorEditHooks live outside the section, so a test that installs them
 * must take them out again.
 */
#include "model/commands/CursorOperations.h"
#include "PartFixture.h"
#include "framework/core/Exceptions.h"

#include <gtest/gtest.h>

namespace {

using namespace partfixture;

// Forwards the search includes the cursor's own slot, so starting on the bar line at 5 stays at 5.
// Backwards it leaves that slot out and lands one before the bar line found: from 4 the bar line
// at 2 gives 1. With none found the cursor ends at -1, before the first slot.
TEST(CursorByBar, Scenarios)
{
    struct Case {
        const char* voice;
        int from;
        bool backwards;
        int to;
    } cases[] = {
        {"0/0:3 0/0:3 | 0/0:3 0/0:3 | 0/0:3", 4, true, 1},  // just before the previous bar line
        {"0/0:3 0/0:3 | 0/0:3 0/0:3 | 0/0:3", 4, false, 5}, // onto the next bar line
        {"0/0:3 0/0:3 | 0/0:3 0/0:3 | 0/0:3", 5, false, 5}, // already on one: stays
        {"0/0:3 0/0:3 | 0/0:3 0/0:3 | 0/0:3", 6, false, 6}, // no bar line after: the last index
        {"0/0:3 0/0:3 | 0/0:3 0/0:3 | 0/0:3", 2, true, -1}, // no bar line before it
        {"0/0:3 0/0:3 | 0/0:3", 1, true, -1},
        {"0/0:3 0/0:3 | 0/0:3", 0, true, -1},
        {"0/0:3 _ 0/0:3", 2, true, -1}, // empty slots are no bar lines
        {"0/0:3 0/0:3 | 0/0:3", 3, false, 3},
        {"0/0:3 0/0:3 | 0/0:3", 4, true, 3}, // past the end: one back
        {"0/0:3 0/0:3 | 0/0:3", 4, false, 3},
        {"", 0, false, -1},
        {"0/0:3 | 0/0:3", -1, false, 1},
        {"0/0:3 | 0/0:3", -1, true, -1}, // already before the first slot
        {"", -1, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.voice) + " from " + std::to_string(c.from) + (c.backwards ? " back" : " on"));
        LuteSection s(c.voice);
        s.Cursor(c.from, 3);
        MoveCursorByBar(s.Part(), c.backwards);
        EXPECT_EQ(s.Staff().m_cursor.x, c.to);
        EXPECT_EQ(s.Staff().m_cursor.y, 3);
    }
}

TEST(CursorToNoteChord, SkipsRestsBarLinesEventsAndGaps)
{
    // The notes sit in slots 0, 5 and 6; slots 1 to 4 hold a rest, a bar line, an event and a gap,
    // so the first step jumps from 0 to 5.
    LuteSection s("0/0:3 r:3 | S _ 1/2:3 0/0:3");
    s.Cursor(0, 0);
    EXPECT_EQ(MoveCursorToNextNoteChord(s.Part()), 1);
    EXPECT_EQ(s.Staff().m_cursor.x, 5);
    EXPECT_EQ(MoveCursorToNextNoteChord(s.Part()), 1);
    EXPECT_EQ(s.Staff().m_cursor.x, 6);
    // Past the last chord nothing with notes follows.
    EXPECT_EQ(MoveCursorToNextNoteChord(s.Part()), 0);
    // A search that finds nothing still moves the cursor, to 7, one past the last of the seven
    // slots, and a repeated call leaves it there.
    EXPECT_EQ(s.Staff().m_cursor.x, 7);
    EXPECT_EQ(MoveCursorToNextNoteChord(s.Part()), 0);
    EXPECT_EQ(s.Staff().m_cursor.x, 7);
}

TEST(CursorToNoteChord, StopsAtTheColumnCount)
{
    LuteSection s("0/0:3 r:3 r:3 0/0:3");
    // The chord in slot 3 lies beyond the column count, so the scan ends at 2 and reports 0
    // although the voice has more notes.
    s.Staff().m_columnCount = 2;
    s.Cursor(0, 0);
    EXPECT_EQ(MoveCursorToNextNoteChord(s.Part()), 0);
    EXPECT_EQ(s.Staff().m_cursor.x, 2);
}

TEST(LocateNote, TablatureAndStaffNotation)
{
    LuteSection s("0/2+1/0:3 r:3");
    EXPECT_EQ(LocateChord(s.Part(), 0, 1, false)->course, 1);
    EXPECT_EQ(LocateChord(s.Part(), 0, 2, false), nullptr);
    EXPECT_EQ(LocateChord(s.Part(), 1, 0, false), nullptr);
    EXPECT_EQ(LocateChord(s.Part(), 2, 0, false), nullptr);
    EXPECT_EQ(LocateChord(s.Part(), -1, 0, false), nullptr);
    s.Cursor(0, 0);
    EXPECT_EQ(LocateCursorChord(s.Part())->course, 0);
    EXPECT_EQ(GetCursorPosition(s.Part()), std::make_pair(0, 0));

    // Italian tablature maps the line to the course from the other side.
    s.Definition().m_tab.GetTuning().SetCourseCount(6);
    s.Definition().m_tab.m_style = CTabInstrument::styleItalian;
    EXPECT_EQ(LocateChord(s.Part(), 0, 4, true)->course, 1);
    EXPECT_EQ(LocateChord(s.Part(), 0, 4, false), nullptr);

    // On staff notation the note whose step is under the cursor line.
    LuteSection n("", false);
    n.Staff().m_clef = CClef::clefG;
    auto* chord = new nChord;
    chord->notes.SetNote(74, 0, 43, false); // D5, line 2
    chord->notes.SetNote(71, 0, 41, false); // B4, line 4
    n.Part().m_voice1.Add(chord);
    n.Cursor(0, 4);
    ASSERT_NE(LocateCursorChord(n.Part()), nullptr);
    EXPECT_EQ(LocateCursorChord(n.Part())->pitch, 71);
    n.Cursor(0, 3);
    EXPECT_EQ(LocateCursorChord(n.Part()), nullptr);
}

TEST(NoteSign, PaletteCommands)
{
    LuteSection s("0/2:3");
    s.Cursor(0, 0);
    // A reference to the stored note, so the commands' changes are visible here, while the copy
    // below keeps the starting values.
    nNotes& note = *s.Part().m_voice1.GetAt(0)->notes.GetAt(0);
    const nNotes before = note;
    // These three signs report 1 because a note is under the cursor, yet they leave its fingering,
    // ornament and options alone.
    EXPECT_EQ(ApplyNoteSignAtCursor(s.Part(), 60), 1);
    EXPECT_EQ(ApplyNoteSignAtCursor(s.Part(), 59), 1);
    EXPECT_EQ(ApplyNoteSignAtCursor(s.Part(), 99), 1);
    EXPECT_EQ(note.fingering, before.fingering);
    EXPECT_EQ(note.ornament, before.ornament);
    EXPECT_EQ(note.options, before.options);

    // A marking toggles on and off again.
    EXPECT_EQ(ApplyNoteSignAtCursor(s.Part(), 1), 1);
    const bool changed = note.fingering != before.fingering || note.ornament != before.ornament ||
                         note.options != before.options || note.links != before.links || note.extra != before.extra;
    EXPECT_TRUE(changed);
    ApplyNoteSignAtCursor(s.Part(), 1);
    EXPECT_EQ(note.fingering, before.fingering);

    // Without a note on the line even sign 60, which changes nothing, reports 0.
    s.Cursor(0, 3);
    EXPECT_EQ(ApplyNoteSignAtCursor(s.Part(), 1), 0);
    EXPECT_EQ(ApplyNoteSignAtCursor(s.Part(), 60), 0);
}

TEST(NoteSign, ActionEventAndGlyphGoToTheirEditors)
{
    LuteSection s("1/3:3");
    s.Cursor(0, 1);
    int fret = -1;
    bool tab = false;
    int glyphs = 0;
    // The hooks are given in order: the fret editor, the glyph editor and the beep. The 7 is an
    // arbitrary value that must come back as the result of the command, and adding the course,
    // here 1, shows that the glyph hook ran once with the right note.
    SetCursorEditHooks({[&](nChord&, int f, bool t) {
                            fret = f, tab = t;
                            return 7;
                        },
                        [&](nChord&, nNotes& n, bool) { glyphs += n.course; }, nullptr});
    EXPECT_EQ(ApplyNoteSignAtCursor(s.Part(), 6), 7);
    EXPECT_EQ(fret, 3);
    EXPECT_TRUE(tab);
    EXPECT_EQ(ApplyNoteSignAtCursor(s.Part(), 61), 1);
    EXPECT_EQ(glyphs, 1);
    // The lambdas capture locals by reference, so they must be gone before this test returns. With
    // no hook installed, sign 6 then gives 0.
    SetCursorEditHooks({});
    EXPECT_EQ(ApplyNoteSignAtCursor(s.Part(), 6), 0);
}

// A move keeps the pitch and recomputes the fret. 1/7 is 62 + 7 = 69, which on course 0 (open 67)
// is fret 2; 1/2 is 64, below 67, and stays put. Notes are then reordered by course, and two may
// end up sharing one, as in 0/0+0/2.
TEST(CourseMove, Scenarios)
{
    struct Case {
        const char* before;
        int line;
        int command;
        // 1 means that a note was found under the cursor, even if it could not move; 0 means that
        // there was none.
        int result;
        const char* after;
    } cases[] = {
        // '+' (43) towards course 0: the G course reaches E4 only below fret 0.
        {"1/2:3", 1, 43, 1, "1/2:3"},
        {"1/7:3", 1, 43, 1, "0/2:3"},
        // Any other command away from course 0, if the next course reaches it.
        {"0/2:3", 0, 45, 1, "1/7:3"},
        {"2/0:3", 2, 45, 1, "3/4:3"},
        // One pass of neighbour exchanges puts the notes in course order.
        {"2/0+1/0+0/3:3", 0, 45, 1, "1/0+1/8+2/0:3"},
        {"1/5+0/5+2/3:3", 0, 45, 1, "1/5+1/10+2/3:3"},
        {"0/0+1/7:3", 1, 43, 1, "0/0+0/2:3"},
        {"0/0:3", 3, 43, 0, "0/0:3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        LuteSection s(c.before);
        s.Cursor(0, c.line);
        EXPECT_EQ(ShiftNoteAtCursor(s.Part(), c.command), c.result);
        EXPECT_EQ(s.Voice(), c.after);
    }
}

TEST(CourseMove, LastCourseAndRefusalBeep)
{
    // Course 9 is the last one: there is no course 10 to move to.
    LuteSection s("9/4:3");
    s.Cursor(0, 9);
    int beeps = 0;
    SetCursorEditHooks({nullptr, nullptr, [&] { ++beeps; }});
    EXPECT_EQ(ShiftNoteAtCursor(s.Part(), 45), 1);
    EXPECT_EQ(s.Voice(), "9/4:3");
    EXPECT_EQ(beeps, 1);
    SetCursorEditHooks({});

    LuteSection n("", false);
    EXPECT_EQ(ShiftNoteAtCursor(n.Part(), 43), 0);
}

TEST(VoiceSwitch, NeedsAChordAtTheSamePosition)
{
    LuteSection s("0/2+1/0:3 2/2:3");
    s.SetVoice("r:3", 2);
    // The text parser sets no positions, so they are assigned here. Chords are paired by position
    // and not by slot: slot 1 of the first voice matches slot 0 of the second at 192, while
    // position 0 has no partner.
    s.Part().m_voice1.GetAt(0)->position = 0;
    s.Part().m_voice1.GetAt(1)->position = 192;
    s.Part().m_voice2.GetAt(0)->position = 192;

    s.Cursor(0, 1);
    EXPECT_EQ(SwitchNoteToOtherVoice(s.Part()), 0);
    EXPECT_EQ(s.Voice(1), "0/2+1/0:3 2/2:3");
    EXPECT_EQ(s.Voice(2), "r:3");

    // The chord that loses its last note stays in the voice as a rest, which keeps its slot and
    // rhythm.
    s.Cursor(1, 2);
    EXPECT_EQ(SwitchNoteToOtherVoice(s.Part()), 1);
    EXPECT_EQ(s.Voice(2), "2/2:3");
    EXPECT_EQ(s.Voice(1), "0/2+1/0:3 r:3");

    s.Cursor(0, 4);
    EXPECT_EQ(SwitchNoteToOtherVoice(s.Part()), 0);
    s.Cursor(6, 0);
    EXPECT_EQ(SwitchNoteToOtherVoice(s.Part()), 0);
}

TEST(Bourdon, Scenarios)
{
    struct Case {
        const char* name;
        const char* before;
        char fret;
        // Added to the six line courses: offset 2 gives course 8. Offset 8 instead deletes the
        // diapason and keeps the chord's old rhythm, whatever is passed.
        int offset;
        // Replaces the value but keeps the dot bit, 8: a chord with 11 (8 + 3) given 4 ends with
        // 12.
        WORD rhythm;
        bool clear;
        const char* after; // nullptr: no chord returned
    } cases[] = {
        {"first diapason, fret a", "", 'a', 0, 3, false, "6/0:3"},
        {"i is fret 8", "", 'i', 0, 3, false, "6/8:3"},
        {"j is fret 8 as well", "", 'j', 1, 3, false, "7/8:3"},
        {"k is fret 9", "", 'k', 0, 3, false, "6/9:3"},
        {"z is fret 24", "", 'z', 0, 3, false, "6/24:3"},
        {"digits", "", '3', 2, 3, false, "8/3:3"},
        {"the old diapason goes, the line notes stay", "0/2+7/0:4", 'a', 3, 3, false, "0/2+9/0:3"},
        {"the dot stays", "0/2:11", 'a', 0, 4, false, "0/2+6/0:12"},
        {"clear removes every note", "0/2+1/0:3", 'b', 0, 3, true, "6/1:3"},
        {"delete bourdon keeps the line notes", "0/2+1/0+7/0+8/2:3", 'a', 8, 4, false, "0/2+1/0:3"},
        {"delete bourdon with clear", "0/2+7/0:3", 'a', 8, 4, true, "r:3"},
        // Nothing is removed for a symbol that is no fret.
        {"no fret", "0/2+7/0:3", '#', 0, 4, false, nullptr},
        {"capital", "0/2+7/0:3", 'A', 0, 4, false, nullptr},
        // The lute has four diapasons: offset 4 names a course it lacks.
        {"course beyond the instrument", "0/2+7/0:3", 'a', 4, 4, false, nullptr},
        {"offset out of range", "0/2+7/0:3", 'a', 9, 4, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LuteSection s(c.before);
        s.Cursor(0, 0);
        nChord* chord = SetBourdonAtCursor(s.Part(), c.fret, c.offset, c.rhythm, c.clear);
        if (!c.after) {
            EXPECT_EQ(chord, nullptr);
            // A refusal must come before the removal of the old diapason, so 7/0 and rhythm 3 are
            // both still there.
            EXPECT_EQ(s.Voice(), c.before);
            continue;
        }
        ASSERT_NE(chord, nullptr);
        EXPECT_EQ(chord, s.Part().m_voice1.GetAt(0));
        EXPECT_EQ(s.Voice(), c.after);
    }
}

TEST(Bourdon, PitchStepAndExtraFlags)
{
    LuteSection s("r:3");
    // A non-zero start value proves that the command clears the flags.
    s.Part().m_voice1.GetAt(0)->extraFlags = 0x55;
    s.Cursor(0, 0);
    nChord* chord = SetBourdonAtCursor(s.Part(), 'c', 0, 3, false);
    ASSERT_NE(chord, nullptr);
    const nNotes* n = chord->notes.GetAt(0);
    EXPECT_EQ(n->pitch, 41 + 2); // F2 course, fret 2
    EXPECT_EQ(n->staffPitch, s.Definition().m_key.PitchToStep(43));
    EXPECT_EQ(chord->extraFlags, 0);
}

// The chart of the definition: "A" with two notes, "B" with one.
void AddChart(CInstrumentDlg& d)
{
    for (char letter : {'A', 'B'}) {
        auto* c = new nChord;
        c->events.Add(new CMetaEvent(CAlfabeto::kLetterType, CString(), letter, 0, 0));
        c->text = letter == 'A' ? CString("G major") : CString("C major");
        // 67 and 62 are the open pitches of courses 0 and 1, so the chart chord reads 0/0+1/0. The
        // step stays 0 here and is worked out from the key on insertion.
        c->notes.SetNote(67, 0, 0, true);
        if (letter == 'A') c->notes.SetNote(62, 1, 0, true);
        c->rhythm = 2;
        d.m_tab.m_alfabeto.m_chords.Add(c);
    }
}

TEST(Alfabeto, InsertCopiesTheChartChordAtTheCursor)
{
    LuteSection s("0/0:3 1/1:3");
    AddChart(s.Definition());
    // The new chord takes slot 1 and pushes 1/1 to slot 2; the cursor stays on the inserted one.
    s.Cursor(1, 0);
    nChord* inserted = InsertAlfabetoChord(s.Part(), 'A', 4);
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(s.Voice(), "0/0:3 0/0+1/0:4 1/1:3");
    EXPECT_EQ(s.Part().m_voice1.GetAt(1), inserted);
    EXPECT_NE(inserted, s.Definition().m_tab.m_alfabeto.GetChord(0));
    EXPECT_EQ(inserted->notes.GetAt(0)->staffPitch, s.Definition().m_key.PitchToStep(67));
    EXPECT_EQ(inserted->notes.GetAt(1)->staffPitch, s.Definition().m_key.PitchToStep(62));
    EXPECT_EQ(s.Staff().m_cursor.x, 1);
    // The chart keeps its own chord unchanged.
    EXPECT_EQ(s.Definition().m_tab.m_alfabeto.GetChord(0)->rhythm, 2);
    EXPECT_EQ(s.Definition().m_tab.m_alfabeto.GetChord(0)->notes.GetAt(0)->staffPitch, 0);

    EXPECT_EQ(InsertAlfabetoChord(s.Part(), 'Q', 4), nullptr);
    EXPECT_EQ(s.Voice(), "0/0:3 0/0+1/0:4 1/1:3");

    // A cursor outside the voice is refused and the voice keeps its chords.
    for (int at : {-1, 4}) {
        // The voice has three chords by now, so 4 is beyond its end.
        s.Cursor(at, 0);
        EXPECT_THROW(InsertAlfabetoChord(s.Part(), 'A', 4), CInvalidArgException);
        EXPECT_EQ(s.Voice(), "0/0:3 0/0+1/0:4 1/1:3");
    }
}

TEST(Alfabeto, LetterEventReplacesTheOldOne)
{
    LuteSection s("0/0:3");
    AddChart(s.Definition());
    s.Cursor(0, 0);
    nChord* chord = s.Part().m_voice1.GetAt(0);
    chord->events.Add(new CMetaEvent(MetaType::AlfabetoChart, CString("old"), 5, 1, 1));
    chord->events.Add(new CMetaEvent(MetaType::Caption, CString("kept"), 0, 0, 0));
    // The letter is passed as an index from zero: 1 is 'B', whose chart text is "C major". The old
    // chart event goes and the caption stays, so the count remains two.
    EXPECT_EQ(SetAlfabetoLetter(s.Part(), 1), 1);
    ASSERT_EQ(chord->events.GetSize(), 2);
    const CMetaEvent* e = chord->events.FindType(MetaType::AlfabetoChart);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->text, CString("C major"));
    EXPECT_EQ(e->value1, 1);
    EXPECT_EQ(e->value2, 0);
    EXPECT_EQ(e->value3, 0);
    EXPECT_NE(chord->events.FindType(MetaType::Caption), nullptr);

    EXPECT_EQ(SetAlfabetoLetter(s.Part(), 7), 0); // no 'H' in the chart
    EXPECT_EQ(chord->events.FindType(MetaType::AlfabetoChart)->value1, 1);
    s.Cursor(3, 0);
    EXPECT_EQ(SetAlfabetoLetter(s.Part(), 0), 0);
}

// Adding one to the low three bits halves the length, so 51 (48 + 3) becomes 52 twice. A dotted 11
// (8 + 3) splits unevenly into 3 and 4, without the dot. At 7 there is no shorter value, and the
// chord is left as it was.
TEST(TiedSplit, Scenarios)
{
    struct Case {
        const char* name;
        const char* before;
        bool tie;
        int result;
        const char* after;
    } cases[] = {
        {"dotted quarter: quarter and eighth", "0/2:11", false, 1, "0/2:3 0/2:4"},
        {"quarter: two eighths", "0/2:3", false, 1, "0/2:4 0/2:4"},
        {"tuplet bits stay", "0/2:51", false, 1, "0/2:52 0/2:52"},
        {"dotted clears the bits above the low byte", "0/2:4107", false, 1, "0/2:3 0/2:4"},
        {"inserted right after the slot", "0/2:2 1/1:3", false, 1, "0/2:3 0/2:3 1/1:3"},
        {"rests split too", "r:2", true, 1, "r:3 r:3"},
        // The shortest value cannot be halved.
        {"shortest value", "0/2:7", false, 0, "0/2:7"},
        {"shortest value dotted", "0/2:15", false, 0, "0/2:15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LuteSection s(c.before);
        s.Cursor(0, 0);
        EXPECT_EQ(SplitChordIntoTiedNotes(s.Part(), c.tie), c.result);
        EXPECT_EQ(s.Voice(), c.after);
    }
}

TEST(TiedSplit, TieLinksOnlyTheCopy)
{
    LuteSection s("0/2+1/0:3");
    s.Cursor(0, 0);
    ASSERT_EQ(SplitChordIntoTiedNotes(s.Part(), true), 1);
    // The tie is stored on the second chord's notes, as bit 0x800; the first chord's notes carry
    // no mark.
    for (const nNotes* n : s.Part().m_voice1.GetAt(0)->notes) EXPECT_EQ(n->links, 0);
    for (const nNotes* n : s.Part().m_voice1.GetAt(1)->notes) EXPECT_EQ(n->links, 0x800);
    // The copy owns notes of its own.
    EXPECT_NE(s.Part().m_voice1.GetAt(0)->notes.GetAt(0), s.Part().m_voice1.GetAt(1)->notes.GetAt(0));
}

TEST(TiedSplit, RepeatCountBarIsExpandedAndNothingAtTheCursorGivesZero)
{
    LuteSection s("0/2:3");
    auto* bar = new nChord;
    bar->flags = 1 | (3 << 2) | 0x240; // bar line with a repeat count
    // The last value packs 3 into its low four bits and 4 into the next four. The bar line is
    // replaced by three rests of rhythm 3.
    bar->events.Add(new CMetaEvent(MetaType::RepeatCount, CString(), 0, 0, 3 | (4 << 4)));
    s.Part().m_voice1.Add(bar);
    s.Cursor(1, 0);
    EXPECT_EQ(SplitChordIntoTiedNotes(s.Part(), false), 1);
    EXPECT_EQ(s.Voice(), "0/2:3 r:3 r:3 r:3");

    s.Cursor(9, 0);
    EXPECT_EQ(SplitChordIntoTiedNotes(s.Part(), false), 0);
    s.SetVoice("0/2:3 _");
    s.Cursor(1, 0);
    EXPECT_EQ(SplitChordIntoTiedNotes(s.Part(), false), 0);
    EXPECT_EQ(s.Voice(), "0/2:3 _");
}

} // namespace
