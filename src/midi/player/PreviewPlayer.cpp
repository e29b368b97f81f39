/*
 * Keeps one shared player for short chord previews, made on first use and held in a static Shared.
 * PlayPreviewChords turns chords into stream events and starts them; the player's notices go to a
 * queue that PreviewOwner's thread works off, so a preview can close itself at its end without
 * help from a window. The public calls that touch the player and that thread both hold
 * PreviewLock, which keeps them from using it at once.
 */
#include "midi/player/PreviewPlayer.h"

#include "framework/core/Prompt.h"
#include "midi/player/DeviceStreams.h"
#include "model/chords/ChordArray.h"
#include "model/instruments/Tuning.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// Every use of the shared player, and every notice it works off, holds this.
std::recursive_mutex& PreviewLock()
{
    static std::recursive_mutex lock;
    return lock;
}

class PreviewOwner : public MidiPlayerOwner {
public:
    PreviewOwner() : m_thread([this] { Run(); }) {}
    ~PreviewOwner() override
    {
        {
            std::lock_guard g(m_lock);
            m_quit = true;
            m_wake.notify_all();
        }
        m_thread.join();
    }
    void OnPlayerMessage(MidiOutStream*, DWORD) override {}
    void PostToOwnerThread(std::function<void()> fn) override
    {
        std::lock_guard g(m_lock);
        m_queue.push_back(std::move(fn));
        m_wake.notify_all();
    }
    // Device failures are reported on the caller's thread, inside Play.
    void ShowMessage(const CString& text, const CString& caption) override { ::ShowMessage(text, caption); }

private:
    void Run()
    {
        for (;;) {
            std::function<void()> fn;
            {
                std::unique_lock g(m_lock);
                m_wake.wait(g, [&] { return m_quit || !m_queue.empty(); });
                // Quitting waits until the queue is empty, so closures posted before the end still
                // run; those of a deleted player return at once.
                if (m_queue.empty()) return;
                fn = std::move(m_queue.front());
                m_queue.pop_front();
            }
            std::lock_guard preview(PreviewLock());
            fn();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    bool m_quit = false;
    // Declared last so that the lock, queue and flag exist before the thread starts in Run.
    std::thread m_thread;
};

// The player is declared after the owner it points to, so it is destroyed first.
struct Shared {
    MidiStreamFactory devices;
    std::function<int()> count;
    std::unique_ptr<PreviewOwner> owner;
    std::unique_ptr<MidiOutStream> player;
};

Shared& State()
{
    static Shared shared;
    return shared;
}

// The caller must hold PreviewLock. The device id is left to its default, so the shared player
// keeps the id that was current when it was made until it is destroyed.
MidiOutStream& Player()
{
    Shared& s = State();
    if (!s.player) {
        if (!s.devices) {
            s.devices = OutputDeviceStreams();
            s.count = OutputDeviceCount;
        }
        if (!s.owner) s.owner = std::make_unique<PreviewOwner>();
        s.player = std::make_unique<MidiOutStream>(s.owner.get(), s.devices);
        if (s.count) s.player->SetDeviceCounter(s.count);
    }
    return *s.player;
}

} // namespace

void SetPreviewDevices(MidiStreamFactory devices, std::function<int()> count)
{
    DestroySharedPreviewPlayer();
    std::lock_guard g(PreviewLock());
    State().devices = std::move(devices);
    State().count = std::move(count);
}

void StopSharedPreview()
{
    std::lock_guard g(PreviewLock());
    if (State().player) State().player->Stop();
}

// The factory and counter stay, so the next preview builds a new player on them.
void DestroySharedPreviewPlayer()
{
    std::unique_ptr<PreviewOwner> owner;
    {
        std::lock_guard g(PreviewLock());
        if (State().player) State().player->Stop();
        State().player.reset();
        owner = std::move(State().owner);
    }
    owner.reset(); // its thread may wait for the lock: joined outside it
}

bool HasSharedPreviewPlayer()
{
    std::lock_guard g(PreviewLock());
    return State().player != nullptr;
}

bool SharedPreviewIsPlaying()
{
    std::lock_guard g(PreviewLock());
    return State().player && State().player->IsOpen();
}

int PlayPreviewChords(const nChordArray& chords, int tempo, int program)
{
    strMidiBuffer notes;
    for (const nChord* c : chords) {
        if (!c || !c->IsOrdinary()) continue;
        for (const nNotes* n : c->notes)
            if (n && n->pitch > 0 && n->pitch <= 127)
                notes.Add(new strMidiNote(kMidiNoteOn, static_cast<DWORD>(std::max(c->startTick, 0)), n->pitch, 80, 0,
                                          std::max(c->DurationTicks(), 1)));
    }
    notes.SortByPlayOrder();
    notes.AddNoteOffs();
    std::vector<BYTE> bytes;
    // Counting from the first note drops leading silence: with it at tick 960, an event there gets
    // delta 0 and a following one at 1152 gets 192.
    DWORD previous = notes.IsEmpty() ? 0 : notes.GetAt(0)->time;
    for (const strMidiNote* e : notes) {
        midiout::StreamEvent ev;
        if (!MidiOutStream::StreamEventFor(*e, e->time - previous, ev)) continue;
        MidiOutStream::AppendStreamEvent(bytes, ev);
        previous = e->time;
    }
    std::lock_guard g(PreviewLock());
    // With no usable notes the bytes are empty: a running preview is still stopped, but none
    // starts.
    return Player().PlayPreview(tempo, std::clamp(program, 0, 127), bytes);
}

void SendPreviewController(int value, int controller, int channel)
{
    std::lock_guard g(PreviewLock());
    if (State().player) State().player->SendController(value, controller, channel);
}

void InstallTuningPreview()
{
    nTuning::SetPreviewPlayer(PlayPreviewChords);
    // Stopping from the tuning side deletes the player and its thread, not just the sound.
    nTuning::SetPreviewStop(DestroySharedPreviewPlayer);
}
