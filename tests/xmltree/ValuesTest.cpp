/*
 * Checks the arithmetic of rational and the tables that turn words into numbers. Sums and products
 * are left unreduced until Rationalise is called, so expectTerms compares numerator and
 * denominator one by one, where a comparison by value would miss the difference. The two subjects
 * meet in NoteTypeToRational, which takes a value from the NoteType table and makes a fraction of
 * it.
 */
#include "xmltree/values/enumtables.h"
#include "xmltree/values/rational.h"

#include <gtest/gtest.h>

#include <climits>

using namespace MusicXML2;

namespace {

void expectTerms(const rational& r, int num, int den)
{
    EXPECT_EQ(r.getNumerator(), num) << r.AsString();
    EXPECT_EQ(r.getDenominator(), den) << r.AsString();
}

} // namespace

TEST(Rational, KeepsTermsAsComputedUntilRationalised)
{
    // A zero denominator is replaced by 1 on construction, while a zero numerator leaves the
    // denominator as given.
    expectTerms(rational(3, 0), 3, 1);
    expectTerms(rational(0, 5), 0, 5);
    rational sameDen(1, 4);
    // Equal denominators are kept and only the numerators added, giving 2/4. Different ones are
    // multiplied out below: 1*8 + 1*4 over 4*8 is 12/32.
    sameDen += rational(1, 4);
    expectTerms(sameDen, 2, 4);
    rational otherDen(1, 4);
    otherDen += rational(1, 8);
    expectTerms(otherDen, 12, 32);
    // Subtraction multiplies out even equal denominators: 1*4 - 1*4 over 4*4.
    expectTerms(rational(1, 4) - rational(1, 4), 0, 16);
    rational product(3, 4);
    product *= rational(2, 3);
    expectTerms(product, 6, 12);
    EXPECT_EQ(rational(-1, 4).AsString(), "-1/4");
}

TEST(Rational, ReducesByTheGreatestCommonDivisorKeepingSigns)
{
    // n/d goes in and rn/rd must come out. Each sign stays with its own term, so 6/-8 becomes
    // 3/-4. In the last case the divisor is 2^31, which a 32-bit int cannot hold.
    struct Case {
        int n, d, rn, rd;
    } cases[] = {{12, 32, 3, 8},
                 {-6, 8, -3, 4},
                 {6, -8, 3, -4},
                 {0, 5, 0, 1},
                 {7, 7, 1, 1},
                 {5, 3, 5, 3},
                 {INT_MIN, INT_MIN, -1, -1}};
    for (const Case& c : cases) {
        rational r(c.n, c.d);
        r.Rationalise();
        expectTerms(r, c.rn, c.rd);
    }
}

TEST(Rational, ComparesByCrossProducts)
{
    EXPECT_TRUE(rational(1, 2) > rational(1, 3));
    EXPECT_FALSE(rational(1, 2) < rational(1, 3));
    // 2*2 equals 1*4, so neither fraction is the greater, although their terms differ.
    EXPECT_FALSE(rational(2, 4) > rational(1, 2));
    EXPECT_FALSE(rational(2, 4) < rational(1, 2));
    // Cross products beyond 32 bits still order correctly.
    EXPECT_TRUE(rational(INT_MAX, 3) > rational(INT_MAX - 1, 3));
}

TEST(Rational, NeverReachesAZeroDenominatorOnOverflow)
{
    // Denominators whose product is 2^32 would wrap to 0 in 32 bits; the
    // result keeps the value as closely as 32-bit terms allow.
    rational a(1, 65536);
    a *= rational(1, 65536);
    EXPECT_NE(a.getDenominator(), 0);
    EXPECT_NEAR(double(a.getNumerator()) / a.getDenominator(), 1.0 / 4294967296.0, 1e-9);

    rational sum(1, 65536);
    // 65536 * 65537 would wrap to 65536 in 32 bits, which is not zero but is wrong, so the value
    // is checked as well.
    sum += rational(1, 65537);
    EXPECT_NE(sum.getDenominator(), 0);
    EXPECT_NEAR(double(sum.getNumerator()) / sum.getDenominator(), 1.0 / 65536 + 1.0 / 65537, 1e-9);

    rational diff = rational(1, 65536) - rational(1, 65536);
    EXPECT_EQ(diff.getNumerator(), 0);
    EXPECT_NE(diff.getDenominator(), 0);
    diff.Rationalise();
    expectTerms(diff, 0, 1);

    rational big(INT_MAX, 1);
    big += rational(INT_MAX, 1);
    EXPECT_NE(big.getDenominator(), 0);
}

TEST(Rational, ConvertsNoteTypesByTheirLowestBit)
{
    expectTerms(NoteTypeToRational(NoteType::ValueOf("half")), 128, 256);
    expectTerms(NoteTypeToRational(NoteType::ValueOf("256th")), 1, 256);
    expectTerms(NoteTypeToRational(NoteType::ValueOf("whole")), 256, 256);
    // The lowest bit of 3 is 1, hence 1/256. Zero has no bit set, and 512 for a breve lies above
    // the whole note's 256; both give 0/1.
    expectTerms(NoteTypeToRational(3), 1, 256);
    expectTerms(NoteTypeToRational(NoteType::ValueOf("breve")), 0, 1);
    expectTerms(NoteTypeToRational(0), 0, 1);
}

TEST(EnumTables, MapWordsToValuesExactly)
{
    EXPECT_EQ(StartStop::ValueOf("start"), 1);
    EXPECT_EQ(StartStop::ValueOf("stop"), 2);
    EXPECT_EQ(StartStop::ValueOf("continue"), 3);
    EXPECT_EQ(StartStop::ValueOf("Stop"), 0);
    EXPECT_EQ(StartStop::ValueOf(""), 0);
    EXPECT_EQ(NoteType::ValueOf("eighth"), 32);
    EXPECT_EQ(NoteType::ValueOf("breve"), 512);
    EXPECT_EQ(NoteType::ValueOf("longa"), 1024);
    // A word missing from the table gives 0. Had this lookup inserted it, the size check at the
    // end would find 12 entries.
    EXPECT_EQ(NoteType::ValueOf("maxima"), 0);
    EXPECT_EQ(TrillStep::ValueOf("none"), 4);
    EXPECT_EQ(LineType::ValueOf("wavy"), 4);
    EXPECT_EQ(YesNo::ValueOf("no"), 2);
    EXPECT_EQ(FullCue::ValueOf("cue"), 2);
    EXPECT_EQ(TrillStart::ValueOf("below"), 3);
    // Unknown words are not added to the table.
    EXPECT_EQ(NoteType::table().size(), 11u);
}
