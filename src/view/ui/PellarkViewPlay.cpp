// Playback of the current section in the editing view, the caret following
// the music, and the echo of entered notes.
#include "view/ui/PellarkView.h"

#include "framework/core/Prompt.h"
#include "framework/midiout/MidiDevices.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/UiPrompts.h"
#include "midi/player/DeviceStreams.h"
#include "midi/section/SectionMidi.h"
#include "midi/ui/PatchDialog.h"
#include "model/commands/CursorOperations.h"
#include "view/ui/MidiControlFields.h"

#include <QPointer>
#include <QTimerEvent>

#include <algorithm>

namespace {

constexpr int kBalanceControl = 33977;

std::function<std::optional<int>(int)>& ControlValueSource()
{
    static std::function<std::optional<int>(int)> source;
    return source;
}

// The two are replaced together, so the count always belongs to the devices that the factory
// opens.
struct PlayerDevices {
    MidiStreamFactory open;
    std::function<int()> count;
};

// OnPlay reads these when it creates a player, so a change does not by itself reach a player that
// already exists.
PlayerDevices& Devices()
{
    static PlayerDevices devices{OutputDeviceStreams(), OutputDeviceCount};
    return devices;
}

std::shared_ptr<midiout::MidiSink> OpenPreferredOutput()
{
    // A device that could not be opened is not tried again for each typed
    // note (the synthesizer loads its soundfont first), only once another
    // is chosen.
    static int failedId = -1;
    const int id = MidiOutStream::DefaultDeviceId();
    // failedId starts at -1, so an id of -1 returns here at once without listing the devices.
    if (id == failedId) return nullptr;
    const auto devices = midiout::ListOutputDevices();
    std::string reason;
    // The chosen id may lie outside the present list, for instance after a device was unplugged.
    // It then counts as failed, like a device that would not open.
    std::shared_ptr<midiout::MidiSink> sink = id >= 0 && id < static_cast<int>(devices.size())
                                                  ? midiout::OpenOutputDevice(devices[static_cast<size_t>(id)], reason)
                                                  : nullptr;
    // Success clears the mark: if device 2 failed and device 0 then opened, device 2 is tried
    // again when it is next chosen.
    failedId = sink ? -1 : id;
    return sink;
}

CPellarkView::EchoOutputFactory& EchoOutputs()
{
    static CPellarkView::EchoOutputFactory open = OpenPreferredOutput;
    return open;
}

// A single flag bit in the player's message. It lies above the system number in bits 16 to 23 and
// the bar line count in bits 0 to 7, so the three do not overlap.
constexpr DWORD kBarPosition = 0x2000000;
constexpr int kPercussionFamily = 4;

} // namespace

// The player's notices reach the view on its own thread, as queued calls
// that Qt drops once the view is gone.
class CPellarkView::PlayerOwner : public MidiPlayerOwner {
public:
    explicit PlayerOwner(CPellarkView* view) : m_view(view) {}
    void OnPlayerMessage(MidiOutStream* player, DWORD lParam) override { m_view->OnPlayerMessage(player, lParam); }
    void PostToOwnerThread(std::function<void()> fn) override
    {
        QMetaObject::invokeMethod(m_view, std::move(fn), Qt::QueuedConnection);
    }
    void ShowMessage(const CString& text, const CString& caption) override { ::ShowMessage(text, caption); }

private:
    // Not owned. The view owns this object through m_playerOwner, so the pointer runs back to its
    // owner.
    CPellarkView* m_view;
};

// An empty factory brings back the standard devices and their own count, whatever count was passed
// along with it.
void CPellarkView::SetPlayerDevices(MidiStreamFactory devices, std::function<int()> count)
{
    if (!devices) {
        devices = OutputDeviceStreams();
        count = OutputDeviceCount;
    }
    Devices() = PlayerDevices{std::move(devices), std::move(count)};
}

void CPellarkView::SetEchoOutputs(EchoOutputFactory open)
{
    EchoOutputs() = open ? std::move(open) : EchoOutputFactory(OpenPreferredOutput);
}

