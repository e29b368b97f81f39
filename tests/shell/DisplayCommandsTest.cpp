// The display commands of the view and the document, driven through the
// menus: the switch each sets, its check mark, whether the document is
// marked modified, and what a saved copy keeps.
#include "AppFixture.h"
#include "framework/gdi/RecordingDC.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/CommandTable.h"
#include "midi/ui/MidiMetaControl.h"
#include "model/commands/CursorOperations.h"
#include "shell/MainFrame.h"
#include "shell/dialogs/MetaEventEditor.h"
#include "shell/dialogs/TrackTextDlg.h"
#include "view/pages/PrintLoop.h"
#include "view/ui/PellarkView.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <functional>
#include <map>
#include <sstream>

namespace {

using State = std::map<std::string, int>;

// The switches of the first section, system, part and staff.
State DocumentState(CPellarkDoc& doc)
{
    const CPageDlg& page = doc.m_settings.m_pageSettings;
    CSystemArray* section = doc.m_sections.GetAt(0);
    const CInstrumentDlg* d = section->GetDefinition(0);
    const CClef* staff = section->GetAt(0)->GetAt(0)->GetAt(0);
    return {
        {"cs", page.m_colorSyntax},          {"cv", page.m_coloredVoices ? 1 : 0}, {"lt", page.m_tabLineThickness},
        {"kind", d->m_tab.m_style},          {"onlines", d->m_tab.m_drawOnLines},  {"tf", d->m_tab.m_flagStyle},
        {"semi", d->m_midi.m_transposition}, {"fw", d->m_tab.m_flagGrouping},      {"close", d->m_closeSystems},
        {"short", d->m_shortTimeSignatures}, {"hideorn", d->m_hideOrnaments},      {"bars", d->m_showBarLines},
        {"skip", section->GetAt(0)->m_skip}, {"rep", section->m_midiRepeats},      {"voices", staff->m_voicesShown}};
}

struct Started : window::OpenApp {
    Started()
    {
        view = app.MainFrame()->ActiveView();
        // The first part on tablature, so that the tablature commands act.
        CSystemArray* section = doc->GetCurrentSection();
        for (int k = 0; k < section->GetDefinition(0)->GetStaffCount(); ++k)
            section->GetDefinition(0)->GetStaff(k)->m_tablature = 1;
        for (CStaveArray* system : *section)
            for (CClef* staff : *system->GetAt(0)) staff->m_tablature = 1;
        doc->SetModifiedFlag(false);
    }
    State Now()
    {
        State s = DocumentState(*doc);
        s["st"] = doc->m_settings.m_pageSettings.m_systemTrackers;
        s["echo"] = view->IsEchoOn() ? 1 : 0;
        s["dbl"] = app.m_alfabetoInputMode;
        s["zoom"] = view->GetZoom();
        return s;
    }
    // The item of the menu bar captioned as the table says, triggered.
    void Choose(int id)
    {
        const CommandInfo* info = CommandTable::Builtin().Find(id);
        ASSERT_NE(info, nullptr) << id;
        const QString caption = QString::fromStdString(info->text).remove('&').remove("...");
        QAction* item = nullptr;
        for (QAction* top : app.MainFrame()->menuBar()->actions())
            if (top->menu() && (item = window::FindMenuItem(top->menu(), caption))) break;
        ASSERT_NE(item, nullptr) << id << " " << caption.toStdString();
        app.Router().UpdateActions();
        ASSERT_TRUE(item->isEnabled()) << id;
        item->trigger();
        QApplication::processEvents();
    }
    CPellarkView* view = nullptr;
};

State Changed(State s, const std::string& changes)
{
    std::istringstream in(changes);
    std::string kv;
    while (in >> kv) {
        const size_t eq = kv.find('=');
        s[kv.substr(0, eq)] = std::stoi(kv.substr(eq + 1));
    }
    return s;
}

std::string Text(const State& s)
{
    std::string t;
    for (const auto& [k, v] : s) t += k + "=" + std::to_string(v) + " ";
    return t;
}

} // namespace

