// What a draw of a staff does beyond its geometry: the voice passes, bar
// lines and numbers, keys, the chord codes, editing aids, the cursor, and a
// staff that fails while the rest of the system is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "StaffFixtures.h"
#include "StaffRecording.h"
#include "document/settings/PageSettings.h"
#include "framework/gdi/BoundsDC.h"
#include "framework/gdi/GlyphService.h"
#include "framework/gdi/RecordingDC.h"
#include "model/score/StaffCounts.h"
#include "support/RecordingPrompt.h"
#include "view/draw/GraphicUtil.h"
#include "view/staff/StaffDraw.h"

namespace {

using stafffix::Section;
using namespace stafflog;

// A staff for drawing an event on its own: as a staff not laid out yet.
StaffLayout Undrawn(const CClef& staff)
{
    StaffLayout laid;
    laid.staff = &staff;
    laid.definition = staff.GetOwner();
    laid.tab = staff.GetTabInstrument();
    if (!laid.tab && laid.definition) laid.tab = &laid.definition->m_tab;
    laid.tablature = staff.m_tablature != 0;
    return laid;
}

// An event drawn on such a staff; where the staff's layout says it stands.
std::vector<EventPlace> DrawOnStaff(const CMetaEvent& e, CDC& dc, const CClef& staff, const CRect& rect, int width,
                                    int step, const CPageDlg* page)
{
    StaffLayout laid = Undrawn(staff);
    DrawMetaEvent(e, &dc, laid, rect, width, step, page);
    return laid.events;
}

TEST(StaffDraw, BothVoicesDrawTheStaffOnlyInTheActiveVoicesPass)
{
    for (int active : {0, 1}) {
        Section f;
        stafffix::Staff(f.Def(), false);
        f.Voices(0, "3:n72 3:n74 |", "2:n60 |");
        f.Part().GetAt(0)->m_voicesShown = CClef::voicesBoth;
        StaffPlace place;
        place.activeVoice = active;
        const std::string log = Log(f, false, nullptr, 0, place);
        EXPECT_EQ(Count(log, "BeginGroup lines"), 1);
        // The low voice is drawn first: its first chord's group begins the log's chords.
        const size_t lines = log.find("BeginGroup lines"), firstChord = log.find("BeginGroup chord");
        EXPECT_EQ(lines < firstChord, active == 1) << "active voice " << active;
    }
}

TEST(StaffDraw, BarNumbersEveryFifthBarOnTheFirstStaffOfTheFirstPart)
{
    Section f;
    stafffix::Staff(f.Def(), false);
    f.Voices(0, "3:n60 | 3:n62 | 3:n64 | 3:n65");
    f.Part().m_voice1.GetAt(1)->barIndex = 10;
    f.Part().m_voice1.GetAt(3)->barIndex = 12;
    f.Part().m_voice1.GetAt(5)->barIndex = 15;
    CPageDlg page;
    page.m_everyFifthBarNumber = 1;
    const std::string log = Log(f, false, &page);
    EXPECT_EQ(Count(log, "\"10\""), 1);
    EXPECT_EQ(Count(log, "\"12\""), 0);
    EXPECT_EQ(Count(log, "\"15\""), 1);
    // The same staff as the second staff of its part shows none.
    StaffPlace second;
    second.positionKey = 1;
    CRecordingDC dc;
    CRect r(100, 100, 900, 100);
    DrawStaff(*f.Part().GetAt(0), &dc, f.Part().m_voices, r, 40, f.Def().m_key, 60, &page, second);
    EXPECT_EQ(Count(dc.Joined(), "\"10\""), 0);
}

TEST(StaffDraw, HiddenBarsDrawNothingAndALastBarNearTheEndMovesToIt)
{
    for (auto [voice, hidden] : {std::pair{"3:n60 |33 3:n62", true}, std::pair{"3:n60 |17 3:n62", false}}) {
        Section f;
        stafffix::Staff(f.Def(), false);
        f.Voices(0, voice);
        CBoundsDC dc;
        CRect r(100, 100, 900, 100);
        DrawStaff(*f.Part().GetAt(0), &dc, f.Part().m_voices, r, 40, f.Def().m_key, 60, nullptr);
        const CBoundsDC::Box* bar = dc.Find(f.Part().m_voice1.GetAt(1));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->rect.IsRectEmpty(), hidden);
    }
    // Columns of 60 on an 800-pixel staff: the last bar at 720 (over 6/7 of
    // the width) is drawn at the right end; one at 660 stays.
    for (auto [slots, atEnd] : {std::pair{12, true}, std::pair{11, false}}) {
        Section f;
        stafffix::Staff(f.Def(), false);
        std::string voice;
        for (int i = 0; i < slots; ++i) voice += "_ ";
        f.Voices(0, voice + "|");
        CBoundsDC dc;
        CRect r(100, 100, 900, 100);
        DrawStaff(*f.Part().GetAt(0), &dc, f.Part().m_voices, r, 40, f.Def().m_key, 60, nullptr);
        const CBoundsDC::Box* bar = dc.Find(f.Part().m_voice1.GetAt(slots));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->rect.right >= 890, atEnd) << slots;
    }
}

