// Durations, ticks to rhythm and the timing pass.
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A value code halves the breve's 1536 ticks once per step, and a dot adds half. Tuplet results
// are rounded down: a quintuplet sixteenth is 48 * 4 / 5 = 38, five of them make 190, and the
// group's first chord takes the missing 2 to fill 192.
TEST(Duration, ValueDotAndTuplet)
{
    struct Case {
        int rhythm;
        int ticks;
    } cases[] = {
        {3, 192},                // quarter
        {3 | 0x08, 288},         // dotted quarter
        {0, 1536},               // breve
        {7, 12},                 // sixty-fourth
        {4 | 0x10, 64},          // triplet eighth
        {5 | 0x20, 38},          // quintuplet sixteenth
        {5 | 0x20 | 0x1000, 40}, // ... the group's first takes the remainder
        {4 | 0x20, 76},          // 4 * 96 / 5
        {4 | 0x20 | 0x1000, 80},
        {3 | 0x30, 219}, // septuplet quarter: 8 * 192 / 7
        // Codes 10 to 15 are not in the table: no tuplet.
        {3 | 0xA0, 192},
        {3 | 0xF0 | 0x1000, 192},
    };
    for (const Case& c : cases) {
        nChord chord;
        chord.rhythm = static_cast<WORD>(c.rhythm);
        EXPECT_EQ(chord.DurationTicks(), c.ticks) << "rhythm " << c.rhythm;
    }
}

// The chord takes the part of the count that is left after whole breves, and the breves come back:
// 2304 is 1536 + 768, so the chord becomes 768 and 1536 is returned. An exact multiple still
// leaves one breve on the chord.
TEST(SetTicks, ChoosesValueDotOrTripletAndHandsBackTheRest)
{
    struct Case {
        int ticks;
        int rhythm;
        int rest;
    } cases[] = {
        {288, 3 | 0x08, 0},
        {128, 3 | 0x10, 0},
        {200, 3, 8},
        {192, 3, 0},
        {12, 7, 0},
        {1536, 0, 0},
        // Whole breves above the first are handed back to be placed.
        {3072, 0, 1536},
        {2304, 1, 1536},
    };
    for (const Case& c : cases) {
        nChord chord;
        // Starts with another value and a tuplet code, so the comparison fails if any old bits
        // survive.
        chord.rhythm = 0x55;
        EXPECT_EQ(chord.SetTicks(c.ticks), c.rest) << c.ticks;
        EXPECT_EQ(chord.rhythm, c.rhythm) << c.ticks;
    }
    // Zero ticks has no rhythm to write, so the old one must stay.
    nChord unchanged;
    unchanged.rhythm = 0x23;
    EXPECT_EQ(unchanged.SetTicks(0), 0);
    EXPECT_EQ(unchanged.rhythm, 0x23);
}

// Leaves out empty slots, bars and metre changes. A bare bar in particular keeps a tick count in
// its rhythm field, which is no note value.
int TotalTicks(const nChordArray& v)
{
    int t = 0;
    for (const nChord* c : v.items())
        if (c && c->IsOrdinary()) t += c->DurationTicks();
    return t;
}

TEST(PlaceTicks, PlacesEveryBreveOfLongCounts)
{
    for (int ticks : {192, 1536, 2304, 3072, 3264, 1536 + 200}) {
        nChordArray v;
        v.Add(new nChord);
        const int rest = v.PlaceTicks(ticks, 0);
        EXPECT_EQ(TotalTicks(v) + rest, ticks) << ticks;
        // Twelve ticks is the shortest plain value, a sixty-fourth, so anything from 12 up could
        // still have been placed.
        EXPECT_LT(rest, 12) << ticks;
    }
}

