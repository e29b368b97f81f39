// The section builder: one walk over the flat tag list, with a small state
// machine for the chord being filled, chord and grace modes, pending ties,
// slurs and texts. The chords of one staff gather in the work voice and go to
// the part's voice at the staff's end.
#include "interchange/musicxmlimport/MusicXMLImport.h"

#include "framework/core/MulDiv.h"
#include "interchange/importing/ImportedSection.h"
#include "model/score/Score.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <unordered_map>
#include <vector>

using MusicXML2::corvinelement;
using MusicXML2::Scorvinelement;

namespace {

struct Dynamic {
    const char* word;
    int index;
    int velocity;
};
constexpr Dynamic kDynamics[] = {{"ppp", 0, 64}, {"pp", 1, 74},  {"p", 2, 84},      {"mp", 3, 94},
                                 {"mf", 4, 100}, {"f", 5, 110},  {"ff", 6, 118},    {"fff", 7, 128},
                                 {"fz", 8, 120}, {"sf", 9, 120}, {"pedal", 10, 116}};

std::string TagName(const std::string& raw)
{
    size_t b = 0, e = raw.size();
    while (b < e && raw[b] == '\\') ++b;
    while (e > b && raw[e - 1] == '\\') --e;
    return raw.substr(b, e - b);
}

// The rhythm word of a length of num/den whole notes: the first word whose
// length is exactly that (a tuplet's over its group, whose first chord takes
// the remainder), else the nearest: plain values, dots and triplets as the
// chord's own setter gives them, other tuplets by search.
WORD RhythmFor(int num, int den)
{
    nChord probe;
    for (int tuplet = 0; tuplet <= 9; ++tuplet)
        for (int dot = 0; dot <= 1; ++dot)
            for (int value = 0; value <= 7; ++value) {
                const WORD word = static_cast<WORD>(value | (dot ? nChord::kDot : 0) | (tuplet << 4));
                probe.rhythm = static_cast<WORD>(word | nChord::kGroupStart);
                const long long first = probe.DurationTicks();
                probe.rhythm = word;
                const long long d = probe.TupletInfo();
                const long long group = first + (d - 1) * probe.DurationTicks();
                if (group * den == d * num * 768) return word;
            }
    const int ticks = MulDiv(num, 1536, 2 * den);
    // Nothing is longer than a dotted breve: longer notes keep the breve.
    if (probe.SetTicks(ticks) == 0 || ticks >= 1536) return probe.rhythm;
    WORD best = probe.rhythm;
    int bestError = std::abs(probe.DurationTicks() - ticks);
    for (int tuplet = 0; tuplet <= 9; ++tuplet)
        for (int dot = 0; dot <= 1; ++dot)
            for (int value = 0; value <= 7; ++value) {
                probe.rhythm = static_cast<WORD>(value | (dot ? nChord::kDot : 0) | (tuplet << 4));
                const int error = std::abs(probe.DurationTicks() - ticks);
                if (error < bestError) {
                    best = probe.rhythm;
                    bestError = error;
                }
            }
    return best;
}

// A bar tag's flags: one of the model's bar line styles, else a plain bar.
WORD BarFlags(int flags)
{
    const auto& styles = nChord::kBarStyles;
    return std::find(std::begin(styles), std::end(styles), flags) != std::end(styles) ? static_cast<WORD>(flags)
                                                                                      : nChord::kPlainBar;
}

// How far a C clef on a staff line (1 to 5 from the bottom) sits above the
// middle line, in staff steps.
int CClefRaise(int line)
{
    return line >= 1 && line <= 5 ? (line - 3) * 2 : 0;
}

} // namespace

namespace {

// The builder's state over one walk of the tag list, with one handler a tag.
class TagBuilder {
public:
    TagBuilder(MusicXMLImport& import, CSystemArray& section, const std::vector<Scorvinelement>& tags)
        : m(import), section(section), tags(tags)
    {
    }

    void Run()
    {
        for (size_t i = 0; i < tags.size(); ++i) {
            if (!tags[i]) continue;
            const std::string name = TagName(tags[i]->getName());
            const auto handler = Handlers().find(name);
            // A tag the builder does not know is passed over.
            if (handler != Handlers().end()) (this->*handler->second)(*tags[i], i);
        }
        // Chords left in the work voice reach no part.
        ClearSlurs();
        m.m_workVoice.RemoveAll();
    }

private:
    // A handler reads tag t at place i of the list; one that takes the tags
    // after it moves i to the last it took.
    using Handler = void (TagBuilder::*)(const corvinelement& t, size_t& i);

