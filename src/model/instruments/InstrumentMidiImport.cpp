// An instrument definition filled from one imported MIDI track: its name,
// program and staves, the chords of its first linear voice cut at the bar
// lines of the metre in force, and a tablature instrument that plays every
// note of the track.
#include "framework/core/Exceptions.h"
#include "framework/core/Files.h"
#include "model/chords/KeyAdapter.h"
#include "model/instruments/InstrumentDlg.h"
#include "model/instruments/InstrumentPresets.h"
#include "model/instruments/MidiImportRecord.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <set>
#include <sys/stat.h>

nImportTrace::nImportTrace(const std::string& path)
{
    if (path.empty()) return;
    struct stat st {};
    const bool large = ::stat(path.c_str(), &st) == 0 && st.st_size > kRestartBytes;
    m_file = OpenOwnFile(path, !large);
}

nImportTrace::~nImportTrace()
{
    if (m_file) std::fclose(m_file);
}

void nImportTrace::Line(const char* format, ...)
{
    if (!m_file) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(m_file, format, args);
    va_end(args);
}

namespace {

// A file's times are unbounded: once a part has placed this many rests,
// every later silence keeps at most one bar.
constexpr int kRestBudget = 100000;
constexpr int kLowestCourseMidi = 23;

bool SaneMetre(int numerator, int denominator)
{
    return numerator > 0 && numerator <= 64 && denominator > 0 && denominator <= 64 &&
           (denominator & (denominator - 1)) == 0;
}

// The note values that make up a length, longest first; what is left below
// the shortest value is dropped, except that a note never vanishes.
std::vector<WORD> RhythmsFor(std::int64_t ticks)
{
    std::vector<WORD> out;
    while (ticks >= 1536) {
        out.push_back(0);
        ticks -= 1536;
    }
    while (ticks >= 12 || (out.empty() && ticks > 0)) {
        nChord probe;
        const int rest = probe.SetTicks(static_cast<int>(ticks));
        out.push_back(probe.rhythm);
        if (rest >= ticks) break;
        ticks = rest;
    }
    return out;
}

// One start time of the track: the notes that begin there.
struct StartGroup {
    std::int64_t start = 0;
    int longest = 0;
    std::vector<int> pitches; // highest first, no repeats
    CString text;
    std::vector<int> lengths; // of each pitch, in the same order
};

void AddPitch(StartGroup& g, int pitch, int length)
{
    auto same = std::find(g.pitches.begin(), g.pitches.end(), pitch);
    if (same != g.pitches.end()) {
        int& kept = g.lengths[static_cast<size_t>(same - g.pitches.begin())];
        kept = std::max(kept, length);
        return;
    }
    const auto at = std::upper_bound(g.pitches.begin(), g.pitches.end(), pitch, std::greater<int>());
    g.lengths.insert(g.lengths.begin() + (at - g.pitches.begin()), length);
    g.pitches.insert(at, pitch);
}

// Notes that sound on past the start of the next group go to the second
// voice, whole, so the moving notes above them do not cut them short. The
// first voice keeps the rest of each group; a group left without notes
// there becomes silence.
void SplitHeldNotes(std::vector<StartGroup>& groups, std::vector<StartGroup>& held)
{
    std::vector<StartGroup> first;
    for (size_t i = 0; i < groups.size(); ++i) {
        StartGroup& g = groups[i];
        const std::int64_t next = i + 1 < groups.size() ? groups[i + 1].start : INT64_MAX;
        StartGroup moving{g.start, 0, {}, g.text, {}}, long_{g.start, 0, {}, CString(), {}};
        for (size_t k = 0; k < g.pitches.size(); ++k) {
            StartGroup& to = g.start + g.lengths[k] > next ? long_ : moving;
            to.pitches.push_back(g.pitches[k]);
            to.lengths.push_back(g.lengths[k]);
            to.longest = std::max(to.longest, g.lengths[k]);
        }
        if (moving.pitches.empty()) std::swap(long_.text, moving.text);
        if (!long_.pitches.empty()) held.push_back(std::move(long_));
        if (!moving.pitches.empty()) first.push_back(std::move(moving));
    }
    groups = std::move(first);
}

// Places the groups' chords and rests into a voice, cutting them at every
// bar line and tying the pieces of a note together.
class ChordBuilder {
public:
    ChordBuilder(nChordArray& voice, CKey key, int numerator, int denominator, nImportTrace& trace)
        : m_voice(voice), m_key(key), m_bar(nChordArray::BarLength(numerator, denominator)), m_trace(trace)
    {
    }

    int pieces = 0; // continuation events made at bar lines

