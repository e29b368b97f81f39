/*
 * Holds the reader and the element table against outside sources: Python's ElementTree, a corpus
 * folder named at build time, and the MusicXML schema. One test reads the corpus files that Python
 * listed and compares root name and element count. Another damages compressed scores and expects a
 * refusal with a reason, both from the archive function and from the tree reader above it. The
 * last reads the schema as plain XML and asks the factory for an element of each name declared
 * there. Tests skip where the corpus, the schema or Python is absent, so a skip says nothing about
 * the reader.
 */
#include "support/OwnTempFolder.h"
#include "xmltree/core/mxlfile.h"
#include "xmltree/core/xmlreader.h"
#include "xmltree/elements/factory.h"

#include "support/PlktoolRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

using namespace MusicXML2;
namespace fs = std::filesystem;

namespace {

const std::string kSuite = std::string(CORVIN_CORPUS_DIR) + "/musicxml-testsuite";

// Counts by python's ElementTree, which drops comments and instructions.
const char* kReference = R"PY(
import sys, glob, os, zipfile, re
import xml.etree.ElementTree as ET
for path in sorted(glob.glob(os.path.join(sys.argv[1], '*'))):
    if path.endswith('.xml'):
        root = ET.parse(path).getroot()
    elif path.endswith('.mxl'):
        z = zipfile.ZipFile(path)
        c = ET.fromstring(z.read('META-INF/container.xml'))
        full = [e.get('full-path') for e in c.iter() if e.tag.endswith('rootfile')][0]
        root = ET.fromstring(z.read(full))
    else:
        continue
    print(os.path.basename(path), root.tag, sum(1 for _ in root.iter()))
)PY";

// Maps a file name to its root tag and element count by running the script above over the corpus.
// When Python gives no usable output the map is empty, and the caller takes that as a reason to
// skip.
std::map<std::string, std::pair<std::string, long>> referenceCounts()
{
    std::string script = (testsupport::OwnTempFolder() / "xmltree_counts.py").string();
    if (std::FILE* f = std::fopen(script.c_str(), "w")) {
        std::fputs(kReference, f);
        std::fclose(f);
    }
    std::map<std::string, std::pair<std::string, long>> out;
    const std::string listing =
        fixtures::RunCommand("python3 " + fixtures::ShellQuote(script) + " " + fixtures::ShellQuote(kSuite), false).out;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string name, root;
        long count = 0;
        // A line enters the map when it reads as two words and a number, so other output cannot
        // become an expected count.
        if (in >> name >> root >> count) out[name] = {root, count};
    }
    return out;
}

// Counts the root and its descendants without comments and instructions, to match ElementTree's
// iter(). A root with two child elements and one comment gives 1 + 2 = 3.
long countElements(const Sxmlelement& root)
{
    // Starts at one because the iterator leaves out the element it begins from.
    long n = 1;
    for (auto it = root->Begin(); it != root->End(); ++it)
        if ((*it)->getType() != k_comment && (*it)->getType() != k_pi) ++n;
    return n;
}

} // namespace

TEST(MusicXmlCorpus, EveryFileGivesTheElementsElementTreeFinds)
{
    if (!fs::is_directory(kSuite)) GTEST_SKIP() << "corpus not found at " << kSuite;
    auto reference = referenceCounts();
    if (reference.empty()) GTEST_SKIP() << "python3 with xml.etree is not available";
    int files = 0;
    for (const auto& [name, expected] : reference) {
        std::string path = kSuite + "/" + name;
        xmlreader reader;
        // Captured so that the reader's messages appear beside the name of the file that failed.
        testing::internal::CaptureStderr();
        SXMLFile file = reader.ReadFile(path.c_str());
        std::string errors = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(file) << name << ": " << errors;
        Sxmlelement root = file->Elements();
        EXPECT_EQ(root->getName(), expected.first) << name;
        EXPECT_EQ(countElements(root), expected.second) << name;
        ++files;
    }
    // Without this floor, a listing that broke off after a few files would still pass.
    EXPECT_GE(files, 150);
}

