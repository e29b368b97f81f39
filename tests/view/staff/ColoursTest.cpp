// The colours of the drawn signs: the instrument definition's colour
// settings where the page settings show the colour syntax, black where they
// do not, and what the drawing does without page settings or when printing.
#include <gtest/gtest.h>

#include "StaffRecording.h"

namespace {

using namespace stafflog;

constexpr COLORREF kLetter = RGB(1, 2, 3), kFlag = RGB(4, 5, 6), kFingering = RGB(7, 8, 9), kOrnament = RGB(10, 11, 12),
                   kSecond = RGB(13, 14, 15), kMarked = RGB(16, 17, 18), kNote = RGB(19, 20, 21),
                   kChart = RGB(22, 23, 24);

void Colour(CInstrumentDlg& d)
{
    d.m_tab.m_tabFont.m_color = kLetter;
    d.m_tab.m_flagFont.m_first = static_cast<LONG>(kFlag);
    d.m_tab.m_alfabeto.m_font.m_color = kChart;
    d.m_notationFont.m_first = static_cast<LONG>(kNote);
    COrnamentTable& t = d.m_glyphPage.m_table;
    t.m_displayColors[0] = kFingering;
    t.m_displayColors[1] = kOrnament;
    t.m_displayColors[2] = kSecond;
    t.m_displayValues[0] = static_cast<int>(kMarked);
    // An ornament the notes can name.
    t.GetAt(3)->m_code = 9;
    t.GetAt(32 + 3)->m_code = 9;
}

// The colour of the lines of a group's recording that draw text.
std::string TextColours(const std::string& log, const std::string& kind)
{
    std::string out;
    std::istringstream in(GroupLog(log, kind));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("TextOut", 0) == 0) out += line.substr(line.rfind(' ') + 1) + " ";
    return out;
}

std::string Hex(COLORREF c)
{
    return ColorText(c) + " ";
}

enum class Page { None, ColoursOn, ColoursOff };

struct Case {
    Page page;
    bool printing;
    // What a plain letter, a letter in the second colour, a marked letter, its
    // flag, its ornament, its fingering and an alfabeto letter are drawn in.
    COLORREF letter, second, marked, flag, ornament, fingering, chart;
};

TEST(Colours, TablatureSignsTakeTheDefinitionsColoursWhereThePageShowsThem)
{
    const Case cases[] = {
        {Page::ColoursOn, false, kLetter, kSecond, kMarked, kFlag, kOrnament, kFingering, kChart},
        // Colours are printed as they are shown.
        {Page::ColoursOn, true, kLetter, kSecond, kMarked, kFlag, kOrnament, kFingering, kChart},
        {Page::ColoursOff, false, 0, 0, 0, 0, 0, 0, 0},
        // Without page settings the letters stay black, the other signs do not.
        {Page::None, false, 0, 0, 0, kFlag, kOrnament, kFingering, kChart},
    };
    for (const Case& c : cases) {
        Section f;
        stafffix::Lute(f.Def(), "GDAFCG", 6);
        stafffix::Staff(f.Def(), true);
        Colour(f.Def());
        f.Voices(0, "3:0/2 4:1/0 5:2/3 3:3/1 |");
        nChordArray& v = f.Part().m_voice1;
        nNotes& plain = *v.GetAt(0)->notes.GetAt(0);
        plain.ornament = 9;
        plain.fingering = 0x01;
        v.GetAt(1)->notes.GetAt(0)->links = 0x8000;
        v.GetAt(2)->notes.GetAt(0)->links = 0x0800;
        v.GetAt(3)->events.Add(new CMetaEvent(MetaType::AlfabetoLetter, CString(""), 'X', 0, 0));
        CPageDlg page;
        page.m_colorSyntax = c.page == Page::ColoursOn ? 1 : 0;
        const std::string log = Log(f, c.printing, c.page == Page::None ? nullptr : &page);
        const std::string where = " page " + std::to_string(static_cast<int>(c.page)) + " printing " +
                                  std::to_string(c.printing) + "\n" + log;
        EXPECT_EQ(Matching(log, "^TextOut .*\"c\" .* " + ColorText(c.letter) + "$"), 1) << where;
        EXPECT_EQ(Matching(log, "^TextOut .*\"a\" .* " + ColorText(c.second) + "$"), 1) << where;
        EXPECT_EQ(Matching(log, "^TextOut .*\"d\" .* " + ColorText(c.marked) + "$"), 1) << where;
        EXPECT_EQ(TextColours(log, "flag"), Hex(c.flag)) << where;
        EXPECT_EQ(TextColours(log, "ornament"), Hex(c.ornament)) << where;
        EXPECT_EQ(TextColours(log, "fingering"), Hex(c.fingering)) << where;
        EXPECT_EQ(Matching(log, "^TextOut .*\"X\" .* " + ColorText(c.chart) + "$"), 1) << where;
    }
}

TEST(Colours, StaffNotationNotesAndTheirBeamsTakeTheNoteColour)
{
    for (const Page p : {Page::None, Page::ColoursOn, Page::ColoursOff}) {
        Section f;
        stafffix::Staff(f.Def(), false, CClef::clefG);
        Colour(f.Def());
        f.Voices(0, "4:n67 4:n69 |");
        f.Part().m_voice1.GetAt(1)->notes.GetAt(0)->links = 0x8000;
        CPageDlg page;
        page.m_colorSyntax = p == Page::ColoursOn ? 1 : 0;
        const std::string log = Log(f, false, p == Page::None ? nullptr : &page);
        const bool shown = p != Page::ColoursOff;
        const std::string where = " page " + std::to_string(static_cast<int>(p)) + "\n" + log;
        // The heads are in the groups of their notes; the beam is a filled path.
        EXPECT_GE(Matching(log, "^TextOut .* " + ColorText(shown ? kNote : 0) + "$"), 1) << where;
        EXPECT_EQ(Matching(log, "^TextOut .* " + ColorText(kSecond) + "$"), shown ? 1 : 0) << where;
        EXPECT_GE(Matching(log, "brush\\(\\d+," + ColorText(shown ? kNote : 0) + "\\)"), 1) << where;
    }
}

} // namespace
