// Playing the current section from the window: the play, pause, tempo and
// patch commands, the caret following the music, a key that stops it, the
// echo of entered notes, the MIDI menu and the MIDI file written from it.
// The player runs on a recorder with a clock the test moves.
#include "WindowFixtures.h"
#include "framework/core/Files.h"
#include "framework/midiout/MidiClock.h"
#include "framework/midiout/MidiStream.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/CommandRouter.h"
#include "framework/ui/DialogBase.h"
#include "framework/ui/Profile.h"
#include "midi/section/SectionMidi.h"
#include "midi/ui/PatchDialog.h"
#include "shell/CorvinTabApp.h"
#include "shell/MainFrame.h"
#include "support/Patience.h"
#include "support/PlktoolRun.h"
#include "view/ui/PellarkView.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

using midiout::ManualClock;
using midiout::MidiStream;
using midiout::RecordingSink;

constexpr std::uint32_t kReset = 0xFFFFFFFFu;

QStringList Args(const std::string& path)
{
    return {"corvintab", "--no-splash", QString::fromStdString(path)};
}

// Two systems of four bars of four quarters in two parts, at 120 quarters a
// minute: a bar lasts two seconds. Part p's notes rise from 40 + 30p, one
// key a quarter, so every note tells where it came from.
std::string SavePiece(const QTemporaryDir& dir)
{
    auto* s = new CSystemArray;
    window::BuildSection(*s, 2, 2);
    s->m_tempoWord = 120;
    s->m_metreNumerator = 4;
    s->m_metreDenominator = 4;
    for (int p = 0; p < 2; ++p) {
        s->GetDefinition(p)->m_midi.m_program = static_cast<BYTE>(20 + p);
        int key = 40 + 30 * p;
        for (int i = 0; i < s->GetSize(); ++i) {
            CInstrument* part = s->GetSystem(i)->GetAt(p);
            // The second part copies the first part's rhythm.
            if (p == 1 && part->m_voice1.IsEmpty()) {
                const nChordArray& first = s->GetSystem(i)->GetAt(0)->m_voice1;
                for (const nChord* c : first) {
                    auto* copy = new nChord;
                    copy->flags = c->flags;
                    copy->rhythm = c->rhythm;
                    if (c->IsOrdinary()) copy->notes.SetNote(60, 0, 0, false);
                    part->m_voice1.Add(copy);
                }
            }
            for (nChord* c : part->m_voice1)
                if (c && c->IsOrdinary())
                    for (nNotes* n : c->notes) n->pitch = static_cast<BYTE>(key++);
        }
    }
    return window::SaveSectionDocument(dir, s, "piece.plk");
}

