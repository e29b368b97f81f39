// Voice lists: access, editing, splitting and merging, lining up, lyrics,
// range markers and bar lines.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

namespace {

TEST(Voice, GetChordAtGrowsWithEmptySlots)
{
    nChordArray v;
    nChord* c = v.GetChordAt(5);
    // Index 5 needs six slots. Only the requested one gets a chord; the five before it stay null,
    // which is why code that walks a voice has to test each slot before using it.
    ASSERT_EQ(v.GetSize(), 6);
    EXPECT_EQ(v[5], c);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(v[i], nullptr);
    EXPECT_THROW(v.GetChordAt(-1), CInvalidArgException);
}

TEST(Voice, RemoveAllSparesTheBreakChordOnly)
{
    // This chord lives on the stack, so a RemoveAll that deleted it would free memory that never
    // came from new.
    nSharedChord continuation;
    continuation.flags = nChord::kContinuationBar;
    auto* space = new nChord; // a class-24 slot is the voice's own
    space->flags = 2 | (24 << 4);
    nChordArray v;
    v.Add(MakeChord(3, {60}));
    v.Add(&continuation);
    v.Add(space);
    v.RemoveAll();
    EXPECT_TRUE(v.IsEmpty());
    EXPECT_EQ(continuation.flags, nChord::kContinuationBar); // still alive
}

TEST(Voice, CopyRangeStopsAtTheSourceEnd)
{
    nChordArray src, dst;
    for (int p : {60, 62, 64}) src.Add(MakeChord(3, {p}));
    src.Add(nullptr);
    // Index 4 is one past the last slot, so nothing can be copied and the call reports 0. The next
    // call asks for ten slots from index 1 and is cut to the three that exist.
    EXPECT_EQ(dst.CopyRange(src, 4, 1), 0);
    EXPECT_EQ(dst.CopyRange(src, 1, 10), 1);
    ASSERT_EQ(dst.GetSize(), 3);
    EXPECT_EQ(dst[0]->notes[0]->pitch, 62);
    EXPECT_NE(dst[0], src[1]);
    // A null slot is copied as a null slot, so the positions of the range are kept.
    EXPECT_EQ(dst[2], nullptr);
}

TEST(Voice, CopiesOfABreakChordBelongToTheCopyAndTheBreakToNoList)
{
    // A linear voice refers to its section's break chord; copying a range of
    // it twice gives ordinary copies that the target deletes (the first
    // copy used to be left behind), and no list ever deletes the break.
    nSharedChord sectionBreak;
    sectionBreak.flags = nChord::kContinuationBar;
    nChordArray src;
    src.Add(MakeChord(3, {60}));
    src.Add(&sectionBreak);
    src.Add(MakeChord(3, {62}));
    {
        // The inner block ends the life of the target while the source and the break still exist,
        // so the checks after it see what the target's cleanup left behind.
        nChordArray dst;
        ASSERT_EQ(dst.CopyRange(src, 0, 3), 1);
        ASSERT_EQ(dst.CopyRange(src, 0, 3), 1);
        // The second copy replaces the first instead of adding to it, otherwise the size would be
        // 6.
        ASSERT_EQ(dst.GetSize(), 3);
        EXPECT_TRUE(dst[1]->IsContinuationBar());
        // The copy takes over the continuation flag but is a separate, unshared object, so the
        // target may delete it like its other chords.
        EXPECT_NE(dst[1], &sectionBreak);
        EXPECT_FALSE(dst[1]->IsSharedChord());
        dst.DeleteTickRange(dst[0]->startTick, dst[2]->startTick);
    }
    src.RemoveAll(); // deletes the two chords, leaves the break
    EXPECT_TRUE(src.IsEmpty());
    EXPECT_TRUE(sectionBreak.IsSharedChord());
    EXPECT_EQ(sectionBreak.flags, nChord::kContinuationBar);
}

TEST(Voice, BarStylesAndRepeatCounts)
{
    // Indexed by bar style. The low four bits are 1 for styles 0 to 10 and the style sits in the
    // bits above, as in 0x81 for style 1. Style 11 still gets a slot, but its flags are 0.
    const int flags[] = {17, 129, 145, 161, 49, 193, 209, 33, 225, 241, 177, 0};
    nChordArray v;
    for (int style = 0; style <= 11; ++style) v.AppendBarLine(style);
    for (int style = 0; style <= 11; ++style) EXPECT_EQ(v[style]->flags, flags[style]) << style;

    nChordArray r;
    r.Add(MakeBar(0x24D));
    r.Add(MakeChord(3, {60}));
    r.Add(MakeBar(0x24D));
    EXPECT_EQ(r.CountRepeatBars(), 1); // the last slot is never counted
    EXPECT_EQ(r.CountEventColumns(), 2);
}

TEST(Voice, InsertBreaksLeavesShortVoicesAndTheLastTenSlotsAlone)
{
    // One stack object is put into the voice at several places, so the list must not be left to
    // delete it; see the loop at the end of the test.
    nChord brk;
    brk.flags = nChord::kContinuationBar;
    nChordArray shortVoice;
    for (int i = 0; i < 11; ++i) shortVoice.Add(i % 2 ? MakeBar() : MakeChord(3, {60}));
    // Eleven slots are too few for a break. The result is still 1, because the call counts the
    // resulting sections and not the inserted breaks.
    EXPECT_EQ(shortVoice.InsertBreaks(1, &brk), 1);
    EXPECT_EQ(shortVoice.GetSize(), 11);

    nChordArray v;
    v.SetOwning(true);
    for (int i = 0; i < 40; ++i) v.Add(i % 2 ? MakeBar() : MakeChord(3, {60}));
    const int n = v.InsertBreaks(4, &brk);
    int breaks = 0;
    for (int i = 0; i < v.GetSize(); ++i)
        if (v[i] == &brk) {
            ++breaks;
            EXPECT_LT(i, v.GetSize() - 10);
            ASSERT_LT(i + 1, v.GetSize());
            // A break stands directly in front of a bar line, so a section ends after the last
            // chord of a bar and the bar line follows the break.
            EXPECT_TRUE(v[i + 1]->IsBarLine());
        }
    EXPECT_EQ(n, breaks + 1);
    // Without this check the loop above would also pass if no break had been inserted at all.
    EXPECT_GT(breaks, 0);
    // The owning voice would delete the stack object when it is destroyed, so every reference is
    // detached first. Walking backwards keeps the lower indexes valid while slots are taken out.
    for (int i = v.GetSize() - 1; i >= 0; --i)
        if (v[i] == &brk) v.Detach(i);
}

TEST(Voice, KeyChangesApplyInOrderAndSlotsWithoutTheirEventAreSkipped)
{
    struct Recorder : nKeyChangeTarget {
        std::vector<int> seen;
        void ApplyKeyChange(int count, bool flats, int clef) override
        {
            // Packs the three arguments into one number so that a call can be compared at a
            // glance: 302 is three accidentals, no flats, clef 2, and 211 is two flats with clef
            // 1.
            seen.push_back(count * 100 + (flats ? 10 : 0) + clef);
        }
    } key;
    nChordArray v;
    nChord* bar = MakeBar(1 | 8);
    // The last argument holds the count in its low bits; 0x10 set gives flats as false, and the
    // event further down without that bit gives true. The argument before it is the clef.
    bar->events.Add(new CMetaEvent(9, CString(), 0, 2, 3 | 0x10));
    v.Add(bar);
    v.Add(MakeBar(1 | 8)); // lost its event
    nChord* special = new nChord;
    special->flags = 2 | 0x90;
    v.Add(special); // lost its event too
    nChord* special2 = new nChord;
    special2->flags = 2 | 0x90;
    special2->events.Add(new CMetaEvent(9, CString(), 0, 1, 2));
    v.Add(special2);
    v.ScanKeyChanges(key);
    // Four slots give two calls, in slot order. The bar line and the special slot without an event
    // add nothing and do not stop the scan.
    EXPECT_EQ(key.seen, (std::vector<int>{302, 211}));
}

TEST(Voice, TickRangesCopyAndDelete)
{
    nChordArray v;
    for (int i = 0; i < 4; ++i) v.Add(MakeChord(3, {60 + i}));
    // Gives the four quarter chords the start ticks 0, 192, 384 and 576, which the range calls
    // below use as bounds.
    v.FitTicks(4, 4);
    nChordArray out;
    EXPECT_EQ(v.CopyTickRange(out, 384, 192), 0);
    // Both bounds must be start ticks of slots. No slot starts at 500, so the call fails instead
    // of rounding to a neighbour; the call before fails because its bounds are reversed.
    EXPECT_EQ(v.CopyTickRange(out, 192, 500), 0);
    ASSERT_EQ(v.CopyTickRange(out, 192, 384), 1);
    // Both ends are included: the chords at 192 and 384 are copied, not just the first.
    EXPECT_EQ(out.GetSize(), 2);
    EXPECT_EQ(v.DeleteTickRange(192, 384), 1);
    ASSERT_EQ(v.GetSize(), 2);
    EXPECT_EQ(v[1]->notes[0]->pitch, 63);
}

TEST(Voice, MoveBarsAndMoveUntilContinuation)
{
    nChord* cont = MakeBar(nChord::kContinuationBar);
    nChordArray v;
    v.Add(MakeChord(3, {60}));
    v.Add(MakeBar());
    v.Add(MakeChord(3, {62}));
    v.Add(cont);
    v.Add(MakeChord(3, {64}));
    nChordArray dst;
    // The three slots before the continuation bar are moved and counted. The bar itself leaves the
    // voice too, without being deleted, so the test has to delete it.
    EXPECT_EQ(v.MoveUntilContinuation(dst), 3);
    EXPECT_EQ(v.GetSize(), 1);
    delete cont;

    nChordArray w, bars;
    for (int i = 0; i < 3; ++i) {
        w.Add(MakeChord(3, {60}));
        w.Add(MakeBar());
    }
    // A bar is the content up to and including its bar line, so two bars of one chord each make
    // four slots and the third bar stays behind.
    EXPECT_EQ(w.MoveBars(2, bars), 4);
    EXPECT_EQ(bars.GetSize(), 4);
    EXPECT_EQ(w.GetSize(), 2);
}

// --- splitting and merging ---------------------------------------------------------

std::multimap<int, int> NotesByStart(nChordArray& v)
{
    // Start ticks are recomputed here, so the map can be taken after slots were split or merged.
    // The voice passed in is therefore changed, though only in its timing.
    v.FitTicks(4, 4);
    // A multimap, because the notes of one chord share a start tick and a plain map would keep
    // just one of them.
    std::multimap<int, int> m;
    for (const nChord* c : v.items())
        if (c && c->IsOrdinary())
            for (const nNotes* n : c->notes.items()) m.emplace(c->startTick, n->pitch);
    return m;
}

nChord* TwoVoiceChord(int rhythm, int upper, int lower)
{
    nChord* c = MakeChord(rhythm, {upper, lower});
    // The note on course 1 is the lower one. The low two bits of options say by how many value
    // codes the second-voice note is longer than its chord, so 2 on a chord of code 3 means code
    // 1.
    c->notes.FindByCourse(1).first->options = nNotes::kSecondVoice | 2;
    return c;
}

TEST(SplitAndMerge, SplittingThenMergingKeepsEveryNote)
{
    nChordArray v;
    v.Add(TwoVoiceChord(3, 67, 48));
    v.Add(MakeChord(4, {69}));
    v.Add(MakeChord(4, {71}));
    v.Add(TwoVoiceChord(3, 72, 43));
    v.Add(MakeChord(3, {74}));
    v.Add(MakeBar());
    v.Add(TwoVoiceChord(2, 76, 52));
    v.Add(MakeChord(3, {0}));
    v.Add(MakeBar());
    // The rest chord above carries a dummy note removed here: a real rest.
    v[7]->notes.RemoveAll();
    // Taken once the dummy note is gone, so it holds the nine real notes: 67 and 48 at tick 0, 69
    // at 192, and so on.
    const auto before = NotesByStart(v);

    nChordArray first, second;
    EXPECT_EQ(v.SplitIntoVoices(first, second, 4, 4), 1);
    int secondNotes = 0;
    for (const nChord* c : second.items())
        if (c) {
            secondNotes += c->notes.GetSize();
            // In a voice of its own the note needs no value difference any more, so the low two
            // bits are expected to be cleared.
            for (const nNotes* n : c->notes.items()) EXPECT_EQ(n->options & 3, 0);
        }
    EXPECT_EQ(secondNotes, 3);
    for (const nChord* c : first.items())
        if (c)
            for (const nNotes* n : c->notes.items()) EXPECT_FALSE(n->options & nNotes::kSecondVoice);

    // The call goes from the source to its argument: the notes of second end up in first.
    second.MergeIntoVoice(first, 4, 4);
    std::multimap<int, int> after = NotesByStart(first);
    std::multiset<int> pitchesBefore, pitchesAfter;
    for (auto& [t, p] : before) pitchesBefore.insert(p);
    for (auto& [t, p] : after) pitchesAfter.insert(p);
    // Pitches are compared apart from start ticks, so a failure shows whether a note was lost or
    // only moved to another tick.
    EXPECT_EQ(pitchesAfter, pitchesBefore);
    EXPECT_EQ(after, before);
}

TEST(SplitAndMerge, CopiesLeftWithoutNotesAreMarked)
{
    nChordArray v, first, second;
    nChord* low = MakeChord(3, {48});
    low->notes[0]->options = nNotes::kSecondVoice;
    v.Add(low);
    v.Add(MakeBar()); // keeps the rests from merging
    v.Add(MakeChord(3, {67}));
    v.SplitIntoVoices(first, second, 4, 4);
    ASSERT_EQ(first.GetSize(), 3);
    ASSERT_EQ(second.GetSize(), 3);
    EXPECT_TRUE(first[0]->notes.IsEmpty());
    // The first voice marks a chord left without notes with 5, the second voice with -5, which
    // reads as 65531 in sixteen unsigned bits. The slot itself stays, so both voices keep three
    // slots.
    EXPECT_EQ(first[0]->extraFlags, 5);
    EXPECT_EQ(second[0]->notes[0]->pitch, 48);
    EXPECT_TRUE(second[2]->notes.IsEmpty());
    EXPECT_EQ(second[2]->extraFlags, 65531);
}

TEST(SplitAndMerge, MergeMarksTheSecondVoiceAndItsValueDifference)
{
    nChordArray dest, other;
    dest.Add(MakeChord(4, {67}));
    dest.Add(MakeChord(4, {69}));
    other.Add(MakeChord(3, {48}));
    other.MergeIntoVoice(dest, 4, 4);
    ASSERT_EQ(dest[0]->notes.GetSize(), 2);
    const nNotes* low = dest[0]->notes[1];
    EXPECT_EQ(low->pitch, 48);
    // The chord merged in has value code 3 and the receiving one 4, so the difference 4 - 3 = 1
    // goes into the low bits beside the second-voice mark.
    EXPECT_EQ(low->options, nNotes::kSecondVoice | 1);
    EXPECT_TRUE(other[0]->notes.IsEmpty());

    nChordArray into, empty;
    empty.Add(nullptr);
    // A voice with nothing but null slots has nothing to merge, which is reported as 0 and leaves
    // the target untouched.
    EXPECT_EQ(empty.MergeIntoVoice(into, 4, 4), 0);
    nChordArray some;
    some.Add(MakeChord(3, {50}));
    some.Add(nullptr);
    EXPECT_EQ(some.MergeIntoVoice(into, 4, 4), 1);
    // Into an empty target the chord moves over, the null slot is dropped, and the source ends up
    // empty.
    EXPECT_EQ(into.GetSize(), 1);
    EXPECT_TRUE(some.IsEmpty());
}

TEST(SplitAndMerge, MergingAChordThatStartsEarlierShortensTheChordBefore)
{
    nChordArray dest, other;
    dest.Add(MakeChord(2, {67})); // 0..384
    dest.Add(MakeChord(3, {69})); // 384
    other.Add(MakeChord(3, {55}));
    other.Add(MakeChord(3, {57})); // starts at 192, inside the half
    other.MergeIntoVoice(dest, 4, 4);
    dest.FitTicks(4, 4);
    ASSERT_EQ(dest.GetSize(), 3);
    // The half note covers 0 to 384, but the merged chord starts at 192. It is cut to 192 ticks so
    // that the new chord fits before the one at 384, which keeps its place.
    EXPECT_EQ(dest[0]->DurationTicks(), 192);
    EXPECT_EQ(dest[1]->startTick, 192);
    EXPECT_EQ(dest[1]->notes[0]->pitch, 57);
    EXPECT_EQ(dest[2]->startTick, 384);
}

// Slots written as text: c or r (chord with one note or rest), the value
// code, "." for a dot, "t" and a tuplet code; "|" a bar line, "_" an empty
// slot; "*" marks a chord whose notes are tied on (links 0x800).
void VoiceFromText(nChordArray& v, const std::string& text)
{
    std::istringstream in(text);
    for (std::string w; in >> w;) {
        if (w == "|" || w == "_") {
            v.Add(w == "|" ? MakeBar() : nullptr);
            continue;
        }
        // Bar lines and empty slots have been handled above, because a word of one character has
        // no digit to read here. Codes are single digits: "r3t1" becomes 3 | (1 << 4) = 0x13.
        int rhythm = w[1] - '0';
        if (w.find('.') != std::string::npos) rhythm |= nChord::kDot;
        if (const auto t = w.find('t'); t != std::string::npos) rhythm |= (w[t + 1] - '0') << 4;
        v.Add(w[0] == 'c' ? MakeChord(rhythm, {60}) : MakeChord(rhythm));
    }
}

// Writes the notation that VoiceFromText reads, plus the "*" for tied notes, which the reader
// ignores. Slots that are neither null nor bar lines are written as chords or rests.
std::string VoiceText(const nChordArray& v)
{
    std::string s;
    for (const nChord* c : v.items()) {
        if (!s.empty()) s += ' ';
        if (!c)
            s += '_';
        else if (c->IsBarLine())
            s += '|';
        else {
            s += c->notes.IsEmpty() ? 'r' : 'c';
            s += static_cast<char>('0' + c->ValueCode());
            if (c->rhythm & nChord::kDot) s += '.';
            if (c->TupletCode() != 0) s += "t" + std::to_string(c->TupletCode());
            if (!c->notes.IsEmpty() && c->notes[0]->links == 0x800) s += '*';
        }
    }
    return s;
}

TEST(SplitAndMerge, RestsAfterAChordJoinItBarByBar)
{
    // In the first row 192 + 96 + 96 + 192 = 576 ticks, a dotted half. The rests taken in leave
    // empty slots behind, so later slots keep their index.
    struct Case {
        const char* voice;
        const char* firstVoice;
    };
    // In the second row the chord and three rests fill 768 ticks, and a bar line is put before the
    // rest left over. In the last row an empty slot does not end the run, but the bar line does.
    const Case cases[] = {
        {"c3 r4 r4 r3 |", "c2. _ _ _ |"},
        // The run stops once the bar is full; the next rest stands alone.
        {"c3 r3 r3 r3 r3 |", "c1 _ _ _ | r3 |"},
        // A rest that would run past the bar is not taken.
        {"c3 r2 r2 |", "c2. _ r2 |"},
        {"c3 r3t1 |", "c3 r3t1 |"},
        // 336 ticks need a second chord.
        {"c3 r5 r4 |", "c3 r4. _ _ |"},
        // A chord inside a beam group whose merged length leaves the unit:
        // its tied copy comes after it, or before it when the group started
        // off the beat.
        {"c4 c4 r4 r4 |", "c4 c4 c3* _ _ |"},
        {"c4 c4 r4 |", "c4 c4 c4* _ |"},
        {"c4 r4 _ r4 | r3", "c3. _ _ _ | r3"},
    };
    for (const Case& k : cases) {
        nChordArray v, first, second;
        VoiceFromText(v, k.voice);
        // The notes carry no second-voice mark, so they all go to the first voice and only that
        // one is compared.
        v.SplitIntoVoices(first, second, 4, 4);
        EXPECT_EQ(VoiceText(first), k.firstVoice) << k.voice;
    }
}

// --- lining up -------------------------------------------------------------------------

TEST(Align, VoicesShareOneGridOfStartTicks)
{
    nChordArray a, b;
    // Voice a starts chords at 0, 192 and 384, voice b at 0 and 288. The common grid is 0, 192,
    // 288, 384, so both grow to four slots and hold null where they start nothing.
    for (int r : {3, 3, 3}) a.Add(MakeChord(r, {60}));
    b.Add(MakeChord(3 | 0x08, {48}));
    b.Add(MakeChord(2, {50}));
    a.RebuildTiming(4, 4);
    b.RebuildTiming(4, 4);
    // The voices are passed by address and declared before this array, so they outlive it.
    CVoicesArray voices;
    voices.Add(&a);
    voices.Add(&b);
    voices.AlignVoices();
    ASSERT_EQ(a.GetSize(), 4);
    ASSERT_EQ(b.GetSize(), 4);
    EXPECT_EQ(a[2], nullptr);
    EXPECT_EQ(a[3]->position, 384);
    EXPECT_EQ(b[1], nullptr);
    EXPECT_EQ(b[2]->position, 288);
    EXPECT_EQ(b[3], nullptr);
}

TEST(Align, BarLinesOfTheFirstVoiceStandInEveryVoiceAtTheSameSlot)
{
    nChordArray a, b;
    a.Add(MakeChord(3, {60}));
    a.Add(MakeChord(3, {62}));
    a.Add(MakeBar());
    a.Add(MakeChord(2, {64}));
    a.Add(MakeBar());
    b.Add(MakeChord(2, {48}));
    b.Add(MakeBar());
    // Voice b ends without a second bar line and in the middle of its bar. Lining up has to supply
    // the missing bar line at the slot where voice a has one.
    b.Add(MakeChord(3, {50}));
    a.RebuildTiming(2, 4);
    b.RebuildTiming(2, 4);
    CVoicesArray voices;
    voices.Add(&a);
    voices.Add(&b);
    voices.AlignVoices();
    // Equal sizes are a precondition of the loop, which uses one index for both voices.
    ASSERT_EQ(a.GetSize(), b.GetSize());
    for (int i = 0; i < a.GetSize(); ++i) {
        const bool barA = a[i] && a[i]->IsBarLine();
        const bool barB = b[i] && b[i]->IsBarLine();
        EXPECT_EQ(barA, barB) << i;
        if (a[i] && b[i] && a[i]->IsOrdinary() && b[i]->IsOrdinary()) EXPECT_EQ(a[i]->position, b[i]->position);
    }
    int bars = 0;
    for (const nChord* c : a.items()) bars += c && c->IsBarLine();
    // The first voice keeps its own two bar lines and gains none from the other voice.
    EXPECT_EQ(bars, 2);
}

// --- lyrics --------------------------------------------------------------------------------

CString LyricOf(const nChord* c)
{
    // A null chord and a chord without a lyric event both give "-", so a missing lyric differs
    // from one with an empty text.
    const CMetaEvent* e = c ? c->events.FindType(MetaType::Lyric) : nullptr;
    return e ? e->text : CString("-");
}

TEST(Lyrics, WordsKeepTheirLeadingDelimiter)
{
    nChordArray v;
    for (int i = 0; i < 4; ++i) v.Add(MakeChord(3, {60}));
    // The text splits into "la", " " and " li", so the second space makes a word of its own that
    // uses up a chord. The result is the index after the last chord used, here 3.
    EXPECT_EQ(v.EnterLyricWords(0, CString("la  li")), 3);
    EXPECT_EQ(LyricOf(v[0]), CString("la\r"));
    EXPECT_EQ(LyricOf(v[1]), CString(" \r"));
    EXPECT_EQ(LyricOf(v[2]), CString(" li\r"));
    EXPECT_EQ(LyricOf(v[3]), CString("-"));
}

TEST(Lyrics, AtMostTwoRestsAreSkipped)
{
    nChordArray v;
    v.Add(MakeChord(3));
    v.Add(MakeBar());
    v.Add(MakeChord(3));
    v.Add(MakeChord(3));
    v.Add(MakeChord(3, {60}));
    // The rests at 0 and 2 are skipped and the bar line between them does not count. The third
    // rest, at 3, takes the word although a chord with a note follows.
    EXPECT_EQ(v.EnterLyricWords(0, CString("do")), 4);
    EXPECT_EQ(LyricOf(v[3]), CString("do\r"));

    nChordArray w;
    w.Add(MakeChord(3));
    w.Add(MakeChord(3, {60}));
    EXPECT_EQ(w.EnterLyricWords(0, CString("re")), 2);
    EXPECT_EQ(LyricOf(w[1]), CString("re\r"));
}

TEST(Lyrics, LongWordsEmptyTextsAndShortVoices)
{
    nChordArray v;
    v.Add(MakeChord(3, {60}));
    v.Add(MakeChord(3, {60}));
    const CString longWord(u'x', 300);
    EXPECT_EQ(v.EnterLyricWords(0, longWord), 1);
    // The 300 characters are kept whole, and the closing '\r' makes 301.
    EXPECT_EQ(LyricOf(v[0]).GetLength(), 301);
    EXPECT_EQ(v.EnterLyricWords(1, CString("")), 1);
    // Text of nothing but spaces places no word and returns the start index unchanged, just like
    // an empty text.
    EXPECT_EQ(v.EnterLyricWords(1, CString("    ")), 1);
    EXPECT_EQ(LyricOf(v[1]), CString("-"));
    // The voice runs out: words placed so far stay.
    EXPECT_EQ(v.EnterLyricWords(1, CString("a b c")), -1);
    EXPECT_EQ(LyricOf(v[1]), CString("a\r"));
    // A chord that already has a lyric gets the word appended.
    v.EnterLyricWords(0, CString("y"));
    // The long word is still in front, so only the last two characters are compared.
    EXPECT_EQ(LyricOf(v[0]).Right(2), CString("y\r"));
}

// --- range markers ------------------------------------------------------------------------

TEST(RangeMarkers, StartAndEndMarkersAndMissingEnds)
{
    // Builds a chord with a range marker, an event of type 48 whose flag is 0 for a start and 1
    // for an end.
    auto marked = [](int pitch, int endFlag) {
        nChord* c = MakeChord(3, {pitch});
        c->events.Add(new CMetaEvent(48, CString(), 0, endFlag, 0));
        return c;
    };
    nChordArray empty;
    EXPECT_EQ(empty.FindRangeMarkers(), std::make_pair(-1, 0));

    nChordArray v;
    v.Add(MakeChord(3, {60}));
    v.Add(marked(62, 0));
    v.Add(MakeChord(3, {64}));
    v.Add(marked(65, 0));
    v.Add(marked(67, 1));
    v.Add(MakeChord(3, {69}));
    v.FitTicks(4, 4);
    // Starts lie at 192 and 576 and the end at 768. The later start replaces the earlier one, so
    // the range is 576 to 768.
    EXPECT_EQ(v.FindRangeMarkers(), std::make_pair(576, 768));
    // The start that was replaced still has its event linked to the chord that carries it.
    EXPECT_EQ(v[1]->events[0]->linkedChord, v[1]);

    nChordArray open;
    open.Add(marked(60, 0));
    open.Add(MakeChord(3, {62}));
    open.Add(MakeBar());
    open.Add(nullptr);
    open.FitTicks(4, 4);
    // The range ends at the last non-empty slot, the bar line at 384.
    EXPECT_EQ(open.FindRangeMarkers(), std::make_pair(0, 384));

    nChordArray endOnly;
    endOnly.Add(MakeChord(3, {60}));
    endOnly.Add(marked(62, 1));
    endOnly.FitTicks(4, 4);
    // An end without a start is still reported, with -1 in place of the start.
    EXPECT_EQ(endOnly.FindRangeMarkers(), std::make_pair(-1, 192));
}

// --- bar lines ------------------------------------------------------------------------------

TEST(BarLines, NumberingSkipsUnnumberedBarsAndCountsRepeats)
{
    nChordArray v;
    v.Add(MakeChord(1, {60}));
    v.Add(MakeBar());
    v.Add(MakeChord(1, {60}));
    nChord* unnumbered = MakeBar();
    // This bit in the rhythm of a bar line keeps it out of the numbering, but it still gets a
    // record, as the size of 4 below shows.
    unnumbered->rhythm = 0x80;
    v.Add(unnumbered);
    v.Add(MakeChord(1, {60}));
    nChord* repeat = MakeBar(0x24D);
    repeat->events.Add(new CMetaEvent(36, CString(), 0, 3, 0));
    v.Add(repeat);
    v.Add(MakeChord(1, {60}));
    v.Add(MakeBar());
    v.RebuildTiming(4, 4);
    std::vector<nBarRecord> bars;
    v.NumberBars(0, bars);
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_EQ(v[1]->barIndex, 1);
    // The first bar line is 1 and the unnumbered one does not advance the count, so this one would
    // be 2. Its event adds the repeat count 3, and the next bar line goes on with 6.
    EXPECT_EQ(bars[2].number, 2 + 3);
    EXPECT_EQ(bars[3].number, 6);
    EXPECT_EQ(bars[3].position, 4 * 768);
    EXPECT_EQ(v.totalTicks, 4 * 768);
}

TEST(BarLines, ExpandBarCountChordNeedsItsEvent)
{
    nChordArray v;
    v.Add(MakeChord(3, {60}));
    nChord* count = MakeBar();
    count->events.Add(new CMetaEvent(36, CString(), 0, 0, 3 | (4 << 4)));
    v.Add(count);
    v.Add(MakeBar()); // no event: stays
    v.ExpandBarCountChord(2);
    // The bar line at index 2 carries no event to read a count from, so the call leaves the voice
    // as it was.
    EXPECT_EQ(v.GetSize(), 3);
    v.ExpandBarCountChord(1);
    // One slot gives way to three rests: 3 - 1 + 3 = 5. The bar line moves from index 2 to 4.
    ASSERT_EQ(v.GetSize(), 5);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(v[i]->IsRest());
        EXPECT_EQ(v[i]->rhythm, 3);
    }
}

