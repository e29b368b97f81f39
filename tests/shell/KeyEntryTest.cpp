// Music typed into the editing view from the keyboard, as a lutenist types
// it: tablature letters and digits, notes by pitch, durations, rests, bar
// lines and corrections, saved and read back; the Edit menu's undo and redo.
#include "AppFixture.h"
#include "DialogInput.h"
#include "WindowFixtures.h"
#include "document/settings/PageSettings.h"
#include "document/settings/SessionOptions.h"
#include "framework/core/MulDiv.h"
#include "framework/core/Prompt.h"
#include "framework/midiout/MidiSink.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/CommandTable.h"
#include "framework/ui/DialogBase.h"
#include "framework/ui/Profile.h"
#include "model/chords/Chord.h"
#include "model/commands/StaffCursor.h"
#include "model/instruments/InstrumentPresets.h"
#include "model/instruments/TabInstrument.h"
#include "model/ornaments/OrnamentTable.h"
#include "shell/CorvinTabApp.h"
#include "shell/MainFrame.h"
#include "shell/dialogs/ChordDialogs.h"
#include "shell/dialogs/OrnamentDialogs.h"
#include "shell/panes/GlyphButtons.h"
#include "shell/panes/KeyboardBar.h"
#include "shell/panes/MusicSignIcon.h"
#include "shell/panes/Palettes.h"
#include "view/pages/PageServices.h"
#include "view/staff/StaffLayout.h"
#include "view/ui/ChordCharts.h"
#include "view/ui/PellarkView.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

enum class Staff { kFrench, kItalian, kNotation };

// Tablature letters leave out 'j': fret 9 is 'k'.
char FretLetter(int fret)
{
    return static_cast<char>(fret < 9 ? 'a' + fret : 'a' + fret + 1);
}
int LetterFret(char letter)
{
    return letter < 'j' ? letter - 'a' : letter - 'a' - 1;
}

// A six-course lute in G; French or Italian tablature, or staff notation.
std::unique_ptr<CInstrumentDlg> SixCourseLute(Staff kind)
{
    const LONG style = kind == Staff::kItalian ? 2 : 0;
    const stInstrumentPreset preset{
        u"Lute", kind == Staff::kNotation ? 0 : 1, u"GDAFCG", u"CV_Orlevant", {12, style, 6, 30, 0, 0, 1, 0}, 0, 24, 0};
    auto lute = std::make_unique<CInstrumentDlg>();
    if (lute->GetStaffCount() == 0) lute->AddStaff();
    lute->ApplyInstrumentPreset(preset);
    return lute;
}

// The program started without a document; File New gives one whose
// instrument is the options' default, as the user set it.
struct Session {
    // undoDepth: the depth the options file gives (none: no options file).
    explicit Session(Staff kind, int undoDepth = -1)
    {
        if (undoDepth >= 0) {
            CSessionOptionsDlg options;
            options.m_undoDepth = undoDepth;
            const QString file = dir.path() + "/PellarkProfile.ini";
            EXPECT_TRUE(options.SaveOptionsFile(file.toStdString()));
            Profile::WriteString(Profile::kSection, "OptionsFilePath", file);
        }
        EXPECT_TRUE(app.InitInstance({"corvintab", "--no-splash"}));
        app.m_options.m_defaultInstrument = SixCourseLute(kind);
        window::FinishNextWizard();
        EXPECT_TRUE(app.Router().Execute(cmd::kFileNew));
        doc = app.Documents().at(0);
        view = app.MainFrame()->ActiveView();
        view->setFocus();
        // Laid out and drawn once, as a shown window is.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        view->viewport()->repaint();
        view->GoToSystem(0);
    }
    // Keys as a user presses them: a character, or a named key.
    void Type(const QString& text) { QTest::keyClicks(view, text); }
    void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(view, key, mods); }
    // Space-separated steps: a named key ("Down", "Ctrl+Up", "Shift+0"), a
    // command ("Rest", "Bar"), or characters typed as they stand.
    void Keys(const QString& steps)
    {
        static const std::map<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>> kKeys = {
            {"Up", {Qt::Key_Up, Qt::NoModifier}},
            {"Down", {Qt::Key_Down, Qt::NoModifier}},
            {"Left", {Qt::Key_Left, Qt::NoModifier}},
            {"Right", {Qt::Key_Right, Qt::NoModifier}},
            {"Backspace", {Qt::Key_Backspace, Qt::NoModifier}},
            {"Ctrl+Up", {Qt::Key_Up, Qt::ControlModifier}},
            {"Shift+0", {Qt::Key_0, Qt::ShiftModifier}},
            {"Ctrl+Down", {Qt::Key_Down, Qt::ControlModifier}},
            {"Ctrl+Backspace", {Qt::Key_Backspace, Qt::ControlModifier}},
            {"Ctrl+Delete", {Qt::Key_Delete, Qt::ControlModifier}},
            {"Ctrl+3", {Qt::Key_3, Qt::ControlModifier}},
            {"Delete", {Qt::Key_Delete, Qt::NoModifier}},
            {"Insert", {Qt::Key_Insert, Qt::NoModifier}},
            {"Space", {Qt::Key_Space, Qt::NoModifier}},
            {"Home", {Qt::Key_Home, Qt::NoModifier}},
            {"End", {Qt::Key_End, Qt::NoModifier}},
            {"Tab", {Qt::Key_Tab, Qt::NoModifier}},
            {"Backslash", {Qt::Key_Backslash, Qt::NoModifier}},
        };
        for (const QString& step : steps.split(' ', Qt::SkipEmptyParts)) {
            if (auto k = kKeys.find(step); k != kKeys.end())
                Press(k->second.first, k->second.second);
            else if (step == "Rest")
                Command(cmd::kRest);
            else if (step == "Bar")
                Command(cmd::kForcedBarline);
            else if (step == "Keypad+" || step == "Keypad-")
                // The keypad's keys are the zoom commands' accelerators.
                view->DispatchCommand(step == "Keypad+" ? cmd::kZoomIn : cmd::kZoomOut);
            else if (step.startsWith("run:"))
                Command(step.mid(4).toInt());
            else if (step.startsWith("sel:"))
                Select(step.mid(4).section('-', 0, 0).toInt(), step.mid(4).section('-', 1, 1).toInt());
            else if (step.startsWith("cmd:"))
                view->DispatchCommand(step.mid(4).toInt());
            else
                Type(step);
        }
    }
    void Command(int id)
    {
        app.Router().UpdateActions();
        QAction* action = app.Router().Action(id);
        ASSERT_NE(action, nullptr) << id;
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
    }
    bool Enabled(int id)
    {
        app.Router().UpdateActions();
        return app.Router().Action(id)->isEnabled();
    }
    // The bytes the document saves now, shown as the user sees it (the
    // drawing keeps each staff's line and column counts, which are saved).
    QByteArray Saved()
    {
        view->viewport()->repaint();
        const QString file = dir.path() + "/bytes.plk";
        if (!doc->OnSaveDocument(file.toStdString())) return {};
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::string SaveAndReadBack()
    {
        path = dir.path() + "/typed.plk";
        prompts.files = {path};
        QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
        CPellarkDoc read;
        if (!QFile::exists(path) || !read.OnOpenDocument(path.toStdString())) return "not saved";
        return Describe(read);
    }
    static std::string Describe(CPellarkDoc& d);
    // A drag over the chords first..last of the current staff, as drawn.
    void Select(int first, int last)
    {
        view->viewport()->repaint();
        const StaffLayout* laid = view->CurrentStaffLayout();
        ASSERT_NE(laid, nullptr);
        const int third = laid->columnWidth / 3;
        view->SetTrackerRect(
            CRect(laid->CellX(first, 0) - third, laid->rect.top, laid->CellX(last, 0) + third, laid->rect.bottom));
    }

    // Puts a voice written as Describe writes it ("B" a bar line that
    // repeats the bar before it twice) into the first system, the cursor on
    // column x and line y, and lets the view draw it.
    void Stage(const std::string& voice, int x, int y);
    // The same in a section of that one system.
    void StageAlone(const std::string& voice, int x, int y)
    {
        CSystemArray* section = doc->GetCurrentSection();
        while (section->GetSize() > 1) section->DeleteAt(section->GetSize() - 1);
        section->m_currentSystem = 0;
        Stage(voice, x, y);
    }
    // Describe's voice, then the cursor, the view's rhythm value and zoom.
    std::string State()
    {
        const CClef* staff = doc->GetCurrentStave();
        return Describe(*doc) + " @" + std::to_string(staff->m_cursor.x) + "," + std::to_string(staff->m_cursor.y) +
               " v" + std::to_string(view->GetRhythmValue()) + " z" + std::to_string(view->GetZoom());
    }

    QTemporaryDir dir;
    QString path;
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    CPellarkDoc* doc = nullptr;
    CPellarkView* view = nullptr;
};

// The first voice of the first system: "|" a bar line; "s" a special event;
// "r4" a rest of value 4; otherwise the notes, as course and fret letter on
// tablature ("0a2c") or as pitch codes on notation ("62+59"), each with "*"
// for a sign and x/o and the value of its flag bytes where set, then "/" and
// the rhythm value.
std::string Session::Describe(CPellarkDoc& d)
{
    CSystemArray* section = d.m_sections.GetAt(0);
    CInstrumentDlg* def = section->GetDefinition(0);
    const bool tab = section->GetAt(0)->GetAt(0)->GetAt(0)->IsTablature();
    std::string out;
    for (const nChord* c : section->GetAt(0)->GetAt(0)->m_voice1) {
        if (!out.empty()) out += ' ';
        if (!c) {
            out += "_";
            continue;
        }
        if (c->IsSpecial()) {
            out += "s";
            continue;
        }
        if (c->IsBarLine()) {
            out += c->flags == nChord::kPlainBar ? "|" : "bar" + std::to_string(c->flags);
            continue;
        }
        if (c->notes.IsEmpty()) {
            out += "r" + std::to_string(c->rhythm & 7);
            continue;
        }
        bool first = true;
        for (const nNotes* n : c->notes.items()) {
            if (tab) {
                out += std::to_string(n->course);
                out += FretLetter(n->pitch - def->m_tab.GetOpenPitch(n->course) - 23);
            } else {
                out += (first ? "" : "+") + std::to_string(n->pitch);
            }
            // Signs and the note's flag bytes, where set.
            if (n->fingering || n->ornament) out += "*";
            if (n->extra) out += "x" + std::to_string(n->extra);
            if (n->options) out += "o" + std::to_string(n->options);
            first = false;
        }
        out += "/" + std::to_string(c->rhythm & 7) + ((c->rhythm & nChord::kDot) ? "." : "");
    }
    return out;
}

// Two bars of tablature; the signs typed are, in order: the chord of bar 1
// (top, then two lines lower), two quavers, the chord of bar 2 (top, a wrong
// sign taken back with Backspace, the right one) and a note typed a line too
// low and moved up with Ctrl+Up.
void TypeTwoBars(Session& s, const QString& signs)
{
    s.Command(cmd::kCursorAutoAdvance); // chords: the cursor stays until moved
    EXPECT_FALSE(s.view->IsAutoAdvance());
    s.Keys(QString("%1 Down Down %2 Right > %3 Right Up %4 Right Rest Right Bar Right")
               .arg(signs[0], signs[1], signs[2], signs[3]));
    s.Keys(QString("< %1 Down %2 Backspace %3 Right %4 Ctrl+Up").arg(signs[4], signs[5], signs[6], signs[7]));
    EXPECT_EQ(s.doc->GetCurrentStave()->m_cursor.y, 1) << "the cursor follows the note";
    s.Keys("Right Bar");
}

void Session::Stage(const std::string& voice, int x, int y)
{
    CSystemArray* section = doc->GetCurrentSection();
    CInstrument* part = section->GetAt(0)->GetAt(0);
    const CInstrumentDlg& def = *section->GetDefinition(0);
    const bool tab = part->GetAt(0)->IsTablature();
    nChordArray& v = part->m_voice1;
    v.RemoveAll();
    std::istringstream in(voice);
    for (std::string t; in >> t;) {
        auto* c = new nChord;
        v.Add(c);
        if (t == "|") {
            c->flags = nChord::kPlainBar;
            continue;
        }
        if (t == "B") {
            c->flags = 0x24D;
            c->events.SetEvent(MetaType::RepeatCount, CString(), 0, 0, 2 | (4 << 4));
            continue;
        }
        const size_t slash = t.find('/');
        c->rhythm = static_cast<WORD>(std::stoi(t.substr(slash + 1)));
        const std::string notes = t.substr(t[0] == 'r' ? 1 : 0, slash - (t[0] == 'r' ? 1 : 0));
        if (t[0] == 'r') continue;
        if (tab) {
            for (size_t i = 0; i + 1 < notes.size(); i += 2) {
                const int course = notes[i] - '0';
                const int pitch = def.m_tab.GetOpenPitch(course) + LetterFret(notes[i + 1]) + 23;
                c->notes.SetNote(pitch, course, def.m_key.PitchToStep(pitch), true);
            }
        } else {
            std::istringstream pitches(notes);
            for (std::string p; std::getline(pitches, p, '+');) {
                const int pitch = std::stoi(p);
                c->notes.SetNote(pitch, def.m_tab.GetCourseForPitch(pitch - 23), def.m_key.PitchToStep(pitch), false);
            }
        }
    }
    section->Update(false);
    view->viewport()->repaint();
    CClef* staff = doc->GetCurrentStave();
    staff->m_cursor = CPoint(x, y);
    view->PlaceCaret();
}

// Where two saves first differ, for a readable failure; -1 when equal.
qsizetype FirstDifference(const QByteArray& a, const QByteArray& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (a.at(i) != b.at(i)) return i;
    return a.size() == b.size() ? -1 : n;
}

} // namespace

TEST(KeyEntry, FrenchTablatureTwoBarsOnASixCourseLute)
{
    Session s(Staff::kFrench);
    ASSERT_TRUE(s.view->GetCurrentStave()->IsTablature());
    TypeTwoBars(s, "acdbaecd");
    EXPECT_EQ(s.SaveAndReadBack(), "0a2c/3 2d/4 1b/4 r4 | 1a2c/3 1d/3 |");
}

