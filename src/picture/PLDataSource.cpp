#include "picture/PLDataSource.h"

#include "picture/PLTextException.h"

#include <cstring>

const BYTE* PLDataSource::ReadNBytes(size_t n)
{
    const BYTE* p = GetBufferPtr(n);
    m_pos += n;
    return p;
}

const BYTE* PLDataSource::GetBufferPtr(size_t n) const
{
    if (n > m_size - m_pos)
        throw PLTextException(PL_ERREND_OF_FILE, "Unexpected end of file: the picture data is truncated.");
    return m_data + m_pos;
}

size_t PLDataSource::ReadUpTo(BYTE* dst, size_t n)
{
    size_t k = n < GetBytesLeft() ? n : GetBytesLeft();
    if (k) std::memcpy(dst, m_data + m_pos, k);
    m_pos += k;
    return k;
}

void PLDataSource::Seek(size_t pos)
{
    if (pos > m_size)
        throw PLTextException(PL_ERREND_OF_FILE, "Unexpected end of file: an offset points past the data.");
    m_pos = pos;
}

WORD PLDataSource::ReadWordLE()
{
    const BYTE* p = ReadNBytes(2);
    return WORD(p[0] | (p[1] << 8));
}

WORD PLDataSource::ReadWordBE()
{
    const BYTE* p = ReadNBytes(2);
    return WORD((p[0] << 8) | p[1]);
}

DWORD PLDataSource::ReadDWordLE()
{
    const BYTE* p = ReadNBytes(4);
    return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}

DWORD PLDataSource::ReadDWordBE()
{
    const BYTE* p = ReadNBytes(4);
    return (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | DWORD(p[3]);
}

void PLDataSink::WriteNBytes(const void* data, size_t n)
{
    const BYTE* p = static_cast<const BYTE*>(data);
    m_bytes.insert(m_bytes.end(), p, p + n);
}
