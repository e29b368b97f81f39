// Splitting, merging and lining up voices; bar numbering and bar-line
// housekeeping of a voice.
#include "model/chords/ChordArray.h"
#include "model/chords/VoiceWalks.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A bar line rebuilt from a bar record: a copy of the one it was taken from,
// or one made from the packed word.
nChord* NewBarLine(const nBarRecord& rec)
{
    // The record keeps its own bar line and hands out a fresh copy each time, because AlignVoices
    // builds one bar line per voice from the same record and two voices must not hold the same
    // object.
    if (rec.barLine) return new nChord(*rec.barLine);
    auto* bar = new nChord;
    // Undoes the packing in NumberBars, rhythm * 256 + flags: a word of 0x8009 gives flags 0x09
    // and rhythm 0x80.
    bar->flags = static_cast<WORD>(rec.word & 0xFF);
    bar->rhythm = static_cast<WORD>(rec.word >> 8);
    return bar;
}
} // namespace

// --- splitting and merging -------------------------------------------------------

namespace {

// The two copies a split makes of one slot: each keeps its voice's notes,
// without their cue bits.
std::pair<nChord*, nChord*> SplitCopies(const nChord& c)
{
    // Rests, bar lines and other slots without notes go to both voices whole, so the two stay in
    // step.
    if (!c.IsOrdinary() || c.notes.IsEmpty()) return {new nChord(c), new nChord(c)};
    nChord* a = nChord::CopyKeepingNotes(c, [](const nNotes& n) { return !(n.options & nNotes::kSecondVoice); });
    nChord* b = nChord::CopyKeepingNotes(c, [](const nNotes& n) { return (n.options & nNotes::kSecondVoice) != 0; });
    // Clears the two low option bits, in which MergeIntoVoice stores how far a note's value code
    // differs from that of its host chord. Once the voices are apart there is no host to differ
    // from.
    for (nChord* copy : {a, b})
        for (nNotes* n : copy->notes.items()) n->options = static_cast<BYTE>(n->options & ~3);
    // A side that lost all its notes still stays in its voice as a chord of the same length;
    // extraFlags marks it, with a different value for each voice.
    if (a->notes.IsEmpty()) a->extraFlags = 5;
    if (b->notes.IsEmpty()) b->extraFlags = 65531;
    return {a, b};
}

} // namespace

// Walks the source once and leaves its chords untouched: each slot is turned into two new chords,
// and each of these goes through timing and rest merging of its own target. Slots the targets
// already held come first in the result. The voice's own time signature, if it has one, takes
// precedence over the arguments when the bar length is worked out.
int nChordArray::SplitIntoVoices(nChordArray& first, nChordArray& second, int numerator, int denominator)
{
    int n = numerator, e = denominator;
    if (metreEvent && metreEvent->type == MetaType::TimeSignature) {
        n = metreEvent->value2;
        e = metreEvent->value3;
    }
    int mn = 4, me = 4;
    MetreInForceFor(n, e, numerator, denominator, mn, me);
    const int barLength = BarLength(mn, me);
    // The numerator sets the beat unit of the rest merge. If the caller passes none (below 1), the
    // one of the metre in force is used.
    const int q = numerator >= 1 ? numerator : mn;

    // Each new chord is timed and its rests merged as soon as it is made;
    // done voice by voice over the whole list, the three passes spent most
    // of their time waiting for memory on long voices.
    struct Target {
        // One destination voice with its two walks. From construction until Finish the voice's
        // chords are held by out and by the merge's open run, not by the voice, so a Target must
        // be finished for the voice to get them back.
        Target(nChordArray& v, int num, int den, int bar, int unitCount, size_t more)
            : voice(v), timing(v, num, den), merge(v, bar, unitCount)
        {
            std::vector<nChord*> held = v.DetachAll(); // slots it had are retimed with the new ones
            // Leaves a quarter more room than the incoming slots need, since timing can add bar
            // lines and merging can add chords; 100 new slots reserve 126.
            out.reserve(held.size() + more + more / 4 + 1);
            for (nChord* c : held) Take(c);
        }
        void Take(nChord* c)
        {
            // One slot can come out of the timing step as none, one or several, so the results
            // pass through a small buffer that is reused for each call. Timing has to come first,
            // because the merge compares durations and tuplet data.
            timed.clear();
            timing.Step(c, timed);
            for (nChord* t : timed) merge.Push(t, out);
        }
        void Finish()
        {
            timing.Finish();
            // The merge still holds the last ordinary chord if its run is open; without this call
            // that chord would be missing from the voice.
            merge.Finish(out);
            voice.m_items = std::move(out);
        }
        nChordArray& voice;
        TimingWalk timing;
        RestMerge merge;
        std::vector<nChord*> out;
        std::vector<nChord*> timed;
    };
    const size_t count = items().size();
    Target a(first, numerator, denominator, barLength, q, count);
    Target b(second, numerator, denominator, barLength, q, count);
    for (const nChord* c : items()) {
        // An empty slot is passed to both voices, so that it counts in each of them.
        if (!c) {
            a.Take(nullptr);
            b.Take(nullptr);
            continue;
        }
        auto [x, y] = SplitCopies(*c);
        a.Take(x);
        b.Take(y);
    }
    a.Finish();
    b.Finish();
    return 1;
}

