/*
 * Builds a zip archive in a ".part" file and renames it to its target at the end. Create opens the
 * partial file, AddFile and AddData append one entry each and remember its sizes, checksum and
 * offset in m_entries, and Close writes the directory from that list. A write error is remembered
 * in m_failed, so Close refuses the archive even if later calls go well. Close, Create and the
 * destructor all clean up through Abandon.
 */
#include "framework/core/ZipWriter.h"

#include <zlib.h>

#include <filesystem>
#include <iterator>
#include <limits>

namespace fs = std::filesystem;

namespace {

// Low byte first, whatever the machine's own order: 0x0800 goes out as 00 08.
void Put16(std::string& b, std::uint32_t v)
{
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(std::string& b, std::uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// Raw deflate of data; false when zlib fails.
bool Deflate(const std::string& data, std::string& packed)
{
    // Negative window bits make zlib leave out its own header and trailer, which a zip entry must
    // not carry.
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    // With room for the worst case, the single deflate call below can finish the whole input;
    // anything but Z_STREAM_END is therefore a failure.
    packed.resize(deflateBound(&z, static_cast<uLong>(data.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = static_cast<uInt>(packed.size());
    const int r = deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);
    return r == Z_STREAM_END;
}

// Zip times are local DOS times; a fixed one keeps archives reproducible.
constexpr std::uint16_t kDosTime = 0, kDosDate = (1 << 5) | 1; // 1980-01-01

} // namespace

// The fields the local header and the directory share, from the flags to the
// name's length.
void CZipWriter::PutEntryFields(std::string& b, const Entry& e)
{
    Put16(b, 0x0800); // names in UTF-8
    Put16(b, e.method);
    Put16(b, kDosTime);
    Put16(b, kDosDate);
    Put32(b, e.crc);
    Put32(b, e.packed);
    Put32(b, e.size);
    Put16(b, static_cast<std::uint32_t>(e.name.size()));
}

CZipWriter::~CZipWriter()
{
    Abandon();
}

bool CZipWriter::Create(const std::string& path)
{
    // An archive still being written is dropped first, so its partial file does not stay behind.
    Abandon();
    m_path = path;
    m_partial = path + ".part";
    m_entries.clear();
    m_failed = false;
    m_out.open(fs::u8path(m_partial), std::ios::binary | std::ios::trunc);
    return m_out.is_open();
}

bool CZipWriter::AddFile(const std::string& source, const std::string& storedName)
{
    std::ifstream in(fs::u8path(source), std::ios::binary);
    if (!in) return false;
    // The whole file is held in memory, because the entry's header needs the checksum and packed
    // size before the data is written.
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    return AddData(data, storedName);
}

bool CZipWriter::AddData(const std::string& data, const std::string& storedName)
{
    // The name's length is stored in 16 bits, hence the limit.
    if (!m_out.is_open() || storedName.empty() || storedName.size() > 0xFFFF) return false;
    for (const Entry& e : m_entries)
        if (e.name == storedName) return false;
    // No zip64: an entry and the archive stay below 4 GB.
    constexpr auto kLimit = std::numeric_limits<std::uint32_t>::max();
    // On a failed stream tellp gives -1, which turns into a huge unsigned value and is refused by
    // the limit test below.
    const auto offset = static_cast<std::uint64_t>(m_out.tellp());
    std::string packed;
    if (data.size() >= kLimit || offset >= kLimit || !Deflate(data, packed)) return false;
    Entry e;
    e.name = storedName;
    e.crc = static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    e.size = static_cast<std::uint32_t>(data.size());
    if (packed.size() >= data.size()) {
        e.method = 0; // stored: deflate would not make it smaller
        packed = data;
    }
    // Set after the choice between packed and plain bytes, so it counts what is really written.
    e.packed = static_cast<std::uint32_t>(packed.size());
    e.offset = static_cast<std::uint32_t>(offset);
    std::string h;
    Put32(h, 0x04034b50);
    Put16(h, 20);
    PutEntryFields(h, e);
    Put16(h, 0);
    h += e.name;
    m_out.write(h.data(), static_cast<std::streamsize>(h.size()));
    m_out.write(packed.data(), static_cast<std::streamsize>(packed.size()));
    // The file may now hold part of an entry, so the whole archive is marked as failed, not just
    // this entry.
    if (!m_out) {
        m_failed = true;
        return false;
    }
    // Listed only once fully written, so the directory never names an entry that is missing.
    m_entries.push_back(e);
    return true;
}

bool CZipWriter::Close()
{
    if (!m_out.is_open()) return false;
    // Taken before the directory is written: this is where the directory begins, and the end
    // record needs it.
    const auto start = static_cast<std::uint64_t>(m_out.tellp());
    std::string d;
    for (const Entry& e : m_entries) {
        Put32(d, 0x02014b50);
        Put16(d, 20);
        Put16(d, 20);
        PutEntryFields(d, e);
        Put16(d, 0);
        Put16(d, 0);
        Put16(d, 0);
        Put16(d, 0);
        Put32(d, 0);
        Put32(d, e.offset);
        d += e.name;
    }
    // Measured before the end record joins the same buffer, which would otherwise be counted in.
    const auto directorySize = static_cast<std::uint32_t>(d.size());
    Put32(d, 0x06054b50);
    Put16(d, 0);
    Put16(d, 0);
    Put16(d, static_cast<std::uint32_t>(m_entries.size()));
    Put16(d, static_cast<std::uint32_t>(m_entries.size()));
    Put32(d, directorySize);
    Put32(d, static_cast<std::uint32_t>(start));
    Put16(d, 0);
    m_out.write(d.data(), static_cast<std::streamsize>(d.size()));
    // Closing flushes, so the stream is tested only afterwards, and the rename comes after both.
    m_out.close();
    if (m_failed || !m_out || m_entries.size() > 0xFFFF || start >= std::numeric_limits<std::uint32_t>::max()) {
        Abandon();
        return false;
    }
    std::error_code ec;
    fs::rename(fs::u8path(m_partial), fs::u8path(m_path), ec);
    if (ec) {
        Abandon();
        return false;
    }
    // Forgetting the name keeps a later Abandon from deleting a file there.
    m_partial.clear();
    return true;
}

void CZipWriter::Abandon()
{
    if (m_out.is_open()) m_out.close();
    if (!m_partial.empty()) {
        std::error_code ec;
        fs::remove(fs::u8path(m_partial), ec);
        m_partial.clear();
    }
}
