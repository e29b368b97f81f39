// Note lists and chord records: entry, removal, markings and copies.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Exercises note lists and chords built in memory, without an archive. Notes enter through
// SetNote, which takes pitch, course, staff step and a switch that selects the course or the staff
// step as the key; the same key decides what is replaced or removed. The later tests build on such
// lists: sorting, toggling markings packed into note fields, copying chords with their notes and
// events, and changing the bit fields in a chord's flags. Copy tests compare pointers as well as
// values, since a copied chord must refer to its own notes.
TEST(NoteList, EntryKeepsDescendingPitchAndOneNotePerCourse)
{
    nNoteArray notes;
    notes.SetNote(60, 2, 30, true);
    notes.SetNote(67, 0, 34, true);
    notes.SetNote(60, 3, 31, true); // equal code goes after the first 60
    notes.SetNote(55, 4, 28, true);
    ASSERT_EQ(notes.GetSize(), 4);
    EXPECT_EQ(notes[0]->pitch, 67);
    EXPECT_EQ(notes[1]->course, 2);
    EXPECT_EQ(notes[2]->course, 3);
    EXPECT_EQ(notes[3]->pitch, 55);

    // A second note on a course replaces the pitch and the ornament only.
    nNotes* n = notes.FindByCourse(2).first;
    n->ornament = 5;
    n->fingering = 0x31;
    n->links = 0x800;
    // Getting the same pointer back shows that the record is changed in place. 62 still lies
    // between 67 and 60, so the order holds without a move.
    EXPECT_EQ(notes.SetNote(62, 2, 30, true), n);
    EXPECT_EQ(n->pitch, 62);
    EXPECT_EQ(n->ornament, 0);
    EXPECT_EQ(n->fingering, 0x31);
    EXPECT_EQ(n->links, 0x800);
    EXPECT_EQ(notes.GetSize(), 4);

    // Pitch code 0 removes the note on that course and creates nothing.
    EXPECT_EQ(notes.SetNote(0, 4, 0, true), nullptr);
    EXPECT_EQ(notes.GetSize(), 3);
    // No note is on course 9, so there is nothing to remove and the list keeps its three notes.
    EXPECT_EQ(notes.SetNote(0, 9, 0, true), nullptr);
    EXPECT_EQ(notes.GetSize(), 3);
    // In pitch mode the staff step is the key.
    EXPECT_EQ(notes.SetNote(0, 0, 34, false), nullptr);
    // The note on course 0 was entered with staff step 34, which is how the call above found it.
    EXPECT_EQ(notes.FindByCourse(0).first, nullptr);
}

TEST(NoteList, RemovalSweepsInvalidEntries)
{
    nNoteArray notes;
    notes.SetNote(60, 1, 30, true);
    // Course 255 marks an invalid entry. Removing course 1 below sweeps this one out too, which
    // leaves one note of three.
    notes.SetNote(58, 255, 29, true);
    notes.SetNote(55, 3, 27, true);
    EXPECT_TRUE(notes.RemoveNote(1, true));
    ASSERT_EQ(notes.GetSize(), 1);
    EXPECT_EQ(notes[0]->course, 3);
    EXPECT_FALSE(notes.RemoveNote(7, true));
    EXPECT_EQ(notes.PitchOnCourse(3), 55);
    // A course without a note gives 0, the same code that SetNote takes as a removal.
    EXPECT_EQ(notes.PitchOnCourse(4), 0);
}