// Each display command from its menu: the state after, its check mark, the
// modified flag, and the switches a saved and reopened copy shows.
TEST(DisplayCommands, EachSwitchFromItsMenuChangesItsStateAndItsCheckMark)
{
    struct Row {
        std::vector<int> ids;
        const char* changes; // key=value of the state after, the rest unchanged
        int checked;         // the last command's check mark; -1 not checkable
        bool modifies;       // the document is marked modified and a saved copy keeps it
    };
    const Row rows[] = {
        // The page's switches.
        {{cmd::kColorSyntax}, "cs=0", 0, true},
        {{cmd::kColorSyntax, cmd::kColorSyntax}, "cs=1", 1, true},
        {{cmd::kColoredVoices}, "cv=1", 1, true},
        {{cmd::kSystemTrackers}, "st=0", 0, false},
        {{cmd::kLineThickness005 + 3}, "lt=3", 1, true},
        {{cmd::kLineThicknessThick}, "lt=5", 1, true},
        // The definition's tablature kind, glyph position, flags and transposition.
        {{cmd::kItalianTablature}, "kind=2", 1, true},
        {{cmd::kModernTablature, cmd::kFrenchTablature}, "kind=0", 1, true},
        {{cmd::kTablatureAcrossLine}, "onlines=1", 0, true},
        // The variants in the same word: either from none, else back to none.
        {{cmd::kItalianTablature, cmd::kMixedTablature}, "kind=3", 1, true},
        {{cmd::kGuitarBeamMode}, "kind=4", 1, true},
        {{cmd::kGuitarBeamMode, cmd::kGuitarBeamMode}, "kind=0", 0, true},
        {{cmd::kMixedTablature, cmd::kGuitarBeamMode}, "kind=0", 0, true},
        {{cmd::kGuitarBeamMode, cmd::kMixedTablature}, "kind=0", 0, true},
        {{cmd::kTabFlagsEnglish + 7}, "tf=7", 1, true},
        {{cmd::kTabFlagsOstrel}, "tf=10", 1, true},
        {{cmd::kSemitones0 + 5}, "semi=5", 1, true},
        {{cmd::kSemitones12}, "semi=12", 1, true},
        {{cmd::kSingleFlags + 2}, "fw=2", 1, true},
        {{cmd::kSingleFlags + 3, cmd::kSingleFlags + 4}, "fw=16", 1, true},
        {{cmd::kBaroqueGroups}, "fw=32", 1, true},
        // Per-instrument switches and the current system.
        {{cmd::kCloseSystems}, "close=1", 1, true},
        {{cmd::kShortSignatures}, "short=1", 1, true},
        {{cmd::kHideOrnaments}, "hideorn=1", 1, true},
        {{cmd::kShowBarlines}, "bars=0", 0, true},
        {{cmd::kHideSystem}, "skip=1", -1, true},
        {{cmd::kHideSystem, cmd::kHideSystem}, "skip=1", -1, true},
        {{cmd::kPlayRepeats}, "rep=0", 0, true},
        // The voices the staff shows.
        {{cmd::kViewBothVoices}, "voices=2", 1, true},
        {{cmd::kViewBothVoices, cmd::kViewLowVoice}, "voices=1", 1, true},
        // The view's echo and the application's double-click input.
        {{cmd::kEchoOnUpdate}, "echo=0", 0, false},
        {{cmd::kInputAlfabetoOnDoubleClick}, "dbl=1523", 1, false},
        {{cmd::kInputChartOnDoubleClick}, "dbl=1522", 1, false},
        {{cmd::kInputChartOnDoubleClick, cmd::kInputAlfabetoOnDoubleClick + 1}, "dbl=1521", 1, false},
        // "Fit width" redraws and keeps the zoom.
        {{cmd::kFitWidth}, "", -1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ids.back());
        Started s;
        ASSERT_TRUE(s.ok);
        const State before = s.Now();
        for (int id : r.ids) s.Choose(id);
        const State expected = Changed(before, r.changes);
        EXPECT_EQ(Text(s.Now()), Text(expected));
        s.app.Router().UpdateActions();
        QAction* last = s.app.Router().Action(r.ids.back());
        if (r.checked >= 0)
            EXPECT_EQ(last->isChecked(), r.checked == 1);
        else
            EXPECT_FALSE(last->isCheckable());
        EXPECT_EQ(s.doc->IsModified(), r.modifies);
        if (r.modifies) {
            const std::string bytes = window::DocumentBytes(*s.doc);
            CPellarkDoc reopened;
            ASSERT_TRUE(reopened.ReadDocument(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), "copy.plk"));
            EXPECT_EQ(Text(DocumentState(reopened)), Text(DocumentState(*s.doc)));
        }
    }
}

// Beamed groups keep the word's "no group numbers" bit and clear bits 2-3;
// the single-flag items are not checked beside them.
TEST(DisplayCommands, FlagStylesKeepBitSevenAndCheckOneItem)
{
    Started s;
    ASSERT_TRUE(s.ok);
    CInstrumentDlg* d = s.doc->GetCurrentSection()->GetDefinition(0);
    d->m_tab.m_flagGrouping = 0x80 | 0x0C | 1;
    s.Choose(cmd::kBaroqueGroups);
    EXPECT_EQ(d->m_tab.m_flagGrouping, 0x80 | 32);
    s.app.Router().UpdateActions();
    for (int id = cmd::kSingleFlags; id <= cmd::kBaroqueGroups; ++id)
        EXPECT_EQ(s.app.Router().Action(id)->isChecked(), id == cmd::kBaroqueGroups) << id;
}

