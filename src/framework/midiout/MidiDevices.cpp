/*
 * Lists the places MIDI can be played to and turns a chosen entry into a sink. The list starts
 * with the built-in synthesizer, marked by a negative client number, and goes on with the
 * sequencer ports that accept subscriptions. Opening an entry looks at that client number to pick
 * the synthesizer or a new sequencer connection. The ALSA functions come from a library loaded at
 * first use, and a failed load leaves the synthesizer as the one entry.
 */
#include "framework/midiout/MidiDevices.h"

#include "framework/midiout/AlsaLibrary.h"
#include "framework/midiout/FluidSynthSink.h"

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace midiout {

const AlsaLibrary& Alsa()
{
    // Loaded once, on the first call. If loading throws, the static stays uninitialized and the
    // next call tries again, so callers need to be ready for an exception.
    static const AlsaLibrary library =
        CORVIN_LIBRARY_LOAD(AlsaLibrary, CORVIN_ALSA_FUNCTIONS, CORVIN_ALSA_SONAME, "the sound library");
    return library;
}

namespace {

// A port must have both bits: one permits writing, the other permits a subscription, which
// OpenOutputDevice relies on to connect.
constexpr unsigned kWritable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;

// Sends short messages to one sequencer port, directly (no queue).
class AlsaSequencerSink : public MidiSink {
public:
    AlsaSequencerSink(snd_seq_t* seq, int port, snd_midi_event_t* coder, std::string name)
        : m_seq(seq), m_port(port), m_coder(coder), m_name(std::move(name))
    {
    }
    ~AlsaSequencerSink() override
    {
        // The sink owns both handles from its construction on and releases them here.
        Alsa().snd_midi_event_free(m_coder);
        Alsa().snd_seq_close(m_seq);
    }
    void ShortMessage(std::uint32_t message) override
    {
        std::lock_guard g(m_lock);
        const unsigned char bytes[3] = {static_cast<unsigned char>(message), static_cast<unsigned char>(message >> 8),
                                        static_cast<unsigned char>(message >> 16)};
        // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other channel
        // messages two. Status 0xC5 masked with 0xF0 gives 0xC0, so 2 bytes are encoded.
        const int size = (bytes[0] & 0xF0) == 0xC0 || (bytes[0] & 0xF0) == 0xD0 ? 2 : 3;
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        // Drops any half-encoded message, so that each call starts with a fresh status byte.
        Alsa().snd_midi_event_reset_encode(m_coder);
        if (Alsa().snd_midi_event_encode(m_coder, bytes, size, &ev) <= 0 || ev.type == SND_SEQ_EVENT_NONE) return;
        snd_seq_ev_set_source(&ev, m_port);
        // Addresses the event to the port's subscribers, which is how it reaches the device
        // connected in OpenOutputDevice.
        snd_seq_ev_set_subs(&ev);
        snd_seq_ev_set_direct(&ev);
        Alsa().snd_seq_event_output_direct(m_seq, &ev);
    }
    void Reset() override
    {
        // Controller 123 turns all notes off and 121 resets the controllers, channel by channel.
        // ShortMessage takes m_lock for each message, so holding it here as well would deadlock.
        for (int c = 0; c < 16; ++c) {
            ShortMessage(PackShortMessage(0xB0 | c, 123, 0));
            ShortMessage(PackShortMessage(0xB0 | c, 121, 0));
        }
    }
    std::string Name() const override { return m_name; }

private:
    std::mutex m_lock;
    snd_seq_t* m_seq;
    int m_port;
    snd_midi_event_t* m_coder;
    std::string m_name;
};

} // namespace

std::vector<MidiOutputDevice> ListOutputDevices(const std::string& sequencerPath)
{
    std::vector<MidiOutputDevice> out;
    out.push_back({0, "CorvinTab Synthesizer", -1, -1});
    std::error_code ec;
    // The error_code overload reports a failed check as false instead of throwing.
    if (!std::filesystem::exists(sequencerPath, ec)) return out;
    const AlsaLibrary* alsa = nullptr;
    try {
        alsa = &Alsa();
    } catch (const std::exception&) {
        return out;
    }
    snd_seq_t* seq = nullptr;
    if (alsa->snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK) < 0) return out;
    const int self = alsa->snd_seq_client_id(seq);
    // The records' sizes are the library's own (its alloca macros call it by name).
    std::vector<std::max_align_t> clientBytes(alsa->snd_seq_client_info_sizeof() / sizeof(std::max_align_t) + 1);
    // Dividing rounds down, so one more unit always covers the record: 100 bytes in 16-byte units
    // give 6 + 1 = 7 units, or 112 bytes. The vector also zeroes and aligns the memory.
    std::vector<std::max_align_t> portBytes(alsa->snd_seq_port_info_sizeof() / sizeof(std::max_align_t) + 1);
    auto* client = reinterpret_cast<snd_seq_client_info_t*>(clientBytes.data());
    auto* port = reinterpret_cast<snd_seq_port_info_t*>(portBytes.data());
    // Queries return the entry after the one set, so -1 starts before the first client; the port
    // number below is put back to -1 for each client for the same reason.
    alsa->snd_seq_client_info_set_client(client, -1);
    while (alsa->snd_seq_query_next_client(seq, client) >= 0) {
        const int c = alsa->snd_seq_client_info_get_client(client);
        if (c == self || c == SND_SEQ_CLIENT_SYSTEM) continue;
        alsa->snd_seq_port_info_set_client(port, c);
        alsa->snd_seq_port_info_set_port(port, -1);
        while (alsa->snd_seq_query_next_port(seq, port) >= 0) {
            const unsigned caps = alsa->snd_seq_port_info_get_capability(port);
            if ((caps & kWritable) != kWritable) continue;
            if (caps & SND_SEQ_PORT_CAP_NO_EXPORT) continue;
            MidiOutputDevice d;
            // The synthesizer already holds place 0, so the first port gets id 1 and an id equals
            // its index in the list.
            d.id = static_cast<int>(out.size());
            d.client = c;
            d.port = alsa->snd_seq_port_info_get_port(port);
            d.name =
                std::string(alsa->snd_seq_client_info_get_name(client)) + ": " + alsa->snd_seq_port_info_get_name(port);
            out.push_back(std::move(d));
        }
    }
    alsa->snd_seq_close(seq);
    return out;
}

