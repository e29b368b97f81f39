/*
 * Checks the editing operations of a section on small scores written as text. Build turns one
 * string per system into the first voice of a part, and a second list of strings into the second
 * voice. A test then runs an operation on the section and reads back the systems, their parts,
 * staves and voices, and the instrument definitions the parts point to. Settings are kept twice,
 * in the definition and in the staves of each system, so many tests check both places. The Chords,
 * Layout and Text helpers turn voices back into strings for comparison.
 */
#include "support/ScoreBuilder.h"

#include <gtest/gtest.h>

namespace {

using namespace scorebuild;

TEST(TemplateSection, EmptyCopyWithFreshHeadings)
{
    CSystemArray templ;
    Build(templ, {"a |", "b |"});
    templ.GetDefinition(0)->SetName("Lute");
    templ.m_stavesPerPage = 5;
    templ.m_leftOffset = 7;
    // The pair is set to 6 because the systems are expected to hold 4: the two values show which
    // object received the template's setting.
    templ.m_layoutPair[0] = 6;
    templ.m_key.Set(2, false);
    templ.m_key.m_unarchived[1] = 9;
    templ.m_commentsBlock.m_text = "notes";

    CSystemArray s(&templ);
    EXPECT_EQ(s.m_titleBlock.m_text, "Section title");
    EXPECT_EQ(s.m_authorBlock.m_text, "Section author");
    EXPECT_TRUE(s.m_commentsBlock.m_text.IsEmpty());
    EXPECT_TRUE(s.m_endTextBlock.m_text.IsEmpty());
    ASSERT_EQ(s.m_definitions.GetSize(), 1);
    // The definition must be an object of its own with the same name, and the parts of the new
    // systems must point to it rather than to the template's.
    EXPECT_NE(s.GetDefinition(0), templ.GetDefinition(0));
    EXPECT_EQ(s.GetDefinition(0)->GetName(), "Lute");
    EXPECT_EQ(s.GetSize(), 8); // as many systems as a new section's staves per page
    for (CStaveArray* system : s) {
        ASSERT_EQ(system->GetSize(), 1);
        EXPECT_EQ(system->GetAt(0)->m_definition, s.GetDefinition(0));
        EXPECT_TRUE(system->GetAt(0)->m_voice1.IsEmpty());
        EXPECT_EQ(system->m_layoutPair[0], 4); // made before the template's pair is taken
    }
    EXPECT_EQ(s.m_layoutPair[0], 6);
    EXPECT_EQ(s.m_stavesPerPage, 5);
    EXPECT_EQ(s.m_leftOffset, 7);
    // The count and the kind of accidentals come over from the template, but the 9 written into
    // m_unarchived must not.
    EXPECT_EQ(s.m_key.m_count, 2);
    EXPECT_EQ(s.m_key.m_flats, 0);
    EXPECT_EQ(s.m_key.m_unarchived[1], 0);
}

TEST(StaffSettings, CopiedToEverySystem)
{
    CSystemArray s;
    Build(s, {"a |", "b |", "c |"});
    CInstrumentDlg* d = s.GetDefinition(0);
    // The middle system is made current, so a change that reached just the current system, or just
    // those from it onwards, would fail the loops over all three.
    s.m_currentSystem = 1;
    auto staffOf = [&](int i) -> CClef& { return *s.GetAt(i)->GetAt(0)->GetAt(0); };
    const LONG before = staffOf(1).m_tablature;

    s.ToggleNotationMode();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(staffOf(i).m_tablature, before ? 0 : 1) << i;
    EXPECT_EQ(d->GetStaff(0)->m_tablature, before ? 0 : 1);
    s.ToggleNotationMode();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(staffOf(i).m_tablature, before) << i;

    s.SetClefOfCurrentStave(2);
    // The clef is checked after this second call too, so setting the option must not undo the clef
    // set just before.
    s.SetStaffOptionInAllSystems(1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(staffOf(i).m_clef, 2);
        EXPECT_EQ(staffOf(i).m_voicesShown, 1);
    }
    EXPECT_EQ(d->GetStaff(0)->m_clef, 2);
    EXPECT_EQ(d->GetStaff(0)->m_voicesShown, 1);
}

TEST(StaffSettings, SpacingBelowStaysWhatTheArchiveKeeps)
{
    CSystemArray s;
    Build(s, {"a |", "b |"});
    CInstrumentDlg* d = s.GetDefinition(0);
    // The spacing is put straight into the definition, here at the bottom of its range. Lowering
    // it must then change nothing.
    d->GetStaff(0)->m_spacingBelow = 0;
    s.ChangeSpacingBelowStaff(false);
    EXPECT_EQ(d->GetStaff(0)->m_spacingBelow, 0); // not -1, which would be stored as 15 and read as 1
    s.ChangeSpacingBelowStaff(true);
    EXPECT_EQ(d->GetStaff(0)->m_spacingBelow, 1);
    EXPECT_EQ(d->m_closeSystems, 1);
    // The step from 0 to 1 made on the definition has to arrive in the staff of the second system
    // as well.
    EXPECT_EQ(s.GetAt(1)->GetAt(0)->GetAt(0)->m_spacingBelow, 1);
    // 14 is the top of the range: one more would give 15, the value that is read back as 1, so the
    // raise is refused.
    d->GetStaff(0)->m_spacingBelow = 14;
    s.ChangeSpacingBelowStaff(true);
    EXPECT_EQ(d->GetStaff(0)->m_spacingBelow, 14);
}

TEST(StaveCommand, OffbeatFingeringDots)
{
    // marked holds the expected low four bits of the fingering of the first note in each of the
    // three chords. In the second row the shorter a moves b and c off the beat, so they get 1
    // while a stays 0.
    struct Case {
        const char* voice;
        int marked[3];
    } cases[] = {
        {"a b c |", {0, 0, 0}},
        {"a.e b c |", {0, 1, 1}},
    };
    for (const Case& c : cases) {
        CSystemArray s;
        s.m_metreNumerator = 3;
        Build(s, {c.voice});
        s.ApplyStaffOperation(StaffOperation::kAddOffbeatDots);
        const nChordArray& v = s.GetAt(0)->GetAt(0)->m_voice1;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(v.GetAt(i)->notes.GetAt(0)->fingering & 15, c.marked[i]) << c.voice << i;
        s.ApplyStaffOperation(StaffOperation::kAddOffbeatDots); // a second time takes the dots off again
        for (int i = 0; i < 3; ++i) EXPECT_EQ(v.GetAt(i)->notes.GetAt(0)->fingering & 15, 0) << c.voice << i;
    }
}

TEST(TransposedKey, RespeltForTheTransposition)
{
    // count is the number of accidentals, a nonzero flats makes them flats, and transposition is
    // in semitones. The rows can be checked on the circle of fifths, where a semitone up is seven
    // steps to the sharp side: 2 sharps up 3 gives 2 + 21 = 23, which is -1 modulo 12, one flat.
    // Where six comes out it is spelt in sharps, and a transposed key that ends on C is expected
    // with flats set to 1.
    struct Case {
        int count, flats, transposition, outCount, outFlats;
    } cases[] = {
        {2, 0, 3, 1, 1},  // D major up a minor third: F major
        {2, 0, 0, 2, 0},  // no transposition: the key as it is
        {0, 0, 2, 2, 0},  // C to D
        {1, 1, -5, 0, 1}, // F down a fourth: C
        {3, 1, 12, 3, 1}, // an octave changes nothing
        {5, 1, 2, 3, 1},  // D flat up a tone: E flat
        {6, 1, 1, 1, 0},  // G flat up a semitone: G
        {0, 0, 1, 5, 1},  // C up a semitone: D flat, five flats
        {4, 0, 2, 6, 0},  // E up a tone: F sharp, six sharps
        {7, 0, -1, 0, 1}, // C sharp down a semitone: C
        {7, 1, 1, 0, 1},  // C flat up a semitone: C
    };
    for (const Case& c : cases) {
        CKey key(c.count, c.flats != 0);
        key.m_transposition = c.transposition;
        // A nonzero value here shows that the working key starts with this entry cleared instead
        // of copying it from the definition's key.
        key.m_unarchived[1] = 5;
        const CKey working = CSystemArray::TransposedKey(key);
        EXPECT_EQ(working.m_count, c.outCount) << c.count << " " << c.transposition;
        EXPECT_EQ(working.m_flats, c.outFlats) << c.count << " " << c.transposition;
        EXPECT_EQ(working.m_unarchived[1], 0);
        EXPECT_EQ(key.m_count, c.count); // the definition's own key is left alone
    }
}

TEST(InsertEvent, IntoEveryVoiceLongEnough)
{
    CSystemArray s;
    Build(s, {"a b c |"}, {"x |"});
    // Voice 1 has four slots counting its bar line and voice 2 has two, so position 2 exists in
    // voice 1 alone. The last argument picks the kind of event: true gives flags 386, false gives
    // 178.
    EXPECT_EQ(s.InsertEventInAllParts(0, 2, true), 1);
    const CInstrument& part = *s.GetAt(0)->GetAt(0);
    EXPECT_EQ(part.m_voice1.GetAt(2)->flags, 386);
    EXPECT_EQ(part.m_voice2.GetSize(), 2); // too short for position 2
    // Position 1 lies inside both voices, so both grow. The result is still 1, so it reports that
    // something was inserted, not in how many voices.
    EXPECT_EQ(s.InsertEventInAllParts(0, 1, false), 1);
    EXPECT_EQ(part.m_voice2.GetAt(1)->flags, 178);
    EXPECT_EQ(s.InsertEventInAllParts(0, 10, false), 0);
    // The first event went in at 2 and the insertion at 1 pushed it to 3. Position 10 is beyond
    // both voices and left them alone.
    EXPECT_EQ(part.m_voice1.GetAt(3)->flags, 386);
}

TEST(InsertChordsAtCaret, ReplacesAsManySlotsAsTheListHeld)
{
    CSystemArray s;
    Build(s, {"a b c d |"});
    nChordArray chords; // owns what it holds, as a copied selection does
    Fill(s, chords, "x | y");
    // The list now holds x, the break, the bar line and y. Those four slots set how much of the
    // voice is replaced: b, c, d and the bar line go, and a stays.
    chords.InsertAt(1, new nChord(s.m_systemBreak)); // a break of its own, not the section's
    EXPECT_EQ(s.InsertChordsAtCaret(chords, {}, 1), 1);
    // The list gives up its chords to the voice, so it must end up empty or the same chords would
    // have two owners.
    EXPECT_TRUE(chords.IsEmpty());
    // Four slots on entry (the bar line and the break among them) give way to
    // what the steps left: the two chords.
    EXPECT_EQ(Chords(s, 1), " a x y");
    // Code can recognise a section's break by its address, so a continuation bar found in a voice
    // has to be the shared m_systemBreak object and not a copy of it.
    for (const CStaveArray* system : s)
        for (const nChord* c : system->GetAt(0)->m_voice1)
            if (c && c->IsContinuationBar()) EXPECT_EQ(c, &s.m_systemBreak);

    // A step that cannot be done leaves the voice as it was.
    CSystemArray t;
    Build(t, {"a b c d |"});
    nChordArray longer;
    Fill(t, longer, "x y");
    EXPECT_EQ(t.InsertChordsAtCaret(longer, {{11, 7}}, 1), 0);
    EXPECT_EQ(Layout(t), "a b c d |");
    longer.RemoveAll();

    CSystemArray none;
    // With no system left there is no voice to insert into. This is reported by an exception, even
    // for an empty list, and not by a result of 0.
    none.RemoveAll();
    nChordArray empty;
    EXPECT_THROW(none.InsertChordsAtCaret(empty, {}, 0), CInvalidArgException);
}

TEST(PasteInstrumentData, PastesCopiesSoTheBufferCanBePastedAgain)
{
    CSystemArray s;
    Build(s, {"a b |"});
    CInstrumentDlg buffer;
    buffer.m_voice1.SetOwning(true); // the buffer owns what it holds
    Fill(s, buffer.m_voice1, "x y |");
    s.PasteInstrumentData(buffer);
    // The cursor goes back to the front so that the second paste lands before the first one,
    // giving x y x y a b.
    s.GetAt(0)->GetAt(0)->GetCurrentStave()->m_cursor.x = 0;
    s.PasteInstrumentData(buffer);
    EXPECT_EQ(Chords(s, 1), " x y x y a b");
    // No chord in the voice may be one of the buffer's own. The buffer deletes what it owns, so a
    // shared pointer would be left dangling in the voice.
    for (const nChord* c : s.GetAt(0)->GetAt(0)->m_voice1) EXPECT_EQ(buffer.m_voice1.Find(c), -1);
}

TEST(PlayPosition, FromTheCursorInTheCurrentSystem)
{
    CSystemArray s;
    Build(s, {"a b |", "| c.h d"});
    s.m_currentSystem = 1;
    CInstrument& part = *s.GetAt(1)->GetAt(0);
    part.GetCurrentStave()->m_cursor.x = 2;
    // Time is counted from the start of the current system: a and b of the first system add
    // nothing, and the half note c alone makes up the 384.
    EXPECT_EQ(s.GetCursorPlayPosition(), 384); // d, after the half note
    part.GetCurrentStave()->m_cursor.x = 0;
    // Asking for the position can move the cursor. Slot 0 is a bar line without a time of its own,
    // so the cursor steps on to c in slot 1.
    EXPECT_EQ(s.GetCursorPlayPosition(), 0); // c, moved onto past the bar line
    EXPECT_EQ(part.GetCurrentStave()->m_cursor.x, 1);
    // The system has slots 0 to 2, so 3 is past the end and there is no position to give.
    part.GetCurrentStave()->m_cursor.x = 3;
    EXPECT_EQ(s.GetCursorPlayPosition(), -1);
}

TEST(RebuildSecondVoice, MergedIntoTheFirstAndPouredBack)
{
    CSystemArray s;
    Build(s, {"a b |", "c d |"}, {"x y.h |", ""});
    // Pitches of their own keep the notes of x and y distinct from those of a and b, which they
    // are about to join.
    s.GetAt(0)->GetAt(0)->m_voice2.GetAt(0)->notes.GetAt(0)->pitch = 40;
    s.GetAt(0)->GetAt(0)->m_voice2.GetAt(1)->notes.GetAt(0)->pitch = 41;
    // The notes of voice 2 are added to the chords of voice 1 that sound at the same time and are
    // flagged kSecondVoice, so they can still be told apart. Voice 2 is empty afterwards, which is
    // why a second call returns 0.
    EXPECT_EQ(s.RebuildSecondVoice(), 1);
    const nChord* a = s.GetAt(0)->GetAt(0)->m_voice1.GetAt(0);
    ASSERT_EQ(a->notes.GetSize(), 2);
    EXPECT_EQ(a->notes.GetAt(1)->options & nNotes::kSecondVoice, nNotes::kSecondVoice);
    // y starts with b, so its note joins b.
    EXPECT_EQ(s.GetAt(0)->GetAt(0)->m_voice1.GetAt(1)->notes.GetSize(), 2);
    EXPECT_EQ(Chords(s, 1), " a b ; c d");
    EXPECT_EQ(Chords(s, 2), " ;");
    EXPECT_EQ(s.RebuildSecondVoice(), 0); // nothing left in voice 2
}

TEST(LoadTitlesOnly, InstrumentNamesPerSection)
{
    CSectionArray doc;
    for (const char* name : {"Lute", "Cittern"}) {
        auto* s = new CSystemArray;
        Build(*s, {"a |"});
        s->GetDefinition(0)->SetName(name);
        s->m_titleBlock.m_text = name;
        doc.Add(s);
    }
    doc.m_current = 1;
    std::vector<BYTE> bytes = SaveObjectToMemory(doc);

    CSectionArray titles;
    CString error;
    CArchive ar(bytes.data(), bytes.size());
    ASSERT_TRUE(titles.LoadTitlesOnly(ar, error));
    ASSERT_EQ(titles.m_strings.GetSize(), 2);
    EXPECT_EQ(titles.m_strings.GetAt(1), "\n<InstrumentList>\n<Instrument>\nCittern</Instrument>\n</InstrumentList>\n");
    EXPECT_EQ(titles.GetAt(1)->m_titleBlock.m_text, "Cittern");
    // The sections keep their titles but get no systems, although music was saved for them. The
    // instrument names arrive as one string of markup per section in m_strings.
    EXPECT_EQ(titles.GetAt(1)->GetSize(), 0);
    EXPECT_EQ(titles.m_current, 1);

    // Three bytes missing at the very end are enough to make the load fail, so skipping the music
    // does not mean stopping early. The failure must also leave a message in error.
    bytes.resize(bytes.size() - 3);
    CArchive cut(bytes.data(), bytes.size());
    EXPECT_FALSE(titles.LoadTitlesOnly(cut, error));
    EXPECT_FALSE(error.IsEmpty());
}

TEST(VoiceRange, NoPartGivesTheEmptyRange)
{
    CStaveArray system;
    // The first bound lies above the second, so no index can fall between them and a caller
    // looping over the range does nothing.
    EXPECT_EQ(system.GetVoiceRange(), std::make_pair(65535, 0));
}

} // namespace

