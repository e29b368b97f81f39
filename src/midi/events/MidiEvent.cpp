/*
 * Orders, pairs and retimes the note events of a buffer, for playback and for imported files. Most
 * steps detach the event pointers, rearrange them as a plain vector and adopt them back, so each
 * event keeps a single owner. Sorting, merging, trimming and pairing compare absolute times, so
 * ToDeltaTimes has to come after them. ComputeNoteDurations runs the import steps in that order:
 * rescale and snap, pair, then convert to deltas.
 */
#include "midi/events/MidiEvent.h"

#include "framework/core/MulDiv.h"

#include <algorithm>
#include <memory>

IMPLEMENT_DYNAMIC(strMidiNote, CObject)

bool PlayOrderLess(const strMidiNote& a, const strMidiNote& b)
{
    if (a.time != b.time) return a.time < b.time;
    // At equal times a position cue goes after everything else; two cues, or two other events, tie
    // and keep their order in a stable sort.
    return a.kind != kMidiPositionCue && b.kind == kMidiPositionCue;
}

int ComparePlayOrder(const strMidiNote* a, const strMidiNote* b)
{
    if (PlayOrderLess(*a, *b)) return -1;
    if (PlayOrderLess(*b, *a)) return 1;
    return 0;
}

void strMidiBuffer::Adopt(std::vector<strMidiNote*> items)
{
    // RemoveAll runs first, so items must already be detached from this buffer.
    RemoveAll();
    for (strMidiNote* e : items) Add(e);
}

void strMidiBuffer::SortByPlayOrder()
{
    std::vector<strMidiNote*> items = DetachAll();
    std::stable_sort(items.begin(), items.end(),
                     [](const strMidiNote* a, const strMidiNote* b) { return PlayOrderLess(*a, *b); });
    Adopt(std::move(items));
}

// Both buffers must already be in time order; other ends up empty. Only times are compared, so at
// a tie a cue from this buffer still precedes a note from other.
int strMidiBuffer::Merge(strMidiBuffer& other)
{
    if (other.IsEmpty()) return GetSize();
    std::vector<strMidiNote*> a = DetachAll();
    std::vector<strMidiNote*> b = other.DetachAll();
    std::vector<strMidiNote*> out;
    out.reserve(a.size() + b.size());
    // On equal times this buffer's event goes first.
    std::merge(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out),
               [](const strMidiNote* x, const strMidiNote* y) { return x->time < y->time; });
    Adopt(std::move(out));
    return GetSize();
}

int strMidiBuffer::AddNoteOffs()
{
    std::vector<strMidiNote*> offs;
    offs.reserve(static_cast<size_t>(GetSize()));
    for (const strMidiNote* on : *this) {
        // Each event is copied whatever its kind, so channel and key carry over to the note-off.
        auto* off = new strMidiNote(*on);
        off->kind = kMidiNoteOff;
        // A note of no length would be switched off before it starts.
        const std::int64_t end = std::int64_t(on->time) + std::max(on->duration, 1);
        off->time = static_cast<DWORD>(std::min<std::int64_t>(end, 0xFFFFFFFFLL));
        offs.push_back(off);
    }
    std::stable_sort(offs.begin(), offs.end(),
                     [](const strMidiNote* a, const strMidiNote* b) { return PlayOrderLess(*a, *b); });
    strMidiBuffer sorted;
    sorted.Adopt(std::move(offs));
    // The note-offs are the receiving side because Merge favours it on ties: a repeated key is
    // released before it is struck again.
    sorted.Merge(*this); // note-offs first at equal times
    Adopt(sorted.DetachAll());
    return GetSize();
}

int strMidiBuffer::ToDeltaTimes()
{
    DWORD previous = 0;
    for (strMidiNote* e : *this) {
        const DWORD t = e->time;
        // An event earlier than its predecessors gets 0, and previous never falls back: 10, 30,
        // 25, 40 become 10, 20, 0, 10.
        e->time = t >= previous ? t - previous : 0;
        previous = std::max(previous, t);
    }
    return GetSize();
}

void strMidiBuffer::CopyWithoutCues(const strMidiBuffer& source, int first, int end)
{
    // The range is half open and is clamped to the source; copies are appended to what this buffer
    // already holds.
    first = std::max(first, 0);
    end = std::min(end, source.GetSize());
    for (int i = first; i < end; ++i) {
        const strMidiNote* e = source.GetAt(i);
        if (e->kind != kMidiPositionCue) Add(new strMidiNote(*e));
    }
}

