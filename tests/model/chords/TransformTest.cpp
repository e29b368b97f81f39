// The chord transformation steps.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Stub key with plain integer scaling and no alterations. Pitches 62 and 74 give steps 36 and 43,
// so twelve semitones come out as seven steps, which the octave check below relies on.
struct NoKey : nKeySpelling {
    int PitchToStep(int pitch) const override { return pitch * 7 / 12; }
    int AlterationForDegree(int) const override { return 0; }
};

// A sequence of one-note chords named by letters: A is pitch 60, B 61, ...
void Fill(nChordArray& seq, const std::string& names)
{
    for (char ch : names) seq.Add(MakeChord(3, {60 + (ch - 'A')}));
}

// Reads only the first note of a chord, so it suits the one-note chords of Fill. A bar line has no
// notes and shows as '.', a null slot as '_'.
std::string Names(const nChordArray& seq)
{
    std::string s;
    for (const nChord* c : seq.items()) {
        if (!c)
            s += '_';
        else if (c->notes.IsEmpty())
            s += '.';
        else
            s += static_cast<char>('A' + c->notes[0]->pitch - 60);
    }
    return s;
}

TEST(Transform, SequenceStepsTable)
{
    // Step 6 rotates and wraps its count: 4 on three chords acts as 1 and gives CAB. Step 7 drops
    // from the end, or from the front when negative, but a count equal to the length changes
    // nothing. Step 1 appends n copies of the whole sequence.
    struct Case {
        std::string input;
        std::vector<nTransformStep> steps;
        std::string output;
    } cases[] = {
        {"ABC", {{6, 1}}, "CAB"},
        {"ABC", {{6, -1}}, "BCA"},
        {"ABC", {{6, 4}}, "CAB"},
        {"ABC", {{6, -4}}, "BCA"},
        {"ABC", {{7, 1}}, "AB"},
        {"ABC", {{7, -1}}, "BC"},
        {"ABC", {{7, 3}}, "ABC"},
        {"ABC", {{5, 0}}, "CBA"},
        {"AB", {{10, 1}}, "AB"},
        {"AB", {{10, 3}}, "AAABBB"},
        {"AB", {{1, 2}}, "ABABAB"},
        {"AB", {{1, 0}}, "AB"},
        {"AB", {{1, 1}, {1, 1}}, "ABABABAB"},
        {"AB", {{4, 9}, {8, 9}, {9, 9}}, "AB"},
        // A stop step ends the run.
        {"ABC", {{5, 0}, {0, 0}, {5, 0}}, "CBA"},
        {"ABC", {}, "ABC"},
        // Empty sequences stay empty.
        {"", {{6, 3}, {7, -2}, {5, 0}, {10, 3}}, ""},
    };
    NoKey key;
    for (const Case& c : cases) {
        nChordArray seq;
        Fill(seq, c.input);
        EXPECT_EQ(nChordArray::ApplyPattern(seq, c.steps, key), 1);
        // An empty step list has no steps[0] to read, so the message prints -1 for it.
        EXPECT_EQ(Names(seq), c.output) << c.input << " first step " << (c.steps.empty() ? -1 : c.steps[0].code);
    }
}

TEST(Transform, TransposeModesAndShorten)
{
    NoKey key;
    nChordArray seq;
    Fill(seq, "AC");
    seq.Add(MakeBar());
    ASSERT_EQ(nChordArray::ApplyPattern(seq, {{3, 2}}, key), 1);
    EXPECT_EQ(Names(seq), "CE.");
    // Step 3 counted semitones; step 2 counts scale steps through the key, so 62 rises to 74.
    ASSERT_EQ(nChordArray::ApplyPattern(seq, {{2, 7}}, key), 1);
    EXPECT_EQ(seq[0]->notes[0]->pitch, 74); // seven steps are an octave

    nChordArray rhythm;
    rhythm.Add(MakeChord(2 | 0x08 | 0x10 | 0x100, {60}));
    rhythm.Add(MakeChord(6, {62}));
    ASSERT_EQ(nChordArray::ApplyPattern(rhythm, {{11, 1}}, key), 1);
    // The value code goes from 2 to 3; bits 0x08 and 0x100 are cleared and 0x10 is kept.
    EXPECT_EQ(rhythm[0]->rhythm, 3 | 0x10);
    EXPECT_EQ(rhythm[1]->rhythm, 7);
    // Past 7 the step fails; the chords before stay changed.
    EXPECT_EQ(nChordArray::ApplyPattern(rhythm, {{11, 1}}, key), 0);
    EXPECT_EQ(rhythm[0]->rhythm, 4 | 0x10);
    EXPECT_EQ(rhythm[1]->rhythm, 7);
    // The first chord has value code 4, and 4 - 5 falls below 0, so the step fails in this
    // direction too.
    EXPECT_EQ(nChordArray::ApplyPattern(rhythm, {{11, -5}}, key), 0);
}

TEST(Transform, ArpeggiosTurnBackWithoutRepeatingTheirEnds)
{
    NoKey key;
    auto chordOfThree = [] { return MakeChord(2, {67, 64, 60}); };
    // For the chord of value code 2, the expected rhythm in these rows equals (2 + n) mod 4.
    struct Case {
        int code, n;
        std::vector<int> pitches;
        int rhythm;
    } cases[] = {
        {13, 2, {60, 64, 67, 64}, 0},
        {14, 3, {67, 64, 60, 64}, 1},
        {15, 0, {60, 64, 67}, 2},
        {16, 1, {67, 64, 60}, 3},
    };
    for (const Case& c : cases) {
        nChordArray seq;
        seq.Add(chordOfThree());
        seq.Add(MakeChord(3)); // a rest stays as it is
        ASSERT_EQ(nChordArray::ApplyPattern(seq, {{c.code, c.n}}, key), 1);
        ASSERT_EQ(seq.GetSize(), static_cast<int>(c.pitches.size()) + 1) << c.code;
        for (size_t i = 0; i < c.pitches.size(); ++i) {
            const nChord* single = seq[static_cast<int>(i)];
            ASSERT_EQ(single->notes.GetSize(), 1);
            EXPECT_EQ(single->notes[0]->pitch, c.pitches[i]) << c.code << " " << i;
            EXPECT_EQ(single->rhythm, c.rhythm);
            // The single notes keep the courses they had in the chord: 67, 64 and 60 stand on 0, 1
            // and 2.
            EXPECT_EQ(single->notes[0]->course, c.pitches[i] == 67 ? 0 : (c.pitches[i] == 64 ? 1 : 2));
        }
        EXPECT_TRUE(seq[seq.GetSize() - 1]->IsRest());
    }
}

TEST(Transform, DottedPairsOverTheWholeSequence)
{
    NoKey key;
    nChordArray seq;
    for (int i = 0; i < 4; ++i) seq.Add(MakeChord(4, {60 + i}));
    ASSERT_EQ(nChordArray::ApplyPattern(seq, {{12, 0}}, key), 1);
    // Two chords of 96 ticks become 144 and 48, so the pair still fills 192.
    EXPECT_EQ(seq[0]->rhythm, 4 | 0x08);
    EXPECT_EQ(seq[1]->rhythm, 5);
}

} // namespace