// The tablature commands stand disabled on a staff-notation staff; the
// page's switches do not.
TEST(DisplayCommands, TablatureCommandsNeedATablatureStaff)
{
    Started s;
    ASSERT_TRUE(s.ok);
    for (CClef* staff : *s.doc->GetCurrentSection()->GetAt(0)->GetAt(0)) staff->m_tablature = 0;
    s.app.Router().UpdateActions();
    for (int id : {cmd::kFrenchTablature, cmd::kItalianTablature, cmd::kTablatureAcrossLine})
        EXPECT_FALSE(s.app.Router().Action(id)->isEnabled()) << id;
    for (int id : {cmd::kColorSyntax, cmd::kSystemTrackers, cmd::kViewBothVoices, cmd::kLineThickness005})
        EXPECT_TRUE(s.app.Router().Action(id)->isEnabled()) << id;
}

// "Fit width" leaves the zoom as it was at every window width, and redraws.
TEST(DisplayCommands, FitWidthKeepsTheZoomAtEveryWindowWidth)
{
    Started s;
    ASSERT_TRUE(s.ok);
    s.app.MainFrame()->show();
    for (int width : {640, 1024, 1600}) {
        SCOPED_TRACE(width);
        s.app.MainFrame()->resize(width, 700);
        QApplication::processEvents();
        s.view->SetZoom(140);
        s.Choose(cmd::kFitWidth);
        EXPECT_EQ(s.view->GetZoom(), 140);
    }
}

// Every display command is a row of the table with its prompt, and an item
// of a menu that a screen reader finds by its caption.
TEST(DisplayCommands, EveryCommandIsInTheTableAndAMenuByItsCaption)
{
    Started s;
    ASSERT_TRUE(s.ok);
    std::vector<int> ids = {cmd::kFitWidth,           cmd::kCloseSystems,        cmd::kShortSignatures,
                            cmd::kHideOrnaments,      cmd::kShowBarlines,        cmd::kHideSystem,
                            cmd::kPlayRepeats,        cmd::kColorSyntax,         cmd::kColoredVoices,
                            cmd::kSystemTrackers,     cmd::kTablatureAcrossLine, cmd::kEchoOnUpdate,
                            cmd::kRepeatEnding,       cmd::kGraceNotes,          cmd::kResetChordEventPositions,
                            cmd::kEditSectionEndText, cmd::kInsertFullBarPause,  cmd::kInsertFullBarRest,
                            cmd::kSpecialEventChord,  cmd::kDeleteChordEvents,   cmd::kDeletePedalEvents};
    const std::pair<int, int> ranges[] = {{cmd::kTabFlagsEnglish, cmd::kTabFlagsOstrel},
                                          {cmd::kSemitones0, cmd::kSemitones12},
                                          {cmd::kSingleFlags, cmd::kBaroqueGroups},
                                          {cmd::kLineThickness005, cmd::kLineThicknessThick},
                                          {cmd::kFrenchTablature, cmd::kGuitarBeamMode},
                                          {cmd::kViewHighVoice, cmd::kViewBothVoices},
                                          {cmd::kInputAlfabetoOnDoubleClick, cmd::kInputChartOnDoubleClick},
                                          {cmd::kDynamicPpp, cmd::kDynamicRfz},
                                          {cmd::kStaveBracketLeft, cmd::kStaveDivider},
                                          {cmd::kBinaryFlags, cmd::kFlagGrouping10},
                                          {cmd::kMidiTranspose, cmd::kMidiTranspose + 11},
                                          {cmd::kMidiVibrato - 1, cmd::kMidiVibrato}};
    for (auto [first, last] : ranges)
        for (int id = first; id <= last; ++id) ids.push_back(id);
    std::map<QString, int> captions; // accessible name -> items
    std::function<void(QAccessibleInterface*)> collect = [&](QAccessibleInterface* node) {
        for (int k = 0; node && k < node->childCount(); ++k) {
            QAccessibleInterface* child = node->child(k);
            if (!child) continue;
            ++captions[child->text(QAccessible::Name).remove("...")];
            collect(child);
        }
    };
    collect(QAccessible::queryAccessibleInterface(s.app.MainFrame()->menuBar()));
    for (int id : ids) {
        const CommandInfo* info = CommandTable::Builtin().Find(id);
        ASSERT_NE(info, nullptr) << id;
        EXPECT_FALSE(info->status.empty()) << id;
        EXPECT_FALSE(info->menu.empty()) << id;
        const QString caption = QString::fromStdString(info->text).remove('&').remove("...");
        EXPECT_TRUE(captions.count(caption)) << id << " " << caption.toStdString();
        EXPECT_FALSE(s.app.Router().Action(id)->text().isEmpty()) << id;
    }
}

