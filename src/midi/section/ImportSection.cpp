#include "midi/section/ImportSection.h"

#include "framework/core/Exceptions.h"
#include "model/chords/KeyAdapter.h"
#include "model/instruments/InstrumentPresets.h"
#include "model/score/Score.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>

namespace {

// The chord model places at most this many ticks at once.
constexpr int kLongestPlacement = 3072;
// A file's times are unbounded: a silence keeps at most this many bars, and
// once the rests of a file reach the budget every later silence one bar, so
// that no file can make the section grow beyond its notes.
constexpr int kLongestSilenceBars = 16;
constexpr int kRestBudget = 100000;
// Course pitches are kept from MIDI 23 up.
constexpr int kLowestCourseMidi = 23;

bool SaneMetre(int numerator, int denominator)
{
    return numerator > 0 && numerator <= 64 && denominator > 0 && denominator <= 64 &&
           (denominator & (denominator - 1)) == 0;
}

// A metre or tempo change of the file, at a tick of 192 a quarter.
struct Change {
    DWORD tick = 0;
    int numerator = 0, denominator = 0; // a metre change when set
    int bpm = 0;                        // a tempo change when set
};

std::vector<Change> ChangesAfterStart(const strMidiBuffer& meta)
{
    std::vector<Change> out;
    for (const strMidiNote* e : meta) {
        if (!e || e->kind != kMidiImportMeta || e->time == 0) continue;
        if (e->data == 1 && SaneMetre(e->key, e->velocity))
            out.push_back({e->time, e->key, e->velocity, 0});
        else if (e->data == 3 && e->key > 0)
            out.push_back({e->time, 0, 0, e->key});
    }
    return out;
}

// Adds a pitch to the chord unless it is there already: notes of one chord
// that share a staff step (C and C sharp) are two notes.
void AddChordNote(nChord& chord, int pitch, const nKeySpelling& key)
{
    for (const nNotes* n : chord.notes)
        if (n && n->pitch == pitch) return;
    if (chord.notes.IsEmpty()) chord.extraFlags = 0;
    auto* n = new nNotes;
    n->pitch = static_cast<BYTE>(pitch);
    n->course = 0;
    n->staffPitch = static_cast<BYTE>(key.PitchToStep(pitch));
    int at = chord.notes.GetSize();
    for (int i = 0; i < chord.notes.GetSize(); ++i)
        if (chord.notes.GetAt(i) && chord.notes.GetAt(i)->pitch < pitch) {
            at = i;
            break;
        }
    chord.notes.InsertAt(at, n);
}

nChord* LastChord(nChordArray& chords)
{
    if (chords.IsEmpty()) chords.Add(new nChord);
    return chords.GetAt(chords.GetSize() - 1);
}

// Chords from notes with delta times and durations: a chord at every start
// time, lasting to the next start (or its longest note when a silence
// follows). Returns the number of notes placed.
int BuildChords(const strMidiBuffer& notes, int bar, const nKeySpelling& key, nChordArray& chords)
{
    std::int64_t pending = 0; // ticks since the last chord began
    int lastLength = 0;       // the longest note of the last chord
    std::int64_t open = 0;    // where the last chord begins
    int placed = 0;
    int rests = 0;
    auto place = [&](std::int64_t ticks, const CString& text) {
        chords.AppendImportedNote(static_cast<int>(ticks), 0, 0, CString(), key);
        if (!text.IsEmpty()) LastChord(chords)->SetTextEvent(text);
        open += ticks;
        pending -= ticks;
    };
    for (const strMidiNote* e : notes) {
        if (!e) continue;
        pending += e->time;
        if (e->kind != kMidiImportOn || e->key == 0) continue;
        if (chords.IsEmpty()) pending = 0; // the part starts with its first note
        const int silenceBars = rests >= kRestBudget ? 1 : kLongestSilenceBars;
        pending = std::min<std::int64_t>(pending, lastLength + std::int64_t(silenceBars) * std::max(bar, 1));
        if (pending > 0 && !chords.IsEmpty()) {
            // Silence after the last chord's notes becomes rests that end at
            // bar lines, in pieces the model takes.
            if (pending > lastLength && lastLength > 0) {
                place(lastLength, CString());
                ++rests;
            }
            while (pending > 0) {
                const std::int64_t toBar = bar > 0 ? bar - open % bar : pending;
                const std::int64_t piece = std::min<std::int64_t>({pending, toBar, kLongestPlacement});
                if (piece == pending) break;
                place(piece, CString());
                ++rests;
            }
            lastLength = 0; // a new chord
        }
        place(pending, e->text);
        // The model lifts pitches below its lowest course two octaves.
        AddChordNote(*LastChord(chords), e->key < kLowestCourseMidi ? e->key + 24 : e->key, key);
        lastLength = std::clamp(e->duration, lastLength, kLongestPlacement);
        ++placed;
    }
    if (placed > 0 && lastLength > 0) chords.PlaceTicks(std::min(lastLength, kLongestPlacement), chords.GetSize() - 1);
    return placed;
}

// Bar lines wherever a bar of the metre in force is complete; metre changes
// start at the next bar line with a time-signature slot, tempo changes go
// onto the first chord at or after their tick.
void AddBarLines(nChordArray& chords, int numerator, int denominator, const std::vector<Change>& changes,
                 nChordArray& voice)
{
    int bar = nChordArray::BarLength(numerator, denominator);
    std::int64_t t = 0, barStart = 0;
    size_t next = 0;
    for (nChord* c : chords.DetachAll()) {
        if (!c) continue;
        // Changes whose tick has come: a new metre waits for its bar line.
        while (next < changes.size() && changes[next].tick <= t) {
            const Change& ch = changes[next];
            if (ch.bpm > 0) {
                if (c->IsOrdinary()) c->events.SetEvent(MetaType::Tempo, CString(), ch.bpm, 0, 0);
                ++next;
                continue;
            }
            if (t != barStart) break;
            auto* slot = new nChord;
            slot->flags = 18;
            slot->events.Add(
                new CMetaEvent(MetaType::TimeSignature, CString(u"true"), 1, ch.numerator, ch.denominator));
            voice.Add(slot);
            bar = nChordArray::BarLength(ch.numerator, ch.denominator);
            ++next;
        }
        voice.Add(c);
        if (!c->IsOrdinary()) continue;
        t += c->DurationTicks();
        if (bar > 0 && t - barStart >= bar) {
            voice.AppendBarLine(0);
            barStart = t;
        }
    }
}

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

// Gives every note its course; false when a note finds none.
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
    while (count < nTuning::kMaxCourses && top - 5 * (count - 1) > r.lowest)
        ++count;
    if (count > nTuning::kMaxCourses) return false;
    int step = 5;
    if (count > 1 && top - step * (count - 1) < kLowestCourseMidi)
        step = std::max(1, (top - kLowestCourseMidi) / (count - 1));
    std::vector<int> pitches; // from the last course to the first
    for (int i = count - 1; i >= 0; --i)
        pitches.push_back(std::max(top - step * i, kLowestCourseMidi));
    pitches.front() = std::max(std::min(pitches.front(), r.lowest), kLowestCourseMidi);
    instrument.m_name = u"Imported tuning";
    nTuning& tuning = instrument.GetTuning();
    tuning.SetFromPitches(count, pitches.data());
    tuning.SetLineCourses(std::min(count, 6));
    instrument.m_tuningText = tuning.Format();
    return true;
}

