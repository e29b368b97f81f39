/*
 * Turns the chords of an instrument's two voices into time-ordered MIDI records. BuildPart takes
 * the settings from the instrument, and BuildVoices empties the four buffers (two voices, cues,
 * inserts), assigns their channels, has AddChordEvents fill them and merges them into the caller's
 * buffer. Channels must be set before anything is added, because each record copies its buffer's
 * channel on creation. The system and bar counters are shared state that only the first voice
 * advances. PlaceRepeatCues is a separate step that reorders a buffer's records of equal time.
 */
#include "midi/voice/MIDIVoiceStream.h"

#include "model/chords/ChordArray.h"
#include "model/instruments/InstrumentDlg.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(MIDIVoiceStream, CObject)

namespace {

// Accepts 6/8 but not 4/6: the denominator must be a power of two for the shift in AddChordEvents,
// and the numerator must not be zero because the bar length is divided by it.
bool SaneMetre(int numerator, int denominator)
{
    return numerator > 0 && numerator <= 64 && denominator > 0 && denominator <= 64 &&
           (denominator & (denominator - 1)) == 0;
}

// Rounds down, and gives 0 for anything up to 1; 8 gives 3.
int Log2(int v)
{
    int n = 0;
    while (v > 1) {
        v >>= 1;
        ++n;
    }
    return n;
}

// Bar lines and chords with no notes do not count, so a voice made only of those claims no channel
// of its own.
bool HasChords(const nChordArray* voice)
{
    if (!voice) return false;
    for (const nChord* c : *voice)
        if (c && c->IsOrdinary() && !c->notes.IsEmpty()) return true;
    return false;
}

// A note's extra length in whole note lengths: bits 0-1 the size, bit 2 the sign.
int SustainValue(const nNotes& n)
{
    // An extra of 2 gives +2, so a note of 192 ticks lasts 192 + 2 * 192 = 576; an extra of 5
    // gives -1, which takes the whole length away.
    const int size = n.extra & 3;
    return (n.extra & 4) ? -size : size;
}

// The tie is 8 in the technique nibble (bits 8-11), as the imports and the
// "Tied note" command write it; the low bits hold the slur.
bool IsTied(const nNotes& n)
{
    return ((n.links >> 8) & 0x0F) == 8;
}

} // namespace

// Copies the values but only points at the ornament table, so the instrument must outlive the
// settings.
VoicePlaySettings VoicePlaySettings::From(const CInstrumentDlg& d)
{
    VoicePlaySettings s;
    const MIDIControllers& m = d.m_midi;
    s.pitchOffset = m.m_transposition;
    s.velocity = m.m_pressure;
    s.curve = m.m_dynamicAmplitude;
    s.accent = m.m_attack;
    s.playOrnaments = m.m_playOrnaments != 0;
    s.bourdonOctave = m.m_bourdonOctave != 0;
    s.bourdonStart = m.m_bourdonBeginString;
    s.bourdonDelay = m.m_bourdonDelay;
    s.bourdonVelocity = m.m_bourdonVelocity;
    s.echo = m.m_echoEnabled != 0;
    s.echoDelay = m.m_echoDelay;
    s.echoOctave = m.m_echoOctave;
    s.echoChannel = m.m_echoChannel & 0x0F;
    s.voicesOnOneChannel = m.m_mergeVoices != 0;
    s.percussion = d.m_family == CInstrumentDlg::kFamilyPercussion;
    s.key = d.m_key;
    s.ornaments = &d.m_glyphPage.m_table;
    return s;
}

ChordPlaying ChordPlaying::Of(const nChord& chord)
{
    ChordPlaying p;
    const CMetaEvent* e = chord.events.FindType(MetaType::GraceNotes);
    if (!e) return p;
    p.key = (e->value1 >> 16) & 0xFF;
    p.code = e->value2 & 0x7F;
    // The octave shift is a signed four-bit number: 1 is one octave up, 15 is 15 - 16 = -1, one
    // down.
    const int nibble = (e->value3 >> 16) & 0x0F;
    p.octaves = nibble >= 8 ? nibble - 16 : nibble;
    return p;
}

