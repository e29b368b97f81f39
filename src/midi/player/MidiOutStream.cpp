/*
 * Plays a byte string of stream events on a MIDI output stream. Play and PlayPreview both go
 * through Start, which cuts the bytes into buffers, opens the stream, sends the channel set-up and
 * only then queues the buffers and sets them going. The stream answers with notices: opening and
 * closing are handled at once, while position and buffer-end notices are posted to the owner's
 * thread and there passed to Handle. A generation number, raised by each start and stop, lets late
 * posted notices be recognised and dropped, and m_alive tells callbacks whether the player still
 * exists.
 */
#include "midi/player/MidiOutStream.h"

#include "framework/core/ByteOrder.h"
#include <algorithm>
#include <atomic>
#include <cstring>

using midiout::Notice;
using midiout::NoticeKind;
using midiout::StreamEvent;

namespace {
constexpr int kStopping = 200;
constexpr int kFinished = 300;
constexpr DWORD kRepeatSignKey = 17;
} // namespace

namespace {
std::atomic<int> g_defaultDeviceId{0};
} // namespace

// A player takes this id when it is constructed, so a change reaches players made later and leaves
// existing ones on their device.
void MidiOutStream::SetDefaultDeviceId(int deviceId)
{
    g_defaultDeviceId = deviceId;
}

int MidiOutStream::DefaultDeviceId()
{
    return g_defaultDeviceId;
}

MidiOutStream::MidiOutStream(MidiPlayerOwner* owner, MidiStreamFactory devices, int deviceId)
    : m_owner(owner), m_devices(std::move(devices)), m_deviceId(deviceId)
{
}

MidiOutStream::~MidiOutStream()
{
    Stop();
    // Stop has to come before this, because its close notice must still find the player alive.
    // With m_alive gone, notices raised while the stream is torn down and closures still queued
    // return before touching a member.
    m_alive.reset();
    m_stream.reset();
}

bool MidiOutStream::StreamEventFor(const strMidiNote& e, DWORD delta, StreamEvent& out)
{
    out = StreamEvent{delta, 0, 0};
    const DWORD velocity = std::min<DWORD>(e.velocity, 127);
    const DWORD key = std::min<DWORD>(e.key, 127);
    switch (e.kind) {
    case kMidiNoteOn:
    case kMidiNoteOff:
        out.word = (static_cast<DWORD>(e.kind) | (e.channel & 0x0F)) | (key << 8) | (velocity << 16);
        // Only channel 0 notes with time before them ask for a notice, so notes starting together
        // give at most one, not one each. Kind 144, key 60, velocity 80 on channel 0 packs to
        // 0x503C90 before this flag is added.
        if ((e.channel & 0x0F) == 0 && delta != 0) out.word |= midiout::kEventCallback;
        return true;
    case kMidiPositionCue:
    case kMidiSecondCue:
        // A cue carries its fields unclamped, key from bit 16 up and velocity in the low bits.
        out.word = midiout::kEventNop | (static_cast<DWORD>(e.key) << 16) | e.velocity;
        // Playback plays repeats once: a repeat sign is no position to show.
        if (!(e.kind == kMidiPositionCue && e.key == kRepeatSignKey)) out.word |= midiout::kEventCallback;
        return true;
    default: return false;
    }
}

void MidiOutStream::AppendStreamEvent(std::vector<BYTE>& bytes, const StreamEvent& e)
{
    const DWORD v[3] = {e.delta, e.streamId, e.word};
    for (DWORD x : v)
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<BYTE>(x >> (8 * i)));
}

// At 12 bytes an event, a buffer holds 2730, so 3000 events become buffers of 2730 and 270. Bytes
// after the last whole event are dropped, and no events give an empty list, which Start takes as
// nothing to play.
std::vector<std::vector<StreamEvent>> MidiOutStream::CutIntoBuffers(const std::vector<BYTE>& streamBytes)
{
    std::vector<std::vector<StreamEvent>> buffers;
    const size_t events = streamBytes.size() / sizeof(StreamEvent);
    const size_t perBuffer = kStreamBufferBytes / sizeof(StreamEvent);
    for (size_t first = 0; first < events; first += perBuffer) {
        const size_t n = std::min(perBuffer, events - first);
        std::vector<StreamEvent> buf(n);
        for (size_t i = 0; i < n; ++i) {
            const BYTE* p = streamBytes.data() + (first + i) * sizeof(StreamEvent);
            DWORD v[3];
            for (int k = 0; k < 3; ++k) v[k] = LoadLE32(p + 4 * k);
            buf[i] = StreamEvent{v[0], v[1], v[2]};
        }
        buffers.push_back(std::move(buf));
    }
    return buffers;
}