void CPellarkView::RegisterPlayCommands()
{
    using V = CPellarkView;
    Register(cmd::kPlayAll, &V::OnPlayAll, &V::CanPlay, &V::IsPlayingOther);
    Register(cmd::kPlayAllInstruments, &V::OnPlayAll, &V::CanPlay);
    Register(cmd::kPlayInstrument, &V::OnPlayInstrument, &V::CanPlay, &V::IsPlayingInstrument);
    Register(cmd::kPlaySingleInstrument, &V::OnPlayInstrument, &V::CanPlay);
    Register(cmd::kPlayVoice, &V::OnPlayVoice, &V::CanPlay);
    Register(cmd::kPause, &V::OnPause, &V::IsPlaying, &V::IsPaused);
    Register(cmd::kTempo, &V::OnTempo, &V::HasSection);
    Register(cmd::kMidiPatch, &V::OnMidiPatch, &V::HasSection);
    Register(cmd::kEchoOnUpdate, &V::OnEchoOnUpdate, nullptr, &V::IsEchoOn);
    // 33976 is no control.
    RegisterRange(cmd::kMidiVolume, cmd::kMidiVolume + 10, &V::OnMidiControl, &V::CanControl);
    RegisterRange(cmd::kMidiVibrato - 1, cmd::kMidiVibrato, &V::OnMidiControl, &V::CanControl);
    Register(cmd::kMidiTranspose, &V::OnMidiTranspose, &V::HasDefinition);
}

bool CPellarkView::CanPlay() const
{
    return HasSection();
}

// A control is available for either of two reasons: the running player can send it, or the current
// definition stores a setting for it.
bool CPellarkView::CanControl(int id) const
{
    const bool sends = IsPlaying() && m_player && m_player->IsOpen() &&
                       MidiOutStream::ControllerForCommand(static_cast<UINT>(id)) >= 0;
    // The test is whether a setting exists, not what it is, so a stored 0 still enables the
    // control.
    return sends || (CurrentDefinition() && MidiControlSetting(CurrentDefinition()->m_midi, id));
}

bool CPellarkView::IsPlayingInstrument() const
{
    return IsPlaying() && m_playMode == kPlayInstrument;
}

bool CPellarkView::IsPlayingOther() const
{
    return IsPlaying() && m_playMode != kPlayInstrument;
}

void CPellarkView::OnPlayAll()
{
    // The mode is set before OnPlay, which uses it to choose what to play.
    m_playMode = kPlayAll;
    OnPlay();
}

void CPellarkView::OnPlayInstrument()
{
    m_playMode = kPlayInstrument;
    OnPlay();
}

void CPellarkView::OnPlayVoice()
{
    m_playMode = kPlayVoice;
    OnPlay();
}

// Starts the section from the bar at the caret. The player is created on first use and kept for
// later plays.
void CPellarkView::OnPlay()
{
    // A second play command stops; the flag goes when the player says so.
    if (m_player && m_player->IsOpen()) {
        m_player->Stop();
        return;
    }
    // The echo lets go of its output before the player opens one, since some MIDI devices can be
    // opened only once at a time.
    CloseEcho();
    if (!HasSection()) return;
    CSystemArray* section = m_doc->GetCurrentSection();
    if (!m_player) {
        // The player keeps a plain pointer to its owner, so the owner is made first and has to
        // live as long as the player.
        m_playerOwner = std::make_unique<PlayerOwner>(this);
        m_player = std::make_unique<MidiOutStream>(m_playerOwner.get(), Devices().open);
        if (Devices().count) m_player->SetDeviceCounter(Devices().count);
    }
    // Built before the cursor is moved below, so the choice is made from where the user left the
    // caret.
    const SectionPlayback playback = BuildSectionPlayback(*section, ChoiceAtCaret(*section, m_playMode));
    m_partChannels = playback.partChannels;
    m_player->SetTempo(playback.bpm);
    // The music starts with the caret's bar, and so does the caret.
    if (CClef* staff = GetCurrentStave()) {
        const nChordArray& voice = GetCurrentPart()->GetActiveVoice();
        // The cursor may stand past the last chord, so it is held to the voice's size before
        // walking back. With a bar line at 4 and the cursor at 7, x stops at 5, the first column
        // after that line.
        int x = std::min(static_cast<int>(staff->m_cursor.x), voice.GetSize());
        while (x > 0 && !(voice.GetAt(x - 1) && voice.GetAt(x - 1)->IsBarLine())) --x;
        PutCursorOnNoteFrom(x);
    }
    m_caretShape = kCaretPlayback;
    m_caretShown = true;
    m_playing = m_player->Play(playback.channels, playback.streamBytes);
    // If the player did not start, the caret gets its editing shape back here, without waiting for
    // a closing message.
    if (!m_playing) OnPlaybackEnded();
    m_doc->NotifyStateChanged();
    viewport()->update();
}

// Clears both flags itself, so the view counts as stopped at once and not only when the player's
// closing message arrives.
void CPellarkView::StopPlayback()
{
    if (m_playing && m_player && m_player->IsOpen()) m_player->Stop();
    m_playing = 0;
    m_paused = 0;
}

void CPellarkView::OnPause()
{
    if (!IsPlaying() || !m_player || !m_player->IsOpen()) return;
    if (m_paused)
        m_player->Resume();
    else
        m_player->Pause();
    // The player may have closed during the call; the pause flag is then cleared rather than
    // flipped.
    m_paused = m_player->IsOpen() ? !m_paused : 0;
    m_doc->NotifyStateChanged();
}

