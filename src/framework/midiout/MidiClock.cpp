/*
 * Gives a stream's thread the time and a way to sleep until a given moment. One clock sleeps on
 * the steady clock, one stands still until AdvanceBy moves it and wakes the attached waiters, and
 * one jumps straight to the moment asked for. The caller's own mutex guards the sleep, and a false
 * result tells it that the time has not come yet.
 */
#include "framework/midiout/MidiClock.h"

#include <chrono>

namespace midiout {

std::uint64_t RealClock::Now()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

bool RealClock::WaitUntil(std::uint64_t t, std::unique_lock<std::mutex>& lock, std::condition_variable& cv)
{
    const std::uint64_t now = Now();
    if (now >= t) return true;
    // A notification can end this wait early, so the time is read again before answering.
    cv.wait_for(lock, std::chrono::microseconds(t - now));
    return Now() >= t;
}

std::uint64_t ManualClock::Now()
{
    std::lock_guard g(m_own);
    return m_now;
}

bool ManualClock::WaitUntil(std::uint64_t t, std::unique_lock<std::mutex>& lock, std::condition_variable& cv)
{
    if (Now() >= t) return true;
    // No timeout here: this time passes only through AdvanceBy, which notifies cv if it was
    // attached.
    cv.wait(lock);
    return Now() >= t;
}

void ManualClock::Attach(std::condition_variable* cv, std::mutex* lock)
{
    std::lock_guard g(m_waitersLock);
    if (!cv || !lock) {
        m_waiters.clear();
        return;
    }
    m_waiters.emplace_back(cv, lock);
}

void ManualClock::Detach(std::condition_variable* cv)
{
    std::lock_guard g(m_waitersLock);
    std::erase_if(m_waiters, [cv](const auto& w) { return w.first == cv; });
}

void ManualClock::AdvanceBy(std::uint64_t microseconds)
{
    {
        std::lock_guard g(m_own);
        m_now += microseconds;
    }
    // Not under m_own: a stream's thread asks Now() with its own lock held.
    std::lock_guard waiters(m_waitersLock);
    for (auto& [cv, lock] : m_waiters) {
        std::lock_guard g(*lock); // no lost wake-up between the check and the wait
        cv->notify_all();
    }
}

std::uint64_t FreeRunningClock::Now()
{
    return m_now;
}

bool FreeRunningClock::WaitUntil(std::uint64_t t, std::unique_lock<std::mutex>&, std::condition_variable&)
{
    // An earlier t changes nothing, so the time never runs backwards.
    if (t > m_now) m_now = t;
    return true;
}

} // namespace midiout