void MidiOutStream::SendController(int value, int controller, int channel)
{
    if (!m_stream || !m_open) return;
    m_stream->ShortMessage(midiout::PackShortMessage(0xB0 | (channel & 0x0F), controller, value));
}

void MidiOutStream::SendProgram(int program, int channel)
{
    if (!m_stream || !m_open) return;
    m_stream->ShortMessage(midiout::PackShortMessage(0xC0 | (channel & 0x0F), program, 0));
}

void MidiOutStream::SetupChannel(const MidiChannelSetup& s, int channel)
{
    // The device volume is left as the user set it, and no data byte above
    // 127 is sent: balance goes to the centre.
    SendController(s.volume, 7, channel);
    SendController(64, 8, channel);
    SendController(s.modulation, 1, channel);
    SendController(s.pan, 10, channel);
    SendController(s.expression, 11, channel);
    SendController(s.footController, 4, channel);
    // Hold and portamento are only switched on here; false sends nothing and leaves the device's
    // setting.
    if (s.hold) SendController(127, 69, channel);
    if (s.portamento) SendController(127, 65, channel);
}

int MidiOutStream::ControllerForCommand(UINT command)
{
    switch (command) {
    case 33965: return 7;
    case 33966: return 11;
    case 33968: return 74;
    case 33969: return 10;
    case 33972: return 84;
    case 33973: return 91;
    case 33974: return 93;
    case 33975: return 94;
    case 33978: return 1;
    default: return -1;
    }
}

void MidiOutStream::OnControlCommand(UINT command, int channel, int value)
{
    if (!m_open) return;
    const int controller = ControllerForCommand(command);
    if (controller < 0) return;
    // Celeste is the first channel's.
    SendController(value, controller, command == 33975 ? 0 : channel);
}

void MidiOutStream::SetTempo(int bpm)
{
    // Only the low 16 bits count, and 0 becomes 1 to keep the division defined. The stream wants
    // microseconds per beat: 120 gives 500000. Below 4 the quotient exceeds the 24-bit limit, so 1
    // to 3 all play at 0xFFFFFF, about 3.6 beats a minute.
    m_tempo = std::max(1, bpm & 0xFFFF);
    if (m_stream) m_stream->SetTempo(std::min<DWORD>(60000000u / static_cast<DWORD>(m_tempo), 0xFFFFFF));
}

int MidiOutStream::Play(const std::vector<MidiChannelSetup>& channels, const std::vector<BYTE>& streamBytes)
{
    // An open player makes this call a stop, so repeated calls toggle playback; PlayPreview
    // instead stops and starts anew.
    if (m_open) {
        Stop();
        return 0;
    }
    return Start(
        streamBytes,
        [&] {
            for (size_t i = 0; i < channels.size() && i < 16; ++i) {
                SendProgram(channels[i].program, static_cast<int>(i));
                SetupChannel(channels[i], static_cast<int>(i));
            }
        },
        false);
}

int MidiOutStream::PlayPreview(int bpm, int program, const std::vector<BYTE>& streamBytes)
{
    if (m_open) Stop();
    m_tempo = std::max(1, bpm & 0xFFFF);
    return Start(
        streamBytes, [&] { SendProgram(program, 0); }, true);
}

CString MidiOutStream::DeviceCheckText(int result)
{
    switch (result) {
    case kMidiBadDeviceId: return CString("The specified device identifier is out of range.");
    case kMidiNoDriver: return CString("The driver is not installed. ");
    case kMidiNoMemory: return CString("The system is unable to load mapper string description.");
    case kMidiInvalidParameter: return CString("The specified pointer or structure is invalid.");
    default: return CString();
    }
}

int MidiOutStream::CheckDevice()
{
    const int count = m_countDevices ? m_countDevices() : 1;
    int result = kMidiNoError;
    if (!m_devices)
        result = kMidiNoDriver;
    else if (m_deviceId < 0 || m_deviceId >= count)
        result = kMidiBadDeviceId;
    if (result != kMidiNoError && m_owner) m_owner->ShowMessage(DeviceCheckText(result), CString());
    return result;
}