TEST(KeyEntry, ItalianTablatureDigitsCountTheCoursesFromBelow)
{
    // The same fingers as in French: the top line is the sixth course.
    Session s(Staff::kItalian);
    TypeTwoBars(s, "02310423");
    EXPECT_EQ(s.SaveAndReadBack(), "3c5a/3 3d/4 4b/4 r4 | 3c4a/3 4d/3 |");
}

TEST(KeyEntry, NotationByPitchWithTheTopLetterRowAndShiftZero)
{
    Session s(Staff::kNotation);
    ASSERT_FALSE(s.view->GetCurrentStave()->IsTablature());
    ASSERT_TRUE(s.view->IsAutoAdvance());
    // Bar 1: a minim ('e') and, two lines higher in the same chord, the note
    // of the line (Shift+0, which keeps the value); two quavers ('t') a line
    // apart and a quaver rest ('p').
    s.Keys("Down Down Down Down e Left Up Up Shift+0 Right t Up t p Bar Right");
    // Bar 2: a crotchet typed a line too low, moved up with Ctrl+Up, then a
    // wrong note taken back with Backspace and typed again a line higher.
    s.Keys("Down r Left Ctrl+Up Right r Left Backspace Up r Bar");
    // B, and the D two steps above it; D and E; then E and F.
    EXPECT_EQ(s.SaveAndReadBack(), "62+59/2 62/4 64/4 r4 | 64/3 65/3 |");
}

