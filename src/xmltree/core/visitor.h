#pragma once
// Double dispatch between tree elements and the visitors that read them.
namespace MusicXML2 {

class basevisitor {
public:
    virtual ~basevisitor() = default;
};

// The typed interface for one element class; a visitor overrides only the
// hooks it needs.
template <typename T> class visitor : virtual public basevisitor {
public:
    ~visitor() override = default;
    virtual void visitStart(T&) {}
    virtual void visitEnd(T&) {}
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