TEST(StaffDraw, KeySignaturesAndDisplayTransposition)
{
    struct Case {
        int count;
        bool flats;
        int transposition;
        char16_t glyph;
        int drawn;
    };
    for (const Case& c : {Case{3, true, 0, 151, 3}, Case{2, true, 2, 150, 0}, Case{0, false, 1, 151, 5},
                          Case{0, false, 6, 150, 6}, Case{4, false, 0, 150, 4}}) {
        Section f;
        stafffix::Staff(f.Def(), false);
        f.Def().m_key = CKey(c.count, c.flats);
        f.Def().m_key.m_transposition = c.transposition;
        f.Voices(0, "|");
        EXPECT_EQ(Count(Log(f), G(c.glyph)), c.drawn) << c.count << " " << c.transposition;
    }
    // Three flats on a G clef: 4, 1 and 5 half-spaces below the top line.
    Section f;
    stafffix::Staff(f.Def(), false);
    f.Def().m_key = CKey(3, true);
    f.Voices(0, "|");
    const std::string log = Log(f);
    const StaffLayout s = LaidOut(f);
    const int top = s.rect.top, half = s.lineSpacing / 2;
    for (int steps : {4, 1, 5}) {
        const std::string at = "," + std::to_string(top + steps * half) + " " + G(151);
        EXPECT_EQ(Count(log, at), 1) << steps;
    }
}

TEST(StaffDraw, ClefsOfBothClefSets)
{
    // The Renaissance clef style draws the second set; its G8 clef shares
    // its code with the first set's nameless fifth clef and is a G8 clef.
    struct Case {
        int style, clef;
        char16_t shown; // Bravura code point
    };
    for (const Case& c : {Case{0, CClef::clefG8, 0xE052}, Case{0, CClef::clefC, 0xE05C}, Case{2, CClef::clefG8, 0xE052},
                          Case{2, CClef::clefC, 0xE060}}) {
        Section f;
        stafffix::Staff(f.Def(), false, c.clef).m_clefStyle = c.style;
        f.Voices(0, "|");
        const std::string glyph = "\"" + CString(std::u16string(1, c.shown)).ToUtf8() + "\"";
        EXPECT_EQ(Count(GroupLog(Log(f), "clef"), glyph), 1) << c.style << " " << c.clef;
    }
}

TEST(StaffDraw, AKeyChangeToNoAccidentalsDrawsTheOldKeysNaturals)
{
    Section f;
    stafffix::Staff(f.Def(), false);
    f.Def().m_key = CKey(3, true);
    f.Voices(0, "3:n60 |9 3:n62");
    auto* change = new CMetaEvent;
    change->type = MetaType::ClefChange;
    change->value3 = 0x100; // a key of no accidentals inserted
    f.Part().m_voice1.GetAt(1)->events.Add(change);
    EXPECT_EQ(Count(Log(f), G(152)), 3);
}

TEST(StaffDraw, ChordCodesOnTablature)
{
    Section f;
    stafffix::Lute(f.Def(), "GDAFCG", 6);
    stafffix::Staff(f.Def(), true);
    f.Voices(0, "3:0/1@1 3:0/2@6 3:0/3@6 3:0/60");
    // The first drawing staggers by its own letters' gap.
    const std::string screen = Log(f);
    // A code-1 chord is grey on screen and left out when printed.
    EXPECT_EQ(Count(screen, "\"b\" font"), 1);
    EXPECT_NE(screen.find("#C8C8C8"), std::string::npos);
    EXPECT_EQ(Count(Log(f, true), "\"b\" font"), 0);
    // Code 6 staggers letters by the small gap, left then right.
    const int x = 100 + 60, gap = LaidOut(f).smallGap;
    ASSERT_GT(gap, 0);
    EXPECT_NE(screen.find("TextOut " + std::to_string(x - gap) + ","), std::string::npos) << screen;
    EXPECT_NE(screen.find("TextOut " + std::to_string(x + 60 + gap) + ","), std::string::npos);
    // A fret with no letter draws nothing.
    EXPECT_EQ(screen.find("TextOut 280,"), std::string::npos);
}