TEST(UndoRedo, EachOfTenEditsUndoesToTheSavedBytesAndRedoes)
{
    Session s(Staff::kFrench);
    EXPECT_FALSE(s.Enabled(cmd::kEditUndo));
    EXPECT_FALSE(s.Enabled(cmd::kEditRedo));
    // 0: a on course 0 and c on course 1; 1: d on course 1; a rest, a bar
    // line, b on course 0.
    s.Keys("a Left Down c Right d Right Rest Right Bar Right Up b");
    s.doc->m_undo.RemoveAll();
    // Each edit from the keyboard or a menu, with the cursor on a note of
    // the music typed above.
    struct Edit {
        const char* name;
        const char* keys;
        int x, y;
    };
    const Edit edits[] = {
        {"a letter", "e", 1, 2},
        {"Ctrl+Down", "Ctrl+Down", 0, 1},
        {"Backspace", "Backspace", 1, 2},
        {"'<' on a chord", "<", 0, 0},
        {"a dot", "cmd:32798", 0, 0},
        {"a half-step higher", "run:33120", 0, 0},
        {"a fingering", "cmd:32864", 0, 0},
        {"a rest", "Rest", 1, 0},
        {"a bar line", "Bar", 1, 0},
        {"Ctrl+Delete", "Ctrl+Delete", 1, 0},
        {"Insert", "Insert", 0, 0},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        s.doc->GetCurrentStave()->m_cursor = CPoint(e.x, e.y);
        s.view->PlaceCaret();
        const QByteArray before = s.Saved();
        s.Keys(e.keys);
        const QByteArray after = s.Saved();
        ASSERT_NE(after, before) << "the edit changed nothing";
        ASSERT_TRUE(s.Enabled(cmd::kEditUndo));
        EXPECT_FALSE(s.Enabled(cmd::kEditRedo));
        QTest::keyClick(s.view, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(FirstDifference(s.Saved(), before), -1);
        ASSERT_TRUE(s.Enabled(cmd::kEditRedo));
        QTest::keyClick(s.view, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(FirstDifference(s.Saved(), after), -1);
        EXPECT_FALSE(s.Enabled(cmd::kEditRedo));
    }
}

// The commands on the note under the caret and on the staff are edits of
// the table: the router takes their one undo step and sets the modified flag,
// and one with nothing to act on leaves neither.
TEST(UndoRedo, TheCaretNoteAndStaffCommandsAreOneUndoStepOfTheRouter)
{
    Session s(Staff::kFrench);
    const CommandTable& table = CommandTable::Builtin();
    struct Row {
        int id;
        const char* voice;
        bool changes;   // the saved bytes differ afterwards
        bool needsNote; // nothing to act on without a note at the caret
    };
    const Row rows[] = {
        {cmd::kRaiseNote, "0a/3 1b/4", true, true},
        {cmd::kLowerNote, "0b/3 1b/4", true, true},
        {cmd::kReverseStem, "0a/3", true, true},
        {cmd::kHideAlteration, "0a/3", true, true},
        {cmd::kExtendNoteDuration, "0a/3", true, true},
        {cmd::kDecreaseNoteDuration, "0a/3", true, true},
        {cmd::kExtendNoteDurationByHalf, "0a/3", true, true},
        {cmd::kSwitchAlteration, "0a/3", true, true},
        {cmd::kShowStringNumber, "0a/3", true, true},
        {cmd::kHarmonicNote, "0a/3", true, true},
        {cmd::kOctavedNote, "0a/3", true, true},
        {cmd::kOctavaNote, "0a/3", true, true},
        {cmd::kSmallNote, "0a/3", true, true},
        {cmd::kShowRest, "0a/3", true, true},
        {cmd::kDoubleVoicing, "0a/3", true, true},
        {cmd::kOffsetNotesInChord, "0a/3", true, true},
        {cmd::kTiedNoteAbove, "0a/3 0a/3", true, true},
        {cmd::kSlurAbove, "0a/3 1b/3", true, true},
        {cmd::kPullOff, "0a/3 1b/3", true, true},
        {cmd::kMelodyNote, "0a/3", true, true},
        {cmd::kOffsetNoteLeft, "0a/3", true, true},
        {cmd::kSquareBrackets, "0a/3", true, true},
        {cmd::kAddSpacingBelowStaff, "0a/3", true, false},
        {cmd::kCloseSpacingBelowStaff, "0a/3", true, false},
        {cmd::kRemoveBeamFormatting, "0a/4 1b/4 2c/4", false, false},
        {cmd::kRecalculateNotation, "0a/3", false, false},
        {cmd::kFormatFlagBeams, "0a/4 1b/4 2c/4", false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        const CommandInfo* info = table.Find(r.id);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->edit, CommandEdit::kEdit) << "the router takes its undo step";
        s.StageAlone(r.voice, 0, 0);
        s.doc->m_undo.RemoveAll();
        const QByteArray before = s.Saved();
        ASSERT_FALSE(s.doc->IsModified());
        s.Command(r.id);
        EXPECT_EQ(s.doc->m_undo.GetSize(), 1) << "one undo step";
        EXPECT_TRUE(s.doc->IsModified());
        if (r.changes) EXPECT_NE(FirstDifference(s.Saved(), before), -1) << "the command changed nothing";
        QTest::keyClick(s.view, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(FirstDifference(s.Saved(), before), -1);
        if (!r.needsNote) continue;
        // The caret on a course without a note: a beep, no step, no change.
        s.StageAlone(r.voice, 0, 1);
        s.doc->m_undo.RemoveAll();
        s.doc->m_redo.RemoveAll();
        const QByteArray empty = s.Saved();
        EXPECT_FALSE(s.Enabled(r.id));
        EXPECT_TRUE(s.app.Router().Execute(r.id));
        EXPECT_FALSE(s.doc->CanUndo());
        EXPECT_FALSE(s.doc->IsModified());
        EXPECT_EQ(FirstDifference(s.Saved(), empty), -1);
    }
    // Shifting the first system's music to the system before it: nothing.
    s.StageAlone("0a/3", 0, 0);
    s.doc->m_undo.RemoveAll();
    s.Saved();
    EXPECT_TRUE(s.app.Router().Execute(cmd::kShiftStaffDataUp));
    EXPECT_FALSE(s.doc->CanUndo());
    EXPECT_FALSE(s.doc->IsModified());
}

// A passage typed step by step, each step one edit: undoing it one step at
// a time gives back the bytes saved before each step, and redoing it those
// saved after. Typing reads no snapshot back: they wait as stored bytes.
TEST(UndoRedo, ATypedPassageUndoesAndRedoesThroughEverySavedState)
{
    Session s(Staff::kFrench);
    s.Command(cmd::kCursorAutoAdvance); // the cursor stays until moved
    s.doc->m_undo.RemoveAll();
    const char* const steps[] = {
        "a",
        "Down Down c",
        "Right d",
        "<",
        "Right Rest",
        "Right Bar",
        "Right Up b",
        "e",
        "Left Left Left Left cmd:32798",
        "Right Down Backspace",
        "Right Insert",
        "Ctrl+Delete",
    };
    std::vector<QByteArray> saved{s.Saved()};
    for (const char* keys : steps) {
        SCOPED_TRACE(keys);
        const int depth = s.doc->m_undo.GetSize();
        s.Keys(keys);
        saved.push_back(s.Saved());
        ASSERT_NE(saved.back(), saved[saved.size() - 2]) << "the step changed nothing";
        ASSERT_EQ(s.doc->m_undo.GetSize(), depth + 1) << "one undo step";
    }
    for (int i = 0; i < s.doc->m_undo.GetSize(); ++i) EXPECT_FALSE(s.doc->m_undo.SnapshotAt(i)->IsReadBack()) << i;
    for (size_t i = std::size(steps); i-- > 0;) {
        ASSERT_TRUE(s.Enabled(cmd::kEditUndo)) << i;
        QTest::keyClick(s.view, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(FirstDifference(s.Saved(), saved[i]), -1) << "undoing " << steps[i];
    }
    EXPECT_FALSE(s.Enabled(cmd::kEditUndo));
    for (size_t i = 0; i < std::size(steps); ++i) {
        ASSERT_TRUE(s.Enabled(cmd::kEditRedo)) << i;
        QTest::keyClick(s.view, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(FirstDifference(s.Saved(), saved[i + 1]), -1) << "redoing " << steps[i];
    }
    EXPECT_FALSE(s.Enabled(cmd::kEditRedo));
}

TEST(UndoRedo, TheOptionsUndoDepthIsKept)
{
    Session s(Staff::kFrench, 3);
    EXPECT_EQ(s.doc->m_undo.m_capacity, 3);
    const QByteArray start = s.Saved();
    s.Keys("a b c"); // the cursor moves on by itself
    s.Keys("d e");
    // Five edits, three kept: undoing all of them leaves the first two.
    for (int i = 0; i < 3; ++i) s.Command(cmd::kEditUndo);
    EXPECT_FALSE(s.Enabled(cmd::kEditUndo));
    EXPECT_NE(s.Saved(), start);
    EXPECT_EQ(s.Session::Describe(*s.doc), "0a/3 0b/3");
    // The redo stack holds half the depth.
    EXPECT_EQ(s.doc->m_redo.GetSize(), 1);
    s.Command(cmd::kEditRedo);
    EXPECT_EQ(s.Session::Describe(*s.doc), "0a/3 0b/3 0c/3");
    EXPECT_FALSE(s.Enabled(cmd::kEditRedo));
}

// Every key and character the view takes, and the commands of its key and
// note-formatting handlers: the staff, the music and cursor before, and what
// the model and the view hold after.
TEST(KeyEntry, EveryKeyAndCommandOnEachKindOfStaff)
{
    struct Row {
        const char* keys;
        Staff staff;
        const char* before;
        int x, y;
        const char* after;
    };
    const Row rows[] = {
        // Zoom from the keypad.
        {"Keypad+", Staff::kFrench, "0a/3", 0, 0, "0a/3 @0,0 v3 z110"},
        {"Keypad-", Staff::kFrench, "0a/3", 0, 0, "0a/3 @0,0 v3 z90"},
        // Ctrl+digits type 'l'..'u'; Shift+0 puts the cursor line's note into the chord.
        {"Ctrl+3", Staff::kFrench, "", 0, 0, "0o/3 @1,0 v3 z100"},
        {"Shift+0", Staff::kNotation, "59/2", 0, 2, "62+59/2 @0,2 v2 z100"},
        {"Shift+0", Staff::kNotation, "59/2", 0, 4, "59/2 @0,4 v2 z100"},
        // '\' on a bar line that repeats the bar splits it into its bars.
        {"Backslash", Staff::kFrench, "B", 0, 0, "r3 r3 r3 r3 @0,0 v3 z100"},
        {"Backslash", Staff::kFrench, "0a/3", 0, 0, "0a/3 @0,0 v3 z100"},
        // Deleting and inserting.
        {"Backspace", Staff::kFrench, "0a2c/3", 0, 2, "0a/3 @0,2 v3 z100"},
        {"Delete", Staff::kFrench, "0a2c/3", 0, 0, "2c/3 @0,0 v3 z100"},
        {"Ctrl+Backspace", Staff::kFrench, "0a/3 1b/4", 0, 0, "1b/4 @0,0 v4 z100"},
        {"Ctrl+Delete", Staff::kFrench, "0a/3 1b/4", 0, 0, "1b/4 @0,0 v4 z100"},
        {"Insert", Staff::kFrench, "0a/3", 0, 0, "r0 bar1 0a/3 @0,0 v0 z100"},
        {"Backspace", Staff::kNotation, "62+59/2", 0, 4, "62/2 @0,4 v2 z100"},
        // Ctrl+Up and Down move the note with the cursor; Up and Down the cursor.
        {"Ctrl+Up", Staff::kFrench, "2c/3", 0, 2, "1c/3 @0,1 v3 z100"},
        {"Ctrl+Down", Staff::kFrench, "1c/3", 0, 1, "2c/3 @0,2 v3 z100"},
        {"Ctrl+Up", Staff::kItalian, "3c/3", 0, 2, "4c/3 @0,1 v3 z100"},
        {"Ctrl+Up", Staff::kNotation, "59/3", 0, 4, "60/3 @0,3 v3 z100"},
        {"Up", Staff::kFrench, "0a/3", 0, 2, "0a/3 @0,1 v3 z100"},
        {"Down", Staff::kFrench, "0a/3", 0, 2, "0a/3 @0,3 v3 z100"},
        // Space and Left pass over bar lines; Right, Home, End and Tab.
        {"Space", Staff::kFrench, "0a/3 | 1b/4", 0, 0, "0a/3 | 1b/4 @2,0 v4 z100"},
        {"Right", Staff::kFrench, "0a/3 | 1b/4", 0, 0, "0a/3 | 1b/4 @1,0 v3 z100"},
        {"Left", Staff::kFrench, "0a/3 | 1b/4", 2, 0, "0a/3 | 1b/4 @0,0 v3 z100"},
        {"Home", Staff::kFrench, "0a/3 | 1b/4", 2, 0, "0a/3 | 1b/4 @0,0 v3 z100"},
        {"End", Staff::kFrench, "0a/3 | 1b/4", 0, 0, "0a/3 | 1b/4 @4,0 v3 z100"},
        {"Tab", Staff::kFrench, "0a/3 | 1b/4 |", 0, 0, "0a/3 | 1b/4 | @2,0 v4 z100"},
        // Characters on tablature: fret letters and digits, '<' and '>'.
        {"a", Staff::kFrench, "", 0, 0, "0a/3 @1,0 v3 z100"},
        {"3", Staff::kFrench, "", 0, 0, "0d/3 @1,0 v3 z100"},
        {"3", Staff::kItalian, "", 0, 0, "5d/3 @1,0 v3 z100"},
        {"<", Staff::kFrench, "0a/3", 0, 0, "0a/2 @0,0 v2 z100"},
        {">", Staff::kFrench, "0a/3", 0, 0, "0a/4 @0,0 v4 z100"},
        {"cmd:32801 <", Staff::kFrench, "0a/4", 0, 0, "0a/0 @0,0 v0 z100"},
        {"A", Staff::kFrench, "0a/3", 1, 0, "0a/3 @1,0 v3 z100"},
        // Characters on notation: the top letter row, 'p', and the signs '0'..'4'.
        {"q", Staff::kNotation, "", 0, 4, "59/0 @1,4 v0 z100"},
        {"i", Staff::kNotation, "", 0, 4, "59/7 @1,4 v7 z100"},
        {"p", Staff::kNotation, "", 0, 4, "r3 @1,4 v3 z100"},
        {"0", Staff::kNotation, "59/3", 0, 4, "59*/3 @0,4 v3 z100"},
        {"4", Staff::kNotation, "59/3", 0, 4, "59*/3 @0,4 v3 z100"},
        // Overwrite mode replaces the chord's notes; without auto-advance the cursor stays.
        {"cmd:32789 a", Staff::kFrench, "1b2c/3", 0, 0, "0a/3 @1,0 v3 z100"},
        {"cmd:32792 a", Staff::kFrench, "1b/3", 0, 0, "0a1b/3 @0,0 v3 z100"},
        // The key commands.
        {"cmd:32784", Staff::kFrench, "0a/3", 0, 0, "0a/3 @0,0 v3 z100"},
        {"cmd:32785", Staff::kFrench, "0a/3 1b/4", 0, 0, "1b/4 @0,0 v4 z100"},
        {"cmd:32786", Staff::kFrench, "0a/3", 0, 0, "r0 bar1 0a/3 @0,0 v0 z100"},
        {"cmd:32794", Staff::kFrench, "0a/3 | 1b/4", 0, 0, "0a/3 | 1b/4 @1,0 v3 z100"},
        {"cmd:32795", Staff::kFrench, "0a/3 | 1b/4", 2, 0, "0a/3 | 1b/4 @0,0 v3 z100"},
        {"cmd:32796", Staff::kFrench, "0a/3", 0, 0, "0a/2 @0,0 v2 z100"},
        {"cmd:32797", Staff::kFrench, "0a/3 1b/3", 0, 0, "0a/4 1b/3 @1,0 v3 z100"},
        // The end of the section: after the last chord of the last (empty) system.
        {"cmd:32765", Staff::kFrench, "0a/3 1b/3", 0, 0, "0a/3 1b/3 @1,0 v3 z100"},
        // The note-formatting commands change the note under the caret.
        {"cmd:33120", Staff::kFrench, "0a/3", 0, 0, "0b/3 @0,0 v3 z100"},
        {"cmd:33121", Staff::kFrench, "0b/3", 0, 0, "0a/3 @0,0 v3 z100"},
        {"cmd:33124", Staff::kFrench, "0a/3", 0, 0, "0ao128/3 @0,0 v3 z100"},
        {"cmd:33125", Staff::kFrench, "0a/3", 0, 0, "0ax32/3 @0,0 v3 z100"},
        {"cmd:33126", Staff::kFrench, "0a/3", 0, 0, "0ao1/3 @0,0 v3 z100"},
        {"cmd:33127", Staff::kFrench, "0a/3", 0, 0, "0ao9/3 @0,0 v3 z100"},
        {"cmd:33126", Staff::kFrench, "0a/0", 0, 0, "0a/0 @0,0 v0 z100"},
        {"cmd:33133", Staff::kFrench, "0a/3", 0, 0, "0ax2/3 @0,0 v3 z100"},
        {"cmd:33141", Staff::kFrench, "0a/3", 0, 0, "0ao32/3 @0,0 v3 z100"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.keys) + " on " + r.before);
        Session s(r.staff);
        s.Stage(r.before, r.x, r.y);
        s.Keys(r.keys);
        EXPECT_EQ(s.State(), r.after);
    }
}

// A screen reader finds every command of the keyboard entry in the menus by
// its caption, and the editing view by its name.
TEST(KeyEntry, CommandsAreInTheMenusByTheirCaptions)
{
    Session s(Staff::kFrench);
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(s.app.MainFrame()->menuBar());
    ASSERT_NE(bar, nullptr);
    std::map<QString, QString> items; // caption -> menu
    for (int i = 0; i < bar->childCount(); ++i) {
        QAccessibleInterface* title = bar->child(i);
        QAccessibleInterface* menu = title && title->childCount() > 0 ? title->child(0) : nullptr;
        for (int k = 0; menu && k < menu->childCount(); ++k)
            if (QAccessibleInterface* item = menu->child(k))
                items[item->text(QAccessible::Name)] = title->text(QAccessible::Name);
    }
    const CommandTable& table = CommandTable::Builtin();
    std::vector<int> ids = {cmd::kEditUndo,     cmd::kEditRedo,         cmd::kCopySection,
                            cmd::kPasteSection, cmd::kPasteAllSections, cmd::kRest};
    for (int id = 32762; id <= 32771; ++id) ids.push_back(id);
    for (int id = 32784; id <= 32798; ++id) ids.push_back(id);
    for (int id = 33120; id <= 33142; ++id) ids.push_back(id);
    for (int id : ids) {
        const CommandInfo* info = table.Find(id);
        if (id == 32788 || id == 33140) continue; // the same as 32787; nothing
        ASSERT_NE(info, nullptr) << id;
        EXPECT_FALSE(info->status.empty()) << id;
        const QString caption = QString::fromStdString(info->text).remove('&');
        EXPECT_TRUE(items.count(caption)) << id << " " << caption.toStdString();
    }
    EXPECT_EQ(items["Undo"], "Edit");
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(s.view);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->text(QAccessible::Name), "Score");
}

// --- The editing commands over the caret and the selection ------------------

namespace {

// The music as Describe gives it, the cursor, then what Describe leaves out:
// the low bytes of the rhythm words ("w"), the marking word of each chord's first note where
// set ("l"), the event types of the cursor chord ("e") and the systems ("s").
std::string EditState(Session& s)
{
    std::ostringstream o;
    const CClef* staff = s.doc->GetCurrentStave();
    o << Session::Describe(*s.doc) << " @" << staff->m_cursor.x << "," << staff->m_cursor.y << " w";
    const nChordArray& voice = s.doc->GetCurrentSection()->GetAt(0)->GetAt(0)->m_voice1;
    for (const nChord* c : voice)
        if (c && c->IsOrdinary()) o << std::hex << ":" << (c->rhythm & 0xFF) << std::dec;
    o << " l";
    for (const nChord* c : voice)
        if (c && !c->notes.IsEmpty() && c->notes[0]->links) o << std::hex << ":" << c->notes[0]->links << std::dec;
    o << " e";
    if (const nChord* c = s.doc->GetCurrentChord())
        for (const CMetaEvent* e : c->events) o << ":" << static_cast<int>(e->type);
    o << " s" << s.doc->GetCurrentSection()->GetSize();
    return o.str();
}

} // namespace

// Every editing command through the command layer: the model afterwards,
// the update handler's state, and Undo giving back the saved bytes.
TEST(EditCommands, EachCommandOnTheCaretOrTheSelection)
{
    struct Row {
        const char* steps;
        Staff staff;
        const char* before;
        int x, y;
        const char* after;
        int checked; // the last command's check mark afterwards; -1 none
    };
    const Row rows[] = {
        // The chord clipboard; the selection takes both chords it spans.
        {"sel:1-2 run:57634 run:57637", Staff::kFrench, "0a/3 1b/4 2c/5", 0, 0,
         "1b/4 2c/5 0a/3 1b/4 2c/5 @0,0 w:4:5:3:4:5 l e s1", -1},
        {"sel:0-1 run:57635", Staff::kFrench, "0a/3 1b/4 2c/5", 0, 0, "2c/5 @0,0 w:5 l e s1", -1},
        // Flag values and groups of the selection.
        {"sel:0-1 run:32962", Staff::kFrench, "0a/3 1b/4 2c/5", 0, 0, "0a/2 1b/3 2c/5 @0,0 w:2:3:5 l e s1", -1},
        {"sel:0-1 run:32961", Staff::kFrench, "0a/3 1b/4 2c/5", 0, 0, "0a/4 1b/5 2c/5 @0,0 w:4:5:5 l e s1", -1},
        {"sel:0-1 run:33992", Staff::kFrench, "0a/3 1b/4 2c/5", 0, 0, "0a/3 1b/4 2c/5 @0,0 w:13:14:5 l e s1", -1},
        // Signs: a fingering, and an ornament that the update handler checks.
        {"run:32870", Staff::kFrench, "0a/3", 0, 0, "0a*/3 @0,0 w:3 l e s1", -1},
        {"run:32901", Staff::kFrench, "0a/3", 0, 0, "0a*/3 @0,0 w:3 l e s1", 1},
        // Links of the note under the caret.
        {"run:33122", Staff::kFrench, "0a/3", 0, 0, "0a/3 @0,0 w:3 l:800 e s1", 1},
        {"run:33122 run:33122", Staff::kFrench, "0a/3", 0, 0, "0a/3 @0,0 w:3 l e s1", 0},
        {"run:33123", Staff::kNotation, "59/3", 0, 4, "59/3 @0,4 w:3 l:880 e s1", 1},
        {"run:32844", Staff::kFrench, "0a/3", 0, 0, "0a/3 @0,0 w:3 l:140 e s1", -1},
        {"run:32835 run:32838", Staff::kFrench, "0a/3", 0, 0, "0a/3 @0,0 w:3 l:8 e s1", -1},
        {"run:32835 run:32837", Staff::kFrench, "0a/3", 0, 0, "0a/3 @0,0 w:3 l:48 e s1", -1},
        {"run:32835 run:32836 run:32841", Staff::kFrench, "0a/3", 0, 0, "0a/3 @0,0 w:3 l:80 e s1", -1},
        {"run:32850 run:32860", Staff::kFrench, "0a/3", 0, 0, "0a/3 @0,0 w:3 l:9000 e s1", -1},
        {"run:32845 run:32857", Staff::kFrench, "0a/3", 0, 0, "0a/3 @0,0 w:3 l:940 e s1", -1},
        // Chord events toggled on the cursor chord.
        {"run:33365", Staff::kFrench, "0a/3", 0, 0, "0a/3 @0,0 w:3 l e:18 s1", -1},
        {"run:33369 run:33369", Staff::kFrench, "0a/3", 0, 0, "0a/3 @0,0 w:3 l e s1", -1},
        // Systems and bars.
        {"run:32946", Staff::kFrench, "0a/3", 0, 0, "0a/3 @0,0 w:3 l e s2", -1},
        // Before the current system: the new one is current.
        {"run:33000", Staff::kFrench, "0a/3", 0, 0, " @0,0 w l e s2", -1},
        {"run:32946 cmd:32791 run:32968", Staff::kFrench, "0a/3", 0, 0, "0a/3 @0,0 w:3 l e s1", -1},
        {"run:33006", Staff::kFrench, "0a/3 | 1b/4 |", 0, 0, "0a/3 | @0,0 w:3 l e s2", -1},
        {"run:33293", Staff::kFrench, "0a/3 1b/4", 0, 0, " @0,0 w l e s1", -1},
        // View states.
        {"run:33287", Staff::kFrench, "0a/3", 0, 0, "0a/3 @0,0 w:3 l e s1", 1},
        {"run:32939", Staff::kFrench, "0a/3", 0, 0, "0a/3 @0,0 w:3 l e s1", 1},
        {"run:32939 run:32940", Staff::kFrench, "0a/3", 0, 0, "0a/3 @0,0 w:3 l e s1", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.steps) + " on " + r.before);
        Session s(r.staff);
        s.StageAlone(r.before, r.x, r.y);
        const QByteArray saved = s.Saved();
        const std::string before = EditState(s);
        const int undoDepth = s.doc->m_undo.GetSize();
        s.Keys(r.steps);
        EXPECT_EQ(EditState(s), r.after);
        const QString last = QString(r.steps).section(' ', -1).mid(4);
        if (r.checked >= 0) {
            s.app.Router().UpdateActions();
            EXPECT_EQ(s.app.Router().Action(last.toInt())->isChecked(), r.checked == 1);
        }
        if (EditState(s) != before) {
            EXPECT_GT(s.doc->m_undo.GetSize(), undoDepth) << "the change is undoable";
            while (s.doc->m_undo.GetSize() > undoDepth) s.Command(cmd::kEditUndo);
            EXPECT_EQ(s.Saved(), saved) << "undo gives the saved bytes back";
        }
    }
}

// Each ornament sign command on the note at the caret: the ornament code it
// stores, its check mark on and off again, and Undo giving the saved bytes back.
TEST(EditCommands, EachOrnamentCommandStoresItsCodeAndIsCheckedByIt)
{
    const int codes[] = {1,  65, 5,  69, 36, 100, 6,  70, 2,  66, 7,  71, 38, 102, 4,  68,
                         33, 97, 34, 98, 22, 17,  18, 23, 24, 27, 87, 88, 81, 28,  92, 91};
    Session s(Staff::kFrench);
    s.StageAlone("0a/3", 0, 0);
    const QByteArray saved = s.Saved();
    const int savedDepth = s.doc->m_undo.GetSize();
    for (int i = 0; i < static_cast<int>(std::size(codes)); ++i) {
        const int id = 32887 + i;
        SCOPED_TRACE(id);
        s.Command(id);
        EXPECT_EQ(s.doc->GetCurrentChord()->notes[0]->ornament, codes[i]);
        s.app.Router().UpdateActions();
        EXPECT_TRUE(s.app.Router().Action(id)->isChecked());
        // Only the one sign is checked.
        EXPECT_FALSE(s.app.Router().Action(i ? id - 1 : id + 1)->isChecked());
        s.Command(id);
        EXPECT_EQ(s.doc->GetCurrentChord()->notes[0]->ornament, 0) << "the same command takes the sign off";
        s.app.Router().UpdateActions();
        EXPECT_FALSE(s.app.Router().Action(id)->isChecked());
        EXPECT_EQ(s.doc->m_undo.GetSize(), savedDepth + 2) << "each is one undo step";
        while (s.doc->m_undo.GetSize() > savedDepth) s.Command(cmd::kEditUndo);
        EXPECT_EQ(s.Saved(), saved) << "undo gives the saved bytes back";
    }
}

// What the update handlers refuse: each command disabled where it cannot act.
TEST(EditCommands, CommandsAreDisabledWhereTheyCannotAct)
{
    struct Row {
        int id;
        Staff staff;
        const char* before;
        int x;
    };
    const Row rows[] = {
        {cmd::kPaste, Staff::kFrench, "0a/3", 0},          // nothing copied yet
        {cmd::kCut, Staff::kFrench, "0a/3 1b/4", 0},       // no selection
        {cmd::kFirstBourdon, Staff::kNotation, "59/3", 0}, // bourdons are tablature's
        {cmd::kFirstPedal, Staff::kFrench, "0a/3", 0},     // the lute's pedals retune nothing
        {cmd::kTiedNote, Staff::kFrench, "0a/3", 1},       // no note under the caret
        {cmd::kPullOff, Staff::kFrench, "0a/3", 1},
        {cmd::kFermata, Staff::kFrench, "0a/3", 1}, // no chord at the cursor
        {cmd::kToggleActiveVoice, Staff::kFrench, "0a/3", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        Session s(r.staff);
        if (nChordArray* buffer = CPellarkView::GetChordBuffer()) buffer->RemoveAll();
        s.Stage(r.before, r.x, 0);
        EXPECT_FALSE(s.Enabled(r.id));
    }
}

// Chords copied paste into another document, and stay in the buffer after
// the first document is closed.
TEST(EditCommands, ChordsCopiedPasteIntoAnotherDocumentAfterTheFirstCloses)
{
    Session s(Staff::kFrench);
    s.Stage("0a/3 1b/4 2c/5", 0, 0);
    s.Keys("sel:0-1 run:57634");
    ASSERT_NE(CPellarkView::GetChordBuffer(), nullptr);
    EXPECT_EQ(CPellarkView::GetChordBuffer()->GetSize(), 2);
    s.doc->SetModifiedFlag(false);
    s.Command(cmd::kFileClose);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(s.app.Documents().empty());
    window::FinishNextWizard();
    ASSERT_TRUE(s.app.Router().Execute(cmd::kFileNew));
    s.doc = s.app.Documents().at(0);
    s.view = s.app.MainFrame()->ActiveView();
    s.Stage("3d/2", 0, 0);
    s.Command(cmd::kPaste);
    EXPECT_EQ(Session::Describe(*s.doc), "0a/3 1b/4 3d/2");
    // Cut, and pasted again where it was: the voice as it was.
    s.Keys("sel:0-1 run:57635");
    EXPECT_EQ(Session::Describe(*s.doc), "3d/2");
    s.Command(cmd::kPaste);
    EXPECT_EQ(Session::Describe(*s.doc), "0a/3 1b/4 3d/2");
}

// Ctrl+V pressed at once after Ctrl+C, before the window had an idle turn to
// enable Paste, still pastes.
TEST(EditCommands, PasteByItsKeyRightAfterCopyByItsKey)
{
    Session s(Staff::kFrench);
    if (nChordArray* buffer = CPellarkView::GetChordBuffer()) buffer->RemoveAll();
    s.Stage("0a/3 1b/4 2c/5", 0, 0);
    s.Keys("sel:0-1");
    ASSERT_FALSE(s.Enabled(cmd::kPaste));
    s.Press(Qt::Key_C, Qt::ControlModifier);
    s.Press(Qt::Key_V, Qt::ControlModifier);
    ASSERT_NE(CPellarkView::GetChordBuffer(), nullptr);
    EXPECT_EQ(CPellarkView::GetChordBuffer()->GetSize(), 2);
    EXPECT_NE(Session::Describe(*s.doc), "0a/3 1b/4 2c/5");
}

// Linear mode: the section as one system and back, the saved file unchanged,
// and every system drawn without a failure on the way.
TEST(EditCommands, LinearModeShowsTheSectionAsOneSystemAndGivesItsSystemsBack)
{
    const int failures = DrawingFailureCount();
    Session s(Staff::kFrench);
    CSystemArray* section = s.doc->GetCurrentSection();
    // Forty bars over eight systems.
    while (section->GetSize() < 8) section->AddSystem(0);
    for (CStaveArray* system : *section) {
        nChordArray& voice = system->GetAt(0)->m_voice1;
        for (int bar = 0; bar < 5; ++bar) {
            auto* c = new nChord;
            c->rhythm = 1;
            c->notes.SetNote(67, 0, 39, true);
            voice.Add(c);
            auto* line = new nChord;
            line->flags = nChord::kPlainBar;
            voice.Add(line);
        }
    }
    section->Update(true);
    // Saved and opened, as the user's file is.
    const QString file = s.dir.path() + "/forty.plk";
    ASSERT_TRUE(s.doc->OnSaveDocument(file.toStdString()));
    s.Command(cmd::kFileClose);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    s.doc = s.app.OpenDocumentFile(file);
    ASSERT_NE(s.doc, nullptr);
    s.view = s.app.MainFrame()->ActiveView();
    const QByteArray saved = s.Saved();
    EXPECT_FALSE(s.view->IsLinearMode());
    s.Command(cmd::kLinearMode);
    EXPECT_TRUE(s.view->IsLinearMode());
    s.view->viewport()->repaint();
    s.app.Router().UpdateActions();
    EXPECT_TRUE(s.app.Router().Action(cmd::kLinearMode)->isChecked());
    int withMusic = 0;
    for (const CStaveArray* system : *s.doc->GetCurrentSection())
        if (!system->GetAt(0)->m_voice1.IsEmpty()) ++withMusic;
    EXPECT_EQ(withMusic, 1);
    EXPECT_GE(s.doc->GetCurrentSection()->GetAt(0)->GetAt(0)->m_voice1.GetSize(), 80) << "every bar in it";
    // The line is as long as its music: every chord keeps the width of a
    // column, and the scroll width reaches the last one.
    const int scrollWidth = s.view->ComputeScrollSizes().cx;
    const StaffLayout* laid = s.view->CurrentStaffLayout();
    ASSERT_NE(laid, nullptr);
    const int chords = s.doc->GetCurrentSection()->GetAt(0)->GetAt(0)->m_voice1.GetSize();
    const int column = laid->CellX(1, 0) - laid->CellX(0, 0);
    const CPageDlg& page = s.doc->m_settings.m_pageSettings;
    EXPECT_GE(column, MulDiv(MulDiv(page.m_columnWidth, s.view->logicalDpiX(), 254), page.m_zoom, 100) / 2);
    EXPECT_LE(laid->CellX(chords - 1, 0), laid->rect.right) << "the last chord on the staff";
    EXPECT_LE(laid->rect.right, scrollWidth + s.view->Sheet().sheetOffset.x) << "and the staff within the scroll width";
    EXPECT_GT(scrollWidth, 5 * s.view->viewport()->width()) << "one line of forty bars";
    s.Command(cmd::kLinearMode);
    EXPECT_FALSE(s.view->IsLinearMode());
    EXPECT_LT(s.view->ComputeScrollSizes().cx, scrollWidth / 4) << "the paper's width again";
    EXPECT_EQ(s.doc->GetCurrentSection()->GetSize(), 8);
    EXPECT_EQ(s.Saved(), saved);
    s.view->viewport()->repaint();
    EXPECT_EQ(DrawingFailureCount(), failures) << "a window or a system drawn before it had a page";
}

// An instrument copied with its music: pasted as a new instrument, and
// pasted at the cursor once (the copy is then used up).
TEST(EditCommands, AnInstrumentCopiedWithItsMusicPastesAsNewAndAtTheCursorOnce)
{
    Session s(Staff::kFrench);
    s.StageAlone("0a/3 1b/4 |", 0, 0);
    CSystemArray* section = s.doc->GetCurrentSection();
    EXPECT_FALSE(s.Enabled(cmd::kPasteInstrumentAsNew));
    s.Command(cmd::kCopyInstrument);
    s.Command(cmd::kPasteInstrumentAsNew);
    section = s.doc->GetCurrentSection();
    ASSERT_EQ(section->m_definitions.GetSize(), 2);
    const auto music = [&](int part) {
        std::string out;
        for (const CStaveArray* system : *s.doc->GetCurrentSection())
            for (const nChord* c : system->GetAt(part)->m_voice1)
                if (c && c->IsOrdinary())
                    out += std::to_string(c->notes.GetSize()) + "/" + std::to_string(c->rhythm & 7) + " ";
        return out;
    };
    EXPECT_EQ(music(1), music(0));
    EXPECT_EQ(music(1), "1/3 1/4 ");
    s.Command(cmd::kPasteInstrumentAtCursor);
    section = s.doc->GetCurrentSection();
    EXPECT_EQ(music(0), "1/3 1/4 1/3 1/4 ");
    EXPECT_FALSE(s.Enabled(cmd::kPasteInstrumentAtCursor));
    s.Command(cmd::kEditUndo);
    EXPECT_EQ(music(0), "1/3 1/4 ");
}

// --- The palettes and the keyboard console -------------------------------------

namespace {

CSplitPalettePane& PalettesOf(Session& s)
{
    return *s.app.MainFrame()->Palettes();
}

// Shows a palette as the user does: a click on its selector button.
CToolsPalette* ClickSelector(Session& s, int paletteId)
{
    CPalettePane* pane = PalettesOf(s).PaneOf(paletteId);
    if (!pane) return nullptr;
    QWidget* button = pane->Selector()->widgetForAction(s.app.Router().Action(paletteId));
    if (!button) return nullptr;
    QTest::mouseClick(button, Qt::LeftButton);
    return pane->Current();
}

QToolButton* ButtonOf(CToolsPalette& palette, int id)
{
    for (QToolButton* b : palette.Buttons())
        if (b->property("commandId").toInt() == id) return b;
    return nullptr;
}

// Whether an icon draws anything at its size.
bool DrawsInk(const QIcon& icon)
{
    const QImage image = icon.pixmap(24, 24).toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) return true;
    return false;
}

} // namespace

// Each palette's buttons in their order, each the command of its id, with
// the sign of the music font that the command table names for it.
TEST(Palettes, EveryPaletteShowsItsButtonsWithTheirCommandsAndSigns)
{
    struct Row {
        int palette;
        const char* entry;
        std::vector<int> ids;
        // Buttons whose sign is checked: index and SMuFL code point.
        std::vector<std::pair<int, char32_t>> signs;
    };
    std::vector<int> ornaments = {34074, 34157, 32924};
    for (int id = 32887; id <= 32918; ++id) ornaments.push_back(id);
    const Row rows[] = {
        {cmd::kPaletteFlags,
         "Flags",
         {33007, 32798, 32801, 32802, 32803, 32804, 32805, 32806, 32807, 32808, 33991, 33992, 33993, 33994, 33995,
          33996, 33997, 33998, 33999},
         {{0, 0xE4E5}, {5, 0xE1D5}, {11, 0xE883}}},
        {cmd::kPaletteBarLines,
         "Bar lines",
         {32809, 32810, 32811, 32812, 32818, 32813, 32814, 32819, 32815, 32816, 32817, 32820, 33201, 33240, 33506,
          34123, 34130},
         {{0, 0xE030}, {2, 0xE040}, {12, 0xE050}}},
        {cmd::kPaletteMetaevents,
         "Metaevents",
         {33295, 33365, 33366, 33369, 33368, 33367, 33340, 33341, 33342, 33344, 33345, 33346, 33347, 33350, 33351,
          33348, 33359},
         {{1, 0xE4C0}, {3, 0xE047}, {5, 0xE046}}},
        {cmd::kPaletteNotation,
         "Notation",
         {33133, 33132, 33134, 33130, 33131, 33122, 33123, 33124, 33141, 33120, 33121, 33125, 33129,
          33136, 33126, 33127, 33128, 33135, 33360, 33139, 33362, 33361, 33142, 33137, 34214},
         {{0, 0xE511}, {9, 0xE262}}},
        {cmd::kPaletteChords,
         "Chords",
         {33315, 33313, 33314, 33318, 33319, 33336, 33337, 33338, 33330, 33331,
          33355, 33354, 33334, 33335, 33332, 33333, 33328, 33329, 33326, 33327},
         {{1, 0xE846}, {4, 0xE4CE}}},
        {cmd::kPaletteDynamics,
         "Dynamics",
         {34180, 34181, 34182, 34183, 34184, 34185, 34186, 34187, 34188, 34189, 34190, 33401, 33353, 33343, 33352,
          33359},
         {{0, 0xE52A}, {2, 0xE520}, {11, 0xE53E}}},
        {cmd::kPalettePhrasing,
         "Phrasing",
         {32839, 32835, 32841, 32836, 32842, 32837, 32838, 32840, 32843, 32844, 32845, 32846, 32847, 32848,
          32849, 32834, 32856, 32852, 32853, 32854, 32855, 32860, 32859, 33134, 32850, 32851, 32858, 32857},
         {{13, 0xE5E3}, {20, 0xE4A2}, {26, 0xE000}}},
        {cmd::kPaletteFingerings,
         "Fingerings",
         {32870, 32871, 32872, 32873, 32874, 32875, 32876, 32877, 32878, 32881, 32882, 32883, 32884, 32868, 32863,
          32864, 32865, 32866, 32867, 32919, 32869, 32922, 32923, 32879, 32880, 32886, 32885, 32920, 32921},
         {{1, 0xEBAE}, {15, 0xED11}, {27, 0xE610}}},
        {cmd::kPaletteOrnaments, "Ornaments", ornaments, {{1, 0xE560}, {2, 0xE567}}},
        {cmd::kPaletteDiapasons,
         "Diapasons",
         {32930, 32931, 32932, 32933, 32934, 32935, 32936, 32937, 32939, 32940, 32938},
         {{0, 0xE834}}},
        {cmd::kPalettePedals,
         "Pedals",
         {33150, 33151, 33152, 33153, 33154, 33155, 33156, 33157, 33158, 33159, 33160},
         {{0, 0xE680}}},
        {cmd::kPaletteBrackets,
         "Brackets",
         {34202, 34196, 34197, 34198, 34201, 34199, 34200, 34203, 34204, 34205, 34206, 34207},
         {{1, 0xE002}, {5, 0xE000}}},
    };
    Session s(Staff::kFrench);
    const CommandTable& table = CommandTable::Builtin();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.entry);
        CToolsPalette* palette = ClickSelector(s, r.palette);
        ASSERT_NE(palette, nullptr);
        CPalettePane& pane = *PalettesOf(s).PaneOf(r.palette);
        EXPECT_EQ(palette->CommandId(), r.palette);
        EXPECT_TRUE(palette->isVisible());
        EXPECT_EQ(pane.DropDown()->currentText(), r.entry);
        s.app.Router().UpdateActions();
        for (QAction* a : pane.Selector()->actions())
            EXPECT_EQ(a->isChecked(), a == s.app.Router().Action(r.palette)) << a->text().toStdString();
        std::vector<int> shown;
        for (QToolButton* b : palette->Buttons()) {
            shown.push_back(b->property("commandId").toInt());
            EXPECT_EQ(b->defaultAction(), s.app.Router().Action(shown.back()));
            EXPECT_FALSE(b->accessibleName().isEmpty()) << shown.back();
            const CommandInfo* row = table.Find(shown.back());
            ASSERT_NE(row, nullptr) << shown.back();
            // Every button shows a picture: the sign the table names, which
            // the font draws, or a short label.
            EXPECT_TRUE(DrawsInk(b->icon())) << shown.back() << " " << row->icon;
        }
        EXPECT_EQ(shown, r.ids);
        for (const auto& [index, codepoint] : r.signs) {
            ASSERT_LT(index, static_cast<int>(palette->Buttons().size()));
            EXPECT_EQ(SmuflCodepoint(table.Find(r.ids[index])->icon), codepoint) << index;
        }
    }
}

