// Durations, ticks and the timing pass of a voice.
#include "model/chords/ChordArray.h"
#include "model/chords/VoiceWalks.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Both tables are indexed by the same tuplet code and must stay in step: a note lasts
// factor/divisor of its plain length. Code 0 gives 2/2, the plain length, code 1 gives 2/3 and
// code 2 gives 4/5.
constexpr int kTupletDivisors[10] = {2, 3, 5, 7, 9, 10, 11, 13, 15, 17};
constexpr int kTupletFactors[10] = {2, 2, 4, 8, 12, 2, 12, 12, 16, 2};

int FloorLog2(int v)
{
    // Values of 1 or less give 0, and a denominator that is no power of two counts as the next
    // lower one, so 6 is treated as 4.
    int k = 0;
    while ((v >> (k + 1)) > 0) ++k;
    return k;
}

bool SaneMetre(int numerator, int denominator)
{
    return numerator >= 1 && numerator <= 256 && denominator >= 1 && denominator <= 64;
}

} // namespace

// --- chord durations -----------------------------------------------------------

int nChord::TupletInfo() const
{
    return kTupletDivisors[TupletCode()];
}

int nChord::DurationTicks(int word) const
{
    // Value and dot come from the word passed in, but the tuplet and the group-start bit come from
    // the chord itself.
    int base = 1536 >> (word & 7);
    if (word & kDot) base += base / 2;
    const int code = TupletCode();
    const int d = kTupletDivisors[code];
    if (d == 2 || d == 3) return 2 * base / d;
    const int m = kTupletFactors[code];
    // Integer division loses ticks here. A quarter in a quintuplet gives 4 * 192 / 5 = 153,
    // remainder 3, so the first chord lasts 156 and the five together fill 768 exactly.
    int ticks = m * base / d;
    // The first chord of a tuplet group takes the rounding remainder.
    if (rhythm & kGroupStart) ticks += m * base % d;
    return ticks;
}

int nChord::PlainLength(int word)
{
    int base = 1536 >> (word & 7);
    if (word & kDot) base += base / 2;
    return base;
}

// Writes the rhythm that best fits the ticks and returns those still to be placed. The value is
// the largest that fits; a remainder of half of it becomes a dot, and a remainder of a third
// becomes a triplet of the next longer value. So 288 is 192 with a dot, and 256 is a triplet of
// 384.
int nChord::SetTicks(int ticks)
{
    if (ticks <= 0) return 0;
    const int r = ticks % 1536;
    if (r == 0) {
        rhythm = 0;
        return ticks - 1536; // further breves are the caller's to place
    }
    int n = 0;
    while ((r << n) < 1536) ++n;
    // Code 7, 12 ticks, is the shortest value. Fewer ticks are rounded up to it, which makes the
    // remainder negative and the result 0.
    const int code = std::min(n, 7);
    const int v = 1536 >> code;
    rhythm = static_cast<WORD>(code);
    const int rest = ticks - v;
    if (rest <= 0) return 0;
    if (rest == v / 2) {
        rhythm = static_cast<WORD>(rhythm | kDot);
        return 0;
    }
    if (code > 0 && rest == v / 3) {
        rhythm = static_cast<WORD>((code - 1) | (1 << 4));
        return 0;
    }
    return rest;
}

// --- metre ---------------------------------------------------------------------

void nChordArray::MetreInForce(int defNum, int defDen, int& numerator, int& denominator) const
{
    // The voice's own metre event wins over the default, and 4/4 is the last resort. Each
    // candidate must pass SaneMetre, which keeps the bar length above zero for the divisions that
    // use it.
    if (metreEvent && SaneMetre(metreEvent->value2, metreEvent->value3)) {
        numerator = metreEvent->value2;
        denominator = metreEvent->value3;
    } else if (SaneMetre(defNum, defDen)) {
        numerator = defNum;
        denominator = defDen;
    } else {
        numerator = 4;
        denominator = 4;
    }
}

int nChordArray::BarLength(int numerator, int denominator)
{
    if (!SaneMetre(numerator, denominator)) return 768;
    // 768 ticks make a whole note, so 6/8 gives 6 * 96 = 576.
    return numerator * (768 >> FloorLog2(denominator));
}

void nChordArray::FitTicks(int defNum, int defDen)
{
    // One metre is read at the start and serves the whole voice. Slots that are not ordinary get
    // the running tick but neither a bar index nor any time of their own.
    int num = 4, den = 4;
    MetreInForce(defNum, defDen, num, den);
    const int bar = BarLength(num, den);
    int t = 0;
    for (nChord* c : items()) {
        if (!c) continue;
        c->startTick = t;
        if (c->IsOrdinary()) {
            c->barIndex = t / bar;
            t += c->DurationTicks();
        }
    }
}