TEST(StaffDraw, EditingAidsOnlyOnScreenWhenAsked)
{
    Section f;
    stafffix::Staff(f.Def(), false);
    f.Voices(0, "3:n60 _ 3:n62");
    CPageDlg page;
    page.m_systemTrackers = 1;
    const std::string aids = Log(f, false, &page);
    EXPECT_NE(aids.find("#64FA64"), std::string::npos) << "the green triangle of the empty slot";
    EXPECT_NE(aids.find("#F4F4F4"), std::string::npos) << "the label area";
    const std::string printed = Log(f, true, &page);
    EXPECT_EQ(printed.find("#64FA64"), std::string::npos);
    EXPECT_EQ(printed.find("#F4F4F4"), std::string::npos);
    page.m_systemTrackers = 0;
    EXPECT_EQ(Log(f, false, &page).find("#64FA64"), std::string::npos);
}

// A drawing leaves nothing in the staff that the next one reads: printing
// after the screen drew the staff gives the print of a staff never drawn.
TEST(StaffDrawing, APrintAfterTheScreenIsThePrintAlone)
{
    struct Case {
        const char* name;
        bool tablature;
        const char* voice;
        const char* lower = nullptr; // both voices shown
    };
    const Case cases[] = {
        {"staggered letters", true, "3:0/1@1 3:0/2@6 3:0/3@6 3:0/60 |"},
        {"notation", false, "3:n60 3:n64 | 3:n67 3:n72 |"},
        {"both voices, the lower drawn without the staff", false, "3:n72 3:n74 |", "2:n60 |"},
    };
    for (const Case& c : cases) {
        const auto print = [&](bool screenFirst) {
            Section f;
            stafffix::Lute(f.Def(), "GDAFCG", 6);
            stafffix::Staff(f.Def(), c.tablature, CClef::clefG);
            if (c.lower) {
                f.Voices(0, c.voice, c.lower);
                f.Part().GetAt(0)->m_voicesShown = CClef::voicesBoth;
            } else {
                f.Voices(0, c.voice);
            }
            if (screenFirst) Log(f);
            CRecordingDC dc(600, 600, true);
            CInstrument& p = f.Part();
            CRect r(600, 600, 5400, 600);
            EXPECT_TRUE(DrawStaff(*p.GetAt(0), &dc, p.m_voices, r, 240, f.Def().m_key, 360, nullptr));
            return dc.Joined();
        };
        EXPECT_EQ(print(true), print(false)) << c.name;
    }
}

// Each voice pass starts in the staff's own clef: a raised clef change
// drawn in the lower voice's pass (the active one, which draws the staff)
// leaves the upper voice's notes where they stand without it.
TEST(StaffDrawing, AClefChangeOfTheLowerVoiceLeavesTheUpperVoicesNotes)
{
    const auto upperHeads = [](bool change) {
        Section f;
        stafffix::Staff(f.Def(), false, CClef::clefG);
        f.Voices(0, "3:n72 3:n74 |", "2:n60 | 2:n62 |");
        f.Part().GetAt(0)->m_voicesShown = CClef::voicesBoth;
        if (change) {
            nChord* bar = nullptr;
            for (nChord* c : f.Part().m_voice2)
                if (c && c->IsBarLine() && !bar) bar = c;
            EXPECT_NE(bar, nullptr);
            if (!bar) return std::string();
            bar->flags = 1 | (2 << 2) | (1 << 4);
            bar->rhythm = 0; // part 0, staff 0
            bar->events.Add(new CMetaEvent(MetaType::ClefChange, CString(), 65536 + CClef::clefF, 4, 0));
        }
        StaffPlace place;
        place.activeVoice = 1;
        std::istringstream in(Log(f, false, nullptr, 0, place));
        std::string heads; // the upper voice's quarter notes
        for (std::string line; std::getline(in, line);)
            if (line.find(G(103)) != std::string::npos) heads += line + "\n";
        return heads;
    };
    const std::string plain = upperHeads(false);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(upperHeads(true), plain);
}

