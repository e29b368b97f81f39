/*
 * Does the arithmetic of fractions by widening to 64 bits, where a product of two 32-bit terms
 * cannot overflow, and bringing the result back through fromWide. Terms stay unreduced while they
 * fit, so a caller that wants lowest terms calls Rationalise.
 */
#include "xmltree/values/rational.h"

#include <cstdlib>
#include <numeric>

namespace MusicXML2 {

namespace {

bool fits(int64_t v)
{
    return v >= INT32_MIN && v <= INT32_MAX;
}

} // namespace

rational::rational(int32_t num, int32_t denom) : fNumerator(num), fDenominator(denom == 0 ? 1 : denom) {}

// Keeps the terms as computed when they fit; otherwise reduces them, and
// as a last resort scales both down, keeping the value approximately.
rational rational::fromWide(int64_t num, int64_t denom)
{
    if (denom == 0) denom = 1;
    if (!fits(num) || !fits(denom)) {
        int64_t g = std::gcd(num, denom);
        if (g > 1) {
            num /= g;
            denom /= g;
        }
        while (!fits(denom)) {
            num /= 2;
            denom /= 2;
        }
        // A value beyond the range saturates: 3000000000/1 becomes 2147483647/1.
        if (num > INT32_MAX) num = INT32_MAX;
        if (num < INT32_MIN) num = INT32_MIN;
    }
    rational r;
    r.fNumerator = int32_t(num);
    r.fDenominator = int32_t(denom);
    return r;
}

rational rational::operator-(const rational& b) const
{
    return fromWide(int64_t(fNumerator) * b.fDenominator - int64_t(b.fNumerator) * fDenominator,
                    int64_t(fDenominator) * b.fDenominator);
}

rational& rational::operator+=(const rational& b)
{
    // Equal denominators are kept, so 1/4 + 1/4 is 2/4; the general formula would give 8/16.
    if (fDenominator == b.fDenominator)
        *this = fromWide(int64_t(fNumerator) + b.fNumerator, fDenominator);
    else
        *this = fromWide(int64_t(b.fNumerator) * fDenominator + int64_t(fNumerator) * b.fDenominator,
                         int64_t(b.fDenominator) * fDenominator);
    return *this;
}

rational& rational::operator*=(const rational& b)
{
    *this = fromWide(int64_t(fNumerator) * b.fNumerator, int64_t(fDenominator) * b.fDenominator);
    return *this;
}

// Compared by cross-multiplying: 1/2 and 2/4 give 4 on both sides, so neither is greater.
bool rational::operator>(const rational& b) const
{
    return int64_t(fNumerator) * b.fDenominator > int64_t(b.fNumerator) * fDenominator;
}

bool rational::operator<(const rational& b) const
{
    return int64_t(fNumerator) * b.fDenominator < int64_t(b.fNumerator) * fDenominator;
}

void rational::Rationalise()
{
    // Widened first, as the gcd of two terms of INT32_MIN is 2147483648, which 32 bits do not
    // hold.
    int64_t g = std::gcd(int64_t(fNumerator), int64_t(fDenominator));
    if (g > 1) {
        fNumerator = int32_t(int64_t(fNumerator) / g);
        fDenominator = int32_t(int64_t(fDenominator) / g);
    }
    // 0/-8 is 0/-1 after the division; this gives zero the single form 0/1.
    if (fNumerator == 0) fDenominator = 1;
}

std::string rational::AsString() const
{
    return std::to_string(fNumerator) + "/" + std::to_string(fDenominator);
}

// The lowest set bit decides: 64 gives 64/256 and 96 gives 32/256, while 512, a breve, has no bit
// in reach and gives 0/1.
rational NoteTypeToRational(int t)
{
    for (int v = 1; v <= 256; v *= 2)
        if (t & v) return rational(v, 256);
    return rational(0, 1);
}

} // namespace MusicXML2
