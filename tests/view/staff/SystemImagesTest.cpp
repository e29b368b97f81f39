// Systems of built sections drawn to PNG at screen resolution and compared
// with reviewed reference images.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>
#include <tuple>

#include "StaffFixtures.h"
#include "document/settings/PageSettings.h"
#include "framework/gdi/RecordingDC.h"
#include "framework/gdi/qt/MarkedPdfDC.h"
#include "framework/gdi/qt/QtDC.h"
#include "framework/gdi/qt/SvgDC.h"
#include "support/ReferenceImage.h"
#include "support/VectorGroups.h"
#include "support/VectorRaster.h"
#include "support/XmlLint.h"
#include "view/staff/SystemImage.h"

namespace {

using stafffix::Section;

// The name serves three purposes: it is the reference image's name, the suffix of the test's name,
// and the key by which the switch and vector tests look a case up again. It therefore has to be
// unique and limited to letters, digits and underscores, which is what gtest accepts in a
// parameter name.
struct ImageCase {
    const char* name;
    // Receives a freshly constructed Section and fills in its staves, voices and events; drawing
    // starts only after it has returned.
    std::function<void(Section&)> build;
};

// Courses count from 0, so the thirteen letters of the tuning give courses 0 to 12. The music
// sounds each of them at least once, the last two together with course 2 in the final chord of the
// third bar.
void French13(Section& f)
{
    auto& d = f.Def();
    stafffix::Lute(d, "GDAFCGFEDCBAG", 6);
    stafffix::Staff(d, true);
    f.Voices(0, "2:0/0,2/2,5/3 | 3:1/1,6/0 4:0/3 4:1/0 3:2/2,7/0 | 3:3/2,8/0 3:4/0,9/0 3:5/2,10/0 3:2/0,11/0,12/0 "
                "| 1:0/0,5/0,6/0 |");
}

// The frets run past 9 on purpose: 10, 11 and 12 take two digits and stand in quick values next to
// single-digit ones.
void Italian(Section& f)
{
    auto& d = f.Def();
    stafffix::Lute(d, "GDAFCG", 6, CTabInstrument::styleItalian);
    d.m_tab.m_flagStyle = 1;
    stafffix::Staff(d, true);
    f.Voices(0, "3:0/0,2/2 4:1/1 4:1/3 3.:2/2 4:3/10 | 5:0/5 5:0/7 5:0/8 5:0/10 4:1/12 4:1/11 3:5/0 |");
}

void FlagStyles(Section& f)
{
    // One part a flag style, each with the rhythm values from the breve down.
    f.Parts(8);
    for (int k = 0; k < 8; ++k) {
        auto& d = f.Def(k);
        stafffix::Lute(d, "GDAFCG", 6);
        d.m_tab.m_flagStyle = k;
        d.m_tab.GetTuning().SetLineCourses(5);
        stafffix::Staff(d, true).m_spacingBelow = 3;
    }
    for (int k = 0; k < 8; ++k) f.Voices(k, "1:0/0 2:1/2 3:2/0 3.:0/3 4:1/1 5:2/2 6:3/0 7:0/1 |");
}

// An entry is a rhythm value, a colon and its notes; 2 is a half, 3 a quarter, 4 an eighth and 5 a
// sixteenth, and a dot lengthens the value. In the first bar both voices fill four quarters:
// above, two eighths, two sixteenths and an eighth, a dotted quarter and an eighth; below, a half,
// a quarter and a quarter entry without notes.
void TwoVoices(Section& f)
{
    auto& d = f.Def();
    d.m_slantedBeams = 1;
    stafffix::Staff(d, false, CClef::clefG);
    f.Voices(0, "4:n72 4:n74 5:n76 5:n77 4:n79 3.:n81 4:n79 | 5:n77 5:n76 5:n74 5:n72 3:n71 4:n73 4:n74 2:n70,74 |",
             "2:n55 3:n60 3: | 4:n52 4:n53 4:n55 4:n57 2:n59 2: |");
    // The notes can be marked only once Voices has built them. Entries of the array may be null
    // and are skipped, and the flag is or-ed in so that the options a note already has are kept.
    for (nChord* c : f.Part().m_voice2)
        if (c)
            for (nNotes* n : c->notes.items()) n->options |= nNotes::kSecondVoice;
}

void BarStyles(Section& f)
{
    // Every bar style on staff notation over tablature, with the notes between.
    f.Parts(2);
    stafffix::Staff(f.Def(0), false, CClef::clefG).m_spacingBelow = 3;
    stafffix::Lute(f.Def(1), "GDAFCG", 6);
    stafffix::Staff(f.Def(1), true);
    f.System();
    std::string notation = "|129 ", tab = "|129 ";
    // Both strings get the same bar number at the same place, so each style runs through matching
    // bars of the two staves. With the opening bar 129 that makes eleven bars around ten quarters
    // in each part.
    for (int flags : {17, 145, 161, 49, 193, 209, 33, 225, 241, 177}) {
        notation += "3:n67 |" + std::to_string(flags) + " ";
        tab += "3:0/2 |" + std::to_string(flags) + " ";
    }
    f.Voices(0, notation);
    f.Voices(1, tab);
}

// Hangs a new event on a chord or bar entry. What the three values mean depends on the type, so
// callers pass them raw. The pointer is returned for fields the constructor does not take, as when
// Events sets linkedChord.
CMetaEvent* Event(nChord* c, int type, const char* text, int v1, int v2, int v3)
{
    auto* e = new CMetaEvent(type, CString(text), v1, v2, v3);
    c->events.Add(e);
    return e;
}

// Bar lines take up entries of the voice array like chords do. The entries are 0 and 1, bar 2, 3
// and 4, bar 5, 6 and 7, bar 8, so the three changes at 2, 5 and 8 all hang on bar lines and not
// on notes. The pitches drop to 50 and 53 after the change to the F clef and are back at 67 and 69
// after the last bar that carries an event.
void ClefAndKeyChanges(Section& f)
{
    auto& d = f.Def();
    d.m_key = CKey(2, false);
    stafffix::Staff(d, false, CClef::clefG);
    f.Voices(0, "3:n74 3:n78 |9 3:n50 3:n53 |9 3:n51 3:n56 |9 3:n67 3:n69 |");
    nChordArray& v = f.Part().m_voice1;
    Event(v.GetAt(2), MetaType::ClefChange, "", CClef::clefF | 0x10000, 0, 0);
    Event(v.GetAt(5), MetaType::ClefChange, "", 0, 0, 3 | 0x100);
    Event(v.GetAt(8), MetaType::ClefChange, "", CClef::clefG | 0x10000, 0, 0x100);
}

void Ornaments(Section& f)
{
    // Ornaments of the four usual alignments on both kinds of staff, a tie
    // and a slur.
    f.Parts(2);
    stafffix::Staff(f.Def(0), false, CClef::clefG).m_spacingBelow = 3;
    stafffix::Lute(f.Def(1), "GDAFCG", 6);
    stafffix::Staff(f.Def(1), true);
    struct Orn {
        int code, glyph, alignment;
    };
    const Orn notation[] = {{1, 155, 0}, {2, 165, 4}, {3, 156, 9}, {4, 155, 10}};
    const Orn tab[] = {{1, 239, 0}, {2, 241, 4}, {3, 233, 9}, {4, 244, 10}};
    for (int k = 0; k < 4; ++k) {
        // The table is laid out in rows of 32 glyph entries. The code goes into entry k for both
        // staves, but the glyph and its alignment go into row 1 for notation and row 0 for
        // tablature. For k = 2 the notation staff gets code 3 in entry 2 and glyph 156 with
        // alignment 9 in entry 34, while the tablature has all three in entry 2.
        for (auto [def, row, o] : {std::tuple{0, 1, notation[k]}, std::tuple{1, 0, tab[k]}}) {
            COrnamentTable& t = f.Def(def).m_glyphPage.m_table;
            t.GetAt(k)->m_code = static_cast<BYTE>(o.code);
            t.GetAt(row * 32 + k)->m_glyph = o.glyph;
            t.GetAt(row * 32 + k)->m_glyphKind = o.alignment;
        }
    }
    f.System();
    f.Voices(0, "3:n72 3:n74 3:n76 3:n77 | 2:n79 2:n79 | 3:n72 3:n74 3:n76 3:n77 |");
    f.Voices(1, "3:0/0 3:0/2 3:1/0 3:1/1 | 2:2/2 2:2/2 | 3:0/0 3:0/2 3:1/0 3:1/1 |");
    for (int part = 0; part < 2; ++part) {
        nChordArray& v = f.Part(part).m_voice1;
        // The ornament number of a note is matched to m_code, which was set to 1 to 4 above, so
        // chord k asks for code k + 1.
        for (int k = 0; k < 4; ++k) v.GetAt(k)->notes.GetAt(0)->ornament = static_cast<BYTE>(k + 1);
        // Entry 4 is the first bar line, so entry 5 is the first of the two equal halves that the
        // tie joins. The height sits three bits up: 2 << 3 adds 0x10 to 0x0800.
        v.GetAt(5)->notes.GetAt(0)->links = 0x0800 | (2 << 3);            // a tie, two half spaces high
        // Entry 8 opens the third bar, and the 3 in the low bits carries the slur to entry 11, the
        // last chord. The parts combine to 0x0100 + 0x18 + 0x40 + 3 = 0x15B.
        v.GetAt(8)->notes.GetAt(0)->links = 0x0100 | (3 << 3) | 0x40 | 3; // a slur down to three chords on
    }
}

// Entries 4, 9 and 13 are the bar lines, so the events below go to 0 to 3, 5 to 8 and 10 to 12.
// Inserting a chord into the voice string shifts every later index.
void Events(Section& f)
{
    // One event of each family over a tablature staff, and a chord chart.
    auto& d = f.Def();
    stafffix::Lute(d, "EBGDAE", 6, CTabInstrument::styleModern);
    stafffix::Staff(d, true).m_spacingBelow = 4;
    d.m_pedals.PadToDefault();
    f.Voices(0, "3:0/0 3:1/1 3:2/2 3:3/0 | 3:0/3 3:1/1 3:2/0 3:0/1 | 3:4/2 3:5/3 2:0/0 |");
    nChordArray& v = f.Part().m_voice1;
    Event(v.GetAt(0), MetaType::Tempo, "", 72, 3, 0);
    Event(v.GetAt(1), MetaType::Caption, "Pavana", 0, 0, 0);
    Event(v.GetAt(2), MetaType::Lyric, "la", 0, 0, 0);
    Event(v.GetAt(3), MetaType::Crescendo, "", 0, 3, 1);
    Event(v.GetAt(5), MetaType::Dynamic, "", 0, 2, 0);
    Event(v.GetAt(6), MetaType::Fermata, "", 0, 0, 0);
    Event(v.GetAt(7), MetaType::ChordName, "Am", 0, 0, 0);
    Event(v.GetAt(8), MetaType::ExtendedAction, "2.", 0, 2, 0);
    Event(v.GetAt(11), MetaType::RangeMarker, "", 0, 0, 0);
    Event(v.GetAt(12), MetaType::Pedal, "", 0, 0, 0);
    Event(v.GetAt(12), MetaType::RepeatCount, "", 0, 2, 0);
    // The chord chart of an A minor chord above the first chord.
    auto* chart = new nChord;
    // Each pair is a course and a fret on the EBGDAE tuning: open E, B raised by 1 to C, G by 2 to
    // A, D by 2 to E, and open A. The sixth course is left out. The pitch stored is the open pitch
    // plus 23 plus the fret, the same offset FiguresAndSigns uses.
    for (auto [course, fret] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 2}, std::pair{3, 2}, std::pair{4, 0}})
        chart->notes.SetNote(d.m_tab.GetOpenPitch(course) + 23 + fret, course, 0, true);
    chart->text = CString("Am");
    // The event keeps only a pointer to the chart, and the drawing happens after this function has
    // returned. The static array keeps the chart reachable until then.
    static nChordArray charts;
    charts.Add(chart);
    // Entry 10 is the first chord of the third bar.
    Event(v.GetAt(10), MetaType::TabChordChart, "", 0, 0, 0)->linkedChord = chart;
}