// A palette button clicked runs its command on the chord at the caret, as
// the menu item does; Undo takes it back.
TEST(Palettes, AButtonRunsItsCommandOnTheCaretChord)
{
    struct Row {
        int palette, button;
        Staff staff;
        const char* before;
        int x, y;
        const char* after;
    };
    const Row rows[] = {
        {cmd::kPaletteFingerings, 32870, Staff::kFrench, "0a/3", 0, 0, "0a*/3 @0,0 w:3 l e s1"},
        {cmd::kPaletteOrnaments, 32901, Staff::kFrench, "0a/3", 0, 0, "0a*/3 @0,0 w:3 l e s1"},
        {cmd::kPaletteMetaevents, 33365, Staff::kFrench, "0a/3", 0, 0, "0a/3 @0,0 w:3 l e:18 s1"},
        {cmd::kPalettePhrasing, 32844, Staff::kFrench, "0a/3", 0, 0, "0a/3 @0,0 w:3 l:140 e s1"},
        {cmd::kPaletteNotation, 33122, Staff::kFrench, "0a/3", 0, 0, "0a/3 @0,0 w:3 l:800 e s1"},
        {cmd::kPaletteFlags, 32805, Staff::kFrench, "0a/3", 0, 0, "0a/4 @0,0 w:4 l e s1"},
        {cmd::kPaletteFlags, 33993, Staff::kFrench, "0a/3", 0, 0, "0a/3 @0,0 w:23 l e s1"},
        {cmd::kPaletteDynamics, 34185, Staff::kFrench, "0a/3", 0, 0, "0a/3 @0,0 w:3 l e:34 s1"},
        {cmd::kPaletteBrackets, 34199, Staff::kFrench, "0a/3", 0, 0, "0a/3 @0,0 w:3 l e:33 s1"},
        {cmd::kPaletteBarLines, 34130, Staff::kFrench, "0a/3", 0, 0, "s bar589 s 0a/3 @0,0 w:3 l e s1"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.button) + " on " + r.before);
        Session s(r.staff);
        s.StageAlone(r.before, r.x, r.y);
        const QByteArray saved = s.Saved();
        CToolsPalette* palette = ClickSelector(s, r.palette);
        ASSERT_NE(palette, nullptr);
        QToolButton* button = ButtonOf(*palette, r.button);
        ASSERT_NE(button, nullptr);
        s.app.Router().UpdateActions();
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(EditState(s), r.after);
        s.Command(cmd::kEditUndo);
        EXPECT_EQ(FirstDifference(s.Saved(), saved), -1);
    }
}