TEST(PlaceTicks, AChordLongerThanABreveStartsOnTimeAndRestsFollowIt)
{
    // The chord at the index is the one whose length is written: it stays
    // where it stands and carries the first breve, so its notes start on
    // time; what is left of the count follows it as rests.
    struct Case {
        int ticks;
        std::vector<int> after; // durations of the rests after the chord
    } cases[] = {
        {1536, {}},
        {2304, {768}},
        {3072, {1536}},
        {3264, {1536, 192}},
        {1536 + 200, {192}}, // 8 ticks handed back
        {4608 + 288, {1536, 1536, 288}},
    };
    for (const Case& c : cases) {
        nChordArray v;
        v.Add(MakeChord(3, {60}));
        v.Add(MakeChord(3, {64}));
        v.Add(MakeChord(3, {67}));
        const int rest = v.PlaceTicks(c.ticks, 1);
        // The three chords stay and only the rests are new, so the neighbours 60 and 67 must end
        // up as the first and last slot.
        ASSERT_EQ(v.GetSize(), static_cast<int>(c.after.size()) + 3) << c.ticks;
        EXPECT_EQ(v[0]->notes[0]->pitch, 60) << c.ticks;
        ASSERT_FALSE(v[1]->notes.IsEmpty()) << c.ticks;
        EXPECT_EQ(v[1]->notes[0]->pitch, 64) << c.ticks;
        // This differs from SetTicks, which for 2304 would leave the chord with 768 and hand the
        // breve back.
        EXPECT_EQ(v[1]->DurationTicks(), 1536) << c.ticks;
        int total = 1536;
        for (size_t k = 0; k < c.after.size(); ++k) {
            const nChord* r = v[static_cast<int>(k) + 2];
            EXPECT_TRUE(r->IsRest()) << c.ticks << " slot " << k + 2;
            EXPECT_EQ(r->DurationTicks(), c.after[k]) << c.ticks << " slot " << k + 2;
            total += r->DurationTicks();
        }
        EXPECT_EQ(total + rest, c.ticks);
        EXPECT_EQ(v[v.GetSize() - 1]->notes[0]->pitch, 67) << c.ticks;
    }
}

// The caller owns the returned voice, and the voice owns the slots passed in.
nChordArray* Voice(std::initializer_list<nChord*> slots)
{
    auto* v = new nChordArray;
    for (nChord* c : slots) v->Add(c);
    return v;
}