void FiguresAndSigns(Section& f)
{
    // Grace-note figures, arpeggios, strokes and left-hand signs on staff
    // notation over tablature.
    f.Parts(2);
    stafffix::Staff(f.Def(0), false, CClef::clefG).m_spacingBelow = 3;
    stafffix::Lute(f.Def(1), "GDAFCG", 6);
    stafffix::Staff(f.Def(1), true);
    f.System();
    f.Voices(0, "3:n67,71,74 3:n72 3:n76 3:n69,72,76 | 3:n72 3:n74 2:n71 |");
    f.Voices(1, "3:0/0,2/2,3/2 3:1/0 3:1/2 3:0/0,1/1 | 3:2/2 3:1/3 2:1/0 |");
    // Tablature figures start a step above the second course's open string.
    const DWORD course = static_cast<DWORD>(CKey().PitchToStep(f.Def(1).m_tab.GetOpenPitch(1) + 23) + 1) | 0x100;
    // Both voices have four chords, a bar line and three chords, so the same indices fit either
    // part. Only the first value of the grace events differs: a plain number on notation, and on
    // tablature the step in the low bits with 0x100 added. Writing course + 1 moves the figure up
    // a step and leaves that bit alone.
    for (int part = 0; part < 2; ++part) {
        nChordArray& v = f.Part(part).m_voice1;
        v.GetAt(0)->extraFlags = 0x0001;                                                 // arpeggio
        v.GetAt(3)->extraFlags = 0x1002;                                                 // mirrored, right of the chord
        v.GetAt(5)->extraFlags = 0x020C;                                                 // three strokes
        v.GetAt(6)->notes.GetAt(0)->fingering = 0x90;                                    // left-hand sign
        Event(v.GetAt(1), MetaType::GraceNotes, "", part ? course : 43, 1, 0x20001);     // one note, slurred
        Event(v.GetAt(2), MetaType::GraceNotes, "", part ? course + 1 : 46, 4, 0x20000); // a trill figure
        Event(v.GetAt(6), MetaType::GraceNotes, "", part ? course : 42, 2, 0x20003);     // slur above
    }
}

