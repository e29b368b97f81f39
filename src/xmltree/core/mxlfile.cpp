/*
 * Takes the score out of a compressed MusicXML archive held in memory. The end record leads to the
 * central directory, which gives one Entry per file, and extract unpacks and verifies a single
 * entry. ReadMxlBytes first unpacks the container to learn the score's name and then the score,
 * both charged to one budget. Failures return false with a reason in error, and the output string
 * may by then hold partial data.
 */
#include "xmltree/core/mxlfile.h"

#include "framework/core/ByteOrder.h"
#include "xmltree/core/xmlparse.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Files.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace MusicXML2 {

namespace {

// One record of the central directory. The sizes and checksum are taken from here because a local
// header may leave them zero when the archive was written as a stream.
struct Entry {
    std::string name;
    uint16_t method;
    uint32_t crc, compressed, size, localOffset;
};

// A compressed score's entry unpacks to at most this many times its packed
// size, plus an allowance for small entries.
constexpr size_t kMaxPackRatio = 200;
// Added to the ratio's product: an entry packed to 5,000 bytes may declare up to 200 * 5,000 +
// 1,048,576 = 2,048,576 bytes.
constexpr size_t kRatioAllowance = size_t(1) << 20;

// Reads the archive in place without copying it, so the bytes must outlive the object. fLimit only
// words the error message; the budget passed to extract does the limiting.
class Zip {
public:
    Zip(std::string_view bytes, size_t limit)
        : fData(reinterpret_cast<const unsigned char*>(bytes.data())), fSize(bytes.size()), fLimit(limit)
    {
    }

    bool directory(std::vector<Entry>& entries, std::string& error)
    {
        if (fSize < 22) return (error = "not a zip archive"), false;
        // The end record takes 22 bytes and may be followed by a comment of up to 65,535, so the
        // search goes no further back than that.
        size_t lowest = fSize > 22 + 65535 ? fSize - 22 - 65535 : 0;
        size_t eocd = SIZE_MAX;
        // The decrement comes before the body, so the first offset tried is fSize - 22 and the
        // last is lowest itself. Going backwards finds the last signature in the file.
        for (size_t i = fSize - 22 + 1; i-- > lowest;)
            if (LoadLE32(fData + i) == 0x06054b50) {
                eocd = i;
                break;
            }
        if (eocd == SIZE_MAX) return (error = "zip directory not found"), false;
        uint16_t count = LoadLE16(fData + eocd + 10);
        uint32_t dirSize = LoadLE32(fData + eocd + 12);
        uint32_t dirOffset = LoadLE32(fData + eocd + 16);
        if (size_t(dirOffset) + dirSize > eocd) return (error = "zip directory out of bounds"), false;
        size_t p = dirOffset, end = size_t(dirOffset) + dirSize;
        for (uint16_t i = 0; i < count; ++i) {
            // p never passes end, so the difference cannot wrap. A count larger than the number of
            // records fails here.
            if (end - p < 46 || LoadLE32(fData + p) != 0x02014b50) return (error = "damaged zip directory"), false;
            Entry e;
            e.method = LoadLE16(fData + p + 10);
            e.crc = LoadLE32(fData + p + 16);
            e.compressed = LoadLE32(fData + p + 20);
            e.size = LoadLE32(fData + p + 24);
            size_t nameLen = LoadLE16(fData + p + 28), extraLen = LoadLE16(fData + p + 30),
                   commentLen = LoadLE16(fData + p + 32);
            e.localOffset = LoadLE32(fData + p + 42);
            // The three variable parts must fit behind the 46 fixed bytes before the name is read
            // and p moves on.
            if (end - p - 46 < nameLen + extraLen + commentLen) return (error = "damaged zip directory"), false;
            e.name.assign(reinterpret_cast<const char*>(fData + p + 46), nameLen);
            entries.push_back(e);
            p += 46 + nameLen + extraLen + commentLen;
        }
        return true;
    }

