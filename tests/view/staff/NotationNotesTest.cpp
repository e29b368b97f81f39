// Staff-notation notes beyond their heads: respelling, displaced values,
// small notes, the octave mark and companion, rests beside notes, forced
// dots and notes that show no accidental.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>

#include "StaffFixtures.h"
#include "StaffRecording.h"
#include "support/RecordingPrompt.h"
#include "view/staff/StaffPainter.h"

namespace {

using stafffix::Section;
using namespace stafflog;

TEST(NotationNotes, RespellingCyclesTheWrittenForm)
{
    // Steps: 35 C4, 36 D, 37 E, 38 F, 39 G, 41 B.
    struct Case {
        CKey key;
        int step;
        char sign;
        int newStep;
        char newSign;
    };
    const Case cases[] = {
        {CKey(), 38, '#', 39, 'b'}, // F sharp is G flat
        {CKey(), 39, 'b', 38, '#'}, // and back
        {CKey(), 37, '#', 38, 'n'}, // E sharp is F natural
        {CKey(), 35, 'b', 34, 'n'}, // C flat is B natural
        {CKey(), 38, 'b', 37, 'n'}, // F flat is E natural
        {CKey(), 35, 'n', 34, '#'}, // C natural is B sharp
        {CKey(), 36, 'n', 36, 'n'}, // other naturals stay
        {CKey(), 36, 'x', 37, 'n'},       {CKey(), 36, 'z', 35, 'n'},
        {CKey(1, false), 38, 0, 38, '#'}, // no sign: the key's own
        {CKey(1, true), 41, 0, 41, 'b'},  {CKey(), 38, 0, 38, 'n'},
    };
    for (const Case& c : cases) {
        int step = c.step;
        char sign = c.sign;
        StaffPainter::RespellNote(c.key, step, sign);
        EXPECT_EQ(step, c.newStep) << c.step << " " << c.sign;
        EXPECT_EQ(sign, c.newSign) << c.step << " " << c.sign;
    }
}

struct OneNote {
    Section f;
    explicit OneNote(const char* voice, const std::function<void(nNotes&)>& set)
    {
        stafffix::Staff(f.Def(), false, CClef::clefG);
        f.Voices(0, voice);
        set(*f.Part().m_voice1.GetAt(0)->notes.GetAt(0));
    }
    // The staff as a drawing lays it out.
    StaffLayout Staff() { return LaidOut(f); }
};

// The TextOut lines drawing a notation glyph.
std::vector<std::string> Glyphs(const std::string& log, int code)
{
    std::vector<std::string> found;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("TextOut", 0) == 0 && line.find(G(static_cast<char16_t>(code))) != std::string::npos)
            found.push_back(line);
    return found;
}

int YOf(const std::string& textOut)
{
    std::smatch m;
    return std::regex_search(textOut, m, std::regex("^TextOut -?\\d+,(-?\\d+) ")) ? std::stoi(m[1]) : -1;
}

TEST(NotationNotes, FlagsOfANote)
{
    struct Case {
        const char* name;
        const char* voice;
        std::function<void(nNotes&)> set;
        int glyph;  // drawn once (0: nothing to check)
        int absent; // not drawn (0: nothing to check)
    };
    const Case cases[] = {
        {"a displacement lowers the value shown", "3:n64", [](nNotes& n) { n.options = 1; }, 102, 103},
        {"downward it raises it", "3:n64", [](nNotes& n) { n.options = 0x09; }, 108, 103},
        {"a forced dot", "3:n64", [](nNotes& n) { n.options = 0x04; }, 154, 0},
        {"a displaced dotted note drops its dot", "3.:n64", [](nNotes& n) { n.options = 1; }, 0, 154},
        {"a rest beside the note", "3:n64", [](nNotes& n) { n.options = 0x10; }, 123, 0},
        {"no accidental", "3:n66", [](nNotes& n) { n.extra = 0x20; }, 0, 150},
        {"respelled F sharp shows a flat", "3:n66", [](nNotes& n) { n.extra = 0x04; }, 151, 150},
        {"the octave mark", "3:n64", [](nNotes& n) { n.extra = 0x02; }, 244, 0},
    };
    for (const Case& c : cases) {
        OneNote t(c.voice, c.set);
        const std::string log = Log(t.f);
        if (c.glyph) EXPECT_EQ(Glyphs(log, c.glyph).size(), 1u) << c.name << "\n" << log;
        if (c.absent) EXPECT_TRUE(Glyphs(log, c.absent).empty()) << c.name;
    }
}

TEST(NotationNotes, OctaveMarkAndCompanionStandAnOctaveHigher)
{
    const int e4 = CKey().PitchToStep(64);
    OneNote mark("3:n64", [](nNotes& n) { n.extra = 0x02; });
    std::vector<std::string> heads = Glyphs(Log(mark.f), 103);
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(YOf(heads[0]), mark.Staff().StepY(e4 + 7));

    OneNote companion("3:n64", [](nNotes& n) { n.extra = 0x80; });
    const std::string log = Log(companion.f);
    heads = Glyphs(log, 103);
    ASSERT_EQ(heads.size(), 2u) << log;
    EXPECT_EQ(YOf(heads[0]), companion.Staff().StepY(e4));
    EXPECT_EQ(YOf(heads[1]), companion.Staff().StepY(e4 + 7));
    // The companion is a small note: its font is not the main head's.
    EXPECT_NE(heads[0].substr(heads[0].find("font(")), heads[1].substr(heads[1].find("font(")));
}