// The entries are 0 to 2, bar 3, 4 to 7, bar 8, 9 to 12 and bar 13. Both parts receive the same
// notes, tuplet codes and group numbers, so any difference between the two staves comes from
// m_flagGrouping alone.
void TabTuplets(Section& f)
{
    // Flags with tuplet numbers, the bracket of triplet quarters and the
    // curve of chord code 5 over one lute; the same music beamed by groups
    // (beam style 1) over the other.
    f.Parts(2);
    for (int k = 0; k < 2; ++k) {
        stafffix::Lute(f.Def(k), "GDAFCG", 6);
        f.Def(k).m_tab.m_flagGrouping = k ? 0x10 : 0;
        stafffix::Staff(f.Def(k), true).m_spacingBelow = 2;
    }
    f.System();
    for (int k = 0; k < 2; ++k) {
        f.Voices(k, "3:0/0 3:1/2 3:2/0 | 4:0/0 4:1/2 4:2/0 3:3/2 | 3:0/2 4:1/0@5 4:2/2 3:0/0 |");
        nChordArray& v = f.Part(k).m_voice1;
        // 0x10 is the code for three in the time of two and is or-ed in to keep the rhythm value.
        // It marks the three quarters of the first bar, which then last a half, and the three
        // eighths that open the second.
        for (int i : {0, 1, 2, 4, 5, 6}) v.GetAt(i)->rhythm |= 0x10;
        // A chord with group index 0 starts a group and the following ones with a higher index
        // belong to it: 5 and 6 join the triplet begun at 4, and 11 joins the curved chord at 10.
        for (int i : {5, 6, 11}) v.GetAt(i)->groupIndex = 1;
    }
}