void CPellarkView::OnTempo()
{
    CSystemArray* section = m_doc->GetCurrentSection();
    // The tempo sits in the low 12 bits. A value outside 1 to 500 is offered as 120.
    int value = static_cast<int>(section->m_tempoWord & 0xFFF);
    if (value < 1 || value > 500) value = 120;
    if (!UiPrompts().GetNumber(this, "Tempo", 1, 500, value)) return;
    // The bits above keep the tempo unit.
    section->m_tempoWord = (section->m_tempoWord & ~0xFFFu) | static_cast<DWORD>(value & 0xFFF);
    m_doc->SetModifiedFlag(true);
    // The whole word is passed, because the bits above the number hold the unit. With 0x1078, a
    // new tempo of 90 gives 0x105A: the 0x1000 stays.
    if (IsPlaying() && m_player) m_player->SetTempo(PlaybackBpm(section->m_tempoWord));
}

void CPellarkView::OnMidiPatch()
{
    CSystemArray* section = m_doc->GetCurrentSection();
    CInstrumentDlg* definition = section->GetDefinition(section->GetCurrentPartIndex());
    if (!definition) return;
    // The dialog works on a copy, so cancelling leaves the definition as it was.
    BYTE program = definition->m_midi.m_program;
    CString name;
    if (!CGM_PatchDlg::ChoosePatch(program, m_player.get(), name, this)) return;
    definition->m_midi.m_program = program;
    definition->m_midi.m_patchName = name;
    m_doc->SetModifiedFlag(true);
}

// The list dates from the last start of playback. A part beyond its end, or one with a negative
// entry, falls back to channel 0.
int CPellarkView::CurrentPartChannel() const
{
    const CSystemArray* section = m_doc->GetCurrentSection();
    const int part = section->GetCurrentPartIndex();
    if (part >= 0 && part < static_cast<int>(m_partChannels.size()) && m_partChannels[static_cast<size_t>(part)] >= 0)
        return m_partChannels[static_cast<size_t>(part)];
    return 0;
}

void CPellarkView::SetControlValueSource(std::function<std::optional<int>(int id)> source)
{
    ControlValueSource() = std::move(source);
}

// Takes the value from the ribbon or a prompt, stores it where the definition has a setting for
// it, and sends it to the player if one is running. Storing and sending are independent, so a
// control without a setting still acts on the music.
void CPellarkView::OnMidiControl(int id)
{
    if (!CanControl(id)) return;
    CInstrumentDlg* definition = CurrentDefinition();
    const std::optional<int> setting = definition ? MidiControlSetting(definition->m_midi, id) : std::nullopt;
    // The ribbon's slider gives its position; the menu item asks.
    std::optional<int> value = ControlValueSource() ? ControlValueSource()(id) : std::nullopt;
    if (!value) {
        const CommandInfo* info = CommandTable::Builtin().Find(id);
        const QString title = info ? QString::fromStdString(info->AccessibleName()) : QString();
        const bool balance = id == kBalanceControl;
        // Without a stored setting the prompt starts at 64. Only the balance control accepts
        // negative numbers, from -64 to 64; the others run from 0 to 127.
        int asked = setting.value_or(64);
        if (!UiPrompts().GetNumber(this, title, balance ? -64 : 0, balance ? 64 : 127, asked)) return;
        value = asked;
    }
    // A setting exists only when there is a definition, so this test also guards the pointer. The
    // document is marked as modified only when the store function returns true.
    if (setting && StoreMidiControlSetting(definition->m_midi, id, *value)) m_doc->SetModifiedFlag(true);
    // The value goes out as one byte, so a balance of -10 is passed as 246.
    if (IsPlaying() && m_player && m_player->IsOpen())
        m_player->OnControlCommand(static_cast<UINT>(id), CurrentPartChannel(), *value & 0xFF);
}

bool CPellarkView::HasDefinition() const
{
    return CurrentDefinition() != nullptr;
}

void CPellarkView::OnMidiTranspose()
{
    CInstrumentDlg* definition = CurrentDefinition();
    if (!definition) return;
    // A ribbon element gives its number; the menu item asks, from the setting.
    std::optional<int> value = ControlValueSource() ? ControlValueSource()(cmd::kMidiTranspose) : std::nullopt;
    if (!value) {
        int asked = definition->m_midi.m_transposition;
        if (!UiPrompts().GetNumber(this, "Transpose", 0, 12, asked)) return;
        value = asked;
    }
    // The prompt keeps to 0 to 12, but a ribbon value arrives unchecked: 15 is stored as 12.
    definition->m_midi.m_transposition = std::clamp(*value, 0, 12);
    m_doc->SetModifiedFlag(true);
}

