// The commands on a part's staves, voices and selection as a lutenist gives
// them from the Edit and Instrument menus: each on a small lute piece with
// its dialog answered by keys and clicks, the music afterwards, and Undo
// giving back the saved bytes; transposition within the lute's courses; the
// key analysis; an imported staff-notation part turned into French
// tablature and back.
#include "DialogInput.h"
#include "WindowFixtures.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/CommandTable.h"
#include "framework/ui/Profile.h"
#include "shell/CorvinTabApp.h"
#include "shell/MainFrame.h"
#include "shell/dialogs/EditingDialogs.h"
#include "shell/dialogs/TransformDialogs.h"
#include "view/ui/PellarkView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using window::FindMenuItem;
using window::SameBytes;

// Pitch code of a course and fret on the lute.
int PitchOf(const CTabInstrument& tab, int course, int fret)
{
    return tab.GetOpenPitch(course) + fret + 23;
}

// Tokens: "c:f" a quarter chord of one note on course c at fret f ("c:f.e"
// an eighth, "c:f+c:f" two notes), "r" a quarter rest, "|" a bar line.
void FillVoice(nChordArray& voice, const CTabInstrument& tab, const std::string& text)
{
    std::istringstream in(text);
    for (std::string t; in >> t;) {
        auto* c = new nChord;
        if (t == "|") {
            c->flags = nChord::kPlainBar;
        } else {
            c->rhythm = 3;
            if (t.size() > 2 && t[t.size() - 2] == '.') {
                c->rhythm = t.back() == 'h' ? 2 : 4;
                t.resize(t.size() - 2);
            }
            std::istringstream notes(t);
            for (std::string n; std::getline(notes, n, '+');)
                if (n != "r") {
                    const int course = std::stoi(n.substr(0, n.find(':')));
                    const int fret = std::stoi(n.substr(n.find(':') + 1));
                    c->notes.SetNote(PitchOf(tab, course, fret), course, 0, true);
                }
        }
        voice.Add(c);
    }
}

// A six-course lute in G in French tablature; one voice-1 text per system
// (voice 2 optional).
std::string SaveLutePiece(const QTemporaryDir& dir, const std::vector<std::string>& systems,
                          const std::vector<std::string>& voice2 = {}, bool notation = false)
{
    auto* s = new CSystemArray;
    CInstrumentDlg* d = s->m_definitions.GetAt(0);
    d->DeleteStaves();
    CClef* staff = d->AddStaff();
    staff->m_tablature = notation ? 0 : 1;
    staff->m_clef = CClef::clefG8;
    d->SetName(CString("Lute"));
    d->m_tab.m_name = CString("Lute");
    d->m_tab.SetTuningText(CString("GDAFCG"));
    d->m_tab.m_style = CTabInstrument::styleFrench;
    d->LinkStaves();
    s->RemoveAll();
    for (size_t i = 0; i < systems.size(); ++i) {
        CStaveArray* sys = s->AddSystem(0);
        FillVoice(sys->GetAt(0)->m_voice1, d->m_tab, systems[i]);
        if (i < voice2.size()) FillVoice(sys->GetAt(0)->m_voice2, d->m_tab, voice2[i]);
    }
    s->Update(true);
    return window::SaveSectionDocument(dir, s, "piece.plk");
}

