#pragma once
// A MIDI output stream: buffers of 12-byte stream events (delta ticks, stream
// id, event word) played on a thread of its own at the stream's tempo and
// time division, with the notices a player needs (open, done, position,
// close) in play order. Open and Close deliver their notice on the calling
// thread before they return; done and position notices come from the
// stream's thread. Stop and Close never wait for the caller's thread.
#include "framework/midiout/MidiClock.h"
#include "framework/midiout/MidiSink.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace midiout {

struct StreamEvent {
    std::uint32_t delta = 0;
    std::uint32_t streamId = 0;
    std::uint32_t word = 0;
};
static_assert(sizeof(StreamEvent) == 12);

constexpr std::uint32_t kEventCallback = 0x40000000u; // raise a position notice
constexpr std::uint32_t kEventNop = 0x02000000u;      // event type 2: nothing sounds
constexpr std::uint32_t kEventTypeMask = 0xFF000000u & ~kEventCallback;

enum class NoticeKind { Open = 967, Close = 968, Done = 969, Position = 970 };

struct Notice {
    NoticeKind kind;
    std::uint32_t eventWord = 0; // the event that raised a position notice
    int buffer = -1;             // the buffer a done notice is for
};

class MidiStream {
public:
    using NoticeFn = std::function<void(const Notice&)>;

    MidiStream(std::shared_ptr<MidiSink> sink, std::shared_ptr<MidiClock> clock);
    ~MidiStream();
    MidiStream(const MidiStream&) = delete;
    MidiStream& operator=(const MidiStream&) = delete;

    // Delivers the open notice before it returns. Paused until Restart.
    void Open(NoticeFn notices);
    bool IsOpen() const { return m_open; }
    void SetTimeDivision(std::uint32_t ticksPerBeat);
    // Microseconds per beat; takes effect at once, also while playing.
    void SetTempo(std::uint32_t microsecondsPerBeat);
    std::uint32_t Tempo() const { return m_usPerBeat; }
    // Queues a buffer; returns its index.
    int Out(std::vector<StreamEvent> events);
    void Restart(); // start or resume
    void Pause();   // keeps the position
    // Stops playing, silences the sink and forgets the queued buffers.
    void Stop();
    // Stops, then delivers the close notice on the calling thread.
    void Close();
    // Sends at once, also while a stream plays.
    void ShortMessage(std::uint32_t message);
    void Reset();
    // Ticks played of the current stream.
    std::uint64_t PositionTicks() const { return m_positionTicks; }
    // For tests on a manual clock: waits until the stream's thread has
    // played everything due at the clock's present time.
    bool WaitUntilCaughtUp(int timeoutMilliseconds = 30000);

private:
    void Run();
    void StopThread();
    std::uint64_t DueTime(std::uint64_t tick) const; // clock time of a tick; m_lock held

    std::shared_ptr<MidiSink> m_sink;
    std::shared_ptr<MidiClock> m_clock;
    NoticeFn m_notices;
    std::atomic<bool> m_open{false};

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_quit = false;
    bool m_playing = false;
    std::deque<std::pair<int, std::vector<StreamEvent>>> m_queue;
    size_t m_eventIndex = 0; // in the front buffer
    int m_nextBuffer = 0;
    std::uint32_t m_division = 192;
    std::atomic<std::uint32_t> m_usPerBeat{500000};
    // Tick m_anchorTick sounds at clock time m_anchorTime; moved on tempo
    // changes and resumes.
    std::uint64_t m_anchorTick = 0;
    std::uint64_t m_anchorTime = 0;
    std::atomic<std::uint64_t> m_positionTicks{0};
    std::uint64_t m_lastSinkTime = 0;
    bool m_idle = true; // the thread waits for a later time, a buffer or a restart
    std::condition_variable m_idleChanged;
    std::mutex m_sinkLock;
};

} // namespace midiout