// The key bends the velocity along a squared logarithm: key 60 gives f = 1 and exactly s.velocity,
// key 2 gives f = 0 and s.velocity - s.curve. With a positive curve higher keys are therefore
// louder.
int MIDIVoiceStream::Velocity(int key, int tick, int barTicks, int beatTicks, const VoicePlaySettings& s)
{
    double v = s.velocity;
    if (key > 0) {
        const double f = std::log(key * 0.5) / std::log(30.0);
        v = s.curve * f * f + (s.velocity - s.curve);
    }
    // The accent closes part of the gap to 127, the most on a bar's first tick. Velocity 80 with
    // accent 40 at key 60 becomes 103 there, 98 on a beat and 95 elsewhere.
    int divisor = 120;
    if (barTicks > 0 && tick % barTicks == 0)
        divisor = 80;
    else if (beatTicks > 0 && tick % beatTicks == 0)
        divisor = 100;
    v = v + (127.0 - v) * s.accent / divisor;
    // The floor is 1 because a MIDI note-on with velocity 0 means note-off.
    return std::clamp(static_cast<int>(v), 1, 127);
}

// The second voice moves to the next channel only if both voices have chords and sharing is not
// asked for. Channel 15 has no successor, so both voices stay on it.
void MIDIVoiceStream::SetChannels(int channel, bool firstHasChords, bool secondHasChords, bool oneChannel)
{
    m_voice1.channel = static_cast<BYTE>(channel & 0x0F);
    m_voice2.channel = m_voice1.channel;
    m_voiceCount = (firstHasChords ? 1 : 0) + (secondHasChords ? 1 : 0);
    if (firstHasChords && secondHasChords && !oneChannel && channel < 15)
        m_voice2.channel = static_cast<BYTE>(channel + 1);
    m_cues.channel = m_inserts.channel = m_voice1.channel;
}

void MIDIVoiceStream::Setup(int channel, CInstrumentDlg* definition, int numerator, int denominator, int systemStart,
                            bool cues)
{
    m_definition = definition;
    m_numerator = numerator;
    m_denominator = denominator;
    m_systemCounter = systemStart;
    m_cueSwitch = cues;
    m_barIndex = kFirstBarIndex;
    for (strMidiBuffer* b : {&m_voice1, &m_voice2, &m_cues, &m_inserts}) {
        b->RemoveAll();
        b->word = 0;
    }
    // Without an instrument there is nothing to separate, so one channel is assumed.
    const bool one = definition ? definition->m_midi.m_mergeVoices != 0 : true;
    SetChannels(channel, definition && HasChords(&definition->m_voice1), definition && HasChords(&definition->m_voice2),
                one);
}

void MIDIVoiceStream::AddNote(DWORD time, int key, int data, int velocity, int duration, strMidiBuffer& buffer)
{
    buffer.Add(new strMidiNote(kMidiNoteOn, time, static_cast<BYTE>(key), static_cast<BYTE>(velocity), buffer.channel,
                               duration));
    // The record just added is the last one in the buffer; its data byte takes the note's course.
    buffer.GetAt(buffer.GetSize() - 1)->data = static_cast<BYTE>(data);
}

void MIDIVoiceStream::AddScoreEvent(DWORD time, BYTE kind, int key, int value, strMidiBuffer& buffer)
{
    buffer.Add(new strMidiNote(kind, time, static_cast<BYTE>(key), static_cast<BYTE>(std::clamp(value, 0, 255)),
                               buffer.channel));
}

void MIDIVoiceStream::AddTextEvent(DWORD time, const CString& text, strMidiBuffer& buffer)
{
    auto* e = new strMidiNote(kMidiText, time, 0, 0, buffer.channel);
    e->text = text;
    buffer.Add(e);
}

