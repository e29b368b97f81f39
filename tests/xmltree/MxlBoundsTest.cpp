// Compressed scores that unpack to far more than they weigh: the archives
// are built here, small, from deflate blocks that repeat.
#include "support/OwnTempFolder.h"
#include "xmltree/core/mxlfile.h"
#include "xmltree/core/xmlparse.h"
#include "xmltree/core/xmlreader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace MusicXML2;

namespace {

struct ZipEntry {
    std::string name;
    std::string deflated; // raw deflate data
    uint32_t crc;
    uint64_t size;
};

// The raw deflate stream of text repeated times times: the text is
// compressed once, flushed to a block boundary with a fresh dictionary, and
// that block is repeated, so a huge entry costs a few kilobytes here.
ZipEntry Deflated(const std::string& name, const std::string& text, uint64_t times = 1)
{
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string block(deflateBound(&z, uLong(text.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef*>(block.data());
    z.avail_out = uInt(block.size());
    EXPECT_EQ(deflate(&z, Z_FULL_FLUSH), Z_OK);
    block.resize(block.size() - z.avail_out);
    deflateEnd(&z);
    ZipEntry e{name, {}, 0, text.size() * times};
    uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size()));
    e.crc = crc;
    for (uint64_t k = 0; k < times; ++k) e.deflated += block;
    for (uint64_t k = 1; k < times; ++k) e.crc = uint32_t(crc32_combine(e.crc, crc, z_off_t(text.size())));
    e.deflated += std::string("\x03\x00", 2); // an empty final block
    return e;
}

void Put16(std::string& out, unsigned v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

std::string Zip(const std::vector<ZipEntry>& entries)
{
    std::string out, dir;
    for (const ZipEntry& e : entries) {
        const uint32_t offset = uint32_t(out.size());
        Put32(out, 0x04034b50);
        Put16(out, 20), Put16(out, 0), Put16(out, 8), Put16(out, 0), Put16(out, 0);
        Put32(out, e.crc), Put32(out, uint32_t(e.deflated.size())), Put32(out, uint32_t(e.size));
        Put16(out, unsigned(e.name.size())), Put16(out, 0);
        out += e.name + e.deflated;
        Put32(dir, 0x02014b50);
        Put16(dir, 20), Put16(dir, 20), Put16(dir, 0), Put16(dir, 8), Put16(dir, 0), Put16(dir, 0);
        Put32(dir, e.crc), Put32(dir, uint32_t(e.deflated.size())), Put32(dir, uint32_t(e.size));
        Put16(dir, unsigned(e.name.size())), Put16(dir, 0), Put16(dir, 0), Put16(dir, 0), Put16(dir, 0);
        Put32(dir, 0), Put32(dir, offset);
        dir += e.name;
    }
    const uint32_t dirOffset = uint32_t(out.size());
    out += dir;
    Put32(out, 0x06054b50);
    Put16(out, 0), Put16(out, 0), Put16(out, unsigned(entries.size())), Put16(out, unsigned(entries.size()));
    Put32(out, uint32_t(dir.size())), Put32(out, dirOffset), Put16(out, 0);
    return out;
}

const std::string kContainer = "<?xml version=\"1.0\"?><container><rootfiles>"
                               "<rootfile full-path=\"score.xml\"/></rootfiles></container>";

// Counts what the parser reports, building nothing.
class Counter : public reader {
public:
    long elements = 0;
    std::string error;
    bool OnXmlDecl(const char*, const char*, int) override { return true; }
    bool OnDocType(const char*, bool, const char*, const char*) override { return true; }
    bool OnElementStart(const char*) override { return ++elements, true; }
    bool OnAttribute(const char*, const char*) override { return true; }
    void OnValue(const char*) override {}
    bool OnElementEnd(const char*) override { return true; }
    void OnError(const char* message, int line) override
    {
        error = std::string(message) + " on line " + std::to_string(line);
    }
};

} // namespace

TEST(MxlBounds, TheSmallArchiveTestedIsReadable)
{
    std::string score, error;
    ASSERT_TRUE(ReadMxlBytes(Zip({Deflated("META-INF/container.xml", kContainer),
                                  Deflated("score.xml", "<a>" + std::string(1000, ' ') + "</a>", 3)}),
                             score, error))
        << error;
    EXPECT_EQ(score.size(), 3u * 1007);
}

// 300 MB of score in about 300 KB.
std::string Bomb()
{
    return Zip({Deflated("META-INF/container.xml", kContainer), Deflated("score.xml", std::string(1 << 20, ' '), 300)});
}

TEST(MxlBounds, WhatTheArchiveUnpacksToIsBoundedAsAWhole)
{
    const std::string kilo(1024, ' ');
    struct Case {
        const char* what;
        std::string archive;
        size_t limit;
        const char* error;
    } cases[] = {
        {"bomb", Bomb(), kMaxScoreBytes, "the archive unpacks to more than 256 MB"},
        // Each entry fits; the container and the score together do not.
        {"sum", Zip({Deflated("META-INF/container.xml", kContainer + kilo), Deflated("score.xml", kilo)}), 2048,
         "the archive unpacks to more than 2048 bytes"},
    };
    for (const Case& c : cases) {
        EXPECT_LT(c.archive.size(), 1u << 20) << c.what;
        std::string score, error;
        EXPECT_FALSE(ReadMxlBytes(c.archive, score, error, c.limit)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_TRUE(score.empty()) << c.what;
    }
}

TEST(MxlBounds, AScoreOfTooManyElementsIsRefusedWithItsOwnMessage)
{
    // 16 MB of "<b/>" in a few kilobytes: more elements than a tree is built for.
    std::string block;
    for (int k = 0; k < 100000; ++k) block += "<b/>";
    const std::string archive = Zip({Deflated("META-INF/container.xml", kContainer), Deflated("score.xml", block, 39)});
    EXPECT_LT(archive.size(), 64u * 1024);
    // Packed a thousand to one, it is no score and is not unpacked at all.
    std::string unpacked, error;
    EXPECT_FALSE(ReadMxlBytes(archive, unpacked, error));
    EXPECT_NE(error.find("score.xml unpacks to 14 MB from "), std::string::npos) << error;
    EXPECT_NE(error.find(", more than a score packs to"), std::string::npos) << error;
    // Read as plain XML, the parser counts its elements.
    unpacked.clear();
    for (int k = 0; k < 39; ++k) unpacked += block;
    for (long extra : {0L, 1L}) {
        // The root and 3,900,000 elements unpacked, and the rest up to the limit.
        std::string score = "<a>" + unpacked;
        for (long k = 0; k < 99999 + extra; ++k) score += "<b/>";
        score += "</a>";
        Counter sink;
        const bool ok = ParseXmlBuffer(score.data(), score.size(), &sink);
        EXPECT_EQ(sink.elements, kMaxElementCount) << extra;
        if (extra == 0) {
            EXPECT_TRUE(ok) << sink.error;
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(sink.error, "too many elements (at most 4000000 are read) on line 1");
        }
    }
}

TEST(MxlBounds, TheTreeReaderSaysWhyItRefusesABomb)
{
    const std::string archive = Bomb();
    const std::string path = (testsupport::OwnTempFolder() / "mxl-bomb.mxl").string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(archive.data(), 1, archive.size(), f);
    std::fclose(f);
    xmlreader reader;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(reader.ReadFile(path.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "can't read compressed file " + path + ": the archive unpacks to more than 256 MB\n");
}
