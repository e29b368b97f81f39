/*
 * Runs the commands that change a whole section on small sections built in memory and reads the
 * outcome back from the model. A section holds its instrument definitions, and each system holds
 * parts that point to them, so an instrument or staff command has to leave both sides in
 * agreement. TaggedSection gives the systems recognisable music, and its Tags string shows which
 * systems survived, in what order, and which are empty. Commands that open a sheet take a callback
 * whose result stands for OK or Cancel. Where input is refused, the tests also look at the section
 * afterwards, since the checks must precede the first change.
 */
#include "model/commands/SectionCommands.h"
#include "PartFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace partfixture;

// A section whose systems carry one tagged chord each in part 0, so that
// their order shows which were deleted.
struct TaggedSection {
    CSystemArray s;
    explicit TaggedSection(int systems)
    {
        // Clears only the systems: the definitions stay, which is why GetDefinition(0) can be used
        // in the loop below.
        s.RemoveAll();
        for (int i = 0; i < systems; ++i) {
            CStaveArray* sys = s.AddSystem(0);
            // The fret equals the system's index while the course cycles through 0 to 5. System 7,
            // for instance, would get "1/7:3", fret 7 on course 1.
            Fill(*s.GetDefinition(0), sys->GetAt(0)->m_voice1, std::to_string(i % 6) + "/" + std::to_string(i) + ":3");
        }
    }
    // Recovers each system's index as pitch minus the open pitch of the note's course, which is
    // the fret that the constructor wrote. Only the first chord of voice 1 in part 0 is read, so
    // other parts and voices never show up here. An empty voice gives "-".
    std::string Tags()
    {
        std::string out;
        for (CStaveArray* sys : s) {
            if (!out.empty()) out += ' ';
            const nChordArray& v = sys->GetAt(0)->m_voice1;
            out += v.IsEmpty() ? "-"
                               : std::to_string(v.GetAt(0)->notes.GetAt(0)->pitch -
                                                OpenPitch(*s.GetDefinition(0), v.GetAt(0)->notes.GetAt(0)->course));
        }
        return out;
    }
};

TEST(DeleteSystem, Scenarios)
{
    struct Case {
        int systems, current;
        const char* after;
        int currentAfter;
    } cases[] = {
        {3, 2, "0 1", 1}, // the last system: the index follows the new last one
        {3, 1, "0 2", 0}, // the index moves back by one
        {3, 0, "1 2", 0},
        {1, 0, "-", 0}, // a lone system is emptied, not removed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        TaggedSection t(c.systems);
        t.s.m_currentSystem = c.current;
        // The result is 1 in every row, so it does not tell a removed system from a lone one that
        // was merely emptied.
        EXPECT_EQ(DeleteSystem(t.s), 1);
        EXPECT_EQ(t.Tags(), c.after);
        EXPECT_EQ(t.s.m_currentSystem, c.currentAfter);
    }
}

TEST(DeleteSystem, LoneSystemLosesBothVoicesOfEveryPart)
{
    TaggedSection t(1);
    auto* second = new CInstrumentDlg;
    AddInstrumentToSection(t.s, second);
    // Puts music in voice 2 of the second part, while the tag sits in voice 1 of the first.
    // Clearing only one voice or only one part would therefore leave something for the loop below
    // to find.
    Fill(*second, t.s.GetSystem(0)->GetAt(1)->m_voice2, "0/0:3 |");
    DeleteSystem(t.s);
    ASSERT_EQ(t.s.GetSize(), 1);
    for (CInstrument* part : *t.s.GetSystem(0)) {
        EXPECT_TRUE(part->m_voice1.IsEmpty());
        EXPECT_TRUE(part->m_voice2.IsEmpty());
    }
}

TEST(DeleteSystem, BadCurrentIndexRaises)
{
    TaggedSection t(2);
    // With two systems the valid indices are 0 and 1, so 2 is the first one past the end. The size
    // check afterwards shows that the index is tested before anything is deleted.
    t.s.m_currentSystem = 2;
    EXPECT_THROW(DeleteSystem(t.s), CInvalidArgException);
    EXPECT_EQ(t.s.GetSize(), 2);
}

