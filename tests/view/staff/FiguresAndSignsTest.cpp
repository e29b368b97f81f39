// Note figures (grace notes) on both kinds of staff, the signs drawn after a
// chord's notes and the left-hand fingering signs.
#include <gtest/gtest.h>

#include <string>

#include "StaffFixtures.h"
#include "StaffRecording.h"
#include "framework/core/MulDiv.h"
#include "framework/gdi/BoundsDC.h"
#include "view/staff/StaffDraw.h"

namespace {

using stafffix::Section;
using namespace stafflog;

std::string P(int x, int y)
{
    return std::to_string(x) + "," + std::to_string(y);
}

// A notation staff with a G clef, laid out by one draw.
struct NotationStaff {
    Section f;
    StaffLayout staff;
    explicit NotationStaff(const CKey& key = CKey())
    {
        stafffix::Staff(f.Def(), false, CClef::clefG);
        f.Def().m_key = key;
        f.Voices(0, "3:n72 |");
        staff = LaidOut(f);
    }
    std::string Figure(DWORD note, DWORD flags, int pattern, CRect* covered = nullptr)
    {
        CRecordingDC dc;
        const CRect r = DrawStaffNote(staff, &dc, note, flags, pattern, CRect(400, staff.rect.top, 460, 0), nullptr);
        if (covered) *covered = r;
        return dc.Joined();
    }
};

TEST(NoteFigures, PatternsAndTheirRhythmInStaffNotation)
{
    NotationStaff s;
    const int sp = s.staff.lineSpacing, d = MulDiv(sp, 80, 100);
    // Numbers outside 1-103 and numbers without a figure draw nothing.
    for (int pattern : {0, 3, 20, 104, -1}) {
        CRect r(1, 1, 2, 2);
        EXPECT_EQ(s.Figure(40, 0x20000, pattern, &r).find("TextOut"), std::string::npos) << pattern;
        EXPECT_TRUE(r.IsRectNull()) << pattern;
    }
    // One note: the step below the start, its glyph by the signed rhythm
    // nibble (value - 2), ending two note widths before the place.
    struct Case {
        DWORD flags;
        int glyph;
    };
    for (const Case& c : {Case{0x20000, 104}, Case{0x90000, 101}, Case{0x00000, 102}, Case{0x20008, 114}}) {
        CRect r;
        const std::string log = s.Figure(40, c.flags, 1, &r);
        const int y = s.staff.StepY(39), x = 400 - 2 * d;
        EXPECT_NE(log.find("TextOut " + P(x, y) + " " + G(static_cast<char16_t>(c.glyph))), std::string::npos)
            << std::hex << c.flags << "\n"
            << log;
        EXPECT_EQ(r, CRect(x - sp / 2, y - sp, x + sp / 2, y));
    }
    // Several notes: a head each, steps up by the pattern, joined by a beam.
    const std::string log = s.Figure(40, 0x20000, 4, nullptr); // 1, -1, 1
    EXPECT_EQ(Count(log, G(108)), 3) << log;
    const int x0 = 400 - 2 * 3 * d;
    for (auto [k, step] : {std::pair{0, 41}, std::pair{1, 40}, std::pair{2, 41}})
        EXPECT_NE(log.find("TextOut " + P(x0 + 2 * k * d, s.staff.StepY(step)) + " " + G(108)), std::string::npos) << k;
    EXPECT_GE(Matching(log, "^(Polygon|FillPath)"), 1) << "the beam";
}

TEST(NoteFigures, LedgerLinesOnlyThroughTheNoteItself)
{
    NotationStaff s;
    // Steps of the G clef: 37 the bottom line (E4), 45 the top line (F5).
    for (auto [step, lines] : {std::pair{36, 0}, std::pair{35, 1}, std::pair{33, 1}, std::pair{34, 0}, std::pair{37, 0},
                               std::pair{46, 0}, std::pair{47, 1}, std::pair{49, 1}}) {
        const std::string log = s.Figure(static_cast<DWORD>(step + 1), 0x20000, 1);
        EXPECT_EQ(Matching(log, "^Polyline"), lines) << step << "\n" << log;
        if (lines) {
            const std::string y = std::to_string(s.staff.StepY(step));
            EXPECT_EQ(Matching(log, "^Polyline -?\\d+," + y + " -?\\d+," + y + " "), 1) << step;
        }
    }
}

TEST(NoteFigures, SignsFollowTheKeyAndTheAlteration)
{
    // F4 is step 38: in G major it is sharpened by the key, and lowered it
    // needs the natural; in C major raised it needs a sharp.
    struct Case {
        CKey key;
        DWORD alteration; // bits 28-31
        int glyph;        // 0: none
    };
    for (const Case& c :
         {Case{CKey(1, false), 0, 0}, Case{CKey(1, false), 0x9, 152}, Case{CKey(), 0x1, 150}, Case{CKey(), 0, 0}}) {
        NotationStaff s(c.key);
        const std::string log = s.Figure(39, 0x20000 | (c.alteration << 28), 1);
        for (int glyph : {150, 151, 152})
            EXPECT_EQ(Count(log, G(static_cast<char16_t>(glyph))), glyph == c.glyph ? 1 : 0)
                << glyph << " alteration " << c.alteration;
    }
}

TEST(NoteFigures, SlurBarAndDotSignOverAFigure)
{
    NotationStaff s;
    // A slur bows below the notes, above them with bit 1; a straight bar
    // with bit 5 is a line; the dot sign is a small filled round.
    EXPECT_EQ(Count(s.Figure(40, 0x20001, 1), "BeginGroup slur"), 1);
    EXPECT_GE(Matching(GroupLog(s.Figure(40, 0x20001, 1), "slur"), "FillPath"), 1);
    const std::string bar = GroupLog(s.Figure(40, 0x20021, 1), "slur");
    EXPECT_EQ(Matching(bar, "^Polyline"), 1) << bar;
    EXPECT_EQ(Matching(bar, "FillPath"), 0);
    EXPECT_EQ(Matching(s.Figure(40, 0x20004, 1), "^Ellipse"), 1);
    EXPECT_EQ(Count(s.Figure(40, 0x20000, 1), "BeginGroup slur"), 0);
}

TEST(NoteFigures, TablatureLettersOnTheCoursesThatPlayThePitches)
{
    Section f;
    stafffix::Lute(f.Def(), "GDAFCG", 6);
    stafffix::Staff(f.Def(), true);
    f.Voices(0, "3:0/0 |");
    const StaffLayout staff = LaidOut(f);
    CTabInstrument& tab = f.Def().m_tab;
    const int sp = staff.lineSpacing;
    const int open1 = CKey().PitchToStep(tab.GetOpenPitch(1) + 23);
    const int open0 = CKey().PitchToStep(tab.GetOpenPitch(0) + 23);
    auto draw = [&](DWORD note, int pattern) {
        CRecordingDC dc;
        DrawStaffNote(staff, &dc, note, 0x20000, pattern, CRect(400, staff.rect.top, 460, 0), nullptr);
        return dc.Joined();
    };
    // A step above the second course's open string: fret 2, "c", left of the place.
    const std::string up = draw(static_cast<DWORD>(open1) | (1 << 8), 65);
    EXPECT_EQ(Matching(up, "^TextOut (\\d+),\\d+ \"c\""), 1) << up;
    // A step below the first course's open string goes to the next course
    // that reaches it, one spacing lower.
    CString below;
    const int pitch = CKey().StepToPitch(open0 - 1);
    const int course = tab.GetCourseForPitch(pitch, 0);
    ASSERT_GT(course, 0);
    tab.GetFretText(pitch, course, below);
    const std::string down = draw(static_cast<DWORD>(open0), 1);
    const int y0 = staff.CourseY(0) + staff.penHalf + (tab.m_drawOnLines == 0 ? sp / 2 : 0);
    EXPECT_EQ(Matching(down, "^TextOut \\d+," + std::to_string(y0 + course * sp) + " \"" + below.ToUtf8() + "\""), 1)
        << down;
}

TEST(NoteFigures, AGraceNoteEventDrawsItsFigureAndKeepsWhereItDrew)
{
    Section f;
    stafffix::Staff(f.Def(), false, CClef::clefG);
    f.Voices(0, "3:n72 3:n74 |");
    auto* grace = new CMetaEvent(MetaType::GraceNotes, CString(""), 42, 2, 0x20000);
    f.Part().m_voice1.GetAt(1)->events.Add(grace);
    const std::string log = Log(f);
    EXPECT_EQ(Count(GroupLog(log, "figure"), G(108)), 2) << log;
    const StaffLayout laid = LaidOut(f);
    const CRect* r = laid.EventRect(grace);
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->IsRectEmpty());
    EXPECT_LT(r->left, 100 + 60) << "the figure stands before its chord";
    // The event itself keeps no place, on screen or in print.
    Log(f, true);
    EXPECT_TRUE(grace->location.StoredRect(0).IsRectNull());
}

