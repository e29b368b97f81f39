/*
 * Reads a memory block through a moving position that never passes the end, and collects written
 * bytes in a growing buffer. The fixed-size reads go through GetBufferPtr, which makes the check
 * before the position moves.
 */
#include "picture/PLDataSource.h"

#include "framework/core/ByteOrder.h"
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
    // Compared with what remains, since m_pos + n could wrap round. With 10 bytes and position 8,
    // asking for 4 fails.
    if (n > m_size - m_pos)
        throw PLTextException(PL_ERREND_OF_FILE, "Unexpected end of file: the picture data is truncated.");
    return m_data + m_pos;
}

size_t PLDataSource::ReadUpTo(BYTE* dst, size_t n)
{
    size_t k = n < GetBytesLeft() ? n : GetBytesLeft();
    // An empty source may have a null pointer, which memcpy must not get.
    if (k) std::memcpy(dst, m_data + m_pos, k);
    m_pos += k;
    return k;
}

void PLDataSource::Seek(size_t pos)
{
    // The end itself is allowed; the next read then throws.
    if (pos > m_size)
        throw PLTextException(PL_ERREND_OF_FILE, "Unexpected end of file: an offset points past the data.");
    m_pos = pos;
}

WORD PLDataSource::ReadWordLE()
{
    return LoadLE16(ReadNBytes(2));
}

WORD PLDataSource::ReadWordBE()
{
    return LoadBE16(ReadNBytes(2));
}

DWORD PLDataSource::ReadDWordLE()
{
    return LoadLE32(ReadNBytes(4));
}

DWORD PLDataSource::ReadDWordBE()
{
    return LoadBE32(ReadNBytes(4));
}

void PLDataSink::WriteNBytes(const void* data, size_t n)
{
    const BYTE* p = static_cast<const BYTE*>(data);
    m_bytes.insert(m_bytes.end(), p, p + n);
}