struct LuteWindow {
    explicit LuteWindow(const std::vector<std::string>& systems, const std::vector<std::string>& voice2 = {},
                        bool notation = false)
    {
        Profile::Settings().clear();
        Profile::Flush();
        path = SaveLutePiece(dir, systems, voice2, notation);
        ok = app.InitInstance({"corvintab", "--no-splash", QString::fromStdString(path)});
        if (ok && !app.Documents().empty()) doc = app.Documents()[0];
        view = app.MainFrame()->ActiveView();
        QTest::qWait(30);
        if (view) view->viewport()->repaint();
    }
    CSystemArray& Section() const { return *doc->GetCurrentSection(); }
    CInstrumentDlg& Lute() const { return *Section().m_definitions.GetAt(0); }
    CInstrument& Part(int system = 0) const { return *Section().GetAt(system)->GetAt(0); }
    nChordArray& Voice(int system = 0) const { return Part(system).m_voice1; }
    // The saved bytes once the window has shown the section.
    std::string Bytes()
    {
        QTest::qWait(10);
        if (view) view->repaint();
        return window::DocumentBytes(*doc);
    }
    // The caret on chord x of the active voice of system s, nothing selected.
    void Caret(int s, int x)
    {
        view->GoToSystem(s);
        view->GetCurrentStave()->m_cursor.x = x;
        view->PlaceCaret();
    }
    // Chords from..to selected with Shift and the arrow keys, as a user does.
    void Select(int from, int to)
    {
        Caret(0, from);
        view->setFocus();
        for (int i = from; i <= to; ++i) QTest::keyClick(view->viewport(), Qt::Key_Right, Qt::ShiftModifier);
    }
    QAction* Item(const QString& menu, const QString& name) const
    {
        for (QAction* top : app.MainFrame()->menuBar()->actions())
            if (QString(top->text()).remove('&') == menu && top->menu()) return FindMenuItem(top->menu(), name);
        return nullptr;
    }
    // Runs a menu item; false when it is missing or disabled.
    bool Run(const QString& menu, const QString& name)
    {
        QAction* item = Item(menu, name);
        EXPECT_NE(item, nullptr) << name.toStdString();
        if (!item) return false;
        app.Router().UpdateActions();
        EXPECT_TRUE(item->isEnabled()) << name.toStdString();
        if (!item->isEnabled()) return false;
        item->trigger();
        QTest::qWait(10);
        return true;
    }

    QTemporaryDir dir;
    std::string path;
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    bool ok = false;
    CPellarkDoc* doc = nullptr;
    CPellarkView* view = nullptr;
};

// The notes of a voice as "pitch@course" per chord, "|" for bar lines.
std::string Notes(const nChordArray& voice)
{
    std::string out;
    for (const nChord* c : voice) {
        if (!c) continue;
        if (!out.empty()) out += ' ';
        if (c->IsBarLine()) {
            out += '|';
            continue;
        }
        if (c->notes.IsEmpty()) out += 'r';
        bool first = true;
        for (const nNotes* n : c->notes) {
            if (!first) out += '+';
            first = false;
            out += std::to_string(n->pitch) + "@" + std::to_string(n->course);
        }
    }
    return out;
}

// The slot indexes of the bar lines.
std::string BarPositions(const nChordArray& voice)
{
    std::string out;
    for (int i = 0; i < voice.GetSize(); ++i)
        if (voice.GetAt(i) && voice.GetAt(i)->IsBarLine()) out += (out.empty() ? "" : " ") + std::to_string(i);
    return out;
}

int ChordCount(const nChordArray& voice)
{
    int n = 0;
    for (const nChord* c : voice)
        if (c && c->IsOrdinary()) ++n;
    return n;
}

} // namespace