    static const std::unordered_map<std::string_view, Handler>& Handlers()
    {
        static const std::unordered_map<std::string_view, Handler> table = {
            {"tuning", &TagBuilder::Tuning},
            {"staff", &TagBuilder::Staff},
            {"clef", &TagBuilder::Clef},
            {"chord", &TagBuilder::ChordMode},
            {"grace", &TagBuilder::GraceMode},
            {"slurBegin", &TagBuilder::SlurBegin},
            {"slurEnd", &TagBuilder::SlurEnd},
            {"note", &TagBuilder::Note},
            {"fret", &TagBuilder::Fret},
            {"bar", &TagBuilder::Bar},
            {"repeatBegin", &TagBuilder::RepeatBegin},
            {"repeatEnd", &TagBuilder::RepeatEnd},
            {"ending", &TagBuilder::Ending},
            {"key", &TagBuilder::Key},
            {"tempoChange", &TagBuilder::TempoChange},
            {"meter", &TagBuilder::Meter},
            {"tempo", &TagBuilder::Tempo},
            {"intens", &TagBuilder::Intensity},
            {"stemsDown", &TagBuilder::StemsDown},
            {"stemsUp", &TagBuilder::StemsUp},
            {"words", &TagBuilder::Words},
            {"lyric", &TagBuilder::Lyric},
            {"endchord", &TagBuilder::EndChord},
            {"tieBegin", &TagBuilder::TieBegin},
            {"tieEnd", &TagBuilder::TieEnd},
            {"endgroup", &TagBuilder::EndGroup},
            {"endstaff", &TagBuilder::EndStaff},
            {"fermata", &TagBuilder::Fermata},
            {"coda", &TagBuilder::Coda},
            {"chord_name", &TagBuilder::ChordName},
            {"frame", &TagBuilder::Frame},
        };
        return table;
    }

    CInstrumentDlg* DefinitionAt(int i) const
    {
        return i >= 0 && i < section.m_definitions.GetSize() ? section.m_definitions.GetAt(i) : nullptr;
    }

    nChord* AppendChord(WORD flags)
    {
        auto* c = new nChord;
        c->flags = flags;
        m.m_currentVoice->Add(c);
        return c;
    }

    nChord* LastOfCurrentVoice() const
    {
        return m.m_currentVoice && !m.m_currentVoice->IsEmpty()
                   ? m.m_currentVoice->GetAt(m.m_currentVoice->GetSize() - 1)
                   : nullptr;
    }

    void ClearSlurs()
    {
        for (MusicXmlSlurRecord& r : m.m_slurs) r = MusicXmlSlurRecord{};
        slurPending = -1;
    }

    void BuildSlur(MusicXmlSlurRecord& r)
    {
        nChordArray& work = m.m_workVoice;
        const int size = work.GetSize();
        const int span = r.endChord - r.startChord;
        const int stepDiff = r.endStep - r.startStep;
        if (r.startChord < 0 || r.startChord >= size || r.endChord < r.startChord || r.endChord >= size) return;
        if (span > 7) {
            if (nChord* c = work.GetAt(r.startChord))
                c->events.SetEvent(MetaType::Legato, CString(), stepDiff * 256 + (span & 255), 0, r.above ? -5 : 5);
            return;
        }
        int count = 0;
        for (int k = r.startChord; k < r.endChord; ++k)
            if (const nChord* c = work.GetAt(k); c && c->IsOrdinary()) ++count;
        count = std::max(count, 1);
        int code = ((std::abs(stepDiff) & 7) * 8) + ((count - 1) & 7);
        if (stepDiff < 0) code += 64;
        // The slur field only: a tie or technique on the same note stays.
        r.startNote->links = static_cast<WORD>((r.startNote->links & ~0x7F) | code);
    }