// Each of the eight chords carries one flag, and bar entry 4 is skipped. The flags are spread over
// two separate fields, options and extra; 0x10 and 0x04 are tried in both, so a value says nothing
// without its field. In the two-note chord at entry 2 only the first note is marked.
void NoteFlags(Section& f)
{
    // Staff-notation notes with their flags: displaced values, a small note,
    // the octave mark and companion, a rest beside a note, a forced dot and
    // a respelled sharp.
    stafffix::Staff(f.Def(), false, CClef::clefG);
    f.Voices(0, "3:n64 3:n67 4:n69,72 4:n71 | 3:n62 3:n66 3:n66 3:n64 |");
    nChordArray& v = f.Part().m_voice1;
    v.GetAt(0)->notes.GetAt(0)->options = 1;
    v.GetAt(1)->notes.GetAt(0)->extra = 0x10;
    v.GetAt(2)->notes.GetAt(0)->extra = 0x80;
    v.GetAt(3)->notes.GetAt(0)->extra = 0x02;
    v.GetAt(5)->notes.GetAt(0)->options = 0x10;
    v.GetAt(6)->notes.GetAt(0)->options = 0x04;
    v.GetAt(7)->notes.GetAt(0)->extra = 0x04;
    v.GetAt(8)->notes.GetAt(0)->options = 0x20;
}

