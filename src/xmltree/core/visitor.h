#pragma once
// Double dispatch between tree elements and the visitors that read them.
// A visitor keeps, for every element type number, its typed interface for
// that type (or none), entered as the interface is made: an element finds
// its hook by its type number, with no cast at run time.
#include "xmltree/elements/element_table.h"

namespace MusicXML2 {

template <typename T> class SMARTP;
class xmlelement;
template <int N> class musicxml;

// Where the interface for T sits in a visitor's table: the element type
// number, and 0 (no element's type) for the generic interface.
template <typename T> struct visitslot;
template <int N> struct visitslot<SMARTP<musicxml<N>>> {
    static_assert(N > 0 && N <= kElementTypeCount);
    static constexpr int value = N;
};
template <> struct visitslot<SMARTP<xmlelement>> {
    static constexpr int value = 0;
};

class basevisitor {
public:
    basevisitor() = default;
    // A copy's interfaces enter themselves as they are made: nothing of the
    // original's table is taken.
    basevisitor(const basevisitor&) {}
    basevisitor& operator=(const basevisitor&) { return *this; }
    virtual ~basevisitor() = default;

    // The interface of slot (a visitor<T>, T given by the slot), or null.
    void* typed(int slot) const { return fTyped[slot]; }

protected:
    void enter(int slot, void* typedInterface) { fTyped[slot] = typedInterface; }

private:
    void* fTyped[kElementTypeCount + 1] = {};
};

// The typed interface for one element class; a visitor overrides only the
// hooks it needs.
template <typename T> class visitor : virtual public basevisitor {
public:
    visitor() { enter(visitslot<T>::value, this); }
    visitor(const visitor&) : basevisitor() { enter(visitslot<T>::value, this); }
    visitor& operator=(const visitor&) { return *this; }
    ~visitor() override = default;
    virtual void visitStart(T&) {}
    virtual void visitEnd(T&) {}

    // v's interface for T, or null.
    static visitor* of(const basevisitor& v) { return static_cast<visitor*>(v.typed(visitslot<T>::value)); }
};

class visitable {
public:
    virtual ~visitable() = default;
    virtual void EnterVisitor(basevisitor&) {}
    virtual void LeaveVisitor(basevisitor&) {}
};

template <typename T> class browser {
public:
    virtual ~browser() = default;
    virtual void browse(T& t) = 0;
};

} // namespace MusicXML2
