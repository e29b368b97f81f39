// The steps of "Transform selection" over a copied sequence of chords.
#include "model/chords/ChordArray.h"

#include <algorithm>

namespace {

// Remainder with the sign of k; the caller has checked count.
int SignedRemainder(int k, int count)
{
    // The remainder follows the sign of k, so -5 with 3 slots gives -2. A count of zero must not
    // reach this division.
    return k % count;
}

void AppendCopies(nChordArray& to, const std::vector<nChord*>& from)
{
    for (const nChord* c : from) to.Add(c ? new nChord(*c) : nullptr);
}

} // namespace

// Each step edits seq in place and works on the result of the one before. Returns 1 at code 0 or
// after the last step, and 0 when a value shift leaves the range; changes made up to then stay in
// seq.
int nChordArray::ApplyPattern(nChordArray& seq, const std::vector<nTransformStep>& steps, const nKeySpelling& key)
{
    for (const nTransformStep& step : steps) {
        const int k = step.argument;
        switch (step.code) {
        case 0: return 1;
        case 1: {
            // Copies are made from a snapshot because seq grows meanwhile. An argument of 2 turns
            // AB into ABABAB.
            std::vector<nChord*> snapshot;
            for (const nChord* c : seq.items()) snapshot.push_back(c ? new nChord(*c) : nullptr);
            for (int r = 0; r < k; ++r) AppendCopies(seq, snapshot);
            for (nChord* c : snapshot) delete c;
            break;
        }
        case 2:
        case 3:
            for (nChord* c : seq.items())
                if (c && c->IsOrdinary()) c->notes.Transpose(k, key, step.code == 2);
            break;
        case 5: {
            auto all = seq.DetachAll();
            std::reverse(all.begin(), all.end());
            for (nChord* c : all) seq.Add(c);
            break;
        }
        case 6:
        case 7: {
            const int count = seq.GetSize();
            if (count == 0) break; // nothing to rotate or cut
            // Full turns drop out: with 4 slots, 5 acts as 1. Rotation then turns ABCD into DABC,
            // and -1 gives BCDA.
            const int r = SignedRemainder(k, count);
            auto all = seq.DetachAll();
            if (step.code == 6) {
                if (r >= 0)
                    std::rotate(all.begin(), all.end() - r, all.end());
                else
                    std::rotate(all.begin(), all.begin() + (-r), all.end());
                for (nChord* c : all) seq.Add(c);
            } else {
                // A positive remainder cuts that many slots from the end, a negative one from the
                // start. A multiple of the count cuts nothing.
                const int keepFrom = r >= 0 ? 0 : -r;
                const int keepTo = r >= 0 ? count - r : count;
                for (int i = 0; i < count; ++i) {
                    if (i >= keepFrom && i < keepTo)
                        seq.Add(all[static_cast<size_t>(i)]);
                    else
                        seq.DeleteChord(all[static_cast<size_t>(i)]);
                }
            }
            break;
        }
        case 10: {
            if (k < 2) break;
            auto all = seq.DetachAll();
            // Repeats each slot in place, so AB with 2 becomes AABB, unlike code 1. The originals
            // are deleted once all copies exist.
            for (nChord* c : all)
                for (int r = 0; r < k; ++r) seq.Add(c ? new nChord(*c) : nullptr);
            for (nChord* c : all) seq.DeleteChord(c);
            break;
        }
        case 11:
            for (nChord* c : seq.items()) {
                if (!c) continue;
                const int v = c->ValueCode() + k;
                if (v < 0 || v > 7) return 0;
                // The mask keeps the tuplet bits but drops the dot.
                c->rhythm = static_cast<WORD>((c->rhythm & 0xF0) | v);
            }
            break;
        case 12: seq.ApplyDottedPairs(0, seq.GetSize()); break;
        case 13:
        case 14:
        case 15:
        case 16: {
            // Codes 13 to 16 give value codes 0 to 3, so the single notes last from 1536 down to
            // 192 ticks.
            const int m = step.code - 13;
            auto all = seq.DetachAll();
            for (nChord* c : all) {
                // Rests, bar lines and events have no notes to spread: they stay.
                if (!c || !c->IsOrdinary() || c->notes.IsEmpty()) {
                    seq.Add(c);
                    continue;
                }
                // The parity of the argument picks the sort direction.
                c->notes.SortByPitch(k % 2 == 0);
                std::vector<const nNotes*> order;
                for (const nNotes* n : c->notes.items())
                    if (n) order.push_back(n);
                // From 2 upwards the run also turns back without repeating its end notes: 1 2 3 4
                // continues with 3 2.
                if (k >= 2)
                    for (int i = static_cast<int>(order.size()) - 2; i >= 1; --i)
                        order.push_back(order[static_cast<size_t>(i)]);
                for (const nNotes* n : order) {
                    auto* single = new nChord;
                    single->rhythm = static_cast<WORD>(m);
                    single->notes.Add(new nNotes(*n));
                    seq.Add(single);
                }
                // Deleted last, since the order list points at this chord's notes until they are
                // copied. The new chords take over its notes but not its rhythm.
                seq.DeleteChord(c);
            }
            break;
        }
        default: break;
        }
    }
    return 1;
}
