#include "support/ScoreBuilder.h"

#include <gtest/gtest.h>

namespace {

using namespace scorebuild;

struct ListCase {
    std::vector<std::string> systems;
    std::string list;
    int breaks;
};

TEST(LinearVoice, RebuildJoinsSystemsWithTheBreakChord)
{
    const ListCase cases[] = {
        {{"a b |"}, "a b |", 0},
        {{"a b |", "", ""}, "a b |", 0},        // trailing breaks go
        {{"a |", "", "b |"}, "a | / / b |", 2}, // an empty middle system keeps its break
        {{"a |", "b |"}, "a | / b |", 1},
    };
    for (const ListCase& c : cases) {
        CSystemArray s;
        Build(s, c.systems);
        CInstrumentDlg* d = s.RebuildVoiceList(0, 0, 0, 0);
        EXPECT_EQ(Text(d->m_voice1), c.list);
        EXPECT_EQ(CSystemArray::BreakCount(*d, 0), c.breaks) << c.list;
        for (const nChord* chord : d->m_voice1)
            if (chord->IsContinuationBar()) EXPECT_EQ(chord, &s.m_systemBreak);
    }
}

TEST(LinearVoice, TicksBarIndexesAndPlayStart)
{
    CSystemArray s;
    s.m_metreNumerator = 3;
    Build(s, {"a b.h |", "c"});
    CInstrumentDlg* d = s.RebuildVoiceList(0, 0, 0, 200);
    const nChordArray& list = d->m_voice1;
    ASSERT_EQ(Text(list), "a b | / c");
    EXPECT_EQ(list.GetAt(1)->startTick, 192);
    EXPECT_EQ(list.GetAt(4)->startTick, 576);
    EXPECT_EQ(list.GetAt(1)->barIndex, 0);
    EXPECT_EQ(list.GetAt(4)->barIndex, 1); // a 3/4 bar is 576 ticks
    EXPECT_EQ(list.cursor, 4);             // the first chord at or after tick 200
    EXPECT_EQ(d->m_voice2.cursor, 0);

    // Rebuilding from a later system counts from that system.
    d = s.RebuildVoiceList(1, 0, 0, 0);
    EXPECT_EQ(Text(d->m_voice1), "c");
    EXPECT_EQ(d->m_voice1.GetAt(0)->startTick, 0);
}

TEST(LinearVoice, BadIndexesThrowAndListsNeverOwnChords)
{
    CSystemArray s;
    Build(s, {"a |", "b |"});
    EXPECT_THROW(s.RebuildVoiceList(0, 1, 0, 0), CInvalidArgException);
    CInstrumentDlg* d = s.RebuildVoiceList(0, 0, 0, 0);
    nChord* a = d->m_voice1.GetAt(0);
    s.ClearVoiceLists();
    EXPECT_TRUE(d->m_voice1.IsEmpty());
    EXPECT_EQ(s.GetAt(0)->GetAt(0)->m_voice1.GetAt(0), a); // still there, still the same chord
    s.GetAt(1)->RemoveAll();
    EXPECT_THROW(s.RebuildVoiceList(0, 0, 0, 0), CInvalidArgException);
}

TEST(LinearVoice, PouringAddsSystemsAndPassesSkipSystems)
{
    CSystemArray s;
    Build(s, {"", "", ""});
    s.GetAt(1)->m_skip = 1;
    nChordArray list;
    list.SetOwning(false);
    Fill(s, list, "a | / b | / c | / d |");
    s.DistributeVoice(list, 0, 0);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(Layout(s), "a | ;  ; b | ; c | ; d |");
    EXPECT_EQ(s.GetSize(), 5);
    for (CStaveArray* system : s) EXPECT_EQ(system->GetSize(), 1); // appended systems have their part
}

struct ReflowCase {
    const char* name;
    std::vector<std::string> systems;
    int elements;
    std::string layout;
};

TEST(Reflow, TwoPassesLayTheMusicOutAgain)
{
    const ReflowCase cases[] = {
        // Eleven slots get no break, however many systems they came from.
        {"short voice", {"a b c d |", "e f g h |", "i"}, 20, "a b c d | e f g h | i"},
        // The break goes before the first bar line after more than 20 slots;
        // the bar line opens the next system.
        {"ten bars",
         {Bars(10)},
         20,
         "a b c d | e f g h | i j k l | m n o p | q r s t ; | u v w x | y z A B | C D E F | G H I J | K L M N |"},
        // A bar line among the last ten slots never starts a system.
        {"short tail", {Bars(2), Bars(2, 'i')}, 5, "a b c d | e f g h ; | i j k l | m n o p |"},
        // Blank systems go; the first stays even when empty.
        {"blank systems", {"", "", ""}, 20, ""},
    };
    for (const ReflowCase& c : cases) {
        CSystemArray s;
        Build(s, c.systems);
        s.Reflow(1, c.elements);
        EXPECT_EQ(s.GetSize(), 1) << c.name;
        EXPECT_EQ(s.Reflow(0, c.elements), 1);
        EXPECT_EQ(Layout(s), c.layout) << c.name;
        const CInstrumentDlg* d = s.GetDefinition(0);
        EXPECT_TRUE(d->m_voice1.IsEmpty() && d->m_voice2.IsEmpty()) << c.name;
    }
}

TEST(Reflow, VoicesBreakIndependentlyAndSkipSystemsStay)
{
    CSystemArray s;
    Build(s, {Bars(5), "", Bars(5, 'u')}, {"x y |"});
    s.GetAt(1)->m_skip = 1;
    s.Reflow(1, 20);
    s.Reflow(0, 20);
    // Voice 1 is long enough to break; voice 2 stays in the first system.
    EXPECT_EQ(
        Layout(s, 1),
        "a b c d | e f g h | i j k l | m n o p | q r s t ;  ; | u v w x | y z A B | C D E F | G H I J | K L M N |");
    EXPECT_EQ(Chords(s, 2), " x y ; ;");
    EXPECT_EQ(s.GetAt(1)->m_skip, 1);
}

TEST(Reflow, EverySectionOfTheListTwice)
{
    CSectionArray sections;
    for (int i = 0; i < 2; ++i) {
        auto* s = new CSystemArray;
        Build(*s, {"a |", "b |", ""});
        sections.Add(s);
    }
    sections.ReflowAll(20);
    for (CSystemArray* s : sections) EXPECT_EQ(Layout(*s), "a | b |");
}

TEST(DeleteBlankSystems, KeepsTheFirstAndSystemsWithContent)
{
    CSystemArray s;
    Build(s, {"", "a |", "|", "", "", ""});
    s.GetAt(3)->m_skip = 1;
    s.GetAt(4)->Text().m_text = "Verse";
    s.m_currentSystem = 5;
    s.DeleteBlankSystems();
    // A system holding only a bar line is blank.
    EXPECT_EQ(Layout(s), " ; a | ;  ; ");
    EXPECT_EQ(s.m_currentSystem, 3);

    CSystemArray none;
    Build(none, {"a |", "b |"});
    none.m_definitions.RemoveAll(); // no definitions: only content keeps a system
    none.DeleteBlankSystems();
    EXPECT_EQ(none.GetSize(), 1);
    EXPECT_EQ(none.m_currentSystem, 0);
}

TEST(NumberBars, RestartsAndSkippedSystems)
{
    CSystemArray s;
    Build(s, {Bars(2), Bars(1), "", Bars(2), "a b"});
    s.GetAt(1)->m_restart = 1;
    s.GetAt(2)->m_skip = 1;
    s.GetAt(2)->m_bars.m_firstNumber = 7;
    s.GetAt(2)->m_bars.m_nextNumber = 9;
    s.m_barNumberOffset = 1;
    for (int pass = 0; pass < 2; ++pass) { // numbering again gives the same numbers
        if (pass == 0)
            s.Update(false);
        else
            s.NumberBars(0);
        const int first[] = {1, 1, 7, 2, 4};
        const int next[] = {3, 2, 9, 4, 5};
        for (int i = 0; i < s.GetSize(); ++i) {
            EXPECT_EQ(s.GetAt(i)->m_bars.m_firstNumber, first[i]) << i;
            EXPECT_EQ(s.GetAt(i)->m_bars.m_nextNumber, next[i]) << i;
            EXPECT_EQ(s.GetAt(i)->m_positionWord, (4u << 16) | static_cast<DWORD>(i));
        }
        EXPECT_EQ(s.GetAt(0)->m_bars.GetSize(), 2);
        EXPECT_EQ(s.GetAt(2)->m_bars.GetSize(), 0);
    }
    // The first bar number of the section moves everything but restarts.
    s.m_barNumberOffset = 10;
    s.NumberBars(0);
    EXPECT_EQ(s.GetAt(0)->m_bars.m_firstNumber, 10);
    EXPECT_EQ(s.GetAt(1)->m_bars.m_firstNumber, 1);

    CSystemArray empty;
    empty.RemoveAll();
    EXPECT_THROW(empty.NumberBars(0), CInvalidArgException);
    s.GetAt(3)->RemoveAll();
    EXPECT_THROW(s.NumberBars(0), CInvalidArgException);
}

TEST(NumberBars, AVoiceOfOneUnnumberedBarLineNumbersTheSameTwice)
{
    CSystemArray s;
    Build(s, {"|", "a |"});
    s.GetAt(0)->GetAt(0)->m_voice1.GetAt(0)->rhythm = 0x80;
    for (int pass = 0; pass < 2; ++pass) {
        s.NumberBars(0);
        EXPECT_EQ(s.GetAt(0)->m_bars.m_nextNumber, 1) << pass;
        EXPECT_EQ(s.GetAt(1)->m_bars.m_firstNumber, 1) << pass;
    }
}

TEST(NumberBars, CountsTheActiveVoiceOfTheFirstPart)
{
    CSystemArray s;
    Build(s, {"a |", "b |"}, {Bars(3), ""});
    s.GetAt(0)->GetAt(0)->m_activeVoice = 1;
    s.NumberBars(0);
    EXPECT_EQ(s.GetAt(0)->m_bars.m_nextNumber, 4);
    EXPECT_EQ(s.GetAt(1)->m_bars.m_firstNumber, 4);
}

TEST(PropagateKeys, AChangeHoldsFromTheNextSystem)
{
    CSystemArray s;
    s.m_key.Set(1, true);
    Build(s, {"a |", "b #2 c |", "d |", "e #3", "f"});
    EXPECT_EQ(s.PropagateKeys(), 1);
    const int counts[] = {1, 1, 2, 2, 3};
    const int flats[] = {1, 1, 0, 0, 0};
    for (int i = 0; i < s.GetSize(); ++i) {
        EXPECT_EQ(s.GetAt(i)->m_key.m_count, counts[i]) << i;
        EXPECT_EQ(s.GetAt(i)->m_key.m_flats, flats[i]) << i;
    }
    EXPECT_EQ(s.m_key.m_count, 1); // the section's own key is not touched
}

TEST(Update, PositionsFromTheSectionStartAndEmptyLists)
{
    CSystemArray s;
    Build(s, {"a b c d |", "e f"}, {"x.h |"});
    nChord* f = s.GetAt(1)->GetAt(0)->m_voice1.GetAt(1);
    EXPECT_EQ(s.Update(true), 1);
    EXPECT_EQ(f->startTick, 5 * 192);
    EXPECT_EQ(f->barIndex, 1);
    const CInstrumentDlg* d = s.GetDefinition(0);
    EXPECT_TRUE(d->m_voice1.IsEmpty());
    EXPECT_TRUE(d->m_voice2.IsEmpty());
    EXPECT_EQ(d->m_voice1.cursor, 0);
    EXPECT_EQ(s.GetAt(1)->m_bars.m_firstNumber, 2);
}

TEST(ResetBarsPerSystem, BarCountsAndTheBreakCountsAsABar)
{
    CSystemArray s;
    Build(s, {Bars(3), Bars(8, 'm'), "", "", "", ""}, {"x |"});
    s.ResetBarsPerSystem(5);
    // The break after the first system's three bars counts as the fourth bar.
    const std::string layout = Layout(s);
    EXPECT_EQ(layout, "a b c d | e f g h | i j k l | m n o p | ; "
                      "q r s t | u v w x | y z A B | C D E F | G H I J | ; "
                      "K L M N | O P Q R | ;  ;  ; ");
    EXPECT_EQ(Chords(s, 2), " x ; ; ; ; ;");
    EXPECT_EQ(s.GetSize(), 6); // surplus systems stay
    EXPECT_TRUE(s.GetDefinition(0)->m_voice1.IsEmpty());

    CSystemArray grow;
    Build(grow, {Bars(7)});
    grow.ResetBarsPerSystem(2);
    EXPECT_EQ(grow.GetSize(), 4);

    // No bars per system is taken as one, not as systems without end.
    for (int n : {0, -3}) {
        CSystemArray none;
        Build(none, {Bars(3)});
        none.ResetBarsPerSystem(n);
        EXPECT_EQ(Layout(none), "a b c d | ; e f g h | ; i j k l |") << n;
    }
}

TEST(ClearVoice, ModesAndTheNewSystemValues)
{
    CSystemArray s;
    Build(s, {"a |", "b |"});
    std::vector<nChord*> taken;
    for (CStaveArray* system : s)
        for (nChord* c : system->GetAt(0)->m_voice1) taken.push_back(c);
    s.m_layoutPair[0] = s.m_layoutPair[1] = 9;
    s.ClearVoice(0, 0);
    EXPECT_EQ(Layout(s), " ; ");
    EXPECT_EQ(s.m_layoutPair[0], 4);
    EXPECT_EQ(s.m_layoutPair[1], 4);
    for (nChord* c : taken) delete c; // mode 0 handed them back
    EXPECT_THROW(s.ClearVoice(1, 0), CInvalidArgException);
    Build(s, {"a |"});
    s.ClearVoice(0, 1);
    EXPECT_EQ(Layout(s), "");
}

TEST(FixUpAfterLoad, AttachesDefinitionsAndSurvivesAFailedUpdate)
{
    CSystemArray s;
    Build(s, {"a |", "b |"});
    CInstrumentDlg* d = s.GetDefinition(0);
    ASSERT_EQ(d->GetStaffCount(), 1);
    d->m_pageVoices = 0;
    d->m_closeSystems = 4;
    EXPECT_TRUE(s.FixUpAfterLoad());
    EXPECT_EQ(d->m_closeSystems, 1);
    EXPECT_EQ(d->GetStaff(0)->m_spacingBelow, 1);
    EXPECT_EQ(s.GetAt(1)->GetAt(0)->m_definition, d);

    d->m_pageVoices = 2; // both voices shown: the spacing stays
    d->m_closeSystems = 4;
    EXPECT_TRUE(s.FixUpAfterLoad());
    EXPECT_EQ(d->m_closeSystems, 4);

    s.GetAt(1)->RemoveAll(); // a system without its part makes the update fail
    s.m_metreNumerator = 3;
    EXPECT_FALSE(s.FixUpAfterLoad());
    EXPECT_EQ(s.m_lastError, "Error setting instruments");
    EXPECT_EQ(s.m_metreNumerator, 2);
    EXPECT_EQ(s.m_metreDenominator, 2);
}

TEST(FixUpAfterLoad, AnUpdateThatFailsOnAMissingPartRetimesNothing)
{
    // A system without the current part stops the update before any voice
    // is timed: the chords of the other systems stay as they were read.
    CSystemArray s;
    Build(s, {"a b |", "c |"});
    nChordArray& first = s.GetAt(0)->GetAt(0)->m_voice1;
    for (nChord* c : first) c->rhythm = static_cast<WORD>(c->rhythm & ~nChord::kGroupStart);
    std::vector<WORD> before;
    for (const nChord* c : first) before.push_back(c->rhythm);
    s.GetAt(1)->RemoveAll();
    EXPECT_THROW(s.Update(false), CInvalidArgException);
    std::vector<WORD> after;
    for (const nChord* c : first) after.push_back(c->rhythm);
    EXPECT_EQ(after, before);

    // With every part in place the same update times them.
    CSystemArray whole;
    Build(whole, {"a b |", "c |"});
    for (nChord* c : whole.GetAt(0)->GetAt(0)->m_voice1)
        c->rhythm = static_cast<WORD>(c->rhythm & ~nChord::kGroupStart);
    whole.Update(false);
    EXPECT_TRUE(whole.GetAt(0)->GetAt(0)->m_voice1.GetAt(0)->rhythm & nChord::kGroupStart);
}

} // namespace