// Asks MetreInForce through an empty voice that carries nothing but this time signature, so the
// rules for choosing a metre stay in that one method. The defaults are handed on to it unchanged,
// and the answer comes back in num and den.
void nChordArray::MetreInForceFor(int n, int e, int defNum, int defDen, int& num, int& den)
{
    nChordArray probe;
    CMetaEvent metre(MetaType::TimeSignature, CString(), 1, n, e);
    probe.metreEvent = &metre;
    probe.MetreInForce(defNum, defDen, num, den);
}

// The unit is one beat of the bar: a bar length of 768 with numerator 4 gives 192. Both limits to
// at least 1 matter, the inner one for the division here and the outer one for the modulo in
// EndRun.
nChordArray::RestMerge::RestMerge(nChordArray& voice, int barLength, int numerator)
    : m_voice(voice), m_barLength(barLength), m_unit(std::max(1, barLength / std::max(numerator, 1)))
{
}

// An ordinary chord, with or without notes, opens a run and is held back while the rests behind it
// are added to its length. The run ends at the first slot that cannot join it or as soon as it
// fills a bar; only then does EndRun write the chord out. Slots that are not ordinary pass
// straight through when no run is open.
void nChordArray::RestMerge::Push(nChord* c, std::vector<nChord*>& out)
{
    if (m_run) {
        if (!c) {
            // Counted instead of written, because the chord it follows has not been written yet.
            ++m_emptied;
            return;
        }
        if (c->IsRest() && c->TupletInfo() == m_run->TupletInfo()) {
            const int d = c->DurationTicks();
            // A rest that would run past the bar stays: merging it would lose time.
            if (m_acc + d <= m_barLength) {
                // With a bar of 768 and 576 gathered, a rest of 192 joins and closes the run at
                // 768. A rest of 384 would make 960, so it ends the run and opens one of its own
                // below.
                m_acc += d;
                m_p += d;
                m_voice.DeleteChord(c);
                // The deleted rest leaves an empty slot behind, which keeps the number of slots in
                // the voice from shrinking.
                ++m_emptied;
                m_merged = true;
                if (m_acc >= m_barLength) EndRun(out);
                return;
            }
        }
        // This clears m_run, so the current slot is then treated like one that arrives with no run
        // open.
        EndRun(out);
    }
    if (!c || !c->IsOrdinary()) {
        out.push_back(c);
        return;
    }
    m_run = c;
    m_acc = c->DurationTicks();
    // m_p is advanced by the length of each chord and merged rest, so in EndRun it tells where the
    // run ends; there it is reduced to the offset within a beat unit.
    m_p += m_acc;
    m_merged = false;
    m_emptied = 0;
    if (m_acc >= m_barLength) EndRun(out);
}

