#include "midi/player/MidiOutStream.h"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <thread>

namespace {

using midiout::ManualClock;
using midiout::MidiStream;
using midiout::RecordingSink;
using midiout::StreamEvent;

// The owner window: notices queue up until the test pumps them, as a user
// interface thread would.
class TestOwner : public MidiPlayerOwner {
public:
    void OnPlayerMessage(MidiOutStream*, DWORD lParam) override { messages.push_back(lParam); }
    void PostToOwnerThread(std::function<void()> fn) override
    {
        std::lock_guard g(lock);
        queue.push_back(std::move(fn));
    }
    void ShowMessage(const CString& text, const CString& caption) override
    {
        boxes.push_back(caption.ToUtf8() + ": " + text.ToUtf8());
    }
    void Pump()
    {
        for (;;) {
            std::function<void()> fn;
            {
                std::lock_guard g(lock);
                if (queue.empty()) return;
                fn = std::move(queue.front());
                queue.pop_front();
            }
            fn();
        }
    }
    std::mutex lock;
    std::deque<std::function<void()>> queue;
    std::vector<DWORD> messages;
    std::vector<std::string> boxes;
};

struct Rig {
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    MidiStream* stream = nullptr;
    TestOwner owner;
    MidiOutStream player{&owner, [this](int, CString&) {
                             auto s = std::make_unique<MidiStream>(sink, clock);
                             stream = s.get();
                             return s;
                         }};