// --- the timing pass -----------------------------------------------------------

void nChordArray::TimingWalk::Grouping::Step(nChord& c, int prevDuration, int g, int denominator)
{
    const int d = c.TupletInfo();
    // The chord joins the running group while that group is unfinished, the previous chord was
    // shorter than a group and the tuplet divisor is unchanged. In 4/4 the second of two eighths
    // arrives with 96 of 192 ticks used and gets index 1.
    if (pos != 0 && ticks < length - 1 && prevDuration < g - 1 && d == divisor) {
        ++counter;
        c.groupIndex = counter;
        return;
    }
    if (pos != 0 && prevDuration >= g) --counter;
    c.groupIndex = 0;
    counter = 0;
    // Ticks that ran past the group boundary are carried into the new group.
    ticks = g > 0 ? ticks % g : 0;
    divisor = d;
    // A group lasts at least a quarter, or as long as its first chord if that is longer, before
    // scaling to the metre: 192 becomes 288 over 8 and 384 over 2.
    int len = std::max(1536 >> c.ValueCode(), 192);
    if (denominator == 8)
        len = len * 3 / 2;
    else if (denominator == 2)
        len *= 2;
    length = len;
}

void nChordArray::TimingWalk::Grouping::Advance(int duration, int g)
{
    // Absorbs rounding in tuplets. With 162 of 192 ticks used, a septuplet chord of 27 would leave
    // 3, less than the divisor 7, so it counts as 30. This corrects the group and bar counts; the
    // caller's running time uses the unadjusted duration.
    if (divisor > 2 && std::abs(length - ticks - duration) < divisor)
        duration = length - ticks; // a tuplet group ends exactly
    ticks += duration;
    barTicks += duration;
    // The length can be zero after a long chord has been subtracted from it, so the metre's group
    // size then serves as modulus.
    const int mod = length != 0 ? length : g;
    pos = mod != 0 ? barTicks % mod : 0;
}

namespace {
int GroupTicksFor(int denominator)
{
    return denominator == 8 ? 288 : (denominator == 2 ? 384 : 192);
}
} // namespace

nChordArray::TimingWalk::TimingWalk(nChordArray& voice, int defNum, int defDen)
    : m_voice(voice), m_defNum(defNum), m_defDen(defDen)
{
    TakeMetre();
    // Starting values that the first timed chord replaces through min and max.
    voice.minTicks = 65535;
    voice.maxTicks = 0;
}

void nChordArray::TimingWalk::TakeMetre()
{
    m_voice.MetreInForce(m_defNum, m_defDen, m_num, m_den);
    m_bar = BarLength(m_num, m_den);
    m_g = GroupTicksFor(m_den);
    // Value codes below this limit stay out of groups: quarters and longer, or halves and longer
    // when the denominator is 2.
    m_longLimit = m_den == 2 ? 3 : 4;
}