    void Tuning(const corvinelement& t, size_t& i)
    {
        // The tuning takes the next three tags, and passes over one more.
        if (i + 3 >= tags.size() || !tags[i + 1] || !tags[i + 2] || !tags[i + 3]) return;
        const corvinelement& pitches = *tags[i + 3];
        CInstrumentDlg* d = DefinitionAt(t.intParam(0));
        const int n = std::clamp(tags[i + 1]->intParam(0), 0,
                                 std::min<int>(nTuning::kMaxCourses, static_cast<int>(pitches.params().size())));
        const int capo = std::clamp(tags[i + 2]->intParam(0), 0, 24);
        i = std::min(i + 4, tags.size() - 1);
        if (!d || n == 0) return;
        std::vector<int> midi(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) midi[static_cast<size_t>(k)] = std::clamp(pitches.intParam(k) + capo, 24, 127);
        CTabInstrument& tab = d->m_tab;
        tab.GetTuning().SetFromPitches(n, midi.data());
        tab.m_tuningText = tab.GetTuning().Format();
        tab.m_style = 1;
        tab.m_tabFont.SetFaceAndSize(CString("Dizerove"), -110);
        tab.SetSpacings(60, 30);
    }

    void Staff(const corvinelement& t, size_t&)
    {
        const int staffNumber = t.intParam(0), staves = t.intParam(1), run = t.intParam(3), part = t.intParam(4);
        chord = nullptr;
        lastNote = nullptr;
        chordMode = graceMode = tiePending = false;
        m.m_currentPart = part;
        m.m_clefSeen = 0;
        staffKeySeen = false;
        ClearSlurs();
        m.m_secondStaff = part == previousPart ? (staffNumber - 1) - m.m_previousStaff : 0;
        // Whatever the last staff left behind (chords the merge took the notes from).
        m.m_workVoice.RemoveAll();
        m.m_currentVoice = &m.m_workVoice;
        target = nullptr;
        if (CInstrumentDlg* d = DefinitionAt(part)) {
            m.m_currentDefinition = d;
            if (staves > 1 && m.m_secondStaff != 0) d->m_currentStaff = 1;
            if (staves == 2 && run == 0) {
                d->DeleteStaves();
                d->m_currentStaff = 0;
                d->m_pageNotationMode = 0;
                d->m_pageVoices = 0;
                CClef* upper = d->AddStaff();
                upper->m_clef = CClef::clefG;
                upper->m_tablature = 0;
                upper->m_voicesShown = CClef::voicesUpper;
                upper->m_spacingBelow = 3;
                CClef* lower = d->AddStaff();
                lower->m_clef = CClef::clefF;
                lower->m_tablature = 0;
                lower->m_voicesShown = CClef::voicesLower;
                lower->m_spacingBelow = 1;
            }
            target = d->m_currentStaff == 0 ? &d->m_voice1 : &d->m_voice2;
            // The second voice of a part on one staff keeps its own rhythm in the part's second voice.
            if (staves == 1 && run > 0 && d->m_voice2.IsEmpty()) target = &d->m_voice2;
        }
        if (m.m_currentDefinition) spelling = m.m_currentDefinition->m_key;
        previousPart = part;
        m.m_previousStaff = staffNumber - 1;
    }

    void Clef(const corvinelement& t, size_t&)
    {
        CInstrumentDlg* d = m.m_currentDefinition;
        if (!d || !m.m_currentVoice) return;
        const int sign = t.intParam(0), octave = t.intParam(2);
        const int staffIndex = d->m_currentStaff;
        CClef* staff = staffIndex >= 0 && staffIndex < d->GetStaffCount() ? d->GetStaff(staffIndex) : nullptr;
        const int kind = sign == 0   ? (octave == 0 ? CClef::clefG : CClef::clefG8)
                         : sign == 1 ? CClef::clefF
                                     : CClef::clefC;
        if (!m.m_clefSeen) {
            m.m_clefSeen = 1;
            if (!staff || staff->m_voicesShown == CClef::voicesBoth) return;
            if (sign <= 2) staff->m_clef = kind;
            if (sign == 2) staff->m_raiseClef = CClefRaise(t.intParam(1));
            if (sign == 4) {
                staff->m_tablature = 1;
                staff->m_clef = CClef::clefG;
            }
            return;
        }
        nChordArray& work = m.m_workVoice;
        nChord* c = nullptr;
        if (!work.IsEmpty() && work.GetAt(work.GetSize() - 1) && work.GetAt(work.GetSize() - 1)->IsBarLine()) {
            c = work.GetAt(work.GetSize() - 1);
            c->flags = nChord::kBarWithKey;
        } else {
            c = new nChord;
            c->flags = nChord::kKeyChangeChord;
            work.Add(c);
        }
        if (sign <= 2) {
            c->rhythm = static_cast<WORD>(m.m_currentPart * 256 + staffIndex);
            c->events.SetEvent(MetaType::ClefChange, CString(), 65536 + kind, sign == 2 ? CClefRaise(t.intParam(1)) : 0,
                               0);
        }
    }