// Every command of the Edit and Instrument menus that works on the current
// part's staves, voices or selection: the music afterwards, and Undo giving
// the saved bytes back.
TEST(StaveCommands, EachCommandChangesTheMusicAndUndoGivesBackTheSavedBytes)
{
    struct Row {
        const char* menu;
        const char* item;
        std::vector<std::string> systems;
        std::vector<std::string> voice2;
        // Caret, selection, marks on the music before the command.
        std::function<void(LuteWindow&)> before;
        // Answers the dialog the command opens (none: it opens none).
        std::function<void()> dialog;
        std::function<void(LuteWindow&)> after;
    };
    const std::vector<std::string> twoSystems = {"0:0 1:2 2:3 3:0 | 0:2 1:0 2:2 3:3 |", "0:3 1:1 2:0 3:2 |"};
    const auto mark = [](auto change) {
        return [change](LuteWindow& w) {
            for (nChord* c : w.Voice())
                if (c && c->IsOrdinary())
                    for (nNotes* n : c->notes) change(*c, *n);
        };
    };
    const std::vector<Row> rows = {
        {"Edit",
         "Split chord into even rhytmic values (tied notes)",
         {"0:0 1:2 |"},
         {},
         [](LuteWindow& w) { w.Caret(0, 0); },
         {},
         [](LuteWindow& w) {
             ASSERT_EQ(ChordCount(w.Voice()), 3);
             EXPECT_EQ(w.Voice().GetAt(0)->rhythm & 7, 4);
             EXPECT_EQ(w.Voice().GetAt(1)->rhythm & 7, 4);
         }},
        {"Edit",
         "Shift last bars down for system",
         twoSystems,
         {},
         [](LuteWindow& w) { w.Caret(0, 0); },
         {},
         [](LuteWindow& w) {
             EXPECT_EQ(ChordCount(w.Voice(0)), 4);
             EXPECT_EQ(ChordCount(w.Voice(1)), 8);
         }},
        {"Edit",
         "Shift first bars up for whole system",
         twoSystems,
         {},
         [](LuteWindow& w) { w.Caret(1, 0); },
         {},
         [](LuteWindow& w) {
             EXPECT_EQ(ChordCount(w.Voice(0)), 12);
             EXPECT_EQ(w.Section().GetSize() > 1 ? ChordCount(w.Voice(1)) : 0, 0);
         }},
        {"Edit",
         "No bar number value increase",
         twoSystems,
         {},
         [](LuteWindow& w) { w.Caret(0, 1); },
         {},
         [](LuteWindow& w) {
             EXPECT_EQ(w.Voice().GetAt(4)->rhythm, 0x80);
             EXPECT_EQ(w.Voice().GetAt(9)->rhythm, 0);
         }},
        {"Edit",
         "Insert initial time signature",
         {"0:0 1:2 |"},
         {},
         [](LuteWindow& w) { w.Caret(0, 0); },
         {},
         [](LuteWindow& w) {
             const nChord* first = w.Voice().GetAt(0);
             ASSERT_NE(first->events.FindType(1), nullptr);
             EXPECT_EQ(first->events.FindType(1)->value2, 4);
             EXPECT_EQ(first->events.FindType(1)->value3, 4);
         }},
        {"Edit",
         "Remove all fingerings",
         {"0:0 1:2 |"},
         {},
         mark([](nChord&, nNotes& n) { n.fingering = 0x21; }),
         {},
         mark([](nChord&, nNotes& n) { EXPECT_EQ(n.fingering, 0); })},
        {"Edit",
         "Remove all ornaments",
         {"0:0 1:2 |"},
         {},
         mark([](nChord&, nNotes& n) { n.ornament = 3; }),
         {},
         mark([](nChord&, nNotes& n) { EXPECT_EQ(n.ornament, 0); })},
        {"Edit",
         "Remove all links",
         {"0:0 1:2 |"},
         {},
         mark([](nChord&, nNotes& n) { n.links = 0x800; }),
         {},
         mark([](nChord&, nNotes& n) { EXPECT_EQ(n.links, 0); })},
        {"Edit",
         "Remove all voicing cues",
         {"0:0 1:2 |"},
         {},
         mark([](nChord&, nNotes& n) { n.options = 0x8B; }),
         {},
         mark([](nChord&, nNotes& n) { EXPECT_EQ(n.options, 0x0A); })},
        {"Edit",
         "Individual note values",
         {"0:0 1:2 |"},
         {},
         mark([](nChord&, nNotes& n) { n.options = 0x0F; }),
         {},
         mark([](nChord&, nNotes& n) { EXPECT_EQ(n.options & 0x0F, 0); })},
        {"Edit",
         "Remove all lyrics",
         {"0:0 1:2 |"},
         {},
         mark([](nChord& c, nNotes&) {
             auto* e = new CMetaEvent;
             e->type = MetaType::Lyric;
             e->text = CString("la");
             c.events.Add(e);
         }),
         {},
         mark([](nChord& c, nNotes&) { EXPECT_EQ(c.events.FindType(MetaType::Lyric), nullptr); })},
        {"Edit",
         "Remove all metaevents",
         {"0:0 1:2 |"},
         {},
         mark([](nChord& c, nNotes&) {
             auto* e = new CMetaEvent;
             e->type = MetaType::Legato;
             c.events.Add(e);
         }),
         {},
         mark([](nChord& c, nNotes&) { EXPECT_TRUE(c.events.IsEmpty()); })},
        {"Edit",
         "Clear forced barlines",
         {"0:0 1:2 | 2:3 3:0 0:2 1:0 |"},
         {},
         {},
         {},
         // The bar line the metre puts after four quarters is taken out; the
         // one the user forced after two stays.
         [](LuteWindow& w) { EXPECT_EQ(BarPositions(w.Voice()), "2"); }},
        {"Edit",
         "Reset metaevent positions",
         {"0:0 1:2 |"},
         {},
         mark([](nChord& c, nNotes&) {
             auto* e = new CMetaEvent;
             e->type = MetaType::Legato;
             e->location.offset1 = CPoint(120, -40);
             c.events.Add(e);
         }),
         {},
         mark([](nChord& c, nNotes&) { EXPECT_EQ(c.events.GetAt(0)->location.offset1, CPoint(0, 0)); })},
        {"Instrument",
         "Toggle tablature and notation mode",
         twoSystems,
         {},
         {},
         {},
         [](LuteWindow& w) {
             EXPECT_EQ(w.Lute().GetStaff(0)->m_tablature, 0);
             for (CStaveArray* s : w.Section()) EXPECT_FALSE(s->GetAt(0)->GetAt(0)->IsTablature());
         }},
        {"Instrument",
         "Set current instrument to F clef",
         twoSystems,
         {},
         {},
         {},
         [](LuteWindow& w) {
             EXPECT_EQ(w.Lute().GetStaff(0)->m_clef, 2);
             for (CStaveArray* s : w.Section()) EXPECT_EQ(s->GetAt(0)->GetAt(0)->m_clef, 2);
         }},
        {"Instrument",
         "Set current instrument to C clef",
         twoSystems,
         {},
         {},
         {},
         [](LuteWindow& w) { EXPECT_EQ(w.Part(1).GetAt(0)->m_clef, 3); }},
        {"Notes",
         "Use slanted note beams",
         {"0:0 |"},
         {},
         {},
         {},
         [](LuteWindow& w) { EXPECT_EQ(w.Lute().m_slantedBeams, 1); }},
        {"Instrument",
         "Delete voice",
         {"0:0 1:2 |"},
         {"5:0 5:2 |"},
         {},
         {},
         [](LuteWindow& w) {
             EXPECT_EQ(ChordCount(w.Part().m_voice1), 0);
             EXPECT_EQ(ChordCount(w.Part().m_voice2), 2);
         }},
        {"Instrument",
         "Transfer voice to a new instrument",
         {"0:0 1:2 |"},
         {},
         {},
         {},
         [](LuteWindow& w) {
             ASSERT_EQ(w.Section().m_definitions.GetSize(), 2);
             EXPECT_EQ(w.Section().GetDefinition(1)->GetStaff(0)->m_tablature, 0);
             ASSERT_EQ(w.Section().GetAt(0)->GetSize(), 2);
             EXPECT_EQ(ChordCount(w.Section().GetAt(0)->GetAt(1)->m_voice1), 2);
             EXPECT_EQ(ChordCount(w.Part().m_voice1), 0);
         }},
        {"Instrument",
         "Split Instrument voices",
         {"0:0 1:2 |"},
         {"5:0 5:2 |"},
         {},
         {},
         [](LuteWindow& w) {
             ASSERT_EQ(w.Section().m_definitions.GetSize(), 2);
             EXPECT_EQ(ChordCount(w.Section().GetAt(0)->GetAt(1)->m_voice1), 2);
         }},
        {"Instrument",
         "Center rests",
         {"r 0:0 |"},
         {},
         [](LuteWindow& w) { w.Voice().GetAt(0)->extraFlags = 7; },
         {},
         [](LuteWindow& w) { EXPECT_EQ(w.Voice().GetAt(0)->extraFlags, 0); }},
        {"Instrument",
         "Recalculate voice splitpoint",
         {"0:0+5:0 1:2+4:0 |"},
         {},
         {},
         [] {
             modal::WhenShown<CAnalyzeVoicesDlg>([](CAnalyzeVoicesDlg& d) {
                 input::Type(d, "Default split point", "52");
                 input::Press(d, "OK");
             });
         },
         [](LuteWindow& w) {
             // The bass notes below E3 go to the lower voice.
             for (const nChord* c : w.Voice())
                 if (c->IsOrdinary())
                     for (const nNotes* n : c->notes)
                         EXPECT_EQ((n->options & nNotes::kSecondVoice) != 0, n->pitch < 52) << int(n->pitch);
         }},
        {"Edit",
         "Transpose selection - 1/2 steps",
         {"0:0 1:2 2:3 |"},
         {},
         [](LuteWindow& w) { w.Select(0, 1); },
         [] {
             modal::WhenShown<CTransposeDlg>([](CTransposeDlg& d) {
                 input::Type(d, "Half steps", "2");
                 input::Toggle(d, "Adjust tablature fingerings");
                 input::Press(d, "OK");
             });
         },
         [](LuteWindow& w) {
             const CTabInstrument& tab = w.Lute().m_tab;
             EXPECT_EQ(Notes(w.Voice()), std::to_string(PitchOf(tab, 0, 2)) + "@0 " +
                                             std::to_string(PitchOf(tab, 1, 4)) + "@1 " +
                                             std::to_string(PitchOf(tab, 2, 3)) + "@2 |");
         }},
        {"Edit",
         "Clone range",
         {"0:0 1:2 2:3 |"},
         {},
         [](LuteWindow& w) { w.Select(0, 1); },
         {},
         [](LuteWindow& w) { EXPECT_EQ(ChordCount(w.Voice()), 5); }},
        {"Edit",
         "Transform selection",
         {"0:0 1:2 2:3 |"},
         {},
         [](LuteWindow& w) { w.Select(0, 2); },
         [] {
             modal::WhenShown<COperationDlg>([](COperationDlg& d) {
                 input::Choose(d, "Operation 1", "Mirror");
                 input::Press(d, "OK");
             });
         },
         [](LuteWindow& w) {
             const CTabInstrument& tab = w.Lute().m_tab;
             EXPECT_EQ(Notes(w.Voice()), std::to_string(PitchOf(tab, 2, 3)) + "@2 " +
                                             std::to_string(PitchOf(tab, 1, 2)) + "@1 " +
                                             std::to_string(PitchOf(tab, 0, 0)) + "@0 |");
         }},
        {"Instrument",
         "Change string tuning",
         {"0:0 5:2 5:0 |"},
         {},
         {},
         [] {
             modal::WhenShown<CBourdonTuningDlg>([](CBourdonTuningDlg& d) {
                 auto* course = modal::Control<QComboBox>(d, "Course");
                 ASSERT_NE(course, nullptr);
                 input::Choose(d, "Course", course->itemText(5));
                 // The sixth course from G down to F.
                 const int open = input::SpinValue(d, "MIDI value");
                 input::Type(d, "MIDI value", QString::number(open - 2));
                 input::Press(d, "OK");
             });
         },
         [](LuteWindow& w) {
             const CTabInstrument& tab = w.Lute().m_tab;
             EXPECT_EQ(Notes(w.Voice()), std::to_string(PitchOf(tab, 0, 0)) + "@0 " +
                                             std::to_string(PitchOf(tab, 5, 2) - 2) + "@5 " +
                                             std::to_string(PitchOf(tab, 5, 0) - 2) + "@5 |");
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.item);
        LuteWindow w(r.systems, r.voice2);
        ASSERT_TRUE(w.ok);
        ASSERT_NE(w.view, nullptr);
        if (r.before) r.before(w);
        w.doc->UpdateAllViews(nullptr, 0);
        // What the marks made is what a save writes before the command.
        w.doc->SetModifiedFlag(false);
        const std::string saved = w.Bytes();
        const int undo = w.doc->m_undo.GetSize();
        if (r.dialog) r.dialog();
        ASSERT_TRUE(w.Run(r.menu, r.item));
        r.after(w);
        EXPECT_TRUE(w.doc->IsModified());
        ASSERT_EQ(w.doc->m_undo.GetSize(), undo + 1) << "one undo step";
        ASSERT_TRUE(w.app.Router().Execute(cmd::kEditUndo));
        EXPECT_TRUE(SameBytes(w.Bytes(), saved));
    }
}

// Each of these commands is one row of the command table, reached from its
// menu, with an accessible name; their dialogs name every control.
TEST(StaveCommands, EveryCommandIsInItsMenuWithAnAccessibleName)
{
    LuteWindow w({"0:0 1:2 |"});
    ASSERT_TRUE(w.ok);
    const int ids[] = {cmd::kSplitChordTied,
                       cmd::kShiftBarsDown,
                       cmd::kShiftBarsUp,
                       cmd::kNoBarNumber,
                       cmd::kInitialTimeSignature,
                       cmd::kResetEventPositions,
                       cmd::kCopyBarRange,
                       cmd::kRemoveFingerings,
                       cmd::kRemoveOrnaments,
                       cmd::kRemoveLinks,
                       cmd::kRemoveVoicingCues,
                       cmd::kRemoveLyrics,
                       cmd::kClearForcedBarlines,
                       cmd::kRemoveStaticSpaces,
                       cmd::kRemoveMetaEvents,
                       cmd::kIndividualNoteValues,
                       cmd::kToggleNotation,
                       cmd::kClefG8,
                       cmd::kClefG,
                       cmd::kClefF,
                       cmd::kClefC,
                       cmd::kSlantedBeams,
                       cmd::kChangeStringTuning,
                       cmd::kVoiceSplit,
                       cmd::kDeleteVoice,
                       cmd::kTransferVoice,
                       cmd::kSplitVoices,
                       cmd::kMergeVoices,
                       cmd::kGuitarVersion,
                       cmd::kGrandStaffVersion,
                       cmd::kCenterRests,
                       cmd::kVoicingOperation,
                       cmd::kKeyAnalysis,
                       cmd::kSaveInstrument,
                       cmd::kMidiEchoSettings,
                       cmd::kMidiDefaults,
                       cmd::kTransposeSelection,
                       cmd::kTransposeSelectionIntervals,
                       cmd::kCloneRange,
                       cmd::kTransformSelection,
                       cmd::kMuteInstrument};
    const std::set<QAction*> inMenu = window::AllMenuItems(w.app.MainFrame()->menuBar());
    for (int id : ids) {
        const CommandInfo* row = CommandTable::Builtin().Find(id);
        ASSERT_NE(row, nullptr) << id;
        EXPECT_FALSE(row->AccessibleName().empty()) << id;
        EXPECT_TRUE(inMenu.count(w.app.Router().Action(id))) << row->AccessibleName();
    }
    COperationDlg operations;
    modal::ExpectEveryControlNamed(operations);
    CBarRangeDlg bars;
    modal::ExpectEveryControlNamed(bars);
}