namespace {

QSlider* RibbonSlider(CCorvinTabApp& app, int id)
{
    for (QSlider* s : app.MainFrame()->findChildren<QSlider*>())
        if (s->property("ribbonCommand").toInt() == id) return s;
    return nullptr;
}

} // namespace

// The ribbon's MIDI sliders show the current part's settings; moving one, or
// the menu item's number, stores the setting without anything playing.
TEST(RibbonState, TheMidiSlidersShowTheCurrentPartAndSetIt)
{
    Started s;
    ASSERT_TRUE(s.ok);
    CSystemArray* section = s.doc->GetCurrentSection();
    MIDIControllers& first = section->GetDefinition(0)->m_midi;
    first.m_volume = 90;
    first.m_bassTreble = -20;
    section->GetDefinition(1)->m_midi.m_volume = 40;
    s.doc->NotifyStateChanged();
    QSlider* volume = RibbonSlider(s.app, cmd::kMidiVolume);
    QSlider* balance = RibbonSlider(s.app, cmd::kMidiVolume + 12);
    QSlider* pan = RibbonSlider(s.app, cmd::kMidiVolume + 4);
    ASSERT_TRUE(volume && balance && pan);
    EXPECT_EQ(volume->value(), 90);
    EXPECT_EQ(balance->value(), -20);
    EXPECT_EQ(pan->value(), 64);
    EXPECT_FALSE(s.doc->IsModified()) << "showing sets nothing";

    pan->setValue(30);
    QApplication::processEvents();
    EXPECT_EQ(first.m_pan, 30);
    EXPECT_TRUE(s.prompts.captions.empty()) << "the slider asks nothing";
    EXPECT_TRUE(s.doc->IsModified());

    // The menu item asks, from the setting; cancelled, nothing changes.
    s.Choose(cmd::kMidiVolume);
    EXPECT_EQ(first.m_volume, 90);
    s.prompts.numbers = {77};
    s.Choose(cmd::kMidiVolume);
    EXPECT_EQ(first.m_volume, 77);
    EXPECT_EQ(volume->value(), 77);
    ASSERT_EQ(s.prompts.ranges.size(), 2u);
    EXPECT_EQ(s.prompts.ranges.back(), std::make_pair(0, 127));

    // Another part current: its settings.
    s.view->SetCurrentPart(1);
    QApplication::processEvents();
    EXPECT_EQ(volume->value(), 40);
    EXPECT_EQ(balance->value(), 0);

    // "Transpose" asks for the half steps, 0 to 12, from the setting.
    s.prompts.numbers = {7};
    s.Choose(cmd::kMidiTranspose);
    EXPECT_EQ(section->GetDefinition(1)->m_midi.m_transposition, 7);
    EXPECT_EQ(s.prompts.ranges.back(), std::make_pair(0, 12));
}

// A new zoom scrolls to the sheet's corner as last drawn, scaled by the new
// zoom over the old; the same zoom to the corner itself.
// The window shown at 100 % and painted, its first scroll done.
void ShowAtHundred(Started& s)
{
    s.app.MainFrame()->resize(700, 500);
    s.app.MainFrame()->show();
    s.view->SetZoom(100);
    s.view->grab();
    QApplication::processEvents(); // the first paint's scroll to the caret's system
}

TEST(DisplayCommands, AZoomScrollsToTheSheetsCornerScaled)
{
    Started s;
    ASSERT_TRUE(s.ok);
    ShowAtHundred(s);
    const CRect sheet = s.view->Sheet().sheetRect;
    ASSERT_FALSE(sheet.IsRectEmpty());
    s.view->SetZoom(100);
    EXPECT_EQ(s.view->GetScrollPosition(), sheet.TopLeft());
    s.view->grab();
    const CRect again = s.view->Sheet().sheetRect;
    s.Choose(cmd::kZoom200);
    EXPECT_EQ(s.view->GetZoom(), 200);
    EXPECT_EQ(s.view->GetScrollPosition(), CPoint(again.left * 2, again.top * 2));
}