    // Unpacks e when its size fits in budget, which it then takes from.
    bool extract(const Entry& e, std::string& out, std::string& error, size_t& budget)
    {
        size_t p = e.localOffset;
        if (p > fSize || fSize - p < 30 || LoadLE32(fData + p) != 0x04034b50)
            return (error = "damaged zip entry " + e.name), false;
        // The local header has its own name and extra lengths, which may differ from the
        // directory's. With p at 0, a name of 22 bytes and no extra field, the data starts at 52.
        size_t start = p + 30 + LoadLE16(fData + p + 26) + LoadLE16(fData + p + 28);
        // Testing start first keeps the subtraction from wrapping.
        if (start > fSize || fSize - start < e.compressed) return (error = "zip entry out of bounds: " + e.name), false;
        // The declared size bounds the inflation below, so a bomb stops here.
        if (e.size > budget) return (error = "the archive unpacks to more than " + SizeText(fLimit)), false;
        // Scores pack ten to forty to one; two hundred to one is no score.
        if (e.method == 8 && e.size > kMaxPackRatio * size_t(e.compressed) + kRatioAllowance)
            return (error = e.name + " unpacks to " + SizeText(e.size) + " from " + SizeText(e.compressed) +
                            ", more than a score packs to"),
                   false;
        // Charged before unpacking and not given back on failure.
        budget -= e.size;
        const unsigned char* src = fData + start;
        out.assign(e.size, '\0');
        if (e.method == 0) {
            if (e.compressed != e.size) return (error = "damaged zip entry " + e.name), false;
            if (e.size) std::memcpy(&out[0], src, e.size);
        } else if (e.method == 8) {
            z_stream z{};
            // Negative window bits select raw deflate data, since zip entries carry no zlib
            // header.
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return (error = "cannot inflate " + e.name), false;
            z.next_in = const_cast<Bytef*>(src);
            z.avail_in = e.compressed;
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = e.size;
            // All input and the full output buffer are handed over at once, so one call has to
            // reach the end of the stream. Data longer than declared runs out of room and shorter
            // data misses the total; both count as damage.
            int rc = inflate(&z, Z_FINISH);
            bool ok = rc == Z_STREAM_END && z.total_out == e.size;
            // Released before ok is tested, so that the failing path frees zlib's state too.
            inflateEnd(&z);
            if (!ok) return (error = "damaged compressed data in " + e.name), false;
        } else {
            return (error = "unsupported zip compression method in " + e.name), false;
        }
        if (crc32(0L, reinterpret_cast<const Bytef*>(out.data()), uInt(out.size())) != e.crc)
            return (error = "checksum mismatch in " + e.name), false;
        return true;
    }

private:
    const unsigned char* fData;
    size_t fSize;
    size_t fLimit;
};

// Finds the first rootfile's full-path in container.xml.
class ContainerSink : public reader {
public:
    std::string path;
    bool OnXmlDecl(const char*, const char*, int) override { return true; }
    bool OnDocType(const char*, bool, const char*, const char*) override { return true; }
    bool OnElementStart(const char* name) override
    {
        // Set anew at every element start, so the attributes that follow are matched to the right
        // element.
        fInRoot = std::strcmp(name, "rootfile") == 0;
        return true;
    }
    bool OnAttribute(const char* name, const char* value) override
    {
        // The empty test keeps the first path when several rootfiles are listed.
        if (fInRoot && path.empty() && std::strcmp(name, "full-path") == 0) path = value;
        return true;
    }
    void OnValue(const char*) override {}
    bool OnElementEnd(const char*) override { return true; }
    void OnError(const char*, int) override {}

private:
    bool fInRoot = false;
};

} // namespace

bool IsZipBytes(std::string_view bytes)
{
    // The signature read below needs four bytes.
    if (bytes.size() < 4) return false;
    // A local entry, or the end record of an archive with no entries.
    uint32_t sig = LoadLE32(bytes.data());
    return sig == 0x04034b50 || sig == 0x06054b50;
}

bool ReadMxlScore(const std::string& path, std::string& score, std::string& error)
{
    CFileBytes bytes;
    // Turns a file exception into the false and error text that callers get for a bad archive.
    try {
        bytes = ReadFileBytes(path, kMaxScoreBytes);
    } catch (const CFileException& e) {
        error = e.what();
        return false;
    }
    return ReadMxlBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), score, error);
}

bool ReadMxlBytes(std::string_view bytes, std::string& score, std::string& error, size_t maxUnpacked)
{
    Zip zip(bytes, maxUnpacked);
    // Shared by both extractions: with a limit of 1,000 bytes, a container of 300 leaves 700 for
    // the score.
    size_t budget = maxUnpacked;
    std::vector<Entry> entries;
    if (!zip.directory(entries, error)) return false;
    std::string target;
    for (const Entry& e : entries) {
        if (e.name != "META-INF/container.xml") continue;
        std::string container;
        if (!zip.extract(e, container, error, budget)) return false;
        ContainerSink sink;
        ParseXmlBuffer(container.data(), container.size(), &sink);
        // Stays empty when the container names no rootfile, and the loop below then falls back on
        // file names.
        target = sink.path;
        break;
    }
    for (const Entry& e : entries) {
        // Without a target, the first XML file outside META-INF in directory order is taken; with
        // one, the name must match exactly.
        bool candidate = target.empty() ? e.name.rfind("META-INF/", 0) != 0 &&
                                              (e.name.ends_with(".xml") || e.name.ends_with(".musicxml"))
                                        : e.name == target;
        // The first candidate decides the result: if it fails to unpack, no other entry is tried.
        if (candidate) return zip.extract(e, score, error, budget);
    }
    error = target.empty() ? "no score in the archive" : "the archive lacks its score " + target;
    return false;
}

} // namespace MusicXML2