TEST(MxlFile, DamagedArchivesGiveAReasonAndNoScore)
{
    fs::path dir = testsupport::OwnTempFolder() / "xmltree_mxl";
    fs::create_directories(dir);
    auto write = [&](const char* name, const std::string& bytes) {
        fs::path p = dir / name;
        std::FILE* f = std::fopen(p.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return p.string();
    };
    std::string score, error;
    // Four bytes of a local header signature with no end record, so there is no directory to look
    // for.
    EXPECT_FALSE(ReadMxlScore(write("short.mxl", std::string("PK\3\4", 4)), score, error));
    EXPECT_EQ(error, "not a zip archive");

    // An end record whose directory lies beyond the file.
    std::string eocd("PK\5\6\0\0\0\0\1\0\1\0\x40\0\0\0\x10\0\0\0\0\0", 22);
    // The record puts the directory at offset 16 (0x10) with a length of 64 (0x40), so it would
    // end at 80, while the file has 4 + 12 + 22 = 38 bytes. The explicit length 22 keeps the zero
    // bytes in the string.
    EXPECT_FALSE(
        ReadMxlScore(write("beyond.mxl", std::string("PK\3\4", 4) + std::string(12, 'x') + eocd), score, error));
    EXPECT_EQ(error, "zip directory out of bounds");
    // The same file through the tree reader: no tree comes back, and the archive's reason is
    // printed after the path.
    xmlreader reader;
    std::string beyond = (dir / "beyond.mxl").string();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(reader.ReadFile(beyond.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "can't read compressed file " + beyond + ": zip directory out of bounds\n");

    std::string real = kSuite + "/90a-Compressed-MusicXML.mxl";
    // The skip stands here, after the archives made by hand, so those are checked without the
    // corpus too.
    if (!fs::exists(real)) GTEST_SKIP() << "corpus not found at " << kSuite;
    std::string bytes;
    {
        std::FILE* f = std::fopen(real.c_str(), "rb");
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
        std::fclose(f);
    }
    // Every truncation fails cleanly or still finds the score.
    for (size_t cut = 0; cut < bytes.size(); cut += 97) {
        // Fresh strings for each cut, so a reason left from an earlier one cannot hide a failure
        // that gives none.
        std::string s, e;
        if (!ReadMxlScore(write("cut.mxl", bytes.substr(0, cut)), s, e)) {
            EXPECT_FALSE(e.empty());
        }
    }
    // A flipped byte in the compressed data is caught by the checksum or inflate.
    std::string flipped = bytes;
    flipped[bytes.size() / 3] ^= 0x55;
    std::string s, e;
    if (!ReadMxlScore(write("flipped.mxl", flipped), s, e)) {
        EXPECT_FALSE(e.empty());
    }
    // The undamaged archive must be read, which ties the failures above to the damage.
    EXPECT_TRUE(ReadMxlScore(real, s, e)) << e;
}

// Every element the MusicXML 2.0 schema declares has its own type.
TEST(MusicXmlCorpus, TheSchemasElementsAreAllInTheTable)
{
    std::string xsd = std::string(CORVIN_CORPUS_DIR) + "/musicxml-2.0-schema/musicxml.xsd";
    if (!fs::exists(xsd)) GTEST_SKIP() << "schema not found at " << xsd;
    xmlreader reader;
    testing::internal::CaptureStderr();
    SXMLFile file = reader.ReadFile(xsd.c_str());
    std::string errors = testing::internal::GetCapturedStderr();
    // Shows at most the last 400 characters: of 1000 it prints those from 600 on.
    ASSERT_TRUE(file) << errors.substr(errors.size() > 400 ? errors.size() - 400 : 0);
    Sxmlelement root = file->Elements();
    // A set, since a schema may declare one name in several places. Elements without a name
    // attribute give an empty string and are passed over.
    std::set<std::string> declared;
    for (auto it = root->Begin(); it != root->End(); ++it)
        if ((*it)->getName() == "xs:element" && !(*it)->GetAttributeValue("name").empty())
            declared.insert((*it)->GetAttributeValue("name"));
    // Guards the loop below, which would pass with nothing to check.
    EXPECT_GT(declared.size(), 300u);
    testing::internal::CaptureStderr();
    for (const std::string& name : declared) {
        Sxmlelement e = factory::instance().create(name);
        // Types 1 and 2 are the comment and the instruction, so a schema element must lie above
        // them.
        EXPECT_TRUE(e && e->getType() > 2) << name;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
