#pragma once
// The element tree a parsed XML file becomes: reference-counted elements
// with a name, a text value, ordered attributes and ordered children.
#include "framework/core/BlockPool.h"
#include "xmltree/core/smartpointer.h"
#include "xmltree/core/visitor.h"

#include <cstddef>
#include <deque>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace MusicXML2 {

class xmlattribute : public smartable {
public:
    static SMARTP<xmlattribute> Create();
    static void* operator new(size_t n) { return CBlockPool::New<xmlattribute>(n); }
    static void operator delete(void* p, size_t n) { CBlockPool::Delete<xmlattribute>(p, n); }

    void SetName(const std::string& name) { fName = name; }
    void SetValue(const std::string& value) { fValue = value; }
    const std::string& getName() const { return fName; }
    const std::string& getValue() const { return fValue; }

protected:
    xmlattribute() = default;
    ~xmlattribute() override = default;

private:
    std::string fName;
    std::string fValue;
};
using Sxmlattribute = SMARTP<xmlattribute>;

template <typename T> class ctree : virtual public smartable {
public:
    using treePtr = SMARTP<T>;
    std::vector<treePtr> elements;

    virtual void Push(const treePtr& t) { elements.push_back(t); }
    virtual int Size() const { return int(elements.size()); }
    virtual bool Empty() const { return elements.empty(); }

    // Spellings used by the import code.
    void push(const treePtr& t) { Push(t); }
    int size() const { return Size(); }
    bool empty() const { return Empty(); }

protected:
    ctree() = default;
    ~ctree() override = default;
};

class xmlelement;
using Sxmlelement = SMARTP<xmlelement>;

// Depth-first, pre-order iteration over the descendants of one element
// (the element itself excluded). Positions are indices into the child
// lists, so the subtree must not change while an iterator is in use.
template <typename T> class treeIterator {
public:
    using element_type = typename T::element_type;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = T*;
    using reference = T;
    using iterator_category = std::input_iterator_tag;

    treeIterator() = default;
    treeIterator(const T& root, bool end = false) : fRoot(root)
    {
        if (end)
            fCurrent = root->elements.size();
        else
            ForwardDown(root);
    }
    treeIterator(const treeIterator&) = default;
    treeIterator& operator=(const treeIterator&) = default;
    virtual ~treeIterator() = default;

    T operator*() const { return GetParent()->elements[fCurrent]; }
    T operator->() const { return **this; }

    T GetParent() const { return fStack.empty() ? fRoot : fStack.back().second; }

    bool operator==(const treeIterator& other) const
    {
        return fCurrent == other.fCurrent && GetParent().get() == other.GetParent().get();
    }
    bool operator!=(const treeIterator& other) const { return !(*this == other); }

    treeIterator& operator++()
    {
        T e = **this;
        if (e->Size() != 0)
            ForwardDown(e);
        else
            ForwardUp();
        return *this;
    }
    treeIterator operator++(int)
    {
        treeIterator before = *this;
        ++*this;
        return before;
    }

    virtual void ForwardDown(const T& t)
    {
        fCurrent = 0;
        if (!t->elements.empty()) fStack.emplace_back(1, t);
    }

    void ForwardUp()
    {
        while (!fStack.empty()) {
            auto top = fStack.back();
            fStack.pop_back();
            fCurrent = top.first;
            if (top.first != top.second->elements.size()) {
                fStack.emplace_back(top.first + 1, top.second);
                return;
            }
        }
    }

private:
    // (index of the next sibling still to visit, parent)
    std::deque<std::pair<size_t, T>> fStack;
    T fRoot;
    size_t fCurrent = 0;
};

class xmlelement : public ctree<xmlelement>, public visitable {
public:
    using iterator = treeIterator<Sxmlelement>;

    // A plain element of type 0, for names the element table lacks.
    static Sxmlelement Create();
    // Elements and their attributes come from blocks: a large score holds
    // millions of them, and making and freeing each from the heap was a
    // third of reading one.
    static void* operator new(size_t n) { return CBlockPool::New<xmlelement>(n); }
    static void operator delete(void* p, size_t n) { CBlockPool::Delete<xmlelement>(p, n); }

    void SetName(const std::string& name) { fName = std::make_unique<std::string>(name); }
    void SetValue(const std::string& value) { fValue = value; }
    // The name given, else its type's: an element of the table is made
    // without a string of its own.
    const std::string& getName() const { return fName ? *fName : TypeName(fType); }
    const std::string& getValue() const { return fValue; }
    int getType() const { return fType; }
    // The name of an element type number; empty for 0 and numbers outside the table.
    static const std::string& TypeName(int type);
    const std::vector<Sxmlattribute>& attributes() const { return fAttributes; }

    int AddAttribute(const Sxmlattribute& attr);
    Sxmlattribute GetAttribute(const std::string& name) const;
    std::string GetAttributeValue(const std::string& name) const;
    int GetAttributeIntValue(const std::string& name, int def) const;
    long GetAttributeLongValue(const std::string& name, long def) const;
    float GetAttributeFloatValue(const std::string& name, float def) const;

    int ValueAsInt() const;
    long ValueAsLong() const;
    float ValueAsFloat() const;

    iterator Begin() { return iterator(this, false); }
    iterator End() { return iterator(this, true); }
    iterator Find(int type);
    int GetIntValue(int type, int def);
    long GetLongValue(int type, long def);

    bool Empty() const override { return fValue.empty() && elements.empty(); }

    void EnterVisitor(basevisitor& v) override;
    void LeaveVisitor(basevisitor& v) override;

protected:
    xmlelement() = default;
    ~xmlelement() override;

    int fType = 0;

private:
    // Only a name of its own: a pointer, not a string in every element.
    std::unique_ptr<std::string> fName;
    std::string fValue;
    std::vector<Sxmlattribute> fAttributes;
};

// Walks a tree: the element's start hook, its children in order, its end
// hook.
template <typename T> class tree_browser : public browser<T> {
public:
    explicit tree_browser(basevisitor* v = nullptr) : fVisitor(v) {}
    ~tree_browser() override = default;

    void set(basevisitor* v) { fVisitor = v; }

    void browse(T& t) override
    {
        if (!fVisitor) return;
        t.EnterVisitor(*fVisitor);
        // Hold each child while it is walked, in case a hook drops it.
        for (size_t i = 0; i < t.elements.size(); ++i) {
            SMARTP<T> child = t.elements[i];
            if (child) browse(*child);
        }
        t.LeaveVisitor(*fVisitor);
    }
    bool Browse(T& t)
    {
        browse(t);
        return true;
    }
    bool Browse(const SMARTP<T>& t)
    {
        if (!t) return false;
        browse(*t);
        return true;
    }

private:
    basevisitor* fVisitor;
};

} // namespace MusicXML2