namespace {

// Marks a chord the way the section expects it, with a RangeMarker event on the chord itself.
// UpdateMarkedRange must run afterwards to turn such events into m_markStart and m_markEnd of the
// definition.
void Mark(nChord* c)
{
    c->events.Add(new CMetaEvent(MetaType::RangeMarker, CString(), 0, 0, 0));
}

TEST(AddInstrumentWithVoices, PoursTheListsIntoANewPart)
{
    CSystemArray s;
    Build(s, {"a |", "b |"});
    auto added = std::make_unique<CInstrumentDlg>();
    added->SetName("Cittern");
    Fill(s, added->m_voice1, "x y | / z |");
    // The plain pointer is taken before the move, because the unique_ptr is null afterwards and
    // the test still has to recognise the instrument.
    CInstrumentDlg* raw = added.get();
    s.AddInstrumentWithVoices(std::move(added));
    ASSERT_EQ(s.m_definitions.GetSize(), 2);
    EXPECT_EQ(s.GetDefinition(1), raw);
    EXPECT_EQ(Chords(s, 1), " a b"); // part 0, re-laid into one system
    std::string second;
    // Null slots, bar lines and breaks are passed over. All three letters turn up in the first
    // system, although the list had a break before z.
    for (const nChord* c : s.GetAt(0)->GetAt(1)->m_voice1)
        if (c && c->IsOrdinary()) second += c->text.ToUtf8();
    EXPECT_EQ(second, "xyz");
    EXPECT_TRUE(raw->m_voice1.IsEmpty());

    // An instrument without music gives way to the new one.
    CSystemArray empty;
    Build(empty, {"", ""});
    auto other = std::make_unique<CInstrumentDlg>();
    Fill(empty, other->m_voice1, "p |");
    CInstrumentDlg* kept = other.get();
    empty.AddInstrumentWithVoices(std::move(other));
    ASSERT_EQ(empty.m_definitions.GetSize(), 1);
    EXPECT_EQ(empty.GetDefinition(0), kept);
    EXPECT_EQ(Chords(empty, 1), " p");
}

TEST(MarkedRange, ClearAndDuplicate)
{
    CSystemArray s;
    Build(s, {"a b c |"});
    nChordArray& v = s.GetAt(0)->GetAt(0)->m_voice1;
    Mark(v.GetAt(1));
    Mark(v.GetAt(2));
    s.UpdateMarkedRange();
    EXPECT_EQ(s.DuplicateMarkedRange(), 1);
    // The copies of b and c go in directly behind the marked range.
    EXPECT_EQ(Chords(s, 1), " a b c b c");
    const nChordArray& after = s.GetAt(0)->GetAt(0)->m_voice1;
    EXPECT_NE(after.GetAt(1), after.GetAt(3)); // copies, not the same chords twice
    // The markers have to go from the originals and must not come along with the copies, or the
    // next duplicate would find a range again.
    for (const nChord* c : after)
        if (c) EXPECT_EQ(c->events.FindType(MetaType::RangeMarker), nullptr);
    EXPECT_EQ(s.GetDefinition(0)->m_markStart, -1);
    EXPECT_EQ(s.DuplicateMarkedRange(), 0); // nothing marked any more

    Mark(s.GetAt(0)->GetAt(0)->m_voice1.GetAt(0));
    s.UpdateMarkedRange();
    EXPECT_EQ(s.GetDefinition(0)->m_markStart, 0);
    s.ClearMarkedRange();
    // A start of -1 with an end of 0 is the state without a range. Clearing takes the marker off
    // the chord but leaves the chord in place.
    EXPECT_EQ(s.GetDefinition(0)->m_markStart, -1);
    EXPECT_EQ(s.GetDefinition(0)->m_markEnd, 0);
    EXPECT_EQ(s.GetAt(0)->GetAt(0)->m_voice1.GetAt(0)->events.FindType(MetaType::RangeMarker), nullptr);
    EXPECT_EQ(Chords(s, 1), " a b c b c");
}

TEST(MoveSecondVoiceToNewPart, SplitsThePart)
{
    CSystemArray s;
    // The second staff is added to the definition before Build, so that the parts built from it
    // have two staves. Its clef 2 is how the test recognises the staff in the new definition.
    s.GetDefinition(0)->AddStaff();
    s.GetDefinition(0)->GetStaff(1)->m_clef = 2;
    Build(s, {"a |", "b |"}, {"x |", "y |"});
    ASSERT_EQ(s.GetAt(0)->GetAt(0)->GetSize(), 2);
    EXPECT_EQ(s.MoveSecondVoiceToNewPart(), 1);
    ASSERT_EQ(s.m_definitions.GetSize(), 2);
    EXPECT_EQ(s.GetDefinition(1)->GetStaffCount(), 1);
    EXPECT_EQ(s.GetDefinition(1)->GetStaff(0)->m_clef, 2);
    EXPECT_EQ(s.GetDefinition(0)->GetStaffCount(), 1);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(s.GetAt(i)->GetSize(), 2);
        EXPECT_EQ(s.GetAt(i)->GetAt(0)->GetSize(), 1);
        EXPECT_EQ(s.GetAt(i)->GetAt(1)->m_definition, s.GetDefinition(1));
    }
    EXPECT_EQ(Chords(s, 1), " a ; b");
    EXPECT_EQ(Chords(s, 2), " ;");
    EXPECT_EQ(Text(s.GetAt(1)->GetAt(1)->m_voice1), "y |");
    // The part has no second voice left to move, so the call reports 0 and adds no further
    // definition.
    EXPECT_EQ(s.MoveSecondVoiceToNewPart(), 0);
}

