// Bar numbers of the systems and the key in force at each system.
#include "model/chords/KeyAdapter.h"
#include "model/score/Score.h"

namespace {

// The number the voice's numbering leaves free after its last bar.
int NextBarNumber(const nChordArray& voice, int first)
{
    // Starts one past the first number and rises with each counted bar line. Two bars from number
    // 1, each closed by a bar line, reach 4; the closing line opens no further bar, so the result
    // is 3. An empty voice still uses up one number.
    int counter = first + 1;
    for (int i = 0; i < voice.GetSize(); ++i) {
        const nChord* c = voice.GetAt(i);
        if (!c) continue;
        if (c->IsRepeatBar())
            if (const CMetaEvent* e = c->events.FindType(MetaType::RepeatCount)) counter += e->value2;
        // A bar line at the very start closes no bar and is not counted, nor is one with rhythm
        // 0x80.
        if (c->IsBarLine() && i != 0 && c->rhythm != 0x80) ++counter;
    }
    if (!voice.IsEmpty()) {
        const nChord* last = voice.GetAt(voice.GetSize() - 1);
        // Numbering clears the mark of an opening bar line before it looks at the last one.
        const bool unnumbered = voice.GetSize() > 1 && last && last->rhythm == 0x80;
        // A closing line with rhythm 0x80 was not counted in the loop, so nothing is taken back
        // for it. A lone bar line returns first itself and uses no number.
        if (last && last->IsBarLine() && !unnumbered) --counter;
    }
    return counter;
}

} // namespace

// Numbers the bars of all systems in order, following the active voice of each system's first
// part. Passing 0 rebuilds the bar records; another value writes over those already there. A
// skipped system does not advance the running number.
void CSystemArray::NumberBars(int definition)
{
    if (IsEmpty()) throw CInvalidArgException("section without systems");
    int running = m_barNumberOffset;
    const int last = GetSize() - 1;
    std::vector<nBarRecord> records; // of one system at a time
    for (int i = 0; i < GetSize(); ++i) {
        CStaveArray* system = GetAt(i);
        if (!system) continue;
        CBarArray& bars = system->m_bars;
        if (system->m_skip) {
            // Left out of numbering: its numbers stay, its bars go.
            if (definition == 0) {
                const int first = bars.m_firstNumber, next = bars.m_nextNumber;
                bars.Clear();
                bars.m_firstNumber = first;
                bars.m_nextNumber = next;
            }
        } else {
            if (definition == 0) bars.Clear();
            // A restarting system begins at 1, and the systems after it carry on from there, not
            // from the earlier count.
            const int first = system->m_restart ? 1 : running;
            if (system->IsEmpty() || !system->GetAt(0)) throw CInvalidArgException("system without parts");
            nChordArray& voice = system->GetAt(0)->GetActiveVoice();
            const int next = NextBarNumber(voice, first);
            voice.NumberBars(first, records, false);
            for (size_t k = 0; k < records.size(); ++k) {
                const nBarRecord& rec = records[k];
                // Existing bars are reused; an empty slot or a missing one gets a new bar.
                CBar* bar = static_cast<int>(k) < bars.GetSize() ? bars.GetAt(static_cast<int>(k)) : nullptr;
                if (!bar) {
                    bar = new CBar;
                    if (static_cast<int>(k) < bars.GetSize())
                        bars.SetAt(static_cast<int>(k), bar);
                    else
                        bars.Add(bar);
                }
                bar->m_value = rec.number;
                bar->m_first = CPoint(rec.slotIndex, rec.position);
                bar->m_more = rec.gapCount;
            }
            bars.m_firstNumber = first;
            bars.m_nextNumber = next;
            running = next;
        }
        // Last system index in the high word, own index in the low word: the third of five systems
        // gets 0x00040002. Skipped systems get it too.
        system->m_positionWord = (static_cast<DWORD>(last) << 16) | static_cast<DWORD>(i & 0xFFFF);
    }
}

// Gives each system the key in force where it begins, starting from the section's key.
int CSystemArray::PropagateKeys()
{
    CKey running = m_key;
    nKeyAdapter target(running);
    for (CStaveArray* system : *this) {
        if (!system) continue;
        // Stored before the system's own parts are scanned, so a key change found inside a system
        // takes effect from the next one. First voices alone are scanned.
        system->m_key = running;
        for (CInstrument* part : *system)
            if (part) part->m_voice1.ScanKeyChanges(target);
    }
    return 1;
}
