// The display commands of the view and the document, driven through the
// menus: the switch each sets, its check mark, whether the document is
// marked modified, and what a saved copy keeps.
#include "AppFixture.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/CommandTable.h"
#include "shell/MainFrame.h"
#include "view/ui/PellarkView.h"

#include <QAccessible>
#include <QApplication>
#include <QMenuBar>
#include <QSlider>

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
    std::vector<int> ids = {cmd::kFitWidth,      cmd::kCloseSystems,   cmd::kShortSignatures,     cmd::kHideOrnaments,
                            cmd::kShowBarlines,  cmd::kHideSystem,     cmd::kPlayRepeats,         cmd::kColorSyntax,
                            cmd::kColoredVoices, cmd::kSystemTrackers, cmd::kTablatureAcrossLine, cmd::kEchoOnUpdate};
    const std::pair<int, int> ranges[] = {{cmd::kTabFlagsEnglish, cmd::kTabFlagsOstrel},
                                          {cmd::kSemitones0, cmd::kSemitones12},
                                          {cmd::kSingleFlags, cmd::kBaroqueGroups},
                                          {cmd::kLineThickness005, cmd::kLineThicknessThick},
                                          {cmd::kFrenchTablature, cmd::kItalianTablature},
                                          {cmd::kViewHighVoice, cmd::kViewBothVoices},
                                          {cmd::kInputAlfabetoOnDoubleClick, cmd::kInputChartOnDoubleClick}};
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
}

// A new zoom scrolls to the sheet's corner as last drawn, scaled by the new
// zoom over the old; the same zoom to the corner itself.
TEST(DisplayCommands, AZoomScrollsToTheSheetsCornerScaled)
{
    Started s;
    ASSERT_TRUE(s.ok);
    s.app.MainFrame()->resize(700, 500);
    s.app.MainFrame()->show();
    s.view->SetZoom(100);
    s.view->grab();
    QApplication::processEvents(); // the first paint's scroll to the caret's system
    const CRect sheet = s.doc->m_settings.m_pageSettings.m_sheetRect;
    ASSERT_FALSE(sheet.IsRectEmpty());
    s.view->SetZoom(100);
    EXPECT_EQ(s.view->GetScrollPosition(), sheet.TopLeft());
    s.view->grab();
    const CRect again = s.doc->m_settings.m_pageSettings.m_sheetRect;
    s.Choose(cmd::kZoom200);
    EXPECT_EQ(s.view->GetZoom(), 200);
    EXPECT_EQ(s.view->GetScrollPosition(), CPoint(again.left * 2, again.top * 2));
}