void strMidiBuffer::DropBeforeStart(DWORD start)
{
    if (start == 0) return;
    int k = 0;
    while (k < GetSize() && GetAt(k)->time < start) ++k;
    while (k < GetSize() && GetAt(k)->kind != kMidiNoteOn) ++k;
    // Here k also covers events after start that precede the first note-on, such as releases of
    // dropped notes. With no note-on left the buffer ends empty. Remaining times are not shifted.
    std::vector<strMidiNote*> items = DetachAll();
    for (int i = 0; i < k; ++i) delete items[static_cast<size_t>(i)];
    items.erase(items.begin(), items.begin() + k);
    Adopt(std::move(items));
}

int strMidiBuffer::CountChannels()
{
    channelCounts.fill(0);
    for (const strMidiNote* e : *this)
        if (e->channel < 16) ++channelCounts[e->channel];
    return static_cast<int>(std::count_if(channelCounts.begin(), channelCounts.end(), [](int n) { return n != 0; }));
}

DWORD SnapImportedTime(DWORD ticks, int gridExponent)
{
    // The upper bound keeps 6 << gridExponent within the int that MulDiv takes.
    gridExponent = std::clamp(gridExponent, 0, 20);
    const std::int64_t t = ticks;
    const std::int64_t q = std::int64_t(6) << gridExponent;
    const std::int64_t r = t % q;
    const std::int64_t third = MulDiv(static_cast<int>(q), 2, 3);
    // Times on the grid or on a multiple of two thirds of its step stay: with exponent 3 the step
    // is 48, so 32 is kept.
    if (r == 0 || (third > 0 && t % third == 0)) return ticks;
    const std::int64_t t1 = t - r;
    std::int64_t r2 = t1 % 192;
    if (r2 == 0) return static_cast<DWORD>(t1);
    const std::int64_t base = t1 - r2;
    std::int64_t half = r2 >> 1;
    int k = 0;
    while (half > 12) {
        half >>= 1;
        ++k;
    }
    // With exponent 3, time 100 gives t1 = 96, r2 = 96, s = 48 and d2 = 52; that exceeds 32, so
    // the result is 96.
    const std::int64_t s = std::int64_t(12) << k;
    const std::int64_t d2 = r2 - s + r;
    std::int64_t result = base;
    if (d2 > MulDiv(static_cast<int>(s), 2, 3))
        result = base + 2 * s;
    else if (d2 > MulDiv(static_cast<int>(s), 4, 9))
        result = base + s;
    return static_cast<DWORD>(std::clamp<std::int64_t>(result, 0, 0xFFFFFFFFLL));
}

void strMidiBuffer::RescaleTimes(int gridExponent, int fileDivision)
{
    if (fileDivision <= 0) return;
    for (strMidiNote* e : *this) {
        // 64-bit: long files pass 2^31 ticks.
        const std::int64_t scaled = (std::int64_t(e->time) * 192 * 2 + fileDivision) / (2 * std::int64_t(fileDivision));
        e->time = SnapImportedTime(static_cast<DWORD>(std::min<std::int64_t>(scaled, 0xFFFFFFFFLL)), gridExponent);
    }
}

void strMidiBuffer::ComputeNoteDurations(int gridExponent, int fileDivision)
{
    if (IsEmpty()) return;
    // Rescaling comes first so that durations are measured between snapped times, at 192 ticks per
    // fileDivision.
    RescaleTimes(gridExponent, fileDivision);
    // Each note-off ends the earliest unpaired note-on of its channel and key
    // before it: the same pairing as searching forward from every note-on.
    struct Queue {
        std::vector<strMidiNote*> items;
        size_t head = 0;
    };
    std::vector<Queue> pending(16 * 128);
    std::vector<strMidiNote*> items = DetachAll();
    std::vector<strMidiNote*> kept;
    kept.reserve(items.size());
    for (strMidiNote* e : items) {
        Queue& q = pending[static_cast<size_t>((e->channel & 15) * 128 + (e->key & 127))];
        if (e->kind == kMidiImportOn) {
            q.items.push_back(e);
            kept.push_back(e);
        } else if (e->kind == kMidiImportOff) {
            if (q.head < q.items.size()) {
                // Ons at 0 and 96 with offs at 192 and 288 on one key give two durations of 192.
                // An on without an off keeps its duration.
                strMidiNote* on = q.items[q.head++];
                on->duration = static_cast<int>(std::min<std::int64_t>(std::int64_t(e->time) - on->time, INT32_MAX));
            }
            // Note-offs are not kept, paired or not, so they are freed here.
            delete e;
        } else {
            kept.push_back(e);
        }
    }
    Adopt(std::move(kept));
    ToDeltaTimes();
}
