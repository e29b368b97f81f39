#pragma once
// One element class per type number: dispatch to a visitor's typed
// interface for that type, else to the generic one.
#include "xmltree/core/xml.h"
#include "xmltree/elements/element_table.h"

namespace MusicXML2 {

template <int N> class musicxml : public xmlelement {
public:
    static SMARTP<musicxml<N>> NewElement() { return new musicxml<N>; }
    static SMARTP<musicxml<N>> allocate() { return NewElement(); }

    void EnterVisitor(basevisitor& v) override
    {
        if (auto* p = visitor<SMARTP<musicxml<N>>>::of(v)) {
            SMARTP<musicxml<N>> self = this;
            p->visitStart(self);
        } else {
            xmlelement::EnterVisitor(v);
        }
    }
    void LeaveVisitor(basevisitor& v) override
    {
        if (auto* p = visitor<SMARTP<musicxml<N>>>::of(v)) {
            SMARTP<musicxml<N>> self = this;
            p->visitEnd(self);
        } else {
            xmlelement::LeaveVisitor(v);
        }
    }

protected:
    musicxml() { fType = N; }
};

} // namespace MusicXML2