TEST(Instruments, AddJoinsTheNewPartToThePartAbove)
{
    TaggedSection t(3);
    CInstrumentDlg* first = t.s.GetDefinition(0);
    // Starts with a spacing other than 3, so that the 3 found in the systems below must come from
    // adding the second part.
    first->GetStaff(0)->m_spacingBelow = 1;
    auto* second = new CInstrumentDlg;
    second->AddStaff(); // two staves
    ASSERT_EQ(AddInstrumentToSection(t.s, second), second);
    ASSERT_EQ(t.s.m_definitions.GetSize(), 2);
    // The section keeps the very object it was given, not a copy, so the test can go on reading
    // the definition through this pointer.
    EXPECT_EQ(t.s.GetDefinition(1), second);
    EXPECT_EQ(second->m_closeSystems, 3);
    EXPECT_EQ(second->GetStaff(0)->m_spacingBelow, 3);
    // A staff with another one below it gets 3, and the bottom staff of the section gets 0. Here
    // that makes 3, 3, 0 over the two instruments.
    EXPECT_EQ(second->GetStaff(1)->m_spacingBelow, 0);
    EXPECT_EQ(second->GetStaff(0)->GetOwner(), second);
    for (CStaveArray* sys : t.s) {
        ASSERT_EQ(sys->GetSize(), 2);
        EXPECT_EQ(sys->GetAt(1)->m_definition, second);
        EXPECT_EQ(sys->GetAt(1)->GetSize(), 2);
        EXPECT_EQ(sys->GetAt(0)->GetAt(0)->m_spacingBelow, 3);
    }
    // With two definitions already, the previously last one is joined too.
    auto* third = new CInstrumentDlg;
    AddInstrumentToSection(t.s, third);
    // This staff was the bottom one with 0 until now. Adding below it has to raise the value to 3
    // in the definition and, as checked further down, in the systems' copies too.
    EXPECT_EQ(second->GetStaff(1)->m_spacingBelow, 3);
    EXPECT_EQ(third->GetStaff(0)->m_spacingBelow, 0);
    EXPECT_EQ(t.s.GetSystem(2)->GetAt(2)->m_definition, third);
    EXPECT_EQ(t.s.GetSystem(2)->GetAt(1)->GetAt(1)->m_spacingBelow, 3);
    EXPECT_EQ(t.Tags(), "0 1 2");
}

TEST(Instruments, AddInsertsBeforeSystemContentsBeyondTheDefinitions)
{
    TaggedSection t(2);
    auto* second = new CInstrumentDlg;
    AddInstrumentToSection(t.s, second);
    // The first part keeps its music; the new one starts empty.
    EXPECT_EQ(t.Tags(), "0 1");
    EXPECT_TRUE(t.s.GetSystem(1)->GetAt(1)->m_voice1.IsEmpty());
}

TEST(Instruments, AddWithoutStavesIsRefused)
{
    TaggedSection t(2);
    auto* empty = new CInstrumentDlg;
    // Leaves the definition without a staff, so a part made from it would be empty. The refusal
    // must come before the definition is stored or any system gets a part, hence the two size
    // checks.
    empty->DeleteStaves();
    EXPECT_THROW(AddInstrumentToSection(t.s, empty), CInvalidArgException);
    EXPECT_EQ(t.s.m_definitions.GetSize(), 1);
    EXPECT_EQ(t.s.GetSystem(0)->GetSize(), 1);
}

