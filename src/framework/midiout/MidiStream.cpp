/*
 * Plays queued buffers of timed events on a worker thread. Callers change the queue, tempo and
 * play state under m_lock and notify m_wake; the worker then works out again when the next event
 * is due. Due times are counted from an anchor, a tick paired with a clock time, which moves when
 * the tempo, the division or the play state changes. Sending is guarded by m_sinkLock, taken after
 * m_lock where both are held, and notices are called with neither lock held.
 */
#include "framework/midiout/MidiStream.h"

#include <chrono>

namespace midiout {

MidiStream::MidiStream(std::shared_ptr<MidiSink> sink, std::shared_ptr<MidiClock> clock)
    : m_sink(std::move(sink)), m_clock(std::move(clock))
{
    m_clock->Attach(&m_wake, &m_lock);
}

MidiStream::~MidiStream()
{
    // The thread must be gone before Detach, since it waits on m_wake and uses the clock.
    StopThread();
    m_clock->Detach(&m_wake);
}

void MidiStream::Open(NoticeFn notices)
{
    StopThread();
    {
        std::lock_guard g(m_lock);
        m_notices = std::move(notices);
        m_queue.clear();
        m_eventIndex = 0;
        m_nextBuffer = 0;
        m_playing = false;
        m_quit = false;
        m_anchorTick = 0;
        m_positionTicks = 0;
        m_lastSinkTime = 0;
        m_idle = true;
    }
    m_open = true;
    m_thread = std::thread([this] { Run(); });
    if (m_notices) m_notices(Notice{NoticeKind::Open});
}

void MidiStream::SetTimeDivision(std::uint32_t ticksPerBeat)
{
    std::lock_guard g(m_lock);
    const std::uint64_t now = m_clock->Now();
    m_anchorTime = m_playing ? now : m_anchorTime;
    m_anchorTick = m_positionTicks;
    // DueTime divides by this, so zero is replaced by the default of 192.
    m_division = ticksPerBeat ? ticksPerBeat : 192;
    m_wake.notify_all();
}

void MidiStream::SetTempo(std::uint32_t microsecondsPerBeat)
{
    std::lock_guard g(m_lock);
    if (m_playing) {
        // Re-anchor at the present so the change applies from here on.
        const std::uint64_t now = m_clock->Now();
        // At 192 ticks and 500000 microseconds per beat, 250000 microseconds after the anchor make
        // 96 ticks. The division rounds down: tick 1 is due at 2604 microseconds, which converts
        // back to 0. Taking the larger value below keeps the anchor from falling behind events
        // already played.
        const std::uint64_t playedTicks =
            m_anchorTick + (now > m_anchorTime ? (now - m_anchorTime) * m_division / m_usPerBeat : 0);
        m_anchorTick = std::max<std::uint64_t>(playedTicks, m_positionTicks);
        m_anchorTime = now;
    }
    // Zero would make the division above fail on the next tempo change.
    m_usPerBeat = microsecondsPerBeat ? microsecondsPerBeat : 1;
    m_wake.notify_all();
}

int MidiStream::Out(std::vector<StreamEvent> events)
{
    std::lock_guard g(m_lock);
    const int index = m_nextBuffer++;
    m_queue.emplace_back(index, std::move(events));
    m_wake.notify_all();
    return index;
}

void MidiStream::Restart()
{
    std::lock_guard g(m_lock);
    // A second call must not move the anchor, or the events still to come would be delayed.
    if (m_playing) return;
    m_playing = true;
    m_anchorTick = m_positionTicks;
    m_anchorTime = m_clock->Now();
    m_wake.notify_all();
}

void MidiStream::Pause()
{
    std::lock_guard g(m_lock);
    m_playing = false;
    m_wake.notify_all();
}

void MidiStream::Stop()
{
    {
        std::lock_guard g(m_lock);
        m_playing = false;
        m_queue.clear();
        m_eventIndex = 0;
        m_wake.notify_all();
    }
    // Called after m_lock is released. It waits on m_sinkLock for an event already being sent, so
    // the silence comes after that event.
    Reset();
}

void MidiStream::Close()
{
    if (!m_open) return;
    // Joins the worker, so this must not be called from a done or position notice, which runs on
    // that very thread.
    StopThread();
    Reset();
    NoticeFn notices;
    {
        std::lock_guard g(m_lock);
        m_queue.clear();
        notices = std::move(m_notices);
        m_notices = nullptr;
    }
    m_open = false;
    if (notices) notices(Notice{NoticeKind::Close});
}

void MidiStream::ShortMessage(std::uint32_t message)
{
    std::lock_guard g(m_sinkLock);
    m_sink->ShortMessage(message & 0x00FFFFFFu);
}

void MidiStream::Reset()
{
    std::lock_guard g(m_sinkLock);
    m_sink->Reset();
}

bool MidiStream::WaitUntilCaughtUp(int timeoutMilliseconds)
{
    std::unique_lock lock(m_lock);
    return m_idleChanged.wait_for(lock, std::chrono::milliseconds(timeoutMilliseconds), [this] {
        if (!m_thread.joinable()) return true;
        if (!m_idle) return false;
        if (!m_playing || m_queue.empty()) return true;
        const auto& events = m_queue.front().second;
        // A buffer played to its end still owes its done notice, so the stream has not caught up
        // yet.
        if (m_eventIndex >= events.size()) return false;
        return DueTime(m_positionTicks + events[m_eventIndex].delta) > m_clock->Now();
    });
}

void MidiStream::StopThread()
{
    {
        std::lock_guard g(m_lock);
        m_quit = true;
        m_playing = false;
        m_wake.notify_all();
    }
    // Joined without m_lock, because the worker has to take that lock again to see m_quit.
    if (m_thread.joinable()) m_thread.join();
    std::lock_guard g(m_lock);
    m_idle = true;
    m_idleChanged.notify_all();
}

std::uint64_t MidiStream::DueTime(std::uint64_t tick) const
{
    const std::uint64_t ticks = tick > m_anchorTick ? tick - m_anchorTick : 0;
    // Multiplies before dividing to keep the fraction: 96 ticks * 500000 / 192 = 250000
    // microseconds after the anchor. Ticks at or before the anchor are due at the anchor time.
    return m_anchorTime + ticks * m_usPerBeat / m_division;
}

void MidiStream::Run()
{
    std::unique_lock lock(m_lock);
    auto setIdle = [&](bool idle) {
        if (m_idle != idle) {
            m_idle = idle;
            m_idleChanged.notify_all();
        }
    };
    while (!m_quit) {
        if (!m_playing || m_queue.empty()) {
            setIdle(true);
            m_idleChanged.notify_all();
            m_wake.wait(lock);
            continue;
        }
        auto& [bufferIndex, events] = m_queue.front();
        if (m_eventIndex >= events.size()) {
            const int finished = bufferIndex;
            m_queue.pop_front();
            m_eventIndex = 0;
            // The callback is copied and called unlocked, so it can queue the next buffer with
            // Out.
            NoticeFn notices = m_notices;
            lock.unlock();
            if (notices) notices(Notice{NoticeKind::Done, 0, finished});
            lock.lock();
            continue;
        }
        // A copy, because Stop may clear the queue once the lock is released.
        const StreamEvent ev = events[m_eventIndex];
        const std::uint64_t tick = m_positionTicks + ev.delta;
        const std::uint64_t due = DueTime(tick);
        if (m_clock->Now() < due) {
            setIdle(true);
            m_idleChanged.notify_all();
            m_clock->WaitUntil(due, lock, m_wake);
            continue; // tempo, pause or stop may have changed in between
        }
        setIdle(false);
        ++m_eventIndex;
        m_positionTicks = tick;
        const std::uint64_t playedUs = due;
        // The step comes from due times rather than the clock, so late wake-ups do not stretch
        // rendered audio. Zero in m_lastSinkTime means that nothing has been played yet and gives
        // no step; a due time of 0 is therefore stored as 1.
        const std::uint64_t advance = playedUs > m_lastSinkTime && m_lastSinkTime ? playedUs - m_lastSinkTime : 0;
        m_lastSinkTime = playedUs ? playedUs : 1;
        NoticeFn notices = m_notices;
        {
            // Taken before the stream lock is let go, so a stop's silencing
            // can never come between taking this event and sending it.
            std::unique_lock sinkGuard(m_sinkLock);
            lock.unlock();
            if (advance) m_sink->Advance(advance);
            // Events of another type take up their time but send nothing. The mask leaves out the
            // callback bit, so a short message that also asks for a notice still sounds.
            if ((ev.word & kEventTypeMask) == 0) m_sink->ShortMessage(ev.word & 0x00FFFFFFu);
        }
        if ((ev.word & kEventCallback) && notices) notices(Notice{NoticeKind::Position, ev.word, -1});
        lock.lock();
    }
    setIdle(true);
}

} // namespace midiout