// Writes the run's chord with its gathered length, then the empty slots counted after it, then a
// filler for ticks that found no place. A run that absorbed nothing is written unchanged, so its
// chord keeps its exact rhythm.
void nChordArray::RestMerge::EndRun(std::vector<nChord*>& out)
{
    nChord* C = m_run;
    m_run = nullptr;
    const int u = m_unit;
    int acc = m_acc;
    m_p %= u;
    const int p = m_p;
    auto emptied = [&] { out.insert(out.end(), static_cast<size_t>(m_emptied), nullptr); };
    if (!m_merged) {
        out.push_back(C);
        emptied();
        return;
    }
    // A chord in a flag group is divided where a beat begins inside it. With a unit of 192 and 288
    // ticks gathered, a run ending on a beat (p 0) becomes 96 + 192, and one ending 96 into a beat
    // becomes 192 + 96.
    const bool split =
        C->groupIndex != 0 && ((acc % u != 0 && p == 0 && acc - acc % u != 0) || (p != 0 && acc - p > 0));
    if (!split && acc < 1536) {
        // The common case: the merged length fits in the chord itself.
        int rest = C->SetTicks(acc);
        out.push_back(C);
        if (rest >= 12) {
            auto* more = new nChord;
            rest = more->SetTicks(rest);
            out.push_back(more);
        }
        emptied();
        if (rest > 0) {
            auto* filler = new nChord;
            filler->SetTicks(rest);
            out.push_back(filler);
        }
        return;
    }
    // A working list that only borrows its chords, as they all end up in out.
    nChordArray local;
    local.SetOwning(false);
    local.Add(C);
    int ci = 0;
    if (C->groupIndex != 0) {
        const int r = acc % u;
        const int w = acc - r;
        // The run started inside a beat and ends on one: the original chord keeps the short part
        // r, and the copy behind it takes the whole beats w and is marked as tied.
        if (r != 0 && p == 0 && w != 0) {
            auto* copy = new nChord(*C);
            copy->SetTicks(w);
            SetAllFlagsWord(copy->notes);
            local.Add(copy);
            acc = r;
        } else if (p != 0 && acc - p > 0) {
            // The run ends inside a beat: the copy goes in front with the ticks up to that beat,
            // so the original moves to index 1, keeps the last p ticks and is the one marked as
            // tied.
            auto* copy = new nChord(*C);
            copy->SetTicks(acc - p);
            local.InsertAt(0, copy);
            ci = 1;
            SetAllFlagsWord(C->notes);
            acc = p;
        }
    }
    // Only the original chord still needs its length; the copy got its own above.
    const int rest = local.PlaceTicks(acc, ci);
    for (nChord* c : local.DetachAll()) out.push_back(c);
    emptied();
    if (rest > 0) {
        auto* filler = new nChord;
        filler->SetTicks(rest);
        out.push_back(filler);
    }
}

void nChordArray::MergeRestsInVoice(int barLength, int q)
{
    // Built into a new list in one pass: insertions stay cheap on long voices.
    std::vector<nChord*> slots = DetachAll();
    std::vector<nChord*> out;
    out.reserve(slots.size());
    // Reads *this only to delete the absorbed rests. The voice's own list stays empty until the
    // new one is moved in at the end.
    RestMerge merge(*this, barLength, q);
    for (nChord* c : slots) merge.Push(c, out);
    merge.Finish(out);
    m_items = std::move(out);
}

int nChordArray::MergeIntoVoice(nChordArray& destination, int numerator, int denominator)
{
    // The source is used up by this: its chords move over whole when the destination is empty, and
    // otherwise its notes move or its chords are copied. Returns 0 for an empty source, the new
    // size when everything was moved, and otherwise 1.
    CompactSlots();
    if (IsEmpty()) return 0;
    SplitRests();
    if (destination.IsEmpty()) {
        for (nChord* c : DetachAll()) destination.Add(c);
        return destination.GetSize();
    }
    // The loop below compares start ticks across the two voices, so both must be fitted to the
    // same metre before it starts.
    destination.FitTicks(numerator, denominator);
    RebuildTiming(numerator, denominator);
    FitTicks(numerator, denominator);
    // Start ticks grow along both voices, so each lookup goes on from the
    // chord the last one found (an inserted copy starts before it).
    int from = 0;
    for (int i = 0; i < GetSize(); ++i) {
        nChord* c = GetAt(i);
        if (!c || !c->IsOrdinary() || c->notes.IsEmpty() || c->IsContinuationBar()) continue;
        nChord* d = nullptr;
        // Finds the first ordinary chord that starts with c or later. An equal start means c's
        // notes join it; a later one means c needs a slot of its own in front of it.
        for (destination.cursor = from; destination.cursor < destination.GetSize(); ++destination.cursor) {
            nChord* x = destination.GetAt(destination.cursor);
            if (x && x->IsOrdinary() && x->startTick >= c->startTick) {
                d = x;
                break;
            }
        }
        if (!d) return 1;
        from = destination.cursor;
        if (d->startTick == c->startTick) {
            // Both notes share one chord but may differ in length, so the difference of the value
            // codes goes into the options: the amount in the two low bits, and 0x08 when it is
            // negative. Host code 2 and note code 3 give -1, stored as 1 with 0x08 set.
            const int diff = d->ValueCode() - c->ValueCode();
            for (nNotes* n : c->notes.DetachAll()) {
                if (!n) continue;
                n->options = static_cast<BYTE>(n->options | nNotes::kSecondVoice);
                if (diff != 0) {
                    n->options = static_cast<BYTE>((n->options & ~3) | (std::abs(diff) & 3));
                    if (diff < 0) n->options = static_cast<BYTE>(n->options | 0x08);
                }
                d->notes.Add(n);
            }
            d->notes.SortByPitch(false);
        } else {
            int pos = destination.cursor;
            // Leaves pos at the previous chord, which is why the copy goes in at pos + 1. The
            // previous chord is cut to end where the copy starts, and the copy lasts until d:
            // starts of 0, 96 and 192 give two lengths of 96.
            nChord* prevChord = destination.PreviousChordFrom(pos);
            auto* copy = new nChord(*c);
            copy->SetTicks(d->startTick - c->startTick);
            if (prevChord) {
                prevChord->SetTicks(c->startTick - prevChord->startTick);
                destination.InsertAt(pos + 1, copy);
            } else {
                destination.InsertAt(destination.cursor, copy);
            }
            ++from;
        }
    }
    return 1;
}

