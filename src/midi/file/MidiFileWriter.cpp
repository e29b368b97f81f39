/*
 * Builds a whole format 1 MIDI file in one growing byte vector. The constructor writes the header
 * chunk and the title track; each WriteTrack call then appends one part track, set-up messages at
 * delta 0 first and the events after them. BeginTrack leaves room for the chunk length and
 * EndTrack fills it in, so the two go in pairs. WriteOutRepeats unrolls the repeats in absolute
 * time, and WriteTrack turns the result into deltas as it writes.
 */
#include "midi/file/MidiFileWriter.h"

#include <algorithm>
#include <memory>

namespace {
// Means a repeat sign only together with kind kMidiPositionCue; a score event with key 17 is the
// all-notes-off case in WriteTrack.
constexpr BYTE kRepeatSignKey = 17;

void Put16(std::vector<BYTE>& b, int v)
{
    b.push_back(static_cast<BYTE>(v >> 8));
    b.push_back(static_cast<BYTE>(v));
}
BYTE Data(int v)
{
    // A data byte must keep bit 7 clear, or a reader would take it for a status byte; 200 is
    // written as 127.
    return static_cast<BYTE>(std::clamp(v, 0, 127));
}
} // namespace

int TempoUnitTicks(int unitCode)
{
    switch (unitCode) {
    case 1: return 384;
    case 2: return 96;
    case 3: return 768;
    case 4: return 288;
    case 5: return 576;
    case 6: return 144;
    case 7: return 1152;
    // Code 0 lands here too, so a bare tempo word of 120 means 120 quarters a minute.
    default: return 192;
    }
}

std::uint32_t MicrosecondsPerQuarter(DWORD tempoWord)
{
    const std::uint64_t bpm = std::max<DWORD>(tempoWord & 0xFFF, 1);
    const std::uint64_t unit = static_cast<std::uint64_t>(TempoUnitTicks(static_cast<int>(tempoWord >> 24)));
    // Half the divisor is added to round to nearest. 120 quarters a minute give 500000; 90 dotted
    // quarters (code 4, 288 ticks) give 11520000000 / 25920, which is 444444.
    const std::uint64_t us = (60000000ull * 192 + bpm * unit / 2) / (bpm * unit);
    // The tempo event has three bytes for this: one quarter a minute would need 60000000 and is
    // held at 16777215.
    return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(us, 1, 0xFFFFFF));
}

int TrackChannel(int melodicIndex, bool percussion)
{
    if (percussion) return 9;
    // The second modulo brings negative indexes into 0 to 14. Results from 9 up then move one on:
    // 8 stays 8, 9 becomes 10, 14 becomes 15, and index 15 starts again at 0.
    const int c = ((melodicIndex % 15) + 15) % 15;
    return c >= 9 ? c + 1 : c;
}

