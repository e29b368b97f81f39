#pragma once
// Time for a MIDI stream, in microseconds. The real clock follows the steady
// clock; the manual clock moves only when a test moves it; the free-running
// clock jumps to whatever time is asked, for rendering faster than real time.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace midiout {

class MidiClock {
public:
    virtual ~MidiClock() = default;
    virtual std::uint64_t Now() = 0;
    // Waits on cv (with lock held by the caller) until Now() >= t or the
    // caller's condition wakes it; returns whether the time was reached.
    virtual bool WaitUntil(std::uint64_t t, std::unique_lock<std::mutex>& lock, std::condition_variable& cv) = 0;
    // Wakes whatever waits on this clock (the manual clock needs it).
    virtual void Attach(std::condition_variable* cv, std::mutex* lock)
    {
        (void)cv;
        (void)lock;
    }
    // Forgets one waiter attached before; others sharing the clock stay.
    virtual void Detach(std::condition_variable* cv) { (void)cv; }
};

class RealClock : public MidiClock {
public:
    std::uint64_t Now() override;
    bool WaitUntil(std::uint64_t t, std::unique_lock<std::mutex>& lock, std::condition_variable& cv) override;
};

class ManualClock : public MidiClock {
public:
    std::uint64_t Now() override;
    bool WaitUntil(std::uint64_t t, std::unique_lock<std::mutex>& lock, std::condition_variable& cv) override;
    // Adds a waiter; null forgets all of them.
    void Attach(std::condition_variable* cv, std::mutex* lock) override;
    void Detach(std::condition_variable* cv) override;
    void AdvanceBy(std::uint64_t microseconds);

private:
    std::mutex m_own;
    std::uint64_t m_now = 0;
    // Held while waking, so a stream cannot go away under AdvanceBy.
    std::mutex m_waitersLock;
    std::vector<std::pair<std::condition_variable*, std::mutex*>> m_waiters;
};

class FreeRunningClock : public MidiClock {
public:
    std::uint64_t Now() override;
    bool WaitUntil(std::uint64_t t, std::unique_lock<std::mutex>& lock, std::condition_variable& cv) override;

private:
    std::uint64_t m_now = 0;
};

} // namespace midiout
