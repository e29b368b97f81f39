#pragma once
// Makes the element object for a tag name, one creator per type number.
#include "xmltree/elements/musicxml.h"
#include "xmltree/elements/singleton.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace MusicXML2 {

template <typename T> class functor {
public:
    virtual ~functor() = default;
    virtual T operator()() = 0;
};

template <int N> class newElementFunctor : public functor<Sxmlelement> {
public:
    Sxmlelement operator()() override { return musicxml<N>::NewElement(); }
};

class factory : public singleton<factory> {
public:
    factory();
    virtual ~factory();

    // A new element of the name's type, named; null (with a warning on the
    // standard error stream) for a name outside the table.
    Sxmlelement create(const std::string& name) const;
    // The same without the warning, for readers that report unknown names
    // their own way.
    Sxmlelement createKnown(std::string_view name) const;
    // The warning create gives for an unknown name.
    static void warnUnknown(const std::string& name);
    // A tool that ends every failure with one line of its own keeps the
    // warnings (the file's own bytes) off the terminal; the default, true,
    // writes them to the standard error stream.
    static void setWarnings(bool on);

    const std::map<int, const char*>& names() const { return fType2Name; }

private:
    // Keys point into the static name table. Hashed: a tree reader looks
    // up every element's name.
    std::unordered_map<std::string_view, functor<Sxmlelement>*> fMap;
    std::map<int, const char*> fType2Name;
    std::vector<std::unique_ptr<functor<Sxmlelement>>> fCreators;
};

} // namespace MusicXML2