std::shared_ptr<MidiSink> OpenOutputDevice(const MidiOutputDevice& device, std::string& error)
{
    if (device.client < 0) {
        try {
            return std::shared_ptr<MidiSink>(FluidSynthSink::CreateLive());
        } catch (const std::exception& e) {
            error = e.what();
            return nullptr;
        }
    }
    const AlsaLibrary* alsa = nullptr;
    try {
        alsa = &Alsa();
    } catch (const std::exception&) {
    }
    snd_seq_t* seq = nullptr;
    // The null test comes first, so a library that failed to load ends in the same error as a
    // sequencer that will not open.
    if (!alsa || alsa->snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0) {
        error = "Cannot open the ALSA sequencer";
        return nullptr;
    }
    alsa->snd_seq_set_client_name(seq, "CorvinTab");
    const int port =
        alsa->snd_seq_create_simple_port(seq, "CorvinTab output", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                         SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    snd_midi_event_t* coder = nullptr;
    // Evaluated left to right: a failed step skips the later ones, and the coder is created last,
    // so closing the sequencer is all the cleanup needed.
    if (port < 0 || alsa->snd_seq_connect_to(seq, port, device.client, device.port) < 0 ||
        alsa->snd_midi_event_new(16, &coder) < 0) {
        alsa->snd_seq_close(seq);
        error = "Cannot connect to " + device.name;
        return nullptr;
    }
    alsa->snd_midi_event_no_status(coder, 1);
    return std::make_shared<AlsaSequencerSink>(seq, port, coder, device.name);
}

} // namespace midiout