    void ChordMode(const corvinelement&, size_t&) { chordMode = true; }
    void GraceMode(const corvinelement&, size_t&) { graceMode = true; }

    void SlurBegin(const corvinelement& t, size_t&)
    {
        const int number = t.intParam(0);
        if (number < 1 || number > MusicXMLImport::kSlurSlots) return;
        MusicXmlSlurRecord& r = m.m_slurs[number - 1];
        r = MusicXmlSlurRecord{};
        r.active = 1;
        r.above = t.intParam(1) == 0 ? 1 : 0;
        slurPending = number - 1;
    }

    void SlurEnd(const corvinelement& t, size_t&)
    {
        const int number = t.intParam(0);
        if (number < 1 || number > MusicXMLImport::kSlurSlots || !lastNote || !m.m_currentVoice) return;
        MusicXmlSlurRecord& r = m.m_slurs[number - 1];
        // A stop without its start, or one begun on no note, draws nothing.
        if (r.active && r.startNote) {
            r.endChord = m.m_currentVoice->GetSize() - 1;
            r.endStep = lastNote->staffPitch;
            r.endNote = lastNote;
            BuildSlur(r);
        }
        r = MusicXmlSlurRecord{};
        if (slurPending == number - 1) slurPending = -1;
    }

    void Note(const corvinelement& t, size_t&)
    {
        if (graceMode || !m.m_currentVoice) return;
        const bool made = chord == nullptr;
        if (made) {
            chord = AppendChord(0);
            for (CMetaEvent* e : pending.DetachAll()) chord->events.Add(e);
        }
        const int code = t.intParam(4);
        const int den = code & 0xFF, num = (code >> 8) & 0xF, dots = (code >> 12) & 0xF;
        if (den != 0 && num != 0) {
            chord->rhythm = RhythmFor(num, den);
            if (dots != 0) chord->rhythm = static_cast<WORD>(chord->rhythm | nChord::kDot);
        } else if (made) {
            chord->SetTicks(192); // no length: a quarter, not a division by zero
        }
        const int pitch = static_cast<int16_t>(t.intParam(0) & 0xFFFF);
        if (pitch <= 0) {
            lastNote = nullptr;
        } else {
            AddNote(t, pitch);
        }
        if (!pendingFrame.empty()) {
            Chart(*chord, pendingFrame, pendingChordName);
            pendingFrame.clear();
        }
        if (!pendingChordName.IsEmpty()) {
            chord->events.SetEvent(MetaType::ChordName, pendingChordName, 0, 0, 0);
            pendingChordName = CString();
        }
        if (!chordMode) chord = nullptr;
    }

    void AddNote(const corvinelement& t, int pitch)
    {
        auto* note = new nNotes;
        const int pitchCode = std::clamp(pitch + 12, 1, 127);
        note->pitch = static_cast<BYTE>(pitchCode);
        const CKey& key = spelling;
        note->staffPitch = static_cast<BYTE>(std::clamp(key.PitchToStep(pitchCode), 0, 255));
        const CInstrumentDlg* d = m.m_currentDefinition;
        const int courseCode = t.intParam(5);
        const int given = (courseCode >> 8) - 1;
        const int courses = d ? d->m_tab.GetCourseCount() : 0;
        if (courseCode != 0 && given >= 0 && given < std::min(courses, nTuning::kMaxCourses)) {
            note->course = static_cast<BYTE>(given);
        } else {
            const int found = d ? d->m_tab.GetCourseForPitch(pitchCode - 23, -1) : -1;
            note->course = found < 0 ? nNotes::kInvalidCourse : static_cast<BYTE>(found);
        }
        const std::string accidental = t.param(3);
        if (!accidental.empty() && key.NeedsAccidental(accidental[0], note->staffPitch, pitchCode))
            note->extra = static_cast<BYTE>(note->extra ^ 0x04);
        chord->notes.Add(note);
        chord->notes.SortByPitch(false);
        lastNote = note;
        if (tiePending) {
            tiedPitches.push_back(note->pitch);
            tiePending = false;
        }
        if (slurPending >= 0) {
            MusicXmlSlurRecord& r = m.m_slurs[slurPending];
            r.startChord = m.m_currentVoice->GetSize() - 1;
            r.startStep = note->staffPitch;
            r.startNote = note;
            slurPending = -1;
        }
    }