TEST(Instruments, DeleteScenarios)
{
    TaggedSection t(3);
    auto* second = new CInstrumentDlg;
    second->AddStaff();
    AddInstrumentToSection(t.s, second);
    for (CStaveArray* sys : t.s) {
        Fill(*second, sys->GetAt(1)->m_voice1, "0/0:3 |");
        // Makes the part that is about to go the current one. Once it is removed, index 1 would
        // point past the single part left, so the command has to bring it back to 0.
        sys->m_currentPart = 1;
    }

    // Without the switch only the music goes.
    EXPECT_EQ(DeleteInstrument(t.s, 1, false), 1);
    ASSERT_EQ(t.s.m_definitions.GetSize(), 2);
    for (CStaveArray* sys : t.s) {
        ASSERT_EQ(sys->GetSize(), 2);
        EXPECT_TRUE(sys->GetAt(1)->m_voice1.IsEmpty());
    }

    // With it the part and the definition go; the result is its staff count.
    EXPECT_EQ(DeleteInstrument(t.s, 1, true), 2);
    ASSERT_EQ(t.s.m_definitions.GetSize(), 1);
    for (CStaveArray* sys : t.s) {
        EXPECT_EQ(sys->GetSize(), 1);
        EXPECT_EQ(sys->m_currentPart, 0);
    }
    EXPECT_EQ(t.Tags(), "0 1 2");

    // The last instrument stays: systems without parts cannot be numbered.
    EXPECT_EQ(DeleteInstrument(t.s, 0, true), 0);
    EXPECT_EQ(t.s.m_definitions.GetSize(), 1);
    EXPECT_EQ(t.s.GetSystem(0)->GetSize(), 1);
    EXPECT_EQ(t.Tags(), "0 1 2");
    // Its music can still be emptied.
    EXPECT_EQ(DeleteInstrument(t.s, 0, false), 1);
    EXPECT_EQ(t.Tags(), "- - -");

    // One definition is left, so index 1 is past the end. The negative index is tried with the
    // switch off, which shows that the range is checked for mere emptying as well.
    EXPECT_THROW(DeleteInstrument(t.s, 1, true), CInvalidArgException);
    EXPECT_THROW(DeleteInstrument(t.s, -1, false), CInvalidArgException);
}

TEST(Instruments, DeleteTheFirstOfTwoKeepsTheOther)
{
    TaggedSection t(2);
    auto* second = new CInstrumentDlg;
    AddInstrumentToSection(t.s, second);
    EXPECT_EQ(DeleteInstrument(t.s, 0, true), 1);
    ASSERT_EQ(t.s.m_definitions.GetSize(), 1);
    EXPECT_EQ(t.s.GetDefinition(0), second);
    // The survivor moves from index 1 to 0 among the definitions, and the parts have to shift with
    // it. Otherwise part 0 of a system would still point to the deleted definition.
    EXPECT_EQ(t.s.GetSystem(1)->GetAt(0)->m_definition, second);
}

TEST(ApplyDefinition, MoreStavesAppendCopiesInEverySystem)
{
    TaggedSection t(3);
    CInstrumentDlg& d = *t.s.GetDefinition(0);
    d.AddStaff();
    d.AddStaff();
    d.GetStaff(2)->m_tablature = 1;
    d.GetStaff(2)->m_spacingBelow = 5;
    ApplyInstrumentDefinition(t.s, d, 0);
    for (CStaveArray* sys : t.s) {
        CInstrument* part = sys->GetAt(0);
        ASSERT_EQ(part->GetSize(), 3);
        EXPECT_EQ(part->GetAt(2)->m_tablature, 1);
        EXPECT_EQ(part->GetAt(2)->m_spacingBelow, 5);
        // The system's staff is an object of its own, yet its owner is the definition rather than
        // the part that holds it. The next check rules out a shared pointer.
        EXPECT_EQ(part->GetAt(2)->GetOwner(), &d);
        EXPECT_NE(part->GetAt(2), d.GetStaff(2));
    }
    EXPECT_EQ(t.Tags(), "0 1 2");
}

TEST(ApplyDefinition, FewerStavesRemoveTheSurplusAndResetTheCurrentStaff)
{
    TaggedSection t(2);
    CInstrumentDlg& d = *t.s.GetDefinition(0);
    d.AddStaff();
    d.AddStaff();
    // This first call gives the systems three staves, so that the second call has a surplus to
    // remove.
    ApplyInstrumentDefinition(t.s, d, 0);
    for (CStaveArray* sys : t.s) {
        // Index 2 is valid only while there are three staves. After the cut to one it would point
        // past the end, so it must return to 0.
        sys->GetAt(0)->m_currentStaff = 2;
        sys->GetAt(0)->GetAt(0)->m_clef = CClef::clefF; // overwritten by the descriptor
    }
    // Deletes from the highest index down, because removing staff 1 first would move staff 2 into
    // its place.
    d.GetStaves().DeleteAt(2);
    d.GetStaves().DeleteAt(1);
    d.GetStaff(0)->m_clef = CClef::clefC;
    ApplyInstrumentDefinition(t.s, d, 0);
    for (CStaveArray* sys : t.s) {
        CInstrument* part = sys->GetAt(0);
        ASSERT_EQ(part->GetSize(), 1);
        EXPECT_EQ(part->m_currentStaff, 0);
        EXPECT_EQ(part->GetAt(0)->m_clef, CClef::clefC);
    }
}

