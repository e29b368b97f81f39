#include "midi/section/ImportSection.h"

#include "model/chords/KeyAdapter.h"
#include "model/score/Score.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// The chord model places at most this many ticks at once.
constexpr int kLongestPlacement = 3072;
// A file's times are unbounded: a silence keeps at most this many bars, and
// once the rests of a file reach the budget every later silence one bar, so
// that no file can make the section grow beyond its notes.
constexpr int kLongestSilenceBars = 16;
constexpr int kRestBudget = 100000;

} // namespace

std::unique_ptr<CSystemArray> BuildImportedSection(MidiImport::Result& result, int fileDivision, int gridExponent,
                                                   CString& error)
{
    result.events.ComputeNoteDurations(gridExponent, fileDivision > 0 ? fileDivision : 192);

    auto section = std::make_unique<CSystemArray>();
    section->m_metreNumerator = result.numerator > 0 ? result.numerator : 4;
    section->m_metreDenominator = result.denominator > 0 ? result.denominator : 4;
    section->m_tempoWord = static_cast<DWORD>(std::clamp(result.tempo, 1, 0xFFF));
    const int accidentals = std::clamp(result.keyAccidentals, -7, 7);
    section->m_key = CKey(std::abs(accidentals), accidentals < 0, result.keyMode ? 1 : 0);
    if (section->GetSize() == 0) section->AddSystem(0);
    CStaveArray* system = section->GetSystem(0);
    if (!system || system->GetSize() == 0) {
        error = kNothingImported;
        return nullptr;
    }
    nKeyAdapter key(section->m_key);

    const int bar = nChordArray::BarLength(section->m_metreNumerator, section->m_metreDenominator);
    nChordArray chords;
    std::int64_t pending = 0; // ticks since the last chord began
    int lastLength = 0;  // the longest note of the last chord
    std::int64_t open = 0;    // where the last chord begins
    int notes = 0;
    int rests = 0;
    auto place = [&](std::int64_t ticks, int pitch, const CString& text) {
        chords.AppendImportedNote(static_cast<int>(ticks), pitch, 0, text, key);
        open += ticks;
        pending -= ticks;
        if (pitch == 0) ++rests;
    };
    for (const strMidiNote* e : result.events) {
        if (!e) continue;
        pending += e->time;
        if (e->kind != kMidiImportOn || e->key == 0) continue;
        if (chords.IsEmpty()) pending = 0; // the part starts with its first note
        const int silenceBars = rests >= kRestBudget ? 1 : kLongestSilenceBars;
        pending = std::min<std::int64_t>(pending, lastLength + std::int64_t(silenceBars) * std::max(bar, 1));
        if (pending > 0 && !chords.IsEmpty()) {
            // Silence after the last chord's notes becomes rests that end at
            // bar lines, in pieces the model takes.
            if (pending > lastLength && lastLength > 0) place(lastLength, 0, CString());
            while (pending > 0) {
                const std::int64_t toBar = bar > 0 ? bar - open % bar : pending;
                const std::int64_t piece = std::min<std::int64_t>({pending, toBar, kLongestPlacement});
                if (piece == pending) break;
                place(piece, 0, CString());
            }
            lastLength = 0; // a new chord
        }
        place(pending, e->key, e->text);
        lastLength = std::clamp(e->duration, lastLength, kLongestPlacement);
        ++notes;
    }
    if (notes == 0) {
        error = kNothingImported;
        return nullptr;
    }
    if (lastLength > 0) chords.PlaceTicks(std::min(lastLength, kLongestPlacement), chords.GetSize() - 1);

    // Bar lines wherever a bar of the metre is complete.
    nChordArray& voice = system->GetAt(0)->m_voice1;
    int t = 0;
    for (nChord* c : chords.DetachAll()) {
        if (!c) continue;
        voice.Add(c);
        if (!c->IsOrdinary()) continue;
        t += c->DurationTicks();
        if (bar > 0 && t % bar == 0) voice.AppendBarLine(0);
    }
    return section;
}