// Only the first event of each type on a chord is used. All go to the cue buffer, and so out on
// the first voice's channel, whichever voice the chord is in.
void MIDIVoiceStream::AddChordMetaEvents(const nChord& c, DWORD t)
{
    bool seen[256] = {};
    for (const CMetaEvent* e : c.events) {
        if (!e || seen[e->type]) continue;
        seen[e->type] = true;
        switch (e->type) {
        case MetaType::Tempo: AddScoreEvent(t, kMidiScoreEvent, 14, e->value1 & 0xFF, m_cues); break;
        case MetaType::Crescendo: AddScoreEvent(t, 15, 14, e->value1 & 0xFF, m_cues); break;
        case MetaType::Dynamic: AddScoreEvent(t, 34, (e->value1 >> 16) & 0xFF, e->value1 & 0xFF, m_cues); break;
        case MetaType::Lyric:
            if (!e->text.IsEmpty()) AddTextEvent(t, e->text, m_cues);
            break;
        case MetaType::MidiController: {
            // Value 1 holds the event's vertical steps; the dialog's type
            // (the code) is value 2 and its value value 3.
            const int code = e->value2, value = std::clamp(e->value3, 0, 127);
            // Most codes pass unchanged, but 5 is sent as 4, 12 as 13, and 10 as the pair 10 and
            // 11. Codes not listed, such as 0 and 2, send nothing.
            switch (code) {
            case 1:
            case 3:
            case 4:
            case 6:
            case 7:
            case 8:
            case 9:
            case 11:
            case 13:
            case 14:
            case 66: AddScoreEvent(t, kMidiScoreEvent, code, value, m_cues); break;
            case 5: AddScoreEvent(t, kMidiScoreEvent, 4, value, m_cues); break;
            // The dialog's "Reset MIDI patch" type: the patch is played.
            case 12: AddScoreEvent(t, kMidiScoreEvent, 13, value, m_cues); break;
            case 10:
                AddScoreEvent(t, kMidiScoreEvent, 10, value, m_cues);
                AddScoreEvent(t, kMidiScoreEvent, 11, value, m_cues);
                break;
            default: break;
            }
            break;
        }
        default: break;
        }
    }
}

