// The shared preview player: a tuning played course by course, closing its
// stream by itself at the end, and one preview at a time.
#include "midi/player/PreviewPlayer.h"
#include "model/instruments/TabInstrument.h"
#include "support/Patience.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using midiout::ManualClock;
using midiout::MidiStream;
using midiout::RecordingSink;

// Puts the shared preview player on a recording sink and a clock moved by hand, so a test decides
// how much time passes and reads back the messages sent. The player and its devices are shared by
// the whole program, so one rig at a time may exist.
struct PreviewRig {
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Points at the latest stream opened but doesn't own it. It is null until a preview starts and
    // is replaced by the next one.
    MidiStream* stream = nullptr;
    int opened = 0;

    PreviewRig()
    {
        SetPreviewDevices([this](int, CString&) {
            ++opened;
            auto s = std::make_unique<MidiStream>(sink, clock);
            stream = s.get();
            return s;
        });
        InstallTuningPreview();
    }
    // The device function holds a pointer to this rig, so it has to be removed before the rig is
    // gone. The player goes first, while everything it plays through still exists.
    ~PreviewRig()
    {
        DestroySharedPreviewPlayer();
        nTuning::SetPreviewPlayer(nullptr);
        SetPreviewDevices(nullptr);
    }
    // Needs a preview to have opened a stream. Waiting for the stream to catch up makes sure that
    // what fell due is in the sink before a test reads it.
    void Advance(std::uint64_t us)
    {
        clock->AdvanceBy(us);
        ASSERT_TRUE(stream->WaitUntilCaughtUp());
    }
    // The preview's own thread closes the stream; wait for it a while.
    bool ClosesBySelf()
    {
        // This waits in real time, since the manual clock says nothing about when another thread
        // gets to run.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
        while (SharedPreviewIsPlaying() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return !SharedPreviewIsPlaying();
    }
    std::vector<int> KeysOn() const
    {
        std::vector<int> keys;
        // The status is the lowest byte and the key the next one: 0x644390 is a note-on for key
        // 0x43, which is 67.
        for (const auto& e : sink->Entries())
            if (e.message != 0xFFFFFFFFu && (e.message & 0xF0) == 0x90) keys.push_back(int(e.message >> 8) & 0x7F);
        return keys;
    }
};

nTuning Tuning(const char* text)
{
    CTabInstrument instrument;
    instrument.SetTuningText(CString(text));
    return instrument.GetTuning();
}

TEST(PreviewPlayer, PlaysEachCourseOnceAndClosesBySelf)
{
    struct Case {
        bool lower, reverse;
        std::vector<int> keys;
    };
    // Lower takes each course down a semitone, 67 to 66, and reverse plays the same keys from the
    // last course to the first.
    const Case cases[] = {
        {false, false, {67, 62, 57, 53, 48, 43, 41}},
        {false, true, {41, 43, 48, 53, 57, 62, 67}},
        {true, false, {66, 61, 56, 52, 47, 42, 40}},
    };
    for (const Case& k : cases) {
        PreviewRig rig;
        ASSERT_EQ(Tuning("GDAFCGF").PlayTuning(k.lower, 120, 24, k.reverse), 1);
        EXPECT_TRUE(SharedPreviewIsPlaying());
        // A half note a course at 120: seven seconds.
        for (int s = 0; s < 7; ++s) rig.Advance(1'000'000);
        EXPECT_EQ(rig.KeysOn(), k.keys);
        EXPECT_TRUE(rig.ClosesBySelf()) << "the preview's stream stayed open";
        const auto entries = rig.sink->Entries();
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.front().message & 0xFFFF, 0x18C0u); // program 24 on channel 0 first
    }
}

TEST(PreviewPlayer, ANewPreviewStopsTheOneBeforeAndDestroyForgetsThePlayer)
{
    PreviewRig rig;
    ASSERT_EQ(Tuning("GDAFCGF").PlayTuning(false, 120, 24, false), 1);
    // The first course sounds at once and the second after one second, so keys 67 and 62 are out
    // when the next preview cuts in.
    rig.Advance(1'000'000); // two courses sounded
    ASSERT_EQ(Tuning("EBGD").PlayTuning(false, 120, 24, false), 1);
    EXPECT_EQ(rig.opened, 2);
    for (int s = 0; s < 4; ++s) rig.Advance(1'000'000);
    // Both previews record into the same sink. After 67 and 62 come just the four courses of the
    // second tuning, so the first one sent nothing more.
    EXPECT_EQ(rig.KeysOn(), (std::vector<int>{67, 62, 64, 59, 55, 50}));
    EXPECT_TRUE(rig.ClosesBySelf());
    // The end of the music closes the stream but keeps the player, which goes away only when it is
    // destroyed.
    EXPECT_TRUE(HasSharedPreviewPlayer());
    DestroySharedPreviewPlayer();
    EXPECT_FALSE(HasSharedPreviewPlayer());
    // Nothing installed: the tuning has nothing to play through.
    nTuning::SetPreviewPlayer(nullptr);
    EXPECT_EQ(Tuning("EBGD").PlayTuning(false, 120, 24, false), 0);
}

} // namespace
