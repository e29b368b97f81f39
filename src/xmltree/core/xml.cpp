/*
 * Implements the nodes of the element tree: attribute lookup, conversion of text to numbers, the
 * search for an element by type number, and the hooks for generic visitors. The typed getters find
 * an attribute or element first and convert its text afterwards. Their default therefore stands in
 * only for something absent, while text that is present but not a number converts to 0.
 */
#include "xmltree/core/xml.h"

#include <climits>
#include <cstdlib>

namespace MusicXML2 {

namespace {

// The C conversions, but clamped where atoi would overflow.
int toInt(const std::string& s)
{
    // Reads leading digits and ignores the rest: "12abc" gives 12 and "abc" gives 0. Where long is
    // wider than int, "3000000000" is cut to INT_MAX by the test below; otherwise strtol has
    // already clamped it.
    long v = std::strtol(s.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

long toLong(const std::string& s)
{
    return std::strtol(s.c_str(), nullptr, 10);
}

float toFloat(const std::string& s)
{
    return float(std::strtod(s.c_str(), nullptr));
}

class plainelement : public xmlelement {
public:
    plainelement() = default;
};

} // namespace

Sxmlattribute xmlattribute::Create()
{
    return new xmlattribute;
}

Sxmlelement xmlelement::Create()
{
    return new plainelement;
}

// Attributes go first, then the children, the last reference to a root
// thus freeing the whole tree.
xmlelement::~xmlelement()
{
    fAttributes.clear();
    fAttributes.shrink_to_fit();
}

// Returns the new attribute's index. Names are not checked for duplicates, and GetAttribute finds
// the earliest one.
int xmlelement::AddAttribute(const Sxmlattribute& attr)
{
    fAttributes.push_back(attr);
    return int(fAttributes.size()) - 1;
}

// Gives an empty handle when no attribute has the name, which the getters below test for.
Sxmlattribute xmlelement::GetAttribute(const std::string& name) const
{
    for (const auto& a : fAttributes)
        if (a->getName() == name) return a;
    return Sxmlattribute();
}

// An empty result can mean a missing attribute or an empty one; GetAttribute tells them apart.
std::string xmlelement::GetAttributeValue(const std::string& name) const
{
    Sxmlattribute a = GetAttribute(name);
    return a ? a->getValue() : std::string();
}

int xmlelement::GetAttributeIntValue(const std::string& name, int def) const
{
    Sxmlattribute a = GetAttribute(name);
    return a ? toInt(a->getValue()) : def;
}

long xmlelement::GetAttributeLongValue(const std::string& name, long def) const
{
    Sxmlattribute a = GetAttribute(name);
    return a ? toLong(a->getValue()) : def;
}

float xmlelement::GetAttributeFloatValue(const std::string& name, float def) const
{
    Sxmlattribute a = GetAttribute(name);
    return a ? toFloat(a->getValue()) : def;
}

int xmlelement::ValueAsInt() const
{
    return toInt(fValue);
}

long xmlelement::ValueAsLong() const
{
    return toLong(fValue);
}

float xmlelement::ValueAsFloat() const
{
    return toFloat(fValue);
}

// Stops at the first element of the type and returns End() when there is none, so callers must
// compare before dereferencing.
xmlelement::iterator xmlelement::Find(int type)
{
    iterator end = End();
    iterator it = Begin();
    while (it != end) {
        if ((*it)->getType() == type) break;
        ++it;
    }
    return it;
}

int xmlelement::GetIntValue(int type, int def)
{
    iterator it = Find(type);
    return it != End() ? (*it)->ValueAsInt() : def;
}

long xmlelement::GetLongValue(int type, long def)
{
    iterator it = Find(type);
    return it != End() ? (*it)->ValueAsLong() : def;
}

const std::string& xmlelement::TypeName(int type)
{
    // Built once, on the first call, so the returned references stay valid. Slot 0 is left empty
    // and serves any type number out of range.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out(kElementTypeCount + 1);
        for (int t = 1; t <= kElementTypeCount; ++t) out[t] = kElementNames[t];
        return out;
    }();
    return type > 0 && type <= kElementTypeCount ? names[size_t(type)] : names[0];
}

void xmlelement::EnterVisitor(basevisitor& v)
{
    // Null when the visitor has no generic interface; the element is then passed over.
    if (auto* p = visitor<Sxmlelement>::of(v)) {
        // The hook takes a handle by reference, so a named one is needed. The element should
        // already be held elsewhere: from a count of zero, the end of self would delete it.
        Sxmlelement self = this;
        p->visitStart(self);
    }
}

void xmlelement::LeaveVisitor(basevisitor& v)
{
    if (auto* p = visitor<Sxmlelement>::of(v)) {
        Sxmlelement self = this;
        p->visitEnd(self);
    }
}

} // namespace MusicXML2
