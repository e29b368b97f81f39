/*
 * Records messages with a time that moves only through Advance, one mutex guarding both, and packs
 * single messages into the 32-bit form that sinks take.
 */
#include "framework/midiout/MidiSink.h"

#include <algorithm>

namespace midiout {

void RecordingSink::ShortMessage(std::uint32_t message)
{
    std::lock_guard g(m_lock);
    m_entries.push_back({m_now, message});
}

void RecordingSink::Reset()
{
    std::lock_guard g(m_lock);
    // PackShortMessage leaves the top byte zero, so no message it packs can equal this mark.
    m_entries.push_back({m_now, 0xFFFFFFFFu});
}

void RecordingSink::Advance(std::uint64_t microseconds)
{
    std::lock_guard g(m_lock);
    m_now += microseconds;
}

std::vector<RecordingSink::Entry> RecordingSink::Entries() const
{
    std::lock_guard g(m_lock);
    return m_entries;
}

std::uint64_t RecordingSink::Now() const
{
    std::lock_guard g(m_lock);
    return m_now;
}

std::uint32_t PackShortMessage(int status, int data1, int data2)
{
    // Only data bytes are clamped; the status is cut to 8 bits. For example, (0x90, 60, 200) gives
    // 0x7F3C90, as 200 becomes 127.
    return static_cast<std::uint32_t>(status & 0xFF) | (static_cast<std::uint32_t>(std::clamp(data1, 0, 127)) << 8) |
           (static_cast<std::uint32_t>(std::clamp(data2, 0, 127)) << 16);
}

} // namespace midiout