TEST(ApplyDefinition, SystemWithoutThePartRaisesBeforeChangingAnything)
{
    TaggedSection t(3);
    CInstrumentDlg& d = *t.s.GetDefinition(0);
    d.AddStaff();
    // A damaged section: its last system lacks the part.
    t.s.GetSystem(2)->DeleteAt(0);
    EXPECT_THROW(ApplyInstrumentDefinition(t.s, d, 0), CInvalidArgException);
    // Systems 0 and 1 are intact and come before the damaged one. Finding them still with one
    // staff proves that all systems are checked before the first is changed; a single pass would
    // have left them with two.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(t.s.GetSystem(i)->GetAt(0)->GetSize(), 1);
    EXPECT_THROW(ApplyInstrumentDefinition(t.s, d, 5), CInvalidArgException);
}

TEST(ApplyDefinition, HandsTheSectionKeyToEveryDefinition)
{
    TaggedSection t(1);
    auto* second = new CInstrumentDlg;
    AddInstrumentToSection(t.s, second);
    t.s.m_key.Set(3, false);
    t.s.m_key.m_modeWord = 0x201;
    t.s.GetDefinition(0)->m_key.m_transposition = 2;
    second->m_key.m_transposition = -3;
    // A stray value that the section's key does not have. It must be back to 0 afterwards, which
    // shows that the rest of the key is taken over too, not just the accidentals and the mode.
    second->m_key.m_unarchived[1] = 9;
    ApplyInstrumentDefinition(t.s, *second, 1);
    for (CInstrumentDlg* d : t.s.m_definitions) {
        EXPECT_EQ(d->m_key.GetCount(), 3);
        EXPECT_FALSE(d->m_key.IsFlats());
        EXPECT_EQ(d->m_key.m_modeWord, 0x201);
        EXPECT_EQ(d->m_key.m_unarchived[1], 0);
    }
    // The definitions keep their transpositions; the section takes the last one's.
    EXPECT_EQ(t.s.GetDefinition(0)->m_key.m_transposition, 2);
    // The section's own transposition is the one part of the key that flows the other way, from
    // the definitions to the section.
    EXPECT_EQ(t.s.m_key.m_transposition, -3);
}

TEST(Staves, DeleteCurrentStaffScenarios)
{
    TaggedSection t(3);
    // One staff: refused, nothing changes.
    EXPECT_EQ(DeleteCurrentStaff(t.s), 0);
    EXPECT_EQ(t.s.GetSystem(0)->GetAt(0)->GetSize(), 1);

    CInstrumentDlg& d = *t.s.GetDefinition(0);
    d.AddStaff();
    // Marks the lower staff, so that after the deletion it is clear which of the two survived.
    d.GetStaff(1)->m_tablature = 1;
    ApplyInstrumentDefinition(t.s, d, 0);
    t.s.m_currentSystem = 1;
    CInstrument& part = *t.s.GetSystem(1)->GetAt(0);
    // The staff to delete is found through the current system and its part's current staff, here
    // system 1, staff 0. The deletion must then reach the definition and the other systems as
    // well, and the marked staff moves up to index 0.
    part.m_currentStaff = 0;
    EXPECT_EQ(DeleteCurrentStaff(t.s), 2);
    EXPECT_EQ(d.GetStaffCount(), 1);
    EXPECT_EQ(d.GetStaff(0)->m_tablature, 1);
    for (CStaveArray* sys : t.s) {
        ASSERT_EQ(sys->GetAt(0)->GetSize(), 1);
        EXPECT_EQ(sys->GetAt(0)->GetAt(0)->m_tablature, 1);
    }
    EXPECT_EQ(t.Tags(), "0 1 2");
}