// Tablature takes its ornament glyphs from the first row of the table, so code, glyph and
// alignment all go into entry 0, and the note at entry 1 asks for it by code 1.
void GuitarBeams(Section& f)
{
    // Rhythm signs under a guitar's tablature (flag grouping 2): single
    // values, a dotted one, beamed eighths and sixteenths, and a trill
    // placed above the staff.
    auto& d = f.Def();
    stafffix::Lute(d, "EBGDAE", 6, CTabInstrument::styleModern);
    d.m_tab.m_flagGrouping = 2;
    COrnamentTable& t = d.m_glyphPage.m_table;
    t.GetAt(0)->m_code = 1;
    t.GetAt(0)->m_glyph = 233;
    t.GetAt(0)->m_glyphKind = 9;
    stafffix::Staff(d, true).m_spacingBelow = 3;
    f.Voices(0, "3:0/0,5/3 3:4/2 3.:3/2 4:2/0 | 4:0/0 4:1/1 4:2/2 4:3/2 5:4/3 5:5/3 5:4/2 5:3/0 3:2/2 |");
    nChordArray& v = f.Part().m_voice1;
    // After the bar line at 4, the eighths pair up as 5 with 6 and 7 with 8. The first of each
    // pair keeps index 0.
    for (int i : {6, 8}) v.GetAt(i)->groupIndex = 1;
    // The four sixteenths are entries 9 to 12. Entry 9 keeps index 0 and i - 9 numbers the rest 1,
    // 2 and 3.
    for (int i : {10, 11, 12}) v.GetAt(i)->groupIndex = static_cast<BYTE>(i - 9);
    v.GetAt(1)->notes.GetAt(0)->ornament = 1;
}

// SwitchCases and the SystemVectors list refer to these rows by name, so renaming one means
// changing those lists and the reference image too.
ImageCase Cases[] = {
    {"bars", BarStyles},
    {"clefkey", ClefAndKeyChanges},
    {"ornaments", Ornaments},
    {"events", Events},
    {"guitar", stafffix::GuitarOverTablature},
    {"twovoices", TwoVoices},
    {"french13", French13},
    {"italian", Italian},
    {"flagstyles", FlagStyles},
    {"figures", FiguresAndSigns},
    {"tuplets", TabTuplets},
    {"noteflags", NoteFlags},
    {"guitarbeams", GuitarBeams},
};

class SystemImages : public testing::TestWithParam<ImageCase> {};

// Drawing takes two passes, because the size of the image is known only once the system has been
// measured. Trackers are turned off here; the bars-trackers switch case covers them.
TEST_P(SystemImages, PngMatches)
{
    ASSERT_TRUE(IsBravuraAvailable());
    Section f;
    GetParam().build(f);
    CPageDlg page;
    page.m_systemTrackers = 0;
    // One pixel is enough, as this context only serves the measuring. It has the same 96 dpi as
    // the context drawn on, so the layout fits the drawing.
    CImageDC measure(1, 1, 96);
    SystemImageLayout layout = MeasureSystemImage(f.s, 0, &page, 96, false, &measure);
    CImageDC dc(layout.size.cx, layout.size.cy, 96);
    EXPECT_TRUE(DrawSystemImage(dc, f.s, 0, &page, layout));
    fixtures::ExpectMatchesReference(dc.Image(), std::filesystem::path(CORVIN_TEST_DATA_DIR) / "reference",
                                     std::filesystem::path(CORVIN_BUILD_DIR) / "staff-images", GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Systems, SystemImages, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<ImageCase>& i) { return std::string(i.param.name); });

// A display switch of the page drawn: one system with the switch as the
// document starts (the case's own reference) and with it changed.
struct SwitchCase {
    const char* name;   // the image with the switch changed
    const char* system; // the case drawn
    const char* off;    // the image with the switch as the document starts
    std::function<void(CPageDlg&)> change;
    // Defaults to an empty function, which DrawWithPage tests for, since calling an empty
    // std::function throws.
    std::function<void(CPageDlg&)> both = {}; // what both images share
};