// Adds one voice's notes to its buffer, and its cues and repeat marks to the shared ones. Times
// are the chords' start ticks plus the offset gathered from repeat bars passed so far.
void MIDIVoiceStream::AddChordEvents(const nChordArray& voice, bool firstVoice, const VoicePlaySettings& s)
{
    strMidiBuffer& buffer = firstVoice ? m_voice1 : m_voice2;
    int numerator = m_numerator, denominator = m_denominator;
    // Only the first non-null chord is asked for a time signature; without one the metre given by
    // the caller holds. It serves the whole voice and affects only the accents.
    for (const nChord* c : voice) {
        if (!c) continue;
        if (const CMetaEvent* e = c->events.FindType(MetaType::TimeSignature)) {
            numerator = e->value1;
            denominator = e->value2;
        }
        break;
    }
    if (!SaneMetre(numerator, denominator)) numerator = denominator = 4;
    // A whole note is 768 ticks: 6/8 gives 768 >> 3 = 96 a beat and 576 a bar.
    const int bar = (768 >> Log2(denominator)) * numerator;
    const int beat = bar / numerator;

    std::int64_t offset = 0;
    std::int64_t previousEnd = 0;
    for (const nChord* c : voice) {
        if (!c) continue;
        const WORD flags = c->flags;
        // Bar positions come from the first voice only, so the two voices
        // never count a system twice.
        if (c->IsBarLine() && firstVoice) {
            if (c->IsContinuationBar()) {
                ++m_systemCounter;
                m_barIndex = 0;
            }
            // The cue sits where the last ordinary chord ended and carries the system number's low
            // byte as key and the bar index as value.
            if (m_cueSwitch)
                AddScoreEvent(static_cast<DWORD>(std::max<std::int64_t>(previousEnd, 0)), kMidiSecondCue,
                              m_systemCounter & 0xFF, m_barIndex++, m_cues);
        }
        // Tested after the bar count, so a bar line with all four bits set still gets its position
        // cue but no repeat handling.
        if ((flags & 0xF00) == 0xF00) continue;
        // Held at 0 because a negative time would wrap to a huge DWORD.
        const std::int64_t at = std::max<std::int64_t>(c->startTick + offset, 0);
        if (c->IsBarLine()) {
            // The offset grows after this bar's own time was taken, so the bar keeps its place and
            // only later chords move: with a value of 768, a chord at tick 768 sounds at 1536.
            if (c->IsRepeatBar())
                if (const CMetaEvent* e = c->events.FindType(MetaType::RepeatCount)) offset += e->value1;
            if (firstVoice && (flags & 0x80))
                AddScoreEvent(static_cast<DWORD>(at), kMidiPositionCue, kRepeatKey, (flags >> 4) & 7, m_inserts);
        }
        if (!c->IsOrdinary()) continue;

        const int d = c->DurationTicks();
        const DWORD t = static_cast<DWORD>(at);
        previousEnd = at + d;
        AddChordMetaEvents(*c, t);

        const ChordPlaying playing = ChordPlaying::Of(*c);
        const int adjustment = 12 * playing.octaves;
        const int n = c->notes.GetSize();
        int step = 0;
        // Staggers the notes in list order over the chord's length or a fraction of it. With d =
        // 192, bits 2-3 holding 1 and four notes, the step is 192 / 2 / 4 = 24, so they start at
        // 0, 24, 48 and 72. Notes skipped below still use up their step.
        if (n > 0 && (c->extraFlags & 0xF00) == 0 && (c->extraFlags & 3) != 0)
            step = d / (((c->extraFlags >> 2) & 3) + 1) / n;
        std::int64_t current = at;
        for (const nNotes* note : c->notes) {
            if (!note || note->pitch == 0 || note->course == nNotes::kInvalidCourse) {
                current += step;
                continue;
            }
            const int key = s.pitchOffset + adjustment + note->pitch;
            if (key < 0 || key > 127) {
                current += step;
                continue;
            }
            int length = d + SustainValue(*note) * d;
            std::int64_t start = current;
            int code = note->ornament & 0x7F;
            // The chord's own ornament code reaches only a note at the stored staff pitch, and
            // only if that note has no ornament itself.
            if (code == 0 && playing.key >= 0 && playing.key == note->staffPitch) code = playing.code;
            if (code != 0 && s.playOrnaments && !IsTied(*note)) {
                // Ornament notes sound in the same transposition as their
                // note, in the part of its length the ornament table gives.
                const int count = s.ornaments ? std::max(s.ornaments->GetPlaybackKind(static_cast<BYTE>(code)), 0) : 0;
                // The ticks the ornament takes delay the main note and shorten it equally, so its
                // end does not move. The count was held at 0 or above, since -1 would make the
                // divisor zero.
                const int taken =
                    AddOrnamentNotes(code, note->pitch, note->course, note->staffPitch, s.key,
                                     static_cast<int>(current), d / (1 + count), buffer, s.pitchOffset + adjustment);
                start += taken;
                length -= taken;
            }
            // A note the ornament or a negative sustain used up still sounds briefly.
            length = std::max(length, 1);
            // Uses the chord's time rather than the note's, so staggered notes share the accent of
            // their chord.
            const int velocity = Velocity(key, static_cast<int>(at), bar, beat, s);
            m_velocity = velocity;

            // A tied note adds only the chord's duration to its partner and sounds no bourdon or
            // echo of its own: two tied notes of 192 become one of 384. If no partner is found, it
            // falls through and is struck as a new note.
            if (IsTied(*note)) {
                // The latest earlier note-on of this key takes the length.
                strMidiNote* partner = nullptr;
                for (int i = buffer.GetSize() - 1; i >= 0 && !partner; --i) {
                    strMidiNote* r = buffer.GetAt(i);
                    if (r && r->kind == kMidiNoteOn && r->key == key && r->channel == buffer.channel) partner = r;
                }
                if (partner) {
                    partner->duration += d;
                    current += step;
                    continue;
                }
            }
            AddNote(static_cast<DWORD>(start), key, note->course, velocity, length, buffer);

            // The note an octave higher has its own velocity and half the chord's length. The
            // delay may be negative, hence the floor at time 0.
            if (s.bourdonOctave && note->course >= s.bourdonStart && key + 12 <= 127)
                AddNote(static_cast<DWORD>(std::max<std::int64_t>(start + s.bourdonDelay, 0)), key + 12, note->course,
                        std::clamp(s.bourdonVelocity, 1, 127), std::max(d / 2, 1), buffer);
            if (s.echo) {
                const int echoKey = key + 12 * s.echoOctave;
                // The echo ends together with its note: a length of 192 and a delay of 48 leave
                // 144 ticks. A delay as long as the note drops the echo.
                const int echoLength = length - s.echoDelay;
                if (echoLength > 0 && echoKey >= 0 && echoKey <= 127) {
                    AddNote(static_cast<DWORD>(start + s.echoDelay), echoKey, note->course, velocity, echoLength,
                            buffer);
                    // AddNote stamped the buffer's channel, so the echo's own channel is set
                    // afterwards.
                    buffer.GetAt(buffer.GetSize() - 1)->channel = static_cast<BYTE>(s.echoChannel);
                }
            }
            current += step;
        }
    }
    // Sorting waits until the end because delayed notes are added out of time order and the tie
    // search above relies on the order of adding.
    buffer.SortByPlayOrder();
}