// The window with the piece open, its view's players on a recorder.
struct PlayingWindow {
    PlayingWindow()
    {
        Profile::Settings().clear();
        Profile::Flush();
        CPellarkView::SetPlayerDevices(
            [this](int, CString& error) -> std::unique_ptr<MidiStream> {
                if (refuse) {
                    error = "no sound card";
                    return nullptr;
                }
                auto s = std::make_unique<MidiStream>(sink, clock);
                stream = s.get();
                return s;
            },
            [] { return 1; });
        CPellarkView::SetEchoOutputs([this] {
            ++echoOpened;
            return echo;
        });
        path = SavePiece(dir);
        ok = app.InitInstance(Args(path));
        if (ok && !app.Documents().empty()) doc = app.Documents()[0];
        view = ok ? app.MainFrame()->ActiveView() : nullptr;
        if (view) {
            view->setFocus();
            view->grab();
        }
    }
    ~PlayingWindow()
    {
        app.CleanUp();
        CPellarkView::SetPlayerDevices({});
        CPellarkView::SetEchoOutputs({});
    }
    bool Run(int id) { return app.Router().Execute(id); }
    // Moves the clock and lets the window hear what the player says.
    void Advance(std::uint64_t microseconds)
    {
        clock->AdvanceBy(microseconds);
        if (stream && stream->IsOpen()) EXPECT_TRUE(stream->WaitUntilCaughtUp());
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // The keys of the note-ons sent so far, from entry first on.
    std::vector<int> NoteOns(size_t first = 0) const
    {
        std::vector<int> keys;
        const auto entries = sink->Entries();
        for (size_t i = first; i < entries.size(); ++i)
            if (entries[i].message != kReset && (entries[i].message & 0xF0) == 0x90 &&
                ((entries[i].message >> 16) & 0x7F) != 0)
                keys.push_back(static_cast<int>((entries[i].message >> 8) & 0x7F));
        return keys;
    }
    // Puts the cursor of part on chord column of system.
    void PlaceCursor(int system, int part, int column)
    {
        CSystemArray* s = doc->GetCurrentSection();
        view->GoToSystem(system);
        s->m_currentSystem = system;
        view->SetCurrentPart(part);
        view->GetCurrentStave()->m_cursor.x = column;
        view->PlaceCaret();
    }
    int Column() const { return view->GetCurrentStave()->m_cursor.x; }
    // Plays from the first chord of part on; the first notes sound.
    bool PlayFromTheStart(int command, int part = 0)
    {
        PlaceCursor(0, part, 0);
        if (!Run(command)) return false;
        Advance(0);
        return view->GetPlayer() && view->GetPlayer()->IsOpen();
    }

    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<RecordingSink> echo = std::make_shared<RecordingSink>();
    MidiStream* stream = nullptr;
    bool refuse = false;
    int echoOpened = 0;
    QTemporaryDir dir;
    std::string path;
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    bool ok = false;
    CPellarkDoc* doc = nullptr;
    CPellarkView* view = nullptr;
};

std::vector<int> Range(int first, int count)
{
    std::vector<int> v;
    for (int i = 0; i < count; ++i) v.push_back(first + i);
    return v;
}

constexpr std::uint64_t kBar = 2'000'000;

} // namespace