// The drop-down and the selector toolbar choose the same palettes; columns
// cycle; a torn-off copy is shown again or replaced; the caption needs room.
TEST(Palettes, SelectorsColumnsTearOffAndCaption)
{
    Session s(Staff::kFrench);
    CSplitPalettePane& panes = PalettesOf(s);
    ASSERT_TRUE(panes.isVisible());
    CPalettePane& lower = panes.Lower();
    EXPECT_EQ(panes.Upper().CurrentId(), cmd::kPaletteFlags);
    EXPECT_EQ(lower.CurrentId(), cmd::kPalettePhrasing);
    // The lower drop-down chosen with the keys: Diapasons, Pedals, Brackets.
    lower.DropDown()->setFocus();
    for (const auto& [entry, id] : std::vector<std::pair<QString, int>>{{"Diapasons", cmd::kPaletteDiapasons},
                                                                        {"Pedals", cmd::kPalettePedals},
                                                                        {"Brackets", cmd::kPaletteBrackets}}) {
        const int index = lower.DropDown()->findText(entry);
        while (lower.DropDown()->currentIndex() < index) QTest::keyClick(lower.DropDown(), Qt::Key_Down);
        EXPECT_EQ(lower.CurrentId(), id) << entry.toStdString();
        EXPECT_EQ(lower.DropDown()->currentText(), entry);
        s.app.Router().UpdateActions();
        EXPECT_TRUE(s.app.Router().Action(id)->isChecked());
    }
    // An entry outside the list changes nothing.
    lower.OnSelectEntry(6);
    ASSERT_FALSE(s.prompts.messages.empty());
    EXPECT_EQ(s.prompts.messages.back(), "No such toolbar");
    EXPECT_EQ(lower.CurrentId(), cmd::kPaletteBrackets);
    ClickSelector(s, cmd::kPaletteDynamics);
    s.app.Router().UpdateActions();
    EXPECT_TRUE(s.app.Router().Action(cmd::kPaletteDynamics)->isChecked());
    EXPECT_FALSE(s.app.Router().Action(cmd::kPaletteFlags)->isChecked());

    // "Set toolbar columns": 5 gives 4, 3, 7, 6, 5.
    std::vector<int> columns;
    for (int i = 0; i < 5; ++i) {
        s.Command(cmd::kPaletteColumns);
        columns.push_back(panes.Upper().Current()->Columns());
        EXPECT_EQ(lower.Current()->Columns(), columns.back());
    }
    EXPECT_EQ(columns, (std::vector<int>{4, 3, 7, 6, 5}));
    // A row of the grid holds that many buttons.
    CToolsPalette* shown = lower.Current();
    EXPECT_EQ(shown->Buttons()[5]->y(), shown->Buttons()[0]->y() + shown->CellSize().height());

    // Torn off: one copy, shown again for the same palette, replaced for another.
    s.Command(cmd::kFloatLowerPalette);
    QDockWidget* copy = lower.FloatingCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isFloating());
    auto* copied = static_cast<CToolsPalette*>(copy->widget());
    EXPECT_EQ(copied->Columns(), 4);
    EXPECT_EQ(copied->Buttons().size(), lower.Current()->Buttons().size());
    copy->close();
    s.Command(cmd::kFloatLowerPalette);
    EXPECT_EQ(lower.FloatingCopy(), copy);
    EXPECT_TRUE(copy->isVisible());
    ClickSelector(s, cmd::kPaletteOrnaments);
    s.Command(cmd::kFloatLowerPalette);
    ASSERT_NE(lower.FloatingCopy(), nullptr);
    EXPECT_NE(dynamic_cast<COrnamentPalette*>(lower.FloatingCopy()->widget()), nullptr);
    // A button of the copy runs its command as the pane's does.
    QToolButton* turn = ButtonOf(*static_cast<CToolsPalette*>(lower.FloatingCopy()->widget()), 32924);
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->defaultAction(), s.app.Router().Action(32924));

    // The caption shows below the buttons only where there is room for it.
    CToolsPalette& palette = *lower.Current();
    palette.resize(palette.sizeHint());
    EXPECT_GE(palette.CaptionRect().height(), CToolsPalette::kMinCaptionHeight);
    const int buttonsBottom = palette.Buttons().back()->geometry().bottom() + 1;
    palette.resize(palette.width(), buttonsBottom + 2 * CToolsPalette::kMargin + 5);
    EXPECT_LT(palette.CaptionRect().height(), CToolsPalette::kMinCaptionHeight);
}

// The tool row's "Instrument definition" opens the current part's sheet,
// and its float button tears off the upper pane's palette.
TEST(Palettes, TheToolRowOpensTheInstrumentSheetAndFloatsTheUpperPalette)
{
    Session s(Staff::kFrench);
    s.StageAlone("0a/3", 0, 0);
    CSplitPalettePane& panes = PalettesOf(s);
    QToolBar* row = panes.ToolRow();
    ASSERT_NE(row, nullptr);
    const auto click = [&](int id) {
        QAction* action = s.app.Router().Action(id);
        ASSERT_TRUE(row->actions().contains(action)) << id;
        auto* button = qobject_cast<QToolButton*>(row->widgetForAction(action));
        ASSERT_NE(button, nullptr) << id;
        s.app.Router().UpdateActions();
        ASSERT_TRUE(button->isEnabled()) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    };
    const QByteArray saved = s.Saved();
    QString title;
    modal::WhenShown<CPropSheetBg>([&](CPropSheetBg& sheet) {
        title = sheet.windowTitle();
        QTest::mouseClick(modal::Control<QPushButton>(sheet, "Cancel"), Qt::LeftButton);
    });
    click(cmd::kPaletteInstrument);
    EXPECT_EQ(title, "Instrument properties");
    EXPECT_EQ(s.Saved(), saved) << "Cancel changes nothing";

    click(cmd::kFloatUpperPalette);
    QDockWidget* copy = panes.Upper().FloatingCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isFloating());
    const auto* copied = static_cast<CToolsPalette*>(copy->widget());
    EXPECT_EQ(copied->Buttons().size(), panes.Upper().Current()->Buttons().size());
    EXPECT_EQ(panes.Lower().FloatingCopy(), nullptr);
}

// The ornament buttons show the current part's ornament glyphs: code i of
// the table on button i + 3, in the font of the staff.
// A label's frame tells checked from not; a glyph button's frame is the
// line-style item's: none unless checked or highlighted.
TEST(Palettes, LabelsFrameTheirStateAndGlyphButtonsDrawTheirSign)
{
    CToolbarLabel label;
    label.setText("Ab");
    label.setCheckable(true);
    label.resize(40, 30);
    const auto corner = [](QWidget& w) { return w.grab().toImage().pixelColor(0, 0); };
    EXPECT_EQ(corner(label), QColor(180, 180, 200));
    label.setChecked(true);
    EXPECT_EQ(corner(label), QColor(250, 150, 150));
    EXPECT_EQ(label.grab().toImage().pixelColor(39, 29), QColor(230, 150, 150));
    EXPECT_EQ(label.Face(), "DizeroVe");

    // Dark pixels inside the frame: the sign's.
    const auto ink = [](QWidget& w) {
        const QImage image = w.grab().toImage();
        int dark = 0;
        for (int y = 2; y < image.height() - 2; ++y)
            for (int x = 2; x < image.width() - 2; ++x) dark += qGray(image.pixel(x, y)) < 100;
        return dark;
    };
    CNotationGlyphButton glyph;
    glyph.resize(32, 32);
    glyph.setCheckable(true);
    // No sign yet: nothing of the font is drawn.
    EXPECT_EQ(ink(glyph), 0);
    const OrnamentType& trill = GetOrnamentType(14);
    glyph.SetGlyph(0, trill.tabGlyph);
    EXPECT_EQ(glyph.Face(), "CorvinTabFlags");
    EXPECT_GT(ink(glyph), 5);
    glyph.SetGlyph(3, trill.notationGlyph);
    EXPECT_EQ(glyph.Face(), "CorvinNotation");
    EXPECT_GT(ink(glyph), 5);
    EXPECT_NE(corner(glyph), QColor(180, 180, 200));
    glyph.SetPosition(kOrnamentTypes);
    glyph.setToolTip("Beyond the names");
    EXPECT_EQ(glyph.ToolTipText(), "Beyond the names");
}