TEST(SplitVoiceToStaff, TheLowerVoiceGoesToANotationStaffBelowThePart)
{
    struct Case {
        // The variant decides the clef of the new staff and the spacing above it: variant 0 closes
        // the gap to 0, variant 1 leaves the part's own spacing of 3.
        int variant;
        int clef;
        int spacingAbove; // the part's last staff, above the new one
    } cases[] = {{0, CClef::clefG8, 0}, {1, CClef::clefF, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        CSystemArray s;
        CInstrumentDlg* d = s.GetDefinition(0);
        d->SetName("Lute");
        d->GetStaff(0)->m_tablature = 1;
        d->GetStaff(0)->m_spacingBelow = 3;
        Build(s, {"a b |", "c |"}, {"x y |", "z |"});
        // Voice 2 is active in both systems before the split. It no longer has any chords
        // afterwards, so the active voice must fall back to 0.
        for (CStaveArray* system : s) system->GetAt(0)->m_activeVoice = 1;
        nChord* x = s.GetAt(0)->GetAt(0)->m_voice2.GetAt(0);
        EXPECT_EQ(s.SplitVoiceToStaff(c.variant), 1);
        ASSERT_EQ(s.m_definitions.GetSize(), 2);
        CInstrumentDlg* added = s.GetDefinition(1);
        EXPECT_EQ(added->GetName(), "Lute");
        ASSERT_EQ(added->GetStaffCount(), 1);
        // The new staff is ordinary notation although the part it came from is tablature, and the
        // part itself stays tablature.
        EXPECT_EQ(added->GetStaff(0)->m_tablature, 0);
        EXPECT_EQ(added->GetStaff(0)->m_clef, c.clef);
        EXPECT_EQ(d->GetStaffCount(), 1);
        EXPECT_EQ(d->GetStaff(0)->m_tablature, 1);
        EXPECT_EQ(d->GetStaff(0)->m_spacingBelow, c.spacingAbove);
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(s.GetAt(i)->GetSize(), 2);
            CInstrument& part = *s.GetAt(i)->GetAt(0);
            EXPECT_TRUE(part.m_voice2.IsEmpty());
            EXPECT_EQ(part.m_activeVoice, 0);
            EXPECT_EQ(part.GetAt(0)->m_spacingBelow, c.spacingAbove);
            EXPECT_EQ(s.GetAt(i)->GetAt(1)->m_definition, added);
            EXPECT_EQ(s.GetAt(i)->GetAt(1)->GetAt(0)->m_clef, c.clef);
        }
        EXPECT_EQ(Text(s.GetAt(0)->GetAt(0)->m_voice1), "a b |");
        EXPECT_EQ(Text(s.GetAt(0)->GetAt(1)->m_voice1), "x y |");
        EXPECT_EQ(Text(s.GetAt(1)->GetAt(1)->m_voice1), "z |");
        EXPECT_EQ(s.GetAt(0)->GetAt(1)->m_voice1.GetAt(0), x); // moved, not copied
    }
}