int MidiOutStream::CheckError(int result, const CString& text)
{
    if (result == kMidiNoError) return 0;
    if (m_owner) m_owner->ShowMessage(text, CString("MIDI ERROR"));
    if (m_stream && m_stream->IsOpen()) m_stream->Close();
    m_stream.reset();
    return 1;
}

int MidiOutStream::Start(const std::vector<BYTE>& streamBytes, const std::function<void()>& setup, bool preview)
{
    auto buffers = CutIntoBuffers(streamBytes);
    if (buffers.empty()) return 0; // nothing to play: no stream, no notice
    if (CheckDevice() != kMidiNoError) return 0;
    CString error;
    m_stream = m_devices(m_deviceId, error);
    if (!m_stream) {
        CheckError(kMidiError, error.IsEmpty() ? CString("The MIDI output device could not be opened.") : error);
        return 0;
    }
    m_preview = preview;
    m_state = 0;
    const std::uint64_t generation = ++m_generation;
    std::weak_ptr<int> alive = m_alive;
    // The open notice arrives inside this call and sets m_open, without which the set-up below
    // would be ignored: SendController and SendProgram return early on a closed player.
    m_stream->Open([this, generation, alive](const Notice& n) {
        if (alive.expired()) return;
        OnNotice(n, generation);
    });
    m_stream->SetTimeDivision(static_cast<std::uint32_t>(m_division));
    m_stream->SetTempo(std::min<DWORD>(60000000u / static_cast<DWORD>(std::max(m_tempo, 1)), 0xFFFFFF));
    setup();
    // The count must stand before the buffers go out, since Handle uses it to recognise the last
    // one.
    m_bufferCount = static_cast<int>(buffers.size());
    for (auto& b : buffers) m_stream->Out(std::move(b));
    m_stream->Restart();
    m_stopping = false;
    return 1;
}

void MidiOutStream::OnNotice(const Notice& n, std::uint64_t generation)
{
    // Open and close arrive on the calling thread, inside Open and Close.
    if (n.kind == NoticeKind::Open || n.kind == NoticeKind::Close) {
        Handle(n);
        return;
    }
    // Every player has an owner thread; a preview's owner only ignores its messages.
    if (!m_owner) return;
    std::weak_ptr<int> alive = m_alive;
    m_owner->PostToOwnerThread([this, n, generation, alive] {
        // This check is made when the closure runs, not when it is posted, because a stop or
        // deletion may come in between.
        if (alive.expired() || generation != m_generation) return;
        Handle(n);
    });
}

void MidiOutStream::Handle(const Notice& n)
{
    switch (n.kind) {
    case NoticeKind::Open:
        m_open = true;
        m_state = 0;
        break;
    case NoticeKind::Position:
        if (m_state != kStopping && !m_preview && m_owner) m_owner->OnPlayerMessage(this, n.eventWord);
        break;
    case NoticeKind::Done:
        if (m_state == kStopping) break;
        // Buffers are numbered from 0, so with three of them number 2 ends playback. The close
        // notice raised by CloseStream then clears m_open and tells the owner.
        if (n.buffer >= m_bufferCount - 1) {
            m_state = kFinished;
            m_stream->Reset();
            CloseStream();
        }
        break;
    case NoticeKind::Close:
        m_open = false;
        m_state = 0;
        if (m_owner) m_owner->OnPlayerMessage(this, kPlayerClosed);
        break;
    }
}

void MidiOutStream::CloseStream()
{
    if (m_stream) m_stream->Close();
}

// Returns 0 also for a call made while a stop is under way. The close notice bypasses the
// generation check, so the owner still hears of the close after position notices have been cut
// off.
int MidiOutStream::Stop()
{
    if (!m_open || m_stopping) return 0;
    m_stopping = true;
    m_state = kStopping;
    ++m_generation; // notices of this playback still on their way are dropped
    // The owner may delete this player while it hears of the close.
    const std::weak_ptr<int> alive = m_alive;
    if (m_stream) {
        m_stream->Stop();
        m_stream->Close();
    }
    if (alive.expired()) return 1;
    m_stopping = false;
    return 1;
}

void MidiOutStream::Pause()
{
    if (m_open && m_stream) m_stream->Pause();
}

void MidiOutStream::Resume()
{
    if (m_open && m_stream) m_stream->Restart();
}
