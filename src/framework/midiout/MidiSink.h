#pragma once
// Where MIDI messages sound: the embedded synthesizer, an ALSA sequencer
// port, or a recorder for tests. Messages are packed as in stream events:
// status in bits 0-7, first data byte in 8-15, second in 16-23.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace midiout {

class MidiSink {
public:
    virtual ~MidiSink() = default;
    virtual void ShortMessage(std::uint32_t message) = 0;
    // Every sounding note off and the controllers reset, on all 16 channels.
    virtual void Reset() = 0;
    // Called by a virtual clock before time moves on to let a renderer produce
    // the audio of the interval; real devices ignore it.
    virtual void Advance(std::uint64_t /*microseconds*/) {}
    virtual std::string Name() const = 0;
};

// Keeps what it receives, with the clock time of each message.
class RecordingSink : public MidiSink {
public:
    struct Entry {
        std::uint64_t atMicroseconds; // clock time when the message was sent
        std::uint32_t message;        // 0xFFFFFFFF marks a reset
    };
    void ShortMessage(std::uint32_t message) override;
    void Reset() override;
    void Advance(std::uint64_t microseconds) override;
    std::string Name() const override { return "Recorder"; }
    std::vector<Entry> Entries() const;
    std::uint64_t Now() const;

private:
    mutable std::mutex m_lock;
    std::vector<Entry> m_entries;
    std::uint64_t m_now = 0;
};

// Data bytes above 127 are not MIDI: clamp them and keep channels in 0..15.
std::uint32_t PackShortMessage(int status, int data1, int data2);

} // namespace midiout