// --- bar numbering and bar lines ---------------------------------------------------

void nChordArray::NumberBars(int firstNumber, std::vector<nBarRecord>& out, bool copies)
{
    out.clear();
    int counter = firstNumber + 1;
    int gaps = 0;
    const nChord* lastOrdinary = nullptr;
    for (int i = 0; i < GetSize(); ++i) {
        nChord* c = GetAt(i);
        if (!c) {
            ++gaps;
            continue;
        }
        if (c->IsOrdinary()) lastOrdinary = c;
        // Raises the counter before the slot takes a number itself: at 5, a repeat count with
        // value2 of 8 continues at 13.
        if (c->IsRepeatBar())
            if (const CMetaEvent* e = c->events.FindType(MetaType::RepeatCount)) counter += e->value2;
        if (!c->IsBarLine()) continue;
        nBarRecord rec;
        rec.gapCount = gaps;
        gaps = 0;
        // A bar line in the very first slot, or one with rhythm 0x80, uses up no number and keeps
        // the barIndex it had.
        if (i == 0)
            c->rhythm = 0;
        else if (c->rhythm != 0x80)
            c->barIndex = counter++;
        rec.number = c->barIndex;
        rec.position = c->position;
        rec.word = static_cast<DWORD>(c->rhythm) * 256 + c->flags;
        rec.slotIndex = i;
        // A continuation bar is recorded by its own pointer and goes back as the same object, so
        // it must outlive the record's use. Other bar lines are recorded as a copy, which survives
        // the deletion of the original.
        if (c->IsContinuationBar())
            rec.shared = c;
        else if (copies)
            rec.barLine = std::make_shared<const nChord>(*c);
        out.push_back(std::move(rec));
    }
    totalTicks = lastOrdinary ? lastOrdinary->position + lastOrdinary->DurationTicks() : 0;
    // Runs after the records are filled, so the record of a last bar line with rhythm 0x80 still
    // has that value although the chord now has 0.
    if (!IsEmpty() && GetAt(GetSize() - 1) && GetAt(GetSize() - 1)->IsBarLine()) {
        nChord* last = GetAt(GetSize() - 1);
        if (last->rhythm == 0x80)
            last->rhythm = 0;
        else
            --counter;
    }
    // Neighbouring records at one position are one bar.
    for (size_t k = 1; k < out.size();) {
        // k stays put after an erase, so a longer series folds into its first record too: gap
        // counts 1, 3 and 2 at one position leave a single record with 3.
        if (out[k].position == out[k - 1].position) {
            out[k - 1].gapCount = std::max(out[k - 1].gapCount, out[k].gapCount);
            out.erase(out.begin() + static_cast<long>(k));
        } else {
            ++k;
        }
    }
}

void nChordArray::RemovePlainBarLines(std::vector<nChord*>* detached)
{
    auto all = DetachAll();
    for (nChord* c : all) {
        if (c && c->IsBarLine()) {
            if (c->SubKind() == 2) {
                // Kept as a separate chord so that its events are not lost. AlignVoices puts the
                // new bar line in front of it, and MergeEventIntoBarLine then folds it back in.
                c->flags = nChord::kKeyChangeChord;
                Add(c);
            } else if (!c->IsContinuationBar()) {
                DeleteChord(c);
            } else if (detached) {
                detached->push_back(c); // a continuation bar is only taken out
            }
            continue;
        }
        Add(c);
    }
}