TEST(Palettes, OrnamentButtonsShowTheCurrentPartsGlyphs)
{
    // Tablature: the table's first row in the flag font; notation: its
    // second row in the notation font.
    for (const auto& [kind, flag] : {std::pair{Staff::kFrench, 0}, std::pair{Staff::kNotation, 1}}) {
        SCOPED_TRACE(flag);
        Session s(kind);
        s.app.Router().UpdateActions();
        auto* ornaments = dynamic_cast<COrnamentPalette*>(PalettesOf(s).Lower().Palette(cmd::kPaletteOrnaments));
        ASSERT_NE(ornaments, nullptr);
        const COrnamentTable& table = s.doc->GetCurrentSection()->GetDefinition(0)->m_glyphPage.m_table;
        ASSERT_GE(table.GetSize(), 2 * kOrnamentTypes);
        EXPECT_EQ(ornaments->FontFlag(), flag);
        EXPECT_EQ(ornaments->GlyphFont(), flag ? MusicFont::Notation : MusicFont::TabFlags);
        ASSERT_EQ(ornaments->GlyphCodes().size(), static_cast<size_t>(kOrnamentTypes));
        for (int i = 0; i < kOrnamentTypes; ++i) {
            QToolButton* b = ornaments->Buttons()[static_cast<size_t>(i + COrnamentPalette::kFirstGlyphButton)];
            EXPECT_EQ(b->property("glyphCode").toInt(), table.GetAt(flag * kOrnamentTypes + i)->GetGlyph()) << i;
            EXPECT_EQ(b->property("commandId").toInt(), 32887 + i);
            EXPECT_TRUE(DrawsInk(b->icon())) << i;
            // A glyph button of the font the row names, its ornament's name as its tooltip.
            auto* glyph = dynamic_cast<CNotationGlyphButton*>(b);
            ASSERT_NE(glyph, nullptr) << i;
            EXPECT_EQ(glyph->GlyphCode(), table.GetAt(flag * kOrnamentTypes + i)->GetGlyph()) << i;
            EXPECT_EQ(glyph->Face(), flag ? "CorvinNotation" : "CorvinTabFlags") << i;
            EXPECT_EQ(glyph->ToolTipText(), QString::fromUtf8(GetOrnamentType(i).name)) << i;
        }
        EXPECT_EQ(dynamic_cast<CNotationGlyphButton*>(ornaments->Buttons()[COrnamentPalette::kFirstGlyphButton])
                      ->ToolTipText(),
                  "Asc. appogiatura");
        EXPECT_EQ(dynamic_cast<CNotationGlyphButton*>(
                      ornaments->Buttons()[COrnamentPalette::kFirstGlyphButton + kOrnamentTypes - 1])
                      ->ToolTipText(),
                  "Ghost note");
        EXPECT_EQ(dynamic_cast<CNotationGlyphButton*>(ornaments->Buttons()[2]), nullptr);
        if (flag) continue;
        // Explicit codes go to the buttons from the fourth on.
        ornaments->LoadButtons(1, {181, 185});
        EXPECT_EQ(dynamic_cast<CNotationGlyphButton*>(ornaments->Buttons()[3])->Face(), "CorvinNotation");
        EXPECT_EQ(ornaments->Buttons()[3]->property("glyphCode").toInt(), 181);
        EXPECT_EQ(ornaments->Buttons()[4]->property("glyphCode").toInt(), 185);
        EXPECT_EQ(ornaments->Buttons()[2]->property("glyphCode"), QVariant());
    }
}

// The piano's keys: F1 at the left edge, the black keys in the upper part,
// and no key an octave off at an octave's edge.
TEST(KeyboardConsole, PianoKeysUnderThePointer)
{
    using piano::kLeft;
    const int top = piano::kTop + 5, low = piano::kBottom - 5;
    const struct {
        int dx, y, pitch;
    } rows[] = {
        {0, top, 29},   {0, low, 29},   {15, top, 30},  {32, top, 30},  {33, top, 31},  {15, low, 29},
        {23, low, 31},  {160, low, 40}, {160, top, 40}, {161, low, 41}, {161, top, 41}, {176, top, 42},
        {480, low, 64}, {482, low, 64}, {483, low, 65}, {640, low, 76}, {643, low, 76}, {644, low, 77},
        {804, low, 88}, {130, top, 39}, {147, top, 39}, {148, top, 40}, {84, top, 35},  {107, top, 37},
    };
    for (const auto& r : rows) EXPECT_EQ(piano::KeyAt(kLeft + r.dx, r.y), r.pitch) << r.dx << "," << r.y;
    EXPECT_EQ(piano::KeyAt(kLeft - 1, low), -1);
    EXPECT_EQ(piano::KeyAt(piano::kRight, low), -1);
    EXPECT_EQ(piano::KeyAt(kLeft, piano::kTop - 1), -1);
}

// A click on a piano key enters that pitch at the caret of the current part,
// sounds it and moves on; the console's toolbar runs the view's commands.
TEST(KeyboardConsole, APianoKeyEntersSoundsAndAdvances)
{
    // The view's echo output, recorded: the note-ons it sends.
    std::shared_ptr<midiout::RecordingSink> echo;
    CPellarkView::SetEchoOutputs([&echo] { return echo; });
    const auto sounded = [&] {
        std::vector<int> pitches;
        for (const auto& e : echo->Entries())
            if ((e.message & 0xF0) == 0x90) pitches.push_back(static_cast<int>((e.message >> 8) & 0x7F));
        return pitches;
    };
    for (Staff kind : {Staff::kNotation, Staff::kFrench}) {
        SCOPED_TRACE(kind == Staff::kNotation ? "notation" : "tablature");
        echo = std::make_shared<midiout::RecordingSink>();
        Session s(kind);
        s.StageAlone("", 0, 0);
        CMyKeyboardBar* bar = s.app.MainFrame()->KeyboardBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_FALSE(bar->isVisible());
        s.Command(cmd::kViewKeyboardToolbar);
        ASSERT_TRUE(bar->isVisible());
        s.app.Router().UpdateActions();
        EXPECT_TRUE(s.app.Router().Action(cmd::kViewKeyboardToolbar)->isChecked());
        // Middle C (60) and the G below it (55) on the white keys.
        const int c5 = piano::kLeft + (2 * 7 + 4) * piano::kWhiteKey + 5;
        const int g4 = piano::kLeft + (2 * 7 + 1) * piano::kWhiteKey + 5;
        QTest::mouseClick(bar->Piano(), Qt::LeftButton, {}, QPoint(c5, piano::kBottom - 5));
        QTest::mouseClick(bar->Piano(), Qt::LeftButton, {}, QPoint(g4, piano::kBottom - 5));
        EXPECT_EQ(sounded(), (std::vector<int>{60, 55}));
        EXPECT_EQ(s.doc->GetCurrentStave()->m_cursor.x, 2) << "the caret moves on after each note";
        // Both in the current part, each on its own chord (on tablature on
        // the course the entry by pitch chooses).
        std::vector<int> entered;
        for (const nChord* c : s.doc->GetCurrentSection()->GetAt(0)->GetAt(0)->m_voice1)
            if (c && c->IsOrdinary())
                for (const nNotes* n : c->notes) entered.push_back(n->pitch);
        EXPECT_EQ(entered, (std::vector<int>{60, 55}));
        if (kind == Staff::kNotation) EXPECT_EQ(Session::Describe(*s.doc), "60/3 55/3");
        // The console's toolbar: Cursor step back is the view's command.
        QWidget* back = bar->Console()->widgetForAction(s.app.Router().Action(32795));
        ASSERT_NE(back, nullptr);
        QTest::mouseClick(back, Qt::LeftButton);
        EXPECT_EQ(s.doc->GetCurrentStave()->m_cursor.x, 1);
        // Overwrite mode from the console is checked as the view's flag is.
        QTest::mouseClick(bar->Console()->widgetForAction(s.app.Router().Action(cmd::kOverwriteMode)), Qt::LeftButton);
        EXPECT_TRUE(s.view->IsOverwriteMode());
        s.app.Router().UpdateActions();
        EXPECT_TRUE(s.app.Router().Action(cmd::kOverwriteMode)->isChecked());
    }
    CPellarkView::SetEchoOutputs({});
}

// Without a score view a key enters nothing and the console's commands are off.
TEST(KeyboardConsole, WithoutADocumentNothingIsEntered)
{
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    ASSERT_TRUE(app.InitInstance({"corvintab", "--no-splash"}));
    ASSERT_EQ(app.MainFrame()->ActiveView(), nullptr);
    app.Router().Execute(cmd::kViewKeyboardToolbar);
    CMyKeyboardBar* bar = app.MainFrame()->KeyboardBar();
    QTest::mouseClick(bar->Piano(), Qt::LeftButton, {}, QPoint(piano::kLeft + 5, piano::kBottom - 5));
    EXPECT_EQ(bar->Piano()->LastNote(), 6);
    app.Router().UpdateActions();
    for (QAction* a : bar->Console()->actions())
        if (!a->isSeparator()) EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_TRUE(app.Documents().empty());
}

// The panes dock, float, close and open again, and the next start finds them
// where they were left.
TEST(Panes, PalettesAndConsoleKeepTheirPlaceAcrossStarts)
{
    QRect floated;
    {
        Session s(Staff::kFrench);
        CMainFrame* frame = s.app.MainFrame();
        CSplitPalettePane* palettes = frame->Palettes();
        EXPECT_EQ(frame->dockWidgetArea(palettes), Qt::LeftDockWidgetArea);
        frame->addDockWidget(Qt::RightDockWidgetArea, palettes);
        EXPECT_EQ(frame->dockWidgetArea(palettes), Qt::RightDockWidgetArea);
        // Closed with its button, back with "View all panes".
        palettes->close();
        EXPECT_FALSE(palettes->isVisible());
        s.Command(cmd::kViewAllPanes);
        EXPECT_TRUE(palettes->isVisible());
        s.Command(cmd::kViewKeyboardToolbar);
        CMyKeyboardBar* console = frame->KeyboardBar();
        console->setFloating(true);
        console->move(120, 140);
        QCoreApplication::processEvents();
        floated = console->geometry();
        EXPECT_TRUE(console->isFloating());
        frame->close();
        EXPECT_FALSE(frame->isVisible());
        EXPECT_FALSE(Profile::Settings().value("Settings/BarsState").toByteArray().isEmpty());
    }
    Session s(Staff::kFrench);
    CMainFrame* frame = s.app.MainFrame();
    EXPECT_EQ(frame->dockWidgetArea(frame->Palettes()), Qt::RightDockWidgetArea);
    EXPECT_TRUE(frame->Palettes()->isVisible());
    CMyKeyboardBar* console = frame->KeyboardBar();
    EXPECT_TRUE(console->isVisible());
    EXPECT_TRUE(console->isFloating());
    // The screen keeps a window wider than itself on it: the height it stood at.
    EXPECT_EQ(console->geometry().top(), floated.top());
    // Hidden and docked again by its command.
    s.Command(cmd::kViewKeyboardToolbar);
    EXPECT_FALSE(console->isVisible());
    s.Command(cmd::kViewKeyboardToolbar);
    EXPECT_TRUE(console->isVisible());
    EXPECT_FALSE(console->isFloating());
}

// Every control of the panes is named for assistive technology.
TEST(Panes, EveryControlHasAnAccessibleName)
{
    Session s(Staff::kFrench);
    s.Command(cmd::kViewKeyboardToolbar);
    CMainFrame* frame = s.app.MainFrame();
    for (QWidget* root : std::initializer_list<QWidget*>{frame->Palettes(), frame->KeyboardBar()}) {
        EXPECT_FALSE(root->accessibleName().isEmpty());
        for (QWidget* w : root->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                                 qobject_cast<QToolBar*>(w) || dynamic_cast<CPianoKey*>(w);
            if (!control || w->objectName() == "qt_toolbar_ext_button") continue;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            ASSERT_NE(a, nullptr);
            EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << w->metaObject()->className();
        }
    }
}

// --- Event and chord-effect commands -------------------------------------------

namespace {

// EditState, then the flags word ("f") and second flags word ("x") of the
// cursor chord, in hexadecimal.
std::string EventState(Session& s)
{
    std::ostringstream o;
    o << EditState(s);
    if (const nChord* c = s.doc->GetCurrentChord()) o << std::hex << " f" << c->flags << " x" << c->extraFlags;
    return o.str();
}

enum class Answer { kNone, kOk, kCancel };

} // namespace