// Printing lays its pages out on a page of its own: the sheet the screen
// shows stays the view's, and a zoom afterwards scrolls from it.
TEST(DisplayCommands, AZoomAfterPrintingScrollsFromTheSheetShown)
{
    Started s;
    ASSERT_TRUE(s.ok);
    ShowAtHundred(s);
    const PageGeometry shown = s.view->Sheet();
    ASSERT_FALSE(shown.sheetRect.IsRectEmpty());
    CRecordingDC printer(600, 600, true, CSize(4800, 6600));
    ASSERT_GT(PrintDocument(*s.doc, printer, {}, nullptr), 0);
    EXPECT_EQ(s.view->Sheet().pageRect, shown.pageRect);
    EXPECT_EQ(s.view->Sheet().sheetRect, shown.sheetRect);
    EXPECT_EQ(s.view->Sheet().textArea, shown.textArea);
    s.Choose(cmd::kZoom200);
    EXPECT_EQ(s.view->GetScrollPosition(), CPoint(shown.sheetRect.left * 2, shown.sheetRect.top * 2));
}

namespace {

// The cursor chord's flags and its events, as "flags e type text v2 v3"
// (value 1 holds the placement that drawing sets).
std::string CursorChord(CPellarkDoc& doc)
{
    const nChord* c = doc.GetCurrentChord();
    if (!c) return "none";
    std::ostringstream o;
    o << std::hex << c->flags << std::dec;
    for (const CMetaEvent* e : c->events)
        o << " e" << int(e->type) << " '" << e->text.ToUtf8() << "' " << e->value2 << " " << e->value3;
    return o.str();
}

} // namespace

// The dynamics and stave brackets from the Notes menu on the chord at the
// cursor: the event each leaves, the items they enable, and one Undo step
// for each change.
TEST(ChordEvents, DynamicsAndBracketsFromTheirMenusSetTheCursorChordsEvent)
{
    std::vector<int> longest(70, cmd::kStaveBracketLeft + 8);
    longest.insert(longest.begin(), cmd::kStaveBracketLeft);
    struct Row {
        std::vector<int> ids;
        std::string after; // the cursor chord after
    };
    const Row rows[] = {
        {{cmd::kDynamicPpp}, "8 e34 'ppp' 0 64"},
        {{cmd::kDynamicPpp + 5}, "8 e34 'f' 0 327790"},
        // "fz" and "pedal" play at 120, "sf" at 128 as "fff" does.
        {{cmd::kDynamicPpp + 8}, "8 e34 'fz' 0 524408"},
        {{cmd::kDynamicPpp + 9}, "8 e34 'sf' 0 589952"},
        {{cmd::kDynamicRfz}, "8 e34 'pedal' 0 655480"},
        // A second dynamic replaces the first.
        {{cmd::kDynamicPpp + 2, cmd::kDynamicPpp + 6}, "8 e34 'ff' 0 393334"},
        // Styles in bits 1-3 of value 2; flipped in bit 0.
        {{cmd::kStaveBracketLeft}, "8 e33 '' 0 0"},
        {{cmd::kStaveBracketLeft + 1}, "8 e33 '' 14 0"},
        {{cmd::kStaveBracketLeft + 2}, "8 e33 '' 12 0"},
        {{cmd::kStaveBracketLeft + 3, cmd::kStaveBracketLeft + 7}, "8 e33 '' 3 0"},
        {{cmd::kStaveBracketLeft + 4, cmd::kStaveBracketLeft + 5}, "8 e33 '' 6 0"},
        // The length, 0 to 64, in the half of value 3 that tablature draws.
        {{cmd::kStaveBracketLeft, cmd::kStaveBracketLeft + 8, cmd::kStaveBracketLeft + 8}, "8 e33 '' 0 2"},
        {longest, "8 e33 '' 0 64"},
        {{cmd::kStaveBracketLeft, cmd::kStaveBracketLeft + 9}, "8 e33 '' 0 0"},
        {{cmd::kDynamicPpp, cmd::kStaveBracketLeft + 1, cmd::kStaveBracketLeft + 10}, "8 e34 'ppp' 0 64"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.after);
        Started s;
        ASSERT_TRUE(s.ok);
        s.app.Router().UpdateActions();
        // Without a bracket only the styles act on it.
        for (int id = cmd::kStaveBracketLeft + 7; id <= cmd::kStaveDivider; ++id)
            EXPECT_FALSE(s.app.Router().Action(id)->isEnabled()) << id;
        int changes = 0;
        for (int id : r.ids) {
            const std::string was = CursorChord(*s.doc);
            if (id == cmd::kStaveBracketLeft + 8 || id == cmd::kStaveBracketLeft + 9) {
                s.app.Router().UpdateActions();
                s.app.Router().Action(id)->trigger();
            } else {
                s.Choose(id);
            }
            changes += CursorChord(*s.doc) != was;
        }
        EXPECT_EQ(CursorChord(*s.doc), r.after);
        EXPECT_TRUE(s.doc->IsModified());
        s.app.Router().UpdateActions();
        const bool bracket = r.after.find("e33") != std::string::npos;
        EXPECT_EQ(s.app.Router().Action(cmd::kStaveBracketLeft + 8)->isEnabled(), bracket);
        // (The longest bracket took more steps than Undo keeps.)
        if (r.ids.size() > 10) continue;
        for (int k = 0; k < changes; ++k) s.Choose(cmd::kEditUndo);
        EXPECT_EQ(CursorChord(*s.doc), "8");
        EXPECT_FALSE(s.doc->CanUndo());
    }
}