TEST(Playback, PlayFromTheCaretSendsTheSectionFromThatBarInOrder)
{
    struct Case {
        const char* name;
        int command;
        int system, part, column;
        std::vector<int> keys;
    } cases[] = {
        // Bar 3 of the first system, first part: its last eight quarters, then the second system's sixteen.
        {"one part from bar 3", cmd::kPlaySingleInstrument, 0, 0, 10, Range(48, 24)},
        {"the second part from the second system", cmd::kPlayInstrument, 1, 1, 0, Range(86, 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayingWindow w;
        ASSERT_TRUE(w.ok && w.view);
        w.PlaceCursor(c.system, c.part, c.column);
        ASSERT_TRUE(w.Run(c.command));
        EXPECT_TRUE(w.app.Router().QueryState(cmd::kPlayInstrument).Checked().value_or(false));
        EXPECT_FALSE(w.app.Router().QueryState(cmd::kPlayAll).Checked().value_or(true));
        w.Advance(0);
        // The part's program goes first, on the part's channel 0.
        const auto entries = w.sink->Entries();
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.front().message, 0xC0u | (static_cast<unsigned>(20 + c.part) << 8));
        for (int bar = 0; bar < 8; ++bar) w.Advance(kBar);
        EXPECT_EQ(w.NoteOns(), c.keys);
        EXPECT_FALSE(w.view->GetPlayer()->IsOpen());
        EXPECT_FALSE(w.app.Router().QueryState(cmd::kPlayInstrument).Checked().value_or(false));
    }
}

TEST(Playback, OnePartOrAllPartsAsTheModeSays)
{
    PlayingWindow w;
    ASSERT_TRUE(w.ok && w.view);
    w.PlaceCursor(1, 1, 15); // the second part's last bar
    ASSERT_TRUE(w.Run(cmd::kPlayAllInstruments));
    EXPECT_EQ(w.view->GetPlayMode(), CPellarkView::kPlayAll);
    EXPECT_TRUE(w.app.Router().QueryState(cmd::kPlayAll).Checked().value_or(false));
    for (int bar = 0; bar < 2; ++bar) w.Advance(kBar);
    // Both parts' last bars, a note of each at every beat, each part on its own channel.
    EXPECT_EQ(w.NoteOns(), (std::vector<int>{68, 98, 69, 99, 70, 100, 71, 101}));
    std::set<int> channels;
    for (const auto& e : w.sink->Entries())
        if (e.message != kReset && (e.message & 0xF0) == 0x90) channels.insert(static_cast<int>(e.message & 0x0F));
    EXPECT_EQ(channels, (std::set<int>{0, 1}));
}

TEST(Playback, TheCaretFollowsTheMusicBarByBar)
{
    struct Case {
        int column;       // where the caret stands before playing
        int firstQuarter; // the first quarter that sounds
    } cases[] = {{0, 0}, {7, 4}, {18, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        PlayingWindow w;
        ASSERT_TRUE(w.ok && w.view);
        w.PlaceCursor(0, 0, c.column);
        ASSERT_TRUE(w.Run(cmd::kPlayAllInstruments));
        EXPECT_EQ(w.view->GetCaretShape(), CPellarkView::kCaretPlayback);
        w.Advance(0);
        CSystemArray* s = w.doc->GetCurrentSection();
        // Each quarter the caret stands on the chord that sounds: bar b of
        // a system holds columns 5b .. 5b + 3, its bar line 5b + 4.
        for (int quarter = c.firstQuarter; quarter < 32; ++quarter) {
            SCOPED_TRACE(quarter);
            w.Advance(kBar / 8);
            EXPECT_EQ(s->m_currentSystem, quarter / 16);
            EXPECT_EQ(w.Column(), 5 * (quarter % 16 / 4) + quarter % 4);
            w.Advance(kBar / 8);
        }
        w.Advance(kBar);
        EXPECT_FALSE(w.view->GetPlayer()->IsOpen());
        EXPECT_NE(w.view->GetCaretShape(), CPellarkView::kCaretPlayback);
    }
}

TEST(Playback, PauseAndResumeContinueWhereTheyStopped)
{
    PlayingWindow w;
    ASSERT_TRUE(w.ok && w.view);
    ASSERT_TRUE(w.PlayFromTheStart(cmd::kPlaySingleInstrument));
    w.Advance(kBar - 1000); // four notes
    ASSERT_TRUE(w.Run(cmd::kPause));
    EXPECT_TRUE(w.view->IsPaused());
    EXPECT_TRUE(w.app.Router().QueryState(cmd::kPause).Checked().value_or(false));
    for (int i = 0; i < 5; ++i) w.Advance(kBar);
    EXPECT_EQ(w.NoteOns(), Range(40, 4));
    ASSERT_TRUE(w.Run(cmd::kPause));
    EXPECT_FALSE(w.view->IsPaused());
    for (int bar = 0; bar < 8; ++bar) w.Advance(kBar);
    // Every note once, none left out or sounded twice.
    EXPECT_EQ(w.NoteOns(), Range(40, 32));
    // Pause does nothing while nothing plays.
    EXPECT_FALSE(w.app.Router().QueryState(cmd::kPause).IsEnabled());
}

TEST(Playback, ASecondPlayOrAKeyStopsAndSilencesEveryChannel)
{
    struct Case {
        const char* name;
        bool key;
    } cases[] = {{"play again", false}, {"a key", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayingWindow w;
        ASSERT_TRUE(w.ok && w.view);
        ASSERT_TRUE(w.PlayFromTheStart(cmd::kPlayAllInstruments));
        w.Advance(kBar / 2);
        const std::vector<BYTE> before = SaveObjectToMemory(*w.doc->GetCurrentSection());
        if (c.key)
            QTest::keyClick(w.view, Qt::Key_C);
        else
            ASSERT_TRUE(w.Run(cmd::kPlayAllInstruments));
        QApplication::processEvents();
        EXPECT_FALSE(w.view->GetPlayer()->IsOpen());
        EXPECT_FALSE(w.app.Router().QueryState(cmd::kPlayAll).Checked().value_or(true));
        const size_t stoppedAt = w.sink->Entries().size();
        ASSERT_GT(stoppedAt, 0u);
        EXPECT_EQ(w.sink->Entries().back().message, kReset); // all notes off, on every channel
        for (int bar = 0; bar < 8; ++bar) w.Advance(kBar);
        EXPECT_EQ(w.sink->Entries().size(), stoppedAt) << "something sounded after the stop";
        // The key only stopped the music: no note was typed.
        EXPECT_EQ(SaveObjectToMemory(*w.doc->GetCurrentSection()), before);
    }
}

// While the score plays a click on a chord leaves the cursor where the music
// put it, but still takes the selection away.
TEST(Playback, APressWhilePlayingLeavesTheCursorAndClearsTheSelection)
{
    PlayingWindow w;
    ASSERT_TRUE(w.ok && w.view);
    ASSERT_TRUE(w.PlayFromTheStart(cmd::kPlayAllInstruments));
    w.Advance(kBar / 2);
    ASSERT_TRUE(w.view->GetPlayer()->IsOpen());
    CSystemArray* s = w.doc->GetCurrentSection();
    const int system = s->m_currentSystem, part = s->GetAt(system)->m_currentPart;
    const CPoint cursor = w.view->GetCurrentStave()->m_cursor;
    w.view->SetTrackerRect(CRect(10, 10, 200, 100));
    // A chord of the other part in the second system.
    const StaffLayout* staff = w.view->CurrentPageLayout().systems.at(1).Staff(1, 0);
    ASSERT_NE(staff, nullptr);
    const CPoint at = w.view->LogicalToDevice(CPoint(staff->CellX(3, 0) + staff->columnWidth / 3, staff->rect.top));
    QTest::mouseClick(w.view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(at.x, at.y));
    EXPECT_EQ(s->m_currentSystem, system);
    EXPECT_EQ(s->GetAt(system)->m_currentPart, part);
    EXPECT_EQ(w.view->GetCurrentStave()->m_cursor, cursor);
    EXPECT_TRUE(w.view->GetTrackerRect().IsRectEmpty());
    EXPECT_TRUE(w.view->GetPlayer()->IsOpen()) << "a click does not stop the music";
}

TEST(Playback, TempoAndPatchChangeWhatIsSentNext)
{
    PlayingWindow w;
    ASSERT_TRUE(w.ok && w.view);
    CSystemArray* s = w.doc->GetCurrentSection();
    s->m_tempoWord = (3u << 24) | 120; // a tempo unit that the change keeps
    ASSERT_TRUE(w.PlayFromTheStart(cmd::kPlaySingleInstrument));
    w.Advance(100'000);
    ASSERT_EQ(w.NoteOns(), Range(40, 1));
    // Cancelled: nothing changes.
    ASSERT_TRUE(w.Run(cmd::kTempo));
    EXPECT_EQ(s->m_tempoWord, (3u << 24) | 120);
    EXPECT_EQ(w.prompts.captions.back(), "Tempo");
    EXPECT_EQ(w.prompts.ranges.back(), (std::pair<int, int>{1, 500}));
    // Halved while playing: the next quarter comes a whole unit later.
    const std::uint64_t unitBefore = 60'000'000 / PlaybackBpm((3u << 24) | 120);
    const std::uint64_t unitAfter = 60'000'000 / PlaybackBpm((3u << 24) | 60);
    w.prompts.numbers = {60};
    ASSERT_TRUE(w.Run(cmd::kTempo));
    EXPECT_EQ(s->m_tempoWord, (3u << 24) | 60);
    EXPECT_TRUE(w.doc->IsModified());
    w.Advance(unitBefore - 100'000 + 1000);
    EXPECT_EQ(w.NoteOns(), Range(40, 1)) << "the old tempo went on";
    w.Advance(unitAfter);
    EXPECT_EQ(w.NoteOns(), Range(40, 2));
    ASSERT_TRUE(w.Run(cmd::kPlaySingleInstrument)); // stop

    // The patch chooser: Cancel keeps the program, OK stores the chosen one,
    // and the next playback starts with it.
    modal::WhenShown<CGM_PatchDlg>([](CGM_PatchDlg& d) { d.reject(); });
    ASSERT_TRUE(w.Run(cmd::kMidiPatch));
    EXPECT_EQ(s->GetDefinition(0)->m_midi.m_program, 20);
    modal::WhenShown<CGM_PatchDlg>([](CGM_PatchDlg& d) {
        d.List()->setFocus();
        for (int i = 0; i < 5; ++i) QTest::keyClick(d.List(), Qt::Key_Down);
        d.accept();
    });
    ASSERT_TRUE(w.Run(cmd::kMidiPatch));
    EXPECT_EQ(s->GetDefinition(0)->m_midi.m_program, 25);
    EXPECT_EQ(s->GetDefinition(0)->m_midi.m_patchName.ToUtf8(), "26. Acoustic Guitar (steel)");
    const size_t from = w.sink->Entries().size();
    ASSERT_TRUE(w.Run(cmd::kPlaySingleInstrument));
    w.Advance(0);
    const auto entries = w.sink->Entries();
    ASSERT_GT(entries.size(), from);
    EXPECT_EQ(entries[from].message, 0xC0u | (25u << 8));
}

TEST(Playback, ThePatchChooserListsTheProgramsAndSoundsTheChosenOneWhilePlaying)
{
    PlayingWindow w;
    ASSERT_TRUE(w.ok && w.view);
    ASSERT_TRUE(w.PlayFromTheStart(cmd::kPlaySingleInstrument));
    CGM_PatchDlg dialog(24, w.view->GetPlayer());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "General MIDI instruments");
    ASSERT_EQ(dialog.List()->count(), 128);
    EXPECT_EQ(dialog.List()->item(0)->text(), "1.  Acoustic Grand Piano");
    EXPECT_EQ(dialog.List()->item(24)->text(), "25. Acoustic Guitar (nylon)");
    EXPECT_EQ(dialog.List()->item(127)->text(), "128. Gunshot");
    EXPECT_EQ(dialog.SelectedProgram(), 24);
    EXPECT_TRUE(UnnamedControls(&dialog).empty());
    const size_t from = w.sink->Entries().size();
    QTest::keyClick(dialog.List(), Qt::Key_Up);
    const auto entries = w.sink->Entries();
    ASSERT_EQ(entries.size(), from + 1);
    EXPECT_EQ(entries.back().message, 0xC0u | (23u << 8));
    // Without an open player the list only chooses.
    ASSERT_TRUE(w.Run(cmd::kPlaySingleInstrument));
    const size_t stopped = w.sink->Entries().size();
    QTest::keyClick(dialog.List(), Qt::Key_Up);
    EXPECT_EQ(w.sink->Entries().size(), stopped);
    EXPECT_EQ(dialog.SelectedProgram(), 22);
}

TEST(Playback, LiveControlsReachThePartsChannelWhilePlaying)
{
    PlayingWindow w;
    ASSERT_TRUE(w.ok && w.view);
    // The controls set the part's settings whether it plays or not.
    EXPECT_TRUE(w.app.Router().QueryState(cmd::kMidiVolume).IsEnabled());
    ASSERT_TRUE(w.PlayFromTheStart(cmd::kPlayAllInstruments, 1));
    EXPECT_TRUE(w.app.Router().QueryState(cmd::kMidiVolume).IsEnabled());
    EXPECT_FALSE(w.app.Router().QueryState(cmd::kMidiVolume + 6).IsEnabled()) << "soft pedal sets and sends nothing";
    w.prompts.numbers = {90, 33};
    ASSERT_TRUE(w.Run(cmd::kMidiVolume));
    ASSERT_TRUE(w.Run(cmd::kMidiVibrato));
    const auto entries = w.sink->Entries();
    ASSERT_GE(entries.size(), 2u);
    // The second part plays on channel 1 in tutti.
    EXPECT_EQ(entries[entries.size() - 2].message, 0xB1u | (7u << 8) | (90u << 16));
    EXPECT_EQ(entries.back().message, 0xB1u | (1u << 8) | (33u << 16));
}

TEST(Playback, WithoutASoundDevicePlaySaysSoOnceAndNothingHangs)
{
    PlayingWindow w;
    ASSERT_TRUE(w.ok && w.view);
    w.refuse = true;
    w.PlaceCursor(0, 0, 0);
    const size_t before = w.prompts.messages.size();
    ASSERT_TRUE(w.Run(cmd::kPlayAllInstruments));
    ASSERT_EQ(w.prompts.messages.size(), before + 1);
    EXPECT_EQ(w.prompts.messages.back(), "no sound card");
    EXPECT_FALSE(w.app.Router().QueryState(cmd::kPlayAll).Checked().value_or(true));
    EXPECT_FALSE(w.app.Router().QueryState(cmd::kPause).IsEnabled());
    EXPECT_NE(w.view->GetCaretShape(), CPellarkView::kCaretPlayback);
}

TEST(Playback, AnEchoSoundsTheChordOnThePartsChannelAndProgramAndEndsASecondLater)
{
    PlayingWindow w;
    ASSERT_TRUE(w.ok && w.view);
    CSystemArray* s = w.doc->GetCurrentSection();
    w.PlaceCursor(0, 1, 0);
    nChord chord;
    for (int pitch : {64, 0, 67}) { // a note without pitch is not sounded
        auto* n = new nNotes;
        n->pitch = static_cast<BYTE>(pitch);
        chord.notes.Add(n);
    }
    nChord rest;
    struct Case {
        const char* name;
        int family;
        const nChord* chord;
        std::vector<std::uint32_t> messages;
    } cases[] = {
        {"a chord",
         0,
         &chord,
         {0xC0u | (21u << 8), 0x90u | (64u << 8) | (0x40u << 16), 0x90u | (67u << 8) | (0x40u << 16)}},
        {"percussion",
         4,
         &chord,
         {0xC0u | (21u << 8), 0x99u | (64u << 8) | (0x40u << 16), 0x99u | (67u << 8) | (0x40u << 16)}},
        {"a rest", 0, &rest, {0xC0u | (21u << 8)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s->GetDefinition(1)->m_family = static_cast<BYTE>(c.family);
        const size_t from = w.echo->Entries().size();
        w.view->SoundEcho(*c.chord);
        const auto entries = w.echo->Entries();
        std::vector<std::uint32_t> sent;
        for (size_t i = from; i < entries.size(); ++i)
            if (entries[i].message != kReset) sent.push_back(entries[i].message);
        EXPECT_EQ(sent, c.messages);
        EXPECT_TRUE(w.view->IsEchoOpen());
    }
    // Quick echoes keep one output open; a second after the last it is
    // reset (the notes end) and closed.
    EXPECT_EQ(w.echoOpened, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.view->IsEchoOpen(); }, kPatienceMs));
    EXPECT_EQ(w.echo->Entries().back().message, kReset);
    // Playing closes an open echo first.
    w.view->SoundEcho(chord);
    ASSERT_TRUE(w.Run(cmd::kPlayAllInstruments));
    EXPECT_FALSE(w.view->IsEchoOpen());
}

TEST(Playback, ATypedNoteSoundsWhilePlayNoteOnInputIsChecked)
{
    PlayingWindow w;
    ASSERT_TRUE(w.ok && w.view);
    w.PlaceCursor(0, 1, 0);
    const auto checked = [&] { return w.app.Router().QueryState(cmd::kEchoOnUpdate).Checked().value_or(false); };
    const auto sent = [&](size_t from) {
        std::vector<std::uint32_t> messages;
        const auto entries = w.echo->Entries();
        for (size_t i = from; i < entries.size(); ++i)
            if (entries[i].message != kReset) messages.push_back(entries[i].message);
        return messages;
    };
    const auto noteOn = [](int pitch) { return 0x90u | (static_cast<std::uint32_t>(pitch) << 8) | (0x40u << 16); };
    EXPECT_TRUE(checked());
    // The note of a line above the chord, put into it with Shift+0: the
    // chord sounds with it, on the part's program.
    QTest::keyClick(w.view, Qt::Key_Up);
    QTest::keyClick(w.view, Qt::Key_Up);
    QTest::keyClick(w.view, Qt::Key_0, Qt::ShiftModifier);
    const nNotes* typed = w.view->GetCaretNote();
    ASSERT_TRUE(typed && typed->pitch != 0);
    const auto first = sent(0);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), 0xC0u | (21u << 8));
    EXPECT_NE(std::find(first.begin(), first.end(), noteOn(typed->pitch)), first.end());
    EXPECT_EQ(w.echoOpened, 1);

    // Unchecked from the Edit menu: an entered note sounds nothing.
    ASSERT_TRUE(w.Run(cmd::kEchoOnUpdate));
    EXPECT_FALSE(checked());
    const size_t before = w.echo->Entries().size();
    QTest::keyClick(w.view, Qt::Key_Up);
    QTest::keyClick(w.view, Qt::Key_0, Qt::ShiftModifier);
    ASSERT_TRUE(w.view->GetCaretNote());
    EXPECT_TRUE(sent(before).empty());
    ASSERT_TRUE(w.Run(cmd::kEchoOnUpdate));
    EXPECT_TRUE(checked());
}

TEST(Playback, CreateMidiFileWritesWhatTheToolWrites)
{
    PlayingWindow w;
    ASSERT_TRUE(w.ok && w.view);
    window::RecordingShell shell;
    const QString mid = w.dir.path() + "/window.mid";
    // Cancelled: nothing written.
    ASSERT_TRUE(w.Run(cmd::kCreateMidiFile));
    EXPECT_FALSE(QFile::exists(mid));
    w.prompts.files = {mid};
    ASSERT_TRUE(w.Run(cmd::kCreateMidiFile));
    ASSERT_TRUE(QFile::exists(mid));
    EXPECT_EQ(shell.opened, std::vector<QString>{mid});

    const std::string tool = std::string(CORVIN_BUILD_DIR) + "/tools/plktool/plktool";
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "plktool not built";
    const std::string byTool = (w.dir.path() + "/tool.mid").toStdString();
    ASSERT_EQ(fixtures::RunCommand(tool + " midi " + w.path + " " + byTool).status, 0);
    EXPECT_EQ(ReadWholeFile(mid.toStdString(), 1 << 20), ReadWholeFile(byTool, 1 << 20));
    if (std::system("/usr/bin/python3 -c 'import mido' 2>/dev/null") != 0) GTEST_SKIP() << "python3-mido missing";
    const auto py =
        fixtures::RunCommand("/usr/bin/python3 -c \"import mido; print(sum(1 for t in mido.MidiFile('" +
                             mid.toStdString() + "').tracks for m in t if m.type == 'note_on' and m.velocity > 0))\"");
    EXPECT_EQ(py.out, "64\n");
}

TEST(Playback, EveryMidiCommandIsInTheMidiMenuWithANameAndAHandler)
{
    PlayingWindow w;
    ASSERT_TRUE(w.ok && w.view);
    const CommandTable& table = CommandTable::Builtin();
    for (int id : {cmd::kPlayAllInstruments, cmd::kPlaySingleInstrument, cmd::kPlayVoice, cmd::kPause, cmd::kTempo,
                   cmd::kMidiPatch, cmd::kMidiVolume, cmd::kMidiVibrato}) {
        SCOPED_TRACE(id);
        const CommandInfo* info = table.Find(id);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->menu, "&MIDI");
        EXPECT_FALSE(info->AccessibleName().empty());
        QAction* action = w.app.Router().Action(id);
        ASSERT_NE(action, nullptr);
        EXPECT_FALSE(action->associatedObjects().isEmpty()) << "in no menu";
    }
    // The toolbar: its buttons are the table's commands, in its order.
    auto* bar = w.app.MainFrame()->findChild<QToolBar*>("MidiPlayBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->windowTitle(), "MIDI Play Bar");
    const std::vector<int> wanted = {
        cmd::kPlayInstrument,   cmd::kPlayAll, cmd::kPause,     cmd::kMuteInstrument,     0,
        cmd::kPlayThruTimidity, cmd::kTempo,   cmd::kMidiPatch, cmd::kResetMidiPlayerPath};
    const QList<QAction*> buttons = bar->actions();
    ASSERT_EQ(buttons.size(), qsizetype(wanted.size()));
    for (size_t i = 0; i < wanted.size(); ++i) {
        SCOPED_TRACE(i);
        QAction* b = buttons[qsizetype(i)];
        if (wanted[i] == 0)
            EXPECT_TRUE(b->isSeparator());
        else
            EXPECT_EQ(b, w.app.Router().Action(wanted[i]));
    }
    EXPECT_EQ(w.app.Router().Action(cmd::kPlaySingleInstrument)->shortcut(), QKeySequence(Qt::Key_F10));
    // F10 itself plays, and again stops.
    w.PlaceCursor(0, 0, 0);
    w.app.MainFrame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.app.MainFrame()));
    w.view->setFocus();
    QTest::keyClick(w.view, Qt::Key_F10);
    EXPECT_TRUE(w.view->GetPlayer() && w.view->GetPlayer()->IsOpen());
    QTest::keyClick(w.view, Qt::Key_F10);
    EXPECT_FALSE(w.view->GetPlayer()->IsOpen());
}