// Both sorts are stable, put empty places last (by course) or as the lowest
// pitch, and give the same order for short lists and for long ones.
TEST(NoteList, SortsAreStableAtEveryLength)
{
    struct Case {
        const char* what;
        int count; // notes (pitch, course) = (50 + i % 3, 5 - i % 4), every fifth place empty
    };
    const Case cases[] = {{"one", 1}, {"a chord", 6}, {"sixteen", 16}, {"long", 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Pass 0 sorts by rising pitch, 1 by falling pitch and 2 by course.
        for (int by = 0; by < 3; ++by) {
            nNoteArray notes;
            std::vector<const nNotes*> made;
            for (int i = 0; i < c.count; ++i) {
                nNotes* n = nullptr;
                // Places 4, 9, 14 and so on stay empty. Pitch repeats every 3 places and course
                // every 4, so places 0 and 12 both hold (50, 5); from sixteen places on, even the
                // course sort has full ties to keep in order.
                if (i % 5 != 4) {
                    n = new nNotes;
                    n->pitch = static_cast<BYTE>(50 + i % 3);
                    n->course = static_cast<BYTE>(5 - i % 4);
                }
                notes.Add(n);
                made.push_back(n);
            }
            std::vector<const nNotes*> want = made;
            // An empty place counts as -1, below any pitch, so it comes first in the rising sort
            // and last in the falling one.
            auto key = [](const nNotes* n) { return n ? n->pitch : -1; };
            if (by == 0) {
                std::stable_sort(want.begin(), want.end(), [&](auto* a, auto* b) { return key(a) < key(b); });
                notes.SortByPitch(true);
            } else if (by == 1) {
                // Compares with > instead of reversing the rising result, because reversing would
                // also turn round notes of equal pitch.
                std::stable_sort(want.begin(), want.end(), [&](auto* a, auto* b) { return key(a) > key(b); });
                notes.SortByPitch(false);
            } else {
                std::stable_sort(want.begin(), want.end(), [](const nNotes* a, const nNotes* b) {
                    // A note goes before an empty place and two empty places are equal. This also
                    // keeps the next line from reading through a null pointer.
                    if (!a || !b) return a && !b;
                    return a->course != b->course ? a->course < b->course : a->pitch < b->pitch;
                });
                notes.SortByCourse();
            }
            // Compares pointers, not values, so two equal notes that changed places fail the test.
            EXPECT_EQ(std::vector<const nNotes*>(notes.begin(), notes.end()), want) << "sort " << by;
        }
    }
}

TEST(NoteMarkings, TogglesSetAndClearTheirField)
{
    nNotes n;
    n.fingering = 0x30;
    n.ToggleMarking(8); // low nibble 1
    EXPECT_EQ(n.fingering, 0x31);
    n.ToggleMarking(8);
    EXPECT_EQ(n.fingering, 0x30);
    n.ToggleMarking(0); // high nibble 6
    // The high nibble is replaced, not ORed: 3 | 6 would give 7. The low nibble stays 0.
    EXPECT_EQ(n.fingering, 0x60);
    n.ToggleMarking(57); // high nibble 9
    EXPECT_EQ(n.fingering, 0x90);

    n.ornament = 193; // 65 with bit 7
    // Marking 25 matches ornament 65 whether or not bit 7 is set, and clearing it takes bit 7 away
    // too: 193 becomes 0, not 128.
    n.ToggleMarking(25);
    EXPECT_EQ(n.ornament, 0);
    n.ToggleMarking(55);
    EXPECT_EQ(n.ornament, 91);
    n.ToggleMarking(6); // does nothing
    n.ToggleMarking(99);
    EXPECT_EQ(n.ornament, 91);
    EXPECT_EQ(n.fingering, 0x90);
}

TEST(ChordRecord, CopyIsDeepAndRestartsItsGroupIndex)
{
    nChord c;
    c.rhythm = 0x13;
    c.flags = 0x100;
    c.groupIndex = 4;
    c.position = 96;
    c.text = CString("x");
    c.notes.SetNote(60, 1, 30, true);
    c.events.Add(new CMetaEvent(5, CString("cap"), 1, 2, 3));
    nChord copy(c);
    // The group index is the one field checked here that does not carry over.
    EXPECT_EQ(copy.groupIndex, 0);
    EXPECT_EQ(copy.rhythm, 0x13);
    EXPECT_EQ(copy.position, 96);
    EXPECT_EQ(copy.text, CString("x"));
    ASSERT_EQ(copy.notes.GetSize(), 1);
    EXPECT_NE(copy.notes[0], c.notes[0]);
    ASSERT_EQ(copy.events.GetSize(), 1);
    EXPECT_NE(copy.events[0], c.events[0]);
    EXPECT_EQ(copy.events[0]->value3, 3);

    // The cast picks the constructor that takes a pointer; given null, it makes an empty chord.
    // Highest and lowest pitch are then -1, not 0.
    nChord empty(static_cast<const nChord*>(nullptr));
    EXPECT_TRUE(empty.notes.IsEmpty());
    EXPECT_EQ(empty.HighestPitch(), -1);
    EXPECT_EQ(empty.LowestPitch(), -1);
    EXPECT_EQ(c.HighestPitch(), 60);
}

TEST(ChordRecord, CopyFollowsOnlyLinksToNotesTheChordStillHolds)
{
    // Tablature note deletion removes a note without its glyph-link event;
    // a later copy (an undo snapshot) must not read the deleted note.
    nChord c;
    nNotes* gone = c.notes.SetNote(60, 0, 30, true);
    nNotes* kept = c.notes.SetNote(55, 1, 28, true);
    auto* toGone = new CMetaEvent(MetaType::NoteGlyphLink, CString(), 30, 0, 0);
    auto* toKept = new CMetaEvent(MetaType::NoteGlyphLink, CString(), 28, 0, 0);
    toGone->linkedNote = gone;
    toKept->linkedNote = kept;
    c.events.Add(toGone);
    c.events.Add(toKept);
    // The event toGone keeps its old pointer after this. The copy must therefore look the pointer
    // up among the notes still held, and not read through it.
    ASSERT_TRUE(c.notes.RemoveNote(0, true));

    nChord copy(c);
    ASSERT_EQ(copy.events.GetSize(), 2);
    EXPECT_EQ(copy.events[0]->linkedNote, nullptr);
    ASSERT_EQ(copy.notes.GetSize(), 1);
    // The link is redirected to the copy's own note. That note is at index 0, since the removed
    // one no longer takes a place.
    EXPECT_EQ(copy.events[1]->linkedNote, copy.notes[0]);
}

TEST(ChordRecord, OnlyTheFirstActionEventIsExamined)
{
    nChord c;
    c.events.Add(new CMetaEvent(12, CString(), 0, 0, 4));
    c.events.Add(new CMetaEvent(12, CString(), 0, 0, 5));
    EXPECT_NE(c.FindActionEvent(4), nullptr);
    // An event with value 5 is present, but the search ends at the first type 12 event, which
    // holds 4.
    EXPECT_EQ(c.FindActionEvent(5), nullptr);
}

TEST(ChordRecord, ClearingAllEventsKeepsTheNotes)
{
    nChord c;
    c.notes.SetNote(60, 1, 30, true);
    c.events.Add(new CMetaEvent(0, CString("la"), 0, 0, 0));
    c.ApplyStaffOperation(StaffOperation::kRemoveMetaEvents);
    EXPECT_TRUE(c.events.IsEmpty());
    EXPECT_EQ(c.notes.GetSize(), 1);
    // Through a chord the cue commands change only its flags.
    c.notes[0]->options = 0x83;
    // Both bits are cue flags on the chord and must be cleared, while the note's own options stay
    // as set above.
    c.flags = 0x80 | 0x20;
    c.ApplyStaffOperation(StaffOperation::kRemoveVoicingCues);
    EXPECT_EQ(c.flags, 0);
    EXPECT_EQ(c.notes[0]->options, 0x83);
}

TEST(ChordRecord, FlagFieldSetters)
{
    nChord c;
    // The voice has four bits, 8 to 11: 0x1F is cut to 0xF and the fifth bit does not spill into
    // bit 12.
    c.SetVoice(0x1F);
    EXPECT_EQ(c.flags, 0x0F00);
    // 9 is 1001 in binary; its lowest bit lands on bit 12, the bit worth 8 is dropped, and the
    // voice below is untouched.
    c.SetStemField(9);
    EXPECT_EQ(c.flags, 0x1F00);
    // The magnitude sits in bits 3 to 5 and stops at 7. A step that would go beyond it returns 0
    // and changes nothing.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(c.StepSignedField(1), 1);
    EXPECT_EQ(c.StepSignedField(1), 0);
    EXPECT_EQ((c.flags >> 3) & 7, 7);
    // Seven steps lead from 7 to 0 and seven more to -7, so zero is passed once. Bit 6 then holds
    // the sign.
    for (int i = 0; i < 14; ++i) EXPECT_EQ(c.StepSignedField(-1), 1);
    EXPECT_EQ(c.StepSignedField(-1), 0);
    EXPECT_TRUE(c.flags & 0x40);

    nChord bar;
    bar.flags = 1;
    bar.SetBarType(1);
    EXPECT_EQ(bar.SubKind(), 1);
    // Type 9 ends up as sub-kind 2, so the argument is not always the stored sub-kind.
    bar.SetBarType(9);
    EXPECT_EQ(bar.SubKind(), 2);
    bar.SetBarType(36);
    // 36 * 16 + 13 is 589, or 0x24D. Type 40 below is not accepted and leaves this value standing.
    EXPECT_EQ(bar.flags, 36 * 16 + 13);
    EXPECT_TRUE(bar.IsRepeatBar());
    bar.SetBarType(40);
    EXPECT_EQ(bar.flags, 36 * 16 + 13);
}

} // namespace