TEST(BarLines, RemovePlainBarLinesKeepsKeyChangesAsSpecialEvents)
{
    nChordArray v;
    v.Add(MakeBar());
    nChord* key = MakeBar(1 | 8);
    v.Add(key);
    v.Add(MakeChord(3, {60}));
    v.RemovePlainBarLines();
    ASSERT_EQ(v.GetSize(), 2);
    EXPECT_EQ(v[0], key);
    // The same object stays in the list, but its flags change from 9 to 146, which is 2 | 0x90,
    // the form of the special slots in the key change test above.
    EXPECT_EQ(key->flags, 146);
}

TEST(BarLines, RetimeTurnsEmptyPlainBarsBare)
{
    nChordArray v;
    v.Add(MakeChord(1, {60}));
    v.Add(MakeBar());
    v.Add(MakeChord(3, {60}));
    nChord* marked = MakeBar();
    marked->events.Add(new CMetaEvent(5, CString("x"), 0, 0, 0));
    v.Add(marked);
    v.RetimeAndResetBarLines(4, 4);
    // The bar line without events turns bare, while the one holding an event stays a plain bar.
    EXPECT_TRUE(v[1]->IsBareBar());
    EXPECT_TRUE(v[3]->IsPlainBar());
}

// --- importer and part helpers -----------------------------------------------------------------

