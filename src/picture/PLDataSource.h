#pragma once
// Bytes a decoder reads from and an encoder writes to. A source is a view of a
// memory block (a whole file read at once); every read is checked against the
// bytes that remain, so a decoder never reads past the end of its data.
#include "framework/core/Types.h"

#include <cstddef>
#include <string>
#include <vector>

class PLDataSource {
public:
    PLDataSource(const BYTE* data, size_t size, std::string name = {})
        : m_data(data), m_size(size), m_name(std::move(name))
    {
    }

    const std::string& GetName() const { return m_name; }
    size_t GetFileSize() const { return m_size; }
    size_t GetBytesLeft() const { return m_size - m_pos; }
    size_t GetPos() const { return m_pos; }
    const BYTE* GetData() const { return m_data; }

    // n bytes from the current position, which moves past them; throws
    // PLTextException (end of file) when fewer remain.
    const BYTE* ReadNBytes(size_t n);
    // Like ReadNBytes without moving.
    const BYTE* GetBufferPtr(size_t n) const;
    // Up to n bytes, moving past them; returns how many.
    size_t ReadUpTo(BYTE* dst, size_t n);
    void Skip(size_t n) { ReadNBytes(n); }
    void Seek(size_t pos);

    BYTE ReadByte() { return *ReadNBytes(1); }
    WORD ReadWordLE();
    WORD ReadWordBE();
    DWORD ReadDWordLE();
    DWORD ReadDWordBE();

private:
    const BYTE* m_data;
    size_t m_size;
    size_t m_pos = 0;
    std::string m_name;
};

// Grows in memory; MakeFileFromBmp writes it out only when complete.
class PLDataSink {
public:
    void WriteNBytes(const void* data, size_t n);
    void WriteByte(BYTE b) { m_bytes.push_back(b); }
    std::vector<BYTE>& Bytes() { return m_bytes; }
    const std::vector<BYTE>& Bytes() const { return m_bytes; }

private:
    std::vector<BYTE> m_bytes;
};
