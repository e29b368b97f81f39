// A section built from an imported MIDI file: one instrument a track, all
// made before the section takes any, so that a track no instrument plays
// leaves the section as it was.
#include "model/instruments/MidiImportRecord.h"
#include "model/score/Score.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Silences are cut to this many bars, in whole bars, for every part alike.
constexpr std::int64_t kLongestSilenceBars = kLongestImportedBars;

// Accepts values from 1 to 64, with a power of two as denominator: 8 & 7 is 0 and passes, 6 & 5 is
// 4 and fails.
bool SaneMetre(int numerator, int denominator)
{
    return numerator > 0 && numerator <= 64 && denominator > 0 && denominator <= 64 &&
           (denominator & (denominator - 1)) == 0;
}

// File ticks to section ticks: silences of every track at once, longer than
// the limit, and the silent bars before the first note, are taken out.
class SilenceCuts {
public:
    // Collects the sounding spans of all tracks on one time line and sorts them by start, so a gap
    // counts as silence only when every track is silent.
    SilenceCuts(const nMidiImportRecord& record, std::int64_t bar)
    {
        std::vector<std::pair<std::int64_t, std::int64_t>> spans;
        for (const nMidiImportTrack& track : record.tracks) {
            std::int64_t t = 0;
            for (const nImportedNote& e : track.events) {
                t += std::max(e.delta, 0);
                // A note lasts at least one tick and covers at most the silence limit, so one with
                // an extreme length cannot hide a long silence.
                spans.emplace_back(t, t + std::clamp<std::int64_t>(e.length, 1, kLongestSilenceBars * bar));
            }
        }
        if (spans.empty() || bar <= 0) return;
        std::sort(spans.begin(), spans.end());
        // Whole bars are removed so that notes keep their place in the bar. With a bar of 1920
        // ticks and a first note at 4500, 3840 is cut and the note lands at 660.
        std::int64_t cut = spans.front().first / bar * bar;
        if (cut > 0) m_gaps.push_back({0, spans.front().first, cut});
        std::int64_t end = spans.front().second;
        for (const auto& [from, to] : spans) {
            const std::int64_t gap = from - end;
            if (gap > kLongestSilenceBars * bar) {
                // The cut is a running total, and just the whole bars beyond the limit are added.
                // A gap less than one bar over the limit adds 0.
                cut += (gap - kLongestSilenceBars * bar) / bar * bar;
                m_gaps.push_back({end, from, cut});
            }
            // A long note can outlast later ones, so silence is measured from the latest end so
            // far, not from the end of the previous span.
            end = std::max(end, to);
        }
    }

    // Finds k, the number of gaps that end at or before t, and subtracts the total cut up to the
    // last of them. A time inside the next gap is held at that gap's mapped end, so order is kept:
    // with an opening gap ending at 4500 and a cut of 3840, both 2000 and 4500 map to 660.
    std::int64_t Map(std::int64_t t) const
    {
        const auto k =
            std::upper_bound(m_gaps.begin(), m_gaps.end(), t, [](std::int64_t v, const Gap& g) { return v < g.end; }) -
            m_gaps.begin();
        std::int64_t out = t - (k > 0 ? m_gaps[size_t(k - 1)].cutAfter : 0);
        if (size_t(k) < m_gaps.size() && t > m_gaps[size_t(k)].start)
            out = std::min(out, m_gaps[size_t(k)].end - m_gaps[size_t(k)].cutAfter);
        return std::max<std::int64_t>(out, 0);
    }

    bool Empty() const { return m_gaps.empty(); }

private:
    // Start and end are file ticks; cutAfter is the total taken out by the end of this gap,
    // earlier gaps included.
    struct Gap {
        std::int64_t start, end, cutAfter;
    };
    std::vector<Gap> m_gaps;
};

// Sums the deltas to absolute ticks, maps those and turns them back into deltas. Negative deltas
// count as 0, as in SilenceCuts, or the two would disagree on where a note lies. Changes already
// hold absolute ticks and are mapped directly.
nMidiImportRecord WithSilencesCut(const nMidiImportRecord& record, const SilenceCuts& cuts)
{
    nMidiImportRecord out = record;
    for (nMidiImportTrack& track : out.tracks) {
        std::int64_t t = 0, previous = 0;
        for (nImportedNote& e : track.events) {
            t += std::max(e.delta, 0);
            const std::int64_t mapped = cuts.Map(t);
            e.delta = static_cast<int>(std::clamp<std::int64_t>(mapped - previous, 0, INT32_MAX));
            previous = mapped;
        }
    }
    for (nImportedChange& ch : out.changes) ch.tick = cuts.Map(ch.tick);
    return out;
}

bool HasMusic(const CSystemArray& section)
{
    for (const CStaveArray* system : section)
        for (const CInstrument* part : *system)
            for (const nChordArray* voice : {&part->m_voice1, &part->m_voice2})
                for (const nChord* c : *voice)
                    if (c && c->IsOrdinary() && !c->IsContinuationBar()) return true;
    return false;
}

} // namespace

// A section that already holds music gains the instruments and keeps its own key, metre and tempo;
// otherwise the file's values and instruments replace its content. On failure it returns false
// with a reason in error.
bool CSystemArray::BuildFromMidiImport(const nMidiImportRecord& source, CString& error, unsigned reflowWidth)
{
    // Numerator and denominator are replaced together, so a bad half never pairs with a good one:
    // 3/5 becomes 4/4.
    const bool sane = SaneMetre(source.numerator, source.denominator);
    const int numerator = sane ? source.numerator : 4;
    const int denominator = sane ? source.denominator : 4;
    const int accidentals = std::clamp(source.keyAccidentals, -7, 7);
    const CKey key(std::abs(accidentals), accidentals < 0, source.keyMode ? 1 : 0);

    const SilenceCuts cuts(source, nChordArray::BarLength(numerator, denominator));
    const nMidiImportRecord record = cuts.Empty() ? source : WithSilencesCut(source, cuts);
    std::vector<std::unique_ptr<CInstrumentDlg>> definitions;
    for (const nMidiImportTrack& track : record.tracks) {
        auto d = std::make_unique<CInstrumentDlg>();
        d->m_key = key;
        CString why;
        // The third argument marks the first track to yield an instrument, which need not be the
        // first in the file. A failure without a reason skips the track; one with a reason ends
        // the import.
        if (!d->FillFromMidiImport(track, record, definitions.empty(), why)) {
            if (why.IsEmpty()) continue;
            error = why;
            return false;
        }
        definitions.push_back(std::move(d));
    }
    if (definitions.empty()) {
        error = kNothingImported;
        return false;
    }
    if (HasMusic(*this)) {
        for (auto& d : definitions) AddInstrumentWithVoices(std::move(d));
        return true;
    }
    m_metreNumerator = numerator;
    m_metreDenominator = denominator;
    m_tempoWord = static_cast<DWORD>(std::clamp(source.tempo, 1, 0xFFF));
    m_key = key;
    ClearAll();
    for (auto& owned : definitions) {
        // Each part opens with the file's metre, as a score does.
        nChordArray& voice = owned->m_voice1;
        voice.AddTimeSignatureChord(numerator, denominator);
        // The time signature was appended at the end, so it is detached from there and put in
        // front of the music.
        voice.InsertAt(0, voice.Detach(voice.GetSize() - 1));
        m_definitions.Add(owned.release());
    }
    // The bar lines stand where the file's metre put them already.
    LayOutImported(kTakeSectionKey, static_cast<int>(std::min<unsigned>(reflowWidth, 10000)));
    return true;
}
