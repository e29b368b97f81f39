#pragma once
// Writes Guitar Pro file bytes field by field, so that tests can lay out a
// file by hand from the format's tables.
#include <cstdint>
#include <string>
#include <vector>

namespace gptest {

struct Bytes {
    std::vector<std::uint8_t> b;

    std::size_t size() const { return b.size(); }
    Bytes& u8(int v)
    {
        b.push_back(std::uint8_t(v));
        return *this;
    }
    Bytes& i16(int v)
    {
        u8(v & 0xFF);
        return u8((v >> 8) & 0xFF);
    }
    Bytes& i32(std::int64_t v)
    {
        for (int i = 0; i < 4; ++i) u8(int((v >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& zeros(int n)
    {
        b.insert(b.end(), n, 0);
        return *this;
    }
    Bytes& raw(const std::string& s)
    {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // Length byte, then a field of exactly n bytes (padding filled with junk).
    Bytes& fs(const std::string& s, int n)
    {
        u8(int(s.size()));
        raw(s);
        for (int i = int(s.size()); i < n; ++i) u8(0xA5);
        return *this;
    }
    // Int length, then the text.
    Bytes& is(const std::string& s)
    {
        i32(s.size());
        return raw(s);
    }
    // Int counting the bytes after it, the length byte, then the text.
    Bytes& ibs(const std::string& s)
    {
        i32(s.size() + 1);
        u8(int(s.size()));
        return raw(s);
    }
    // 64 channel records: program, six levels, two padding bytes.
    Bytes& channels(int program = 25)
    {
        for (int i = 0; i < 64; ++i) {
            i32(i == 2 ? 30 : (i == 9 ? -1 : program));
            u8(13).u8(8).zeros(4).zeros(2);
        }
        return *this;
    }
    void patch32(std::size_t at, std::int64_t v)
    {
        for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t((v >> (8 * i)) & 0xFF);
    }
};

} // namespace gptest