    void SetChanges(std::vector<nImportedChange> changes) { m_changes = std::move(changes); }

    void Place(const std::vector<StartGroup>& groups)
    {
        int rests = 0;
        std::int64_t shift = 0; // time taken out of silences beyond the budget
        for (size_t i = 0; i < groups.size(); ++i) {
            const StartGroup& g = groups[i];
            std::int64_t start = g.start - shift;
            if (start > m_pos) {
                std::int64_t silence = start - m_pos;
                if (rests >= kRestBudget && silence > m_bar) {
                    shift += silence - m_bar;
                    silence = m_bar;
                    start = m_pos + silence;
                }
                ApplyChanges(m_pos);
                rests += Segment(silence, nullptr, CString());
            }
            const std::int64_t next = i + 1 < groups.size() ? groups[i + 1].start - shift : start + g.longest;
            const std::int64_t sounding = std::max<std::int64_t>(std::min<std::int64_t>(g.longest, next - start), 1);
            ApplyChanges(start);
            Segment(sounding, &g, g.text);
        }
    }

private:
    // Changes whose time has come: tempo, key and marker at once, a metre at
    // the next bar line.
    void ApplyChanges(std::int64_t t)
    {
        while (m_next < m_changes.size() && m_changes[m_next].tick <= t) {
            const nImportedChange& ch = m_changes[m_next];
            if (ch.kind == nImportedChange::Metre) {
                if (t != m_barStart) return;
                if (SaneMetre(ch.a, ch.b)) {
                    auto* slot = new nChord;
                    slot->flags = nChord::kTimeSignatureChord;
                    slot->events.Add(new CMetaEvent(MetaType::TimeSignature, CString(u"true"), 1, ch.a, ch.b));
                    m_voice.Add(slot);
                    m_bar = nChordArray::BarLength(ch.a, ch.b);
                }
            } else if (ch.kind == nImportedChange::Key) {
                const int accidentals = std::clamp(ch.a, -7, 7);
                auto* slot = new nChord;
                slot->flags = nChord::kKeyChangeChord; // read by the systems' key propagation
                slot->events.Add(new CMetaEvent(MetaType::ClefChange, CString(), 0, 0,
                                                std::abs(accidentals) | 256 | (accidentals > 0 ? 16 : 0)));
                m_voice.Add(slot);
                m_key.Set(std::abs(accidentals), accidentals < 0);
            } else if (ch.kind == nImportedChange::Tempo) {
                if (ch.a > 0) m_tempo = ch.a;
            } else if (ch.kind == nImportedChange::Marker && !ch.text.IsEmpty()) {
                if (!m_marker.IsEmpty()) m_marker += CString(u" ");
                m_marker += ch.text;
            }
            ++m_next;
        }
    }

    // Places length ticks of a chord (or a rest without group) from the
    // current position; returns the slots placed.
    int Segment(std::int64_t length, const StartGroup* g, const CString& text)
    {
        int placed = 0;
        nChord* previous = nullptr;
        bool first = true;
        while (length > 0) {
            const std::int64_t toBar = m_bar > 0 ? m_barStart + m_bar - m_pos : length;
            const std::int64_t piece = std::min(length, toBar);
            if (!first) {
                ++pieces;
                m_trace.Line("Event= note: %d -- string: %d -- delta: %d -- flag= %d\n", 0, 0, 0, int(piece));
            }
            for (WORD rhythm : RhythmsFor(piece)) {
                auto* c = new nChord;
                c->rhythm = rhythm;
                if (g) {
                    for (int pitch : g->pitches) {
                        if (c->notes.IsEmpty()) c->extraFlags = 0;
                        auto* n = new nNotes;
                        n->pitch = static_cast<BYTE>(pitch);
                        n->staffPitch = static_cast<BYTE>(m_key.PitchToStep(pitch));
                        c->notes.Add(n);
                    }
                    if (previous) nChordArray::SetAllFlagsWord(previous->notes);
                    previous = c;
                }
                if (first) {
                    if (!text.IsEmpty()) c->SetTextEvent(text);
                    if (m_tempo > 0) c->events.SetEvent(MetaType::Tempo, CString(), m_tempo, 0, 0);
                    if (!m_marker.IsEmpty()) c->events.SetEvent(MetaType::Caption, m_marker, 0, 0, 0);
                    m_tempo = 0;
                    m_marker = CString();
                    first = false;
                }
                m_voice.Add(c);
                ++placed;
            }
            m_pos += piece;
            length -= piece;
            if (m_bar > 0 && m_pos == m_barStart + m_bar) {
                m_voice.AppendBarLine(0);
                m_barStart = m_pos;
                ApplyChanges(m_pos);
            }
        }
        return placed;
    }

