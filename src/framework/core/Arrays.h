#pragma once
// Arrays in the archive's layouts. CObjectArray owns its elements: clearing
// or destroying it deletes them. Index errors raise CInvalidArgException.
#include "framework/core/Archive.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Object.h"

#include <algorithm>
#include <utility>
#include <vector>

// Checked index access shared by the array templates, over a std::vector
// or a container of its interface.
template <class Elem, class Items = std::vector<Elem>> class CheckedVector {
public:
    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_items.empty(); }
    const Elem& GetAt(int i) const
    {
        CheckIndex(i, GetSize(), "array");
        return m_items[static_cast<size_t>(i)];
    }
    Elem& ElementAt(int i)
    {
        CheckIndex(i, GetSize(), "array");
        return m_items[static_cast<size_t>(i)];
    }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }
    const Items& items() const { return m_items; }

protected:
    Items m_items;
};

// An owning list of objects, stored as a count and one object reference
// each. Not an object itself: a list that is a member of its owner (a
// chord's notes and events) takes no room for a class of its own.
template <class T, class Items = std::vector<T*>> class CObjectList : public CheckedVector<T*, Items> {
    using Base = CheckedVector<T*, Items>;

protected:
    // Asks for the memory of an object about to be written or deleted.
    static void Prefetch(const T* p)
    {
        if (!p) return;
        const char* c = reinterpret_cast<const char*>(p);
        for (size_t at = 0; at < sizeof(T) && at < 192; at += 64) __builtin_prefetch(c + at);
    }

    static constexpr size_t kStoreAhead = 4;

public:
    CObjectList() = default;
    CObjectList(const CObjectList&) = delete;
    CObjectList& operator=(const CObjectList&) = delete;
    ~CObjectList() { RemoveAll(); }
    T* GetAt(int i) const { return Base::GetAt(i); }
    T* operator[](int i) const { return GetAt(i); }
    int Add(T* p)
    {
        this->m_items.push_back(p);
        return this->GetSize() - 1;
    }
    void InsertAt(int i, T* p)
    {
        if (i < 0 || i > this->GetSize()) CheckIndex(i, this->GetSize() + 1, "array insert");
        // At the end, then rotated into place: the same work as a middle
        // insertion, which GCC 12 misreads as writing out of bounds.
        this->m_items.push_back(p);
        std::rotate(this->m_items.begin() + i, this->m_items.end() - 1, this->m_items.end());
    }
    // Replaces element i; the old element is deleted.
    void SetAt(int i, T* p)
    {
        T*& slot = this->ElementAt(i);
        if (slot != p) delete slot;
        slot = p;
    }
    // Takes element i out without deleting it.
    T* Detach(int i)
    {
        T* p = GetAt(i);
        this->m_items.erase(this->m_items.begin() + i);
        return p;
    }
    void DeleteAt(int i) { delete Detach(i); }
    // Takes every element out without deleting any.
    Items DetachAll() { return std::exchange(this->m_items, Items{}); }
    void RemoveAll()
    {
        // Most lists of a chord read or freed are empty.
        if (this->m_items.empty()) return;
        auto items = DetachAll();
        for (size_t i = 0; i < items.size(); ++i) {
            if (i + 1 < items.size()) Prefetch(items[i + 1]);
            delete items[i];
        }
    }
    int Find(const T* p) const
    {
        auto it = std::find(this->m_items.begin(), this->m_items.end(), p);
        return it == this->m_items.end() ? -1 : static_cast<int>(it - this->m_items.begin());
    }

    void Serialize(CArchive& ar)
    {
        if (ar.IsStoring()) {
            const size_t n = this->m_items.size();
            ar.WriteCount(n);
            // The objects of a list lie all over the heap: the first few are
            // fetched from memory together, and from then on those a few
            // places on while one is written, and what the next one keeps
            // elsewhere (its own lists) once it is at hand.
            for (size_t i = 0; i < n && i < kStoreAhead; ++i) Prefetch(this->m_items[i]);
            for (size_t i = 0; i < n; ++i) {
                if (i + kStoreAhead < n) Prefetch(this->m_items[i + kStoreAhead]);
                if constexpr (requires(const T& t) { t.PrefetchParts(); })
                    if (i + 1 < n && this->m_items[i + 1]) this->m_items[i + 1]->PrefetchParts();
                StoreElement(ar, this->m_items[i]);
            }
        } else {
            RemoveAll();
            const size_t n = LoadCount(ar);
            this->m_items.reserve(n);
            for (size_t i = 0; i < n; ++i) this->m_items.push_back(LoadElement(ar));
        }
    }

    // The count and the elements as Serialize has them, for a reader or
    // writer that takes a long list an element at a time.
    static size_t LoadCount(CArchive& ar) { return ar.ReadCount(2); }
    static T* LoadElement(CArchive& ar) { return static_cast<T*>(ar.ReadObject(RUNTIME_CLASS(T))); }
    static void StoreElement(CArchive& ar, const T* p)
    {
        if constexpr (T::kOwnedOnlyByItsList)
            ar.WriteOwnedOnlyObject(p);
        else
            ar.WriteObject(p);
    }
};

// An owning array that is an object of its own, stored by its class.
template <class T, class Items = std::vector<T*>> class CObjectArray : public CObject, public CObjectList<T, Items> {
public:
    void Serialize(CArchive& ar) override { CObjectList<T, Items>::Serialize(ar); }
};

// Plain values stored as a count and then the values raw.
template <class T> class CValueArray : public CheckedVector<T> {
public:
    T GetAt(int i) const { return CheckedVector<T>::GetAt(i); }
    T operator[](int i) const { return GetAt(i); }
    void SetAt(int i, T v) { this->ElementAt(i) = v; }
    int Add(T v)
    {
        this->m_items.push_back(v);
        return this->GetSize() - 1;
    }
    void InsertAt(int i, T v)
    {
        if (i < 0 || i > this->GetSize()) CheckIndex(i, this->GetSize() + 1, "array insert");
        this->m_items.insert(this->m_items.begin() + i, v);
    }
    void RemoveAt(int i, int count = 1)
    {
        CheckIndex(i, this->GetSize(), "array remove");
        count = std::clamp(count, 0, this->GetSize() - i);
        this->m_items.erase(this->m_items.begin() + i, this->m_items.begin() + i + count);
    }
    void RemoveAll() { this->m_items.clear(); }
    void SetSize(int n) { this->m_items.resize(static_cast<size_t>(std::max(n, 0))); }

    void Serialize(CArchive& ar)
    {
        if (ar.IsStoring()) {
            ar.WriteCount(this->m_items.size());
            for (const T& v : this->m_items) ar << v;
        } else {
            const size_t n = ar.ReadCount(sizeof(T));
            this->m_items.assign(n, T{});
            for (T& v : this->m_items) ar >> v;
        }
    }
};

using CByteArray = CValueArray<BYTE>;
using CWordArray = CValueArray<WORD>;
using CDWordArray = CValueArray<DWORD>;
using CUIntArray = CValueArray<UINT>;

// Strings stored as a count and then each string.
class CStringArray : public CValueArray<CString> {
public:
    void Serialize(CArchive& ar)
    {
        if (ar.IsStoring()) {
            ar.WriteCount(m_items.size());
            for (const CString& s : m_items) ar << s;
        } else {
            const size_t n = ar.ReadCount(1);
            m_items.assign(n, CString());
            for (CString& s : m_items) ar >> s;
        }
    }
};

// A non-owning list of pointers, never archived.
template <class T> class CPointerArray : public CValueArray<T*> {
};