TEST(StaffCursor, MovesAndCaretPoints)
{
    Section f;
    stafffix::Lute(f.Def(), "GDAFCG", 6);
    stafffix::Staff(f.Def(), true);
    f.Voices(0, "3:0/0 3:0/0 3:0/0 3:0/0 3:0/0 3:0/0 3:0/0 3:0/0 3:0/0 3:0/0");
    // The counts are the model's, as an edit leaves them; the drawing only reads them.
    SettleStaffCounts(f.System());
    const StaffLayout laid = LaidOut(f);
    CClef& s = *f.Part().GetAt(0);
    // One column more than the voice's slots (its bar lines included).
    const int n = f.Part().m_voice1.GetSize() + 1;
    ASSERT_EQ(s.m_columnCount, n);
    ASSERT_EQ(s.m_cursorLines, 6);
    struct Move {
        int code;
        int moved;
        int x, y;
    };
    s.m_cursor = CPoint(n - 1, 0);
    for (const Move& m : {Move{7, 1, n, 0}, Move{7, 0, n, 0}, Move{0, 0, n, 0}, Move{4, 1, 0, 0}, Move{5, 0, 0, 0},
                          Move{6, 0, 0, 0}, Move{1, 0, 0, 0}, Move{2, 0, 0, 0}, Move{3, 1, n, 0}, Move{8, 1, n, 1}}) {
        EXPECT_EQ(s.MoveCursor(m.code, 0), m.moved) << m.code;
        EXPECT_EQ(s.m_cursor, CPoint(m.x, m.y)) << m.code;
    }
    s.m_cursor.y = 5;
    EXPECT_EQ(s.MoveCursor(8, 0), 0) << "Down stops at the sixth course";
    // Tablature caret: 4 pixels left, a quarter spacing down.
    s.m_cursor = CPoint(2, 3);
    EXPECT_EQ(laid.CaretPoint(s.m_cursor, 0), CPoint(laid.rect.left + 2 * laid.columnWidth - 4,
                                                     laid.rect.top + 3 * laid.lineSpacing + laid.lineSpacing / 4));
    // A notation staff steps by half spaces and may rise above the staff.
    Section notation;
    stafffix::Staff(notation.Def(), false);
    notation.Voices(0, "3:n60");
    const StaffLayout notationLaid = LaidOut(notation);
    CClef& ns = *notation.Part().GetAt(0);
    ns.m_cursor = CPoint(1, 0);
    EXPECT_EQ(ns.MoveCursor(6, -12), 1);
    EXPECT_EQ(notationLaid.CaretPoint(ns.m_cursor, 0), CPoint(notationLaid.rect.left + notationLaid.columnWidth,
                                                              notationLaid.rect.top - notationLaid.lineSpacing / 2));
}

TEST(StaffDraw, AFailingStaffIsMarkedAndTheRestOfTheSystemDrawnWithoutAMessage)
{
    fixtures::RecordingPrompt prompt;
    Section f;
    f.Parts(2);
    stafffix::Staff(f.Def(0), false);
    stafffix::Staff(f.Def(1), false);
    // An ornament table too short for the note's ornament: its lookup fails.
    COrnamentTable& table = f.Def(0).m_glyphPage.m_table;
    while (table.GetSize() > 10) table.DeleteAt(table.GetSize() - 1);
    table.GetAt(5)->m_code = 7;
    f.System();
    f.Voices(0, "3:n60 |");
    f.Voices(1, "3:n64 |");
    f.Part(0).m_voice1.GetAt(0)->notes.GetAt(0)->ornament = 7;
    CBoundsDC dc;
    EXPECT_EQ(DrawSystemParts(f.System(), &dc, nullptr, 0, CRect(100, 100, 900, 400)), 0);
    EXPECT_TRUE(prompt.messages.empty()) << prompt.All();
    const CBoundsDC::Box* second = dc.Find(f.Part(1).m_voice1.GetAt(0));
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->rect.IsRectEmpty()) << "the next part is drawn all the same";
}

TEST(StaffEvents, DrawingPassesOverEmptyAndInvalidEventsAndGoesOn)
{
    Section f;
    f.Def().m_pedals.PadToDefault();
    stafffix::Staff(f.Def(), false);
    f.Voices(0, "3:n60 |");
    nChord& c = *f.Part().m_voice1.GetAt(0);
    c.events.Add(new CMetaEvent(MetaType::Caption, CString(""), 0, 0, 0));
    c.events.Add(new CMetaEvent(MetaType::Pedal, CString(""), 99, 0, 0));
    c.events.Add(new CMetaEvent(MetaType::Lyric, CString("la"), 0, 0, 0));
    const std::string log = Log(f);
    EXPECT_NE(log.find("\"la\""), std::string::npos) << "the lyric after them is drawn";
    // The pedal event names no pedal: drawing passes over it and leaves it
    // (loading takes such events out). Each drawn event's group names its
    // place in the chord's list.
    EXPECT_NE(log.find("BeginGroup event 2"), std::string::npos) << log;
    EXPECT_EQ(log.find("BeginGroup event 0"), std::string::npos) << "the empty caption is passed over; not the type";
    ASSERT_EQ(c.events.GetSize(), 3);
    EXPECT_EQ(c.events.GetAt(1)->type, MetaType::Pedal);
    EXPECT_EQ(c.events.GetAt(2)->type, MetaType::Lyric);
}