TEST(Staves, DeleteStaffOutsideThePartRaisesBeforeChangingAnything)
{
    TaggedSection t(2);
    // With one part of one staff the only valid pair is 0, 0. Each of these calls puts one of the
    // two indices just past the end.
    EXPECT_THROW(DeleteStaff(t.s, 0, 1), CInvalidArgException);
    EXPECT_THROW(DeleteStaff(t.s, 1, 0), CInvalidArgException);
    EXPECT_EQ(t.s.GetSystem(0)->GetAt(0)->GetSize(), 1);
}

TEST(Staves, AddStaffWhenASystemLacksThePartRaisesBeforeChangingAnything)
{
    TaggedSection t(2);
    t.s.GetSystem(1)->DeleteAt(0);
    int sheets = 0;
    // The callback counts its calls through the comma operator and would accept. A count of 0
    // shows that the systems are checked before the sheet is opened.
    EXPECT_THROW(AddStaffToCurrentPart(t.s, [&](CInstrumentDlg&) { return ++sheets, true; }), CInvalidArgException);
    EXPECT_EQ(sheets, 0);
    EXPECT_EQ(t.s.GetDefinition(0)->GetStaffCount(), 1);
    EXPECT_EQ(t.s.GetSystem(0)->GetAt(0)->GetSize(), 1);
}

TEST(Staves, AddStaffToCurrentPart)
{
    TaggedSection t(2);
    CInstrumentDlg& d = *t.s.GetDefinition(0);
    int sheets = 0;
    // The sheet is shown once and cancelled, which gives 0 and must leave both the definition and
    // the systems with one staff.
    EXPECT_EQ(AddStaffToCurrentPart(t.s, [&](CInstrumentDlg&) { return ++sheets, false; }), 0);
    EXPECT_EQ(sheets, 1);
    EXPECT_EQ(d.GetStaffCount(), 1);
    EXPECT_EQ(t.s.GetSystem(0)->GetAt(0)->GetSize(), 1);

    auto accept = [](CInstrumentDlg& def) {
        // The new staff is already in the definition while the sheet is open, as its last one, so
        // the sheet can set it up before it is copied into the systems.
        CClef* added = def.GetStaff(def.GetStaffCount() - 1);
        added->m_tablature = 1;
        return true;
    };
    EXPECT_EQ(AddStaffToCurrentPart(t.s, accept), 1);
    EXPECT_EQ(d.GetStaffCount(), 2);
    for (CStaveArray* sys : t.s) {
        ASSERT_EQ(sys->GetAt(0)->GetSize(), 2);
        EXPECT_EQ(sys->GetAt(0)->GetAt(1)->m_tablature, 1);
    }
}

TEST(SectionProperties, OkStoresTheWordsAndHandsTheKeyOn)
{
    CSystemArray s;
    auto* second = new CInstrumentDlg;
    AddInstrumentToSection(s, second);
    // Set on the last definition, since that is where the section takes its transposition from.
    second->m_key.m_transposition = 5;
    bool reset = false;
    const int result = EditSectionProperties(
        s,
        [](SectionProperties& v, bool& resetAll) {
            v.tempo = 60;
            v.tempoUnit = 4;
            v.numerator = 6;
            v.denominator = 8;
            v.accidentals = 2;
            v.flats = false;
            v.modeIndex = 3;
            v.minor = true;
            v.tonicAccidental = CKey::tonicSharp;
            v.pageBreakAfter = true;
            v.excludeFromContents = true;
            resetAll = true;
            return true;
        },
        reset);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(reset);
    // The unit goes in the top byte and the tempo in the low bits: 4 and 60 give 0x0400003C.
    EXPECT_EQ(s.m_tempoWord, 4u * (1u << 24) + 60u);
    EXPECT_EQ(s.m_metreNumerator, 6);
    EXPECT_EQ(s.m_metreDenominator, 8);
    // Minor sets the low byte to 1 and the mode index 3 goes in the next byte, which gives 0x301.
    EXPECT_EQ(s.m_key.m_modeWord, 1 + 3 * 256);
    EXPECT_EQ(s.m_flags, 0x11u);
    EXPECT_EQ(s.m_tocExclusion, 1u);
    EXPECT_EQ(s.m_key.m_transposition, 5);
    for (CInstrumentDlg* d : s.m_definitions) {
        EXPECT_EQ(d->m_key.GetCount(), 2);
        EXPECT_FALSE(d->m_key.IsFlats());
        EXPECT_EQ(d->m_key.m_modeWord, 1 + 3 * 256);
        EXPECT_EQ(d->m_key.m_tonicAccidental, CKey::tonicSharp);
    }
}