// A repeat ending through its dialog: a bar line becomes the repeat bar
// that carries it; the event's value 3 is the bar line's type field × 16.
// The placements of the chord's events go back to their defaults; the
// section's end text is edited in its block's dialog.
TEST(ChordEvents, ARepeatEndingTurnsTheBarLineIntoARepeatBarAndPlacementsReset)
{
    Started s;
    ASSERT_TRUE(s.ok);
    CClef* staff = s.doc->GetCurrentStave();
    staff->m_cursor.x = 4;
    ASSERT_EQ(CursorChord(*s.doc), "11");
    s.app.Router().UpdateActions();
    EXPECT_FALSE(s.app.Router().Action(cmd::kResetChordEventPositions)->isEnabled());
    // Cancelled: nothing changes.
    modal::WhenShown<QDialog>([](QDialog& d) { d.reject(); });
    s.Choose(cmd::kRepeatEnding);
    EXPECT_EQ(CursorChord(*s.doc), "11");
    EXPECT_FALSE(s.doc->IsModified());
    modal::WhenShown<QDialog>([](QDialog& d) { d.accept(); });
    s.Choose(cmd::kRepeatEnding);
    EXPECT_EQ(CursorChord(*s.doc).substr(0, 7), "cd e12 ");
    EXPECT_EQ(s.doc->GetCurrentChord()->events[0]->value3, 0x10 * 16);
    EXPECT_TRUE(s.doc->IsModified());

    CMetaEvent* e = s.doc->GetCurrentChord()->events[0];
    e->location.offset1 = CPoint(300, -400);
    s.Choose(cmd::kResetChordEventPositions);
    EXPECT_EQ(e->location.offset1, CPoint());

    // The section's end text through its block's dialog.
    modal::WhenShown<CTrackTextDlg>([](CTrackTextDlg& t) {
        QPlainTextEdit* text = modal::Control<QPlainTextEdit>(t, "Text");
        text->setFocus();
        text->selectAll();
        QTest::keyClicks(text, "Fine");
        QTest::mouseClick(modal::Control<QPushButton>(t, "OK"), Qt::LeftButton);
    });
    s.Choose(cmd::kEditSectionEndText);
    EXPECT_EQ(s.doc->GetCurrentSection()->m_endTextBlock.m_text.ToUtf8(), "Fine");
}

// "Full bar rest" puts a space, a one-bar repeat bar line and a space at
// the cursor as one edit; "Insert full bar pause" asks for the bars and
// makes a repeat bar line of them between spaces in every part.
TEST(ChordEvents, FullBarRestsAtTheCursor)
{
    Started s;
    ASSERT_TRUE(s.ok);
    const auto voice = [&s]() -> const nChordArray& { return s.doc->GetCurrentInstrument()->GetActiveVoice(); };
    const int chords = voice().GetSize();
    s.Choose(cmd::kInsertFullBarRest);
    ASSERT_EQ(voice().GetSize(), chords + 3);
    EXPECT_EQ(voice().GetAt(0)->flags, 0x182);
    EXPECT_EQ(voice().GetAt(1)->flags, 0x24D);
    ASSERT_EQ(voice().GetAt(1)->events.GetSize(), 1);
    EXPECT_EQ(voice().GetAt(1)->events[0]->type, MetaType::RepeatCount);
    EXPECT_EQ(voice().GetAt(2)->flags, 0xB2);
    EXPECT_TRUE(s.doc->IsModified());
    s.Choose(cmd::kEditUndo);
    EXPECT_EQ(voice().GetSize(), chords);
    EXPECT_FALSE(s.doc->CanUndo());

    modal::WhenShown<QDialog>([](QDialog& d) { d.accept(); });
    s.Choose(cmd::kInsertFullBarPause);
    const nChord* bar = nullptr;
    for (const nChord* c : voice())
        if (c && c->events.FindType(MetaType::RepeatCount)) bar = c;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->flags, 0x24D);
    EXPECT_EQ(bar->events.FindType(MetaType::RepeatCount)->value2, 1);
    EXPECT_EQ(voice().GetSize(), chords + 3);
}

