#pragma once
// A vector of plain values (pointers) that keeps its first N in place, in
// the same room a std::vector takes when N is 2: a chord holds one or two
// notes most of the time, and a list of its own on the heap for each was
// a sixth of an open document's memory and a cache miss on every walk.
// More than N values go to the heap as a std::vector's would.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>

namespace corvin_detail {
// The names of a standard container's types.
template <class V> struct SmallVectorTypes {
    using value_type = V;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = V&;
    using const_reference = const V&;
    using iterator = V*;
    using const_iterator = const V*;
};

// The edits in the middle that the small vectors share: v's push_back and
// values; the count erased.
template <class Vec, class V> V* InsertInto(Vec& v, const V* at, V value)
{
    const std::size_t i = static_cast<std::size_t>(at - v.data());
    v.push_back(value);
    std::rotate(v.begin() + i, v.end() - 1, v.end());
    return v.begin() + i;
}
template <class V> std::size_t EraseFrom(V* d, std::size_t size, const V* first, const V* last)
{
    const std::size_t i = static_cast<std::size_t>(first - d), j = static_cast<std::size_t>(last - d);
    if (i != j) std::memmove(d + i, d + j, (size - j) * sizeof(V));
    return j - i;
}
} // namespace corvin_detail

template <class V, unsigned N = 2> class CInlineVector : public corvin_detail::SmallVectorTypes<V> {
    static_assert(std::is_trivially_copyable_v<V> && N > 0);

public:
    CInlineVector() = default;
    CInlineVector(const CInlineVector& o) { assign(o.begin(), o.end()); }
    CInlineVector(CInlineVector&& o) noexcept { TakeFrom(o); }
    template <std::input_iterator It> CInlineVector(It first, It last) { assign(first, last); }
    CInlineVector& operator=(const CInlineVector& o)
    {
        if (this != &o) assign(o.begin(), o.end());
        return *this;
    }
    CInlineVector& operator=(CInlineVector&& o) noexcept
    {
        if (this != &o) {
            Release();
            TakeFrom(o);
        }
        return *this;
    }
    ~CInlineVector() { Release(); }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::size_t capacity() const { return m_capacity; }
    V* data() { return IsInline() ? m_inline : m_heap; }
    const V* data() const { return IsInline() ? m_inline : m_heap; }
    V* begin() { return data(); }
    V* end() { return data() + m_size; }
    const V* begin() const { return data(); }
    const V* end() const { return data() + m_size; }
    V& operator[](std::size_t i) { return data()[i]; }
    const V& operator[](std::size_t i) const { return data()[i]; }
    V& front() { return data()[0]; }
    const V& front() const { return data()[0]; }
    V& back() { return data()[m_size - 1]; }
    const V& back() const { return data()[m_size - 1]; }

    void reserve(std::size_t n)
    {
        if (n > m_capacity) Grow(n);
    }
    void push_back(V v)
    {
        if (m_size == m_capacity) Grow(static_cast<std::size_t>(m_capacity) * 2);
        data()[m_size++] = v;
    }
    void pop_back() { --m_size; }
    void clear() { m_size = 0; }
    void resize(std::size_t n, V v = V())
    {
        reserve(n);
        for (std::size_t i = m_size; i < n; ++i) data()[i] = v;
        m_size = static_cast<std::uint32_t>(n);
    }
    void assign(std::size_t n, V v)
    {
        clear();
        resize(n, v);
    }
    template <std::input_iterator It> void assign(It first, It last)
    {
        clear();
        reserve(static_cast<std::size_t>(std::distance(first, last)));
        for (; first != last; ++first) data()[m_size++] = *first;
    }
    V* insert(const V* at, V v) { return corvin_detail::InsertInto(*this, at, v); }
    V* erase(const V* at) { return erase(at, at + 1); }
    V* erase(const V* first, const V* last)
    {
        m_size -= static_cast<std::uint32_t>(corvin_detail::EraseFrom(data(), m_size, first, last));
        return data() + (first - data());
    }
    void swap(CInlineVector& o) noexcept
    {
        CInlineVector t(std::move(o));
        o = std::move(*this);
        *this = std::move(t);
    }

    friend bool operator==(const CInlineVector& a, const CInlineVector& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    bool IsInline() const { return m_capacity == N; }
    void Grow(std::size_t n)
    {
        V* fresh = new V[n];
        std::copy(begin(), end(), fresh);
        if (!IsInline()) delete[] m_heap;
        m_heap = fresh;
        m_capacity = static_cast<std::uint32_t>(n);
    }
    void Release()
    {
        if (!IsInline()) delete[] m_heap;
        m_capacity = N;
        m_size = 0;
    }
    // This one is empty and in place.
    void TakeFrom(CInlineVector& o)
    {
        // All N in place, a copy of fixed length: no call to copy one or two.
        if (o.IsInline())
            std::copy(o.m_inline, o.m_inline + N, m_inline);
        else
            m_heap = o.m_heap;
        m_size = o.m_size;
        m_capacity = o.m_capacity;
        o.m_capacity = N;
        o.m_size = 0;
    }

    union {
        V m_inline[N] = {};
        V* m_heap;
    };
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = N;
};