TEST(ChordSigns, ArpeggiosOnBothKindsOfStaff)
{
    struct Case {
        bool tablature;
        int style;
        int word;
        int glyph; // 0: none
        bool right;
    };
    const Case cases[] = {
        {false, 0, 0x0001, 175, false},
        {false, 0, 0x0002, 174, false},
        {false, 0, 0x1001, 175, true},
        {false, 0, 0x2001, 0, false},
        {true, CTabInstrument::styleFrench, 0x0001, 248, false},
        {true, CTabInstrument::styleFrench, 0x0002, 247, false},
        {true, CTabInstrument::styleFrench, 0x1002, 247, true},
        {false, 0, 0x0000, 0, false},
    };
    for (const Case& c : cases) {
        Section f;
        stafffix::Lute(f.Def(), "GDAFCG", 6, c.style);
        stafffix::Staff(f.Def(), c.tablature, CClef::clefG);
        f.Voices(0, c.tablature ? "3:0/0,2/2,4/0 |" : "3:n60,64,67 |");
        f.Part().m_voice1.GetAt(0)->extraFlags = static_cast<WORD>(c.word);
        const std::string sign = GroupLog(Log(f), "sign");
        const MusicFont font = c.tablature ? MusicFont::TabFlags : MusicFont::Notation;
        const std::string what = std::to_string(c.word) + (c.tablature ? " tablature" : " notation");
        for (int glyph : {174, 175, 247, 248})
            EXPECT_EQ(Count(sign, G(static_cast<char16_t>(glyph), font)), glyph == c.glyph ? 1 : 0) << what << glyph;
        if (!c.glyph) continue;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(sign, m, std::regex("TextOut (-?\\d+),"))) << sign;
        EXPECT_EQ(std::stoi(m[1]) > 100, c.right) << what << "\n" << sign;
    }
}