// Grace notes go with the note under the cursor through their editor: the
// event's value 1 is that note's pitch code, course and staff step.
TEST(ChordEvents, GraceNotesBelongToTheNoteUnderTheCursor)
{
    Started s;
    ASSERT_TRUE(s.ok);
    CInstrument* part = s.doc->GetCurrentInstrument();
    CClef* staff = s.doc->GetCurrentStave();
    int row = -1, empty = -1;
    for (int y = 0; y < 40; ++y) {
        staff->m_cursor.y = y;
        (LocateCursorChord(*part) ? row : empty) = y;
    }
    ASSERT_GE(row, 0);
    ASSERT_GE(empty, 0);
    staff->m_cursor.y = empty;
    s.app.Router().UpdateActions();
    EXPECT_FALSE(s.app.Router().Action(cmd::kGraceNotes)->isEnabled());
    staff->m_cursor.y = row;
    const nNotes* note = LocateCursorChord(*part);
    // Its editor cancelled, nothing is added.
    modal::WhenShown<QDialog>([](QDialog& d) { d.reject(); });
    s.Choose(cmd::kGraceNotes);
    EXPECT_EQ(CursorChord(*s.doc), "8");
    SetMetaEventDialog(MetaType::GraceNotes, [](CMetaEvent& e, int, const MetaEditContext&) {
        e.value2 = 5;
        return 1;
    });
    s.Choose(cmd::kGraceNotes);
    SetMetaEventDialog(MetaType::GraceNotes, nullptr);
    const CMetaEvent* e = s.doc->GetCurrentChord()->events.FindType(MetaType::GraceNotes);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->value1, note->pitch << 16 | note->course << 8 | note->staffPitch);
    EXPECT_EQ(e->value2, 5);
    EXPECT_TRUE(s.doc->IsModified());
    s.app.Router().UpdateActions();
    EXPECT_TRUE(s.app.Router().Action(cmd::kGraceNotes)->isChecked());
}

// A double click on a hyperlink follows it: an internal link shows its
// section and bar; http, https and file links go to the desktop's opener
// as they are; any other kind is refused with a message and opens nothing.
TEST(Hyperlinks, ADoubleClickFollowsTheLinkAndOpensOnlyWebAndFileLinks)
{
    struct Row {
        const char* text;
        int kind, place;
        const char* opened; // what the desktop is asked to open; null nothing
    };
    const Row rows[] = {
        {"https://example.org/lute|Home", 2, 0, "https://example.org/lute"},
        {"http://example.org|Old home", 2, 0, "http://example.org"},
        {"file:///tmp/score.pdf|Score", 1, 0, "file:///tmp/score.pdf"},
        {"/tmp/notes.pdf|Notes", 1, 0, "/tmp/notes.pdf"},
        {"javascript:alert(1)|Run", 2, 0, nullptr},
        {"mailto:someone@example.org|Write", 2, 0, nullptr},
        {"smb://server/share|Share", 3, 0, nullptr},
        {"Caption only", 2, 0, nullptr},
        // Internal: section 2, bar 3.
        {"|Second section", 0, 3 << 8 | 2, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        Started s;
        ASSERT_TRUE(s.ok);
        window::RecordingShell shell;
        s.app.MainFrame()->resize(900, 700);
        s.app.MainFrame()->show();
        nChord* chord = s.doc->GetCurrentChord();
        ASSERT_NE(chord, nullptr);
        CMetaEvent* link = chord->events.SetEvent(MetaType::Hyperlink, CString(r.text), 0, r.place, r.kind);
        s.view->InvalidateLayout();
        s.view->grab();
        const StaffLayout* staff = s.view->CurrentStaffLayout();
        ASSERT_NE(staff, nullptr);
        ASSERT_NE(staff->EventRect(link), nullptr);
        const CRect at = s.view->LogicalToDevice(*staff->EventRect(link));
        ASSERT_FALSE(at.IsRectEmpty());
        const size_t before = s.prompts.messages.size();
        QTest::mouseDClick(s.view->viewport(), Qt::LeftButton, Qt::NoModifier,
                           QPoint(at.CenterPoint().x, at.CenterPoint().y));
        QApplication::processEvents();
        if (r.opened) {
            ASSERT_EQ(shell.opened.size(), 1u);
            EXPECT_EQ(shell.opened[0].toStdString(), r.opened);
        } else {
            EXPECT_TRUE(shell.opened.empty());
        }
        const bool refused = !r.opened && r.kind != 0;
        EXPECT_EQ(s.prompts.messages.size(), before + (refused ? 1 : 0));
        if (refused) EXPECT_NE(s.prompts.messages.back().find("only http, https and file links"), std::string::npos);
        EXPECT_EQ(s.doc->m_sections.m_current, r.kind == 0 ? 1 : 0);
        EXPECT_FALSE(s.doc->IsModified()) << "following a link edits nothing";
    }
}

// "Insert MIDI event" on a chord that has no event yet opens the controller
// event's dialog and puts what it gives on the chord; Cancel puts nothing.
TEST(MidiEvents, InsertMidiEventPutsANewControllerEventOnTheChord)
{
    Started s;
    ASSERT_TRUE(s.ok);
    ASSERT_TRUE(s.doc->GetCurrentChord()->events.IsEmpty());
    modal::WhenShown<CMidiMetaControl>([](CMidiMetaControl& d) { d.reject(); });
    s.Choose(33350);
    EXPECT_TRUE(s.doc->GetCurrentChord()->events.IsEmpty());
    modal::WhenShown<CMidiMetaControl>([](CMidiMetaControl& d) {
        QComboBox* type = modal::Control<QComboBox>(d, "Controller type");
        type->setFocus();
        for (int i = 0; i < 30 && type->currentText() != "Expression"; ++i) QTest::keyClick(type, Qt::Key_Down);
        modal::Control<QSlider>(d, "MIDI value")->setValue(100);
        QTest::mouseClick(modal::Control<QPushButton>(d, "OK"), Qt::LeftButton);
    });
    s.Choose(33350);
    const CMetaEvent* e = s.doc->GetCurrentChord()->events.FindType(MetaType::MidiController);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->text.ToUtf8(), "Expression");
    EXPECT_EQ(e->value3, 100);
    EXPECT_TRUE(s.doc->IsModified());
}