TEST(NotationNotes, ASmallNoteIsDrawnSmallerAndALittleRight)
{
    OneNote plain("3:n64", [](nNotes&) {});
    OneNote small("3:n64", [](nNotes& n) { n.extra = 0x10; });
    const std::vector<std::string> a = Glyphs(Log(plain.f), 103), b = Glyphs(Log(small.f), 103);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NE(a[0].substr(a[0].find("font(")), b[0].substr(b[0].find("font(")));
    const int sp = plain.Staff().lineSpacing;
    EXPECT_NE(b[0].find("TextOut " + std::to_string(100 + sp / 4) + ","), std::string::npos) << b[0];
}

TEST(NotationNotes, CourseSignsAndTheFretPositionOfTheChord)
{
    // The course sign circles the course of a stopped note, above the head
    // and then below the next one; an open string has none.
    Section f;
    stafffix::Lute(f.Def(), "EBGDAE", 6, CTabInstrument::styleModern);
    stafffix::Staff(f.Def(), false, CClef::clefG8);
    f.Voices(0, "3:1/2 3:1/3 3:1/0 |");
    for (int i = 0; i < 3; ++i) f.Part().m_voice1.GetAt(i)->notes.GetAt(0)->extra = 0x40;
    std::string log = Log(f);
    const StaffLayout s = LaidOut(f);
    EXPECT_EQ(Count(log, "\"2\""), 2) << log;
    std::smatch m;
    std::vector<int> ys;
    const std::regex re("TextOut -?\\d+,(-?\\d+) \"2\"");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), re); it != std::sregex_iterator(); ++it)
        ys.push_back(std::stoi((*it)[1]));
    ASSERT_EQ(ys.size(), 2u);
    const int b = CKey().PitchToStep(f.Def().m_tab.GetOpenPitch(1) + 23);
    EXPECT_EQ(ys[0], s.StepY(b + 1) - s.lineSpacing) << "above the first";
    EXPECT_EQ(ys[1], s.StepY(b + 2) + s.lineSpacing) << "below the second";

    // A chord counted from fret 3 ("+3") sounds three semitones higher on the staff.
    Section p;
    stafffix::Lute(p.Def(), "EBGDAE", 6, CTabInstrument::styleModern);
    stafffix::Staff(p.Def(), false, CClef::clefG8);
    p.Voices(0, "3:1/0 |");
    p.Part().m_voice1.GetAt(0)->markByte = 0x30;
    const std::vector<std::string> heads = Glyphs(Log(p), 103);
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(YOf(heads[0]), LaidOut(p).StepY(CKey().PitchToStep(p.Def().m_tab.GetOpenPitch(1) + 23 + 3)));
}

TEST(NotationNotes, PedalsInForceRetuneTheirCourses)
{
    // Pedal 0 stands engaged and raises course 1 a semitone; pedal 3 lowers
    // course 2 a semitone only on the chord whose event engages it.
    struct Case {
        const char* name;
        bool pedals;
        int shifts[3]; // of the three heads
        size_t signs;  // accidentals drawn
    };
    const Case cases[] = {
        {"without pedals nothing moves", false, {0, 0, 0}, 0},
        {"standing and engaged pedals move their courses", true, {1, -1, 0}, 1},
    };
    for (const Case& t : cases) {
        fixtures::RecordingPrompt prompt;
        Section f;
        stafffix::Lute(f.Def(), "EBGDAE", 6, CTabInstrument::styleModern);
        stafffix::Staff(f.Def(), false, CClef::clefG8);
        CPedalArray& pedals = f.Def().m_pedals;
        if (t.pedals) {
            pedals.GetAt(0)->m_persistent = 1;
            pedals.GetAt(0)->m_stringMask = 1u << 1;
            pedals.GetAt(0)->m_halfSteps = 1;
            pedals.GetAt(3)->m_persistent = 0;
            pedals.GetAt(3)->m_stringMask = 1u << 2;
            pedals.GetAt(3)->m_halfSteps = -1;
        }
        f.Voices(0, "3:1/0 3:2/0 3:2/0 |");
        nChordArray& v = f.Part().m_voice1;
        v.GetAt(1)->events.AddPedalEvent(3);
        // Events naming no pedal engage nothing; drawing leaves them where they are.
        v.GetAt(0)->events.AddPedalEvent(12);
        v.GetAt(2)->events.AddPedalEvent(-1);
        const std::string log = Log(f);
        const StaffLayout s = LaidOut(f);
        const std::vector<std::string> heads = Glyphs(log, 103);
        ASSERT_EQ(heads.size(), 3u) << t.name << "\n" << log;
        const int courses[] = {1, 2, 2};
        for (int i = 0; i < 3; ++i) {
            const int pitch = f.Def().m_tab.GetOpenPitch(courses[i]) + 23 + t.shifts[i];
            EXPECT_EQ(YOf(heads[i]), s.StepY(CKey().PitchToStep(pitch))) << t.name << " head " << i;
        }
        EXPECT_EQ(Glyphs(log, 150).size() + Glyphs(log, 151).size(), t.signs) << t.name;
        EXPECT_EQ(v.GetAt(0)->events.GetSize(), 1) << t.name;
        EXPECT_EQ(v.GetAt(2)->events.GetSize(), 1) << t.name;
        EXPECT_EQ(prompt.All(), "") << t.name;
        // No pedal stays engaged from one drawing to the next.
        EXPECT_EQ(Log(f), log) << t.name;
        // The fix-up after loading takes them out, said once for the section.
        f.s.FixUpAfterLoad();
        EXPECT_EQ(v.GetAt(0)->events.GetSize(), 0) << t.name;
        EXPECT_EQ(v.GetAt(1)->events.GetSize(), 1) << t.name;
        EXPECT_EQ(v.GetAt(2)->events.GetSize(), 0) << t.name;
        EXPECT_EQ(prompt.All(), "|Invalid meta event\n") << t.name;
    }
}

} // namespace
