// The voice split against its three steps done one after the other: copies
// of every slot, the timing pass on each voice, then the rest merge. The
// split does them in one walk, so random voices with every kind of slot
// must come out alike, field by field.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

namespace {

// Builds the expected result and appends it to both targets, which receive newly made slots. Slots
// already in the targets stay in front and take part in the timing and merging below.
void StepwiseSplit(const nChordArray& v, nChordArray& first, nChordArray& second, int q, int den)
{
    for (const nChord* c : v.items()) {
        if (!c) {
            first.Add(nullptr);
            second.Add(nullptr);
            continue;
        }
        // Whole copies, each then losing the other voice's notes.
        nChord* a = new nChord(*c);
        nChord* b = new nChord(*c);
        // Only an ordinary chord with notes is filtered. Bars, metre changes and rests go whole
        // into both voices, so each voice gains one slot for every slot of v before the timing
        // pass.
        if (c->IsOrdinary() && !c->notes.IsEmpty()) {
            for (int voice = 0; voice < 2; ++voice) {
                nChord* copy = voice == 0 ? a : b;
                // The notes leave the copy before the loop starts, so adding some back does not
                // disturb the walk. A note that is not added back has no owner left and must be
                // deleted here.
                for (nNotes* n : copy->notes.DetachAll()) {
                    if (((n->options & nNotes::kSecondVoice) != 0) != (voice == 1)) {
                        delete n;
                        continue;
                    }
                    n->options = static_cast<BYTE>(n->options & ~3);
                    copy->notes.Add(n);
                }
                // Only a chord that lost its last note is marked, with a different value for each
                // voice. A slot that was a rest from the start never gets here and keeps its own
                // extraFlags.
                if (copy->notes.IsEmpty()) copy->extraFlags = voice == 0 ? 5 : 65531;
            }
        }
        first.Add(a);
        second.Add(b);
    }
    first.RebuildTiming(q, den);
    second.RebuildTiming(q, den);
    // The voice's event counts only if it is a time signature; any other type leaves q and den in
    // force.
    int n = q, e = den;
    if (v.metreEvent && v.metreEvent->type == MetaType::TimeSignature) {
        n = v.metreEvent->value2;
        e = v.metreEvent->value3;
    }
    nChordArray probe;
    CMetaEvent metre(MetaType::TimeSignature, CString(), 1, n, e);
    probe.metreEvent = &metre;
    int mn = 4, me = 4;
    probe.MetreInForce(q, den, mn, me);
    // The bar length comes from the metre in force, but the unit count follows the argument q
    // whenever it is at least 1. With q = 0 it falls back to mn.
    const int unitCount = q >= 1 ? q : mn;
    first.MergeRestsInVoice(nChordArray::BarLength(mn, me), unitCount);
    second.MergeRestsInVoice(nChordArray::BarLength(mn, me), unitCount);
}

std::string Describe(const nChordArray& v)
{
    std::ostringstream s;
    s << "min " << v.minTicks << " max " << v.maxTicks << " total " << v.totalTicks << " metre ";
    // The event is written as the index of the slot that holds it, not as an address: -1 means no
    // event, -2 an event that no slot holds.
    int metreSlot = -2;
    if (!v.metreEvent) metreSlot = -1;
    for (int i = 0; i < v.GetSize(); ++i)
        if (v[i] && v.metreEvent && v[i]->events.Find(v.metreEvent) >= 0) metreSlot = i;
    s << metreSlot << '\n';
    for (int i = 0; i < v.GetSize(); ++i) {
        const nChord* c = v[i];
        s << i << ": ";
        if (!c) {
            s << "empty\n";
            continue;
        }
        s << "f " << c->flags << " r " << c->rhythm << " x " << c->extraFlags << " g " << int(c->groupIndex) << " o "
          << c->tickOffset << " p " << c->position << " b " << c->barIndex << " notes";
        // Pitch and options are bytes, which the stream would print as characters without the
        // cast.
        for (const nNotes* n : c->notes.items()) s << ' ' << int(n->pitch) << '/' << int(n->options) << '/' << n->links;
        s << " events";
        for (const CMetaEvent* e : c->events.items())
            s << ' ' << e->type << '/' << e->value1 << '/' << e->value2 << '/' << e->value3;
        s << '\n';
    }
    return s.str();
}

// Of 100 kinds, 8 give an empty slot, 12 a bar, 4 a bare bar, 4 a metre change, 2 a repeat and 70
// a chord or rest. The caller owns the result.
nChord* RandomSlot(std::mt19937& rng)
{
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const int kind = pick(100);
    if (kind < 8) return nullptr;
    if (kind < 20) return MakeBar();
    if (kind < 24) {
        nChord* bare = MakeBar(nChord::kBareBar);
        bare->rhythm = static_cast<WORD>(pick(400));
        return bare;
    }
    if (kind < 28) {
        // A metre change; now and then one that lost its event.
        auto* c = new nChord;
        c->flags = kind < 26 ? static_cast<WORD>(2 | (1 << 4)) : static_cast<WORD>(1 | (1 << 2));
        static const int nums[] = {2, 3, 4, 6, 0};
        static const int dens[] = {2, 4, 8, 0};
        // One change in four gets no event, and the zeros in the tables also produce metres such
        // as 3/0.
        if (pick(4) != 0) c->events.SetEvent(MetaType::TimeSignature, CString(), 1, nums[pick(5)], dens[pick(4)]);
        return c;
    }
    if (kind < 30) {
        nChord* repeat = MakeBar(static_cast<WORD>(1 | (3 << 2) | (36 << 4)));
        repeat->events.SetEvent(MetaType::RepeatCount, CString(), 0, 1 + pick(3), 0);
        return repeat;
    }
    auto* c = new nChord;
    int rhythm = pick(8);
    if (pick(5) == 0) rhythm |= nChord::kDot;
    const int t = pick(20);
    // Out of 20 draws, 3 give code 1, one gives a code from 2 to 4, one gives a code from 10 to
    // 15, which has no tuplet ratio, and 15 give none.
    const int tuplet = t < 3 ? 1 : t < 4 ? 2 + pick(3) : t < 5 ? 10 + pick(6) : 0;
    c->rhythm = static_cast<WORD>(rhythm | (tuplet << 4));
    if (pick(30) == 0) c->flags = 0x0F00;
    const int notes = pick(6) < 2 ? 0 : 1 + pick(3);
    for (int k = 0; k < notes; ++k) {
        nNotes* n = c->notes.SetNote(40 + pick(40), k, 20 + k, true);
        // The low two bits are filled at random so that a split which forgets to clear them is
        // noticed.
        n->options = static_cast<BYTE>((pick(5) < 2 ? nNotes::kSecondVoice : 0) | pick(4));
        n->links = pick(3) == 0 ? 0x800 : 0;
    }
    return c;
}

TEST(SplitWalk, OneWalkGivesWhatTheThreeStepsGive)
{
    CMetaEvent threeFour(MetaType::TimeSignature, CString(), 1, 3, 4);
    CMetaEvent notAMetre(MetaType::Lyric, CString(), 0, 0, 0);
    struct Metre {
        int q, den;
    };
    const Metre metres[] = {{4, 4}, {3, 4}, {6, 8}, {2, 2}, {0, 0}, {5, 16}};
    for (unsigned seed = 1; seed <= 400; ++seed) {
        std::mt19937 rng(seed);
        nChordArray v;
        const int length = static_cast<int>(rng() % 70);
        for (int i = 0; i < length; ++i) v.Add(RandomSlot(rng));
        if (seed % 5 == 0) v.metreEvent = &threeFour;
        // This comes second on purpose of the seeds: 55 divides by both 5 and 11 and ends up with
        // the lyric event.
        if (seed % 11 == 0) v.metreEvent = &notAMetre;
        const Metre m = metres[seed % 6];

        nChordArray expectFirst, expectSecond, first, second;
        // The reference takes v as const and runs first, so the split starts from the same input.
        StepwiseSplit(v, expectFirst, expectSecond, m.q, m.den);
        ASSERT_EQ(v.SplitIntoVoices(first, second, m.q, m.den), 1);
        ASSERT_EQ(Describe(first), Describe(expectFirst)) << "seed " << seed << ", first voice";
        ASSERT_EQ(Describe(second), Describe(expectSecond)) << "seed " << seed << ", second voice";
    }
}

TEST(SplitWalk, VoicesThatAlreadyHoldSlotsAreRetimedWithTheNewOnes)
{
    nChordArray v;
    v.Add(MakeChord(4, {60}));
    v.Add(MakeChord(4));
    v.Add(MakeBar());
    nChordArray expectFirst, expectSecond, first, second;
    // Each target gets its own slots, 192 + 96 ticks long, so the first slot taken from v must be
    // timed from 288 and not from 0.
    for (nChordArray* target : {&expectFirst, &expectSecond, &first, &second}) {
        target->Add(MakeChord(3, {67}));
        target->Add(MakeChord(4));
    }
    StepwiseSplit(v, expectFirst, expectSecond, 4, 4);
    v.SplitIntoVoices(first, second, 4, 4);
    EXPECT_EQ(Describe(first), Describe(expectFirst));
    EXPECT_EQ(Describe(second), Describe(expectSecond));
}

} // namespace