TEST(SplitVoiceToStaff, WithoutASecondVoiceTheNewStaffIsEmpty)
{
    CSystemArray s;
    Build(s, {"a |", "b |"});
    // An empty voice 2 is no reason to refuse: the call still returns 1 and adds the staff, unlike
    // MoveSecondVoiceToNewPart, which returns 0 when there is nothing to move.
    EXPECT_EQ(s.SplitVoiceToStaff(1), 1);
    ASSERT_EQ(s.m_definitions.GetSize(), 2);
    EXPECT_EQ(Text(s.GetAt(0)->GetAt(0)->m_voice1), "a |");
    EXPECT_TRUE(s.GetAt(0)->GetAt(1)->m_voice1.IsEmpty());
}

} // namespace

namespace {

TEST(InitialTimeSignature, AChordAtTheFrontOfEveryPart)
{
    CSystemArray s;
    s.m_metreNumerator = 3;
    s.m_metreDenominator = 2;
    Build(s, {"a b |", "c |"});
    CInstrumentDlg* d = s.GetDefinition(0);
    d->m_shortTimeSignatures = 1;
    d->m_tab.m_timeSignatureSize = 80;
    EXPECT_EQ(s.InsertInitialTimeSignature(), 1);
    const nChordArray& v = s.GetAt(0)->GetAt(0)->m_voice1;
    ASSERT_GE(v.GetSize(), 2);
    EXPECT_EQ(v.GetAt(0)->flags, 18);
    const CMetaEvent* e = v.GetAt(0)->events.FindType(MetaType::TimeSignature);
    ASSERT_NE(e, nullptr);
    // The parts are combined bit by bit: 1 | 4 is 5 in the low half and 30 sits in the high half,
    // 1966085 in all. The numerator and denominator come from the section's metre, 3 and 2.
    EXPECT_EQ(e->value1, 1 | 4 | (30 << 16));
    EXPECT_EQ(e->value2, 3);
    EXPECT_EQ(e->value3, 2);
    EXPECT_EQ(e->text, "true");
    EXPECT_EQ(v.GetAt(1)->flags, 178); // the static space put in first
    // The metre chord belongs at the start of the music, so the second system stays as it was.
    EXPECT_EQ(Text(s.GetAt(1)->GetAt(0)->m_voice1), "c |");

    CSystemArray none;
    none.RemoveAll();
    EXPECT_EQ(none.InsertInitialTimeSignature(), 0);
}

TEST(InsertStaticSpace, ClassFollowsTheSlotBeforeTheCursor)
{
    CSystemArray s;
    Build(s, {"a | b c |"});
    CInstrument& part = *s.GetAt(0)->GetAt(0);
    // Slot 1 is the bar line, so the space at 2 gets flags 386. It is then deleted to restore the
    // voice, and at 3, after the chord b, the space gets 178 instead.
    part.GetCurrentStave()->m_cursor.x = 2; // after the bar line
    EXPECT_EQ(s.InsertStaticSpaceAcrossSystem(), 1);
    EXPECT_EQ(part.m_voice1.GetAt(2)->flags, 386);
    part.m_voice1.DeleteChords(2, 1, true);
    part.GetCurrentStave()->m_cursor.x = 3;
    EXPECT_EQ(s.InsertStaticSpaceAcrossSystem(), 1);
    EXPECT_EQ(part.m_voice1.GetAt(3)->flags, 178);
}

} // namespace