// Every event and chord-effect command through the command layer: the chord
// list and events afterwards, the check mark, and Undo giving back the saved
// bytes. Where the command opens an event's dialog it is answered as given.
TEST(EventCommands, EachCommandOnTheChordAtTheCaret)
{
    struct Row {
        const char* steps;
        const char* before;
        int x;
        Answer answer;
        const char* after;
        int checked; // the last command's check mark afterwards; -1 none
    };
    const Row rows[] = {
        // Strums replace each other and clear on a second press.
        {"run:33313", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f8 x6", 1},
        {"run:33314 run:33313", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f8 x6", 1},
        {"run:33313 run:33313", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f8 x0", 0},
        {"run:33314", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f8 x7", 1},
        // Effects by their kind; a second press clears them.
        {"run:33316", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f8 x106", 1},
        {"run:33317", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f8 x314", 1},
        {"run:33318", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f8 x1542", 1},
        {"run:33319", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f8 x1612", 1},
        {"run:33319 run:33319", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f8 x0", 0},
        {"run:33317 run:33318", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f8 x1542", 1},
        {"run:33356", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f8 x204", 1},
        {"run:33357", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f8 x208", 1},
        {"run:33356 run:33356", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f8 x204", 1},
        // The chord's display options; one at a time.
        {"run:33321", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f408 x0", 1},
        {"run:33325", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f608 x0", 1},
        {"run:33326", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f308 x0", 1},
        {"run:33327", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f208 x0", 1},
        {"run:33328", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 fc08 x0", 1},
        {"run:33329", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f508 x0", 1},
        {"run:33334", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f708 x0", 1},
        {"run:33335", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f808 x0", 1},
        {"run:33336", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f908 x0", 1},
        {"run:33337", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 fa08 x0", 1},
        {"run:33338", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 fb08 x0", 1},
        {"run:33358", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 ff08 x0", 1},
        {"run:33360", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f108 x0", 1},
        {"run:33360 run:33360", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f8 x0", 0},
        {"run:33321 run:33360", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f108 x0", 1},
        // Beam and size options.
        {"run:33330 run:33330", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f58 x0", 1},
        {"run:33330 run:33330 run:33331", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f8 x0", 0},
        {"run:33331", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f68 x0", 1},
        {"run:33354", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f28 x0", 1},
        {"run:33362", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f48 x0", 1},
        {"run:33361", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f88 x0", 1},
        {"run:33361 run:33361", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f8 x0", 0},
        // A group tie only on an eighth or shorter.
        {"run:33355", "0a/4", 0, Answer::kNone, "0a/4 @0,0 w:4 l e s1 f30 x0", 1},
        {"run:33355", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f8 x0", 0},
        // The chord chart event toggles.
        {"run:33324", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e:19 s1 f8 x0", -1},
        {"run:33324 run:33324", "0a/3", 0, Answer::kNone, "0a/3 @0,0 w:3 l e s1 f8 x0", -1},
        // Splitting the chord.
        {"run:33332", "0a/3", 0, Answer::kNone, "0a/4 0a/4 @0,0 w:4:4 l e s1 f0 x0", -1},
        // Events put on the chord through their dialogs.
        {"run:33343", "0a/3", 0, Answer::kOk, "0a/3 @0,0 w:3 l e:6 s1 f8 x0", -1},
        {"run:33343", "0a/3", 0, Answer::kCancel, "0a/3 @0,0 w:3 l e s1 f8 x0", -1},
        {"run:33341", "0a/3", 0, Answer::kOk, "0a/3 @0,0 w:3 l e:8 s1 f8 x0", -1},
        {"run:33340", "0a/3", 0, Answer::kOk, "0a/3 @0,0 w:3 l e:12 s1 f8 x0", -1},
        {"run:33347", "0a/3", 0, Answer::kOk, "0a/3 @0,0 w:3 l e:14 s1 f8 x0", -1},
        {"run:33401", "0a/3", 0, Answer::kOk, "0a/3 @0,0 w:3 l e:15 s1 f8 x0", -1},
        {"run:33353", "0a/3", 0, Answer::kOk, "0a/3 @0,0 w:3 l e:21 s1 f8 x0", -1},
        {"run:33348", "0a/3", 0, Answer::kOk, "0a/3 @0,0 w:3 l e:32 s1 f8 x0", -1},
        {"run:33349", "0a/3", 0, Answer::kOk, "0a/3 @0,0 w:3 l e:33 s1 f8 x0", -1},
        {"run:33400", "0a/3", 0, Answer::kOk, "0a/3 @0,0 w:3 l e:34 s1 f8 x0", -1},
        {"run:33350", "0a/3", 0, Answer::kOk, "0a/3 @0,0 w:3 l e:4 s1 f8 x0", -1},
        // Event chords: a time signature, a clef, a key before the chord.
        {"run:33240", "0a/3", 0, Answer::kOk, "s 0a/3 @0,0 w:3 l e:1 s1 f12 x0", -1},
        {"run:33240", "0a/3", 0, Answer::kCancel, "0a/3 @0,0 w:3 l e s1 f8 x0", -1},
        {"run:33201", "0a/3", 0, Answer::kOk, "s 0a/3 @0,0 w:3 l e:9 s1 f92 x0", -1},
        {"run:33506", "0a/3", 0, Answer::kOk, "s 0a/3 @0,0 w:3 l e:9 s1 f92 x0", -1},
        // A clef on a bar line is the bar line's.
        {"run:33201", "0a/3 | 1b/4", 1, Answer::kOk, "0a/3 bar25 1b/4 @1,0 w:3:4 l e:9 s1 f19 x0", -1},
        {"run:33111", "0a/3", 0, Answer::kNone, "s 0a/3 @0,0 w:3 l e s1 fb2 x0", -1},
        // A bar line put in front of an ordinary chord.
        {"run:32812", "0a/3", 0, Answer::kNone, "bar161 0a/3 @0,0 w:3 l e s1 fa1 x0", -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.steps) + " on " + r.before);
        Session s(Staff::kFrench);
        s.StageAlone(r.before, r.x, 0);
        const QByteArray saved = s.Saved();
        const std::string before = EventState(s);
        const int undoDepth = s.doc->m_undo.GetSize();
        if (r.answer != Answer::kNone)
            modal::WhenShown<QDialog>([&r](QDialog& d) { r.answer == Answer::kOk ? d.accept() : d.reject(); });
        s.Keys(r.steps);
        EXPECT_EQ(EventState(s), r.after);
        if (r.checked >= 0) {
            s.app.Router().UpdateActions();
            const int last = QString(r.steps).section(' ', -1).mid(4).toInt();
            EXPECT_EQ(s.app.Router().Action(last)->isChecked(), r.checked == 1);
        }
        if (EventState(s) == before) continue;
        EXPECT_GT(s.doc->m_undo.GetSize(), undoDepth) << "the change is undoable";
        while (s.doc->m_undo.GetSize() > undoDepth) s.Command(cmd::kEditUndo);
        EXPECT_EQ(s.Saved(), saved) << "undo gives the saved bytes back";
    }
}

// What the commands give the event before its dialog opens, and the event
// chords that change the chords around them.
TEST(EventCommands, NewEventsAndEventChordsAsTheMusicAroundThemAsks)
{
    Session s(Staff::kFrench);
    s.StageAlone("", 0, 0);
    CSystemArray* section = s.doc->GetCurrentSection();
    const auto accept = [] { modal::WhenShown<QDialog>([](QDialog& d) { d.accept(); }); };
    // A tempo change at 100 beats a minute in 3/4: the metre's numerator
    // and the unit come with the tempo into the dialog.
    section->m_tempoWord = 100;
    section->m_metreNumerator = 3;
    s.Stage("0a/3 1b/4", 0, 0);
    accept();
    s.Command(33347);
    const CMetaEvent* tempo = s.doc->GetCurrentChord()->events.FindType(MetaType::Tempo);
    ASSERT_NE(tempo, nullptr);
    EXPECT_EQ(tempo->value1, 100);
    EXPECT_EQ(tempo->value2, 0);
    EXPECT_EQ(tempo->value3, 3);
    // A new ending stands two and five steps high.
    accept();
    s.Command(33340);
    const CMetaEvent* ending = s.doc->GetCurrentChord()->events.FindType(MetaType::ExtendedAction);
    ASSERT_NE(ending, nullptr);
    EXPECT_EQ(ending->value1, 0x50200);
    // A cancelled editor leaves no undo step.
    const int steps = s.doc->m_undo.GetSize();
    modal::WhenShown<QDialog>([](QDialog& d) { d.reject(); });
    s.Command(33401);
    EXPECT_EQ(s.doc->m_undo.GetSize(), steps);
    EXPECT_EQ(s.doc->GetCurrentChord()->events.FindType(MetaType::Crescendo), nullptr);

    // A static space right after a bare bar line makes it a plain one.
    s.Stage("0a/3 | 1b/4", 2, 0);
    s.doc->GetCurrentSection()->GetAt(0)->GetAt(0)->m_voice1.GetAt(1)->flags = nChord::kBareBar;
    s.Command(33111);
    const nChordArray& voice = s.doc->GetCurrentSection()->GetAt(0)->GetAt(0)->m_voice1;
    ASSERT_EQ(voice.GetSize(), 4);
    EXPECT_EQ(voice.GetAt(1)->flags, nChord::kPlainBar);
    EXPECT_EQ(voice.GetAt(2)->flags, 24 * 16 + 2);
    EXPECT_TRUE(s.prompts.beeps.empty());
    // A group tie on a quarter is refused with the information sound.
    s.Stage("0a/3", 0, 0);
    s.Command(33355);
    EXPECT_EQ(s.prompts.beeps, std::vector<int>{kBeepAsterisk});
}

// A clef put on a bar line of the second part goes on the first part's bar
// line there; with no bar line there the warning sounds and nothing changes.
TEST(EventCommands, AClefOnTheSecondPartsBarLineIsTheFirstParts)
{
    window::OpenApp a("clef.plk", {1}, 2);
    ASSERT_TRUE(a.ok);
    CPellarkView* view = a.app.MainFrame()->ActiveView();
    CSystemArray* section = a.doc->GetCurrentSection();
    CStaveArray* system = section->GetAt(0);
    ASSERT_GE(system->GetSize(), 2);
    nChordArray& first = system->GetAt(0)->m_voice1;
    nChordArray& second = system->GetAt(1)->m_voice1;
    // The second part plays what the first does.
    for (const nChord* c : first) second.Add(new nChord(*c));
    section->Update(false);
    view->viewport()->repaint();
    int bar = -1;
    for (int i = 0; i < second.GetSize() && bar < 0; ++i)
        if (second.GetAt(i)->IsBarLine()) bar = i;
    ASSERT_GE(bar, 0);
    system->m_currentPart = 1;
    a.doc->GetCurrentStave()->m_cursor = CPoint(bar, 0);
    const int target = first.FindBarLineAtOrAfter(second.GetAt(bar)->position);
    ASSERT_TRUE(first.GetAt(target)->IsBarLine());
    modal::WhenShown<QDialog>([](QDialog& d) { d.accept(); });
    a.app.Router().UpdateActions();
    a.app.Router().Action(33201)->trigger();
    EXPECT_NE(first.GetAt(target)->events.FindType(MetaType::ClefChange), nullptr);
    EXPECT_EQ(second.GetAt(bar)->events.FindType(MetaType::ClefChange), nullptr);
    // The first part's bar lines gone: refused.
    const int kept = a.doc->m_undo.GetSize();
    for (int i = 0; i < first.GetSize(); ++i)
        if (first.GetAt(i)->IsBarLine()) first.GetAt(i)->flags = 0;
    a.app.Router().Action(33201)->trigger();
    EXPECT_EQ(a.prompts.beeps, std::vector<int>{kBeepExclamation});
    EXPECT_EQ(a.doc->m_undo.GetSize(), kept);
}

// Every event and chord-effect command is in the table and in the Notes
// menu's submenus by its caption; the checked ones are checkable.
TEST(EventCommands, EachCommandIsInTheNotesMenu)
{
    Session s(Staff::kFrench);
    std::map<const QAction*, QString> placed; // action -> submenu
    std::function<void(QMenu*, const QString&)> walk = [&](QMenu* menu, const QString& path) {
        for (QAction* a : menu->actions()) {
            if (a->menu()) {
                walk(a->menu(), path + "/" + a->menu()->title().remove('&'));
            } else {
                placed[a] = path;
            }
        }
    };
    for (QAction* top : s.app.MainFrame()->menuBar()->actions())
        if (top->menu()) walk(top->menu(), top->menu()->title().remove('&'));
    const CommandTable& table = CommandTable::Builtin();
    const std::vector<int> events = {33111, 33201, 33506, 33240, 33351, 33345, 33350, 33344, 33343, 33341,
                                     33340, 33347, 33401, 33353, 33346, 33348, 33349, 33400, 33342};
    std::vector<int> effects = {33324, 33332};
    for (int id : {33313, 33314, 33315, 33316, 33317, 33318, 33319, 33321, 33325, 33326, 33327, 33328, 33329, 33330,
                   33331, 33334, 33335, 33336, 33337, 33338, 33354, 33355, 33356, 33357, 33358, 33360, 33361, 33362})
        effects.push_back(id);
    for (const auto& [ids, submenu] : {std::pair{events, "Notes/Insert event"}, {effects, "Notes/Chord effects"}})
        for (int id : ids) {
            SCOPED_TRACE(id);
            const CommandInfo* info = table.Find(id);
            ASSERT_NE(info, nullptr);
            EXPECT_FALSE(info->text.empty());
            QAction* action = s.app.Router().Action(id);
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(placed[action], submenu);
            EXPECT_FALSE(action->text().isEmpty());
        }
    for (int id : {33313, 33321, 33361}) EXPECT_TRUE(s.app.Router().Action(id)->isCheckable()) << id;
}

// --- The chord effect and ornament glyph dialogs -------------------------------

namespace {

void ClickTab(QWidget& dialog, const QString& title)
{
    auto* tabs = dialog.findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == title) QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), title);
}

const CMetaEvent* FindEvent(const nChordArray& voice, int type)
{
    for (const nChord* c : voice)
        if (c)
            if (const CMetaEvent* e = c->events.FindType(type)) return e;
    return nullptr;
}

} // namespace

// "Add a chord effect" opens on the chord's effect word and stores the
// choices as one undoable change; Cancel leaves nothing; a bar line refuses.
TEST(ChordDialogs, AChordEffectIsChosenInItsDialogOnTheCaretChord)
{
    Session s(Staff::kFrench);
    s.StageAlone("0a/3 | 1b/4", 0, 0);
    // A hidden slide of three steps at half speed, upwards.
    s.doc->GetCurrentChord()->extraFlags = 0x2136;
    const QByteArray saved = s.Saved();
    const int depth = s.doc->m_undo.GetSize();
    modal::WhenShown<CChordEffectDlg>([](CChordEffectDlg& d) {
        EXPECT_EQ(d.windowTitle(), "Chord effect");
        EXPECT_EQ(input::Shown(d, "Effect type"), "Slide");
        EXPECT_EQ(input::Shown(d, "Speed"), "Half");
        EXPECT_EQ(input::SpinValue(d, "Steps"), 3);
        EXPECT_TRUE(input::Checked(d, "Up"));
        EXPECT_FALSE(input::Checked(d, "Visible"));
        EXPECT_EQ(input::Shown(d, "Alignment"), "Right");
        input::Choose(d, "Effect type", "Arpeggio");
        input::Choose(d, "Speed", "Third");
        input::Type(d, "Steps", "5");
        input::Toggle(d, "Visible");
        input::Choose(d, "Alignment", "Left");
        input::Press(d, "OK");
    });
    s.Command(33315);
    EXPECT_EQ(s.doc->GetCurrentChord()->extraFlags, 1114);
    EXPECT_EQ(s.doc->m_undo.GetSize(), depth + 1);
    EXPECT_TRUE(s.doc->IsModified());
    s.Command(cmd::kEditUndo);
    EXPECT_EQ(FirstDifference(s.Saved(), saved), -1);

    modal::WhenShown<CChordEffectDlg>([](CChordEffectDlg& d) {
        input::Choose(d, "Effect type", "Breath");
        input::Press(d, "Cancel");
    });
    s.Command(33315);
    EXPECT_EQ(FirstDifference(s.Saved(), saved), -1);
    EXPECT_EQ(s.doc->m_undo.GetSize(), depth);

    // On a bar line the warning sounds and no dialog opens.
    s.Stage("0a/3 | 1b/4", 1, 0);
    ASSERT_TRUE(s.doc->GetCurrentChord()->IsBarLine());
    const WORD word = s.doc->GetCurrentChord()->extraFlags;
    s.doc->ApplyChordEffect(CPellarkDoc::ChordEffect::EffectDialog);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(s.prompts.beeps, std::vector<int>{kBeepExclamation});
    EXPECT_EQ(s.doc->GetCurrentChord()->extraFlags, word);
}

// "Graphic ornament" puts an ornament glyph event chord at the caret with the
// glyph, size and face picked in "Ornament glyphs"; Cancel inserts nothing.
TEST(ChordDialogs, AGraphicOrnamentIsInsertedWithTheGlyphPickedInItsDialog)
{
    Session s(Staff::kFrench);
    s.StageAlone("0a/3 1b/4", 1, 0);
    const QByteArray saved = s.Saved();
    const int depth = s.doc->m_undo.GetSize();
    const nChordArray& voice = s.doc->GetCurrentInstrument()->GetActiveVoice();
    modal::WhenShown<COrnamentDlg>([](COrnamentDlg& d) { input::Press(d, "Cancel"); });
    s.Command(33351);
    EXPECT_EQ(FindEvent(voice, MetaType::OrnamentGlyph), nullptr);
    EXPECT_EQ(s.doc->m_undo.GetSize(), depth);

    modal::WhenShown<COrnamentDlg>([](COrnamentDlg& d) {
        EXPECT_EQ(d.windowTitle(), "Ornament glyphs");
        EXPECT_TRUE(modal::Control<QPushButton>(d, "Font")->isEnabled());
        input::ClickGlyph(d, 100);
        EXPECT_EQ(modal::Control<QLabel>(d, "Glyph")->text(), "100 [d]");
        input::Type(d, "Size", "140");
        input::Press(d, "OK");
    });
    s.Command(33351);
    const CMetaEvent* glyph = FindEvent(voice, MetaType::OrnamentGlyph);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->value1 & 0xFF, 100);
    EXPECT_EQ(glyph->value3, 140);
    EXPECT_EQ(glyph->text, CString("CVOrnament"));
    EXPECT_EQ(s.doc->m_undo.GetSize(), depth + 1);
    s.Command(cmd::kEditUndo);
    EXPECT_EQ(FirstDifference(s.Saved(), saved), -1);
}

// "Floating ornament" gives the note at the caret a glyph of the tablature
// ornament list through the picker; Cancel gives it none.
TEST(ChordDialogs, AFloatingOrnamentGivesTheNoteAGlyphOfTheStaffsList)
{
    Session s(Staff::kFrench);
    s.StageAlone("0a/3 1b/4", 0, 0);
    const QByteArray saved = s.Saved();
    modal::WhenShown<COrnamentDlg>([](COrnamentDlg& d) { input::Press(d, "Cancel"); });
    s.Command(32924);
    EXPECT_EQ(s.doc->GetCurrentChord()->events.FindType(MetaType::NoteGlyphLink), nullptr);

    modal::WhenShown<COrnamentDlg>([](COrnamentDlg& d) {
        CStaticGlyphChart& chart = d.Chart();
        EXPECT_EQ(chart.Face(), CString("CorvinTabFlags"));
        const int* list = GetOrnamentGlyphList(0);
        EXPECT_EQ(chart.Glyphs(), std::vector<unsigned>(list, list + kOrnamentGlyphListSize));
        // A definition's picker keeps its font and size.
        EXPECT_FALSE(modal::Control<QPushButton>(d, "Font")->isEnabled());
        EXPECT_EQ(input::SpinValue(d, "Size"), 100);
        input::ClickGlyph(d, 219);
        EXPECT_EQ(modal::Control<QLabel>(d, "Glyph kind")->text(), QString::number(LookupOrnamentGlyphKind(0, 219)));
        input::Press(d, "OK");
    });
    s.Command(32924);
    const nChord* chord = s.doc->GetCurrentChord();
    const CMetaEvent* link = chord->events.FindType(MetaType::NoteGlyphLink);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->value2 & 0xFFFF, 219);
    EXPECT_EQ(link->linkedNote, chord->notes.GetAt(0));
    // Opened again, the picker starts on the note's glyph.
    modal::WhenShown<COrnamentDlg>([](COrnamentDlg& d) {
        EXPECT_EQ(d.Chart().SelectedCode(), 219);
        input::Press(d, "Cancel");
    });
    s.Command(32924);
    while (s.doc->m_undo.GetSize() > 0 && FirstDifference(s.Saved(), saved) != -1) s.Command(cmd::kEditUndo);
    EXPECT_EQ(FirstDifference(s.Saved(), saved), -1);
}

// "Customize ornaments table" and the instrument sheet's "Customize
// ornaments" change the glyphs of the current instrument's ornaments.
TEST(ChordDialogs, TheOrnamentsDialogChangesTheInstrumentsGlyphs)
{
    Session s(Staff::kFrench);
    s.StageAlone("0a/3", 0, 0);
    const QByteArray saved = s.Saved();
    const auto table = [&s]() -> COrnamentTable& {
        return DefinitionOf(*s.doc->GetCurrentInstrument()).m_glyphPage.m_table;
    };
    constexpr int kTrill = 14, kAccent = 21;
    modal::WhenShown<CCustomOrnamentDlg>([&](CCustomOrnamentDlg& d) {
        EXPECT_EQ(d.windowTitle(), "Ornaments");
        auto* tabs = d.findChild<QTabBar*>();
        ASSERT_NE(tabs, nullptr);
        ASSERT_EQ(tabs->count(), 2);
        EXPECT_EQ(tabs->tabText(0), "Notation");
        EXPECT_EQ(tabs->tabText(1), "Tablature");
        for (int i = 0; i < kOrnamentTypes; ++i) {
            EXPECT_EQ(d.Button(i)->accessibleName(), GetOrnamentType(i).name);
            EXPECT_EQ(d.Button(i)->m_glyph, GetOrnamentType(i).notationGlyph);
        }
        ClickTab(d, "Tablature");
        EXPECT_EQ(d.Button(kTrill)->m_glyph, 97);
        modal::WhenShown<COrnamentDlg>([](COrnamentDlg& picker) {
            EXPECT_EQ(picker.Chart().Face(), CString("CorvinTabFlags"));
            EXPECT_EQ(picker.Chart().SelectedCode(), 97);
            input::ClickGlyph(picker, 211);
            input::Press(picker, "OK");
        });
        input::Press(d, "Asc. trill");
        EXPECT_EQ(d.Button(kTrill)->m_glyph, 211);
        // A pick cancelled keeps the glyph.
        modal::WhenShown<COrnamentDlg>([](COrnamentDlg& picker) {
            input::ClickGlyph(picker, 210);
            input::Press(picker, "Cancel");
        });
        input::Press(d, "Asc. trill");
        EXPECT_EQ(d.Button(kTrill)->m_glyph, 211);
        input::Press(d, "OK");
    });
    s.Command(cmd::kCustomizeOrnaments);
    EXPECT_EQ(table().GetAt(kTrill)->GetGlyph(), 211);
    EXPECT_EQ(table().GetAt(kTrill)->m_glyphKind, LookupOrnamentGlyphKind(0, 211));
    EXPECT_TRUE(s.doc->IsModified());
    EXPECT_NE(FirstDifference(s.Saved(), saved), -1);
    s.Command(cmd::kEditUndo);
    EXPECT_EQ(FirstDifference(s.Saved(), saved), -1);

    // "Load Default Set" gives the tablature set its default glyphs back.
    table().GetAt(kTrill)->SetGlyph(211);
    modal::WhenShown<CCustomOrnamentDlg>([](CCustomOrnamentDlg& d) {
        ClickTab(d, "Tablature");
        EXPECT_EQ(d.Button(kTrill)->m_glyph, 211);
        input::Press(d, "Load Default Set");
        EXPECT_EQ(d.Button(kTrill)->m_glyph, 97);
        input::Press(d, "OK");
    });
    s.Command(cmd::kCustomizeOrnaments);
    EXPECT_EQ(table().GetAt(kTrill)->GetGlyph(), 97);

    // The sheet's button runs the same dialog; the sheet's OK keeps its work.
    modal::WhenShown<QDialog>([](QDialog& sheet) {
        auto* button = modal::Control<QPushButton>(sheet, "Customize ornaments");
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        modal::WhenShown<CCustomOrnamentDlg>([](CCustomOrnamentDlg& d) {
            modal::WhenShown<COrnamentDlg>([](COrnamentDlg& picker) {
                EXPECT_EQ(picker.Chart().Face(), CString("CorvinNotation"));
                input::ClickGlyph(picker, 170);
                input::Press(picker, "OK");
            });
            input::Press(d, "Accent");
            input::Press(d, "OK");
        });
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 4));
        input::Press(sheet, "OK");
    });
    s.Command(cmd::kInstrumentProperties);
    EXPECT_EQ(table().GetAt(kOrnamentTypes + kAccent)->GetGlyph(), 170);
}

// The sheet's ornament glyph page shows each row's 32 glyphs in its own
// font; a double click runs "Music ornament" on that definition, whose chart
// holds the row's glyph list: OK stores the glyph, its alignment and its
// playback notes, Cancel nothing; the sheet's OK keeps them, undoably.
TEST(ChordDialogs, TheSheetsOrnamentGlyphPageEditsADefinition)
{
    Session s(Staff::kFrench);
    s.StageAlone("0a/3", 0, 0);
    const QByteArray saved = s.Saved();
    const auto table = [&s]() -> COrnamentTable& {
        return DefinitionOf(*s.doc->GetCurrentInstrument()).m_glyphPage.m_table;
    };
    constexpr int kTrill = 14, kAccent = 21;
    const auto cellPoint = [](CStaticGlyphChart& chart, int cell) {
        const CSize size = chart.CellSize();
        return QPoint((cell % chart.Columns()) * size.cx + size.cx / 2,
                      (cell / chart.Columns()) * size.cy + size.cy / 2);
    };
    modal::WhenShown<QDialog>([&](QDialog& sheet) {
        auto* pages = sheet.findChild<QTabWidget*>();
        ASSERT_NE(pages, nullptr);
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == "Ornament glyphs")
                QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(i).center());
        ASSERT_EQ(pages->tabText(pages->currentIndex()), "Ornament glyphs");
        const auto chart = [&sheet](const QString& name) -> CStaticGlyphChart* {
            for (QFrame* f : sheet.findChildren<QFrame*>())
                if (auto* c = dynamic_cast<CStaticGlyphChart*>(f); c && c->accessibleName() == name) return c;
            return nullptr;
        };
        CStaticGlyphChart* notation = chart("Notation ornaments");
        CStaticGlyphChart* tablature = chart("Tablature ornaments");
        ASSERT_NE(notation, nullptr);
        ASSERT_NE(tablature, nullptr);
        EXPECT_EQ(notation->Face(), CString("CorvinNotation"));
        EXPECT_EQ(tablature->Face(), CString("CorvinTabFlags"));
        ASSERT_EQ(notation->Glyphs().size(), size_t(kOrnamentTypes));
        for (int i = 0; i < kOrnamentTypes; ++i) {
            EXPECT_EQ(notation->Glyphs()[size_t(i)], unsigned(GetOrnamentType(i).notationGlyph)) << i;
            EXPECT_EQ(tablature->Glyphs()[size_t(i)], unsigned(GetOrnamentType(i).tabGlyph)) << i;
        }
        QTest::mouseClick(notation, Qt::LeftButton, Qt::NoModifier, cellPoint(*notation, kTrill));
        EXPECT_EQ(input::Shown(sheet, "Glyph code"), "165");

        modal::WhenShown<COrnamentPropsDlg>([](COrnamentPropsDlg& d) {
            EXPECT_EQ(d.windowTitle(), "Music ornament");
            EXPECT_EQ(modal::Control<QLabel>(d, "Ornament type")->text(), "Asc. trill");
            const int* list = GetOrnamentGlyphList(1);
            EXPECT_EQ(d.Chart().Glyphs(), std::vector<unsigned>(list, list + kOrnamentGlyphListSize));
            EXPECT_EQ(d.Chart().SelectedCode(), 165);
            input::ClickGlyph(d, 170);
            EXPECT_EQ(modal::Control<QLabel>(d, "Glyph code")->text(), "170");
            input::Choose(d, "Alignment", "Above staff");
            input::Choose(d, "Playback notes", "3");
            input::Press(d, "OK");
        });
        QTest::mouseDClick(notation, Qt::LeftButton, Qt::NoModifier, cellPoint(*notation, kTrill));
        EXPECT_EQ(notation->Glyphs()[kTrill], 170u);

        modal::WhenShown<COrnamentPropsDlg>([](COrnamentPropsDlg& d) {
            EXPECT_EQ(modal::Control<QLabel>(d, "Ornament type")->text(), "Accent");
            input::ClickGlyph(d, 212);
            input::Press(d, "Cancel");
        });
        QTest::mouseDClick(tablature, Qt::LeftButton, Qt::NoModifier, cellPoint(*tablature, kAccent));
        EXPECT_EQ(tablature->Glyphs()[kAccent], unsigned(GetOrnamentType(kAccent).tabGlyph));
        input::Press(sheet, "OK");
    });
    s.Command(cmd::kInstrumentProperties);
    const COrnamentProps& trill = *table().GetAt(kOrnamentTypes + kTrill);
    EXPECT_EQ(trill.GetGlyph(), 170);
    EXPECT_EQ(trill.m_glyphKind, 9);
    EXPECT_EQ(trill.m_playbackKind, 3);
    EXPECT_EQ(trill.m_label, CString("170"));
    EXPECT_EQ(table().GetAt(kAccent)->GetGlyph(), GetOrnamentType(kAccent).tabGlyph);
    s.Command(cmd::kEditUndo);
    EXPECT_EQ(FirstDifference(s.Saved(), saved), -1);
}

// The two instrument commands are in the Instrument menu; every control of
// the dialogs has an accessible name.
TEST(ChordDialogs, CommandsAreInTheInstrumentMenuAndEveryControlIsNamed)
{
    Session s(Staff::kFrench);
    QMenu* instrument = nullptr;
    for (QAction* top : s.app.MainFrame()->menuBar()->actions())
        if (top->menu() && top->menu()->title().remove('&') == "Instrument") instrument = top->menu();
    ASSERT_NE(instrument, nullptr);
    EXPECT_EQ(window::FindMenuItem(instrument, "Customize ornaments table"), s.app.Router().Action(34074));
    EXPECT_EQ(window::FindMenuItem(instrument, "Configure chord charts"), s.app.Router().Action(33323));
    COrnamentTable table;
    CCustomOrnamentDlg ornaments(table);
    modal::ExpectEveryControlNamed(ornaments);
    COrnamentDlg picker(CString("CVOrnament"), {}, -1, false);
    modal::ExpectEveryControlNamed(picker);
    CChordEffectDlg effect;
    modal::ExpectEveryControlNamed(effect);
    CGraceNotesDlg grace;
    modal::ExpectEveryControlNamed(grace);
    COrnamentPropsDlg definition(*table.GetAt(0));
    modal::ExpectEveryControlNamed(definition);
    nChord chord;
    CTabInstrument lute;
    CChordProperties strings(chord, lute);
    modal::ExpectEveryControlNamed(strings);
}