TEST(TimingPass, PositionsBarOffsetsAndTotals)
{
    std::unique_ptr<nChordArray> v(
        Voice({MakeChord(3, {60}), MakeChord(2, {62}), MakeChord(3, {64}), MakeBar(), MakeChord(1, {65}), MakeBar()}));
    v->RebuildTiming(4, 4);
    // A bar line takes no time, so slot 3 and the chord after it share position 768.
    const int expected[] = {0, 192, 576, 768, 768, 1536};
    ASSERT_EQ(v->GetSize(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(v->GetAt(i)->position, expected[i]) << i;
    // The first bar holds 192 + 384 + 192 = 768 ticks, exactly full, so its bar line records 0.
    EXPECT_EQ(v->GetAt(3)->tickOffset, 0);
    EXPECT_EQ(v->totalTicks, 1536);
    EXPECT_EQ(v->minTicks, 192);
    EXPECT_EQ(v->maxTicks, 768);

    v->FitTicks(4, 4);
    EXPECT_EQ(v->GetAt(4)->startTick, 768);
    EXPECT_EQ(v->GetAt(4)->barIndex, 1);
    EXPECT_EQ(v->GetAt(3)->startTick, 768);
}

TEST(TimingPass, IncompleteBarKeepsItsOffset)
{
    std::unique_ptr<nChordArray> v(Voice({MakeChord(3, {60}), MakeChord(3, {60}), MakeBar(), MakeChord(3)}));
    v->RebuildTiming(3, 4);
    // The offset is what the bar holds, two quarters or 384, and not the 192 missing from the 576
    // of a 3/4 bar.
    EXPECT_EQ(v->GetAt(2)->tickOffset, 384);
}

TEST(TimingPass, OverflowingBarGetsABareBarLineAndLosesItNextTime)
{
    std::unique_ptr<nChordArray> v(Voice({MakeChord(2, {60}), MakeChord(2 | 0x08, {62}), MakeChord(3, {64})}));
    v->RebuildTiming(2, 4); // bars of 384
    // 384 | 576 -> a bare bar before the second chord, one before the third
    // carrying the 192 ticks that ran over.
    ASSERT_EQ(v->GetSize(), 5);
    EXPECT_EQ(v->GetAt(1)->flags, nChord::kBareBar);
    // The first bar was exactly full, so nothing ran over. The second holds 576 against 384, which
    // gives the 192 below.
    EXPECT_EQ(v->GetAt(1)->rhythm, 0);
    EXPECT_EQ(v->GetAt(3)->flags, nChord::kBareBar);
    EXPECT_EQ(v->GetAt(3)->rhythm, 192);
    EXPECT_EQ(v->GetAt(3)->position, 960);

    // Under 4/4 the old bare bar lines go and one new one marks the overflow.
    v->RebuildTiming(4, 4);
    // The first two chords make 960 ticks, past the 768 of a 4/4 bar, so a single bare bar goes
    // before the third: three chords and one bar line.
    int bare = 0;
    for (const nChord* c : v->items()) bare += c->IsBareBar();
    EXPECT_EQ(bare, 1);
    EXPECT_EQ(v->GetSize(), 4);
}

TEST(TimingPass, FlagGroupsFollowTheMetre)
{
    struct Case {
        int num, den;
        int groupLength;
    } cases[] = {{6, 8, 288}, {2, 2, 384}, {4, 4, 192}};
    for (const Case& c : cases) {
        std::unique_ptr<nChordArray> v(new nChordArray);
        for (int i = 0; i < 12; ++i) v->Add(MakeChord(4, {60})); // eighths
        v->RebuildTiming(c.num, c.den);
        // The chord that ends a group has bit 3 of its flags.
        int lastEnd = 0;
        for (const nChord* ch : v->items()) {
            if (!ch->IsOrdinary()) continue;
            if (ch->flags & 0x08) {
                const int end = ch->position + ch->DurationTicks();
                // The distance may span several groups, so only its remainder is checked. The
                // twelve eighths last 1152 ticks, a multiple of all three group lengths.
                EXPECT_EQ((end - lastEnd) % c.groupLength, 0) << c.num << "/" << c.den;
                lastEnd = end;
            }
        }
        // Without this the test would pass when no chord is marked at all.
        EXPECT_GT(lastEnd, 0);
        EXPECT_EQ(lastEnd % c.groupLength, 0);
    }
}

TEST(TimingPass, TupletGroupsMarkTheirFirstChord)
{
    std::unique_ptr<nChordArray> v(new nChordArray);
    for (int i = 0; i < 6; ++i) v->Add(MakeChord(4 | 0x10, {60})); // triplet eighths
    v->RebuildTiming(4, 4);
    // The input leaves bit 0x1000 clear; the pass itself has to find where each group of three
    // begins.
    for (int i = 0; i < 6; ++i) EXPECT_EQ((v->GetAt(i)->rhythm & 0x1000) != 0, i % 3 == 0) << i;
    EXPECT_EQ(v->totalTicks, 384);
}

TEST(TimingPass, RepeatBarRecordsItsLength)
{
    nChord* repeat = MakeBar(1 | 12 | (36 << 4));
    repeat->events.Add(new CMetaEvent(36, CString(), 0, 2, 0));
    std::unique_ptr<nChordArray> v(Voice({MakeChord(1, {60}), repeat}));
    v->RebuildTiming(3, 4);
    // The count in value2 is multiplied by the 576 ticks of a 3/4 bar, although the chord before
    // the repeat lasts 768.
    EXPECT_EQ(repeat->events[0]->value1, 2 * 576);
    // The metre is packed into one number, denominator times 16 plus numerator.
    EXPECT_EQ(repeat->events[0]->value3, 4 * 16 + 3);
}

TEST(TimingPass, MetreChangeTakesItsEventAndLostEventsFallBackToTheDefault)
{
    auto metreChange = [](bool withEvent, int n, int d) {
        auto* c = new nChord;
        c->flags = 18;
        if (withEvent) c->events.Add(new CMetaEvent(1, CString("true"), 1, n, d));
        return c;
    };
    // 2 quarters, change to 2/4, 3 quarters: one automatic bar line after two.
    std::unique_ptr<nChordArray> v(Voice({MakeChord(3, {60}), MakeChord(3, {60}), metreChange(true, 2, 4),
                                          MakeChord(3, {60}), MakeChord(3, {60}), MakeChord(3, {60})}));
    v->RebuildTiming(4, 4);
    ASSERT_NE(v->metreEvent, nullptr);
    EXPECT_EQ(v->metreEvent->value2, 2);
    EXPECT_EQ(v->GetSize(), 7);
    // The change starts a new bar: the two quarters before it do not count, so the bare bar comes
    // after two quarters of 2/4, at slot 5.
    EXPECT_TRUE(v->GetAt(5)->IsBareBar());

    // Without its event the pass goes on under the default metre.
    std::unique_ptr<nChordArray> w(Voice({MakeChord(3, {60}), metreChange(false, 0, 0), MakeChord(3, {60}),
                                          MakeChord(3, {60}), MakeChord(3, {60}), MakeChord(3, {60})}));
    w->RebuildTiming(3, 4);
    // With no event to point at, the pass must leave the pointer null.
    EXPECT_EQ(w->metreEvent, nullptr);
    EXPECT_EQ(w->totalTicks, 5 * 192);
    EXPECT_EQ(w->GetAt(w->GetSize() - 1)->position, 4 * 192);
    int bare = 0;
    for (const nChord* c : w->items()) bare += c->IsBareBar();
    EXPECT_EQ(bare, 1);
}

TEST(TimingPass, InsaneMetresTimeWithoutFailing)
{
    // Each pair is used both as the event and as the default, so neither can rescue the other. All
    // of them must be timed as 4/4, with bars of 768 ticks.
    for (auto [n, d] : std::initializer_list<std::pair<int, int>>{{0, 0}, {3, 0}, {0, 4}, {4, 1024}, {-2, -8}}) {
        nChord* change = new nChord;
        change->flags = 18;
        change->events.Add(new CMetaEvent(1, CString(), 1, n, d));
        std::unique_ptr<nChordArray> v(Voice({change, MakeChord(3, {60}), MakeChord(3), MakeBar()}));
        v->RebuildTiming(n, d);
        v->FitTicks(n, d);
        EXPECT_EQ(v->totalTicks, 384) << n << "/" << d;
        EXPECT_EQ(nChordArray::BarLength(n, d), 768);
    }
}

TEST(TimingPass, SkippedChordsTakeThePositionOnly)
{
    nChord* silent = MakeChord(3, {60}, 0x0F00);
    std::unique_ptr<nChordArray> v(Voice({MakeChord(3, {60}), silent, MakeChord(3, {60})}));
    v->RebuildTiming(4, 4);
    EXPECT_EQ(silent->position, 192);
    // The silent chord is given a position but does not advance the clock, so the next chord
    // starts on the same tick and the total counts two quarters.
    EXPECT_EQ(v->GetAt(2)->position, 192);
    EXPECT_EQ(v->totalTicks, 384);
}

TEST(RhythmEdits, ShiftRhythmKeepsDotAndTupletAndNeverTouchesTheLastSlot)
{
    std::unique_ptr<nChordArray> v(
        Voice({MakeChord(3 | 0x08 | 0x10 | 0x1000, {60}), MakeChord(7, {60}), MakeChord(3, {60})}));
    v->ShiftRhythm(0, 3, true);
    // Going one value shorter also drops the first-of-group bit 0x1000, while the dot and tuplet
    // code stay.
    EXPECT_EQ(v->GetAt(0)->rhythm, 4 | 0x08 | 0x10);
    // Code 7 is the shortest value and stays put. The shift back below then makes it 6, so the two
    // shifts do not cancel for a chord at the limit.
    EXPECT_EQ(v->GetAt(1)->rhythm, 7);
    EXPECT_EQ(v->GetAt(2)->rhythm, 3);
    v->ShiftRhythm(0, 3, false);
    EXPECT_EQ(v->GetAt(0)->rhythm, 3 | 0x08 | 0x10);
    EXPECT_EQ(v->GetAt(1)->rhythm, 6);
}

TEST(RhythmEdits, SetTupletMergesFollowingRestsThenSetsTheRange)
{
    std::unique_ptr<nChordArray> v(Voice({MakeChord(4, {60}), MakeChord(4), MakeChord(4), MakeChord(3, {60})}));
    v->SetTupletInRange(0, 1, 3, 1);
    // Value 3 with tuplet code 1: the eighth and its rest make a quarter, which then becomes a
    // triplet quarter of 128 ticks.
    EXPECT_EQ(v->GetAt(0)->rhythm, 0x13);
    // The merged slot is emptied and not removed, so later indexes do not move.
    EXPECT_EQ(v->GetAt(1), nullptr); // the rest within a quarter was merged
    EXPECT_NE(v->GetAt(2), nullptr);
}

TEST(RhythmEdits, DottedPairsAlternate)
{
    std::unique_ptr<nChordArray> v(
        Voice({MakeChord(4, {60}), MakeChord(4, {62}), MakeChord(4, {64}), MakeChord(4, {65}), MakeChord(3)}));
    // Each pair keeps its length: two eighths of 96 become 144 + 48, still 192.
    v->ApplyDottedPairs(0, 4);
    EXPECT_EQ(v->GetAt(0)->rhythm, 4 | 0x08);
    EXPECT_EQ(v->GetAt(1)->rhythm, 5);
    EXPECT_EQ(v->GetAt(2)->rhythm, 4 | 0x08);
    EXPECT_EQ(v->GetAt(3)->rhythm, 5);
}

TEST(RhythmEdits, SplitRestsKeepsTheirLength)
{
    std::unique_ptr<nChordArray> v(Voice({MakeChord(1), MakeChord(2 | 0x08), MakeChord(0), MakeChord(4, {60})}));
    // The rests are 768, 576 and 1536 ticks and the eighth is 96, 2976 in all. Splitting must
    // reach this sum with undotted quarters or shorter.
    const int before = TotalTicks(*v);
    v->SplitRests();
    EXPECT_EQ(TotalTicks(*v), before);
    for (const nChord* c : v->items())
        if (c->IsRest()) {
            EXPECT_GE(c->ValueCode(), 3);
            EXPECT_FALSE(c->rhythm & 0x08);
        }
}

TEST(RhythmEdits, AppendRestsUsesTheDivisor)
{
    // The second argument divides a whole note: 4 gives quarters, value 3, and 8 gives eighths,
    // value 4.
    nChordArray v;
    v.AppendRests(2, 4);
    v.AppendRests(1, 8);
    ASSERT_EQ(v.GetSize(), 3);
    EXPECT_EQ(v[0]->rhythm, 3);
    EXPECT_EQ(v[2]->rhythm, 4);
    EXPECT_TRUE(v[0]->IsRest());
}

} // namespace

namespace {

TEST(TimingPass, DeletingTheMetreChangeForgetsItsEvent)
{
    nChordArray v;
    v.Add(MakeChord(3, {60}));
    auto* change = new nChord;
    change->flags = 18;
    change->events.Add(new CMetaEvent(1, CString("true"), 1, 2, 4));
    v.Add(change);
    v.Add(MakeChord(3, {60}));
    v.RebuildTiming(4, 4);
    // The voice points at the event inside the slot and holds no copy, so removing the slot must
    // also clear the pointer or the next timing pass would read a deleted event.
    ASSERT_EQ(v.metreEvent, change->events[0]);
    v.DeleteChords(1, 1, true);
    EXPECT_EQ(v.metreEvent, nullptr);
    v.RebuildTiming(3, 4);
    EXPECT_EQ(v.totalTicks, 384);

    // ApplyPattern needs some key spelling, but only the metre event is checked afterwards, so the
    // pitch can serve as its own step.
    struct NoKey : nKeySpelling {
        int PitchToStep(int p) const override { return p; }
        int AlterationForDegree(int) const override { return 0; }
    } key;
    nChordArray seq;
    seq.Add(MakeChord(3, {60}));
    auto* change2 = new nChord;
    change2->flags = 18;
    change2->events.Add(new CMetaEvent(1, CString("true"), 1, 2, 4));
    seq.Add(change2);
    seq.RebuildTiming(4, 4);
    ASSERT_NE(seq.metreEvent, nullptr);
    nChordArray::ApplyPattern(seq, {{7, 1}}, key); // cuts the metre change
    // Cutting slots through a pattern is a second way to lose the event, and it needs the same
    // clearing as DeleteChords.
    EXPECT_EQ(seq.metreEvent, nullptr);
}

} // namespace