// The off image can reuse the plain case's reference only while nothing else differs. The french13
// row enlarges both its images through the shared setting, so it needs a reference of its own,
// french13-300, in place of french13.
const SwitchCase SwitchCases[] = {
    {"ornaments-nosyntax", "ornaments", "ornaments", [](CPageDlg& p) { p.m_colorSyntax = 0; }},
    {"twovoices-coloured", "twovoices", "twovoices", [](CPageDlg& p) { p.m_coloredVoices = true; }},
    // Lines a pixel or less apart at 100 %: shown at 300 %.
    {"french13-thicklines", "french13", "french13-300", [](CPageDlg& p) { p.m_tabLineThickness = 5; },
     [](CPageDlg& p) { p.m_zoom = 300; }},
    {"bars-trackers", "bars", "bars", [](CPageDlg& p) { p.m_systemTrackers = 1; }},
};

class DisplaySwitchImages : public testing::TestWithParam<SwitchCase> {};

// The shared settings are applied before the switch, so the switch has the last word if both touch
// the same field. Each call builds its own section and page, and nothing carries over from the off
// image to the on image.
QImage DrawWithPage(const std::string& system, const std::function<void(CPageDlg&)>& both,
                    const std::function<void(CPageDlg&)>& change)
{
    Section f;
    for (const ImageCase& c : Cases)
        if (system == c.name) c.build(f);
    CPageDlg page;
    page.m_systemTrackers = 0;
    if (both) both(page);
    if (change) change(page);
    CImageDC measure(1, 1, 96);
    SystemImageLayout layout = MeasureSystemImage(f.s, 0, &page, 96, false, &measure);
    CImageDC dc(layout.size.cx, layout.size.cy, 96);
    EXPECT_TRUE(DrawSystemImage(dc, f.s, 0, &page, layout));
    // copy() makes a deep copy, so the returned image does not depend on the pixels of dc, which
    // is destroyed on return.
    return dc.Image().copy();
}

// Comparing the two images with each other catches a switch that has stopped working even if both
// references were saved from identical drawings.
TEST_P(DisplaySwitchImages, OffAndOnMatchTheirReferencesAndDiffer)
{
    ASSERT_TRUE(IsBravuraAvailable());
    const SwitchCase& c = GetParam();
    const QImage off = DrawWithPage(c.system, c.both, {});
    const QImage on = DrawWithPage(c.system, c.both, c.change);
    const auto ref = std::filesystem::path(CORVIN_TEST_DATA_DIR) / "reference";
    const auto out = std::filesystem::path(CORVIN_BUILD_DIR) / "staff-images" / "switches";
    fixtures::ExpectMatchesReference(off, ref, out, c.off);
    fixtures::ExpectMatchesReference(on, ref, out, c.name);
    EXPECT_NE(off, on) << "the switch changes the drawing";
}

