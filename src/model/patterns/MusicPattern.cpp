/*
 * Turns an ornament's index into a figure: a kind number and a short list of signed offsets.
 * Create adds one to the index, looks the result up as a code and picks the constructor by how
 * many offsets the figure has. The constructors append through Push, so argument order is the
 * order in which GetValue later returns the offsets.
 */
#include "model/patterns/MusicPattern.h"

CMusicPattern::CMusicPattern(int kind, int a) : m_kind(kind)
{
    Push(a);
}

CMusicPattern::CMusicPattern(int kind, int a, int b) : m_kind(kind)
{
    Push(a);
    Push(b);
}

CMusicPattern::CMusicPattern(int kind, int a, int b, int c) : m_kind(kind)
{
    Push(a);
    Push(b);
    Push(c);
}

// The empty tag type is what tells this overload from the three-offset one. Index 7 becomes code 8
// and yields the four values 0, 1, -1, 1.
CMusicPattern::CMusicPattern(int kind, int a, int b, int c, LeadingZero) : m_kind(kind)
{
    Push(0);
    Push(a);
    Push(b);
    Push(c);
}

std::unique_ptr<CMusicPattern> CMusicPattern::Create(int index)
{
    using P = CMusicPattern;
    const LeadingZero z;
    switch (index + 1) {
    case 1: return std::make_unique<P>(1, -1);
    case 2: return std::make_unique<P>(2, 0, 1);
    case 4: return std::make_unique<P>(4, 1, -1, 1);
    case 5: return std::make_unique<P>(5, -1);
    case 6: return std::make_unique<P>(6, -1, 2);
    case 7: return std::make_unique<P>(7, -1, 1, -1);
    case 8: return std::make_unique<P>(8, 1, -1, 1, z);
    // Code 9 shares the figure and kind of code 1, as code 73 does with 65, so GetKind cannot be
    // used to recover the index.
    case 9: return std::make_unique<P>(1, -1);
    case 33: return std::make_unique<P>(33, -1, 1, 1);
    case 34: return std::make_unique<P>(34, -1, 1, 1);
    case 36: return std::make_unique<P>(36, -2, 1);
    case 38: return std::make_unique<P>(38, -2, 1);
    case 39: return std::make_unique<P>(39, 1, 1, -1, z);
    case 65: return std::make_unique<P>(65, 1);
    case 66: return std::make_unique<P>(66, 0, -1);
    case 68: return std::make_unique<P>(68, -1, 1, -1);
    case 69: return std::make_unique<P>(69, 1);
    case 70: return std::make_unique<P>(70, 1, -2);
    case 71: return std::make_unique<P>(71, 1, -1, 1);
    case 72: return std::make_unique<P>(72, -1, 1, -1, z);
    case 73: return std::make_unique<P>(65, 1);
    case 97: return std::make_unique<P>(97, 1, -1, -1);
    case 98: return std::make_unique<P>(98, 1, -1, -1);
    case 100: return std::make_unique<P>(100, 2, -1);
    case 102: return std::make_unique<P>(102, 2, -1);
    case 103: return std::make_unique<P>(103, -1, -1, 1, z);
    default: return nullptr;
    }
}
