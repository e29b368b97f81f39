// Rhythm signs above tablature: which chords draw a flag, the tuplet number
// and bracket, the curve of chord code 5 and what a finished group shows.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "StaffFixtures.h"
#include "StaffRecording.h"
#include "framework/core/MulDiv.h"
#include "view/draw/GraphicUtil.h"

namespace {

using stafffix::Section;
using namespace stafflog;

constexpr WORD kTriplet = 0x10; // tuplet code 1: three in the time of two

struct Tab {
    Section f;
    explicit Tab(const std::string& voice, int grouping = 0)
    {
        stafffix::Lute(f.Def(), "GDAFCG", 6);
        f.Def().m_tab.m_flagGrouping = grouping;
        stafffix::Staff(f.Def(), true);
        f.Voices(0, voice);
    }
    nChord& At(int i) { return *f.Part().m_voice1.GetAt(i); }
    CClef& Staff() { return *f.Part().GetAt(0); }
};

TEST(TabFlags, WhichChordsDrawAFlag)
{
    struct Case {
        const char* name;
        std::function<void(Tab&)> set;
        int flags;
    };
    const Case cases[] = {
        {"a repeated rhythm draws one flag", [](Tab&) {}, 1},
        {"a chord of code 2 draws its flag again", [](Tab& t) { t.At(1).flags |= 2 << 8; }, 2},
        {"a chord of code 3 draws none", [](Tab& t) { t.At(0).flags |= 3 << 8; }, 1},
        {"every chord with the repeat-all option", [](Tab& t) { t.f.Def().m_tab.m_showAllFlags = 1; }, 3},
        {"a dotted chord changes the rhythm", [](Tab& t) { t.At(1).rhythm |= nChord::kDot; }, 3},
    };
    for (const Case& c : cases) {
        Tab t("4:0/0 4:0/1 4:0/2");
        c.set(t);
        EXPECT_EQ(Count(Log(t.f), "BeginGroup flag"), c.flags) << c.name;
    }
}

TEST(TabFlags, TupletNumberOverTheFlagAndBracketsOfUnbeamedValues)
{
    // Three triplet quarters: the number over the first flag and a bracket;
    // three triplet eighths: the number only.
    for (auto [voice, bracket] : {std::pair{"3:0/0 3:0/1 3:0/2 |", true}, std::pair{"4:0/0 4:0/1 4:0/2 |", false}}) {
        Tab t(voice);
        for (int i = 0; i < 3; ++i) t.At(i).rhythm |= kTriplet;
        const std::string log = Log(t.f);
        EXPECT_EQ(Count(log, "BeginGroup tuplet"), bracket ? 1 : 0) << voice;
        EXPECT_EQ(Count(log, "\"3\""), bracket ? 2 : 1) << voice << "\n" << log;
    }
    // An ordinary chord after an unfinished tuplet closes it one mean chord
    // spacing before that chord: chords at 100 and 160, the closing one at
    // 220, so the bracket ends at 160.
    Tab t("3:0/0 3:0/1 3:0/2 |");
    t.At(0).rhythm |= kTriplet;
    t.At(1).rhythm |= kTriplet;
    const std::string log = Log(t.f);
    ASSERT_EQ(Count(log, "BeginGroup tuplet"), 1) << log;
    const int hook = LaidOut(t.f).lineSpacing / 2;
    CRecordingDC dc;
    const int w = std::max(1, GraphicUtil(&dc, 100).ScaleY(20));
    EXPECT_EQ(Matching(log, "^Polyline \\S+ \\S+ " + std::to_string(160 + hook - w / 2) + ","), 1) << log;
    // A bar line drops a tuplet the last chord left open.
    Tab open("3:0/0 3:0/1 | 3:0/2");
    open.At(0).rhythm |= kTriplet;
    open.At(1).rhythm |= kTriplet;
    EXPECT_EQ(Count(Log(open.f), "BeginGroup tuplet"), 0);
}

TEST(TabFlags, ChordCodeFiveCurvesUnderTheFlagFromTheChordBefore)
{
    Tab t("3:0/0 4:0/1@5");
    const std::string flag = Log(t.f);
    const std::string second = flag.substr(flag.rfind("BeginGroup flag"));
    EXPECT_GE(Matching(second.substr(0, second.find("EndGroup")), "FillPath M100,"), 1) << flag;
}

TEST(TabFlags, BeamedValuesInsideATupletAreBeamedByTheirGroup)
{
    // Beam style 1: the eighths of a triplet draw no flag of their own; the
    // group's flush beams them and numbers the tuplet.
    Tab t("4:0/0 4:0/1 4:0/2 |", 0x10);
    for (int i = 0; i < 3; ++i) {
        t.At(i).rhythm |= kTriplet;
        t.At(i).groupIndex = static_cast<BYTE>(i);
    }
    const std::string log = Log(t.f);
    EXPECT_EQ(Count(log, "BeginGroup flag"), 0) << log;
    EXPECT_GE(Matching(log, "^Polygon"), 1) << "the beam";
    EXPECT_EQ(Count(log, "\"3\""), 1);
}

TEST(TabFlags, ABeamedTupletShowsItsOwnNumberNotItsCountOfNotes)
{
    // Sixteenths in triplet time filling a quarter are a sextuplet however
    // they are split: 6, not 5 or 7; eighths in triplet time read 3.
    const struct {
        const char* voice;
        const char* number;
    } cases[] = {
        {"5:0/0 5:0/1 5:0/2 5:0/0 5:0/1 5:0/2 |", "\"6\""},
        {"4:0/0 5:0/1 5:0/2 5:0/0 5:0/1 |", "\"6\""},
        {"5:0/0 5:0/1 5:0/2 5:0/0 5:0/1 6:0/2 6:0/0 |", "\"6\""},
        {"4:0/0 4:0/1 4:0/2 |", "\"3\""},
    };
    for (const auto& c : cases) {
        Tab t(c.voice, 0x10);
        const int n = t.f.Part().m_voice1.GetSize() - 1;
        for (int i = 0; i < n; ++i) {
            t.At(i).rhythm |= kTriplet;
            t.At(i).groupIndex = static_cast<BYTE>(i);
        }
        const std::string log = Log(t.f);
        EXPECT_EQ(Count(log, c.number), 1) << c.voice << "\n" << log;
        for (const char* wrong : {"\"5\"", "\"7\""}) EXPECT_EQ(Count(log, wrong), 0) << c.voice;
    }
}

TEST(TabFlags, EveryStyleDrawsEachValueWithItsOwnFlag)
{
    // Style 4 ("Sorvane") once drew its eighth with the grid dot.
    CTabInstrument tab;
    for (int style = 1; style < 8; ++style)
        for (int v = 0; v < 8; ++v) {
            tab.m_flagStyle = style;
            const GlyphInfo* g = GlyphService::Instance().Find(MusicFont::TabFlags, tab.GetTextBaseline(v));
            ASSERT_NE(g, nullptr) << style << " " << v;
            EXPECT_EQ(g->name, "flag." + std::to_string(style) + "." + std::to_string(v));
        }
    Tab t("4:0/0 |");
    t.f.Def().m_tab.m_flagStyle = 4;
    const std::string flag = GroupLog(Log(t.f), "flag");
    EXPECT_EQ(flag.find(G(154, MusicFont::TabFlags)), std::string::npos) << flag;
}

TEST(TabFlags, GroupsOfLuteBeamsShowFlagsOfDifferingPairs)
{
    // Character kind 1: a quarter and an eighth in one group each get a flag;
    // two eighths are beamed instead.
    for (auto [voice, flags] : {std::pair{"3:0/0 4:0/1 |", 2}, std::pair{"4:0/0 4:0/1 |", 0}}) {
        Tab t(voice, 1);
        t.At(1).groupIndex = 1;
        const std::string log = Log(t.f);
        EXPECT_EQ(Count(log, "BeginGroup flag"), flags) << voice << "\n" << log;
    }
}

} // namespace

