#pragma once
// Fractions of two 32-bit integers: note lengths and times of the MusicXML
// import. Results are not reduced unless they would not fit; a zero
// denominator never arises.
#include <cstdint>
#include <string>

namespace MusicXML2 {

class rational {
public:
    rational(int32_t num = 0, int32_t denom = 1);

    int32_t getNumerator() const { return fNumerator; }
    int32_t getDenominator() const { return fDenominator; }

    rational operator-(const rational& b) const;
    rational& operator+=(const rational& b);
    rational& operator*=(const rational& b);
    bool operator>(const rational& b) const;
    bool operator<(const rational& b) const;

    void Rationalise();
    std::string AsString() const;

private:
    static rational fromWide(int64_t num, int64_t denom);

    int32_t fNumerator;
    int32_t fDenominator;
};

// The length of a note-type value (a power of two, 1 = "256th") in 256ths of
// a whole note; 0/1 for values with no bit from 1 to 256.
rational NoteTypeToRational(int t);

} // namespace MusicXML2
