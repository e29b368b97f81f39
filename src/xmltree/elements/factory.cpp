/*
 * Turns a tag name into a new element object through a hash map from names to creators. The
 * constructor builds one creator per type number and enters it under the name at the same number;
 * lookups afterwards only read. createKnown answers null for a name outside the map, and create
 * adds a warning to that, which setWarnings switches off for the whole process.
 */
#include "xmltree/elements/factory.h"

#include <atomic>
#include <cstdio>
#include <utility>

namespace MusicXML2 {

namespace {

// The braces fix evaluation from left to right, so the creator of type n lands at index n - 1,
// where the constructor looks for it.
template <int... I>
void makeCreators(std::vector<std::unique_ptr<functor<Sxmlelement>>>& out, std::integer_sequence<int, I...>)
{
    // A list, not a fold: folds of 390 terms exceed some compilers' nesting limits.
    int expand[] = {(out.push_back(std::make_unique<newElementFunctor<I + 1>>()), 0)...};
    (void)expand;
}

} // namespace

factory::factory()
{
    fCreators.reserve(kElementTypeCount);
    fMap.reserve(kElementTypeCount);
    makeCreators(fCreators, std::make_integer_sequence<int, kElementTypeCount>());
    for (int n = 1; n <= kElementTypeCount; ++n) {
        fMap[kElementNames[n]] = fCreators[n - 1].get();
    }
    for (int n = 1; n <= kElementTypeCount; ++n) fType2Name[n] = kElementNames[n];
}

factory::~factory() = default;

Sxmlelement factory::createKnown(std::string_view name) const
{
    auto it = fMap.find(name);
    if (it == fMap.end() || !it->second) return Sxmlelement();
    return (*it->second)();
}

Sxmlelement factory::create(const std::string& name) const
{
    Sxmlelement e = createKnown(name);
    if (!e) warnUnknown(name);
    return e;
}

namespace {

std::atomic<bool> gWarnings{true};

} // namespace

void factory::setWarnings(bool on)
{
    gWarnings = on;
}

void factory::warnUnknown(const std::string& name)
{
    if (!gWarnings) return;
    std::fprintf(stderr, "Sxmlelement factory::create called with unknown element \"%s\"\n", name.c_str());
    std::fflush(stderr);
}

} // namespace MusicXML2