// Takes over one detached slot. Each is either passed on to the output, null slots included, or
// deleted, so none may be used by the caller afterwards.
void nChordArray::TimingWalk::Step(nChord* c, std::vector<nChord*>& out)
{
    if (!c) {
        out.push_back(nullptr);
        return;
    }
    nChordArray& v = m_voice;
    c->tickOffset = 0;
    // Slots that take no time stand where the last chord ended.
    if (!c->IsOrdinary()) c->position = m_t;

    if ((c->IsSpecial() && c->TypeField() == 1) || (c->IsBarLine() && c->SubKind() == 1)) {
        m_group.Clear();
        // A metre change that lost its event falls back to the default metre.
        v.metreEvent = c->events.FindType(MetaType::TimeSignature);
        // The metre is read again before anything else is measured, so the bar length and group
        // size already hold for this slot and those after it.
        TakeMetre();
    }
    if ((c->flags & 0x0F00) == 0x0F00) {
        c->position = m_t;
        out.push_back(c);
        return;
    }
    if (c->IsSpecial()) {
        out.push_back(c);
        return;
    }

    if (c->IsBarLine()) {
        if (c->IsRepeatBar()) {
            if (CMetaEvent* e = c->events.FindType(MetaType::RepeatCount)) {
                // The product is formed in 64 bits before it is narrowed. Four bars of 3/4 give 4
                // * 576 = 2304, and the metre is packed beside it as 4 * 16 + 3 = 67.
                e->value1 = static_cast<int>(static_cast<long long>(e->value2) * m_bar);
                e->value3 = m_den * 16 + m_num;
            }
        }
        // Bare bars come from the pass itself. Old ones are dropped and set anew below, so
        // repeated passes do not pile them up.
        if (c->IsBareBar()) {
            v.DeleteChord(c);
            return;
        }
        // How far into an unfinished bar the line stands, 0 when the bar is full. It has to be
        // read before the group is cleared.
        c->tickOffset = m_group.barTicks % m_bar;
        m_group.Clear();
        out.push_back(c);
        return;
    }

    const int d = c->TupletInfo();
    // Marks the first chord of each tuplet group, when the divisor changes or the previous group
    // has its full number of chords. This must precede DurationTicks, which gives the marked chord
    // the rounding remainder.
    if (d != m_prevDivisor || m_tupletCounter >= m_prevDivisor) {
        c->rhythm = static_cast<WORD>(c->rhythm | nChord::kGroupStart);
        m_tupletCounter = 0;
    }
    c->flags = static_cast<WORD>(c->flags & ~0x0B);
    c->groupIndex = 0;
    m_group.Step(*c, m_prevDuration, m_g, m_den);

    // Tested before this chord's own time is added, so a full bar is closed when another timed
    // chord follows. The bare bar keeps the overrun: 816 ticks in 4/4 leave 48.
    if (m_group.barTicks >= m_bar) {
        m_group.barTicks %= m_bar;
        auto* bare = new nChord;
        bare->flags = nChord::kBareBar;
        bare->rhythm = static_cast<WORD>(m_group.barTicks);
        bare->position = m_t;
        out.push_back(bare);
    }
    c->position = m_t;
    const int dur = c->DurationTicks();
    m_t += dur;
    v.minTicks = std::min(v.minTicks, dur);
    v.maxTicks = std::max(v.maxTicks, dur);
    // A long chord stands alone. Taking its duration off the group length usually leaves 0, as for
    // a half in 4/4, and Advance then measures against the metre's group size.
    if (c->ValueCode() < m_longLimit) {
        c->groupIndex = 0;
        m_group.length -= dur;
    }
    m_group.Advance(dur, m_g);
    // Flag 0x08, cleared above, marks a chord that ends on a group boundary.
    if (m_group.pos == 0) c->flags = static_cast<WORD>(c->flags | 0x08);
    m_prevDivisor = d;
    ++m_tupletCounter;
    m_prevDuration = dur;
    out.push_back(c);
}

void nChordArray::RebuildTiming(int defNum, int defDen)
{
    // The slots are rebuilt in one pass so that long voices stay linear.
    std::vector<nChord*> slots = DetachAll();
    std::vector<nChord*> out;
    if (!slots.empty()) out.reserve(slots.size() + slots.size() / 4 + 1);
    TimingWalk walk(*this, defNum, defDen);
    for (nChord* c : slots) walk.Step(c, out);
    // The voice gets its slots back before Finish runs.
    m_items = std::move(out);
    walk.Finish();
}

// --- rhythm edits ----------------------------------------------------------------

void nChordArray::ShiftRhythm(int start, int count, bool shorter)
{
    if (start < 0) return;
    const int end = std::min(start + count, GetSize() - 1); // never the last slot
    for (int i = start; i < end; ++i) {
        nChord* c = GetAt(i);
        if (!c || !c->IsOrdinary()) continue;
        // One code up halves the value and one down doubles it, held within 0 to 7. The mask keeps
        // the dot and tuplet bits and clears those above the low byte.
        const int v = std::clamp(c->ValueCode() + (shorter ? 1 : -1), 0, 7);
        c->rhythm = static_cast<WORD>((c->rhythm & 0xF8) | v);
    }
}

void nChordArray::ApplyDottedPairs(int start, int count)
{
    if (start < 0 || start >= GetSize()) return;
    const int end = std::min(start + count, GetSize());
    bool first = true;
    int firstWord = -1;
    for (int i = start; i < end; ++i) {
        nChord* c = GetAt(i);
        if (!c || !c->IsOrdinary()) continue;
        // Ordinary chords are taken in pairs; other slots do not break a pair. The first has its
        // dot toggled and the second becomes one value shorter, so two plain quarters turn into
        // 288 + 96 ticks, still 384.
        if (first) {
            c->rhythm = static_cast<WORD>((c->rhythm ^ nChord::kDot) & 0xFF);
            if (firstWord < 0) firstWord = c->rhythm;
        } else {
            c->rhythm = static_cast<WORD>(c->rhythm & ~0x80);
            if (c->ValueCode() < 7) c->rhythm = static_cast<WORD>(c->rhythm + 1);
        }
        first = !first;
    }
    if (firstWord >= 0) MergeFollowingRests(start, firstWord & 6);
}

