#pragma once
// Intrusive reference counting for the element tree. Counts are plain
// integers: a tree and its visitors are used by one thread at a time.
#include <cstdint>
#include <type_traits>

namespace MusicXML2 {

class smartable {
public:
    void addReference() { ++fRefCount; }
    // The object deletes itself when its last holder lets go.
    void removeReference()
    {
        if (--fRefCount == 0) delete this;
    }
    int32_t refs() const { return fRefCount; }

protected:
    smartable() = default;
    smartable(const smartable&) : fRefCount(0) {}
    smartable& operator=(const smartable&) { return *this; }
    virtual ~smartable() = default;

private:
    int32_t fRefCount = 0;
};

template <typename T> class SMARTP {
public:
    using element_type = T;

    SMARTP() = default;
    SMARTP(T* p) : fPtr(p) { acquire(); }
    SMARTP(const SMARTP& other) : fPtr(other.fPtr) { acquire(); }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    SMARTP(const SMARTP<U>& other) : fPtr(other.get())
    {
        acquire();
    }
    ~SMARTP() { release(); }

    SMARTP& operator=(const SMARTP& other) { return assign(other.fPtr); }
    SMARTP& operator=(T* p) { return assign(p); }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    SMARTP& operator=(const SMARTP<U>& other)
    {
        return assign(other.get());
    }

    T* get() const { return fPtr; }
    T* operator->() const { return fPtr; }
    T& operator*() const { return *fPtr; }
    operator T*() const { return fPtr; }

    template <typename U> bool operator==(const SMARTP<U>& other) const { return fPtr == other.get(); }

private:
    // Raise the new target before letting go of the old, so that a
    // handle assigned to its own target never frees it on the way.
    SMARTP& assign(T* p)
    {
        if (p != fPtr) {
            if (p) p->addReference();
            T* old = fPtr;
            fPtr = p;
            if (old) old->removeReference();
        }
        return *this;
    }
    void acquire()
    {
        if (fPtr) fPtr->addReference();
    }
    void release()
    {
        if (fPtr) fPtr->removeReference();
    }

    T* fPtr = nullptr;
};

} // namespace MusicXML2