struct CMajor : nKeySpelling {
    int PitchToStep(int pitch) const override
    {
        // Maps each semitone to the scale degree at or below it, so 60 and 61 share a step. Pitch
        // 64 gives 5 * 7 + 2 = 37. Pitches must not be negative, or the index would be too.
        static constexpr int deg[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
        return pitch / 12 * 7 + deg[pitch % 12];
    }
    int AlterationForDegree(int) const override { return 0; }
};

TEST(Import, AppendImportedNoteBuildsChordsAndLyrics)
{
    CMajor key;
    nChordArray v;
    v.AppendImportedNote(0, 60, 0, CString("la"), key);
    v.AppendImportedNote(0, 64, 1, CString(), key);
    v.AppendImportedNote(288, 10, 2, CString(), key);  // closes the first chord, a low pitch
    v.AppendImportedNote(5000, 70, 0, CString(), key); // too long: ignored
    ASSERT_EQ(v.GetSize(), 2);
    // The length of a chord is known only when the next one arrives: the note at 288 fixes the
    // first chord at 288 ticks, a dotted quarter.
    EXPECT_EQ(v[0]->rhythm, 3 | 0x08);
    EXPECT_EQ(v[0]->notes.GetSize(), 2);
    EXPECT_EQ(LyricOf(v[0]), CString("la"));
    // Pitch 10 is raised by two octaves to 34. The stored lyric above has no closing '\r', unlike
    // those from EnterLyricWords.
    EXPECT_EQ(v[1]->notes[0]->pitch, 34);
}

TEST(Voices, MoveNoteToTheOtherVoiceNeedsAChordAtTheSamePosition)
{
    nChordArray a, b;
    a.Add(MakeChord(3, {67, 48}));
    b.Add(MakeChord(3));
    b[0]->extraFlags = 9;
    a.RebuildTiming(4, 4);
    b.RebuildTiming(4, 4);
    CVoicesArray voices;
    voices.Add(&a);
    voices.Add(&b);
    nNotes* low = a[0]->notes[1];
    EXPECT_EQ(voices.MoveNoteToOtherVoice(0, *a[0], *low), 1);
    EXPECT_EQ(a[0]->notes.GetSize(), 1);
    ASSERT_EQ(b[0]->notes.GetSize(), 1);
    EXPECT_EQ(b[0]->notes[0]->pitch, 48);
    // The receiving chord was a rest with extra flags; once it holds a note they are reset.
    EXPECT_EQ(b[0]->extraFlags, 0);
    // No chord of the other voice starts at 5, so the move back finds no partner and returns 0. An
    // index past the two voices throws instead.
    b[0]->position = 5;
    EXPECT_EQ(voices.MoveNoteToOtherVoice(1, *b[0], *b[0]->notes[0]), 0);
    EXPECT_THROW(voices.MoveNoteToOtherVoice(2, *b[0], *b[0]->notes[0]), CInvalidArgException);
}

TEST(Voices, OffbeatFingeringMarksNotesOffTheBeat)
{
    nChordArray v;
    for (int i = 0; i < 4; ++i) v.Add(MakeChord(4, {60 + i}));
    v.Add(MakeChord(4, {70, 72}));
    // Eighths start at 0, 96, 192 and 288, and a beat is 192 ticks, so the second and fourth get
    // finger 1 in the low four bits. The two-note chord at 384 is on the beat.
    v.ApplyOffbeatFingering(4, 4);
    EXPECT_EQ(v[0]->notes[0]->fingering & 15, 0);
    EXPECT_EQ(v[1]->notes[0]->fingering & 15, 1);
    EXPECT_EQ(v[2]->notes[0]->fingering & 15, 0);
    EXPECT_EQ(v[3]->notes[0]->fingering & 15, 1);
    EXPECT_EQ(v[4]->notes[0]->fingering, 0);
}

TEST(Voices, StaffOperationsReachChordsNotesAndEvents)
{
    nChordArray v;
    nChord* c = MakeChord(3, {60}, 0x80 | 0x30);
    c->notes[0]->fingering = 0x21;
    c->notes[0]->options = 0x8F;
    c->events.Add(new CMetaEvent(0, CString("la"), 0, 0, 0));
    c->events.Add(new CMetaEvent(48, CString(), 0, 1, 0));
    v.Add(c);
    v.ApplyStaffOperation(StaffOperation::kRemoveFingerings);
    EXPECT_EQ(c->notes[0]->fingering, 0);
    v.ApplyStaffOperation(StaffOperation::kRemoveVoicingCues);
    EXPECT_EQ(c->flags, 0x80 & ~0xF0);
    // 0x8F loses the bits 0x80 and 0x01 and keeps 0x0E, so only part of the options counts as a
    // voicing cue.
    EXPECT_EQ(c->notes[0]->options, 0x0E);
    v.ApplyStaffOperation(StaffOperation::kRemoveLyrics);
    EXPECT_EQ(c->events.GetSize(), 1);
    v.ApplyStaffOperation(StaffOperation::kClearRangeEndMarks);
    // Type 48 with flag 1 is the end marker of a range. It survived the removal of the lyrics and
    // goes only with this operation.
    EXPECT_TRUE(c->events.IsEmpty());
}

} // namespace