    void Fret(const corvinelement& t, size_t&)
    {
        const int code = t.intParam(0);
        const int course = (code >> 8) - 1;
        if (code != 0 && lastNote && course >= 0 && course < nTuning::kMaxCourses)
            lastNote->course = static_cast<BYTE>(course);
    }

    void BarLine(WORD flags)
    {
        if (!m.m_currentVoice) return;
        AppendChord(flags);
        chord = nullptr;
    }
    void Bar(const corvinelement& t, size_t&) { BarLine(BarFlags(t.intParam(0))); }
    void RepeatBegin(const corvinelement&, size_t&) { BarLine(nChord::kBeginRepeatBar); }
    void RepeatEnd(const corvinelement&, size_t&) { BarLine(nChord::kEndRepeatBar); }
    // A first or second ending, on the bar line just read: the text and the
    // chords it spans, as the ending dialog keeps them.
    void Ending(const corvinelement& t, size_t&)
    {
        if (!m.m_currentVoice || m.m_currentVoice->IsEmpty()) return;
        nChord* bar = m.m_currentVoice->GetAt(m.m_currentVoice->GetSize() - 1);
        if (!bar || !bar->IsBarLine()) return;
        bar->events.SetEvent(MetaType::ExtendedAction, CString::FromUtf8(t.param(1)), 0x40200,
                             std::clamp(t.intParam(0), 1, 96), 0);
    }

    void Key(const corvinelement& t, size_t&)
    {
        const int fifths = std::clamp(t.intParam(0), -CKey::kMaxAccidentals, CKey::kMaxAccidentals);
        const CKey key(std::abs(fifths), fifths <= 0);
        if (!staffKeySeen || !m.m_currentVoice) {
            // The score's first key is the section's and, until a part
            // gives its own, every instrument's.
            if (!importKeySeen) {
                section.m_key.Set(key.GetCount(), key.IsFlats());
                section.CopyKeyToDefinitions();
                importKeySeen = true;
            }
            if (m.m_currentDefinition && m.m_currentVoice)
                m.m_currentDefinition->m_key.Set(key.GetCount(), key.IsFlats());
            spelling.Set(key.GetCount(), key.IsFlats());
            staffKeySeen = m.m_currentVoice != nullptr;
            return;
        }
        // A change: on the bar line before it, whatever its style, else
        // a slot of its own.
        auto* e = NewKeyChangeEvent(key.GetCount(), key.IsFlats()).release();
        nChord* last = LastOfCurrentVoice();
        if (last && last->IsBarLine() && (last->flags & 0x0C) == 0) {
            last->flags = static_cast<WORD>(last->flags | nChord::kClefOrKeySub);
        } else {
            last = AppendChord(nChord::kKeyChangeChord);
        }
        last->events.Add(e);
        spelling.Set(key.GetCount(), key.IsFlats());
        chord = nullptr;
    }

    void TempoChange(const corvinelement& t, size_t&)
    {
        const int tempo = t.intParam(0);
        if (tempo > 0) pending.Add(new CMetaEvent(MetaType::Tempo, CString(), std::min(tempo, 4095), 0, 0));
    }

    void Meter(const corvinelement& t, size_t&)
    {
        const int beats = t.intParam(1), beatType = t.intParam(2);
        // A metre of no beats or no beat type cannot time a bar.
        if (beats <= 0 || beats > 255 || beatType <= 0 || beatType > 255) return;
        if (!m.m_metreSeen) {
            section.m_metreNumerator = beats;
            section.m_metreDenominator = beatType;
        }
        if (m.m_currentVoice) {
            // Unless the bar line before it stands already.
            if (m.m_metreSeen && t.intParam(3) == 0) AppendChord(nChord::kDoubleBar);
            m.m_currentVoice->AddTimeSignatureChord(beats, beatType);
            chord = nullptr;
        }
        m.m_metreSeen = 1;
    }

    void Tempo(const corvinelement& t, size_t&)
    {
        const int tempo = t.intParam(0);
        if (tempo > 0) section.m_tempoWord = static_cast<DWORD>(std::min(tempo, 4095));
    }

    void Intensity(const corvinelement& t, size_t&)
    {
        const std::string word = t.param(0);
        int index = 0, velocity = 0;
        for (const Dynamic& d : kDynamics)
            if (word == d.word) {
                index = d.index;
                velocity = d.velocity;
            }
        pending.Add(new CMetaEvent(MetaType::Dynamic, CString::FromUtf8(word), 0, 0, index * 65536 + velocity));
    }

