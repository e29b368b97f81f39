// Marking signs of notes, the "+n" fret position over a chord, and letters
// drawn smaller or larger on tablature.
#include <gtest/gtest.h>

#include <climits>
#include <regex>
#include <set>
#include <string>

#include "StaffFixtures.h"
#include "StaffRecording.h"

namespace {

using stafffix::Section;
using namespace stafflog;

std::string Inside(const std::string& log, const std::string& kind)
{
    const size_t at = log.find("BeginGroup " + kind);
    if (at == std::string::npos) return {};
    return log.substr(at, log.find("EndGroup", at) - at);
}

TEST(NoteMarkings, SignsOfTheUpperAndLowerMarkings)
{
    struct Case {
        bool tablature;
        WORD links;
        int glyph;     // a glyph drawn once; 0 for a shape
        int polylines; // lines drawn by the marking
    };
    const Case cases[] = {
        {true, 0x5000, 233, 0},  {true, 0x6000, 214, 0},  {true, 0x0500, 250, 0},  {true, 0x0600, 72, 0},
        {true, 0x0900, 254, 0},  {true, 0x0A00, 253, 0},  {true, 0x7000, 0, 1},    {false, 0x5000, 211, 0},
        {false, 0x6000, 181, 0}, {false, 0x0900, 282, 0}, {false, 0x0A00, 253, 0},
    };
    for (const Case& c : cases) {
        Section f;
        stafffix::Lute(f.Def(), "GDAFCG", 6);
        stafffix::Staff(f.Def(), c.tablature, CClef::clefG);
        f.Voices(0, c.tablature ? "3:0/0,3/2 |" : "3:n67 |");
        f.Part().m_voice1.GetAt(0)->notes.GetAt(0)->links = c.links;
        const std::string marking = Inside(Log(f), "marking");
        const MusicFont font = c.tablature ? MusicFont::TabFlags : MusicFont::Notation;
        ASSERT_FALSE(marking.empty()) << std::hex << c.links;
        if (c.glyph) EXPECT_EQ(Count(marking, G(static_cast<char16_t>(c.glyph), font)), 1) << std::hex << c.links;
        EXPECT_EQ(Matching(marking, "^Polyline"), c.polylines) << std::hex << c.links << "\n" << marking;
    }
    // A note shown only while editing has no marking; "B" and "A" stand beside a head.
    for (auto [links, text] : {std::pair{WORD(0x0500), "\"B\""}, std::pair{WORD(0x0600), "\"A\""}}) {
        Section f;
        stafffix::Staff(f.Def(), false, CClef::clefG);
        f.Voices(0, "3:n67 |");
        f.Part().m_voice1.GetAt(0)->notes.GetAt(0)->links = links;
        EXPECT_EQ(Count(Inside(Log(f), "marking"), text), 1);
    }
}

// A tied note (link kind 8, as the imports and "Tied note" set it on the note
// that goes on sounding) gets its tie from the chord before it.
TEST(NoteMarkings, ATiedNoteIsTiedToTheChordBefore)
{
    for (bool tablature : {true, false}) {
        SCOPED_TRACE(tablature ? "tablature" : "notation");
        Section f;
        stafffix::Lute(f.Def(), "GDAFCG", 6);
        stafffix::Staff(f.Def(), tablature, CClef::clefG);
        f.Voices(0, tablature ? "3:2/0 3:2/0 3:0/1 |" : "3:n67 3:n67 3:n69 |");
        f.Part().m_voice1.GetAt(1)->notes.GetAt(0)->links = 0x800;
        const std::string log = Log(f);
        EXPECT_EQ(Count(log, "BeginGroup tie"), 1) << log;
        const std::string tie = Inside(log, "tie");
        const std::regex point("(-?\\d+),(-?\\d+)");
        ASSERT_TRUE(std::regex_search(tie, point)) << tie;
        const StaffLayout layout = LaidOut(f);
        // From the first chord's column towards the second's, not beyond it.
        int xs[2] = {INT_MAX, INT_MIN};
        for (std::sregex_iterator it(tie.begin(), tie.end(), point), end; it != end; ++it) {
            xs[0] = std::min(xs[0], std::stoi((*it)[1]));
            xs[1] = std::max(xs[1], std::stoi((*it)[1]));
        }
        EXPECT_LT(xs[0], layout.CellX(1, 0)) << tie;
        EXPECT_LE(xs[1], layout.CellX(1, 0) + layout.lineSpacing) << tie;
        EXPECT_GT(xs[1] - xs[0], layout.lineSpacing) << tie;
    }
}

TEST(NoteMarkings, AHoldLineReachesTheNextCourseTheChordSounds)
{
    Section f;
    stafffix::Lute(f.Def(), "GDAFCG", 6);
    stafffix::Staff(f.Def(), true);
    f.Voices(0, "3:0/0,2/2 3:0/0 |");
    f.Part().m_voice1.GetAt(0)->notes.FindByCourse(0).first->links = 0x7000;
    f.Part().m_voice1.GetAt(1)->notes.FindByCourse(0).first->links = 0x7000;
    const std::string log = Log(f);
    const StaffLayout s = LaidOut(f);
    std::smatch m;
    const std::string first = Inside(log, "marking");
    ASSERT_TRUE(std::regex_search(first, m, std::regex("Polyline (-?\\d+),(-?\\d+) \\1,(-?\\d+)"))) << first;
    EXPECT_GT(std::stoi(m[3]), std::stoi(m[2])) << "down";
    EXPECT_LT(std::stoi(m[3]), s.CourseY(2) + s.lineSpacing / 2) << "towards the third course's letter";
    EXPECT_GT(std::stoi(m[3]), s.CourseY(1));
    // Alone on its course the line stops half a spacing above the bottom line.
    const std::string second = Inside(log.substr(log.find("BeginGroup marking") + 1), "marking");
    ASSERT_TRUE(std::regex_search(second, m, std::regex("Polyline (-?\\d+),(-?\\d+) \\1,(-?\\d+)"))) << second;
    EXPECT_LE(std::stoi(m[3]), s.rect.top + 5 * s.lineSpacing - s.lineSpacing / 2);
}

TEST(TabLetters, FretPositionOverTheChord)
{
    Section f;
    stafffix::Lute(f.Def(), "GDAFCG", 6);
    stafffix::Staff(f.Def(), true);
    f.Voices(0, "3:0/3 3:0/2 |");
    f.Part().m_voice1.GetAt(0)->markByte = 0x30;
    const std::string log = Log(f);
    const StaffLayout s = LaidOut(f);
    EXPECT_EQ(Matching(log, "^TextOut 100," + std::to_string(s.rect.top - 2 * s.lineSpacing) + " \"\\+3\""), 1) << log;
    EXPECT_EQ(Count(log, "\"+"), 1);
}

// The heights of the fonts the letters of a log are drawn with.
std::vector<int> LetterHeights(const std::string& log)
{
    std::vector<int> heights;
    const std::regex re("^TextOut -?\\d+,-?\\d+ \"[a-z]\" font\\([^,]*,(-?\\d+),");
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, re)) heights.push_back(std::stoi(m[1]));
    }
    return heights;
}

