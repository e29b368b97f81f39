/*
 * Tests moving bars between neighbouring systems, shifting them for all parts at once, and merging
 * a system into the one before it. Scores are built from short strings, one per system and voice,
 * and the result is compared as text in which " ; " separates the systems, so an empty system
 * still shows.
 */
#include "support/ScoreBuilder.h"

#include <gtest/gtest.h>

namespace {

using namespace scorebuild;

struct MoveCase {
    const char* name;
    std::vector<std::string> voice1, voice2;
    // Direction 1 moves the last bar of the system down, 0 moves its first bar up.
    int system, direction;
    bool activeOnly;
    int activeVoice;
    // 1 when the bar was moved, 0 when the move was refused and the layouts stay as they were.
    int result;
    std::string layout1, layout2;
};

TEST(MoveBar, BetweenNeighbouringSystems)
{
    const MoveCase cases[] = {
        {"down from the last system adds one", {"a b | c d |"}, {"x |"}, 0, 1, true, 0, 1, "a b | ; c d |", "x | ; "},
        {"a lone closing bar line: the whole voice goes",
         {"a b |", "c |"},
         {},
         0,
         1,
         true,
         0,
         1,
         " ; a b | c |",
         " ; "},
        {"a bare bar line belongs to the last bar", {"a ! b |", "c |"}, {}, 0, 1, true, 0, 1, "a ; ! b | c |", " ; "},
        {"up without any bar line moves the whole voice", {"x |", "a b"}, {}, 1, 0, true, 0, 1, "x | a b ; ", " ; "},
        {"up from the first system is refused", {"a | b |", "c |"}, {}, 0, 0, true, 0, 0, "a | b | ; c |", " ; "},
        {"down from an empty active voice is refused", {"", "c |"}, {"y |"}, 0, 1, true, 0, 0, " ; c |", "y | ; "},
        {"active voice 2 only: voice 1 stays",
         {"a | b |", "c |"},
         {"x | y |", "z |"},
         0,
         1,
         true,
         1,
         1,
         "a | b | ; c |",
         "x | ; y | z |"},
        {"both voices", {"a | b |", "c |"}, {"x | y |", "z |"}, 1, 0, false, 0, 1, "a | b | c | ; ", "x | y | z | ; "},
    };
    for (const MoveCase& c : cases) {
        CSystemArray s;
        Build(s, c.voice1, c.voice2);
        // The active voice counts from 0, while Layout below numbers the voices from 1. It is set
        // on the part the bar leaves.
        s.GetAt(c.system)->GetAt(0)->m_activeVoice = c.activeVoice;
        EXPECT_EQ(s.MoveBarBetweenSystems(c.system, 0, c.direction, c.activeOnly), c.result) << c.name;
        EXPECT_EQ(Layout(s, 1), c.layout1) << c.name;
        EXPECT_EQ(Layout(s, 2), c.layout2) << c.name;
    }
}

TEST(MoveBar, DownFromTheLastSystemWhileAnotherIsCurrent)
{
    CSystemArray s;
    Build(s, {"a |", "b | c |"});
    s.m_currentSystem = 0;
    // The system to move from is the argument, not the current one, and the system added at the
    // end leaves the current index alone.
    EXPECT_EQ(s.MoveBarBetweenSystems(1, 0, 1, true), 1);
    EXPECT_EQ(Layout(s), "a | ; b | ; c |");
    EXPECT_EQ(s.m_currentSystem, 0);
}

TEST(MoveBar, BadIndexesThrow)
{
    CSystemArray s;
    Build(s, {"a |", "b |"});
    EXPECT_THROW(s.MoveBarBetweenSystems(2, 0, 0, true), CInvalidArgException);
    EXPECT_THROW(s.MoveBarBetweenSystems(0, 1, 1, true), CInvalidArgException);
    // The target system now has no part to receive the bar. This has to be noticed before anything
    // is taken from the source.
    s.GetAt(1)->RemoveAll();
    EXPECT_THROW(s.MoveBarBetweenSystems(0, 0, 1, false), CInvalidArgException);
    EXPECT_EQ(Text(s.GetAt(0)->GetAt(0)->m_voice1), "a |"); // nothing taken before the refusal
}

TEST(ShiftBarsWholeSystem, EveryPartMovesAndOneSystemIsAdded)
{
    CSystemArray s;
    Build(s, {"a | b |"});
    auto* second = new CInstrumentDlg;
    s.AddInstrument(second);
    Fill(s, s.GetAt(0)->GetAt(1)->m_voice1, "p | q |");
    // Works from the current system. There is only one, so a second is added, and it needs both
    // parts to take "b |" and "q |".
    EXPECT_EQ(s.ShiftBarsWholeSystem(1), 1);
    ASSERT_EQ(s.GetSize(), 2);
    EXPECT_EQ(Text(s.GetAt(1)->GetAt(0)->m_voice1), "b |");
    EXPECT_EQ(Text(s.GetAt(1)->GetAt(1)->m_voice1), "q |");

    s.m_currentSystem = 1;
    EXPECT_EQ(s.ShiftBarsWholeSystem(0), 1);
    EXPECT_EQ(Text(s.GetAt(0)->GetAt(0)->m_voice1), "a | b |");
    EXPECT_EQ(Text(s.GetAt(0)->GetAt(1)->m_voice1), "p | q |");
    s.m_currentSystem = 0;
    // Unlike MoveBarBetweenSystems, this reports 1 even when there is nowhere to move to.
    EXPECT_EQ(s.ShiftBarsWholeSystem(0), 1); // nothing above the first system
    EXPECT_EQ(Text(s.GetAt(0)->GetAt(0)->m_voice1), "a | b |");
}

TEST(MergeSystem, BothVoicesGoUpAndTheIndexStaysValid)
{
    CSystemArray s;
    Build(s, {"a |", "b |", "c |", "d |"}, {"", "", "w |", "x |"});
    // The merged system has voice 2 active, yet "d" from voice 1 must move up too.
    s.GetAt(3)->GetAt(0)->m_activeVoice = 1;
    s.m_currentSystem = 1;
    s.MergeSystemWithPrevious(3);
    ASSERT_EQ(s.GetSize(), 3);
    EXPECT_EQ(Chords(s, 1), " a ; b ; c d");
    EXPECT_EQ(Chords(s, 2), " ; ; w x"); // the inactive voice is kept, not deleted
    // The current index steps from 1 to 0 here, and the next merge must not take it to -1.
    EXPECT_EQ(s.m_currentSystem, 0);

    s.MergeSystemWithPrevious(1);
    EXPECT_EQ(Chords(s, 1), " a b ; c d");
    EXPECT_EQ(s.m_currentSystem, 0); // never below the first system

    // System 0 has no predecessor and index 2 is past the end of the two left; both calls change
    // nothing and do not throw.
    s.MergeSystemWithPrevious(0);
    s.MergeSystemWithPrevious(2);
    EXPECT_EQ(s.GetSize(), 2);
}

} // namespace