int nChordArray::CountRepeatBarLines() const
{
    int n = 0;
    for (const nChord* c : items())
        if (c && c->IsBarLine() && c->SubKind() == 2) ++n;
    return n;
}

void nChordArray::ExpandBarCountChord(int index)
{
    nChord* c = GetAt(index);
    if (!c) return;
    const CMetaEvent* e = c->events.FindType(MetaType::RepeatCount);
    if (!e) return;
    // The low four bits give the number of rests and the next four their value, as the number of
    // binary digits in m (at least 1). A value3 of 0x43 makes three rests of rhythm 3, since 4 has
    // three digits. Both are read before the chord, which owns the event, is deleted.
    const int count = e->value3 & 15;
    const int m = (e->value3 >> 4) & 15;
    int k = 1;
    while ((m >> k) > 0) ++k;
    Detach(index);
    DeleteChord(c);
    for (int i = 0; i < count; ++i) {
        auto* rest = new nChord;
        rest->rhythm = static_cast<WORD>(k);
        InsertAt(index, rest);
    }
}

int nChordArray::NextChordAtTick(int& index, int tick) const
{
    // The index goes in and out: the search continues from it, past empty slots, to the first
    // chord at or after the tick, then past special chords of type 11. On 0 no such slot is left
    // and the index is at the end.
    if (index < 0) index = 0;
    while (index < GetSize() && !(GetAt(index) && GetAt(index)->position >= tick)) ++index;
    while (index < GetSize() && GetAt(index) && GetAt(index)->IsSpecial() && GetAt(index)->TypeField() == 11) ++index;
    return index < GetSize() ? 1 : 0;
}

int nChordArray::InsertBarLinesFromBars(const std::vector<nBarRecord>& barList)
{
    // The index carries over from record to record, so the records must be in order of position. A
    // bar line with no chord at or after it is added at the end and counted in the result.
    int missing = 0;
    int index = 0;
    for (const nBarRecord& rec : barList) {
        nChord* bar = nullptr;
        if (rec.shared)
            bar = rec.shared;
        else
            bar = NewBarLine(rec);
        bar->position = rec.position;
        // A bar line goes after the chords that end at its position.
        if (!NextChordAtTick(index, rec.position)) ++missing;
        index = std::min(index, GetSize());
        InsertAt(index, bar);
        ++index;
    }
    return missing;
}

void nChordArray::MergeEventIntoBarLine()
{
    for (int i = 0; i + 1 < GetSize(); ++i) {
        nChord* bar = GetAt(i);
        nChord* next = GetAt(i + 1);
        // The two low flag bits are ignored in the comparison. After a merge the loop moves on, so
        // a bar line takes in at most one follower.
        if (!bar || !next || !bar->IsBarLine() || !next->IsSpecial() ||
            (next->flags & ~3) != (nChord::kKeyChangeChord & ~3))
            continue;
        if (!next->events.IsEmpty()) {
            const CMetaEvent* e = next->events.GetAt(0);
            // Copied because the original goes with its chord below; an event of a type the bar
            // line already has is not added twice.
            if (e && !bar->events.FindType(e->type)) bar->events.Add(new CMetaEvent(*e));
            bar->rhythm = next->rhythm;
            if (e) bar->SetBarType(e->type);
        }
        Detach(i + 1);
        DeleteChord(next);
    }
}

// --- lining voices up -------------------------------------------------------------------