TEST(TabLetters, RunsOfSmallerAndLargerLettersAndSmallLetters)
{
    // Type 5 opens and closes a run of smaller letters, type 6 of larger ones.
    Section f;
    stafffix::Lute(f.Def(), "GDAFCG", 6);
    stafffix::Staff(f.Def(), true);
    f.Voices(0, "3:0/0 3:0/1 3:0/2 3:0/3 3:0/4 3:0/5 3:0/6 |");
    nChordArray& v = f.Part().m_voice1;
    // Slot 4 is the bar line of the first four quarters.
    v.GetAt(1)->flags |= 5 << 4;
    v.GetAt(3)->flags |= 5 << 4;
    v.GetAt(5)->flags |= 6 << 4;
    v.GetAt(7)->notes.GetAt(0)->extra = 0x10;
    const std::vector<int> h = LetterHeights(Log(f));
    ASSERT_EQ(h.size(), 7u);
    // Heights are negative em sizes: a smaller letter has a larger value.
    EXPECT_EQ(h[0], h[3]) << "the run closed at the fourth chord";
    EXPECT_GT(h[1], h[0]);
    EXPECT_EQ(h[1], h[2]);
    EXPECT_LT(h[4], h[0]) << "a larger run";
    EXPECT_EQ(h[5], h[4]);
    EXPECT_GT(h[6], h[5]) << "a small letter inside the larger run";
}

} // namespace

namespace {

// A stopped diapason shows its fret beside the course number, smaller and
// after it; an open one the number alone; French tablature its letter.
TEST(TabLetters, AStoppedDiapasonShowsItsFretBesideTheCourseNumber)
{
    struct Case {
        int style;
        int fret;
        std::vector<std::string> signs; // as drawn, the course's sign first
    } cases[] = {
        {CTabInstrument::styleItalian, 2, {"8", "2"}}, {CTabInstrument::styleItalian, 0, {"8"}},
        {CTabInstrument::styleMixed, 3, {"8", "d"}},   {CTabInstrument::styleMixed, 0, {"8"}},
        {CTabInstrument::styleFrench, 2, {"c"}},
    };
    struct Text {
        int x, y, height;
        std::string s;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + " fret " + std::to_string(c.fret));
        Section f;
        stafffix::Lute(f.Def(), "GDAFCGFD", 6, c.style);
        stafffix::Staff(f.Def(), true);
        f.Voices(0, "3:7/" + std::to_string(c.fret) + " |");
        const std::string log = GroupLog(Log(f), "note");
        std::vector<Text> texts;
        const std::regex re("TextOut (-?\\d+),(-?\\d+) \"([^\"]*)\" font\\([^,]*,(-?\\d+),");
        for (auto it = std::sregex_iterator(log.begin(), log.end(), re); it != std::sregex_iterator(); ++it)
            texts.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[4]), (*it)[3]});
        ASSERT_EQ(texts.size(), c.signs.size()) << log;
        for (size_t k = 0; k < texts.size(); ++k) EXPECT_EQ(texts[k].s, c.signs[k]);
        if (texts.size() < 2) continue;
        EXPECT_GT(texts[1].x, texts[0].x) << "after the number";
        // Heights are negative em sizes: a smaller sign has a larger value.
        EXPECT_GT(texts[1].height, texts[0].height) << "smaller";
        EXPECT_GE(texts[1].y, texts[0].y) << "not raised over the number";
    }
}

} // namespace