// The chord effect dialog edits the effect word of a chord of notes; on a
// bar line the command only sounds the warning.
TEST(ChordEvents, TheChordEffectDialogEditsTheEffectWordOfAChordOfNotes)
{
    Started s;
    ASSERT_TRUE(s.ok);
    int shown = 0;
    CPellarkDoc::SetChordEffectDialog([&shown](WORD& effect) {
        ++shown;
        effect = 0x1542;
        return true;
    });
    s.Choose(33315);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(s.doc->GetCurrentChord()->extraFlags, 0x1542);
    EXPECT_TRUE(s.doc->IsModified());
    s.Choose(cmd::kEditUndo);
    EXPECT_EQ(s.doc->GetCurrentChord()->extraFlags, 0);
    s.doc->GetCurrentStave()->m_cursor.x = 4;
    ASSERT_TRUE(s.doc->GetCurrentChord()->IsBarLine());
    EXPECT_FALSE(s.doc->EditChordEffects());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(s.prompts.beeps, std::vector<int>{kBeepExclamation});
    CPellarkDoc::SetChordEffectDialog(nullptr);
}

// Going to a staff's position makes its system, part and staff current, an
// index outside its list stopping there, and shows the toolbar's menu at
// the point.
TEST(GoToPosition, TheSystemPartAndStaffBecomeCurrentAndTheMenuShowsThere)
{
    Started s;
    ASSERT_TRUE(s.ok);
    std::vector<QPoint> menus;
    CPellarkView::SetToolbarMenu([&menus](const QPoint& p) { menus.push_back(p); });
    CSystemArray* section = s.doc->GetCurrentSection();
    s.view->GoToPosition(1, 1, 0, CPoint(40, 60));
    EXPECT_EQ(section->m_currentSystem, 1);
    EXPECT_EQ(section->GetAt(1)->m_currentPart, 1);
    ASSERT_EQ(menus.size(), 1u);
    const CPoint device = s.view->LogicalToDevice(CPoint(40, 60));
    EXPECT_EQ(menus.back(), QPoint(device.x, device.y));
    // A part past the last keeps the part; a system past the last keeps all.
    s.view->GoToPosition(2, 7, 0, CPoint());
    EXPECT_EQ(section->m_currentSystem, 2);
    EXPECT_EQ(section->GetAt(2)->m_currentPart, 0);
    s.view->GoToPosition(99, 0, 0, CPoint());
    EXPECT_EQ(section->m_currentSystem, 2);
    EXPECT_EQ(menus.size(), 3u);
    CPellarkView::SetToolbarMenu({});
}