namespace {

// Two instruments over two systems; the second is current.
void TwoParts(CSystemArray& s)
{
    Build(s, {"a b |", "c |"}, {"x |", ""});
    s.AddInstrument(new CInstrumentDlg);
    Fill(s, s.GetAt(0)->GetAt(1)->m_voice1, "p |");
    Fill(s, s.GetAt(1)->GetAt(1)->m_voice1, "q s |");
    // The current part is stored in each system, so it has to be set in both for the commands to
    // find the second part throughout.
    for (CStaveArray* system : s) system->m_currentPart = 1;
}

TEST(CurrentPartCommands, ActOnThatPartInEverySystem)
{
    CSystemArray s;
    TwoParts(s);
    // Upwards every note below the limit gains an octave: p, q and s.
    EXPECT_EQ(s.TransposeNoteRange(true, 70), 3);
    EXPECT_EQ(s.GetAt(1)->GetAt(1)->m_voice1.GetAt(1)->notes.GetAt(0)->pitch, 72);
    EXPECT_EQ(s.GetAt(0)->GetAt(0)->m_voice1.GetAt(0)->notes.GetAt(0)->pitch, 60);

    for (CStaveArray* system : s)
        for (CInstrument* part : *system)
            part->m_voice1.GetAt(0)->events.Add(new CMetaEvent(MetaType::Caption, CString(u"t"), 0, 0, 0));
    s.ApplyStaffOperation(StaffOperation::kRemoveMetaEvents);
    EXPECT_EQ(s.GetAt(1)->GetAt(1)->m_voice1.GetAt(0)->events.GetSize(), 0);
    EXPECT_EQ(s.GetAt(1)->GetAt(0)->m_voice1.GetAt(0)->events.GetSize(), 1);

    // Retuning course 0 by -2 takes the notes from 72 to 70, so the sounding pitch follows the
    // tuning, again in the current part alone.
    s.ChangeCourseTuning(0, -2);
    EXPECT_EQ(s.GetAt(0)->GetAt(1)->m_voice1.GetAt(0)->notes.GetAt(0)->pitch, 70);
    EXPECT_EQ(s.GetAt(0)->GetAt(0)->m_voice1.GetAt(0)->notes.GetAt(0)->pitch, 60);
}

TEST(ReapplyStaffClefs, PoursImportedListsAndStaves)
{
    CSystemArray s;
    Build(s, {"", ""});
    CInstrumentDlg* d = s.GetDefinition(0);
    d->GetStaff(0)->m_clef = 3;
    // The slash is a system break: what follows it goes to the second system. Voice 2 has no
    // break, so all of it lands in the first.
    Fill(s, d->m_voice1, "a | / b |");
    Fill(s, d->m_voice2, "x |");
    s.ReapplyStaffClefs();
    EXPECT_EQ(Layout(s, 1), "a | ; b |");
    EXPECT_EQ(Layout(s, 2), "x | ; ");
    for (CStaveArray* system : s) EXPECT_EQ(system->GetAt(0)->GetAt(0)->m_clef, 3);
}

TEST(FontResets, EveryDefinitionAndEverySection)
{
    CSystemArray s;
    // A new section already has one definition, so this makes two and the loop can show that the
    // reset does not stop at the first.
    s.AddInstrument(new CInstrumentDlg);
    dfLogFont font;
    font.SetFaceAndSize(CString(u"CV_Orlevant"), 140);
    s.ResetTablatureFonts(font);
    for (CInstrumentDlg* d : s.m_definitions) EXPECT_EQ(d->m_tab.m_tabFont.GetFaceName(), "CV_Orlevant");

    CSectionArray list;
    list.Add(new CSystemArray);
    list.Add(new CSystemArray);
    list.ResetEndTextFont(font);
    for (CSystemArray* section : list) EXPECT_EQ(section->m_endTextBlock.m_font.GetFaceName(), "CV_Orlevant");
}

} // namespace