// The definition's own tablature instrument when it plays the track, else
// the first built-in instrument that does, else courses made for it.
bool ChooseInstrument(CInstrumentDlg& d, CString& error)
{
    nChordArray& voice = d.m_voice1;
    const TrackRange range = RangeOf(voice);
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
            d.m_tab.m_name = candidate.m_name;
            d.m_tab.GetTuning().Assign(candidate.GetTuning());
            d.m_tab.m_tuningText = candidate.m_tuningText;
            return true;
        }
    }
    CTabInstrument made;
    if (MakeTuning(range, made) && PlaceOnCourses(voice, made)) {
        d.m_tab.m_name = made.m_name;
        d.m_tab.GetTuning().Assign(made.GetTuning());
        d.m_tab.m_tuningText = made.m_tuningText;
        return true;
    }
    error = CString::Formatted("No instrument can play the track \"%s\": a chord of %d notes or notes from %d to %d",
                               d.GetName().ToUtf8().c_str(), range.largestChord, range.lowest, range.highest);
    return false;
}

} // namespace

bool FillFromMidiImport(CInstrumentDlg& d, const ImportedTrack& track, const strMidiBuffer& metaEvents, int numerator,
                        int denominator, CString& error)
{
    if (!SaneMetre(numerator, denominator)) numerator = denominator = 4;
    d.SetName(track.name);
    d.m_midi.m_program = static_cast<BYTE>(std::clamp(track.program, 0, 127));
    d.SetupStavesForProgram(d.m_midi.m_program);
    d.LinkStaves();

    nKeyAdapter key(d.m_key);
    nChordArray chords;
    if (BuildChords(track.notes, nChordArray::BarLength(numerator, denominator), key, chords) == 0) {
        error = kNothingImported;
        return false;
    }
    nChordArray& voice = d.m_voice1;
    voice.RemoveAll();
    voice.SetOwning(true); // until the section takes the chords
    AddBarLines(chords, numerator, denominator, ChangesAfterStart(metaEvents), voice);
    if (!ChooseInstrument(d, error)) return false;
    voice.RebuildTiming(numerator, denominator);
    return true;
}