    void Advance(std::uint64_t us)
    {
        clock->AdvanceBy(us);
        ASSERT_TRUE(stream->WaitUntilCaughtUp());
        owner.Pump();
    }
    std::vector<std::uint32_t> Notes() const
    {
        std::vector<std::uint32_t> out;
        for (auto& e : sink->Entries())
            if (e.message != 0xFFFFFFFFu && ((e.message & 0xF0) == 0x90 || (e.message & 0xF0) == 0x80))
                out.push_back(e.message);
        return out;
    }
};

std::vector<BYTE> Stream(std::initializer_list<strMidiNote> notes)
{
    std::vector<BYTE> bytes;
    DWORD previous = 0;
    for (const strMidiNote& n : notes) {
        StreamEvent e;
        if (MidiOutStream::StreamEventFor(n, n.time - previous, e)) MidiOutStream::AppendStreamEvent(bytes, e);
        previous = n.time;
    }
    return bytes;
}

// Four quarter notes on channel 0 at 192 ticks a beat; 120 bpm is 500 ms a beat.
std::vector<BYTE> FourQuarters()
{
    return Stream({{kMidiNoteOn, 0, 60, 80},
                   {kMidiNoteOff, 192, 60, 80},
                   {kMidiNoteOn, 192, 62, 80},
                   {kMidiNoteOff, 384, 62, 80},
                   {kMidiNoteOn, 384, 64, 80},
                   {kMidiNoteOff, 576, 64, 80},
                   {kMidiNoteOn, 576, 65, 80},
                   {kMidiNoteOff, 768, 65, 80}});
}

TEST(MidiStreamEvents, WordsAndCallbackFlags)
{
    StreamEvent e;
    ASSERT_TRUE(MidiOutStream::StreamEventFor(strMidiNote(kMidiNoteOn, 0, 60, 100, 0), 0, e));
    EXPECT_EQ(e.word, 0x00643C90u); // no delta: no notice
    ASSERT_TRUE(MidiOutStream::StreamEventFor(strMidiNote(kMidiNoteOn, 0, 60, 100, 0), 5, e));
    EXPECT_EQ(e.word, 0x40643C90u);
    ASSERT_TRUE(MidiOutStream::StreamEventFor(strMidiNote(kMidiNoteOff, 0, 60, 100, 3), 5, e));
    EXPECT_EQ(e.word, 0x00643C83u); // other channels never raise notices
    ASSERT_TRUE(MidiOutStream::StreamEventFor(strMidiNote(kMidiPositionCue, 0, 2, 7), 0, e));
    EXPECT_EQ(e.word, 0x42020007u);
    ASSERT_TRUE(MidiOutStream::StreamEventFor(strMidiNote(kMidiPositionCue, 0, 17, 1), 0, e));
    EXPECT_EQ(e.word, 0x02110001u); // a repeat sign is no position
    EXPECT_FALSE(MidiOutStream::StreamEventFor(strMidiNote(kMidiScoreEvent, 0, 1, 1), 0, e));
}

TEST(MidiStreamEvents, BuffersOf32760Bytes)
{
    struct Case {
        size_t events;
        std::vector<size_t> sizes;
    } cases[] = {{0, {}},
                 {2730, {2730}},
                 {2731, {2730, 1}},
                 {2730 * 9 + 5, {2730, 2730, 2730, 2730, 2730, 2730, 2730, 2730, 2730, 5}}};
    for (const Case& c : cases) {
        std::vector<BYTE> bytes(c.events * 12, 0);
        auto buffers = MidiOutStream::CutIntoBuffers(bytes);
        std::vector<size_t> sizes;
        for (auto& b : buffers) sizes.push_back(b.size());
        EXPECT_EQ(sizes, c.sizes) << c.events;
    }
}

TEST(MidiPlayer, PlaysInTimeWithNoticesInOrderAndClosesOnce)
{
    Rig rig;
    ASSERT_EQ(rig.player.Play({MidiChannelSetup{}}, FourQuarters()), 1);
    EXPECT_TRUE(rig.player.IsOpen()); // the open notice came before Play returned
    rig.Advance(0);
    EXPECT_EQ(rig.Notes().size(), 1u);
    rig.Advance(499'999);
    EXPECT_EQ(rig.Notes().size(), 1u);
    rig.Advance(1);
    EXPECT_EQ(rig.Notes().size(), 3u);
    rig.Advance(1'500'000);
    EXPECT_EQ(rig.Notes().size(), 8u);
    EXPECT_FALSE(rig.player.IsOpen());
    // The four note-offs come with a delta on channel 0 and raise notices;
    // the note-ons at the same ticks do not; then the end closed the stream.
    ASSERT_EQ(rig.owner.messages.size(), 5u);
    EXPECT_EQ(rig.owner.messages.back(), kPlayerClosed);
    EXPECT_EQ(rig.owner.messages[0] & 0x00FFFFFFu, 0x00503C80u);
    EXPECT_TRUE(rig.owner.boxes.empty());
    // The channel set-up sent no data byte above 127.
    for (auto& e : rig.sink->Entries())
        if (e.message != 0xFFFFFFFFu) {
            EXPECT_LE((e.message >> 8) & 0xFF, 127u);
            EXPECT_LE((e.message >> 16) & 0xFF, 127u);
        }
}

TEST(MidiPlayer, StopSilencesDropsLateNoticesAndEndsOnce)
{
    Rig rig;
    ASSERT_EQ(rig.player.Play({MidiChannelSetup{}}, FourQuarters()), 1);
    rig.clock->AdvanceBy(500'000);
    ASSERT_TRUE(rig.stream->WaitUntilCaughtUp());
    // Notices are queued but not delivered yet when the stop comes.
    EXPECT_EQ(rig.player.Stop(), 1);
    EXPECT_EQ(rig.owner.messages, (std::vector<DWORD>{kPlayerClosed}));
    rig.owner.Pump();
    EXPECT_EQ(rig.owner.messages, (std::vector<DWORD>{kPlayerClosed}));
    EXPECT_EQ(rig.sink->Entries().back().message, 0xFFFFFFFFu); // silenced
    EXPECT_EQ(rig.player.Stop(), 0);
    // And the player can be used again.
    ASSERT_EQ(rig.player.Play({}, FourQuarters()), 1);
    rig.Advance(2'000'000);
    EXPECT_EQ(rig.owner.messages.back(), kPlayerClosed);
    EXPECT_EQ(std::count(rig.owner.messages.begin(), rig.owner.messages.end(), kPlayerClosed), 2);
}

TEST(MidiPlayer, PlayWhileOpenStopsInstead)
{
    Rig rig;
    ASSERT_EQ(rig.player.Play({}, FourQuarters()), 1);
    EXPECT_EQ(rig.player.Play({}, FourQuarters()), 0);
    EXPECT_FALSE(rig.player.IsOpen());
    EXPECT_EQ(rig.owner.messages, (std::vector<DWORD>{kPlayerClosed}));
}

TEST(MidiPlayer, NothingToPlayStartsNothing)
{
    Rig rig;
    EXPECT_EQ(rig.player.Play({}, {}), 0);
    EXPECT_FALSE(rig.player.IsOpen());
    EXPECT_TRUE(rig.owner.messages.empty());
    EXPECT_TRUE(rig.owner.boxes.empty());
}

TEST(MidiPlayer, ADeviceThatCannotOpenIsReported)
{
    TestOwner owner;
    MidiOutStream player(&owner, [](int, CString& error) {
        error = "The specified device identifier is out of range.";
        return std::unique_ptr<MidiStream>();
    });
    EXPECT_EQ(player.Play({}, FourQuarters()), 0);
    ASSERT_EQ(owner.boxes.size(), 1u);
    EXPECT_EQ(owner.boxes[0], "MIDI ERROR: The specified device identifier is out of range.");
}

TEST(MidiPlayer, TheDeviceCheckGivesTheTextOfItsResult)
{
    const std::pair<int, const char*> texts[] = {
        {2, "The specified device identifier is out of range."},
        {6, "The driver is not installed. "},
        {7, "The system is unable to load mapper string description."},
        {11, "The specified pointer or structure is invalid."},
        {5, ""},
    };
    for (auto [result, text] : texts) EXPECT_EQ(MidiOutStream::DeviceCheckText(result), text) << result;

    // A device id beyond the list, and no device layer at all: the check's
    // own box without caption, and no stream opened.
    int opened = 0;
    MidiStreamFactory factory = [&](int, CString&) {
        ++opened;
        return std::unique_ptr<MidiStream>();
    };
    TestOwner owner;
    MidiOutStream gone(&owner, factory, 3);
    gone.SetDeviceCounter([] { return 2; });
    EXPECT_EQ(gone.Play({}, FourQuarters()), 0);
    EXPECT_EQ(gone.CheckDevice(), 2);
    MidiOutStream none(&owner, nullptr);
    EXPECT_EQ(none.Play({}, FourQuarters()), 0);
    EXPECT_EQ(owner.boxes, (std::vector<std::string>{": The specified device identifier is out of range.",
                                                     ": The specified device identifier is out of range.",
                                                     ": The driver is not installed. "}));
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(gone.IsOpen());
}

TEST(MidiPlayer, PauseResumeAndTempoChangeWhilePlaying)
{
    Rig rig;
    ASSERT_EQ(rig.player.Play({}, FourQuarters()), 1);
    rig.Advance(250'000); // half way through the first beat
    rig.player.Pause();
    rig.Advance(10'000'000);
    EXPECT_EQ(rig.Notes().size(), 1u);
    rig.player.Resume();
    rig.player.SetTempo(240); // 250 ms a beat from here
    rig.Advance(249'999);
    EXPECT_EQ(rig.Notes().size(), 1u);
    rig.Advance(1);
    EXPECT_EQ(rig.Notes().size(), 3u);
    rig.Advance(750'000);
    EXPECT_EQ(rig.Notes().size(), 8u);
    EXPECT_EQ(rig.owner.messages.back(), kPlayerClosed);
}

TEST(MidiPlayer, LiveControllersOnlyWhileOpen)
{
    Rig rig;
    rig.player.OnControlCommand(33965, 2, 99);
    EXPECT_TRUE(rig.sink->Entries().empty());
    ASSERT_EQ(rig.player.Play({}, FourQuarters()), 1);
    // The first note is due at once on the stream's thread: let it sound
    // first, so that only the controllers come after.
    rig.Advance(0);
    const size_t before = rig.sink->Entries().size();
    rig.player.OnControlCommand(33965, 2, 99);  // volume
    rig.player.OnControlCommand(33975, 5, 300); // celeste, always channel 0, clamped
    rig.player.OnControlCommand(33967, 2, 10);  // velocity: no controller
    auto entries = rig.sink->Entries();
    ASSERT_EQ(entries.size(), before + 2);
    EXPECT_EQ(entries[before].message, 0x006307B2u);
    EXPECT_EQ(entries[before + 1].message, 0x007F5EB0u);
    rig.player.Stop();
}

TEST(MidiPlayer, DestroyedWithNoticesPendingIsSafe)
{
    TestOwner owner;
    auto sink = std::make_shared<RecordingSink>();
    auto clock = std::make_shared<midiout::FreeRunningClock>();
    {
        MidiStream* stream = nullptr;
        MidiOutStream player(&owner, [&](int, CString&) {
            auto s = std::make_unique<MidiStream>(sink, clock);
            stream = s.get();
            return s;
        });
        ASSERT_EQ(player.Play({}, FourQuarters()), 1);
        ASSERT_TRUE(stream->WaitUntilCaughtUp()); // every note played, the last buffer done
    }
    {
        std::lock_guard g(owner.lock);
        EXPECT_GE(owner.queue.size(), 2u); // position notices and the done notice wait
    }
    EXPECT_EQ(owner.messages, std::vector<DWORD>{kPlayerClosed}); // the close, while destroyed
    owner.Pump();                                                 // the notices of a destroyed player do nothing
    EXPECT_EQ(owner.messages, std::vector<DWORD>{kPlayerClosed});
}

} // namespace

#include "midi/section/SectionMidi.h"
#include "model/score/Score.h"

namespace {

// A section of two bars of two quarters at 120 plays in a second, and the
// view hears of each bar as it sounds.
TEST(MidiPlayer, PlaysABuiltSectionWithBarNotices)
{
    CSystemArray s;
    s.m_metreNumerator = 2;
    s.m_metreDenominator = 4;
    s.m_tempoWord = 120;
    s.GetDefinition(0)->m_midi.m_program = 24;
    nChordArray& v = s.GetSystem(0)->GetAt(0)->m_voice1;
    for (int bar = 0; bar < 2; ++bar) {
        for (int k = 0; k < 2; ++k) {
            auto* c = new nChord;
            c->rhythm = 3;
            auto* n = new nNotes;
            n->pitch = static_cast<BYTE>(60 + bar * 2 + k);
            c->notes.Add(n);
            v.Add(c);
        }
        auto* b = new nChord;
        b->flags = nChord::kPlainBar;
        v.Add(b);
    }
    const SectionPlayback p = BuildSectionPlayback(s);
    EXPECT_EQ(p.bpm, 120);
    EXPECT_EQ(p.channels[0].program, 24);
    Rig rig;
    rig.player.SetTempo(p.bpm);
    ASSERT_EQ(rig.player.Play(p.channels, p.streamBytes), 1);
    rig.Advance(0);
    rig.Advance(2'000'000);
    EXPECT_FALSE(rig.player.IsOpen());
    const auto notes = rig.Notes();
    ASSERT_EQ(notes.size(), 8u);
    EXPECT_EQ(notes[0] & 0xFFFF, 0x3C90u);
    EXPECT_EQ(notes[7] & 0xFFFF, 0x3F80u);
    std::vector<DWORD> bars;
    for (DWORD m : rig.owner.messages)
        if ((m & 0xFF000000u) == (midiout::kEventNop | midiout::kEventCallback)) bars.push_back(m & 0xFFFFFF);
    EXPECT_EQ(bars,
              (std::vector<DWORD>{0x000001, 0x000002})); // at the ends of bars 1 and 2: system 0, bar lines 1 and 2
    EXPECT_EQ(rig.owner.messages.back(), kPlayerClosed);
}

// Eight bars of two quarters in each of two parts; bar b of part p holds
// the keys 40 + 20p + 2b and one above.
void TwoPartsOfEightBars(CSystemArray& s)
{
    s.m_metreNumerator = 2;
    s.m_metreDenominator = 4;
    s.m_tempoWord = 120;
    s.AddInstrument(new CInstrumentDlg);
    for (int p = 0; p < 2; ++p) {
        s.GetDefinition(p)->m_midi.m_program = static_cast<BYTE>(10 + p);
        nChordArray& v = s.GetSystem(0)->GetAt(p)->m_voice1;
        for (int bar = 0; bar < 8; ++bar) {
            for (int k = 0; k < 2; ++k) {
                auto* c = new nChord;
                c->rhythm = 3;
                auto* n = new nNotes;
                n->pitch = static_cast<BYTE>(40 + 20 * p + 2 * bar + k);
                c->notes.Add(n);
                v.Add(c);
            }
            auto* b = new nChord;
            b->flags = nChord::kPlainBar;
            v.Add(b);
        }
    }
}

TEST(MidiPlayer, PlaysOnePartFromABar)
{
    CSystemArray s;
    TwoPartsOfEightBars(s);
    // The caret on the second chord of bar 5 of part 2.
    s.GetSystem(0)->m_currentPart = 1;
    s.GetSystem(0)->GetAt(1)->GetCurrentStave()->m_cursor.x = 4 * 3 + 1;
    const PlaybackChoice choice = ChoiceAtCaret(s, 0);
    EXPECT_EQ(choice.part, 1);
    EXPECT_EQ(choice.fromBar, 5);
    const SectionPlayback p = BuildSectionPlayback(s, choice);
    EXPECT_EQ(p.channels[0].program, 11); // the part's program on channel 0
    Rig rig;
    rig.player.SetTempo(p.bpm);
    ASSERT_EQ(rig.player.Play(p.channels, p.streamBytes), 1);
    rig.Advance(0);
    // Four bars of two quarters at 120 a minute: four seconds.
    for (int i = 0; i < 8 && rig.player.IsOpen(); ++i) rig.Advance(500'000);
    EXPECT_FALSE(rig.player.IsOpen());
    // Part 2's keys of bars 5 to 8 on channel 0, one a quarter from the
    // start, in order, and nothing else.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> ons;
    for (const auto& e : rig.sink->Entries())
        if (e.message != 0xFFFFFFFFu && (e.message & 0xF0) == 0x90)
            ons.emplace_back(e.atMicroseconds, e.message & 0xFFFF);
    ASSERT_EQ(ons.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(ons[static_cast<size_t>(i)].second, static_cast<std::uint32_t>((68 + i) << 8 | 0x90));
        EXPECT_NEAR(double(ons[static_cast<size_t>(i)].first), i * 500'000.0, 2.0); // the clock's rounding
    }
}

TEST(MidiPlayer, TuttiFromTheLastBarAndPastIt)
{
    // Tutti from bar 8: both parts' last bar, each on its own channel.
    CSystemArray s;
    TwoPartsOfEightBars(s);
    PlaybackChoice tutti;
    tutti.fromBar = 8;
    const SectionPlayback p = BuildSectionPlayback(s, tutti);
    std::vector<std::uint32_t> words;
    for (size_t i = 8; i + 4 <= p.streamBytes.size(); i += 12) {
        const std::uint32_t w = p.streamBytes[i] | p.streamBytes[i + 1] << 8 | p.streamBytes[i + 2] << 16;
        if ((w & 0xF0) == 0x90) words.push_back(w & 0xFFFF);
    }
    EXPECT_EQ(words, (std::vector<std::uint32_t>{54 << 8 | 0x90, 74 << 8 | 0x91, 55 << 8 | 0x90, 75 << 8 | 0x91}));
    // Past the last bar there is nothing to play: no stream, no message.
    tutti.fromBar = 9;
    Rig rig;
    EXPECT_EQ(rig.player.Play(BuildSectionPlayback(s, tutti).channels, BuildSectionPlayback(s, tutti).streamBytes), 0);
    EXPECT_TRUE(rig.owner.boxes.empty());
}

} // namespace

namespace {

// Many notes on channel 1 (no position notices), one tick apart.
std::vector<BYTE> LongRun(int notes)
{
    std::vector<BYTE> bytes;
    for (int i = 0; i < notes; ++i) {
        StreamEvent e;
        MidiOutStream::StreamEventFor(strMidiNote(kMidiNoteOn, 0, 60, 90, 1), i ? 1 : 0, e);
        MidiOutStream::AppendStreamEvent(bytes, e);
    }
    return bytes;
}

// The stream's thread may hold an event it has taken but not yet sent when a
// stop comes: that note must not sound after the stop's silencing.
TEST(MidiStreamStress, NothingSoundsAfterAStopSilenced)
{
    auto sink = std::make_shared<RecordingSink>();
    auto clock = std::make_shared<midiout::FreeRunningClock>();
    MidiStream stream(sink, clock);
    const auto buffers = MidiOutStream::CutIntoBuffers(LongRun(5000));
    int late = 0;
    for (int round = 0; round < 300; ++round) {
        stream.Open(nullptr);
        for (const auto& b : buffers) stream.Out(b);
        stream.Restart();
        std::this_thread::sleep_for(std::chrono::microseconds(50 + round % 7 * 20));
        stream.Stop();
        const auto entries = sink->Entries();
        if (entries.empty() || entries.back().message != 0xFFFFFFFFu) ++late;
        stream.Close();
    }
    EXPECT_EQ(late, 0);
}

// Start and stop playback again and again while another thread moves the
// clock: every close is told once, and nothing reaches the owner after it.
TEST(MidiPlayerStress, StartStopWhileTheClockRuns)
{
    Rig rig;
    std::atomic<bool> done{false};
    std::thread ticker([&] {
        while (!done) {
            rig.clock->AdvanceBy(997);
            std::this_thread::yield();
        }
    });
    int closes = 0;
    for (int round = 0; round < 300; ++round) {
        ASSERT_EQ(rig.player.Play({}, round % 3 ? FourQuarters() : LongRun(3000)), 1) << round;
        for (int k = 0; k < round % 5; ++k) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            rig.owner.Pump();
        }
        if (rig.player.IsOpen()) {
            EXPECT_EQ(rig.player.Stop(), 1);
        }
        ASSERT_FALSE(rig.player.IsOpen());
        ++closes;
        ASSERT_EQ(std::count(rig.owner.messages.begin(), rig.owner.messages.end(), kPlayerClosed), closes) << round;
        ASSERT_EQ(rig.owner.messages.back(), kPlayerClosed) << round;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        rig.owner.Pump();
        ASSERT_EQ(rig.owner.messages.back(), kPlayerClosed) << round; // no late position
        const auto entries = rig.sink->Entries();
        ASSERT_EQ(entries.back().message, 0xFFFFFFFFu) << round; // silenced last
    }
    done = true;
    ticker.join();
}

// A player destroyed at any moment of its playback, its notices still
// queued at the owner, leaves nothing behind that runs.
TEST(MidiPlayerStress, DestroyedAtAnyMoment)
{
    TestOwner owner;
    auto sink = std::make_shared<RecordingSink>();
    for (int round = 0; round < 200; ++round) {
        auto clock = std::make_shared<midiout::FreeRunningClock>();
        {
            MidiOutStream player(&owner, [&](int, CString&) { return std::make_unique<MidiStream>(sink, clock); });
            ASSERT_EQ(player.Play({}, round % 2 ? FourQuarters() : LongRun(4000)), 1);
            std::this_thread::sleep_for(std::chrono::microseconds(round % 9 * 30));
            if (round % 3 == 0) owner.Pump();
        }
        EXPECT_EQ(sink->Entries().back().message, 0xFFFFFFFFu) << round;
        const size_t before = owner.messages.size();
        owner.Pump();
        EXPECT_EQ(owner.messages.size(), before) << round;
    }
}

} // namespace

namespace {

// A player makes its next stream before the last one goes: the old stream's
// end must not leave the new one deaf to the clock.
TEST(MidiStreamClock, AStreamGoneLeavesTheOthersOnTheClock)
{
    auto sink = std::make_shared<RecordingSink>();
    auto clock = std::make_shared<ManualClock>();
    auto first = std::make_unique<MidiStream>(sink, clock);
    MidiStream second(sink, clock);
    first.reset();
    second.Open(nullptr);
    second.Out(MidiOutStream::CutIntoBuffers(FourQuarters())[0]);
    second.Restart();
    ASSERT_TRUE(second.WaitUntilCaughtUp()); // waiting for the clock
    clock->AdvanceBy(2'000'000);
    ASSERT_TRUE(second.WaitUntilCaughtUp());
    EXPECT_EQ(second.PositionTicks(), 768u);
    second.Close();
}

} // namespace

namespace {

// A window that closes, and so deletes its player, when the player tells it
// the stream has closed.
class ClosingOwner : public TestOwner {
public:
    void OnPlayerMessage(MidiOutStream* p, DWORD lParam) override
    {
        TestOwner::OnPlayerMessage(p, lParam);
        if (lParam == kPlayerClosed) player.reset();
    }
    std::unique_ptr<MidiOutStream> player;
};

TEST(MidiPlayer, AnOwnerMayDeleteThePlayerWhenTheStreamCloses)
{
    auto sink = std::make_shared<RecordingSink>();
    auto clock = std::make_shared<ManualClock>();
    for (bool stopped : {true, false}) {
        ClosingOwner owner;
        MidiStream* stream = nullptr;
        owner.player = std::make_unique<MidiOutStream>(&owner, [&](int, CString&) {
            auto s = std::make_unique<MidiStream>(sink, clock);
            stream = s.get();
            return s;
        });
        ASSERT_EQ(owner.player->Play({}, FourQuarters()), 1);
        if (stopped) {
            EXPECT_EQ(owner.player->Stop(), 1);
        } else {
            clock->AdvanceBy(3'000'000);
            ASSERT_TRUE(stream->WaitUntilCaughtUp());
            owner.Pump();
        }
        EXPECT_FALSE(owner.player);
        EXPECT_EQ(owner.messages.back(), kPlayerClosed);
    }
}

} // namespace