    nChordArray& m_voice;
    CKey m_key;
    std::int64_t m_bar;
    nImportTrace& m_trace;
    std::vector<nImportedChange> m_changes;
    size_t m_next = 0;
    std::int64_t m_pos = 0, m_barStart = 0;
    int m_tempo = 0;
    CString m_marker;
};

struct TrackRange {
    int lowest = 127, highest = 0;
    int largestChord = 0;
};

TrackRange RangeOf(const nChordArray& voice)
{
    TrackRange r;
    for (const nChord* c : voice) {
        if (!c || !c->IsOrdinary()) continue;
        int n = 0;
        for (const nNotes* note : c->notes) {
            if (!note || note->pitch == 0) continue;
            r.lowest = std::min<int>(r.lowest, note->pitch);
            r.highest = std::max<int>(r.highest, note->pitch);
            ++n;
        }
        r.largestChord = std::max(r.largestChord, n);
    }
    return r;
}

// A track's two voices: the moving notes and the notes held under them.
struct Voices {
    nChordArray& first;
    nChordArray& second;
};

// Gives every note its course; false when a note finds none.
bool PlaceOnCourses(nChordArray& voice, const CTabInstrument& instrument);
bool PlaceOnCourses(const Voices& v, const CTabInstrument& instrument)
{
    return PlaceOnCourses(v.first, instrument) && PlaceOnCourses(v.second, instrument);
}

bool PlaceOnCourses(nChordArray& voice, const CTabInstrument& instrument)
{
    const CTabCourses courses(instrument);
    for (nChord* c : voice) {
        if (!c || !c->IsOrdinary() || c->notes.IsEmpty()) continue;
        nChordArray::RespellNotes(*c, courses);
        for (const nNotes* n : c->notes) {
            if (!n) continue;
            if (n->course == nNotes::kInvalidCourse || n->course >= instrument.GetCourseCount()) return false;
            // Frets from 51 on have no sign in the tablature.
            if (n->pitch - instrument.GetTuning().GetOpenMidi(n->course) >= 51) return false;
        }
    }
    return true;
}

// Courses from the track's highest note down in fourths, as many as reach
// its lowest note and hold its largest chord; closer together where the
// lowest course would fall below what a course can be tuned to.
bool MakeTuning(const TrackRange& r, CTabInstrument& instrument)
{
    // The first course may lie up to two octaves below the highest note.
    const int spread = std::max(0, r.highest - r.lowest - (nTuning::kMaxCourses - 1) * 5);
    if (spread > 24) return false;
    const int top = r.highest - spread;
    int count = std::max(r.largestChord, 1);
    while (count < nTuning::kMaxCourses && top - 5 * (count - 1) > r.lowest) ++count;
    if (count > nTuning::kMaxCourses) return false;
    int step = 5;
    if (count > 1 && top - step * (count - 1) < kLowestCourseMidi)
        step = std::max(1, (top - kLowestCourseMidi) / (count - 1));
    std::vector<int> pitches; // from the last course to the first
    for (int i = count - 1; i >= 0; --i) pitches.push_back(std::max(top - step * i, kLowestCourseMidi));
    pitches.front() = std::max(std::min(pitches.front(), r.lowest), kLowestCourseMidi);
    instrument.m_name = u"Imported tuning";
    nTuning& tuning = instrument.GetTuning();
    tuning.SetFromPitches(count, pitches.data());
    tuning.SetLineCourses(std::min(count, 6));
    instrument.m_tuningText = tuning.Format();
    return true;
}

void TakeTuning(CTabInstrument& to, const CTabInstrument& from)
{
    to.m_name = from.m_name;
    to.GetTuning().Assign(from.GetTuning());
    to.m_tuningText = from.m_tuningText;
}

// The definition's own tablature instrument when it plays the track, else
// the first built-in instrument that does, else courses made for it.
bool ChooseInstrument(CInstrumentDlg& d, CString& error)
{
    TrackRange range = RangeOf(d.m_voice1);
    const TrackRange second = RangeOf(d.m_voice2);
    range.lowest = std::min(range.lowest, second.lowest);
    range.highest = std::max(range.highest, second.highest);
    range.largestChord = std::max(range.largestChord, second.largestChord);
    auto voice = Voices{d.m_voice1, d.m_voice2};
    if (range.largestChord == 0) return true;
    if (PlaceOnCourses(voice, d.m_tab)) return true;
    std::set<std::u16string> tried;
    for (int i = 0; i < kInstrumentPresetCount; ++i) {
        const stInstrumentPreset& preset = GetInstrumentPreset(i);
        if (!tried.insert(preset.tuning).second) continue;
        CTabInstrument candidate;
        candidate.m_name = preset.name;
        if (!candidate.SetTuningText(CString(preset.tuning))) continue;
        if (candidate.GetCourseCount() < range.largestChord) continue;
        if (PlaceOnCourses(voice, candidate)) {
            TakeTuning(d.m_tab, candidate);
            return true;
        }
    }
    CTabInstrument made;
    if (MakeTuning(range, made) && PlaceOnCourses(voice, made)) {
        TakeTuning(d.m_tab, made);
        return true;
    }
    error = CString::Formatted("No instrument can play the track \"%s\": a chord of %d notes or notes from %d to %d",
                               d.GetName().ToUtf8().c_str(), range.largestChord, range.lowest, range.highest);
    return false;
}

} // namespace