#include "model/chords/PedalEvents.h"

namespace {

TEST(Helpers, EditActionEventCancelledLeavesNoActionEvent)
{
    nChord c;
    SetMetaEventEditor([](CMetaEvent&, int) { return 0; });
    EXPECT_EQ(c.EditActionEvent(2, 0), 0);
    EXPECT_EQ(c.events.FindType(MetaType::ExtendedAction), nullptr);
    SetMetaEventEditor([](CMetaEvent&, int) { return 1; });
    EXPECT_EQ(c.EditActionEvent(2, 0), 1);
    // The editor is shared by the whole program, so it is reset here, or later tests would run
    // with this lambda.
    SetMetaEventEditor(nullptr);
    const CMetaEvent* e = c.events.FindType(MetaType::ExtendedAction);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->text, CString("2"));
    EXPECT_EQ(e->value1, 0x40200);
    EXPECT_EQ(e->value3, 4);
    // The event is found by the 4 in value3, not by the 2 passed to EditActionEvent.
    EXPECT_EQ(c.FindActionEvent(4), e);
    EXPECT_EQ(c.FindActionEvent(5), nullptr);
}

nChord* ChordOnCourses(std::initializer_list<int> courses, WORD links)
{
    auto* c = new nChord;
    c->rhythm = 3;
    // Pitch falls by 5 with each course, so course 4 gets 40. All notes of the chord receive the
    // same links.
    for (int course : courses) c->notes.SetNote(60 - course * 5, course, 30, true)->links = links;
    return c;
}