INSTANTIATE_TEST_SUITE_P(Switches, DisplaySwitchImages, testing::ValuesIn(SwitchCases),
                         [](const testing::TestParamInfo<SwitchCase>& i) {
                             // gtest does not accept hyphens in parameter names, so
                             // ornaments-nosyntax runs as ornaments_nosyntax. The image files keep
                             // the hyphen.
                             std::string n = i.param.name;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

// The same systems through the context's own SVG and PDF writers: they
// raster like the painter's images, and keep every group the drawing began.
namespace fs = std::filesystem;

// The reference points into the static Cases array and stays valid. An unknown name throws, which
// fails the test at once instead of drawing an empty section.
const ImageCase& CaseNamed(const std::string& name)
{
    for (const ImageCase& c : Cases)
        if (name == c.name) return c;
    throw std::invalid_argument(name);
}

// Creates the folder before handing out its path, so writers can open files in it straight away; a
// folder that already exists is no error.
fs::path VectorDir(const char* kind)
{
    fs::path d = fs::path(CORVIN_BUILD_DIR) / "staff-images" / kind;
    fs::create_directories(d);
    return d;
}

// One built section with one layout, which Draw can send to several contexts in turn. As the
// layout is shared, differences between the outputs come from the contexts and not from the
// measuring.
struct DrawnSystem {
    Section f;
    CPageDlg page;
    SystemImageLayout layout;
    DrawnSystem(const std::string& name, bool printing)
    {
        CaseNamed(name).build(f);
        page.m_systemTrackers = 0;
        // The measuring context takes the same printing flag as MeasureSystemImage, so a printed
        // layout is not measured with a screen context.
        CImageDC measure(1, 1, 96, printing);
        layout = MeasureSystemImage(f.s, 0, &page, 96, printing, &measure);
    }
    bool Draw(CDC& dc) { return DrawSystemImage(dc, f.s, 0, &page, layout); }
};

class SystemVectors : public testing::TestWithParam<const char*> {};

// The SVG is held to the same stored reference as the PNG of that case, so the writer has to agree
// with the painter's output. Without the converter the test is skipped and not failed.
TEST_P(SystemVectors, SvgRastersLikeTheScreenImage)
{
    ASSERT_TRUE(IsBravuraAvailable());
    if (!fixtures::HasCommand("rsvg-convert")) GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    DrawnSystem s(GetParam(), false);
    const fs::path svg = VectorDir("svg") / (std::string(GetParam()) + ".svg");
    {
        // The block ends the writer's life before the file is read back. Close is asserted,
        // because checking or rastering a half-written file would only give misleading messages.
        CSvgDC dc(svg.string(), s.layout.size.cx, s.layout.size.cy, 96);
        EXPECT_TRUE(s.Draw(dc));
        ASSERT_TRUE(dc.Close());
    }
    EXPECT_TRUE(XmlLintAccepts(svg.string())) << XmlLintMessage();
    fixtures::Raster raster = fixtures::RasterSvg(svg, s.layout.size.cx, s.layout.size.cy);
    ASSERT_FALSE(raster.image.isNull()) << raster.message;
    fixtures::ExpectMatchesReference(raster.image, fs::path(CORVIN_TEST_DATA_DIR) / "reference", VectorDir("svg"),
                                     GetParam());
}

// No stored reference is involved here: the printed image is drawn and saved anew on each run, and
// the rastered PDF is compared with that file. Saving is asserted because the comparison depends
// on it.
TEST_P(SystemVectors, PdfRastersLikeThePrintedImage)
{
    ASSERT_TRUE(IsBravuraAvailable());
    if (!fixtures::HasCommand("pdftoppm")) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    DrawnSystem s(GetParam(), true);
    CImageDC printed(s.layout.size.cx, s.layout.size.cy, 96, true);
    EXPECT_TRUE(s.Draw(printed));
    ASSERT_TRUE(printed.Image().save(
        QString::fromStdString((VectorDir("printed") / (std::string(GetParam()) + ".png")).string())));
    const fs::path pdf = VectorDir("pdf") / (std::string(GetParam()) + ".pdf");
    {
        CMarkedPdfDC dc(pdf.string(), s.layout.size.cx, s.layout.size.cy, 96);
        EXPECT_TRUE(s.Draw(dc));
        ASSERT_TRUE(dc.Close());
    }
    fixtures::Raster raster = fixtures::RasterPdf(pdf, 96, 4);
    ASSERT_FALSE(raster.image.isNull()) << raster.message;
    fixtures::ExpectMatchesReference(raster.image, VectorDir("printed"), VectorDir("pdf"), GetParam());
}

// Begin and end lines are kept in the order they were logged, so comparing the plain lists also
// compares the nesting. The system is drawn three times from one layout, all for printing.
TEST_P(SystemVectors, EveryGroupReachesTheSvgAndThePdfNestedAsDrawn)
{
    ASSERT_TRUE(IsBravuraAvailable());
    DrawnSystem s(GetParam(), true);
    CRecordingDC recording(96, 96, true, s.layout.size);
    s.Draw(recording);
    std::vector<std::string> groups;
    for (const std::string& line : recording.Log())
        if (line.rfind("BeginGroup ", 0) == 0 || line == "EndGroup") groups.push_back(line);
    // Without this, a drawing that began no groups would pass, as empty lists are equal.
    ASSERT_GT(groups.size(), 10u);

    CSvgDC svg((VectorDir("svg") / "groups.svg").string(), s.layout.size.cx, s.layout.size.cy, 96, true);
    s.Draw(svg);
    EXPECT_EQ(fixtures::SvgGroups(svg.Document()), groups);

    // The PDF goes through a file, and the block makes sure the writer is destroyed before that
    // file is read.
    const fs::path pdf = VectorDir("pdf") / (std::string(GetParam()) + "-groups.pdf");
    {
        CMarkedPdfDC dc(pdf.string(), s.layout.size.cx, s.layout.size.cy, 96);
        s.Draw(dc);
    }
    std::vector<std::string> marked;
    // The marked content of the PDF's streams is joined in the order PdfStreams returns them,
    // giving one list to set against the recording.
    for (const std::string& stream : fixtures::PdfStreams(fixtures::ReadWholeFile(pdf))) {
        const auto lines = fixtures::PdfMarkedContent(stream);
        marked.insert(marked.end(), lines.begin(), lines.end());
    }
    EXPECT_EQ(fixtures::WithoutSpans(marked), groups);
    // GetParam() is a char pointer, so it is wrapped in a string to compare the text and not the
    // address. Only this case has the caption Pavana to search for.
    if (std::string(GetParam()) == "events") {
        // Text drawn from the face's outlines is still text: a reader finds
        // it, each word with a box of its own size.
        if (fixtures::HasCommand("pdftotext")) {
            EXPECT_NE(fixtures::RunCommand("pdftotext " + fixtures::ShellQuote(pdf.string()) + " -").out.find("Pavana"),
                      std::string::npos);
            const std::string bbox =
                fixtures::RunCommand("pdftotext -bbox " + fixtures::ShellQuote(pdf.string()) + " -").out;
            // The groups are xMin, yMin, xMax and yMax in that order, so 3 minus 1 is the width
            // and 4 minus 2 the height. The lower limits of 10 and 3 rule out a word whose box has
            // collapsed to a point or a line.
            std::smatch m;
            ASSERT_TRUE(std::regex_search(bbox, m,
                                          std::regex("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                                                     "yMax=\"([0-9.]+)\">[^<]*Pavana<")))
                << bbox;
            EXPECT_GT(std::stod(m[3]) - std::stod(m[1]), 10.0);
            EXPECT_GT(std::stod(m[4]) - std::stod(m[2]), 3.0);
        }
    }
}

// Each value must be the name of a row in Cases, or CaseNamed throws.
INSTANTIATE_TEST_SUITE_P(Systems, SystemVectors, testing::Values("events", "twovoices", "guitar"),
                         [](const testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

} // namespace

// Every fifth bar of the first staff is numbered in the page's bar-number
// font at its zoom, framed when the page outlines bar numbers.
TEST(BarNumbers, EveryFifthBarInThePagesBarNumberFontAndFramedWhenOutlined)
{
    // The section is built and numbered once and then drawn twice, with and without the outline,
    // so the two logs differ only by that setting.
    Section f;
    stafffix::Lute(f.Def(), "GDAFCG", 6);
    stafffix::Staff(f.Def(), true);
    std::string bars;
    // Twelve bars of one quarter each, numbered from 1 below, so 5 and 10 are the multiples of
    // five and 4 can serve as the counterexample.
    for (int k = 0; k < 12; ++k) bars += "3:0/0 | ";
    f.Voices(0, bars);
    std::vector<nBarRecord> numbers;
    f.Part().m_voice1.NumberBars(1, numbers, false);
    const auto draw = [&](bool outline) {
        CPageDlg page;
        page.m_systemTrackers = 0;
        page.m_everyFifthBarNumber = 1;
        page.m_outlineBarNumbers = outline ? 1 : 0;
        page.SetDefaultFonts(false); // bar numbers: Arial, 8 points, bold
        CImageDC measure(1, 1, 96);
        SystemImageLayout layout = MeasureSystemImage(f.s, 0, &page, 96, false, &measure);
        CRecordingDC dc(96, 96, false, layout.size);
        EXPECT_TRUE(DrawSystemImage(dc, f.s, 0, &page, layout));
        return dc.Log();
    };
    // Finds the first text line with the number in quotes, so that 5 does not match inside 15. If
    // there is none it returns an empty string, which makes the font checks fail and is just what
    // the check on bar 4 expects.
    const auto numbered = [](const std::vector<std::string>& log, const char* number) {
        for (const std::string& line : log)
            if (line.starts_with(std::string("TextOut ")) && line.find(std::string("\"") + number + "\"") != line.npos)
                return line;
        return std::string();
    };
    const std::vector<std::string> plain = draw(false);
    for (const char* n : {"5", "10"}) {
        const std::string line = numbered(plain, n);
        EXPECT_NE(line.find("font(Arial,"), std::string::npos) << n << ": " << line;
        // 700 is the font weight of bold.
        EXPECT_NE(line.find(",700,"), std::string::npos) << n << ": " << line;
    }
    EXPECT_EQ(numbered(plain, "4"), "");
    const std::vector<std::string> framed = draw(true);
    // Only the number of logged calls is compared: the frames have to add some, whatever calls
    // they are drawn with.
    EXPECT_GT(framed.size(), plain.size()) << "a frame around each number";
}