MidiFileWriter::MidiFileWriter(int partTracks, const CString& title, const CString& author)
{
    const BYTE head[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    m_bytes.assign(std::begin(head), std::end(head));
    // The title track counts too. The number is fixed here, so WriteTrack has to be called exactly
    // partTracks times for the header to be true.
    Put16(m_bytes, partTracks + 1);
    Put16(m_bytes, kDivision);
    BeginTrack();
    // The sequence name other programs show for the file.
    Text(0, 0x03, title);
    Text(0, 0x01, CString("Title = ") + title);
    Text(0, 0x01, CString("Author = ") + author);
    EndTrack();
}

void MidiFileWriter::BeginTrack()
{
    const BYTE id[] = {'M', 'T', 'r', 'k', 0, 0, 0, 0};
    m_bytes.insert(m_bytes.end(), std::begin(id), std::end(id));
    // An index, not a pointer, because the vector may move its storage as the track grows.
    m_chunkStart = m_bytes.size();
}

void MidiFileWriter::EndTrack()
{
    // The end-of-track event is part of the chunk, so it has to be written before the length is
    // taken.
    Meta(0, 0x2F, {});
    const DWORD length = static_cast<DWORD>(m_bytes.size() - m_chunkStart);
    for (int i = 0; i < 4; ++i)
        m_bytes[m_chunkStart - 4 + static_cast<size_t>(i)] = static_cast<BYTE>(length >> (24 - 8 * i));
    ++m_tracks;
}

void MidiFileWriter::VarLen(DWORD v)
{
    // Five groups of seven bits hold any 32-bit value. They are collected lowest first and written
    // in reverse, with bit 7 set on all but the last byte: 192 becomes 0x81 0x40, and zero still
    // gets one byte.
    BYTE groups[5];
    int n = 0;
    do {
        groups[n++] = static_cast<BYTE>(v & 0x7F);
        v >>= 7;
    } while (v);
    while (n--) m_bytes.push_back(static_cast<BYTE>(groups[n] | (n ? 0x80 : 0)));
}

void MidiFileWriter::Meta(DWORD delta, BYTE type, const std::vector<BYTE>& data)
{
    VarLen(delta);
    m_bytes.push_back(0xFF);
    m_bytes.push_back(type);
    VarLen(static_cast<DWORD>(data.size()));
    m_bytes.insert(m_bytes.end(), data.begin(), data.end());
}

void MidiFileWriter::Text(DWORD delta, BYTE type, const CString& text)
{
    // UTF-8, which other MIDI programs read; plain ASCII stays as it is.
    const std::string utf8 = text.ToUtf8();
    Meta(delta, type, std::vector<BYTE>(utf8.begin(), utf8.end()));
}

void MidiFileWriter::Channel(DWORD delta, int status, int d1, int d2)
{
    VarLen(delta);
    m_bytes.push_back(static_cast<BYTE>(status));
    m_bytes.push_back(Data(d1));
    m_bytes.push_back(Data(d2));
}

void MidiFileWriter::Channel(DWORD delta, int status, int d1)
{
    VarLen(delta);
    m_bytes.push_back(static_cast<BYTE>(status));
    m_bytes.push_back(Data(d1));
}

void MidiFileWriter::Program(const MidiTrackSettings& s, int c)
{
    Channel(0, 0xC0 | c, s.program);
    if (s.secondChannel) {
        const int e = s.secondChannelNumber & 0x0F;
        Channel(0, 0xC0 | e, s.secondProgram);
        Channel(0, 0xB0 | e, 7, s.secondVolume);
    }
}

void MidiFileWriter::ChannelControllers(const MidiTrackSettings& s, int c)
{
    const int b = 0xB0 | c;
    Channel(0, b, 7, s.volume);
    Channel(0, b, 10, s.pan);
    Channel(0, b, 11, s.expression);
    if (s.portamento) {
        Channel(0, b, 65, 127);
        Channel(0, b, 5, s.portamentoTime);
    }
    if (s.softPedal) Channel(0, b, 67, 127);
    if (s.hold)
        for (int ctl : {64, 69, 66, 68}) Channel(0, b, ctl, 127);
    Channel(0, b, 91, s.reverb);
    Channel(0, b, 94, s.celeste);
    Channel(0, b, 93, s.chorus);
    Channel(0, b, 73, s.attack);
    Channel(0, b, 74, s.brightness);
    // Controllers 99 and 98 select a non-registered parameter, and 6, 96 and 97 act on the one
    // selected last, so these two must come first.
    Channel(0, b, 99, 0);
    Channel(0, b, 98, 0);
    Channel(0, b, 6, 125);
    Channel(0, b, 96, 122);
    Channel(0, b, 97, 120);
}

void MidiFileWriter::Controller(const MidiTrackSettings& s, int c, DWORD delta, int controller, int value)
{
    Channel(delta, 0xB0 | c, controller, value);
    // The copy has delta 0, as the first message has already used up the time.
    if (s.secondChannel) Channel(0, 0xB0 | (s.secondChannelNumber & 0x0F), controller, value);
}

namespace {

// A note sounds on the part's channel unless it belongs to the part's second
// voice channel or its echo channel, both set up above.
int NoteChannel(const MidiTrackSettings& s, int c, int noteChannel)
{
    noteChannel &= 0x0F;
    // Channel 15 has no next channel. With c = 2 and the voices split, a note on channel 3 stays
    // there; one on channel 7 falls back to 2 unless 7 is the second channel.
    if (s.voicesOnTwoChannels && c < 15 && noteChannel == c + 1) return noteChannel;
    if (s.secondChannel && noteChannel == (s.secondChannelNumber & 0x0F)) return noteChannel;
    return c;
}

} // namespace

// With a start sign at 192, a note at 240 and an end sign at 576, the passage is 384 long: the
// note's copy stands at 624, and an event from 768 moves to 1152.
std::vector<std::unique_ptr<strMidiNote>> WriteOutRepeats(const strMidiBuffer& events, bool writeRepeats)
{
    // Write repeats out on a working copy, then walk it in absolute time,
    // so that nothing skipped loses the time it stood at.
    std::vector<const strMidiNote*> work(events.begin(), events.end());
    std::vector<std::unique_ptr<strMidiNote>> out;
    size_t repeatStart = 0;           // first event of the passage to repeat
    std::int64_t repeatStartTime = 0; // where that passage begins
    std::int64_t shift = 0;           // time added by the copies so far
    for (const strMidiNote* w : work) {
        const strMidiNote& e = *w;
        const std::int64_t t = std::int64_t(e.time) + shift;
        if (e.kind == kMidiPositionCue && e.key == kRepeatSignKey) {
            if (!writeRepeats) continue;
            if (e.velocity == 1) {
                repeatStart = out.size();
                repeatStartTime = t;
            } else if (e.velocity == 0 || e.velocity == 2) {
                // The passage again, from the sign on; a repeat end without a
                // start repeats from the beginning of the track.
                const std::int64_t length = t - repeatStartTime;
                // Taken before the loop, since the copies go into the same vector and must not be
                // copied again.
                const size_t end = out.size();
                for (size_t k = repeatStart; k < end; ++k) {
                    if (out[k]->kind == kMidiPositionCue) continue;
                    auto copy = std::make_unique<strMidiNote>(*out[k]);
                    copy->time = static_cast<DWORD>(
                        std::clamp<std::int64_t>(std::int64_t(copy->time) + length, 0, 0xFFFFFFFFLL));
                    out.push_back(std::move(copy));
                }
                shift += length;
                // A later end sign without a start of its own repeats from here, after the copies.
                repeatStart = out.size();
                repeatStartTime = t + length;
            }
            continue;
        }
        auto moved = std::make_unique<strMidiNote>(e);
        moved->time = static_cast<DWORD>(std::clamp<std::int64_t>(t, 0, 0xFFFFFFFFLL));
        out.push_back(std::move(moved));
    }

    return out;
}

void MidiFileWriter::WriteTrack(const MidiSectionInfo& section, const MidiTrackSettings& s, int channel,
                                const strMidiBuffer& events)
{
    const int c = channel & 0x0F;
    BeginTrack();
    Meta(0, 0x00, {});
    int numerator = section.numerator, denominator = section.denominator;
    if (numerator <= 0 || denominator <= 0) numerator = denominator = 4;
    BYTE dd = 0;
    // Counts the halvings down to 1, because the file stores the denominator as a power of two: 8
    // gives 3.
    for (int d = denominator; d > 1 && dd < 7; d >>= 1) ++dd;
    Meta(0, 0x58, {Data(numerator), dd, 24, 8});
    Meta(0, 0x59,
         {static_cast<BYTE>(static_cast<signed char>(std::clamp(section.keyAccidentals, -7, 7))),
          static_cast<BYTE>(section.minor ? 1 : 0)});
    Text(0, 0x03, s.name);

    // Controller 121 resets controllers, so it has to come before the set-up values or it would
    // undo some of them.
    Channel(0, 0xB0 | c, 121, 0);
    Program(s, c);
    ChannelControllers(s, c);
    if (s.voicesOnTwoChannels && c < 15) {
        Program(s, c + 1);
        ChannelControllers(s, c + 1);
    }
    if (s.secondChannel) {
        const int e = s.secondChannelNumber & 0x0F;
        Channel(0, 0xB0 | e, 121, 0);
        Channel(0, 0xB0 | e, 7, s.secondVolume);
        Channel(0, 0xC0 | e, s.secondProgram);
        Channel(0, 0xB0 | e, 64, 127);
        Channel(0, 0xB0 | e, 91, 100);
        Channel(0, 0xB0 | e, 93, 100);
    }
    const std::uint32_t tempo = MicrosecondsPerQuarter(section.tempoWord);
    Meta(0, 0x51, {static_cast<BYTE>(tempo >> 16), static_cast<BYTE>(tempo >> 8), static_cast<BYTE>(tempo)});

    const auto out = WriteOutRepeats(events, section.writeRepeats);

    DWORD previous = 0;
    for (const auto& p : out) {
        const strMidiNote& e = *p;
        // An event earlier than the last one written gets delta 0; the unsigned subtraction would
        // otherwise wrap to a huge wait.
        const DWORD delta = e.time >= previous ? e.time - previous : 0;
        bool written = true;
        switch (e.kind) {
        case kMidiNoteOn: Channel(delta, 0x90 | NoteChannel(s, c, e.channel), e.key, e.velocity); break;
        case kMidiNoteOff: Channel(delta, 0x80 | NoteChannel(s, c, e.channel), e.key, 32); break;
        case kMidiText: Text(delta, 0x05, e.text); break;
        case kMidiScoreEvent:
            switch (e.key) {
            case 1: Controller(s, c, delta, 7, e.velocity); break;
            case 3: Controller(s, c, delta, 11, e.velocity); break;
            case 4: Controller(s, c, delta, 4, e.velocity); break;
            case 5:
                Controller(s, c, delta, 64, 127);
                Controller(s, c, 0, 4, e.velocity);
                break;
            case 6: Controller(s, c, delta, 68, e.velocity); break;
            case 7: Controller(s, c, delta, 1, e.velocity); break;
            case 8: Controller(s, c, delta, 10, e.velocity); break;
            case 9: Controller(s, c, delta, 65, e.velocity); break;
            case 10: Controller(s, c, delta, 37, e.velocity); break;
            case 11: Controller(s, c, delta, 67, e.velocity); break;
            case 13: {
                Channel(delta, 0xC0 | c, e.velocity);
                if (s.secondChannel) {
                    Channel(0, 0xC0 | (s.secondChannelNumber & 0x0F), e.velocity);
                    Channel(0, 0xB0 | (s.secondChannelNumber & 0x0F), 7, s.secondVolume);
                }
                break;
            }
            // The event gives the new beats per minute and the section keeps its unit: 60 with
            // unit code 4 gives 666667 microseconds a quarter.
            case 14: {
                const std::uint32_t t =
                    MicrosecondsPerQuarter((section.tempoWord & 0xFF000000u) | std::max<int>(e.velocity, 1));
                Meta(delta, 0x51, {static_cast<BYTE>(t >> 16), static_cast<BYTE>(t >> 8), static_cast<BYTE>(t)});
                break;
            }
            case 17: Controller(s, c, delta, 123, 0); break;
            case 66: Controller(s, c, delta, 1, e.velocity); break;
            default: written = false; break;
            }
            break;
        default: written = false; break;
        }
        // An event that wrote nothing must not move this on, or its time would be lost: with one
        // dropped at 96 between events at 0 and 192, the last delta is still 192.
        if (written) previous = e.time;
    }
    Channel(0, 0xB0 | c, 123, 0);
    Channel(0, 0xB0 | c, 121, 0);
    EndTrack();
}