TEST(ChordSigns, ItalianTablatureWithGridFlagsDrawsOnlyTheStroke)
{
    for (int low : {1, 2}) {
        Section f;
        stafffix::Lute(f.Def(), "GDAFCG", 6, CTabInstrument::styleItalian);
        f.Def().m_tab.m_flagOption = 1;
        stafffix::Staff(f.Def(), true);
        f.Voices(0, "3:0/0,2/2 |");
        f.Part().m_voice1.GetAt(0)->extraFlags = static_cast<WORD>(low);
        const std::string sign = GroupLog(Log(f), "sign");
        const StaffLayout s = LaidOut(f);
        EXPECT_EQ(Matching(sign, "^TextOut"), 0) << sign;
        // From the bottom line, half a column right of the chord less half a
        // spacing; falling to the left, or rising to the right with low value 2.
        std::smatch m;
        ASSERT_TRUE(std::regex_search(sign, m, std::regex("Polygon (-?\\d+),(-?\\d+) \\S+ \\S+ (-?\\d+),(-?\\d+)")))
            << sign;
        const int sp = s.lineSpacing, bottom = s.rect.top + 5 * sp;
        EXPECT_EQ(std::stoi(m[1]), 100 + s.columnWidth / 2 - sp / 2);
        EXPECT_EQ(std::stoi(m[2]), bottom);
        EXPECT_EQ(std::stoi(m[4]) > bottom, low == 1) << sign;
        EXPECT_EQ(std::stoi(m[3]) < std::stoi(m[1]), low == 1);
    }
}

TEST(ChordSigns, StrokesByTheSignsCode)
{
    // Code 2 draws the strokes that bits 2-3 count; other codes one stroke.
    for (auto [word, strokes] :
         {std::pair{0x020C, 3}, std::pair{0x0204, 1}, std::pair{0x0700, 1}, std::pair{0x0F00, 1}}) {
        Section f;
        stafffix::Staff(f.Def(), false, CClef::clefG);
        f.Voices(0, "3:n67 |");
        f.Part().m_voice1.GetAt(0)->extraFlags = static_cast<WORD>(word);
        EXPECT_EQ(Matching(GroupLog(Log(f), "sign"), "^Polyline"), strokes) << std::hex << word;
    }
}

