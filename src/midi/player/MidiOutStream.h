#pragma once
// The player of an editing view: streams prepared events to the MIDI output
// stream and tells its owner, on the owner's thread, where playback is
// (message 1341 with a cue's event word) and when the stream has closed
// (1341 with 1343, exactly once per close). Notices of a playback that has
// been stopped are dropped, so none reaches the owner after a stop began.
#include "framework/core/CString.h"
#include "framework/midiout/MidiStream.h"
#include "midi/events/MidiEvent.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class MidiOutStream;

constexpr UINT kPlayerMessage = 1341;       // to the owner: wParam the player
constexpr UINT kPlayerClosed = 1343;        // lParam once the stream has closed
constexpr DWORD kStreamBufferBytes = 32760; // 2730 stream events
// Results of the device check and of opening a stream.
constexpr int kMidiNoError = 0, kMidiError = 1, kMidiBadDeviceId = 2, kMidiNoDriver = 6, kMidiNoMemory = 7,
              kMidiInvalidParameter = 11;

// What the player needs of the window that owns it.
class MidiPlayerOwner {
public:
    virtual ~MidiPlayerOwner() = default;
    virtual void OnPlayerMessage(MidiOutStream* player, DWORD lParam) = 0;
    // Runs fn on the owner's (user-interface) thread, later.
    virtual void PostToOwnerThread(std::function<void()> fn) = 0;
    // A message box; caption "MIDI ERROR" for stream failures.
    virtual void ShowMessage(const CString& text, const CString& caption) = 0;
};

// Opens the chosen output device as a stream; null with a reason when it cannot.
using MidiStreamFactory = std::function<std::unique_ptr<midiout::MidiStream>(int deviceId, CString& error)>;

// The controller values a part's channel starts with.
struct MidiChannelSetup {
    int program = 0;
    int volume = 100;
    int modulation = 0;
    int pan = 64;
    int expression = 127;
    int footController = 0;
    bool hold = false;
    bool portamento = false;
};

class MidiOutStream {
public:
    // The output device of the preferences, which every player takes when
    // it is made without a device of its own.
    static void SetDefaultDeviceId(int deviceId);
    static int DefaultDeviceId();

    MidiOutStream(MidiPlayerOwner* owner, MidiStreamFactory devices, int deviceId = DefaultDeviceId());
    ~MidiOutStream();
    MidiOutStream(const MidiOutStream&) = delete;
    MidiOutStream& operator=(const MidiOutStream&) = delete;

    // Opens the stream, sends the channel set-up and starts the events
    // (stream event bytes, as the event builder writes them). Returns 1 when
    // playback started; 0 when the player was open (it is stopped instead),
    // when there is nothing to play (no message), or on a device failure
    // (reported).
    int Play(const std::vector<MidiChannelSetup>& channels, const std::vector<BYTE>& streamBytes);
    // Plays events for a tuning or controller preview, closing by itself at
    // their end whatever its owner does.
    int PlayPreview(int bpm, int program, const std::vector<BYTE>& streamBytes);
    // 1 when an open stream was stopped.
    int Stop();
    void Pause();
    void Resume();
    bool IsOpen() const { return m_open; }

    // How many output devices there are; without a counter the factory
    // serves one, device 0.
    void SetDeviceCounter(std::function<int()> count) { m_countDevices = std::move(count); }
    // 0 when the device id names a device; otherwise the result code, its
    // text shown in a box without caption.
    int CheckDevice();
    static CString DeviceCheckText(int result);
    // 0 passes; otherwise the device's text is shown under "MIDI ERROR", the
    // stream is closed and 1 returned.
    int CheckError(int result, const CString& text);

    // Beats per minute (low 16 bits); effective at once while playing.
    void SetTempo(int bpm);
    void SetTimeDivision(int ticksPerBeat) { m_division = ticksPerBeat > 0 ? ticksPerBeat : 192; }
    int Tempo() const { return m_tempo; }
    int TimeDivision() const { return m_division; }

    void SendController(int value, int controller, int channel);
    void SendProgram(int program, int channel);
    void SetupChannel(const MidiChannelSetup& setup, int channel);
    // The live controls of the MIDI menu (commands 33965 to 33978).
    void OnControlCommand(UINT command, int channel, int value);
    // The controller a live control command sends; -1 for one that sends none.
    static int ControllerForCommand(UINT command);

    // Stream event bytes cut into buffers of at most 32760 bytes. Any number
    // of buffers is played, back to back.
    static std::vector<std::vector<midiout::StreamEvent>> CutIntoBuffers(const std::vector<BYTE>& streamBytes);
    // The stream event for a record (kinds 144, 128, 37 and 65; nullopt for
    // the others). Repeat signs travel without a position notice.
    static bool StreamEventFor(const strMidiNote& e, DWORD delta, midiout::StreamEvent& out);
    static void AppendStreamEvent(std::vector<BYTE>& bytes, const midiout::StreamEvent& e);

private:
    int Start(const std::vector<BYTE>& streamBytes, const std::function<void()>& setup, bool preview);
    void OnNotice(const midiout::Notice& n, std::uint64_t generation);
    void Handle(const midiout::Notice& n);
    void CloseStream();

    MidiPlayerOwner* m_owner;
    MidiStreamFactory m_devices;
    int m_deviceId;
    std::function<int()> m_countDevices;
    std::unique_ptr<midiout::MidiStream> m_stream;
    std::atomic<bool> m_open{false};
    std::atomic<int> m_state{0}; // 200 while stopping, 300 at the end
    bool m_stopping = false;
    bool m_preview = false;
    int m_bufferCount = 0;
    int m_division = 192;
    int m_tempo = 120;
    std::atomic<std::uint64_t> m_generation{0};
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