TEST(StaffEvents, AWordsHyphensStandBetweenItsSyllablesAndNoneAfterItsEnd)
{
    // Two verses; a melisma holds a hyphen over a chord without a syllable,
    // and a word the next system goes on with keeps its hyphen at the end.
    Section f;
    stafffix::Staff(f.Def(), false);
    f.Voices(0, "3:n60 3:n62 3:n64 3:n65 | 3:n67 3:n65 3:n64 3:n62 |");
    nChordArray& v = f.Part().m_voice1;
    const std::vector<std::pair<int, const char*>> syllables = {
        {0, "Glo-"}, {0, "Sing"}, {1, "ri-"}, {1, "to-"}, {2, "a"}, {2, "day"}, {3, "Hal-"}, {6, "le"}, {7, "lu-"}};
    for (auto [chord, text] : syllables)
        v.GetAt(chord)->events.Add(new CMetaEvent(MetaType::Lyric, CString(text), 0, 0, 0));

    struct Run {
        int x, y, right;
        std::string text;
    };
    std::vector<Run> runs;
    const std::string log = Log(f);
    const std::regex textOut("TextOut (-?\\d+),(-?\\d+) \"([^\"]*)\" font\\(([^,]*),(-?\\d+),");
    std::istringstream in(log);
    std::string lyricFace;
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, textOut)) continue;
        if (m[3] == "Glo") lyricFace = m[4];
        if (lyricFace.empty() || m[4] != lyricFace) continue;
        LOGFONT lf;
        lf.lfHeight = std::stoi(m[5]);
        const int x = std::stoi(m[1]);
        runs.push_back({x, std::stoi(m[2]), x + CRecordingDC::CharWidth(lf) * CString::FromUtf8(m[3].str()).GetLength(),
                        m[3].str()});
    }
    ASSERT_FALSE(runs.empty()) << log;
    auto line = [&](int y) {
        std::vector<Run> out;
        for (const Run& r : runs)
            if (r.y == y) out.push_back(r);
        std::sort(out.begin(), out.end(), [](const Run& a, const Run& b) { return a.x < b.x; });
        std::string words;
        for (const Run& r : out) words += (words.empty() ? "" : " ") + r.text;
        return std::make_pair(out, words);
    };
    std::set<int> baselines;
    for (const Run& r : runs) baselines.insert(r.y);
    ASSERT_EQ(baselines.size(), 2u) << log;
    const auto [verse1, words1] = line(*baselines.begin());
    const auto [verse2, words2] = line(*baselines.rbegin());
    EXPECT_EQ(words1, "Glo - ri - a Hal - le lu -");
    EXPECT_EQ(words2, "Sing to - day");
    for (const auto* verse : {&verse1, &verse2})
        for (size_t i = 0; i < verse->size(); ++i) {
            const Run& r = (*verse)[i];
            if (r.text != "-") continue;
            ASSERT_GT(i, 0u);
            const Run& before = (*verse)[i - 1];
            EXPECT_GE(r.x, before.right) << r.x;
            if (i + 1 == verse->size()) {
                EXPECT_EQ(r.x, before.right) << "the word goes on in the next system";
                continue;
            }
            const Run& after = (*verse)[i + 1];
            EXPECT_LE(r.right, after.x);
            EXPECT_LE(std::abs((r.x - before.right) - (after.x - r.right)), 1)
                << "centred in the gap to " << after.text;
        }
    // The drawing leaves the syllables as they are stored.
    EXPECT_EQ(v.GetAt(0)->events.GetAt(0)->text.ToUtf8(), "Glo-");
    EXPECT_EQ(v.GetAt(7)->events.GetAt(0)->text.ToUtf8(), "lu-");
}