TEST(SectionProperties, CancelChangesNothingAndValuesAreBounded)
{
    CSystemArray s;
    // Unit 3 in the top byte and tempo 0x50, which is 80, in the low bits.
    s.m_tempoWord = 0x03000050;
    bool reset = false;
    EXPECT_EQ(EditSectionProperties(
                  s,
                  [](SectionProperties& v, bool&) {
                      v.tempo = 1;
                      return false;
                  },
                  reset),
              0);
    EXPECT_EQ(s.m_tempoWord, 0x03000050u);
    const SectionProperties shown = GetSectionProperties(s);
    EXPECT_EQ(shown.tempo, 0x50);
    EXPECT_EQ(shown.tempoUnit, 3);

    SectionProperties v = shown;
    v.numerator = 99;
    v.denominator = 0;
    v.accidentals = 12;
    v.leftOffset = -30;
    v.barNumberOffset = 500;
    v.stavesPerPage = 0;
    v.tempo = 0x1FFF; // bits above the 12 of the tempo are dropped
    // Numbers out of range are moved to the nearest bound instead of raising: 99 becomes 32, 0
    // becomes 1 and -30 becomes -10. The tempo is masked instead, so 0x1FFF becomes 0xFFF, and the
    // unit 3 carried over from the shown values stays in the top byte.
    ApplySectionProperties(s, v);
    EXPECT_EQ(s.m_metreNumerator, 32);
    EXPECT_EQ(s.m_metreDenominator, 1);
    EXPECT_EQ(s.m_key.GetCount(), 7);
    EXPECT_EQ(s.m_leftOffset, -10);
    EXPECT_EQ(s.m_barNumberOffset, 127);
    EXPECT_EQ(s.m_stavesPerPage, 1);
    EXPECT_EQ(s.m_tempoWord, 0x03000FFFu);
}

TEST(SystemDuration, LongestPartOfTheSystem)
{
    TaggedSection t(1);
    auto* second = new CInstrumentDlg;
    AddInstrumentToSection(t.s, second);
    CStaveArray& sys = *t.s.GetSystem(0);
    Fill(*second, sys.GetAt(0)->m_voice1, "0/0:2 | 0/0:3");        // half + quarter
    Fill(*second, sys.GetAt(1)->m_voice2, "0/0:1 r:4 0/0:11 S _"); // whole + eighth + dotted quarter
    // A whole note is 768 units. Part 0 has 384 + 192 = 576 in voice 1 and part 1 has 1152 in
    // voice 2, so the second voice has to be measured too. A system without parts gives 0.
    EXPECT_EQ(GetMaxPartDuration(sys), 768 + 96 + 288);
    CStaveArray none;
    EXPECT_EQ(GetMaxPartDuration(none), 0);
}

// The sheet retunes course 1 from D4 to E4.
bool RetuneSecondCourse(CInstrumentDlg& copy)
{
    copy.m_tab.GetTuning().SetCourse(1, 64);
    // The tuning's text is a separate field, so it is rebuilt here to agree with the changed
    // course.
    copy.m_tab.m_tuningText = copy.m_tab.GetTuning().Format();
    return true;
}

TEST(InstrumentProperties, CancelKeepsTheDefinition)
{
    TaggedSection t(2);
    CInstrumentDlg& d = *t.s.GetDefinition(0);
    d.SetName("Lute");
    EXPECT_FALSE(EditInstrumentProperties(t.s, [](CInstrumentDlg& copy) {
        copy.SetName("Cittern");
        copy.AddStaff();
        return false;
    }));
    EXPECT_EQ(d.GetName(), CString("Lute"));
    EXPECT_EQ(d.GetStaffCount(), 1);
    // Without a sheet to show, the command behaves as if it had been cancelled.
    EXPECT_FALSE(EditInstrumentProperties(t.s, nullptr));
}

