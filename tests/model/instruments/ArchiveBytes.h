#pragma once
// Hand-written archive bytes for the layout tests.
#include "framework/core/Archive.h"
#include "framework/core/Types.h"

#include <cstring>
#include <string>
#include <vector>

struct Bytes {
    std::vector<BYTE> b;

    Bytes& u8(int v)
    {
        b.push_back(static_cast<BYTE>(v));
        return *this;
    }
    Bytes& u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    Bytes& i32(long long v)
    {
        const auto u = static_cast<std::uint32_t>(v);
        return u8(u & 0xFF).u8((u >> 8) & 0xFF).u8((u >> 16) & 0xFF).u8((u >> 24) & 0xFF);
    }
    // A wide archive string shorter than 255 units.
    Bytes& str(const std::u16string& s)
    {
        u8(0xFF).u8(0xFE).u8(0xFF).u8(static_cast<int>(s.size()));
        for (char16_t c : s) u16(c);
        return *this;
    }
    Bytes& append(const Bytes& o)
    {
        b.insert(b.end(), o.b.begin(), o.b.end());
        return *this;
    }
};

template <class T> std::vector<BYTE> StoreObject(T& obj)
{
    std::vector<BYTE> out;
    CArchive ar(CArchive::store, out);
    obj.Serialize(ar);
    return out;
}

// Loads obj from the bytes and returns how many were left unread.
template <class T> size_t LoadObject(T& obj, const std::vector<BYTE>& bytes)
{
    CArchive ar(bytes.data(), bytes.size());
    obj.Serialize(ar);
    return ar.BytesRemaining();
}