TEST(StaffEvents, TextStepsAndStoredRectangles)
{
    // A caption with step 0 stands four steps above the column's bottom, a
    // lyric with step -3 one step above. Where it stands is the layout's,
    // on screen and in print; the event keeps no rectangle.
    for (auto [type, word, steps] : {std::tuple{MetaType::Caption, 0, -4}, std::tuple{MetaType::Lyric, 0x8300, -1},
                                     std::tuple{MetaType::Lyric, 0, 2}}) {
        CMetaEvent e(type, CString("x"), word, 0, 0);
        CClef staff;
        staff.m_tablature = 0;
        CRecordingDC dc;
        const std::vector<EventPlace> places = DrawOnStaff(e, dc, staff, CRect(100, 50, 160, 90), 60, 10, nullptr);
        const std::string at = "TextOut 100," + std::to_string(90 + steps * 10) + " \"x\"";
        EXPECT_NE(dc.Joined().find(at), std::string::npos) << dc.Joined();
        ASSERT_EQ(places.size(), 1u);
        EXPECT_EQ(places[0].event, &e);
        EXPECT_FALSE(places[0].rect.IsRectEmpty());
        EXPECT_LE(places[0].rect.left, 100);
        EXPECT_TRUE(e.location.StoredRect(0).IsRectNull());
        CMetaEvent printed(type, CString("x"), word, 0, 0);
        CRecordingDC printer(600, 600, true);
        EXPECT_EQ(DrawOnStaff(printed, printer, staff, CRect(100, 50, 160, 90), 60, 10, nullptr).size(), 1u);
        EXPECT_TRUE(printed.location.StoredRect(0).IsRectNull());
    }
    for (auto [end, glyph] : {std::pair{0, 266}, std::pair{1, 267}}) {
        CMetaEvent e(MetaType::RangeMarker, CString(""), 0, end, 0);
        CClef staff;
        CRecordingDC dc;
        DrawOnStaff(e, dc, staff, CRect(100, 50, 160, 90), 60, 10, nullptr);
        EXPECT_NE(dc.Joined().find(G(static_cast<char16_t>(glyph))), std::string::npos);
    }
}

TEST(StaffEvents, HitRectanglesAreOrderedAndThinOnesWidened)
{
    EXPECT_EQ(EventPlace::HitRect(CRect(10, 10, 12, 40)), CRect(5, 10, 17, 40));
    EXPECT_EQ(EventPlace::HitRect(CRect(40, 20, 10, 22)), CRect(10, 15, 40, 27));
    EXPECT_EQ(EventPlace::HitRect(CRect(0, 0, 30, 30)), CRect(0, 0, 30, 30));
}

TEST(StaffEvents, AFermataIsDrawnAsAFermataOnEitherStaff)
{
    // Not the breath comma that shares the notation font's code 71.
    const std::string fermata = CString(std::u16string(1, u'\uE4C0')).ToUtf8();
    const std::string comma = CString(std::u16string(1, u'\uE4CE')).ToUtf8();
    for (int tablature : {0, 1}) {
        CMetaEvent e(MetaType::Fermata, CString(""), 0, 0, 0);
        CClef staff;
        staff.m_tablature = tablature;
        CRecordingDC dc;
        DrawOnStaff(e, dc, staff, CRect(100, 50, 160, 90), 60, 10, nullptr);
        EXPECT_NE(dc.Joined().find(fermata), std::string::npos) << tablature << "\n" << dc.Joined();
        EXPECT_EQ(dc.Joined().find(comma), std::string::npos) << tablature;
    }
}

// A chord name stands once over its part, above the rhythm flags.
TEST(StaffEvents, AChordNameStandsOnceOverThePartAndClearOfTheFlags)
{
    for (bool notation : {true, false}) {
        SCOPED_TRACE(notation ? "staff notation over tablature" : "tablature alone");
        Section f;
        stafffix::Lute(f.Def(), "GDAFCG", 6);
        if (notation) stafffix::Staff(f.Def(), false).m_voicesShown = 0;
        stafffix::Staff(f.Def(), true).m_voicesShown = 0;
        f.System();
        f.Voices(0, "3:0/0,1/1,2/2 4:0/1 4:0/2 3:1/0 |");
        CMetaEvent* name = new CMetaEvent(MetaType::ChordName, CString("Am7"), 0, 0, 0);
        f.Part().m_voice1.GetAt(0)->events.Add(name);
        CBoundsDC dc;
        DrawSystemParts(f.System(), &dc, nullptr, 0, CRect(100, 100, 900, 400));
        int drawn = 0;
        CRect box;
        for (const CBoundsDC::Box& b : dc.Groups())
            if (b.group.object == name && !b.rect.IsRectEmpty()) ++drawn, box = b.rect;
        EXPECT_EQ(drawn, 1);
        for (const CBoundsDC::Box& b : dc.Groups())
            if (std::string(b.group.kind) == "flag" && !b.rect.IsRectEmpty()) {
                CRect both;
                EXPECT_FALSE(both.IntersectRect(box, b.rect)) << "the flag of value " << b.group.index;
            }
    }
}