TEST(Fingering, LeftHandSignsFromCodeEight)
{
    struct Case {
        bool tablature;
        int code;
        int glyph; // 0: no sign
    };
    for (const Case& c : {Case{true, 8, 0}, Case{true, 9, 275}, Case{true, 11, 66}, Case{true, 13, 0},
                          Case{true, 15, 0}, Case{false, 9, 216}, Case{false, 12, 171}, Case{false, 14, 0}}) {
        Section f;
        stafffix::Lute(f.Def(), "GDAFCG", 6);
        stafffix::Staff(f.Def(), c.tablature, CClef::clefG);
        f.Voices(0, c.tablature ? "3:2/2 |" : "3:n64 |");
        f.Part().m_voice1.GetAt(0)->notes.GetAt(0)->fingering = static_cast<BYTE>(c.code << 4);
        const std::string fingering = GroupLog(Log(f), "fingering");
        const StaffLayout s = LaidOut(f);
        const MusicFont font = c.tablature ? MusicFont::TabFlags : MusicFont::Notation;
        if (!c.glyph) {
            EXPECT_EQ(Matching(fingering, "^TextOut"), 0) << c.code << "\n" << fingering;
            continue;
        }
        ASSERT_EQ(Count(fingering, G(static_cast<char16_t>(c.glyph), font)), 1) << c.code << "\n" << fingering;
        if (c.tablature) {
            // A spacing and a half below the line four spacings above the top line.
            const int sp = s.lineSpacing;
            const std::string y = std::to_string(s.rect.top - 4 * sp + MulDiv(sp, 3, 2));
            EXPECT_EQ(Matching(fingering, "^TextOut -?\\d+," + y + " "), 1) << fingering;
        }
    }
}

} // namespace

// The bass courses of a French lute: "/a", "//a" and "///a" stand below the
// staff with their slashes leaning forward before the letter, across its
// body rather than on its baseline, and no thinner than its strokes.
TEST(NoteFigures, BassCourseSlashesLeanForwardBeforeTheLetter)
{
    for (int slashes = 1; slashes <= 3; ++slashes) {
        SCOPED_TRACE(slashes);
        Section f;
        stafffix::Lute(f.Def(), "GDAFCGFEDC", 6);
        stafffix::Staff(f.Def(), true);
        f.Voices(0, "3:" + std::to_string(6 + slashes) + "/0 |");
        CRecordingDC dc(600, 600, true);
        CInstrument& p = f.Part();
        CRect r(500, 500, 5000, 500);
        ASSERT_TRUE(DrawStaff(*p.GetAt(0), &dc, p.m_voices, r, 240, f.Def().m_key, 360, nullptr));
        const std::string log = dc.Joined();
        std::smatch letter;
        ASSERT_TRUE(std::regex_search(log, letter, std::regex("TextOut (\\d+),(\\d+) \"a\""))) << log;
        const int lx = std::stoi(letter[1]), ly = std::stoi(letter[2]);
        // Each slash a line from its foot up to the right, in a pen of weight.
        const std::regex seg("Polyline (\\d+),(\\d+) (\\d+),(\\d+) pen\\(\\d+,(\\d+),");
        const std::string before = log.substr(0, static_cast<size_t>(letter.position(0)));
        int found = 0;
        for (auto it = std::sregex_iterator(before.begin(), before.end(), seg); it != std::sregex_iterator(); ++it) {
            const int x0 = std::stoi((*it)[1]), y0 = std::stoi((*it)[2]), x1 = std::stoi((*it)[3]),
                      y1 = std::stoi((*it)[4]);
            // Staff lines and anything not beside the letter are no slashes.
            if (x1 - x0 > 200 || x0 >= lx || x0 < lx - 400 || y0 > ly + 50 || y0 < ly - 200) continue;
            ++found;
            EXPECT_LT(x0, x1) << "leans forward";
            EXPECT_GT(y0, y1) << "rises to the right";
            EXPECT_LT(y0, ly) << "above the baseline";
            EXPECT_GE(std::stoi((*it)[5]), 3) << "no hairline at 600 dpi";
        }
        EXPECT_EQ(found, slashes) << log;
    }
}
