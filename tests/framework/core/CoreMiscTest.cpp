#include "framework/core/ByteOrder.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Files.h"
#include "framework/core/Geometry.h"
#include "framework/core/MulDiv.h"
#include "framework/core/Version.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

TEST(Version, StringComparisonAsFilesAreGated)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"9.6.5.7", "9.22", 1},    {"10.0", "9.0", -1},   {"7.35", "7.3", 1},  {"10.0", "6.45", -1},
        {"9.7.5.4", "9.7.5.4", 0}, {"9.8", "9.7.5.4", 1}, {"7.25", "7.3", -1}, {"7.30", "7.3", 1},
        {"8.0", "8.00", -1},       {"6.58", "6.59", -1},  {"9.22", "9.3", -1}, {"", "0", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        int got = CompareVersion(CString(c.a), CString(c.b));
        EXPECT_EQ((got > 0) - (got < 0), c.sign);
        // The gates compare the archive version with their literal the same way.
        ArchiveVersionScope scope{CString(c.a)};
        const std::u16string literal = CString(c.b).str();
        EXPECT_EQ(VersionAbove(literal.c_str()), c.sign > 0);
        EXPECT_EQ(VersionAtLeast(literal.c_str()), c.sign >= 0);
        EXPECT_EQ(VersionBelow(literal.c_str()), c.sign < 0);
        EXPECT_EQ(VersionAtMost(literal.c_str()), c.sign <= 0);
    }
    // A damaged file's version may hold a zero; it still compares past it.
    ArchiveVersionScope scope{CString(std::u16string(u"9.7\0"
                                                     "5",
                                                     5))};
    EXPECT_TRUE(VersionAbove(u"9.7"));
    EXPECT_TRUE(VersionBelow(u"9.7.5"));
}

TEST(Version, GlobalArchiveVersionAndScope)
{
    EXPECT_EQ(GetArchiveVersion(), CString(kProgramVersion));
    {
        ArchiveVersionScope scope(CString("6.2"));
        EXPECT_TRUE(VersionAtLeast(u"6.2"));
        EXPECT_FALSE(VersionAbove(u"6.2"));
        EXPECT_TRUE(VersionBelow(u"6.51"));
        try {
            ArchiveVersionScope inner(CString("9.0"));
            throw std::runtime_error("x");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(GetArchiveVersion(), CString("6.2"));
    }
    EXPECT_EQ(GetArchiveVersion(), CString(kProgramVersion));
}

TEST(ByteOrder, NumbersReadAndWriteInTheirStatedOrder)
{
    const unsigned char b[] = {0x01, 0x80, 0xFF, 0x7F, 0x00, 0x00, 0xF0, 0x3F};
    EXPECT_EQ(LoadLE16(b), 0x8001u);
    EXPECT_EQ(LoadBE16(b), 0x0180u);
    EXPECT_EQ(LoadLE32(b), 0x7FFF8001u);
    EXPECT_EQ(LoadBE32(b), 0x0180FF7Fu);
    // Signed types keep their sign; floating point reads its bit pattern.
    EXPECT_EQ(LoadLE<std::int16_t>(b), -32767);
    EXPECT_EQ(LoadLE<std::int32_t>(b + 2), 0x7FFF);
    EXPECT_EQ(LoadLE<std::int32_t>(b + 4), static_cast<std::int32_t>(0x3FF00000u));
    const unsigned char one[] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    EXPECT_EQ(LoadLE<double>(one), 1.0);

    unsigned char out[8] = {};
    StoreLE(out, -2.5f);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 4), (std::vector<unsigned char>{0x00, 0x00, 0x20, 0xC0}));
    StoreLE(out, std::int16_t(-2));
    EXPECT_EQ(out[0], 0xFE);
    EXPECT_EQ(out[1], 0xFF);
    StoreLE(out, std::uint64_t(0x0102030405060708ull));
    EXPECT_EQ(LoadLE<std::uint64_t>(out), 0x0102030405060708ull);
    EXPECT_EQ(out[0], 0x08);
}

TEST(MulDiv, RoundsHalfAwayFromZero)
{
    struct Case {
        int a, b, c, want;
    } cases[] = {
        {5, 1, 2, 3},
        {-5, 1, 2, -3},
        {5, -1, 2, -3},
        {-5, -1, 2, 3},
        {7, 1, 3, 2},
        {8, 1, 3, 3},
        {-8, 1, 3, -3},
        {254, 96, 254, 96},
        {100, 600, 254, 236},
        {1, 1, 0, -1},
        {2000000000, 2000000000, 1, -1},
        {2000000000, 3, 4, 1500000000},
        {5, 1, -2, -3},
    };
    for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Geometry, RectOperations)
{
    CRect r(10, 20, 30, 60);
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 40);
    EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
    EXPECT_FALSE(r.PtInRect(CPoint(30, 20)));
    CRect i;
    EXPECT_TRUE(i.IntersectRect(r, CRect(25, 0, 100, 30)));
    EXPECT_EQ(i, CRect(25, 20, 30, 30));
    EXPECT_FALSE(i.IntersectRect(r, CRect(40, 0, 50, 10)));
    EXPECT_TRUE(i.IsRectNull());
    CRect u;
    u.UnionRect(r, CRect());
    EXPECT_EQ(u, r);
    CRect n(5, 5, 1, 1);
    n.NormalizeRect();
    EXPECT_EQ(n, CRect(1, 1, 5, 5));
}

TEST(Files, AtomicWriteReplacesOnlyWhenComplete)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("corvin-files-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string path = (dir / "doc.plk").string();
    WriteFileAtomically(path, std::vector<BYTE>{1, 2, 3});
    EXPECT_EQ(ReadWholeFile(path), (std::vector<BYTE>{1, 2, 3}));
    WriteFileAtomically(path, std::vector<BYTE>{4});
    EXPECT_EQ(ReadWholeFile(path), (std::vector<BYTE>{4}));
    // A folder that does not exist: the write fails and leaves nothing behind.
    EXPECT_THROW(WriteFileAtomically((dir / "none" / "x.plk").string(), std::vector<BYTE>{1}), CFileException);
    EXPECT_THROW(ReadWholeFile((dir / "missing").string()), CFileException);
    EXPECT_THROW(ReadWholeFile(dir.string()), CFileException);
    EXPECT_THROW(ReadWholeFile(path, 0), CFileException);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 1);
    fs::remove_all(dir);
}

TEST(Files, AReplacementLeftWithoutACommitChangesNothing)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("corvin-replace-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "doc.plk").string();
    WriteFileAtomically(path, std::vector<BYTE>{1, 2, 3});
    {
        // A save that fails after writing part of the new file.
        CReplacementFile file(path);
        file.Write(std::vector<BYTE>(100000, 7).data(), 100000);
    }
    EXPECT_EQ(ReadWholeFile(path), (std::vector<BYTE>{1, 2, 3}));
    {
        CReplacementFile file(path);
        file.Write("ab", 2);
        file.Write("c", 1);
        file.Commit();
        EXPECT_THROW(file.Write("d", 1), CFileException);
    }
    EXPECT_EQ(ReadWholeFile(path), (std::vector<BYTE>{'a', 'b', 'c'}));
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 1); // no temporary file left behind
    fs::remove_all(dir);
}