    // Set or cleared, so that one tag per note of a chord gives the same.
    void Stems(bool down)
    {
        nChord* last = LastOfCurrentVoice();
        if (!last || !last->IsOrdinary()) return;
        last->flags = static_cast<WORD>(down ? (last->flags | 128) : (last->flags & ~128));
    }
    void StemsDown(const corvinelement&, size_t&) { Stems(true); }
    void StemsUp(const corvinelement&, size_t&) { Stems(false); }

    void Words(const corvinelement& t, size_t&)
    {
        pending.Add(new CMetaEvent(MetaType::Caption, CString::FromUtf8(t.param(0)), 0, 0, 0));
    }
    void Lyric(const corvinelement& t, size_t&)
    {
        pending.Add(new CMetaEvent(MetaType::Lyric, CString::FromUtf8(t.param(0)), 0, 0, 0));
    }

    void EndChord(const corvinelement&, size_t&)
    {
        chordMode = false;
        chord = nullptr;
    }

    void TieBegin(const corvinelement&, size_t&) { tiePending = true; }

    void TieEnd(const corvinelement&, size_t&)
    {
        if (!lastNote) return;
        auto it = std::find(tiedPitches.begin(), tiedPitches.end(), lastNote->pitch);
        if (it == tiedPitches.end()) return;
        // The technique field only: a slur on the same note stays.
        lastNote->links = static_cast<WORD>((lastNote->links & ~0x0F00) | 0x0800);
        tiedPitches.erase(it);
    }

    void EndGroup(const corvinelement&, size_t&) { graceMode = false; }

    void EndStaff(const corvinelement&, size_t&)
    {
        if (!m.m_currentVoice) return;
        if (target && target->IsEmpty()) {
            // The part's first staff: its chords go over as they are, so
            // that a whole bar's rest stays one rest.
            for (nChord* c : m.m_workVoice.DetachAll())
                if (c) target->Add(c);
        } else if (target) {
            m.m_workVoice.MergeIntoVoice(*target, section.m_metreNumerator, section.m_metreDenominator);
        }
        // Chords no part took (and those the merge emptied) go now.
        ClearSlurs();
        m.m_workVoice.RemoveAll();
        chord = nullptr;
        lastNote = nullptr;
    }

    // The sign goes on the chord it stands over; a chord of its own would
    // add a breve of silence.
    void Sign(int type)
    {
        nChord* last = LastOfCurrentVoice();
        if (last && last->IsOrdinary()) last->events.SetEvent(type, CString(), 0, 0, 0);
        chord = nullptr;
    }
    void Fermata(const corvinelement&, size_t&) { Sign(MetaType::Fermata); }
    void Coda(const corvinelement&, size_t&) { Sign(MetaType::PlacedGlyph40); }

    void ChordName(const corvinelement& t, size_t&) { pendingChordName = CString::FromUtf8(t.param(0)); }

    // A chord diagram: its dots (string << 8 | fret), for the next note's chord.
    void Frame(const corvinelement& t, size_t&)
    {
        pendingFrame.clear();
        for (size_t k = 0; k < t.params().size(); ++k) pendingFrame.push_back(t.intParam(k));
    }

    void Chart(nChord& at, const std::vector<int>& dots, const CString& name)
    {
        if (!m.m_currentDefinition) return;
        std::vector<std::pair<int, int>> frets;
        for (int dot : dots) frets.emplace_back((dot >> 8) - 1, dot & 0xFF);
        ShowChordChart(m.m_currentDefinition->m_tab, spelling, at, frets, name);
    }

    MusicXMLImport& m;
    CSystemArray& section;
    const std::vector<Scorvinelement>& tags;

    CMetaEventArray pending; // events for the chord the next note makes
    std::vector<unsigned> tiedPitches;
    CString pendingChordName;
    std::vector<int> pendingFrame; // a chord diagram for the next note's chord
    nChord* chord = nullptr;       // the chord the next note joins
    nNotes* lastNote = nullptr;
    bool chordMode = false, graceMode = false, tiePending = false;
    int slurPending = -1;
    nChordArray* target = nullptr; // the part voice the staff's chords go to
    int previousPart = 0;
    bool staffKeySeen = false; // the staff's first key sets its instrument's
    bool importKeySeen = false;
    CKey spelling; // the key in force, that spells the notes
};

} // namespace

void MusicXMLImport::BuildFromTags(const Scorvinelement& root)
{
    m_currentPart = 0;
    if (!root || !m_section) return;
    TagBuilder(*this, *m_section, root->elements()).Run();
}