TEST(InstrumentProperties, OkTakesTheCopyAndAppliesItToEverySystem)
{
    TaggedSection t(2);
    CInstrumentDlg& d = *t.s.GetDefinition(0);
    CStaveArray& sys = *t.s.GetSystem(0);
    sys.GetAt(0)->m_currentStaff = 0;
    RecordingPrompt prompt;
    EXPECT_TRUE(EditInstrumentProperties(t.s, [&](CInstrumentDlg& copy) {
        EXPECT_NE(&copy, &d);
        copy.SetName("Cittern");
        copy.AddStaff()->m_tablature = 1;
        return true;
    }));
    EXPECT_EQ(d.GetName(), CString("Cittern"));
    ASSERT_EQ(d.GetStaffCount(), 2);
    // The staff was created in the sheet's copy. Its owner has to be the section's definition
    // afterwards, since a pointer to the copy would outlive it.
    EXPECT_EQ(d.GetStaff(1)->GetOwner(), &d);
    for (CStaveArray* system : t.s) {
        ASSERT_EQ(system->GetAt(0)->GetSize(), 2);
        EXPECT_EQ(system->GetAt(0)->GetAt(1)->m_tablature, 1);
    }
    EXPECT_TRUE(prompt.messages.empty()); // the tuning did not change
    EXPECT_EQ(t.Tags(), "0 1");
}

TEST(InstrumentProperties, RetuningAnEmptyInstrumentAsksNothing)
{
    TaggedSection t(2);
    // Removes the music but keeps the instrument, so there are no fingerings left to ask about.
    DeleteInstrument(t.s, 0, false);
    RecordingPrompt prompt;
    EXPECT_TRUE(EditInstrumentProperties(t.s, RetuneSecondCourse));
    EXPECT_TRUE(prompt.messages.empty());
    // GetOpenPitch counts 23 below the pitches used for notes, so E4, which is 64, comes back as
    // 41.
    EXPECT_EQ(t.s.GetDefinition(0)->m_tab.GetOpenPitch(1) + 23, 64);
}

TEST(InstrumentProperties, RetuningMusicAsksAndYesRespellsTheFingerings)
{
    for (int answer : {kAnswerNo, kAnswerYes}) {
        SCOPED_TRACE(answer);
        TaggedSection t(1);
        CInstrumentDlg& d = *t.s.GetDefinition(0);
        nChordArray& voice = t.s.GetSystem(0)->GetAt(0)->m_voice1;
        Fill(d, voice, "1/7:3 |"); // A4 on the D course
        RecordingPrompt prompt;
        prompt.answer = answer;
        EXPECT_TRUE(EditInstrumentProperties(t.s, RetuneSecondCourse));
        ASSERT_EQ(prompt.messages.size(), 1u);
        EXPECT_EQ(prompt.captions[0], "Please confirm");
        EXPECT_NE(prompt.messages[0].find("tranpose all tab fingerings"), std::string::npos);
        const nNotes* n = voice.GetAt(0)->notes.GetAt(0);
        // The sounding pitch is kept with either answer: 62 + 7 = 69 before the change. With
        // course 1 now at 64, No gives fret 69 - 64 = 5 there, and Yes gives fret 2 on course 0,
        // whose open pitch is 67.
        EXPECT_EQ(n->pitch, 69);
        // No keeps the note on its course; Yes finds it a course of the new tuning.
        if (answer == kAnswerNo)
            EXPECT_EQ(Text(d, voice), "1/5:3 |");
        else
            EXPECT_EQ(Text(d, voice), "0/2:3 |");
        EXPECT_TRUE(d.m_voice1.IsEmpty());
    }
}