TEST(ChordDiagram, GridByTheFretsAndTheInstrumentsCourses)
{
    CTabInstrument lute;
    lute.SetTuningText(CString("GDAFCGFEDCBAG"));
    lute.GetTuning().SetLineCourses(12);
    auto chord = [&](std::initializer_list<std::pair<int, int>> notes) {
        nChord c;
        for (auto [course, fret] : notes) c.notes.SetNote(lute.GetOpenPitch(course) + 23 + fret, course, 0, true);
        return c;
    };
    CRecordingDC dc;
    GraphicUtil gu(&dc, 100);
    nChord none;
    EXPECT_TRUE(DrawChordDiagram(none, gu, lute, 10, 20, 110, 60).IsRectNull());
    // Strings run from 0.6 mm above the grid to as far below it; fret lines
    // across its width (ten spaces of 10 here, eleven of them).
    const std::string string = R"(^Polyline (\d+),18 \1,82 )", fret = R"(^Polyline 10,(\d+) 120,\1 )";
    // Twelve strings, courses beyond the tenth included; frets up to 2 from the nut.
    nChord wide = chord({{0, 0}, {11, 2}});
    EXPECT_EQ(DrawChordDiagram(wide, gu, lute, 10, 20, 110, 60), CRect(10, 20, 120, 80));
    EXPECT_EQ(Matching(dc.Joined(), string), 12);
    EXPECT_EQ(Matching(dc.Joined(), fret), 4);
    // Frets 5 and 5: the number 5 and three fret lines.
    dc.Clear();
    DrawChordDiagram(chord({{0, 5}, {1, 5}}), gu, lute, 10, 20, 110, 60);
    EXPECT_NE(dc.Joined().find("\"5\""), std::string::npos);
    EXPECT_EQ(Matching(dc.Joined(), fret), 3);
    // All open strings: the nut and one row.
    dc.Clear();
    DrawChordDiagram(chord({{0, 0}, {1, 0}}), gu, lute, 10, 20, 110, 60);
    EXPECT_EQ(Matching(dc.Joined(), fret), 2);
    EXPECT_NE(dc.Joined().find("FillRect 10,18,121,20"), std::string::npos) << "the nut";
    CTabInstrument two;
    two.SetTuningText(CString("GD"));
    EXPECT_TRUE(DrawChordDiagram(chord({{0, 1}}), gu, two, 10, 20, 110, 60).IsRectNull());
}

} // namespace

namespace {

TEST(VoiceFormatting, StemsStartOnTheSideTheFlagDirectionOptionGives)
{
    for (int option : {0, 1}) {
        CInstrumentDlg d;
        d.m_voice1.SetOwning(true);
        CClef* s = d.AddStaff();
        s->m_clef = CClef::clefG;
        s->m_flagDirection = option;
        stafffix::Fill(d, d.m_voice1, "3:n60 3:n62");
        d.SetStemDirectionsFromStaves();
        // Every chord lies below the top line: only a voice starting above turns.
        EXPECT_EQ((d.m_voice1.GetAt(0)->flags & 0x80) != 0, option == 1);
        EXPECT_EQ(d.m_voice1.GetAt(1)->flags & 0x80, 0);
    }
}

TEST(VoiceFormatting, StemsTurnWhereTheVoiceRisesAboveTheStaffAndBack)
{
    // G clef: the top line is F5 (77), the limit six semitones above it.
    // The chords wholly above it turn their stems down, and the drawing
    // turns with them; a chord across the limit keeps the side before it.
    Section f;
    stafffix::Staff(f.Def(), false, CClef::clefG);
    f.Voices(0, "3:n60 3:n88 3:n76,89 3:n62 |");
    f.s.FormatFlagBeams(0);
    nChordArray& v = f.Part().m_voice1;
    const bool marked[] = {false, true, false, true};
    for (int i = 0; i < 4; ++i) EXPECT_EQ((v.GetAt(i)->flags & 0x80) != 0, marked[i]) << i;
    // Quarters with stems up are glyph 103, down 113.
    const std::string log = Log(f);
    EXPECT_EQ(Count(log, G(113)), 3) << log;
    EXPECT_EQ(Count(log, G(103)), 2);
}

TEST(VoiceFormatting, TopLinePitchesOfTheClefsInTheirKeys)
{
    // The key alters the line's step where it has a sign for it.
    struct Case {
        int clef;
        CKey key;
        int pitch;
    };
    const Case cases[] = {
        {CClef::clefG, CKey(), 77},         {CClef::clefG8, CKey(), 65},        {CClef::clefF, CKey(), 57},
        {CClef::clefC, CKey(), 67},         {CClef::clefG, CKey(1, false), 78}, {CClef::clefG, CKey(1, true), 77},
        {CClef::clefF, CKey(3, true), 56},  {CClef::clefF, CKey(2, true), 57},  {CClef::clefC, CKey(3, false), 68},
        {CClef::clefG8, CKey(7, true), 64},
    };
    CClef s;
    for (const Case& c : cases) {
        s.m_clef = c.clef;
        EXPECT_EQ(s.GetTopLinePitch(c.key), c.pitch) << c.clef << " " << c.key.GetCount() << c.key.IsFlats();
    }
}

} // namespace