void CVoicesArray::AlignVoices()
{
    // Gives all voices the same column for the same moment. It collects the start ticks of all
    // voices into one grid, fills each voice's missing ticks with empty slots, sets the first
    // voice's bar lines into every voice and pads the shorter ones to equal length. Old empty
    // slots go first, since the grid decides anew where they belong.
    RemoveEmptySlots();
    if (voices.empty() || !voices[0]) return;
    std::vector<nBarRecord> barList;
    // Must come before the bar lines are removed below, as the records are all that is left of
    // them.
    voices[0]->NumberBars(0, barList);
    // Each voice gets its own continuation bars back.
    std::vector<std::vector<nChord*>> continuations(voices.size());
    for (size_t k = 0; k < voices.size(); ++k)
        if (voices[k]) {
            voices[k]->RemovePlainBarLines(&continuations[k]);
            voices[k]->cursor = 0;
        }
    std::vector<int> ticks{0};
    for (;;) {
        // Merges the voices by their cursors, earliest chord first, so ticks grows strictly:
        // starts 0, 192, 384 and 0, 96, 192 give 0, 96, 192, 384.
        nChordArray* winner = nullptr;
        nChord* best = nullptr;
        for (nChordArray* v : voices) {
            if (!v) continue;
            nChord* c = v->NextChord(false);
            if (c && (!best || c->position <= best->position)) {
                best = c;
                winner = v;
            }
        }
        if (!winner) break;
        if (best->IsOrdinary() && best->position > ticks.back()) ticks.push_back(best->position);
        ++winner->cursor;
    }
    int largest = 0;
    for (size_t vk = 0; vk < voices.size(); ++vk) {
        nChordArray* v = voices[vk];
        if (!v) continue;
        size_t nextContinuation = 0;
        // The voice is rebuilt in one pass, the grid tick every slot stands
        // for kept beside it: inserting in place moved the whole tail for
        // every rest and bar line.
        const auto old = v->DetachAll();
        std::vector<nChord*> slots;
        std::vector<int> slotTick;
        slots.reserve(old.size() + ticks.size() + barList.size());
        slotTick.reserve(slots.capacity());
        auto keep = [&](nChord* c) {
            slots.push_back(c);
            // Empty slots from the old list get -1, so they never hold up a bar line.
            slotTick.push_back(c ? c->position : -1);
        };
        size_t ti = 0;
        bool any = false;
        size_t i = 0;
        for (; i < old.size(); ++i) {
            nChord* c = old[i];
            if (c && c->IsOrdinary()) {
                any = true;
                const int p = c->position;
                // A chord without a position ends the alignment; it and everything after it are
                // kept in their old order.
                if (p == -1) break;
                const size_t from = ti;
                while (ti < ticks.size() && ticks[ti] < p) ++ti;
                // The grid ticks this voice skipped. With the grid 0, 96, 192, 384, a chord at 192
                // right after one at 0 gets one empty slot, for 96.
                const size_t g = ti - from;
                if (ti < ticks.size()) ++ti; // the tick of the chord itself
                if (g > 0) {
                    // Rests before the chords already placed at the same tick.
                    size_t at = slots.size();
                    while (at > 0 && slots[at - 1] && slots[at - 1]->position == p) --at;
                    slots.insert(slots.begin() + static_cast<std::ptrdiff_t>(at), g, nullptr);
                    slotTick.insert(slotTick.begin() + static_cast<std::ptrdiff_t>(at),
                                    ticks.begin() + static_cast<std::ptrdiff_t>(from),
                                    ticks.begin() + static_cast<std::ptrdiff_t>(from + g));
                }
            }
            keep(c);
        }
        for (; i < old.size(); ++i) keep(old[i]);
        // A voice that ends early stands still through the remaining ticks.
        for (; any && ti < ticks.size(); ++ti) {
            slots.push_back(nullptr);
            slotTick.push_back(ticks[ti]);
        }
        // Bar lines of the first voice, rebuilt on the grid in every voice.
        size_t index = 0;
        for (const nBarRecord& rec : barList) {
            // Continuation bars are matched by order: the voice's first goes to the first such
            // record, and so on. If it runs out, one is built from the packed word.
            nChord* bar = nullptr;
            if (rec.shared && nextContinuation < continuations[vk].size())
                bar = continuations[vk][nextContinuation++];
            else
                bar = NewBarLine(rec);
            bar->position = rec.position;
            while (index < slots.size() && slotTick[index] < rec.position) v->Add(slots[index++]);
            v->Add(bar);
        }
        while (index < slots.size()) v->Add(slots[index++]);
        // Continuation bars the first voice did not have stay at the end.
        for (; nextContinuation < continuations[vk].size(); ++nextContinuation)
            v->Add(continuations[vk][nextContinuation]);
        largest = std::max(largest, v->GetSize());
    }
    for (nChordArray* v : voices) {
        if (!v || v->IsEmpty() || v->GetSize() >= largest) continue;
        const int missing = largest - v->GetSize();
        const nChord* last = v->GetAt(v->GetSize() - 1);
        // Padding goes in front of a closing bar line so that it stays last: a voice of 10 slots
        // in a grid of 12 gets two at index 9.
        const int at = last && last->IsBarLine() ? v->GetSize() - 1 : v->GetSize();
        for (int k = 0; k < missing; ++k) v->InsertAt(at, nullptr);
    }
    for (nChordArray* v : voices)
        if (v) v->MergeEventIntoBarLine();
}
