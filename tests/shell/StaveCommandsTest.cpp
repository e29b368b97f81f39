// The commands on a part's staves, voices and selection as a lutenist gives
// them from the Edit and Instrument menus: each on a small lute piece with
// its dialog answered by keys and clicks, the music afterwards, and Undo
// giving back the saved bytes; transposition within the lute's courses; the
// key analysis; an imported staff-notation part turned into French
// tablature and back.
#include "DialogInput.h"
#include "WindowFixtures.h"
#include "framework/core/MulDiv.h"
#include "framework/gdi/BoundsDC.h"
#include "framework/gdi/qt/QtDC.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/CommandTable.h"
#include "framework/ui/Profile.h"
#include "model/chords/KeyAdapter.h"
#include "model/commands/CursorOperations.h"
#include "model/instruments/MIDIControllers.h"
#include "shell/CorvinTabApp.h"
#include "shell/MainFrame.h"
#include "shell/dialogs/EditingDialogs.h"
#include "shell/dialogs/TransformDialogs.h"
#include "view/pages/DocumentPages.h"
#include "view/pages/PageSheet.h"
#include "view/ui/PellarkView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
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
    // The 23 joins two scales: the instrument's open pitches, and the pitch codes kept in the
    // notes. FillVoice takes the same 23 off again when it asks for the course of a pitch, so the
    // two places must change together.
    return tab.GetOpenPitch(course) + fret + 23;
}