// Returns the number of channels the voices occupy, 1 or 2. The metre, system counter and cue
// switch must already be set, by Setup or BuildPart; out is not emptied here.
int MIDIVoiceStream::BuildVoices(const nChordArray* first, const nChordArray* second, int channel,
                                 const VoicePlaySettings& s, strMidiBuffer& out)
{
    // Channels count from 0, so 9 is General MIDI's percussion channel 10; both voices then share
    // it.
    if (s.percussion) channel = 9;
    for (strMidiBuffer* b : {&m_voice1, &m_voice2, &m_cues, &m_inserts}) {
        b->RemoveAll();
        b->word = 0;
    }
    m_barIndex = kFirstBarIndex;
    SetChannels(channel, HasChords(first), HasChords(second), s.voicesOnOneChannel || s.percussion);
    if (first) AddChordEvents(*first, true, s);
    if (second) AddChordEvents(*second, false, s);
    const int channels = m_voice2.channel != m_voice1.channel ? 2 : 1;
    out.Merge(m_voice1);
    out.Merge(m_voice2);
    out.Merge(m_cues);
    out.Merge(m_inserts);
    out.SortByPlayOrder();
    return channels;
}

int MIDIVoiceStream::BuildPart(int mode, int channel, strMidiBuffer& out, CInstrumentDlg& definition, int caretVoice,
                               int numerator, int denominator, int systemStart, bool cues)
{
    m_definition = &definition;
    m_numerator = numerator;
    m_denominator = denominator;
    m_systemCounter = systemStart;
    m_cueSwitch = cues;
    const VoicePlaySettings s = VoicePlaySettings::From(definition);
    // A voice played alone is passed as the first one even if it is the second, so it supplies the
    // bar positions and repeat cues.
    if (mode == 1) return BuildVoices(&definition.GetVoice(caretVoice ? 1 : 0), nullptr, channel, s, out);
    return BuildVoices(&definition.m_voice1, &definition.m_voice2, channel, s, out);
}

// At equal times note-offs come first, then the repeat cue, then the rest, so at a repeat on tick
// 768 ending notes are released before the cue and new notes start after it. The stable sort keeps
// the existing order within each group.
void PlaceRepeatCues(strMidiBuffer& buffer)
{
    std::vector<strMidiNote*> items;
    items.reserve(buffer.GetSize());
    for (int i = 0; i < buffer.GetSize(); ++i) items.push_back(buffer.GetAt(i));
    auto rank = [](const strMidiNote* e) {
        if (e->kind == kMidiNoteOff) return 0;
        if (e->kind == kMidiPositionCue && e->key == MIDIVoiceStream::kRepeatKey) return 1;
        return 2;
    };
    std::stable_sort(items.begin(), items.end(), [&](const strMidiNote* a, const strMidiNote* b) {
        if (a->time != b->time) return a->time < b->time;
        return rank(a) < rank(b);
    });
    // items holds the same pointers as the buffer, so the buffer lets go of them before it takes
    // the sorted list.
    buffer.DetachAll();
    buffer.Adopt(std::move(items));
}