int CInstrumentDlg::ImportChordArrayDump(const nMidiImportTrack& track, const nMidiImportRecord& record, bool firstPart)
{
    nImportTrace trace(record.tracePath);
    trace.Line("Importing chord array -- \n");
    int numerator = record.numerator, denominator = record.denominator;
    if (!SaneMetre(numerator, denominator)) numerator = denominator = 4;
    const int bar = nChordArray::BarLength(numerator, denominator);
    const int events = static_cast<int>(track.events.size());
    m_voice1.RemoveAll();
    m_voice1.SetOwning(true); // until the section takes the chords
    trace.Line("Events size= %d -- nEvnt sdize: %d -- lowests note=%d -- Max flag= %d\n", events, events,
               m_tab.GetLowestOpenPitch(), bar);

    std::vector<StartGroup> groups;
    std::int64_t t = 0;
    for (const nImportedNote& e : track.events) {
        trace.Line("Event= note: %d -- string: %d -- delta: %d -- flag= %d\n", e.note, e.course, e.delta, e.length);
        t += std::max(e.delta, 0);
        if (e.note <= 0 || e.note > 127) continue;
        if (groups.empty() || groups.back().start != t) groups.push_back({t, 0, {}, CString(), {}});
        StartGroup& g = groups.back();
        const int length = std::clamp(e.length, 0, kLongestImportedBars * bar);
        // The model lifts pitches below its lowest course two octaves.
        AddPitch(g, e.note < kLowestCourseMidi ? e.note + 24 : e.note, length);
        g.longest = std::max(g.longest, length);
        if (!e.text.IsEmpty()) g.text = e.text;
    }
    const bool any = !groups.empty();
    std::vector<StartGroup> held;
    SplitHeldNotes(groups, held);
    std::vector<nImportedChange> changes, bars;
    for (const nImportedChange& ch : record.changes) {
        if (firstPart || ch.kind == nImportedChange::Metre || ch.kind == nImportedChange::Key) changes.push_back(ch);
        if (ch.kind == nImportedChange::Metre || ch.kind == nImportedChange::Key) bars.push_back(ch);
    }
    ChordBuilder builder(m_voice1, m_key, numerator, denominator, trace);
    builder.SetChanges(std::move(changes));
    builder.Place(groups);
    int pieces = builder.pieces;
    m_voice2.RemoveAll();
    if (!held.empty()) {
        m_voice2.SetOwning(true);
        ChordBuilder second(m_voice2, m_key, numerator, denominator, trace);
        second.SetChanges(std::move(bars));
        second.Place(held);
        pieces += second.pieces;
    }
    trace.Line("Done with chord array data -- %d processed\n", events + pieces);
    return any ? 1 : 0;
}

bool CInstrumentDlg::FillFromMidiImport(const nMidiImportTrack& track, const nMidiImportRecord& record, bool firstPart,
                                        CString& error)
{
    SetName(track.name);
    m_midi.m_program = static_cast<BYTE>(std::clamp(track.program, 0, 127));
    SetupStavesForProgram(m_midi.m_program);
    LinkStaves();
    if (!ImportChordArrayDump(track, record, firstPart)) {
        m_voice1.RemoveAll();
        m_voice2.RemoveAll();
        return false;
    }
    if (!ChooseInstrument(*this, error)) return false;
    int numerator = record.numerator, denominator = record.denominator;
    if (!SaneMetre(numerator, denominator)) numerator = denominator = 4;
    m_voice1.RebuildTiming(numerator, denominator);
    if (!m_voice2.IsEmpty()) m_voice2.RebuildTiming(numerator, denominator);
    if (CClef* staff = GetStaffCount() > 0 ? GetStaff(0) : nullptr)
        m_voice1.MarkVoiceSplit(staff->GetTopLinePitch(m_key) & 0xFF, staff->m_flagDirection);
    return true;
}
