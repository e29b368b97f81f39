/*
 * Reads tag parameters as bounded integers and appends new tags to a list, handing each one back
 * so that its parameters can still be changed once it is in place.
 */
#include "interchange/musicxmlimport/CorvinElement.h"

#include <cctype>
#include <climits>

namespace MusicXML2 {

int corvinelement::intParam(size_t i) const
{
    if (i >= fParams.size()) return 0;
    const std::string& s = fParams[i]->getValue();
    size_t k = 0;
    while (k < s.size() && std::isspace(static_cast<unsigned char>(s[k]))) ++k;
    bool negative = false;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) negative = s[k++] == '-';
    long long v = 0;
    for (; k < s.size() && std::isdigit(static_cast<unsigned char>(s[k])); ++k) {
        v = v * 10 + (s[k] - '0');
        // Clamping at each digit keeps long input from overflowing. The bound is one above INT_MAX
        // so that -2147483648 is still reached; a positive value is cut to INT_MAX afterwards.
        if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    return static_cast<int>(v);
}

Scorvinelement AddTag(const Scorvinelement& list, const std::string& name, std::initializer_list<long long> params)
{
    Scorvinelement tag = corvinelement::create(name);
    for (long long p : params) tag->add(p);
    list->push(tag);
    return tag;
}

} // namespace MusicXML2