namespace {

// A staff that names no owner is drawn with its part's instrument, as one
// that names it is, and is left naming none: the drawing links nothing.
TEST(StaffDraw, AStaffWithoutOwnerIsDrawnWithItsPartsInstrumentAndKeepsNone)
{
    Section f;
    stafffix::Lute(f.Def(), "GDAFCG", 6);
    stafffix::Staff(f.Def(), true);
    f.Voices(0, "3:0/2 3:1/0 4:2/3 |");
    CClef& staff = *f.Part().GetAt(0);
    const auto drawn = [&] {
        CRecordingDC dc(96, 96, false);
        EXPECT_EQ(DrawSystemParts(f.System(), &dc, nullptr, 0, CRect(100, 100, 900, 400)), 1);
        return dc.Joined();
    };
    staff.SetOwner(&f.Def(), &f.Def().m_tab);
    const std::string owned = drawn();
    staff.SetOwner(nullptr, nullptr);
    EXPECT_EQ(drawn(), owned);
    EXPECT_EQ(staff.GetOwner(), nullptr);
    EXPECT_EQ(staff.GetTabInstrument(), nullptr);
}

TEST(StaffDraw, FingeringsOfATablatureLetter)
{
    Section f;
    stafffix::Lute(f.Def(), "GDAFCG", 6);
    stafffix::Staff(f.Def(), true);
    f.Voices(0, "3:0/2 3:1/0 |");
    f.Part().m_voice1.GetAt(0)->notes.GetAt(0)->fingering = 0x21; // left 2, right one dot
    f.Part().m_voice1.GetAt(1)->notes.GetAt(0)->fingering = 0x0D; // right "i"
    const std::string log = Log(f);
    const GlyphInfo* dot = GlyphService::Instance().Find(MusicFont::TabFlags, 241);
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(Count(log, "\"" + CString(std::u16string(1, static_cast<char16_t>(dot->codepoint))).ToUtf8() + "\""), 1);
    EXPECT_EQ(Count(log, "\"2\""), 1);
    EXPECT_EQ(Count(log, "\"i\""), 1);
}

} // namespace

namespace {

TEST(PageText, FiguredBassAndChordNamesDrawOnOneLineInTheirPageFont)
{
    CPageDlg page;
    page.m_zoom = 200;
    page.m_fonts[CPageDlg::kContinuo].m_lf.SetFaceName(u"Continuo Face");
    page.m_fonts[CPageDlg::kChordNames].m_lf.SetFaceName(u"Chord Face");
    auto draw = [&](bool printing, int index, const char16_t* text) {
        CRecordingDC dc(96, 96, printing);
        ReplaceLineBreaks(page, index, dc, CString(text), TA_BASELINE | TA_LEFT, 10, 20);
        return dc.Joined();
    };
    const std::string screen = draw(false, CPageDlg::kContinuo, u"6\r4\n3");
    EXPECT_NE(screen.find("\"6 4 3\""), std::string::npos) << screen;
    EXPECT_NE(screen.find("Continuo Face"), std::string::npos) << screen;
    // The screen draws at the page's zoom, a printer at 100 %.
    EXPECT_NE(screen, draw(true, CPageDlg::kContinuo, u"6\r4\n3"));
    EXPECT_EQ(draw(true, CPageDlg::kContinuo, u"6\r4\n3"), [&] {
        page.m_zoom = 100;
        return draw(false, CPageDlg::kContinuo, u"6\r4\n3");
    }());
    EXPECT_EQ(draw(false, -1, u"x"), "");
    EXPECT_EQ(draw(false, CPageDlg::kFontCount, u"x"), "");

    // An event draws through it.
    CMetaEvent e;
    e.type = MetaType::ChordName;
    e.text = u"G\rmaj";
    CClef staff;
    CRecordingDC dc;
    DrawOnStaff(e, dc, staff, CRect(100, 100, 200, 140), 40, 10, &page);
    EXPECT_NE(dc.Joined().find("\"G maj\""), std::string::npos) << dc.Joined();
    EXPECT_NE(dc.Joined().find("Chord Face"), std::string::npos) << dc.Joined();
}

} // namespace