// Tokens: "c:f" a quarter chord of one note on course c at fret f ("c:f.e"
// an eighth, "c:f+c:f" two notes), "pN" pitch code N (MIDI) on the course
// that plays it, "r" a quarter rest, "|" a bar line.
void FillVoice(nChordArray& voice, const CTabInstrument& tab, const std::string& text)
{
    // Tokens are split at blanks, and each becomes one slot of the voice, bar lines included. Slot
    // numbers used in the tests therefore count bar lines too.
    std::istringstream in(text);
    for (std::string t; in >> t;) {
        auto* c = new nChord;
        if (t == "|") {
            // A bar line is a chord slot marked by its flags, with no notes and no note value set
            // here.
            c->flags = nChord::kPlainBar;
        } else {
            // Note values are stored as numbers that grow as the note gets shorter: 2 is a half, 3
            // a quarter, 4 an eighth.
            c->rhythm = 3;
            // The suffix is a dot and one letter. For "0:5.e" the dot stands at index 3, the value
            // becomes 4 and the text shrinks to "0:5"; an h gives 2. The length test keeps short
            // tokens such as "r" from being read before their start.
            if (t.size() > 2 && t[t.size() - 2] == '.') {
                c->rhythm = t.back() == 'h' ? 2 : 4;
                t.resize(t.size() - 2);
            }
            std::istringstream notes(t);
            // A plus sign separates the notes of one chord, so "0:0+5:0" gives two rounds. For "r"
            // neither branch adds a note and the chord stays empty, which is how a rest is stored.
            for (std::string n; std::getline(notes, n, '+');)
                if (n[0] == 'p') {
                    // "p67" names the pitch and leaves the course to the instrument: the code is
                    // 67, and the course is looked up for 67 - 23 = 44.
                    const int pitch = std::stoi(n.substr(1));
                    c->notes.SetNote(pitch, tab.GetCourseForPitch(pitch - 23), 0, true);
                } else if (n != "r") {
                    // Courses are counted from 0, the highest, so "5:2" is the second fret of the
                    // sixth course.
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
    // The definition is settled first and the systems are added afterwards, because each system's
    // staves follow the definition they are made from.
    auto* s = new CSystemArray;
    CInstrumentDlg* d = s->m_definitions.GetAt(0);
    // Whatever staves the new definition came with are dropped, so the lute has exactly the one
    // staff added next.
    d->DeleteStaves();
    CClef* staff = d->AddStaff();
    staff->m_tablature = notation ? 0 : 1;
    staff->m_clef = CClef::clefG8;
    d->SetName(CString("Lute"));
    d->m_tab.m_name = CString("Lute");
    // The open courses from the highest to the lowest, so course 0 and course 5 are both a G.
    d->m_tab.SetTuningText(CString("GDAFCG"));
    d->m_tab.m_style = CTabInstrument::styleFrench;
    d->LinkStaves();
    // Empties the section, so that it holds just the systems given by the caller.
    s->RemoveAll();
    for (size_t i = 0; i < systems.size(); ++i) {
        CStaveArray* sys = s->AddSystem(0);
        FillVoice(sys->GetAt(0)->m_voice1, d->m_tab, systems[i]);
        // The second list may be shorter than the first. A piece of three systems with one lower
        // text has its lower voice in the first system only.
        if (i < voice2.size()) FillVoice(sys->GetAt(0)->m_voice2, d->m_tab, voice2[i]);
        // Staff steps as notation spells the pitches in the lute's key.
        for (nChordArray* v : {&sys->GetAt(0)->m_voice1, &sys->GetAt(0)->m_voice2})
            v->UpdateStaffPitches(nKeyAdapter(d->m_key));
    }
    s->Update(true);
    return window::SaveSectionDocument(dir, s, "piece.plk");
}

// A running application with one lute piece open, and the means to act on it as a user would.
// Tests check ok before anything else, since doc and view stay null when the start fails.
struct LuteWindow {
    explicit LuteWindow(const std::vector<std::string>& systems, const std::vector<std::string>& voice2 = {},
                        bool notation = false)
    {
        // Each window starts from an empty profile, so settings stored by an earlier test cannot
        // change the result.
        Profile::Settings().clear();
        Profile::Flush();
        path = SaveLutePiece(dir, systems, voice2, notation);
        ok = app.InitInstance({"corvintab", "--no-splash", QString::fromStdString(path)});
        if (ok && !app.Documents().empty()) doc = app.Documents()[0];
        view = app.MainFrame()->ActiveView();
        // Only what the commands say is looked at, not the first run's welcome.
        prompts.messages.clear();
        // The wait lets pending layout and update events run, and repaint then draws at once. The
        // commands below meet a section that has already been shown.
        QTest::qWait(30);
        if (view) view->viewport()->repaint();
    }
    // The section is looked up again at each call. A command or Undo may put another object in its
    // place, so a reference should not be kept across one.
    CSystemArray& Section() const { return *doc->GetCurrentSection(); }
    CInstrumentDlg& Lute() const { return *Section().m_definitions.GetAt(0); }
    CInstrument& Part(int system = 0) const { return *Section().GetAt(system)->GetAt(0); }
    nChordArray& Voice(int system = 0) const { return Part(system).m_voice1; }
    // The saved bytes once the window has shown the section.
    std::string Bytes()
    {
        // Waiting and drawing come before the bytes are taken, so that two results compared with
        // each other were both taken in the same state, after a paint.
        QTest::qWait(10);
        if (view) view->repaint();
        return window::DocumentBytes(*doc);
    }
    // The caret on chord x of the active voice of system s, nothing selected.
    void Caret(int s, int x)
    {
        // The system comes first, because GetCurrentStave answers for the current one. The slot is
        // then set on that staff, and PlaceCaret takes it over.
        view->GoToSystem(s);
        view->GetCurrentStave()->m_cursor.x = x;
        view->PlaceCaret();
    }
    // Chords from..to selected with Shift and the arrow keys, as a user does.
    void Select(int from, int to)
    {
        // The caret starts on the first chord and each Shift+Right takes in one more slot, so
        // Select(0, 2) presses the key three times. The range includes both ends.
        Caret(0, from);
        view->setFocus();
        for (int i = from; i <= to; ++i) QTest::keyClick(view->viewport(), Qt::Key_Right, Qt::ShiftModifier);
    }
    // Finds an action by the texts a user reads. Null means that the menu or the item in it does
    // not exist.
    QAction* Item(const QString& menu, const QString& name) const
    {
        // Menu titles carry an ampersand for their keyboard shortcut, which is removed before the
        // comparison.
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
        // Brings the enabled states up to date first. A disabled action ignores trigger(), and the
        // command would then simply not run.
        app.Router().UpdateActions();
        EXPECT_TRUE(item->isEnabled()) << name.toStdString();
        if (!item->isEnabled()) return false;
        // The command runs inside this call, with the dialogs it opens. Answers and dialog
        // handlers must therefore be in place before Run is called.
        item->trigger();
        QTest::qWait(10);
        return true;
    }

    // Members are destroyed in reverse order, so the application goes before the scripted prompts
    // and the folder with its file. The order of these lines should be kept.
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
    // Course numbers are part of the text, so a note that keeps its pitch but moves to another
    // course makes a difference. An open first course reads as its pitch code followed by @0.
    std::string out;
    for (const nChord* c : voice) {
        // A slot may be empty and then leaves no trace in the text, so the words of the result
        // need not match slot numbers.
        if (!c) continue;
        if (!out.empty()) out += ' ';
        if (c->IsBarLine()) {
            out += '|';
            continue;
        }
        // A chord without notes is written as r, and the loop below then adds nothing to it.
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
    // Unlike the text from Notes, these are true slot numbers: "0:0 1:2 |" gives "2".
    std::string out;
    for (int i = 0; i < voice.GetSize(); ++i)
        if (voice.GetAt(i) && voice.GetAt(i)->IsBarLine()) out += (out.empty() ? "" : " ") + std::to_string(i);
    return out;
}

int ChordCount(const nChordArray& voice)
{
    // Counts chords and passes over bar lines, so "0:0 1:2 |" gives 2 although it fills three
    // slots.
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
    // One menu command with its music, preparation, dialog answers and checks. The loop below the
    // table gives each row a window of its own, so no row depends on another.
    struct Row {
        const char* menu;
        const char* item;
        std::vector<std::string> systems;
        // The lower voice by system; empty for a piece in one voice.
        std::vector<std::string> voice2;
        // Caret, selection, marks on the music before the command.
        std::function<void(LuteWindow&)> before;
        // Answers the dialog the command opens (none: it opens none).
        std::function<void()> dialog;
        std::function<void(LuteWindow&)> after;
        // The section's undo step; the document's modified flag.
        bool undoable = true;
        // Independent of undoable: the MIDI rows change the document and set its flag but leave no
        // undo step, while copying and a cancelled save do neither.
        bool modifies = true;
        // The lute's staff in staff notation instead of tablature.
        bool notation = false;
    };
    // Eight chords in two bars, then four chords in one bar. The rows that shift or copy bars rest
    // on these counts.
    const std::vector<std::string> twoSystems = {"0:0 1:2 2:3 3:0 | 0:2 1:0 2:2 3:3 |", "0:3 1:1 2:0 3:2 |"};
    // Turns an action on a note into a step for a row, so the same helper sets marks before the
    // command and checks them after it. The action runs once for each note, so a chord of two
    // notes would be visited twice. In the voicing cue row 0x8B must become 0x0A: the bits 0x81 go
    // and the others stay.
    const auto mark = [](auto change) {
        return [change](LuteWindow& w) {
            // Just the upper voice of the first system is visited, which is the whole music in the
            // rows that use it.
            for (nChord* c : w.Voice())
                if (c && c->IsOrdinary())
                    for (nNotes* n : c->notes) change(*c, *n);
        };
    };
    // The voices split at E3: the bass notes below it go to the lower voice.
    const auto SplitAtE3 = [](const char* item) {
        // Both commands open the same dialog and must give the same split, so they share one row
        // builder that differs in the menu item.
        return Row{"Instrument",
                   item,
                   {"0:0+5:0 1:2+4:0 |"},
                   {},
                   {},
                   [] {
                       modal::WhenShown<CAnalyzeVoicesDlg>([](CAnalyzeVoicesDlg& d) {
                           // 52 is the MIDI number of E3.
                           input::Type(d, "Default split point", "52");
                           input::Press(d, "OK");
                       });
                   },
                   [](LuteWindow& w) {
                       // The split shows as an option bit on each note while the notes stay in the
                       // upper voice. The limit itself belongs above: 51 is marked, 52 is not.
                       for (const nChord* c : w.Voice())
                           if (c->IsOrdinary())
                               for (const nNotes* n : c->notes)
                                   EXPECT_EQ((n->options & nNotes::kSecondVoice) != 0, n->pitch < 52) << int(n->pitch);
                   }};
    };
    // The music, marks and checks of a row belong together: expected pitches and slot numbers are
    // worked out from the tokens given in the same row.
    const std::vector<Row> rows = {
        {"Edit",
         "Split chord into even rhytmic values (tied notes)",
         {"0:0 1:2 |"},
         {},
         [](LuteWindow& w) { w.Caret(0, 0); },
         {},
         [](LuteWindow& w) {
             // The quarter at the caret becomes two eighths, so two chords turn into three. The
             // mask keeps the note value and leaves out the other bits stored in the same field.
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
             // The last bar of four chords leaves the first system for the second: 8 and 4 become
             // 4 and 8.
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
             // The first system takes in the second one's bar: 8 + 4 = 12. The emptied system may
             // be gone or may remain without chords, and either is accepted.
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
             // The four chords fill slots 0 to 3, so the bar lines stand at 4 and 9. The caret is
             // in the first bar, and the mark goes to the bar line that closes it, not to the
             // next.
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
             // The signature is stored as an event on the first chord. It is asserted first
             // because the next two lines read through the pointer.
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
             // Each chord is given one syllable, so the check afterwards has something to miss on
             // both chords.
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
             // An event of another type than the lyric in the row before: this command has to
             // empty the list whatever the type.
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
             // Any offset other than zero would do. The command must bring it back to zero and
             // keep the event itself, which the check reads as the first in the list.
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
             // The setting is held twice, in the instrument's definition and in the staff of each
             // system. A change that reached just one of them would leave the two at odds.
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
             // The clef numbers in these rows are 0 for G8, 1 for G, 2 for F and 3 for C. The
             // definition and the staves of both systems have to agree.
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
             // The command works on the active voice, here the upper one. The lower voice keeps
             // its two chords.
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
             // The voice moves and is not copied: a second instrument in staff notation receives
             // the two chords, and the lute's upper voice is left without any.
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
             // The split adds one instrument to the section, and its upper voice holds a complete
             // voice of two chords.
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
        SplitAtE3("Recalculate voice splitpoint"),
        SplitAtE3("Create polyphonic instrument"),
        {"Notes",
         "Raise notes up a string",
         {"1:7 2:5 0:3 |"},
         {},
         [](LuteWindow& w) { w.Select(0, 2); },
         {},
         [](LuteWindow& w) {
             // Each note one course towards the basses, at the same pitch.
             const CTabInstrument& tab = w.Lute().m_tab;
             // The pitches are computed from the old course and fret, and just the course after
             // the @ sign differs. Fret 7 on the second course becomes fret 12 on the third, which
             // is tuned five half steps lower.
             EXPECT_EQ(Notes(w.Voice()), std::to_string(PitchOf(tab, 1, 7)) + "@2 " +
                                             std::to_string(PitchOf(tab, 2, 5)) + "@3 " +
                                             std::to_string(PitchOf(tab, 0, 3)) + "@1 |");
         }},
        {"Notes",
         "Lower notes down a string",
         {"1:7 |"},
         {},
         [](LuteWindow& w) { w.Caret(0, 0); },
         {},
         [](LuteWindow& w) { EXPECT_EQ(Notes(w.Voice()), std::to_string(PitchOf(w.Lute().m_tab, 1, 7)) + "@0 |"); }},
        {"Instrument",
         "Switch note to other voice",
         {"0:0+2:0 1:2 |"},
         {"r r |"},
         [](LuteWindow& w) {
             // Sets the slot before the search below varies the row, since the cursor needs both
             // to point at a note.
             w.Caret(0, 0);
             // The cursor row of the chord's upper note.
             CClef& staff = *w.view->GetCurrentStave();
             bool found = false;
             // Tries the rows of the staff one by one until the cursor lies on the wanted note, so
             // the test does not depend on how staff rows are numbered.
             for (staff.m_cursor.y = -12; staff.m_cursor.y < 40 && !found; ++staff.m_cursor.y)
                 if (const nNotes* n = LocateCursorChord(w.Part()); n && n->pitch == PitchOf(w.Lute().m_tab, 0, 0)) {
                     // The break is needed as well as the flag: without it the loop would still
                     // step the row once more before testing found, and the cursor would end one
                     // row past the note.
                     found = true;
                     break;
                 }
             ASSERT_TRUE(found);
         },
         {},
         [](LuteWindow& w) {
             const std::string top = std::to_string(PitchOf(w.Lute().m_tab, 0, 0));
             const std::string low = std::to_string(PitchOf(w.Lute().m_tab, 2, 0));
             // Compares just the first chord. The length is that of the pitch digits plus two
             // characters for the @ sign and the course.
             EXPECT_EQ(Notes(w.Voice()).substr(0, low.size() + 2), low + "@2");
             EXPECT_EQ(Notes(w.Part().m_voice2).substr(0, top.size() + 2), top + "@0");
         },
         true,
         true,
         true},
        {"Edit",
         "Transpose selection - 1/2 steps",
         {"0:0 1:2 2:3 |"},
         {},
         [](LuteWindow& w) { w.Select(0, 1); },
         [] {
             modal::WhenShown<CTransposeDlg>([](CTransposeDlg& d) {
                 input::Type(d, "Half steps", "2");
                 // With this option the command also chooses the courses and frets anew for the
                 // raised pitches.
                 input::Toggle(d, "Adjust tablature fingerings");
                 input::Press(d, "OK");
             });
         },
         [](LuteWindow& w) {
             const CTabInstrument& tab = w.Lute().m_tab;
             // The two selected chords go up two frets on their own courses, 0:0 to 0:2 and 1:2 to
             // 1:4. The third was not selected and stays at 2:3.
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
                 // Mirror turns the order of the selected chords round in time.
                 input::Choose(d, "Operation 1", "Mirror");
                 input::Press(d, "OK");
             });
         },
         [](LuteWindow& w) {
             const CTabInstrument& tab = w.Lute().m_tab;
             // The same three notes from last to first, each with its pitch and course unchanged,
             // and the bar line still at the end.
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
                 // The label is taken from the list itself, so the test picks the sixth entry
                 // without depending on how it is worded.
                 input::Choose(d, "Course", course->itemText(5));
                 // The sixth course from G down to F.
                 const int open = input::SpinValue(d, "MIDI value");
                 input::Type(d, "MIDI value", QString::number(open - 2));
                 input::Press(d, "OK");
             });
         },
         [](LuteWindow& w) {
             const CTabInstrument& tab = w.Lute().m_tab;
             // The frets stay, so both notes of the sixth course sound two half steps lower, the
             // fretted one and the open one. The note on the first course is not touched.
             EXPECT_EQ(Notes(w.Voice()), std::to_string(PitchOf(tab, 0, 0)) + "@0 " +
                                             std::to_string(PitchOf(tab, 5, 2) - 2) + "@5 " +
                                             std::to_string(PitchOf(tab, 5, 0) - 2) + "@5 |");
         }},
        {"Edit",
         "Copy bar range",
         twoSystems,
         {},
         {},
         [] {
             modal::WhenShown<CBarRangeDlg>([](CBarRangeDlg& d) {
                 // Two bars in the first system and one in the second: the slider's last position
                 // is the number of bars in the section.
                 EXPECT_EQ(input::SliderValue(d, "Last bar"), 3);
                 input::Slide(d, "First bar", 2);
                 input::Press(d, "OK");
             });
         },
         [](LuteWindow&) {
             // Bars 2 and 3: the second bar of the first system and the second system.
             const nChordArray* copied = CPellarkView::GetChordBuffer();
             // The copied chords are held by the view class and not by one view, so the document
             // itself stays unmodified and gets no undo step.
             ASSERT_NE(copied, nullptr);
             EXPECT_EQ(ChordCount(*copied), 8);
         },
         false,
         false},
        {"Instrument",
         "Set current instrument to G8 clef",
         twoSystems,
         {},
         [](LuteWindow& w) { w.Section().SetClefOfCurrentStave(1); },
         {},
         [](LuteWindow& w) { EXPECT_EQ(w.Part(1).GetAt(0)->m_clef, 0); }},
        {"Instrument",
         "Set current instrument to G clef",
         twoSystems,
         {},
         {},
         {},
         [](LuteWindow& w) { EXPECT_EQ(w.Part(1).GetAt(0)->m_clef, 1); }},
        {"Edit",
         "Transpose selection - intervals",
         {"0:0 1:2 |"},
         {},
         [](LuteWindow& w) { w.Select(0, 0); },
         [] {
             modal::WhenShown<CTransposeDlg>([](CTransposeDlg& d) {
                 // The field is the same as in the half-step command, but here the number counts
                 // steps of the scale.
                 input::Type(d, "Half steps", "1");
                 input::Press(d, "OK");
             });
         },
         [](LuteWindow& w) {
             // One step of C major up from G is A; the next chord stays.
             const CTabInstrument& tab = w.Lute().m_tab;
             EXPECT_EQ(w.Voice().GetAt(0)->notes.GetAt(0)->pitch, PitchOf(tab, 0, 0) + 2);
             EXPECT_EQ(w.Voice().GetAt(1)->notes.GetAt(0)->pitch, PitchOf(tab, 1, 2));
         }},
        {"Instrument",
         "Create guitar version",
         {"0:0+5:0 1:2+4:0 |"},
         {"5:0 4:0 |"},
         [](LuteWindow& w) { w.prompts.answers = {kAnswerOk}; },
         {},
         [](LuteWindow& w) {
             // The lute stays and the new version is added as a second instrument. Its staff
             // carries clef 0, the G8 clef.
             ASSERT_EQ(w.Section().m_definitions.GetSize(), 2);
             EXPECT_EQ(w.Section().GetDefinition(1)->GetStaff(0)->m_clef, 0);
             // The last message is the one looked at, and it sends the user to the voice analysis
             // tool.
             EXPECT_NE(w.prompts.messages.back().find("voice analysis tool"), std::string::npos);
         }},
        {"Instrument",
         "Create grand staff version",
         {"0:0+5:0 1:2+4:0 |"},
         {"5:0 4:0 |"},
         [](LuteWindow& w) { w.prompts.answers = {kAnswerOk}; },
         {},
         [](LuteWindow& w) {
             // As for the guitar, a second instrument is added; its first staff has the F clef.
             ASSERT_EQ(w.Section().m_definitions.GetSize(), 2);
             EXPECT_EQ(w.Section().GetDefinition(1)->GetStaff(0)->m_clef, 2);
         }},
        {"Instrument",
         "Voicing operation",
         {"0:0 1:2 |"},
         {},
         [](LuteWindow& w) {
             // The scripted number is the user's choice in the voicing gallery, and 5 is the entry
             // that clears voicing cues.
             w.prompts.numbers = {5};
             // Both cue bits are set on each note, so the command has something to take away.
             for (nChord* c : w.Voice())
                 for (nNotes* n : c->notes) n->options = 0x81;
         },
         {},
         [](LuteWindow& w) {
             for (const nChord* c : w.Voice())
                 for (const nNotes* n : c->notes) EXPECT_EQ(n->options, 0);
             // The message repeats the number of the chosen entry, which shows that the scripted
             // choice arrived.
             EXPECT_EQ(w.prompts.messages.back(), "Change Style 5");
         }},
        {"Instrument",
         "Merge instrument voices",
         {"0:0 1:2 |"},
         {"5:0 4:0 |"},
         {},
         {},
         [](LuteWindow& w) {
             // The lower voice's notes join the chords of the upper voice.
             EXPECT_EQ(ChordCount(w.Part().m_voice2), 0);
             // The order of the notes within a merged chord is left open, so the two outer notes
             // of the first chord are searched for and the text is not compared as a whole.
             const std::string notes = Notes(w.Part().m_voice1);
             EXPECT_NE(notes.find(std::to_string(PitchOf(w.Lute().m_tab, 5, 0)) + "@5"), std::string::npos) << notes;
             EXPECT_NE(notes.find(std::to_string(PitchOf(w.Lute().m_tab, 0, 0)) + "@0"), std::string::npos) << notes;
         }},
        // Without a selection the chord at the caret alone.
        {"Edit",
         "Transpose selection - 1/2 steps",
         {"0:0 1:2 2:3 |"},
         {},
         [](LuteWindow& w) { w.Caret(0, 1); },
         [] {
             modal::WhenShown<CTransposeDlg>([](CTransposeDlg& d) {
                 // A negative number goes down, and the fingering option is left alone this time.
                 input::Type(d, "Half steps", "-1");
                 input::Press(d, "OK");
             });
         },
         [](LuteWindow& w) {
             const CTabInstrument& tab = w.Lute().m_tab;
             // The middle chord alone goes down, from 1:2 to 1:1 on the same course. Its
             // neighbours keep their pitches.
             EXPECT_EQ(Notes(w.Voice()), std::to_string(PitchOf(tab, 0, 0)) + "@0 " +
                                             std::to_string(PitchOf(tab, 1, 1)) + "@1 " +
                                             std::to_string(PitchOf(tab, 2, 3)) + "@2 |");
         }},
        // One system: its bars are still counted for the range.
        {"Edit",
         "Copy bar range",
         {"0:0 | 1:2 | 2:3 |"},
         {},
         {},
         [] {
             modal::WhenShown<CBarRangeDlg>([](CBarRangeDlg& d) {
                 EXPECT_EQ(input::SliderValue(d, "Last bar"), 3);
                 // The range is shortened from its end this time: bars 1 and 2 with one chord
                 // each, hence two chords copied.
                 input::Slide(d, "Last bar", 2);
                 input::Press(d, "OK");
             });
         },
         [](LuteWindow&) {
             ASSERT_NE(CPellarkView::GetChordBuffer(), nullptr);
             EXPECT_EQ(ChordCount(*CPellarkView::GetChordBuffer()), 2);
         },
         false,
         false},
        // G, B, D and F sharp: G major.
        {"Instrument",
         "Run key analysis",
         {"p67 p71 p62 p66 p67 p71 p62 |"},
         {},
         [](LuteWindow& w) { w.prompts.answers = {kAnswerNo}; },
         {},
         [](LuteWindow& w) {
             // One accidental that is no flat is one sharp. With the key not minor that is G
             // major.
             EXPECT_EQ(w.Section().m_key.GetCount(), 1);
             EXPECT_FALSE(w.Section().m_key.IsFlats());
             EXPECT_FALSE(w.Section().m_key.IsMinor());
         }},
        {"Instrument",
         "Save instrument",
         {"0:0 |"},
         {},
         [](LuteWindow& w) { w.prompts.answers = {kAnswerCancel}; },
         {},
         [](LuteWindow& w) {
             // The question is answered with Cancel, so nothing is stored and the document is
             // neither modified nor given an undo step.
             EXPECT_EQ(w.prompts.messages.back(),
                       "Do you want to save the current document's instrument to the database?");
         },
         false,
         false},
        {"Instrument",
         "MIDI Echo",
         {"0:0 |"},
         {},
         {},
         [] {
             // The handler waits for the common dialog class, so it takes whichever dialog of that
             // kind this command opens.
             modal::WhenShown<CDialogBg>([](CDialogBg& d) {
                 input::Toggle(d, "Enable echo");
                 input::Press(d, "OK");
             });
         },
         [](LuteWindow& w) { EXPECT_TRUE(w.Lute().m_midi.m_echoEnabled); },
         false},
        {"Instrument",
         "Defaults",
         {"0:0 |"},
         {},
         [](LuteWindow& w) { w.Lute().m_midi.m_echoVolume = 3; },
         {},
         [](LuteWindow& w) {
             // The expected value comes from a freshly reset object, so a changed default needs no
             // change here.
             MIDIControllers defaults;
             defaults.SetDefaults();
             EXPECT_EQ(w.Lute().m_midi.m_echoVolume, defaults.m_echoVolume);
         },
         false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.item);
        LuteWindow w(r.systems, r.voice2, r.notation);
        ASSERT_TRUE(w.ok);
        ASSERT_NE(w.view, nullptr);
        if (r.before) r.before(w);
        // The marks were written straight into the model, so the views have to be told before the
        // window is drawn and the bytes are taken.
        w.doc->UpdateAllViews(nullptr, 0);
        // What the marks made is what a save writes before the command.
        w.doc->SetModifiedFlag(false);
        const std::string saved = w.Bytes();
        // The rows measure the growth of the undo list and not its size, so steps left by the
        // preparation do not matter.
        const int undo = w.doc->m_undo.GetSize();
        // Registers the answers. The dialog opens inside Run, and Run does not return until it has
        // closed.
        if (r.dialog) r.dialog();
        ASSERT_TRUE(w.Run(r.menu, r.item));
        r.after(w);
        EXPECT_EQ(w.doc->IsModified(), r.modifies);
        // Without an undo step there is nothing to take back, so the comparison of bytes is
        // skipped.
        if (!r.undoable) {
            EXPECT_EQ(w.doc->m_undo.GetSize(), undo);
            continue;
        }
        // Exactly one more: with two, a single Undo would leave half of the change, and with none
        // it would undo something older.
        ASSERT_EQ(w.doc->m_undo.GetSize(), undo + 1) << "one undo step";
        ASSERT_TRUE(w.app.Router().Execute(cmd::kEditUndo));
        EXPECT_TRUE(SameBytes(w.Bytes(), saved));
    }
}

// Each of these commands is one row of the command table, reached from its
// menu, with an accessible name; their dialogs name every control.
TEST(StaveCommands, EveryCommandIsInItsMenuWithAnAccessibleName)
{
    // One small piece is enough, because the commands are looked up here and not run.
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
    // Gathered once from the whole menu bar, submenus included, and then asked for each command.
    const std::set<QAction*> inMenu = window::AllMenuItems(w.app.MainFrame()->menuBar());
    for (int id : ids) {
        const CommandInfo* row = CommandTable::Builtin().Find(id);
        ASSERT_NE(row, nullptr) << id;
        EXPECT_FALSE(row->AccessibleName().empty()) << id;
        // The menu must hold the router's own action and not a second one with the same text, or
        // enabling the one would not show in the other.
        EXPECT_TRUE(inMenu.count(w.app.Router().Action(id))) << row->AccessibleName();
    }
    // The two dialogs are made without being shown, which is enough to go through their controls.
    COperationDlg operations;
    modal::ExpectEveryControlNamed(operations);
    CBarRangeDlg bars;
    modal::ExpectEveryControlNamed(bars);
}

// Every interval of the transpose dialog over notes from the lowest course
// to high on the first: with "Adjust tablature fingerings" each note lands
// on a course that plays it, and the notes no course reaches are kept on no
// course and counted in one message.
TEST(StaveCommands, TransposingKeepsEveryNotePlayableOrSaysHowManyNoCourseCanPlay)
{
    // Twenty-four intervals, an octave down to an octave up. Zero is skipped, as it would move
    // nothing.
    for (int interval = -12; interval <= 12; ++interval) {
        if (interval == 0) continue;
        SCOPED_TRACE(interval);
        // Seven chords of one note each, and the selection below takes in slots 0 to 6, which
        // leaves the bar line out.
        LuteWindow w({"5:0 4:2 3:1 2:3 1:0 0:5 0:9 |"});
        ASSERT_TRUE(w.ok);
        // Pitches and courses are both in this text, so the Undo at the end must also restore the
        // fingering.
        const std::string before = Notes(w.Voice());
        w.Select(0, 6);
        modal::WhenShown<CTransposeDlg>([interval](CTransposeDlg& d) {
            input::Type(d, "Half steps", QString::number(interval));
            input::Toggle(d, "Adjust tablature fingerings");
            input::Press(d, "OK");
        });
        ASSERT_TRUE(w.Run("Edit", "Transpose selection - 1/2 steps"));
        const CTabInstrument& tab = w.Lute().m_tab;
        // unplayable is compared with the number in the message, and seen makes sure that no note
        // was dropped on the way.
        int unplayable = 0, seen = 0;
        for (const nChord* c : w.Voice()) {
            if (!c->IsOrdinary()) continue;
            for (const nNotes* n : c->notes) {
                ++seen;
                // Such a note stays in the music with its new pitch but without a course, and is
                // counted instead of being deleted.
                if (n->course == nNotes::kInvalidCourse) {
                    ++unplayable;
                    // Below the lowest course: nothing can play it.
                    EXPECT_LT(n->pitch, PitchOf(tab, tab.GetCourseCount() - 1, 0));
                    continue;
                }
                // Asserted before the course is used to look up an open pitch in the next line.
                ASSERT_LT(n->course, tab.GetCourseCount());
                // The fret is the pitch minus that of the open course, so a pitch below it would
                // mean a negative fret. Upwards there is no way out: even 0:9 raised by 12 must
                // keep a course, as unplayable notes are accepted only below the lowest one.
                EXPECT_GE(n->pitch, PitchOf(tab, n->course, 0)) << "fret below the nut";
            }
        }
        EXPECT_EQ(seen, 7);
        if (unplayable == 0) {
            // The list was emptied when the window opened, so a message found here could come only
            // from this command.
            EXPECT_TRUE(w.prompts.messages.empty());
        } else {
            ASSERT_EQ(w.prompts.messages.size(), 1u) << w.prompts.messages[0];
            EXPECT_EQ(w.prompts.messages[0], std::to_string(unplayable) +
                                                 " transposed notes cannot be played on any course of the instrument.");
        }
        // Down an octave the open sixth course has nowhere to go.
        if (interval < 0) EXPECT_GE(unplayable, 1);
        ASSERT_TRUE(w.app.Router().Execute(cmd::kEditUndo));
        EXPECT_EQ(Notes(w.Voice()), before);
    }
}

// "Run key analysis" on pieces in six keys, major and minor, with sharps and
// flats: the key the counts of their pitch classes give.
TEST(StaveCommands, KeyAnalysisProposesTheKeyOfThePiece)
{
    // count is the number of sharps or flats in the signature, and flats says which of the two it
    // is.
    struct Case {
        const char* name;
        const char* notes; // MIDI pitches
        int count;
        bool flats, minor;
    };
    // G major and E minor share one sharp, and F major and D minor share one flat, so the repeated
    // tonic chords are what must tip the result. The D minor scale contains 73, a C sharp, which
    // must not be taken for a sharp in the signature.
    const Case cases[] = {
        // The scale, then the tonic triad twice more.
        {"G major", "p67 p69 p71 p72 p74 p76 p78 p79 | p67 p71 p74 p79 | p67 p71 p74 p79 |", 1, false, false},
        {"E minor", "p64 p66 p67 p69 p71 p72 p74 p76 | p64 p67 p71 p76 | p64 p67 p71 p76 |", 1, false, true},
        {"F major", "p65 p67 p69 p70 p72 p74 p76 p77 | p65 p69 p72 p77 | p65 p69 p72 p77 |", 1, true, false},
        {"D minor", "p62 p64 p65 p67 p69 p70 p73 p74 | p62 p65 p69 p74 | p62 p65 p69 p74 |", 1, true, true},
        {"B flat major", "p70 p72 p74 p75 p77 p79 p81 p82 | p70 p74 p77 p82 | p70 p74 p77 p82 |", 2, true, false},
        {"A major", "p69 p71 p73 p74 p76 p78 p80 p81 | p69 p73 p76 p81 | p69 p73 p76 p81 |", 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LuteWindow w({c.notes});
        ASSERT_TRUE(w.ok);
        // No limits the analysis to the current section, the only one in this piece.
        w.prompts.answers = {kAnswerNo};
        ASSERT_TRUE(w.Run("Instrument", "Run key analysis"));
        const CKey& key = w.Section().m_key;
        EXPECT_EQ(key.GetCount(), c.count);
        EXPECT_EQ(key.IsFlats(), c.flats);
        EXPECT_EQ(key.IsMinor(), c.minor);
        ASSERT_FALSE(w.prompts.messages.empty());
        // The message asks about the other sections, so it is part of the result even in a
        // document that has just one.
        EXPECT_NE(w.prompts.messages.at(0).find("Click OK to process all sections"), std::string::npos)
            << w.prompts.messages.at(0);
    }
}

namespace {

// A one-part melody in staff notation, G clef, as another program writes it.
const char kMelody[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE score-partwise PUBLIC "-//Recordare//DTD MusicXML 2.0 Partwise//EN" "http://www.musicxml.org/dtds/partwise.dtd">
<score-partwise version="2.0">
  <part-list><score-part id="P1"><part-name>Voice</part-name></score-part></part-list>
  <part id="P1">
    <measure number="1">
      <attributes><divisions>1</divisions><key><fifths>0</fifths></key><time><beats>4</beats><beat-type>4</beat-type></time>
        <clef><sign>G</sign><line>2</line></clef></attributes>
      <note><pitch><step>G</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type></note>
      <note><pitch><step>A</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type></note>
      <note><pitch><step>B</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type></note>
      <note><pitch><step>C</step><octave>5</octave></pitch><duration>1</duration><type>quarter</type></note>
    </measure>
    <measure number="2">
      <note><pitch><step>D</step><octave>5</octave></pitch><duration>2</duration><type>half</type></note>
      <note><pitch><step>D</step><octave>4</octave></pitch><duration>2</duration><type>half</type></note>
    </measure>
  </part>
</score-partwise>
)";

// The pitches of the first part's first voice, in order.
std::string Pitches(const CSystemArray& section)
{
    // Walks the systems in order and writes each pitch with a blank behind it, the last one
    // included. Courses are left out, so the text stays the same when a note merely changes its
    // place on the lute.
    std::string out;
    for (const CStaveArray* s : section)
        for (const nChord* c : s->GetAt(0)->m_voice1)
            if (c->IsOrdinary())
                for (const nNotes* n : c->notes) out += std::to_string(n->pitch) + " ";
    return out;
}

// The first part's staff is tablature in every system and in the definition.
bool Tablature(const CSystemArray& section)
{
    // True needs the definition and the staves of each system to be tablature. False means that at
    // least one is not, which need not be all of them.
    bool all = section.GetDefinition(0)->GetStaff(0)->IsTablature();
    for (const CStaveArray* s : section) all = all && s->GetAt(0)->GetAt(0)->IsTablature();
    return all;
}

} // namespace

// A lutenist imports a staff-notation part and turns it into French
// tablature from the window, then back into notation: the pitches stay,
// each note on a course of the part's lute that plays it.
TEST(StaveCommands, AnImportedNotationPartBecomesFrenchTablatureAndBack)
{
    // The import adds to an open document, so a piece of one note is opened first.
    LuteWindow w({"0:0 |"});
    ASSERT_TRUE(w.ok);
    const QString file = w.dir.path() + "/melody.xml";
    {
        // The file object lives in its own block. Its destructor closes the file, so the melody is
        // completely on disk before the import reads it.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(kMelody);
    }
    // The scripted path answers the file dialog that the import opens.
    w.prompts.files = {file};
    ASSERT_TRUE(w.Run("File", "Import MusicXML file"));
    ASSERT_EQ(w.doc->m_sections.GetSize(), 2);
    // The new section is also the current one, so the commands that follow work on it.
    ASSERT_EQ(w.doc->m_sections.m_current, 1);
    // This reference is used up to the second toggle. After the Undo steps the section is asked
    // for again through w.Section().
    CSystemArray& imported = w.Section();
    const CInstrumentDlg& d = *imported.GetDefinition(0);
    const std::string pitches = Pitches(imported);
    // G4, A4, B4, C5, D5 and D4 of the melody as MIDI numbers, with C4 as 60. Both measures follow
    // one another in the one text.
    EXPECT_EQ(pitches, "67 69 71 72 74 62 ");
    EXPECT_FALSE(Tablature(imported));
    ASSERT_TRUE(w.Run("Instrument", "Toggle tablature and notation mode"));
    EXPECT_EQ(d.m_tab.m_style, CTabInstrument::styleFrench);
    EXPECT_TRUE(d.GetStaff(0)->IsTablature());
    EXPECT_TRUE(Tablature(imported));
    EXPECT_EQ(Pitches(imported), pitches);
    for (CStaveArray* s : imported)
        for (const nChord* c : s->GetAt(0)->m_voice1)
            for (const nNotes* n : c->notes) {
                ASSERT_LT(n->course, d.m_tab.GetCourseCount());
                // The distance from the open course, so 0 is the open string. Notes must lie on
                // the fingerboard from there to fret 12.
                const int fret = n->pitch - PitchOf(d.m_tab, n->course, 0);
                EXPECT_GE(fret, 0);
                EXPECT_LE(fret, 12);
            }
    // The same command a second time leads back to notation, and the pitches must survive the
    // round trip.
    ASSERT_TRUE(w.Run("Instrument", "Toggle tablature and notation mode"));
    EXPECT_FALSE(Tablature(imported));
    EXPECT_EQ(Pitches(imported), pitches);
    // Undo goes back to the tablature, then to the notation as imported.
    ASSERT_TRUE(w.app.Router().Execute(cmd::kEditUndo));
    EXPECT_TRUE(Tablature(w.Section()));
    // Two toggles made two steps, so a second Undo is needed to reach the state after the import.
    ASSERT_TRUE(w.app.Router().Execute(cmd::kEditUndo));
    EXPECT_FALSE(Tablature(w.Section()));
    EXPECT_EQ(Pitches(w.Section()), pitches);
}

TEST(StaveCommands, AGuitarOrGrandStaffVersionPutsFewerSystemsOnAPageAndReflowsTheSectionToIt)
{
    for (const char* item : {"Create guitar version", "Create grand staff version", "Split Instrument voices"}) {
        SCOPED_TRACE(item);
        // Eight equal systems, each with two bars in both voices, so a taller layout has enough
        // music to spread over other systems.
        const std::vector<std::string> upper(8, "0:0+5:0 1:2+4:0 | 2:0 3:1 |");
        const std::vector<std::string> lower(8, "5:0 4:0 | 5:2 4:2 |");
        LuteWindow w(upper, lower);
        ASSERT_TRUE(w.ok);
        // Set high on purpose, so that a value left alone by the command would fail the upper
        // limit below.
        w.Section().m_stavesPerPage = 24;
        // Taken before the command, for the comparison after the reflow and again after Undo.
        const int systems = w.Section().GetSize();
        w.prompts.answers = {kAnswerOk};
        ASSERT_TRUE(w.Run("Instrument", item));
        ASSERT_EQ(w.Section().m_definitions.GetSize(), 2);
        // As many of the taller systems as the text area holds, never none.
        const int perPage = w.Section().m_stavesPerPage;
        EXPECT_GE(perPage, 1);
        EXPECT_LT(perPage, 24);
        // The first page laid out as the window measures it.
        const CStaveArray& first = *w.Section().GetAt(0);
        // A single pixel is enough, since this image only supplies a screen of 96 dots per inch to
        // measure against.
        CImageDC screen(1, 1, 96);
        CBoundsDC measure(96, 96, false, CSize(20000, 20000), &screen);
        LayoutRecorder recorder;
        // The recorder has to be attached before the page is drawn, because it collects the boxes
        // during the drawing. The first system is then looked up by its address, so it must be the
        // very object the page draws.
        measure.SetLayoutSink(&recorder);
        DrawDocumentPage(*w.doc, measure, 0);
        const SystemLayout* laid = recorder.page.Find(&first);
        ASSERT_TRUE(laid);
        const int height = laid->box.Height();
        const int available = SheetGeometry().textArea.Height();
        // The systems of a full page must fit without the space between them.
        EXPECT_LE(perPage * height, available);
        // One more system, with its spacing, must not fit. MulDiv(180, 96, 254) is 68 pixels. With
        // a height of 200 in an area of 1000, 3 to 5 systems pass both checks: 5 * 200 is 1000,
        // and 4 * 268 is 1072. The pair is a bracket and not an exact value.
        EXPECT_GT((perPage + 1) * (height + MulDiv(180, 96, 254)), available);
        // Made into a std::string so that the texts are compared; two plain character pointers
        // would be compared by address.
        if (std::string(item) != "Split Instrument voices") {
            // Reflowed to the paper: other systems than the music had.
            EXPECT_NE(w.Section().GetSize(), systems);
        }
        // One undo step gives the lute of one staff back.
        w.doc->OnEditUndo();
        // The section is asked for again, since Undo may have put another object in place of the
        // one changed by the command.
        EXPECT_EQ(w.doc->GetCurrentSection()->m_definitions.GetSize(), 1);
        EXPECT_EQ(w.doc->GetCurrentSection()->GetSize(), systems);
    }
}

TEST(StaveCommands, TheVoicingGallerysVoiceSplitShowsTheVoicesInColour)
{
    LuteWindow w({"0:0+5:0 1:2+4:0 |", "2:0 3:1 |"});
    ASSERT_TRUE(w.ok);
    CPageDlg& page = w.doc->m_settings.m_pageSettings;
    // Switched off first, so that finding it on afterwards is the work of the command.
    page.m_coloredVoices = false;
    // Entry 4 of the gallery is the voice split. It opens the split dialog, which is accepted with
    // the values it proposes.
    w.prompts.numbers = {4};
    modal::WhenShown<CAnalyzeVoicesDlg>([](CAnalyzeVoicesDlg& d) { input::Press(d, "OK"); });
    ASSERT_TRUE(w.Run("Instrument", "Voicing operation"));
    EXPECT_TRUE(page.m_coloredVoices);
    EXPECT_EQ(w.prompts.messages.back(), "Change Style 4");
}

namespace {

// The section of a lute piece of its own, as the next section of w's document.
void AddLuteSection(LuteWindow& w, const std::vector<std::string>& systems)
{
    // The piece is saved under the same name in the same folder as the window's own file and
    // writes over it. Call this only after the window has opened its document.
    CPellarkDoc other;
    ASSERT_TRUE(other.OnOpenDocument(SaveLutePiece(w.dir, systems, {}, false)));
    // Detaching takes the section out of the temporary document, which would otherwise still hold
    // it when it is destroyed at the end of this function.
    CSystemArray* section = other.m_sections.Detach(0);
    // The position is the index the section is about to get, so it is set from the size before the
    // section is added.
    section->m_position = w.doc->m_sections.GetSize();
    w.doc->m_sections.Add(section);
    w.doc->UpdateAllViews(nullptr, 0);
}

} // namespace

// Commands that change the current section, every section or the page
// settings, with their questions and dialogs answered: each leaves one undo
// step, Undo gives back the saved bytes and Redo the bytes after it. The
// document has a second section, so that a change of every section shows.
TEST(UndoSteps, EachCommandIsUndoneByOneUndoAndRedone)
{
    // A row names a command and the step that makes it ready: scripted answers, a dialog handler
    // or marks in the music. Whatever answer changes in the document happens before the reference
    // bytes are taken.
    struct Row {
        const char* name;
        const char* menu;
        const char* item;
        std::function<void(LuteWindow&)> answer;
    };
    // Two commands open the same dialog. The function returned here registers the answers when the
    // row is run, not when the table is built, and all decides whether every section is included.
    const auto reformatDialog = [](bool all) {
        return [all](LuteWindow&) {
            modal::WhenShown<CReformatPageDlg>([all](CReformatPageDlg& d) {
                input::Toggle(d, "Reformat staves");
                input::Slide(d, "Average spacing", 50);
                // Three staves per page and the new spacing give the command a change that shows
                // in the saved bytes.
                input::Slide(d, "Staves per page", 3);
                if (all) input::Toggle(d, "Reformat all sections");
                input::Press(d, "OK");
            });
        };
    };
    const Row rows[] = {
        {"guitar version", "Instrument", "Create guitar version",
         [](LuteWindow& w) { w.prompts.answers = {kAnswerOk}; }},
        {"grand staff version", "Instrument", "Create grand staff version",
         [](LuteWindow& w) { w.prompts.answers = {kAnswerOk}; }},
        {"key analysis of this section", "Instrument", "Run key analysis",
         [](LuteWindow& w) { w.prompts.answers = {kAnswerNo}; }},
        {"key analysis of every section", "Instrument", "Run key analysis",
         [](LuteWindow& w) { w.prompts.answers = {kAnswerYes}; }},
        {"gallery: guitar version", "Instrument", "Voicing operation",
         [](LuteWindow& w) {
             // The gallery entries used in this table are 0 for the guitar version, 3 for the key
             // analysis, 4 for the voice split and 5 for the voicing cues.
             w.prompts.numbers = {0};
             w.prompts.answers = {kAnswerOk};
         }},
        {"gallery: key analysis of every section", "Instrument", "Voicing operation",
         [](LuteWindow& w) {
             w.prompts.numbers = {3};
             w.prompts.answers = {kAnswerYes};
         }},
        {"gallery: voice split in colour", "Instrument", "Voicing operation",
         [](LuteWindow& w) {
             w.prompts.numbers = {4};
             // Off before the bytes are saved, so the colour setting is part of what Undo has to
             // bring back, besides the section.
             w.doc->m_settings.m_pageSettings.m_coloredVoices = false;
             modal::WhenShown<CAnalyzeVoicesDlg>([](CAnalyzeVoicesDlg& d) { input::Press(d, "OK"); });
         }},
        {"gallery: voicing cues", "Instrument", "Voicing operation",
         [](LuteWindow& w) {
             w.prompts.numbers = {5};
             // These marks belong to the state before the command, and Undo must restore them.
             for (nChord* c : w.Voice())
                 for (nNotes* n : c->notes) n->options = 0x81;
         }},
        {"reformat pages", "File", "Reformat pages", {}},
        {"reset titles, this section", "File", "Reset section titles position", reformatDialog(false)},
        {"reformat all sections", "File", "Reformat all sections", reformatDialog(true)},
        {"position titles", "File", "Position titles", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Three systems, of which the first alone has a lower voice, with the bars unevenly spread
        // so that reformatting has something to move.
        LuteWindow w({"0:0+5:0 1:2+4:0 | p67 p71 p62 p66 |", "p67 p71 | p74 p79 |", "2:0 3:1 | 0:0 |"}, {"5:0 4:0 |"});
        ASSERT_TRUE(w.ok);
        AddLuteSection(w, {"p67 p71 p62 p66 | p67 |", "p74 p79 |"});
        // Runs after the second section has been added and before the bytes are taken.
        if (r.answer) r.answer(w);
        w.doc->SetModifiedFlag(false);
        const std::string saved = w.Bytes();
        const int undo = w.doc->m_undo.GetSize();
        ASSERT_TRUE(w.Run(r.menu, r.item));
        const std::string after = w.Bytes();
        // Without this check a command that did nothing would pass, since the bytes before and
        // after it would match at each later comparison.
        EXPECT_FALSE(SameBytes(after, saved)) << "the command changed nothing";
        EXPECT_TRUE(w.doc->IsModified());
        // A change of all sections or of the page settings also has to fit into one step, or one
        // Undo would not be enough.
        ASSERT_EQ(w.doc->m_undo.GetSize(), undo + 1) << "one undo step";
        ASSERT_TRUE(w.Run("Edit", "Undo"));
        EXPECT_TRUE(SameBytes(w.Bytes(), saved));
        // Redo is compared with the bytes taken right after the command, so the step has to hold
        // the result as fully as the state before it.
        ASSERT_TRUE(w.Run("Edit", "Redo"));
        EXPECT_TRUE(SameBytes(w.Bytes(), after));
    }
}

// A cancelled command changes neither the bytes nor the modified flag. The
// versions take their snapshot before their question, so a cancelled one
// still leaves an undo step, whose undo gives the same bytes; the others
// leave none, and the redo step that was waiting stays.
TEST(UndoSteps, ACancelledCommandChangesNothingAndOnlyTheVersionsKeepAStep)
{
    struct Row {
        const char* name;
        const char* item;
        std::function<void(LuteWindow&)> answer;
        // True for the rows whose snapshot is taken before the user is asked.
        bool keepsStep;
    };
    // The row without an answer scripts no number, so the gallery closes without a choice. The
    // gallery's guitar version behaves like the menu command and keeps its step.
    const Row rows[] = {
        {"guitar version", "Create guitar version", [](LuteWindow& w) { w.prompts.answers = {kAnswerCancel}; }, true},
        {"grand staff version", "Create grand staff version",
         [](LuteWindow& w) { w.prompts.answers = {kAnswerCancel}; }, true},
        {"key analysis", "Run key analysis", [](LuteWindow& w) { w.prompts.answers = {kAnswerCancel}; }, false},
        {"gallery: no choice", "Voicing operation", {}, false},
        {"gallery: guitar version", "Voicing operation",
         [](LuteWindow& w) {
             w.prompts.numbers = {0};
             w.prompts.answers = {kAnswerCancel};
         },
         true},
        {"gallery: voice split", "Voicing operation",
         [](LuteWindow& w) {
             w.prompts.numbers = {4};
             // The split dialog is cancelled, and the command must stop before it touches the
             // notes or the colour setting.
             modal::WhenShown<CAnalyzeVoicesDlg>([](CAnalyzeVoicesDlg& d) { input::Press(d, "Cancel"); });
         },
         false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LuteWindow w({"0:0+5:0 1:2+4:0 | p67 p71 p62 p66 |"}, {"5:0 4:0 |"});
        ASSERT_TRUE(w.ok);
        // Off in each row, so a cancelled voice split that still switched the colours on would
        // show in the bytes.
        w.doc->m_settings.m_pageSettings.m_coloredVoices = false;
        // An edit undone: its redo step waits.
        ASSERT_TRUE(w.Run("Instrument", "Center rests"));
        ASSERT_TRUE(w.Run("Edit", "Undo"));
        w.doc->SetModifiedFlag(false);
        const std::string saved = w.Bytes();
        // Counted after the Undo above, so it is the state with one redo step waiting.
        const int undo = w.doc->m_undo.GetSize();
        if (r.answer) r.answer(w);
        ASSERT_TRUE(w.Run("Instrument", r.item));
        EXPECT_TRUE(SameBytes(w.Bytes(), saved));
        EXPECT_FALSE(w.doc->IsModified());
        EXPECT_EQ(w.doc->m_undo.GetSize(), undo + (r.keepsStep ? 1 : 0));
        // Recording a new step discards what could be redone. The redo step therefore survives
        // exactly where no step was kept.
        EXPECT_EQ(w.doc->CanRedo(), !r.keepsStep);
        if (r.keepsStep) {
            // The kept step holds the unchanged state, so going back to it must make no
            // difference.
            ASSERT_TRUE(w.Run("Edit", "Undo"));
            EXPECT_TRUE(SameBytes(w.Bytes(), saved));
        }
    }
}

// "Yes" to the key analysis analyses every section; one Undo takes it back
// in every section and leaves the user in the section where they were, and
// Redo brings every key back.
TEST(UndoSteps, TheKeyAnalysisOfEverySectionIsUndoneInEverySection)
{
    LuteWindow w({"p67 p71 p62 p66 p67 p71 p62 |"}); // G major
    ASSERT_TRUE(w.ok);
    AddLuteSection(w, {"p65 p67 p69 p70 p72 p74 p76 p77 | p65 p69 p72 p77 |"}); // F major
    AddLuteSection(w, {"p62 p64 p66 p67 p69 p71 p73 p74 | p62 p66 p69 p74 |"}); // D major
    // The middle section is made current, so a jump to the first or the last one after Undo would
    // be noticed.
    w.doc->m_sections.m_current = 1;
    w.doc->UpdateAllViews(nullptr, 0);
    // Writes the signature of each section in order: the number of accidentals and then b or #, or
    // a bare 0 without a sign. One sharp, one flat and two sharps read as "1# 1b 2# ".
    const auto keys = [&w] {
        std::string out;
        for (const CSystemArray* s : w.doc->m_sections)
            out += std::to_string(s->m_key.GetCount()) + (s->m_key.GetCount() == 0 ? " "
                                                          : s->m_key.IsFlats()     ? "b "
                                                                                   : "# ");
        return out;
    };
    // The pieces start without a key signature, so what is found later comes from the analysis.
    ASSERT_EQ(keys(), "0 0 0 ");
    w.doc->SetModifiedFlag(false);
    const std::string saved = w.Bytes();
    // Yes extends the analysis from the current section to the whole document.
    w.prompts.answers = {kAnswerYes};
    ASSERT_TRUE(w.Run("Instrument", "Run key analysis"));
    EXPECT_EQ(keys(), "1# 1b 2# ");
    const std::string after = w.Bytes();
    // An absolute count, since this document has had no edits before the command: one step stands
    // for the change in three sections.
    ASSERT_EQ(w.doc->m_undo.GetSize(), 1);
    ASSERT_TRUE(w.Run("Edit", "Undo"));
    EXPECT_EQ(keys(), "0 0 0 ");
    // The step covers sections other than the current one, and restoring them must not move the
    // user away.
    EXPECT_EQ(w.doc->m_sections.m_current, 1);
    EXPECT_TRUE(SameBytes(w.Bytes(), saved));
    // Nothing is left to take back, which confirms that the sections were not recorded one by one.
    EXPECT_FALSE(w.doc->CanUndo());
    ASSERT_TRUE(w.Run("Edit", "Redo"));
    EXPECT_EQ(keys(), "1# 1b 2# ");
    EXPECT_TRUE(SameBytes(w.Bytes(), after));
}