namespace {

// A value reads the same beamed or alone: a group has as many beams as the
// value's single flag has strokes, over the staff (lute beams, where the
// eighth's flag has three) and under it (guitar beams, one as on a stem-down
// eighth).
TEST(TabFlags, ABeamedValueHasAsManyBeamsAsItsSingleFlagHasStrokes)
{
    const struct {
        int grouping;
        const char* voice;
        int beams;
    } cases[] = {
        {1, "4:0/0 4:0/1 |", 3},
        {1, "5:0/0 5:0/1 5:0/2 5:0/0 |", 4},
        {2, "4:0/0 4:0/1 |", 1},
        {2, "5:0/0 5:0/1 5:0/2 5:0/0 |", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.voice) + " grouping " + std::to_string(c.grouping));
        Tab t(c.voice, c.grouping);
        for (int i = 1; i + 1 < t.f.Part().m_voice1.GetSize(); ++i) t.At(i).groupIndex = static_cast<BYTE>(i);
        const std::string log = Log(t.f);
        EXPECT_EQ(Matching(log, "^Polygon"), c.beams) << log;
    }
    // The single eighth's flag under the staff has one stroke beside its stem.
    CTabInstrument guitar;
    guitar.m_flagGrouping = 2;
    const GlyphInfo* g = GlyphService::Instance().Find(MusicFont::TabFlags, guitar.GetTextBaseline(4));
    ASSERT_NE(g, nullptr);
    const CVectorPath* eighth = GlyphService::Instance().Outline(g->name);
    ASSERT_NE(eighth, nullptr);
    int closed = 0;
    for (const CVectorPath::Element& e : eighth->elements) closed += e.op == CVectorPath::Op::Close;
    EXPECT_EQ(closed, 2) << "a stem and one flag";
}

} // namespace
