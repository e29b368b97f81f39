/*
 * Keeps a growable array behind a single pointer to a heap block, which starts with a Heap header
 * followed by the values. Reads go through data() and size(), which treat a null pointer as an
 * empty array; additions make room through Grow, which moves everything to a new block. Any growth
 * therefore ends the life of pointers and iterators into the vector. Clearing keeps the block for
 * reuse, so a vector of size 0 may still own one.
 */
#pragma once
// A vector of plain values (pointers) in the room of one pointer, null while
// it is empty: the events of a chord, which nearly every chord of a document
// leaves empty, took three words of each chord as a std::vector. The size
// and the capacity are kept on the heap in front of the values.
#include "framework/core/InlineVector.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

template <class V> class CCompactVector : public corvin_detail::SmallVectorTypes<V> {
    // Grow moves values with memcpy, and plain operator new aligns only up to max_align_t; both
    // conditions are needed.
    static_assert(std::is_trivially_copyable_v<V> && alignof(V) <= alignof(std::max_align_t));

public:
    CCompactVector() = default;
    CCompactVector(const CCompactVector& o) { assign(o.begin(), o.end()); }
    // The source is left null, that is empty and usable, and the block has one owner.
    CCompactVector(CCompactVector&& o) noexcept : m_heap(std::exchange(o.m_heap, nullptr)) {}
    template <std::input_iterator It> CCompactVector(It first, It last) { assign(first, last); }
    CCompactVector& operator=(const CCompactVector& o)
    {
        if (this != &o) assign(o.begin(), o.end());
        return *this;
    }
    CCompactVector& operator=(CCompactVector&& o) noexcept
    {
        if (this != &o) {
            Release();
            m_heap = std::exchange(o.m_heap, nullptr);
        }
        return *this;
    }
    ~CCompactVector() { Release(); }

    std::size_t size() const { return m_heap ? m_heap->size : 0; }
    bool empty() const { return size() == 0; }
    std::size_t capacity() const { return m_heap ? m_heap->capacity : 0; }
    V* data() { return m_heap ? m_heap->values() : nullptr; }
    const V* data() const { return m_heap ? m_heap->values() : nullptr; }
    V* begin() { return data(); }
    V* end() { return data() + size(); }
    const V* begin() const { return data(); }
    const V* end() const { return data() + size(); }
    // Not checked: i must be below size(), and front, back and pop_back need at least one value,
    // since the pointer may be null.
    V& operator[](std::size_t i) { return data()[i]; }
    const V& operator[](std::size_t i) const { return data()[i]; }
    V& front() { return data()[0]; }
    const V& front() const { return data()[0]; }
    V& back() { return data()[size() - 1]; }
    const V& back() const { return data()[size() - 1]; }

    void reserve(std::size_t n)
    {
        if (n > capacity()) Grow(n);
    }
    // v is taken by value, so an element of this same vector can be pushed although Grow frees the
    // block it lay in. Capacity goes 1, 2, 4, 8.
    void push_back(V v)
    {
        if (size() == capacity()) Grow(std::max<std::size_t>(1, capacity() * 2));
        m_heap->values()[m_heap->size++] = v;
    }
    void pop_back() { --m_heap->size; }
    void clear()
    {
        if (m_heap) m_heap->size = 0;
    }
    void resize(std::size_t n, V v = V())
    {
        // Returns before m_heap is used, which may be null when nothing was ever stored.
        if (n == 0) return clear();
        reserve(n);
        for (std::size_t i = m_heap->size; i < n; ++i) m_heap->values()[i] = v;
        m_heap->size = static_cast<std::uint32_t>(n);
    }
    void assign(std::size_t n, V v)
    {
        // Setting the size to 0 first makes resize write v to all n places, not only to the added
        // ones.
        clear();
        resize(n, v);
    }
    template <std::input_iterator It> void assign(It first, It last)
    {
        clear();
        const std::size_t n = static_cast<std::size_t>(std::distance(first, last));
        if (n == 0) return;
        reserve(n);
        for (; first != last; ++first) m_heap->values()[m_heap->size++] = *first;
    }
    V* insert(const V* at, V v) { return corvin_detail::InsertInto(*this, at, v); }
    V* erase(const V* at) { return erase(at, at + 1); }
    V* erase(const V* first, const V* last)
    {
        const std::size_t n = corvin_detail::EraseFrom(data(), size(), first, last);
        if (m_heap) m_heap->size -= static_cast<std::uint32_t>(n);
        // The block does not move, so the place of first is the same offset as before; it now
        // holds the value that followed the erased ones. Going through data() turns the const
        // pointer into a writable one.
        return data() + (first - data());
    }
    void swap(CCompactVector& o) noexcept { std::swap(m_heap, o.m_heap); }

    friend bool operator==(const CCompactVector& a, const CCompactVector& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    struct Heap {
        std::uint32_t size;
        std::uint32_t capacity;
        V* values() { return reinterpret_cast<V*>(reinterpret_cast<char*>(this) + kValuesAt); }
    };
    // The header size rounded up to the alignment of V: with a header of 8 bytes, values aligned
    // to 8 start at 8 and values aligned to 16 start at 16.
    static constexpr std::size_t kValuesAt = (sizeof(Heap) + alignof(V) - 1) / alignof(V) * alignof(V);

    // n must be at least size(), as all present values are copied. The old block is freed only
    // after the new one is filled, so a failed allocation leaves the vector unchanged.
    void Grow(std::size_t n)
    {
        auto* fresh = static_cast<Heap*>(::operator new(kValuesAt + n * sizeof(V)));
        fresh->size = static_cast<std::uint32_t>(size());
        fresh->capacity = static_cast<std::uint32_t>(n);
        if (m_heap) std::memcpy(fresh->values(), m_heap->values(), m_heap->size * sizeof(V));
        Release();
        m_heap = fresh;
    }
    void Release()
    {
        // Nearly every list is empty: no call to free nothing.
        if (m_heap) ::operator delete(m_heap);
        m_heap = nullptr;
    }

    Heap* m_heap = nullptr;
};
