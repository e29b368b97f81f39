/*
 * Turns a section into event tracks and sends them three ways: into a MIDI file, into a sorted
 * timeline rendered straight on the synthesizer, or into a byte stream for the player.
 * BuildSectionTracks is the common source; it rebuilds the section's linear voices, draws each
 * part's events from them and empties the voices again, so the section is changed while it runs.
 * File and direct rendering take the default choice, while playback takes the caller's. WAV output
 * goes through a temporary file, and errors inside it travel as exceptions until one helper turns
 * them into text.
 */
#include "midi/section/SectionMidi.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Files.h"

#include "framework/midiout/FluidSynthSink.h"
#include "framework/midiout/MidiClock.h"
#include "framework/midiout/MidiSink.h"
#include "framework/midiout/MidiStream.h"
#include "midi/voice/MIDIVoiceStream.h"
#include "model/score/Score.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int Byte7(long v)
{
    return static_cast<int>(std::clamp<long>(v, 0, 127));
}

// One timeline over every track, for playing: notes, note-offs and tempo.
struct TimedMessage {
    DWORD tick;
    int order; // note-offs first at a tick
    std::uint32_t message;
    int tempo; // >0: a tempo change in the section's unit instead of a message
};

// Repeats are played as the file writes them.
std::vector<TimedMessage> Timeline(const std::vector<std::unique_ptr<SectionTrack>>& tracks, bool repeats)
{
    std::vector<TimedMessage> out;
    for (const auto& t : tracks) {
        for (const auto& owned : WriteOutRepeats(t->events, repeats)) {
            const strMidiNote* e = owned.get();
            // Events on the part's own channel, and all those of a percussion part, go to the
            // track's channel. Others keep their own, which lets a second voice sound on a channel
            // beside the first.
            const int c = (e->channel == t->channel || t->settings.percussion) ? t->channel : e->channel;
            if (e->kind == kMidiNoteOn)
                out.push_back({e->time, 1, midiout::PackShortMessage(0x90 | c, e->key, e->velocity), 0});
            else if (e->kind == kMidiNoteOff)
                out.push_back({e->time, 0, midiout::PackShortMessage(0x80 | c, e->key, 0), 0});
            else if (e->kind == kMidiScoreEvent && e->key == 14 && e->velocity > 0)
                out.push_back({e->time, 0, 0, e->velocity});
        }
    }
    // Note-offs and tempo changes have order 0 and note-ons order 1. A note repeated at the tick
    // where the last one ends is therefore released before it is struck again, and a new tempo
    // holds from its own tick. The sort is stable, so equals stay in track order.
    std::stable_sort(out.begin(), out.end(), [](const TimedMessage& a, const TimedMessage& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    return out;
}

// Note-offs for the notes only: cues, texts and controllers have no end.
void AddNoteOffsToNotes(strMidiBuffer& events)
{
    std::vector<strMidiNote*> notes, others;
    // Detaching empties the buffer and hands its events over as bare pointers. Each goes into just
    // one of the two lists, which new buffers then adopt.
    for (strMidiNote* e : events.DetachAll()) (e->kind == kMidiNoteOn ? notes : others).push_back(e);
    strMidiBuffer n, o;
    n.Adopt(std::move(notes));
    o.Adopt(std::move(others));
    n.AddNoteOffs();
    n.Merge(o);
    for (strMidiNote* e : n.DetachAll()) events.Add(e);
}

} // namespace

MidiTrackSettings TrackSettingsFor(const CInstrumentDlg& d)
{
    const MIDIControllers& m = d.m_midi;
    MidiTrackSettings s;
    s.name = d.GetName();
    s.percussion = d.m_family == CInstrumentDlg::kFamilyPercussion;
    s.program = Byte7(m.m_program);
    s.volume = Byte7(m.m_volume);
    s.pan = Byte7(m.m_pan);
    s.expression = Byte7(m.m_expression);
    s.portamento = m.m_portamento != 0;
    s.portamentoTime = Byte7(m.m_portamentoValue);
    s.softPedal = m.m_softPedal != 0;
    s.hold = m.m_holdPedal != 0;
    s.reverb = Byte7(m.m_reverb);
    s.celeste = Byte7(m.m_celeste);
    s.chorus = Byte7(m.m_chorus);
    s.attack = Byte7(m.m_attack);
    // The stored value is centred on 0 and the controller on 64: -64 gives 0, 0 gives 64, and 64
    // would give 128 and is clamped to 127.
    s.brightness = Byte7(64 + m.m_bassTreble);
    // Only a first answer from the merge switch; BuildSectionTracks replaces it with what the
    // voice stream really used.
    s.voicesOnTwoChannels = m.m_mergeVoices == 0;
    s.secondChannel = m.m_echoEnabled != 0;
    s.secondChannelNumber = m.m_echoChannel & 0x0F;
    s.secondProgram = Byte7(m.m_echoProgram);
    s.secondVolume = Byte7(m.m_echoVolume);
    return s;
}

MidiChannelSetup ChannelSetupFor(const CInstrumentDlg& d)
{
    const MIDIControllers& m = d.m_midi;
    MidiChannelSetup c;
    c.program = Byte7(m.m_program);
    c.volume = Byte7(m.m_volume);
    c.modulation = Byte7(m.m_vibrato);
    c.pan = Byte7(m.m_pan);
    c.expression = Byte7(m.m_expression);
    c.footController = Byte7(m.m_sustain);
    c.hold = m.m_holdPedal != 0;
    c.portamento = m.m_portamento != 0;
    return c;
}

MidiSectionInfo SectionInfoFor(const CSystemArray& section)
{
    MidiSectionInfo i;
    i.numerator = section.m_metreNumerator;
    i.denominator = section.m_metreDenominator;
    i.tempoWord = section.m_tempoWord;
    i.writeRepeats = section.m_midiRepeats != 0;
    const int count = std::clamp(section.m_key.GetCount(), 0, 7);
    // Flats count downwards, as in a MIDI key signature: two flats give -2, two sharps 2.
    i.keyAccidentals = section.m_key.IsFlats() ? -count : count;
    i.minor = section.m_key.IsMinor();
    return i;
}

DWORD BarStartTick(const nChordArray& voice, int bar)
{
    if (bar <= 1) return 0;
    int seen = 0;
    for (const nChord* c : voice) {
        // A system break is no bar of its own.
        if (!c || !c->IsBarLine() || c->IsContinuationBar()) continue;
        // Bar n begins at bar line n - 1, so bar 3 starts at the second one counted. A negative
        // start tick is taken as 0.
        if (++seen == bar - 1) return static_cast<DWORD>(std::max(c->startTick, 0));
    }
    return 0xFFFFFFFFu;
}

PlaybackChoice ChoiceAtCaret(const CSystemArray& section, int mode)
{
    PlaybackChoice c;
    c.mode = mode;
    c.part = section.GetCurrentPartIndex();
    // An empty section gives 0 here, and the size check below then leaves caretPart null. The
    // choice falls back to the first voice and to bar 1.
    const int current = std::clamp(section.m_currentSystem, 0, std::max(section.GetSize() - 1, 0));
    const CInstrument* caretPart = nullptr;
    if (current < section.GetSize() && section.GetSystem(current) && c.part < section.GetSystem(current)->GetSize())
        caretPart = section.GetSystem(current)->GetAt(c.part);
    c.caretVoice = caretPart ? caretPart->m_activeVoice : 0;
    // Bar lines before the caret: in the first voice of the systems before
    // it, and in its own voice up to the caret chord.
    auto barsIn = [](const nChordArray& v, int end) {
        int n = 0;
        for (int i = 0; i < std::min(end, v.GetSize()); ++i)
            if (v.GetAt(i) && v.GetAt(i)->IsBarLine() && !v.GetAt(i)->IsContinuationBar()) ++n;
        return n;
    };
    int bars = 0;
    // Systems that lack the part, or hold nothing for it, add no bars.
    for (int i = 0; i < current; ++i) {
        const CStaveArray* system = section.GetSystem(i);
        if (system && c.part < system->GetSize() && system->GetAt(c.part))
            bars += barsIn(system->GetAt(c.part)->m_voice1, system->GetAt(c.part)->m_voice1.GetSize());
    }
    if (caretPart && caretPart->GetSize() > 0) {
        const CClef* staff = caretPart->GetAt(std::clamp(caretPart->m_currentStaff, 0, caretPart->GetSize() - 1));
        // The cursor's x serves as an index into the voice's chords. Counting stops before it, so
        // a caret on a bar line still belongs to the bar which that line ends.
        const int cursor = staff ? static_cast<int>(staff->m_cursor.x) : 0;
        bars += barsIn(c.caretVoice ? caretPart->m_voice2 : caretPart->m_voice1, cursor);
    }
    // With four bar lines in earlier systems and two before the caret, playing starts at bar 7.
    c.fromBar = bars + 1;
    return c;
}

std::vector<std::unique_ptr<SectionTrack>> BuildSectionTracks(CSystemArray& section, bool barCues,
                                                              const PlaybackChoice& choice)
{
    std::vector<std::unique_ptr<SectionTrack>> tracks;
    const bool tutti = choice.mode >= 3;
    int melodic = 0;
    bool started = false;
    DWORD start = 0;
    for (int i = 0; i < section.m_definitions.GetSize(); ++i) {
        CInstrumentDlg* d = section.GetDefinition(i);
        // For tutti a muted part is left out; a part chosen by itself plays even when muted.
        if (!d || (tutti && d->m_midi.m_mute) || (!tutti && i != choice.part)) continue;
        // Both voices are laid out in one line first, since the bar count and BuildPart below read
        // them from the definition.
        section.RebuildVoiceList(0, i, 0, 0);
        section.RebuildVoiceList(0, i, 1, 0);
        // The start is worked out once and used for every part, so that all of them are cut at one
        // tick and stay together even where their own bar lines differ.
        if (!started) {
            // Bars are counted in the first voice of the first part that plays.
            start = BarStartTick(d->m_voice1.IsEmpty() ? d->m_voice2 : d->m_voice1, choice.fromBar);
            started = true;
        }
        auto t = std::make_unique<SectionTrack>();
        t->settings = TrackSettingsFor(*d);
        t->definition = i;
        // Channel 9, counted from 0, is the percussion channel of General MIDI. A part alone needs
        // no sharing out, so a melodic one takes channel 0.
        t->channel = tutti ? TrackChannel(melodic, t->settings.percussion) : (t->settings.percussion ? 9 : 0);
        MIDIVoiceStream stream;
        // Tutti modes are passed on as mode 0, both voices.
        t->channels = stream.BuildPart(tutti ? 0 : choice.mode, t->channel, t->events, *d, choice.caretVoice,
                                       section.m_metreNumerator, section.m_metreDenominator, 0, barCues);
        t->settings.voicesOnTwoChannels = t->channels == 2;
        // Ends and repeat cues are added while the events still run from the first bar. The cut
        // comes last, because the start tick is measured from the beginning of the whole voice.
        AddNoteOffsToNotes(t->events);
        PlaceRepeatCues(t->events);
        t->events.DropBeforeStart(start);
        // A part on two channels moves the count on by two, so the next melodic part does not
        // share its second channel. Percussion takes nothing from the count.
        if (!t->settings.percussion) melodic += t->channels;
        tracks.push_back(std::move(t));
    }
    section.ClearVoiceLists();
    return tracks;
}

SectionPlayback BuildSectionPlayback(CSystemArray& section, const PlaybackChoice& choice)
{
    SectionPlayback p;
    // Bar cues are asked for here only; the file and the direct rendering go without them.
    auto tracks = BuildSectionTracks(section, true, choice);
    // These pointers are borrowed from the tracks, which must live until the stream bytes are
    // written.
    std::vector<const strMidiNote*> all;
    p.channels.resize(16);
    p.partChannels.assign(static_cast<size_t>(std::max(section.m_definitions.GetSize(), 0)), -1);
    for (const auto& t : tracks) {
        if (t->definition >= 0 && t->definition < static_cast<int>(p.partChannels.size()))
            p.partChannels[static_cast<size_t>(t->definition)] = t->channel;
        const CInstrumentDlg* d = section.GetDefinition(t->definition);
        // Both channels of a two-channel part get the same set-up. The bound of 16 keeps a part
        // that begins on channel 15 inside the array.
        for (int c = t->channel; d && c < t->channel + t->channels && c < 16; ++c)
            p.channels[static_cast<size_t>(c)] = ChannelSetupFor(*d);
    }
    for (const auto& t : tracks)
        for (const strMidiNote* e : t->events)
            if (e) all.push_back(e);
    // Parts in turn at one tick: note-offs first, position cues last.
    auto rank = [](const strMidiNote* e) { return e->kind == kMidiNoteOff ? 0 : e->kind == kMidiPositionCue ? 2 : 1; };
    // The stable sort keeps the parts in their order where tick and rank are equal.
    std::stable_sort(all.begin(), all.end(), [&](const strMidiNote* a, const strMidiNote* b) {
        return a->time != b->time ? a->time < b->time : rank(a) < rank(b);
    });
    // Playback starts with the first event, wherever that lies.
    DWORD previous = all.empty() ? 0 : all.front()->time;
    for (const strMidiNote* e : all) {
        midiout::StreamEvent ev;
        // An event with no stream form is passed over without moving previous, so its time is not
        // lost. With events at 0, 96 and 192 and the middle one skipped, the last gets a delta of
        // 192.
        if (!MidiOutStream::StreamEventFor(*e, e->time - previous, ev)) continue;
        MidiOutStream::AppendStreamEvent(p.streamBytes, ev);
        previous = e->time;
    }
    p.bpm = PlaybackBpm(section.m_tempoWord);
    return p;
}

int PlaybackBpm(DWORD tempoWord)
{
    const std::uint32_t us = MicrosecondsPerQuarter(tempoWord);
    // Adding half the divisor rounds to the nearest whole tempo: 700000 microseconds a quarter
    // give 86, where plain division would give 85. The inner maximum prevents a division by zero,
    // the outer one a tempo of 0.
    return static_cast<int>(std::max<std::uint32_t>(1, (60000000u + us / 2) / std::max<std::uint32_t>(us, 1)));
}

std::vector<BYTE> SectionMidiBytes(CSystemArray& section, const CString& title, const CString& author)
{
    auto tracks = BuildSectionTracks(section);
    // The writer is told the number of tracks before any is written, so the tracks must all be
    // built first.
    MidiFileWriter writer(static_cast<int>(tracks.size()), title, author);
    const MidiSectionInfo info = SectionInfoFor(section);
    for (const auto& t : tracks) writer.WriteTrack(info, t->settings, t->channel, t->events);
    return writer.Bytes();
}

std::string ProposedMidiFileName(const std::string& documentPath)
{
    if (documentPath.empty()) return {};
    const size_t dot = documentPath.rfind(".plk");
    // Only an ending counts: "song.plk" becomes "song.mid", but "song.plk.bak" becomes
    // "song.plk.bak.mid".
    if (dot != std::string::npos && dot + 4 == documentPath.size()) return documentPath.substr(0, dot) + ".mid";
    return documentPath + ".mid";
}

bool WriteSectionMidiFile(CSystemArray& section, const CString& title, const CString& author, const std::string& path,
                          CString& error)
{
    // Written whole to a temporary file first: a failed write leaves
    // whatever was at the path before.
    try {
        // The music is built in memory before the write begins, and only a file exception is
        // turned into the message; other exceptions pass to the caller.
        WriteFileAtomically(path, SectionMidiBytes(section, title, author));
    } catch (const CFileException&) {
        error = u"Cannot open file for writing";
        return false;
    }
    return true;
}

namespace {

double TimelineSeconds(const std::vector<TimedMessage>& timeline, DWORD tempoWord,
                       const std::function<void(const TimedMessage&, std::uint64_t)>& each)
{
    // A tempo change in the timeline carries just its number. The top byte of the section's tempo
    // word is kept to be joined with it, so both are read in the same unit.
    const DWORD unit = tempoWord & 0xFF000000u;
    double usPerTick = MicrosecondsPerQuarter(tempoWord) / double(MidiFileWriter::kDivision);
    double now = 0;
    DWORD tick = 0;
    for (const TimedMessage& m : timeline) {
        // The stretch up to this message is timed at the old tempo, before a change takes hold.
        // The ticks are unsigned, so an unsorted timeline would wrap to a huge gap.
        now += (m.tick - tick) * usPerTick;
        tick = m.tick;
        if (m.tempo > 0) {
            usPerTick = MicrosecondsPerQuarter(unit | static_cast<DWORD>(m.tempo)) / double(MidiFileWriter::kDivision);
            continue;
        }
        // Time is handed on in whole microseconds but summed as a double, so the fractions cut off
        // here do not add up over a long piece.
        if (each) each(m, static_cast<std::uint64_t>(now));
    }
    return now / 1e6;
}

} // namespace

double SectionSeconds(CSystemArray& section)
{
    return TimelineSeconds(Timeline(BuildSectionTracks(section), section.m_midiRepeats != 0), section.m_tempoWord,
                           nullptr);
}

namespace {

// A WAV file written through a temporary file beside path, which replaces
// path once fn succeeded and is removed otherwise.
bool WriteWavThroughTemporary(const std::string& path, const std::function<void(const std::string&)>& fn,
                              CString& error, RenderedWav* rendered)
{
    try {
        CReplacementFile file(path);
        fn(file.TemporaryPath());
        std::error_code ec;
        // The size is read while the temporary name still exists, as committing moves the file to
        // its final path. The error code keeps a failed reading from throwing and so discarding a
        // finished file.
        const std::uintmax_t bytes = std::filesystem::file_size(file.TemporaryPath(), ec);
        file.Commit();
        if (rendered) rendered->bytes = bytes;
        return true;
    } catch (const CFileException& e) {
        // A throw from fn skips Commit, and the destructor of file then runs before the text is
        // set.
        error = CString::FromUtf8(FileErrorReason(e));
        return false;
    } catch (const std::exception& e) {
        error = CString::FromUtf8(e.what());
        return false;
    }
}

// Refuses, before anything is written, music longer than a WAV file holds
// or than the disk beside path has room for.
void CheckWavRoom(const std::string& path, double seconds)
{
    const std::uint64_t bytes = midiout::FluidSynthSink::WavBytes(seconds);
    // The 44 bytes are the WAV header, which the limit on sound data does not include.
    if (bytes - 44 > midiout::FluidSynthSink::kMaxWavDataBytes)
        throw std::runtime_error("the music lasts " + std::to_string(static_cast<long long>(seconds)) +
                                 " s, longer than a WAV file holds (4 GB, about 6 hours 45 minutes)");
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::absolute(path, ec).parent_path();
    const std::filesystem::space_info room = std::filesystem::space(folder, ec);
    // The unscaled sound waits beside the file, in twice its size.
    const std::uint64_t needed = 3 * bytes;
    // When the free space cannot be read, the rendering is let through instead of being refused on
    // a guess.
    if (!ec && room.available < needed)
        throw std::runtime_error("the rendering needs " + SizeText(needed) + " on disk and " +
                                 SizeText(room.available) + " are free");
}

void SetUpChannels(midiout::MidiSink& synth, const std::vector<std::unique_ptr<SectionTrack>>& tracks)
{
    for (const auto& t : tracks) {
        // A part on one channel puts -1 in the second place, which the next line skips along with
        // numbers past 15.
        for (int c : {t->channel, t->channels == 2 ? t->channel + 1 : -1}) {
            if (c < 0 || c > 15) continue;
            // A program change has one data byte, so the last argument is 0. Controllers 7, 10 and
            // 11 are volume, pan and expression.
            synth.ShortMessage(midiout::PackShortMessage(0xC0 | c, t->settings.program, 0));
            synth.ShortMessage(midiout::PackShortMessage(0xB0 | c, 7, t->settings.volume));
            synth.ShortMessage(midiout::PackShortMessage(0xB0 | c, 10, t->settings.pan));
            synth.ShortMessage(midiout::PackShortMessage(0xB0 | c, 11, t->settings.expression));
        }
        if (t->settings.secondChannel) {
            // The mask keeps the number within the 16 channels, as it shares a byte with the
            // command.
            const int e = t->settings.secondChannelNumber & 0x0F;
            synth.ShortMessage(midiout::PackShortMessage(0xC0 | e, t->settings.secondProgram, 0));
            synth.ShortMessage(midiout::PackShortMessage(0xB0 | e, 7, t->settings.secondVolume));
        }
    }
}

// The owner of a player that runs to its end: notices wait in a queue that
// the waiting thread works off.
class WaitingOwner : public MidiPlayerOwner {
public:
    void OnPlayerMessage(MidiOutStream*, DWORD lParam) override
    {
        // The flag has no lock of its own, so this has to run on the waiting thread, as the queued
        // functions do.
        if (lParam == kPlayerClosed) m_closed = true;
    }
    void PostToOwnerThread(std::function<void()> fn) override
    {
        std::lock_guard g(m_lock);
        m_queue.push_back(std::move(fn));
        m_wake.notify_all();
    }
    void ShowMessage(const CString& text, const CString& caption) override
    {
        // The text is kept for the caller instead of being shown; a later message replaces an
        // earlier one.
        m_message = caption.IsEmpty() ? text : caption + ": " + text;
    }
    void WaitUntilClosed()
    {
        while (!m_closed) {
            std::function<void()> fn;
            {
                std::unique_lock g(m_lock);
                // Only queued work ends this wait. A closing notice that did not come through the
                // queue would set the flag and leave the thread asleep.
                m_wake.wait(g, [&] { return !m_queue.empty(); });
                fn = std::move(m_queue.front());
                m_queue.pop_front();
            }
            // Called with the lock released, so that the function may post more work without
            // blocking on itself.
            fn();
        }
    }
    const CString& Message() const { return m_message; }

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    bool m_closed = false;
    CString m_message;
};

} // namespace

double RenderSectionToWav(CSystemArray& section, const std::string& wavPath, CString& error, RenderedWav* rendered)
{
    const auto tracks = BuildSectionTracks(section);
    const std::vector<TimedMessage> timeline = Timeline(tracks, section.m_midiRepeats != 0);
    // A first pass without a callback only measures the length, so that the room can be checked
    // before a file is opened.
    double seconds = TimelineSeconds(timeline, section.m_tempoWord, nullptr);
    try {
        CheckWavRoom(wavPath, seconds);
    } catch (const std::exception& e) {
        error = CString::FromUtf8(e.what());
        return -1;
    }
    RenderedWav out;
    const bool ok = WriteWavThroughTemporary(
        wavPath,
        [&](const std::string& temporary) {
            auto synth = midiout::FluidSynthSink::CreateRenderer(temporary);
            // Programs and volumes must be in place before the first note sounds.
            SetUpChannels(*synth, tracks);
            std::uint64_t at = 0;
            seconds = TimelineSeconds(timeline, section.m_tempoWord, [&](const TimedMessage& m, std::uint64_t now) {
                // The times are absolute and the synthesizer moves by differences. Messages at 0,
                // 500000 and 500000 advance it once, and the last two sound together.
                if (now > at) {
                    synth->Advance(now - at);
                    at = now;
                }
                synth->ShortMessage(m.message);
            });
            // Finishing comes before the frames are counted, so that fileSeconds takes in the
            // release tail; there are 44100 frames to a second.
            synth->FinishRendering();
            out.fileSeconds = double(synth->RenderedFrames()) / 44100.0;
        },
        error, &out);
    if (!ok) return -1;
    // The caller's structure is filled only after success, so a failed rendering leaves it
    // untouched.
    out.musicSeconds = seconds;
    if (rendered) *rendered = out;
    return seconds;
}

bool PlaySectionOn(CSystemArray& section, const PlaybackChoice& choice, const MidiStreamFactory& devices,
                   CString& error, int deviceId, const std::function<int()>& deviceCount)
{
    const SectionPlayback p = BuildSectionPlayback(section, choice);
    // Declared before the player, which holds a pointer to it, and so destroyed after it.
    WaitingOwner owner;
    MidiOutStream player(&owner, devices, deviceId);
    if (deviceCount) player.SetDeviceCounter(deviceCount);
    player.SetTempo(p.bpm);
    if (!player.Play(p.channels, p.streamBytes)) {
        // A refusal without a message is reported as having nothing to play.
        error = owner.Message().IsEmpty() ? CString("nothing to play") : owner.Message();
        return false;
    }
    // This thread must work off the player's notices itself, and both player and stream data have
    // to stay alive until the stream has closed.
    owner.WaitUntilClosed();
    return true;
}

bool PlaySectionToWav(CSystemArray& section, const PlaybackChoice& choice, const std::string& wavPath, CString& error,
                      RenderedWav* rendered)
{
    RenderedWav out;
    const bool ok = WriteWavThroughTemporary(
        wavPath,
        [&](const std::string& temporary) {
            // Shared, because the stream made by the factory uses the synthesizer and this
            // function still has to finish the rendering after the stream is gone.
            std::shared_ptr<midiout::FluidSynthSink> synth = midiout::FluidSynthSink::CreateRenderer(temporary);
            auto clock = std::make_shared<midiout::FreeRunningClock>();
            CString why;
            // A failure is thrown on, which makes the helper drop the temporary file and pass the
            // reason to the caller.
            if (!PlaySectionOn(
                    section, choice, [&](int, CString&) { return std::make_unique<midiout::MidiStream>(synth, clock); },
                    why))
                throw std::runtime_error(why.ToUtf8());
            // The clock is read before the release tail is rendered, so this is the length of the
            // music alone.
            out.musicSeconds = double(clock->Now()) / 1e6;
            synth->FinishRendering();
            out.fileSeconds = double(synth->RenderedFrames()) / 44100.0;
        },
        error, &out);
    if (ok && rendered) *rendered = out;
    return ok;
}