void nChordArray::SetTupletInRange(int start, int count, int valueBits, int tupletCode)
{
    if (start < 0 || start >= GetSize()) return;
    // Must run before the rhythms are rewritten, because it starts from the chord's old length to
    // find which rests the new value covers.
    if (valueBits >= 0) MergeFollowingRests(start, valueBits);
    const int end = std::min(start + count, GetSize());
    for (int i = start; i < end; ++i) {
        nChord* c = GetAt(i);
        // Bar lines keep their options in the rhythm word.
        if (!c || !c->IsOrdinary()) continue;
        const int low = valueBits == -1 ? (c->rhythm & 15) : (valueBits & 15);
        c->rhythm = static_cast<WORD>(((tupletCode & 15) << 4) + low);
    }
}

void nChordArray::MergeFollowingRests(int start, int word)
{
    if (start < 0 || start >= GetSize()) return;
    int ci = start;
    while (ci < GetSize() && !(GetAt(ci) && GetAt(ci)->IsOrdinary())) ++ci;
    if (ci >= GetSize()) return;
    // Adds up plain lengths, tuplets ignored, until the next rest would pass the new value. An
    // eighth set to a half absorbs an eighth rest and a quarter rest: 96 + 96 + 192 = 384.
    int sum = nChord::PlainLength(GetAt(ci)->rhythm);
    const int limit = nChord::PlainLength(word);
    for (int j = ci + 1; j < GetSize() - 1; ++j) {
        nChord*& slot = ElementAt(j);
        if (!slot) continue;
        if (!slot->IsRest()) break;
        const int len = nChord::PlainLength(slot->rhythm);
        if (sum + len > limit) break;
        sum += len;
        DeleteChord(slot);
        // The emptied slot stays in the array, so the indexes of a range being edited remain
        // valid.
        slot = nullptr;
    }
}

int nChordArray::PlaceTicks(int ticks, int index)
{
    if (ticks <= 0) return 0;
    if (index < 0) CheckIndex(index, GetSize(), "voice");
    const int q = ticks / 1536;
    const int r = ticks % 1536;
    nChord* c = GetChordAt(index);
    if (q > 0) {
        // The chord keeps its place and takes the first breve, so its notes
        // start on time; every further breve of the count follows it as a rest.
        c->rhythm = 0;
        for (int k = 1; k < q; ++k) InsertAt(++index, new nChord);
        if (r == 0) return 0;
        c = new nChord;
        InsertAt(++index, c);
    }
    // At most one more chord is added for what does not fit, and any ticks left after that are
    // returned. 240 becomes 192 followed by 48, with 0 returned.
    int rest = c->SetTicks(r);
    if (rest >= 12) {
        auto* more = new nChord;
        InsertAt(index + 1, more);
        rest = more->SetTicks(rest);
    }
    return rest;
}

void nChordArray::SplitRests()
{
    std::vector<nChord*> out;
    for (nChord* c : DetachAll()) {
        if (!c || !c->IsRest()) {
            out.push_back(c);
            continue;
        }
        const int tuplet = c->rhythm & 0xF0;
        if ((c->rhythm & nChord::kDot) && c->ValueCode() < 7) {
            // The dot becomes a rest of its own, placed ahead of the main part. A dotted half rest
            // thus yields a quarter for the dot and two for the half, 576 ticks in all, with the
            // original chord last.
            auto* half = new nChord;
            half->rhythm = static_cast<WORD>(tuplet | (c->ValueCode() + 1));
            out.push_back(half);
            c->rhythm = static_cast<WORD>(c->rhythm & ~nChord::kDot);
        }
        const int v = c->ValueCode();
        if (v < 3) {
            // Long rests become quarters covering the same time.
            const int quarters = (1536 >> v) / 192;
            c->rhythm = static_cast<WORD>((c->rhythm & ~7 & ~nChord::kDot) | 3);
            for (int k = 1; k < quarters; ++k) {
                auto* q = new nChord;
                q->rhythm = static_cast<WORD>(tuplet | 3);
                out.push_back(q);
            }
        }
        out.push_back(c);
    }
    m_items = std::move(out);
}
