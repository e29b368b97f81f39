// Key detection, scaled tempo, page metrics and marked ranges of a section.
#include "framework/core/MulDiv.h"
#include "model/commands/SectionCommands.h"
#include "model/score/Score.h"

#include <array>

// Estimates the key by counting pitch classes (0 is C) in one voice of the instrument, first
// choosing sharps or flats, then their number, then the mode. The result overwrites m_key and is
// copied to the definitions before the section is updated.
void CSystemArray::AnalyzeKeySignature()
{
    if (m_definitions.GetSize() == 0) throw CInvalidArgException("section without instruments");
    RebuildVoiceList(0, 0, 0, 0);
    CInstrumentDlg* d = RebuildVoiceList(0, 0, 1, 0);
    const nChordArray& list = d->m_voice1.IsEmpty() ? d->m_voice2 : d->m_voice1;

    std::array<int, 12> count{}; // dense chords pass 255 notes of a class
    for (int i = 0; i < list.GetSize(); ++i) {
        const nChord* c = list.GetAt(i);
        if (!c || !c->IsOrdinary()) continue;
        for (const nNotes* n : c->notes)
            if (n && n->pitch != 0) ++count[n->pitch % 12];
        // Tested after a chord has been counted, so elements skipped above do not end the scan
        // even when they lie past index 120.
        if (i > 120) break;
    }
    std::array<int, 12> sorted = count;
    std::sort(sorted.begin(), sorted.end());
    // The fifth smallest of twelve counts. A class must exceed it to be present, so at most seven
    // classes pass, as many as a diatonic scale has.
    const int threshold = sorted[4];
    auto present = [&](int pc) { return count[static_cast<size_t>(pc)] > threshold; };
    auto n = [&](int pc) { return static_cast<int>(count[static_cast<size_t>(pc)]); };

    // B against B flat decides the side; on a tie, a present E flat tips it to flats. The next
    // line also turns to flats when B flat and E flat both occur and E never does.
    bool sharps = n(11) > n(10) || (n(11) == n(10) && !present(3));
    if (sharps && n(10) != 0 && n(3) != 0 && n(4) == 0) sharps = false;

    auto countSharps = [&] {
        int a = 0;
        // Sharps in key-signature order, from F sharp on. Counting stops at the first absent one:
        // F sharp and C sharp without G sharp give 2, even if D sharp is present.
        for (int pc : {6, 1, 8, 3, 10, 5, 0}) {
            if (!present(pc)) break;
            ++a;
        }
        return a;
    };
    auto countFlats = [&] {
        int a = 1; // B flat is taken as present
        for (int pc : {3, 8, 1, 6, 11, 4}) {
            if (!present(pc)) break;
            ++a;
        }
        return a;
    };
    int accidentals = sharps ? countSharps() : countFlats();
    // With no sharps found and F more frequent than C, the flat side is taken instead, where the
    // count starts at 1.
    if (sharps && accidentals == 0 && n(5) > n(0)) {
        sharps = false;
        accidentals = countFlats();
    }
    m_key.m_count = accidentals;
    m_key.m_flats = sharps ? 0 : 1;

    static constexpr int kMajorFlats[8] = {0, 5, 10, 3, 8, 1, 6, 11};
    static constexpr int kMajorSharps[8] = {0, 7, 2, 9, 4, 11, 6, 1};
    static constexpr int kMinorFlats[8] = {8, 1, 6, 11, 4, 9, 2, 7};
    static constexpr int kMinorSharps[8] = {8, 3, 10, 5, 0, 6, 1, 3};
    const int a = std::clamp(accidentals, 0, 7);
    const int tonic = sharps ? kMajorSharps[a] : kMajorFlats[a];
    // The relative minor's tonic lies nine semitones up: G is 7, and (7 + 9) % 12 gives 4, which
    // is E.
    const int relative = (tonic + 9) % 12;
    const int leading = sharps ? kMinorSharps[a] : kMinorFlats[a];
    const bool minor = n(relative) >= n(tonic) || n(leading) > n((leading + 7) % 8) / 2;
    m_key.m_modeWord = minor ? 1 : 0;
    m_key.GetKeyName();
    m_key.GetDescription();
    d->ReleaseVoiceLists();

    CopyKeyToDefinitions();
    Update(false);
    RebuildAfterImport(*this);
}

// Integer arithmetic drops fractions: a tempo of 121 gives 60 for unit 1, and 121 + 60 = 181 for
// unit 4.
WORD CSystemArray::GetScaledTempo() const
{
    const int v = TempoBpm();
    switch (TempoUnit()) {
    case 1: return static_cast<WORD>(v / 2);
    case 2: return static_cast<WORD>(2 * v);
    case 3: return static_cast<WORD>(v / 4);
    case 4: return static_cast<WORD>(v + v / 2);
    case 5: return static_cast<WORD>(3 * v);
    case 6: return static_cast<WORD>(MulDiv(v, 3, 2));
    case 7: return static_cast<WORD>(6 * v);
    default: return static_cast<WORD>(v);
    }
}

// The gap scales with the resolution: at 254 pixels per inch it is 180, so systems 220 high take
// 400 each and five fit in 2000. The result is at least 1, even when the page is too short or the
// step is not positive.
int CSystemArray::ComputeSystemsPerPage(int pixelsPerInchY, int top, int bottom, int systemHeight) const
{
    if (IsEmpty()) throw CInvalidArgException("section without systems");
    const int gap = MulDiv(180, pixelsPerInchY, 254);
    const int step = gap + systemHeight;
    const int fit = step > 0 ? (bottom - top) / step : 1;
    return std::max(fit, 1);
}

// Stores the indices of the first and last chord in the first voice that carry a range marker. One
// marker gives a range of one chord; none leaves -1 and 0, so a negative start means no range. The
// voice lists are left for the caller to release.
void CSystemArray::UpdateMarkedRange()
{
    CInstrumentDlg* d = GetCurrentInstrumentDef();
    if (!d) return;
    int first = -1, last = 0;
    const nChordArray& list = d->m_voice1;
    for (int i = 0; i < list.GetSize(); ++i) {
        const nChord* c = list.GetAt(i);
        if (!c || !c->events.FindType(MetaType::RangeMarker)) continue;
        if (first < 0) first = i;
        last = i;
    }
    d->m_markStart = first;
    d->m_markEnd = last;
}

int CSystemArray::MarkOffbeatNotesInVoice()
{
    CInstrumentDlg* d = GetCurrentInstrumentDef();
    if (!d) return 0;
    const int marked = d->m_voice1.MarkOffbeatNotes(0, d->m_voice1.GetSize());
    d->ReleaseVoiceLists();
    return marked;
}