TEST(Helpers, MarkVoiceSplitMarksWhereTheVoiceCrossesTheLimit)
{
    nChordArray v;
    v.Add(ChordOnCourses({0, 1}, 0x01)); // above the limit of 3, as the start
    v.Add(ChordOnCourses({4, 5}, 0x01)); // below: marked
    v.Add(ChordOnCourses({2, 4}, 0x01)); // across it: keeps the side
    v.Add(MakeChord(3));                 // a rest
    v.Add(MakeBar(static_cast<WORD>(1 | 0x80 | (3 << 2))));
    v.Add(ChordOnCourses({1}, 0x800)); // above again: marked; a link without low byte stays
    v.Add(ChordOnCourses({0}, 0x81));
    v[0]->flags = 0x80; // an old mark is cleared
    v[3]->flags = 0x80;

    v.MarkVoiceSplit(3, 0);
    // The run starts above. The chord on 4 and 5 crosses and is marked; the one on 2 and 4 stays
    // below without a new mark; the chord on 1 crosses back. Bar lines keep their flags, where
    // 0x80 has another use.
    const WORD marks[] = {0, 0x80, 0, 0, static_cast<WORD>(1 | 0x80 | (3 << 2)), 0x80, 0};
    // While the voice is below, 0x80 is set in links whose low byte is not zero, so 0x01 becomes
    // 0x81. Back above, the last chord's 0x81 returns to 0x01.
    const WORD links[] = {0x01, 0x81, 0x81, 0, 0, 0x800, 0x01};
    for (int i = 0; i < v.GetSize(); ++i) {
        EXPECT_EQ(v[i]->flags & (v[i]->IsOrdinary() ? 0x80 : 0xFFFF), marks[i]) << i;
        if (!v[i]->notes.IsEmpty()) EXPECT_EQ(v[i]->notes[0]->links, links[i]) << i;
    }

    // Starting below the limit, the first chord already crosses it.
    v.MarkVoiceSplit(3, 1);
    // The marks of the first run do not carry over: each run works them out again from the given
    // starting side.
    EXPECT_EQ(v[0]->flags & 0x80, 0x80);
    EXPECT_EQ(v[0]->notes[0]->links, 0x01);
    EXPECT_EQ(v[1]->flags & 0x80, 0x80);
    EXPECT_EQ(v[1]->notes[0]->links, 0x81);
}