std::unique_ptr<CSystemArray> BuildImportedSection(MidiImport::Result& result, int fileDivision, int gridExponent,
                                                   CString& error, unsigned reflowWidth)
{
    const int division = fileDivision > 0 ? fileDivision : 192;
    result.metaEvents.RescaleTimes(gridExponent, division);

    auto section = std::make_unique<CSystemArray>();
    section->m_metreNumerator = SaneMetre(result.numerator, result.denominator) ? result.numerator : 4;
    section->m_metreDenominator = SaneMetre(result.numerator, result.denominator) ? result.denominator : 4;
    section->m_tempoWord = static_cast<DWORD>(std::clamp(result.tempo, 1, 0xFFF));
    const int accidentals = std::clamp(result.keyAccidentals, -7, 7);
    section->m_key = CKey(std::abs(accidentals), accidentals < 0, result.keyMode ? 1 : 0);

    // Every instrument is made before the section takes any, so that a track
    // no instrument plays leaves nothing half built.
    std::vector<std::unique_ptr<CInstrumentDlg>> definitions;
    for (size_t i = 0; i < result.parts.size(); ++i) {
        ImportedTrack& track = *result.parts[i];
        track.notes.ComputeNoteDurations(gridExponent, division);
        auto d = std::make_unique<CInstrumentDlg>();
        d->m_key = section->m_key;
        // Tempo changes belong to the section: the first part carries them.
        strMidiBuffer meta;
        for (const strMidiNote* e : result.metaEvents)
            if (e && (definitions.empty() || e->data != 3)) meta.Add(new strMidiNote(*e));
        CString why;
        if (!FillFromMidiImport(*d, track, meta, section->m_metreNumerator, section->m_metreDenominator, why)) {
            if (why == kNothingImported) continue;
            error = why;
            return nullptr;
        }
        definitions.push_back(std::move(d));
    }
    if (definitions.empty()) {
        error = kNothingImported;
        return nullptr;
    }
    // One system holds everything until the section is re-laid once.
    section->ClearAll();
    section->AddSystem(0);
    for (auto& owned : definitions) {
        CInstrumentDlg* d = owned.release();
        d->m_voice1.SetOwning(false); // the chords go to the systems
        d->m_voice2.SetOwning(false);
        section->AddInstrument(d);
        const int last = section->m_definitions.GetSize() - 1;
        section->DistributeVoice(d->m_voice1, last, 0);
        section->DistributeVoice(d->m_voice2, last, 1);
    }
    const int width = static_cast<int>(std::clamp<unsigned>(reflowWidth, 1, 10000));
    section->Reflow(1, width);
    section->Reflow(0, width);
    return section;
}
