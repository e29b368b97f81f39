/*
 * Turns the voices of one part into MusicXML measures, section after section. A bar line does not
 * end a measure by itself: it sets m_breakPending, and the next chord closes the old measure and
 * opens the new one, so bar style, system break and key or metre changes wait in m_left,
 * m_newSystem and m_change until then. m_ticks runs on through the whole part, and divisions are
 * derived from it. A second voice is laid out in advance by a trial run of the first voice and
 * written as each measure closes. Callers use BeginSection, then the voices or rests, and Finish
 * after the last section.
 */
#include "interchange/musicxml/MusicXmlNotes.h"

#include "framework/xmlwriter/XMLWriter.h"
#include "model/export/MetaEventXml.h"
#include "model/key/Key.h"

#include <algorithm>

namespace {

const CString kMusicXml(u"MusicXML");

// Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, but 6 & 5 is 4.
// Zero and negative values are refused first.
bool IsPowerOfTwo(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

// Number of beams of a chord on a staff-notation part: one for an eighth,
// one more for each shorter value; none for rests and longer values.
int BeamLevels(const nChord& c)
{
    // Value codes are those of the table in WriteRhythm: 4, an eighth, gives 1 and 6, a 32nd,
    // gives 3, while a quarter or longer would go to zero or below and is held at 0.
    return c.notes.IsEmpty() ? 0 : std::max(0, c.ValueCode() - 3);
}

bool HasPitch(const nChord& c, int pitch)
{
    for (const nNotes* n : c.notes.items())
        if (n && n->pitch == pitch) return true;
    return false;
}

bool Contains(const std::vector<int>& v, int x)
{
    return std::find(v.begin(), v.end(), x) != v.end();
}

// Events that write at measure level go before the chord's notes; the
// legato's pending attributes then land on the chord's first element.
bool IsMeasureLevelEvent(int type)
{
    return type == MetaType::AlfabetoLetter || type == MetaType::Caption || type == MetaType::Legato ||
           type == MetaType::FiguredBass || type == MetaType::Crescendo;
}

} // namespace

// Pitch 60 gives octave 4 and pitch 12 gives octave 0. Lower pitches would need a negative octave,
// so WriteChordNotes leaves them out before calling this.
void SpellPitch(int pitch, char16_t& step, int& alter, int& octave)
{
    step = static_cast<char16_t>(CKey::GetNoteLetter(pitch, alter));
    octave = pitch / 12 - 1;
}

void MusicXmlPartWriter::BeginSection(const CTabInstrument* tab, bool tablature, const std::function<void()>& head)
{
    m_tab = tab;
    m_tablature = tablature && tab;
    if (m_started) {
        // The old section must be closed before the state below is reset, since closing still
        // writes its remaining second voice and its last bar line. The page flag follows, so that
        // the measure opened below carries it.
        CloseMeasure(true);
        m_newPage = true;
    }
    m_started = true;
    m_second = Second();
    // m_ticks and m_number are not reset, so measure numbers run on through the part. Section
    // positions are taken relative to this start.
    m_sectionStart = m_ticks;
    m_sectionEnds.clear();
    m_breakPending = false;
    m_newSystem = false;
    m_left = Left();
    m_change = Change();
    m_sectionMeasures.clear();
    OpenMeasure();
    // The head runs after OpenMeasure, so what it writes lands inside the new measure and behind
    // any page break.
    if (head) head();
}

void MusicXmlPartWriter::Finish()
{
    CloseMeasure(true);
}

// Spends what the last bar line left behind, in the order print, left barline, attributes.
// Attributes are added to the writer before the element that carries them. A new page takes the
// place of a new system, and both flags are cleared together.
void MusicXmlPartWriter::OpenMeasure()
{
    m_w.AddIntAttribute(u"number", ++m_number);
    m_w.OpenElement(u"measure");
    m_open = true;
    m_measureDivisions = 0;
    if (m_newPage || m_newSystem) {
        m_w.AddAttribute(m_newPage ? u"new-page" : u"new-system", u"yes");
        m_w.WriteEmptyElement(u"print");
        m_newPage = m_newSystem = false;
    }
    if (m_left.pending) WriteLeftBarline(m_left, u"left");
    m_left = Left();
    if (m_change.key || m_change.time) WriteChange(m_change);
    m_change = Change();
}

void MusicXmlPartWriter::CloseMeasure(bool last)
{
    if (!m_open) return;
    // This must come before the lengths are recorded below: the second voice takes the number of
    // measures recorded so far as the index of the open one.
    WriteSecondVoice(last);
    // A double or dotted bar line with nothing after it closes this measure.
    if (last && m_left.pending && m_left.style != u"regular" && !m_left.forward) {
        m_w.AddAttribute(u"location", u"right");
        m_w.OpenElement(u"barline");
        m_w.WriteElement(u"bar-style", CString(m_left.style));
        m_w.CloseElement();
    }
    // When another measure follows, m_left is kept, because OpenMeasure writes it there as the
    // left bar line.
    if (last) m_left = Left();
    m_w.CloseElement(u"measure");
    m_open = false;
    m_breakPending = false;
    m_sectionMeasures.push_back(m_measureDivisions);
    m_sectionEnds.push_back(m_ticks - m_sectionStart);
}

void MusicXmlPartWriter::Content()
{
    // A measure is also opened when none is open. CloseMeasure then returns at once without
    // clearing the flag, which is why it is cleared again below.
    if (!m_breakPending && m_open) return;
    CloseMeasure(false);
    OpenMeasure();
    m_breakPending = false;
}

// Two steps of 5 ticks from position 0 give 2 and then 3 divisions, 5 in all, where halving each
// alone would give 4. A negative length counts as zero.
int MusicXmlPartWriter::TakeDivisions(int ticks)
{
    // Rounded on the running position, so that odd tick counts of tuplets
    // still add up to whole measures.
    const long long start = m_ticks;
    m_ticks += std::max(ticks, 0);
    return static_cast<int>(m_ticks / 2 - start / 2);
}

void MusicXmlPartWriter::WriteLeftBarline(const Left& left, const char16_t* location)
{
    m_w.AddAttribute(u"location", location);
    m_w.OpenElement(u"barline");
    // MusicXML colours are #RRGGBB; the own format keeps its word.
    if (left.red) m_w.AddAttribute(u"color", m_w.IsFormat(kMusicXml) ? u"#FF0000" : u"red");
    m_w.WriteElement(u"bar-style", CString(left.style));
    if (left.forward) {
        m_w.AddAttribute(u"direction", u"forward");
        m_w.WriteEmptyElement(u"repeat");
    }
    m_w.CloseElement();
}

// Goes straight into the measure still open, as the break waits for the next chord.
void MusicXmlPartWriter::WriteRightBarline(bool backward)
{
    m_w.AddAttribute(u"location", u"right");
    m_w.OpenElement(u"barline");
    m_w.WriteElement(u"bar-style", u"light-heavy");
    if (backward) {
        m_w.AddAttribute(u"direction", u"backward");
        m_w.WriteEmptyElement(u"repeat");
    }
    m_w.CloseElement();
}

void MusicXmlPartWriter::WriteChange(const Change& c)
{
    m_w.OpenElement(u"attributes");
    if (c.key) {
        m_w.OpenElement(u"key");
        // Positive fifths count sharps and negative ones flats. MusicXML wants the key before the
        // time within attributes.
        m_w.WriteIntElement(u"fifths", c.fifths);
        m_w.WriteElement(u"mode", u"major");
        m_w.CloseElement(u"key");
    }
    if (c.time) {
        m_w.OpenElement(u"time");
        m_w.WriteIntElement(u"beats", c.beats);
        m_w.WriteIntElement(u"beat-type", c.beatType);
        m_w.CloseElement(u"time");
    }
    m_w.CloseElement(u"attributes");
}

void MusicXmlPartWriter::NoteChange(const nChord& c)
{
    // A metre can come from a special chord or from a bar line itself, so WriteBarlineXml calls
    // this too.
    const bool metre = (c.IsSpecial() && c.TypeField() == 1) || (c.IsBarLine() && c.SubKind() == 1);
    const bool key = c.IsKeyChange();
    bool changed = false;
    if (metre) {
        const CMetaEvent* e = c.events.FindType(MetaType::TimeSignature);
        // Only 1 to 99 beats over a power of two up to 64 are taken, so 7 over 8 passes and 5 over
        // 12 is ignored, leaving the metre as it was.
        if (e && e->value2 > 0 && e->value2 < 100 && IsPowerOfTwo(e->value3) && e->value3 <= 64) {
            m_change.time = true;
            m_change.beats = e->value2;
            m_change.beatType = e->value3;
            changed = true;
        }
    }
    if (key) {
        if (const CMetaEvent* e = c.events.FindType(MetaType::ClefChange)) {
            // The low three bits hold the count and 0x10 selects sharps: 0x13 gives 3 and 0x03
            // gives -3.
            const int count = e->value3 & 7;
            m_change.key = true;
            m_change.fifths = (e->value3 & 0x10) ? count : -count;
            changed = true;
        }
    }
    // Between bar lines the change goes in where it stands; after a bar
    // line it opens the next measure.
    if (changed && !m_breakPending && m_open) {
        WriteChange(m_change);
        m_change = Change();
    }
}

void MusicXmlPartWriter::WriteBarlineXml(const nChord& c)
{
    if (!c.IsBarLine()) return;
    // The masked value ignores bits 2 and 3 when bars are compared with the named kinds. Bit 7
    // says that bits 4 to 6 hold a repeat or special style: 0x80 ends a repeat, 0x90 starts one,
    // 0xA0 does both, 0xB0 is the light-heavy bar and 0xC0 the dotted one.
    const int masked = c.flags & 0xFFF3;
    const bool b = (c.flags & 0x80) != 0;
    const int s = (c.flags >> 4) & 7;
    if (b && (s == 0 || s == 2)) WriteRightBarline(true);
    // This bar returns early: it asks for no new measure and notes no key or metre change.
    if (b && s == 3) {
        WriteRightBarline(false);
        return;
    }
    // Two bar lines with nothing between them make no empty measure.
    if (c.rhythm != 128 && m_measureDivisions > 0) m_breakPending = true;
    NoteChange(c);
    if (masked == nChord::kContinuationBar) {
        // The system break stands between two bars: the next measure starts the system.
        m_newSystem = true;
        return;
    }
    // A repeat end is complete with its right bar line and gives the next measure no left one.
    if (b && s == 0) return;
    Left left;
    left.pending = true;
    if (b && (s == 1 || s == 2)) {
        // A forward repeat opens with the heavy line.
        left.style = u"heavy-light";
        left.forward = true;
    } else {
        left.style = masked == nChord::kDoubleBar ? u"light-light" : (b && s == 4) ? u"dotted" : u"regular";
        left.red = masked == nChord::kPlainBar;
    }
    // Without a pending break the bar line belongs to the open measure: in the middle once music
    // has been written there, else at its left edge.
    if (m_breakPending)
        m_left = left;
    else
        WriteLeftBarline(left, m_measureDivisions > 0 ? u"middle" : u"left");
}

// Works out beams, ties and slides ahead of writing, because a note must announce a tie or beam
// that depends on a later chord. Every list gets one entry per slot of the voice, so
// WriteChordNotes can index them by slot without a check.
void MusicXmlPartWriter::PrepareVoice(const std::vector<const nChord*>& voice, Marks& marks)
{
    marks.beams.assign(voice.size(), {});
    marks.tieStarts.assign(voice.size(), {});
    marks.tieStops.assign(voice.size(), {});
    marks.slideStops.assign(voice.size(), {});
    // The last ordinary chord, with bar lines and other signs passed over, so ties and slides
    // reach across measures and systems. A rest counts as a chord here and therefore ends them.
    long previous = -1;
    for (size_t i = 0; i < voice.size(); ++i) {
        const nChord* c = voice[i];
        if (!c || !c->IsOrdinary()) continue;
        // A slide goes to the next chord: to its note on the same course, else its first note.
        if (previous >= 0 && !c->notes.IsEmpty())
            for (const nNotes* n : voice[size_t(previous)]->notes.items())
                if (n && (TechniqueCode(*n) == 3 || TechniqueCode(*n) == 4)) {
                    // The value is an index into the chord's notes. Two slides may end on the same
                    // note; it is then listed twice and gets two stops.
                    int target = 0;
                    for (int k = 0; k < c->notes.GetSize(); ++k)
                        if (c->notes.GetAt(k) && c->notes.GetAt(k)->course == n->course) target = k;
                    marks.slideStops[i].push_back(target);
                }
        if (previous >= 0)
            for (const nNotes* n : c->notes.items())
                if (n && TechniqueCode(*n) == kTiedToPrevious && HasPitch(*voice[size_t(previous)], n->pitch)) {
                    marks.tieStarts[size_t(previous)].push_back(n->pitch);
                    marks.tieStops[i].push_back(n->pitch);
                }
        previous = static_cast<long>(i);
    }
    if (m_tablature) return;
    std::vector<size_t> run;
    // Beams one group, level by level, by comparing each chord with its neighbours. An eighth
    // followed by a 16th gives begin on the first; the second gets end at level 1 and, having no
    // neighbour at level 2, a backward hook there. A group of one chord gets no beam and keeps its
    // flag.
    auto flush = [&] {
        if (run.size() >= 2) {
            for (size_t p = 0; p < run.size(); ++p) {
                const int levels = BeamLevels(*voice[run[p]]);
                for (int level = 1; level <= levels; ++level) {
                    const bool before = p > 0 && BeamLevels(*voice[run[p - 1]]) >= level;
                    const bool after = p + 1 < run.size() && BeamLevels(*voice[run[p + 1]]) >= level;
                    marks.beams[run[p]].push_back(before && after ? u"continue"
                                                  : after         ? u"begin"
                                                  : before        ? u"end"
                                                  : p > 0         ? u"backward hook"
                                                                  : u"forward hook");
                }
            }
        }
        run.clear();
    };
    for (size_t i = 0; i < voice.size(); ++i) {
        const nChord* c = voice[i];
        // These signs leave the group running, whereas a bar line, a rest or a quarter and longer
        // ends it. A group index of 0 starts a new group.
        if (!c || c->IsSpecial() || c->Kind() == 3) continue;
        if (c->IsBarLine() || BeamLevels(*c) == 0) {
            flush();
            continue;
        }
        if (!run.empty() && c->groupIndex == 0) flush();
        run.push_back(i);
    }
    flush();
}

// Finds the onset and measure of each chord of the second voice. It must run before the first
// voice is written, since that voice's chords already need to know which measures hold two voices.
void MusicXmlPartWriter::PrepareSecond(const std::vector<const nChord*>& first,
                                       const std::vector<const nChord*>& second)
{
    m_second = Second();
    const bool notes = std::any_of(second.begin(), second.end(),
                                   [](const nChord* c) { return c && c->IsOrdinary() && !c->notes.IsEmpty(); });
    if (!notes || !m_tab) return;
    // The measures the first voice makes, written aside.
    XMLWriter scratch(kMusicXml);
    scratch.OpenInMemory();
    MusicXmlPartWriter measures(scratch);
    // The trial run starts at tick 0, so its measure ends are relative to the section. It passes
    // no second voice, which stops it from starting a trial run of its own, and Finish is needed
    // to record the last measure's end.
    measures.BeginSection(m_tab, m_tablature, nullptr);
    measures.WriteVoiceMusicXml(first);
    measures.Finish();
    const std::vector<long long>& ends = measures.SectionMeasureEnds();

    Second& v = m_second;
    v.voice = second;
    v.onsets.assign(second.size(), 0);
    v.measures.assign(second.size(), 0);
    v.inMeasure.assign(std::max<size_t>(ends.size(), 1), false);
    // Each system's second voice starts with the system's first voice.
    std::vector<long long> systems;
    long long at = 0;
    for (const nChord* c : first) {
        if (c && c->IsContinuationBar()) systems.push_back(at);
        if (c && c->IsOrdinary()) at += std::max(c->DurationTicks(), 0);
    }
    at = 0;
    size_t system = 0;
    int measure = 0;
    for (size_t i = 0; i < second.size(); ++i) {
        const nChord* c = second[i];
        v.measures[i] = measure;
        // A second voice that falls short in one system jumps to the start of the next. One that
        // is too long keeps its later position, so onsets never run backwards.
        if (c && c->IsContinuationBar() && system < systems.size()) at = std::max(at, systems[system++]);
        if (!c || !c->IsOrdinary()) continue;
        // A chord belongs to the measure it starts in; the last takes what runs past the first voice.
        while (static_cast<size_t>(measure) + 1 < ends.size() && at >= ends[static_cast<size_t>(measure)]) ++measure;
        v.measures[i] = measure;
        v.onsets[i] = at;
        v.inMeasure[static_cast<size_t>(measure)] = true;
        at += std::max(c->DurationTicks(), 0);
    }
    PrepareVoice(second, v.marks);
    v.slurs = std::make_unique<SlurPlan>(second, SlurPlan::kLevels);
}

// Goes back to the measure's start and writes the second voice there, filling gaps with forward
// elements. It changes neither m_ticks nor m_measureDivisions, so the first voice alone sets the
// measure's length.
void MusicXmlPartWriter::WriteSecondVoice(bool last)
{
    Second& v = m_second;
    if (v.voice.empty()) return;
    const auto measure = static_cast<int>(m_sectionMeasures.size());
    long long at = m_sectionStart + (m_sectionEnds.empty() ? 0 : m_sectionEnds.back());
    bool backed = false;
    for (; v.next < v.voice.size() && (last || v.measures[v.next] <= measure); ++v.next) {
        const nChord* c = v.voice[v.next];
        if (!c || !c->IsOrdinary()) continue;
        // A measure without first-voice music needs no backup, as the position is still at its
        // start.
        if (!backed && m_measureDivisions > 0) {
            m_w.OpenElement(u"backup");
            m_w.WriteIntElement(u"duration", m_measureDivisions);
            m_w.CloseElement(u"backup");
        }
        backed = true;
        const long long onset = m_sectionStart + v.onsets[v.next];
        // Positions are halved from the part's start, as in TakeDivisions, so both voices round
        // alike. From tick 0 to an onset at 192 the gap is 96 divisions.
        if (onset / 2 > at / 2) {
            m_w.OpenElement(u"forward");
            m_w.WriteIntElement(u"duration", static_cast<int>(onset / 2 - at / 2));
            m_w.CloseElement(u"forward");
        }
        const long long end = onset + std::max(c->DurationTicks(), 0);
        WriteChordNotes(*c, static_cast<int>(end / 2 - onset / 2), *v.slurs, v.marks, v.next, 2);
        at = end;
    }
}

void MusicXmlPartWriter::WriteVoiceMusicXml(const std::vector<const nChord*>& voice,
                                            const std::vector<const nChord*>& second)
{
    PrepareSecond(voice, second);
    PrepareVoice(voice, m_marks);
    const SlurPlan slurs(voice, SlurPlan::kLevels);
    for (size_t i = 0; i < voice.size(); ++i) {
        const nChord* c = voice[i];
        if (!c) continue;
        if (c->IsBarLine())
            WriteBarlineXml(*c);
        else if (c->IsOrdinary())
            WriteChordMusicXml(*c, slurs, i);
        else
            NoteChange(*c);
    }
}

// BeginSection has already opened the first measure, so only later lengths open one, and the last
// stays open for the next BeginSection or Finish. A length of zero still makes a measure, without
// a rest.
void MusicXmlPartWriter::WriteRestMeasures(const std::vector<int>& lengths)
{
    for (size_t k = 0; k < lengths.size(); ++k) {
        if (k > 0) {
            CloseMeasure(false);
            OpenMeasure();
        }
        if (lengths[k] <= 0) continue;
        m_w.OpenElement(u"note");
        m_w.WriteEmptyElement(u"rest");
        m_w.WriteIntElement(u"duration", lengths[k]);
        m_w.CloseElement(u"note");
        m_measureDivisions += lengths[k];
        // Divisions are turned back into ticks, 384 into 768, to keep the running position in step
        // with parts that have music.
        m_ticks += 2LL * lengths[k];
    }
}

void MusicXmlPartWriter::WriteRhythm(const nChord& c)
{
    static const char16_t* const kTypes[8] = {u"breve",  u"whole", u"half", u"quarter",
                                              u"eighth", u"16th",  u"32nd", u"64th"};
    // The value code must lie between 0 and 7.
    m_w.WriteElement(u"type", kTypes[c.ValueCode()]);
    if (c.rhythm & nChord::kDot) m_w.WriteEmptyElement(u"dot");
    if (c.TupletCode()) {
        const int actual = c.TupletInfo();
        const int plain = nChord::PlainLength(c.rhythm);
        // Rounds duration times actual over the plain length. A triplet note of 128 ticks with a
        // plain length of 192 gives (384 + 96) / 192 = 2, that is three in the time of two.
        const int normal = (c.DurationTicks() * actual + plain / 2) / plain;
        m_w.OpenElement(u"time-modification");
        m_w.WriteIntElement(u"actual-notes", actual);
        m_w.WriteIntElement(u"normal-notes", std::max(normal, 1));
        m_w.CloseElement(u"time-modification");
    }
}

void MusicXmlPartWriter::WriteTies(const char16_t* element, bool stop, bool start)
{
    // A note in the middle of a chain of ties gets both elements, the stop first.
    if (stop) {
        m_w.AddAttribute(u"type", u"stop");
        m_w.WriteEmptyElement(element);
    }
    if (start) {
        m_w.AddAttribute(u"type", u"start");
        m_w.WriteEmptyElement(element);
    }
}

void MusicXmlPartWriter::WriteNoteEvents(const nChord& c)
{
    // A note's notations come before its lyrics.
    for (int type : {int(MetaType::Fermata), int(MetaType::Lyric)})
        for (const CMetaEvent* e : c.events.items())
            if (e && e->type == type) WriteMetaEventXml(*e, m_w);
}

void MusicXmlPartWriter::WriteChordMusicXml(const nChord& c, const SlurPlan& slurs, size_t index)
{
    if (!m_tab) return;
    // This comes first because opening a measure resets m_measureDivisions and adds to
    // m_sectionMeasures, both used below.
    Content();
    const int duration = TakeDivisions(c.DurationTicks());
    m_measureDivisions += duration;
    const size_t measure = m_sectionMeasures.size();
    // Voice numbers appear only in measures that the second voice shares.
    const bool voices = measure < m_second.inMeasure.size() && m_second.inMeasure[measure];
    WriteChordNotes(c, duration, slurs, m_marks, index, voices ? 1 : 0);
}

// Serves both voices: marks and index must belong to the same voice, and duration is in divisions
// already taken from the running position. The elements of a note follow the order that MusicXML
// prescribes.
void MusicXmlPartWriter::WriteChordNotes(const nChord& c, int duration, const SlurPlan& slurs, const Marks& marks,
                                         size_t index, int voice)
{
    const CTabInstrument& tab = *m_tab;
    for (const CMetaEvent* e : c.events.items())
        if (e && IsMeasureLevelEvent(e->type)) WriteMetaEventXml(*e, m_w);

    const int lines = tab.GetLineCourses();
    auto isBass = [&](const nNotes& n) { return m_tablature && n.course >= lines; };
    // Bass courses of a tablature staff are signs below it, not notes.
    for (const nNotes* n : c.notes.items()) {
        if (!n || !isBass(*n)) continue;
        CString sign;
        if (!tab.GetFretText(n->pitch, n->course, sign) || sign.IsEmpty()) continue;
        m_w.AddAttribute(u"placement", u"below");
        m_w.OpenElement(u"direction");
        m_w.OpenElement(u"direction-type");
        m_w.AddAttribute(u"relative-x", u"-40");
        m_w.AddAttribute(u"relative-y", u"-20");
        m_w.WriteElement(u"words", sign);
        m_w.CloseElement();
        m_w.CloseElement();
    }

    int written = 0;
    for (int k = 0; k < c.notes.GetSize(); ++k) {
        const nNotes* n = c.notes.GetAt(k);
        if (!n || n->pitch < 12 || isBass(*n)) continue;
        m_w.OpenElement(u"note");
        // From the second written note on, the chord element makes the note sound with the one
        // before instead of after it. Skipped notes do not count, so the first one written never
        // carries it.
        if (written) m_w.WriteEmptyElement(u"chord");
        char16_t step = u'C';
        int alter = 0, octave = 0;
        SpellPitch(n->pitch, step, alter, octave);
        m_w.OpenElement(u"pitch");
        m_w.WriteElement(u"step", CString(step));
        if (alter) m_w.WriteIntElement(u"alter", alter);
        m_w.WriteIntElement(u"octave", octave);
        m_w.CloseElement();
        m_w.WriteIntElement(u"duration", duration);
        const bool tieStop = Contains(marks.tieStops[index], n->pitch);
        const bool tieStart = Contains(marks.tieStarts[index], n->pitch);
        WriteTies(u"tie", tieStop, tieStart);
        if (voice) m_w.WriteIntElement(u"voice", voice);
        WriteRhythm(c);
        int level = 1;
        for (const std::u16string& beam : marks.beams[index]) {
            m_w.AddIntAttribute(u"number", level++);
            m_w.WriteElement(u"beam", CString(beam));
        }
        // With an open pitch of 44 from the instrument, pitch 67 gives fret 0 and 69 gives 2. A
        // course outside the instrument or a negative result leaves out string and fret.
        const int fret = n->course < tab.GetCourseCount() ? n->pitch - tab.GetOpenPitch(n->course) - 23 : -1;
        const bool place = m_tablature && fret >= 0;
        // Compared with k, the note's place in the chord, as in PrepareVoice, and not with the
        // count of notes written.
        const auto slideStops = std::count(marks.slideStops[index].begin(), marks.slideStops[index].end(), k);
        // Stops come before the starts of the note's own notations.
        if (tieStop || tieStart || place || slideStops) {
            m_w.OpenElement(u"notations");
            for (long s = 0; s < slideStops; ++s) {
                m_w.AddAttribute(u"type", u"stop");
                m_w.WriteEmptyElement(u"slide");
            }
            WriteTies(u"tied", tieStop, tieStart);
            if (place) {
                m_w.OpenElement(u"technical");
                // Strings count from the highest course, whatever side the
                // tablature draws it on.
                m_w.WriteIntElement(u"string", n->course + 1);
                m_w.WriteIntElement(u"fret", fret);
                m_w.CloseElement(u"technical");
            }
            m_w.CloseElement(u"notations");
        }
        const std::vector<SlurStopMark> stops = slurs.StopsOn(&c, k);
        const int slur = slurs.StartNumber(&c, k);
        if (HasNotations(*n, stops, slur)) WriteNotationsXml(m_w, *n, k, stops, slur);
        // Fermata and lyrics belong to the chord, so only its first written note carries them.
        if (!written) WriteNoteEvents(c);
        m_w.CloseElement(u"note");
        ++written;
    }
    if (written) return;
    // A rest, or a chord of bass courses only: its time still passes.
    if (!c.notes.IsEmpty()) m_w.AddAttribute(u"print-object", u"no");
    m_w.OpenElement(u"note");
    m_w.WriteEmptyElement(u"rest");
    m_w.WriteIntElement(u"duration", duration);
    if (voice) m_w.WriteIntElement(u"voice", voice);
    WriteRhythm(c);
    WriteNoteEvents(c);
    m_w.CloseElement(u"note");
}