// Returns 1 for a message it used and 0 for one it ignored. The two fixed notices are compared as
// whole values first; past that point the number is read as bits, and they would be taken for a
// step or a position.
int CPellarkView::OnPlayerMessage(const MidiOutStream* sender, DWORD lParam)
{
    if (!m_player) return 0;
    if (lParam == kPauseCleared) {
        m_paused = 0;
        return 1;
    }
    if (lParam == kPlayerClosed) {
        m_paused = 0;
        // The flags fall before the notice goes out, so listeners already find playback ended.
        m_playing = 0;
        OnPlaybackEnded();
        m_doc->NotifyStateChanged();
        return 1;
    }
    if (sender != m_player.get()) return 0;
    if (!(lParam & kBarPosition)) {
        OnPlayerStep();
        return 1;
    }
    // 0x2030002 means system 3 after 2 bar lines: the mask removes the flag bit from the upper
    // part. The system must be current before the bar is looked up in it.
    GoToSystem(static_cast<int>((lParam >> 16) & 0xFF));
    // The cue names the bar lines passed in the system (none at its start);
    // it comes after the step of the bar's first notes, which it corrects.
    const int barLines = static_cast<int>(lParam & 0xFF);
    PutCursorOnNoteFrom(barLines > 0 ? SetCursorToBar(barLines) + 1 : 0);
    PlaceCaret();
    EnsureCaretVisible();
    return 1;
}

// Puts the cursor on the given column if a chord with notes stands there, or else on the next one
// that has notes. A negative column counts as 0, and one past the end is treated like a column
// without notes.
void CPellarkView::PutCursorOnNoteFrom(int column)
{
    CInstrument* part = GetCurrentPart();
    CClef* staff = GetCurrentStave();
    if (!part || !staff) return;
    staff->m_cursor.x = std::max(column, 0);
    const nChordArray& voice = part->GetActiveVoice();
    const nChord* c = staff->m_cursor.x < voice.GetSize() ? voice.GetAt(staff->m_cursor.x) : nullptr;
    if (!(c && c->IsOrdinary() && !c->notes.IsEmpty())) {
        const LONG at = staff->m_cursor.x;
        // Back where it was when no note follows.
        if (!MoveCursorToNextNoteChord(*part)) staff->m_cursor.x = at;
    }
}

void CPellarkView::OnPlayerStep()
{
    // A step: the next notes sound.
    if (CInstrument* part = GetCurrentPart(); part && MoveCursorToNextNoteChord(*part)) PlaceCaret();
    EnsureCaretVisible();
}

// Serves both the player's closing message and a start that failed. The caret's shape is chosen
// again from the layout and the last kind of staff.
void CPellarkView::OnPlaybackEnded()
{
    PlaceCaret();
    if (m_doc->m_settings.m_pageSettings.m_proportionalShown)
        m_caretShape = kCaretProportional;
    else
        m_caretShape = m_lastStaveKind == kTablature ? kCaretTablature : kCaretNotation;
    viewport()->update();
}

// Plays a chord on an output that stays open between calls. Resetting it first cuts off the
// previous chord, so fast entry does not pile up notes.
void CPellarkView::SoundEcho(const nChord& chord)
{
    if (m_echoOutput) {
        m_echoOutput->Reset();
    } else {
        const EchoOutputFactory& open = EchoOutputs();
        m_echoOutput = open ? open() : nullptr;
        if (!m_echoOutput) return; // no echo, and no message either
    }
    int program = 0, channel = 0;
    if (HasSection()) {
        const CSystemArray* section = m_doc->GetCurrentSection();
        if (const CInstrumentDlg* d = section->GetDefinition(section->GetCurrentPartIndex())) {
            program = d->m_midi.m_program;
            // Channels count from 0 here, so 9 is General MIDI's channel 10, the one for
            // percussion; its note-on byte becomes 0x90 | 9 = 0x99.
            channel = d->m_family == kPercussionFamily ? 9 : 0;
        }
    }
    m_echoOutput->ShortMessage(midiout::PackShortMessage(0xC0, program, 0));
    for (const nNotes* n : chord.notes)
        if (n && n->pitch != 0) m_echoOutput->ShortMessage(midiout::PackShortMessage(0x90 | channel, n->pitch, 0x40));
    // Starting a running timer restarts it, so the delay counts from the latest chord.
    m_echoTimer.start(kEchoMs, this);
}

void CPellarkView::CloseEcho()
{
    // Resetting silences the echoed notes.
    if (m_echoOutput) m_echoOutput->Reset();
    // The capital Reset above silences the device; this one releases the pointer. The order
    // matters, as the device cannot be silenced through a pointer already let go. The next echo
    // opens an output again.
    m_echoOutput.reset();
    m_echoTimer.stop();
}
