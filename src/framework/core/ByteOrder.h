#pragma once
// Fixed-size numbers kept in bytes in a stated order, read and written the
// same on any host. The program's files and most picture formats store the
// least significant byte first; MIDI files and Mac pictures the most.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace byteorder_detail {
template <std::size_t N> struct Bits;
template <> struct Bits<1> {
    using type = std::uint8_t;
};
template <> struct Bits<2> {
    using type = std::uint16_t;
};
template <> struct Bits<4> {
    using type = std::uint32_t;
};
template <> struct Bits<8> {
    using type = std::uint64_t;
};
} // namespace byteorder_detail

// T is any integer or floating-point type (its bit pattern for the latter).
template <class T> T LoadLE(const void* at)
{
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
    using U = typename byteorder_detail::Bits<sizeof(T)>::type;
    const auto* p = static_cast<const unsigned char*>(at);
    U v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) v = static_cast<U>(v | static_cast<U>(U(p[i]) << (8 * i)));
    return std::bit_cast<T>(v);
}

template <class T> void StoreLE(void* at, T value)
{
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
    using U = typename byteorder_detail::Bits<sizeof(T)>::type;
    auto* p = static_cast<unsigned char*>(at);
    const U v = std::bit_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

template <class T> T LoadBE(const void* at)
{
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
    using U = typename byteorder_detail::Bits<sizeof(T)>::type;
    const auto* p = static_cast<const unsigned char*>(at);
    U v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) v = static_cast<U>(U(v << 8) | p[i]);
    return std::bit_cast<T>(v);
}

inline std::uint16_t LoadLE16(const void* at)
{
    return LoadLE<std::uint16_t>(at);
}
inline std::uint32_t LoadLE32(const void* at)
{
    return LoadLE<std::uint32_t>(at);
}
inline std::uint16_t LoadBE16(const void* at)
{
    return LoadBE<std::uint16_t>(at);
}
inline std::uint32_t LoadBE32(const void* at)
{
    return LoadBE<std::uint32_t>(at);
}