namespace {

TEST(DeleteVoice, InEverySystemWithOrWithoutItsStaff)
{
    // With one staff the voice goes and the staff must stay. With two, the staff of the deleted
    // voice goes too, so both runs end with a single staff.
    for (int staves : {1, 2}) {
        CSystemArray s;
        if (staves == 2) s.GetDefinition(0)->AddStaff();
        Build(s, {"a |", "b |"}, {"x |", "y |"});
        for (CStaveArray* system : s) system->GetAt(0)->m_activeVoice = 1;
        EXPECT_EQ(s.DeleteVoice(), 1);
        EXPECT_EQ(Layout(s, 2), " ; ") << staves;
        EXPECT_EQ(Layout(s, 1), "a | ; b |") << staves;
        EXPECT_EQ(s.GetAt(1)->GetAt(0)->GetSize(), 1) << staves;
    }
}

TEST(TransferVoice, ToANewStaffNotationInstrument)
{
    CSystemArray s;
    s.GetDefinition(0)->AddStaff();
    s.GetDefinition(0)->GetStaff(0)->m_tablature = 1;
    Build(s, {"a |", "b |"}, {"x |", "y |"});
    for (CStaveArray* system : s) system->GetAt(0)->m_activeVoice = 1;
    nChord* x = s.GetAt(0)->GetAt(0)->m_voice2.GetAt(0);
    EXPECT_EQ(s.TransferVoiceToNewInstrument(), 1);
    ASSERT_EQ(s.m_definitions.GetSize(), 2);
    CInstrumentDlg* added = s.GetDefinition(1);
    ASSERT_EQ(added->GetStaffCount(), 1);
    EXPECT_EQ(added->GetStaff(0)->m_tablature, 0);
    EXPECT_EQ(added->GetStaff(0)->m_voicesShown, 2);
    EXPECT_EQ(added->m_pageVoices, 2);
    for (int i = 0; i < 2; ++i) {
        CInstrument& part = *s.GetAt(i)->GetAt(1);
        EXPECT_EQ(part.m_definition, added);
        EXPECT_EQ(part.GetSize(), 1);
        EXPECT_TRUE(s.GetAt(i)->GetAt(0)->m_voice2.IsEmpty());
    }
    EXPECT_EQ(Text(s.GetAt(0)->GetAt(1)->m_voice1), "x |");
    // x is compared as an address and never followed, since the chord it pointed to no longer
    // exists. SplitVoiceToStaff differs here: it moves the chords themselves.
    EXPECT_NE(s.GetAt(0)->GetAt(1)->m_voice1.GetAt(0), x); // copies; the old chords are gone
}

TEST(DeleteChordAtCursor, RenumbersAndRetimesAfterAMetreChord)
{
    CSystemArray s;
    Build(s, {"a b |", "c d |"});
    s.InsertInitialTimeSignature();
    s.m_currentSystem = 0;
    CInstrument& part = *s.GetAt(0)->GetAt(0);
    part.GetCurrentStave()->m_cursor.x = 0;
    ASSERT_NE(part.m_voice1.GetAt(0)->events.FindType(MetaType::TimeSignature), nullptr);
    EXPECT_EQ(s.DeleteChordAtCursor(), 1);
    EXPECT_EQ(part.m_voice1.GetAt(0)->events.FindType(MetaType::TimeSignature), nullptr);
    // The first system holds one bar, so after renumbering the second system starts at bar 2.
    EXPECT_EQ(s.GetAt(1)->m_bars.m_firstNumber, 2);
    // Slot 40 is beyond the end of the voice, so there is nothing to delete and the result is 0.
    part.GetCurrentStave()->m_cursor.x = 40;
    EXPECT_EQ(s.DeleteChordAtCursor(), 0);
}

} // namespace