// Bars count from 1 and the end bar is not included, so 2 to 4 copies bars 2 and 3 with their bar
// lines.
TEST(BarRange, CopiesFromTheStartOfTheFirstBarToTheStartOfTheEndBar)
{
    struct Case {
        int first, end;
        const char* copied;
    } cases[] = {
        {1, 2, "0/0:3 0/1:3 |"}, {2, 3, "0/2:3 |"}, {2, 4, "0/2:3 | 0/3:3 0/4:3 |"},
        {3, 9, "0/3:3 0/4:3 |"}, // past the last bar: to the end
        {2, 2, "1/1:3"},         // nothing between: the target is left alone
        {3, 2, "1/1:3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "-" + std::to_string(c.end));
        TaggedSection t(1);
        CInstrumentDlg& d = *t.s.GetDefinition(0);
        Fill(d, t.s.GetSystem(0)->GetAt(0)->m_voice1, "0/0:3 0/1:3 | 0/2:3 | 0/3:3 0/4:3 |");
        nChordArray target;
        Fill(d, target, "1/1:3");
        // The result is 0 in every row, also when nothing was copied, so only the target's content
        // tells the cases apart.
        EXPECT_EQ(CopyBarRange(t.s, target, c.first, c.end), 0);
        EXPECT_EQ(Text(d, target), c.copied);
        EXPECT_TRUE(d.m_voice1.IsEmpty());
        // The section keeps its own chords.
        EXPECT_EQ(t.s.GetSystem(0)->GetAt(0)->m_voice1.GetSize(), 8);
        if (target.GetSize() > 0) EXPECT_NE(target.GetAt(0), t.s.GetSystem(0)->GetAt(0)->m_voice1.GetAt(0));
    }
}

TEST(BarRange, SecondVoiceWhenTheFirstIsEmpty)
{
    TaggedSection t(1);
    CInstrumentDlg& d = *t.s.GetDefinition(0);
    // The tag chord has to go first, because voice 2 is used only when voice 1 is empty.
    t.s.GetSystem(0)->GetAt(0)->m_voice1.RemoveAll();
    Fill(d, t.s.GetSystem(0)->GetAt(0)->m_voice2, "2/2:3 | 3/3:3 |");
    nChordArray target;
    CopyBarRange(t.s, target, 2, 3);
    EXPECT_EQ(Text(d, target), "3/3:3 |");
}

TEST(AfterImport, NotesRespelledOnTheTablatureAndKey)
{
    TaggedSection t(2);
    CInstrumentDlg& d = *t.s.GetDefinition(0);
    d.m_key.Set(1, false);
    nChordArray& voice = t.s.GetSystem(1)->GetAt(0)->m_voice2;
    auto* c = new nChord;
    c->rhythm = 3;
    nNotes* n = c->notes.SetNote(66, 4, 0, true); // F#4 on the C course
    // The pointer is read again after the rebuild, so the note must be respelled in place. Its
    // pitch 66 stays, and the course becomes 1, where D4 at 62 needs fret 4.
    voice.Add(c);
    RebuildAfterImport(t.s);
    EXPECT_EQ(n->pitch, 66);
    EXPECT_EQ(n->course, 1);
    EXPECT_EQ(n->staffPitch, d.m_key.PitchToStep(66));
    EXPECT_TRUE(d.m_voice1.IsEmpty());
    EXPECT_TRUE(d.m_voice2.IsEmpty());
    EXPECT_EQ(voice.GetSize(), 1);
}

} // namespace

// System 0 holds bars 1 and 2, and system 1 holds bars 3 and 4. Were the break counted as a bar,
// the range 3 to 4 would no longer yield the first bar of system 1.
TEST(BarRange, BarsAreCountedAcrossSystemBreaks)
{
    // Each system ends on a bar line; the break between systems is no bar.
    TaggedSection t(2);
    CInstrumentDlg& d = *t.s.GetDefinition(0);
    Fill(d, t.s.GetSystem(0)->GetAt(0)->m_voice1, "0/0:3 | 0/1:3 |");
    Fill(d, t.s.GetSystem(1)->GetAt(0)->m_voice1, "0/2:3 | 0/3:3 |");
    struct Case {
        int first, end;
        const char* copied;
    } cases[] = {
        {2, 3, "0/1:3 |"},
        {3, 4, "0/2:3 |"},
        {3, 5, "0/2:3 | 0/3:3 |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "-" + std::to_string(c.end));
        nChordArray target;
        CopyBarRange(t.s, target, c.first, c.end);
        EXPECT_EQ(Text(d, target), c.copied);
    }
}