TEST(Helpers, FindNextNoteOnCourseSkipsOtherSlots)
{
    nChordArray v;
    v.Add(MakeChord(3, {60}));
    v.Add(MakeBar());
    v.Add(nullptr);
    v.Add(MakeChord(3, {70, 65}));
    int pos = 0;
    const nNotes* n = v.FindNextNoteOnCourse(pos, 1);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->pitch, 65);
    EXPECT_EQ(pos, 3);
    // The search begins after pos, so the note just found at 3 is not returned again. A caller can
    // therefore loop on the same variable until null.
    EXPECT_EQ(v.FindNextNoteOnCourse(pos, 1), nullptr);
}

TEST(Helpers, PedalEventsOutsideThePedalListAreRemovedOnce)
{
    CPedalArray pedals;
    ASSERT_EQ(pedals.GetSize(), 10);
    // Pedal 2 must not count as persistent, or its event would add nothing to the active list and
    // the size check below would fail.
    pedals.GetAt(2)->m_persistent = 0;
    CMetaEventArray events;
    events.AddPedalEvent(2);
    events.AddPedalEvent(12);
    events.AddPedalEvent(-1);
    std::vector<CPedal*> active;
    // Collecting the pedals in force changes nothing: the events naming no pedal engage nothing.
    CollectActivePedals(events, active, pedals);
    EXPECT_EQ(events.GetSize(), 3);
    EXPECT_EQ(active.size(), pedals.CollectPersistentPedals().size() + 1);
    // The list has ten pedals, so the events for 12 and -1 name none and are removed, while the
    // one for 2 stays.
    EXPECT_EQ(RemoveInvalidPedalEvents(events, pedals), 2);
    EXPECT_EQ(events.GetSize(), 1);
    CollectActivePedals(events, active, pedals);
    EXPECT_NE(std::find(active.begin(), active.end(), pedals.GetAt(2)), active.end());
    EXPECT_EQ(RemoveInvalidPedalEvents(events, pedals), 0);
}

} // namespace

namespace {

TEST(Align, EachVoiceKeepsItsOwnContinuationBar)
{
    nChordArray a, b;
    a.Add(MakeChord(3, {60}));
    a.Add(MakeChord(3, {62}));
    nChord* endA = MakeBar(nChord::kContinuationBar);
    // Both continuation bars stand at tick 384. Ordinary bar lines are shared out from the first
    // voice, but these must stay the very objects their own voice had.
    a.Add(endA);
    b.Add(MakeChord(2, {48}));
    nChord* endB = MakeBar(nChord::kContinuationBar);
    b.Add(endB);
    a.RebuildTiming(4, 4);
    b.RebuildTiming(4, 4);
    CVoicesArray voices;
    voices.Add(&a);
    voices.Add(&b);
    voices.AlignVoices();
    ASSERT_EQ(a.GetSize(), b.GetSize());
    EXPECT_EQ(a[a.GetSize() - 1], endA);
    EXPECT_EQ(b[b.GetSize() - 1], endB);
    int continuations = 0;
    for (const nChord* c : b.items()) continuations += c && c->IsContinuationBar();
    // A second one here would mean that the bar of voice a had been copied into voice b beside its
    // own.
    EXPECT_EQ(continuations, 1);
}

} // namespace
