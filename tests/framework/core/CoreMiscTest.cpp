/*
 * Checks the small core helpers (version gates, byte order, MulDiv, rectangles) and, at greater
 * length, how files are saved. A save writes to a temporary file beside its target and takes
 * effect only on Commit; without one the target stays as it was. Later saves clear away the
 * temporary files of processes that have ended, but must leave those of saves still running. The
 * file tests use child processes and pipes to bring about such killed and running saves, each in a
 * folder named after the process id.
 */
#include "framework/core/ByteOrder.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Files.h"
#include "framework/core/Geometry.h"
#include "framework/core/MulDiv.h"
#include "framework/core/Version.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Versions compare as text, character by character, and not as numbers. "9.22" is below "9.3"
// because '2' is below '3', "10.0" is below "9.0", and "8.0" is below "8.00" because it is a
// prefix of it.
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
        // Only the sign of CompareVersion's result counts, so it is reduced to -1, 0 or 1 before
        // the comparison.
        EXPECT_EQ((got > 0) - (got < 0), c.sign);
        // The gates compare the archive version with their literal the same way.
        ArchiveVersionScope scope{CString(c.a)};
        // The gates take a bare pointer, so the string is kept in a variable that outlives the
        // four calls.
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
    // After "9.7" the version goes on with a zero and a '5'. Being longer puts it above "9.7", and
    // the zero, which is less than '.', puts it below "9.7.5".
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
        // The exception leaves the inner scope early. Its destructor must bring back "6.2", the
        // value it found, and not the program's own version.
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
    // Offsets 2 and 4 can't both be multiples of four in memory, so at least one of these loads is
    // from an unaligned address.
    EXPECT_EQ(LoadLE<std::int32_t>(b + 2), 0x7FFF);
    EXPECT_EQ(LoadLE<std::int32_t>(b + 4), static_cast<std::int32_t>(0x3FF00000u));
    const unsigned char one[] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    EXPECT_EQ(LoadLE<double>(one), 1.0);

    unsigned char out[8] = {};
    // -2.5f has the bit pattern 0xC0200000, stored low byte first. StoreLE writes as many bytes as
    // its argument's type has, so the cast at each call decides the width.
    StoreLE(out, -2.5f);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 4), (std::vector<unsigned char>{0x00, 0x00, 0x20, 0xC0}));
    StoreLE(out, std::int16_t(-2));
    EXPECT_EQ(out[0], 0xFE);
    EXPECT_EQ(out[1], 0xFF);
    StoreLE(out, std::uint64_t(0x0102030405060708ull));
    EXPECT_EQ(LoadLE<std::uint64_t>(out), 0x0102030405060708ull);
    EXPECT_EQ(out[0], 0x08);
}

// An exact half moves away from zero, so 5/2 gives 3 and -5/2 gives -3, while 7/3 gives 2. A zero
// divisor or a quotient that doesn't fit an int gives -1. In 2000000000 * 3 / 4 only the product
// is too large for 32 bits, so it must be formed in a wider type.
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
    // The left and top edges belong to the rectangle, but the right edge at x = 30 is already
    // outside.
    EXPECT_FALSE(r.PtInRect(CPoint(30, 20)));
    CRect i;
    EXPECT_TRUE(i.IntersectRect(r, CRect(25, 0, 100, 30)));
    EXPECT_EQ(i, CRect(25, 20, 30, 30));
    // The rectangles lie apart, so the call must also clear i, which still holds the previous
    // intersection.
    EXPECT_FALSE(i.IntersectRect(r, CRect(40, 0, 50, 10)));
    EXPECT_TRUE(i.IsRectNull());
    CRect u;
    // An empty rectangle adds nothing. Taken as a point at the origin, it would have stretched the
    // union to (0, 0, 30, 60).
    u.UnionRect(r, CRect());
    EXPECT_EQ(u, r);
    CRect n(5, 5, 1, 1);
    n.NormalizeRect();
    EXPECT_EQ(n, CRect(1, 1, 5, 5));
}

TEST(Files, AtomicWriteReplacesOnlyWhenComplete)
{
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folders.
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
    // Counting every entry shows that neither the two saves nor the failed one left a temporary
    // file beside doc.plk.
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
        // Commit ends the replacement, and a later write must throw and not reach the file that is
        // now in place.
        EXPECT_THROW(file.Write("d", 1), CFileException);
    }
    EXPECT_EQ(ReadWholeFile(path), (std::vector<BYTE>{'a', 'b', 'c'}));
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 1); // no temporary file left behind
    fs::remove_all(dir);
}

// A writer that learns its first bytes last puts them right before the
// commit: longer, shorter or as long, the rest follows them unchanged, also
// when it is longer than the piece the move takes at a time.
TEST(Files, TheStartOfAReplacementIsReplacedAndTheRestFollowsIt)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("corvin-replace-start-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "doc.plk").string();
    std::vector<BYTE> rest((size_t(1) << 20) * 2 + 777);
    // The term i / 251 breaks the 256-byte period of i * 7, so a block copied from a wrong offset
    // shows up as a difference.
    for (size_t i = 0; i < rest.size(); ++i) rest[i] = static_cast<BYTE>(i * 7 + i / 251);
    // The old start has 10 bytes, so the rest moves down by 7, stays, or moves up by 30. When it
    // moves up, copying piece by piece from the front would overwrite bytes not yet moved.
    for (size_t newSize : {size_t(3), size_t(10), size_t(40)}) {
        SCOPED_TRACE(newSize);
        const std::vector<BYTE> oldStart(10, 0xAA), newStart(newSize, 0x55);
        {
            CReplacementFile file(path);
            file.Write(oldStart.data(), oldStart.size());
            file.Write(rest.data(), rest.size());
            file.ReplaceStart(oldStart.size(), newStart.data(), newStart.size());
            file.Write("z", 1); // writing goes on at the end
            file.Commit();
        }
        std::vector<BYTE> expected = newStart;
        expected.insert(expected.end(), rest.begin(), rest.end());
        expected.push_back('z');
        EXPECT_TRUE(ReadWholeFile(path) == expected);
    }
    fs::remove_all(dir);
}

namespace {

std::filesystem::path FreshFolder(const char* name)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    // A folder left by an earlier run with the same process id is removed first, so that the tests
    // can count entries from a known state. Each caller removes the folder at its end.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A file that can't be opened reads as an empty string, so comparing with a non-empty text also
// proves that the file exists.
std::string ReadText(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(Files, ASaveGoesThroughALinkAndRefusesWhatItMustNotReplace)
{
    namespace fs = std::filesystem;
    const fs::path dir = FreshFolder("corvin-targets");
    const fs::path real = dir / "real.plk";
    WriteFileAtomically(real.string(), "old", 3);
    // The link is relative, so a save has to resolve it against the link's own folder and not the
    // working directory.
    fs::create_symlink("real.plk", dir / "link.plk");
    WriteFileAtomically((dir / "link.plk").string(), "new", 3);
    EXPECT_TRUE(fs::is_symlink(dir / "link.plk")) << "the link stays a link";
    EXPECT_EQ(ReadText(real), "new");

    const fs::path locked = dir / "locked.plk";
    WriteFileAtomically(locked.string(), "keep", 4);
    // Renaming a file over another needs write permission on the folder only, so the save must
    // look at the target's own mode to refuse it.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read);
    const fs::path fifo = dir / "fifo.plk";
    // A plain open of a pipe for writing waits for a reader, so the save must see what the target
    // is before it opens it that way.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    struct Case {
        fs::path target;
        const char* reason;
    } cases[] = {
        {locked, "is read-only"},
        {fifo, "is a pipe, not a file"},
        {"/dev/null", "is a device, not a file"},
        {dir, "is a directory"},
    };
    for (const Case& c : cases) {
        try {
            WriteFileAtomically(c.target.string(), "x", 1);
            // ADD_FAILURE records the failure and lets the loop go on, so the remaining targets
            // are still tried.
            ADD_FAILURE() << c.target << " was replaced";
        } catch (const CFileException& e) {
            EXPECT_EQ(std::string(e.what()), c.target.string() + ": " + c.reason);
        }
    }
    EXPECT_EQ(ReadText(locked), "keep");
    EXPECT_TRUE(fs::is_fifo(fifo));
    fs::permissions(locked, fs::perms::owner_all);
    fs::remove_all(dir);
}

TEST(Files, AHardLinkedFileKeepsItsLinksAndGetsTheWholeNewContent)
{
    namespace fs = std::filesystem;
    const fs::path dir = FreshFolder("corvin-hardlinks");
    const fs::path a = dir / "a.plk";
    const fs::path b = dir / "b.plk";
    WriteFileAtomically(a.string(), "a long old content", 18);
    fs::create_hard_link(a, b);
    // Putting a new file under the name would give it a new inode and cut it off from the other
    // link. The inode number and link count taken here show whether the save wrote into the
    // existing file instead.
    struct stat before {};
    ASSERT_EQ(::stat(a.c_str(), &before), 0);
    // Shorter, then longer than the old bytes: nothing of them may remain.
    for (const std::string& text : {std::string("new"), std::string(3 << 20, 'x')}) {
        // The save goes through b and the content is read through a, so the two names must still
        // share one file.
        WriteFileAtomically(b.string(), text.data(), text.size());
        EXPECT_EQ(ReadText(a), text);
        struct stat after {};
        ASSERT_EQ(::stat(b.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the name was cut off from its link";
        EXPECT_EQ(after.st_nlink, 2u);
    }
    std::size_t others = 0;
    for (const auto& e : fs::directory_iterator(dir)) others += e.path() != a && e.path() != b;
    EXPECT_EQ(others, 0u) << "no temporary file is left";
    fs::remove_all(dir);
}

TEST(Files, ALaterSaveRemovesTheTemporaryFilesOfKilledSaves)
{
    namespace fs = std::filesystem;
    const fs::path dir = FreshFolder("corvin-stale");
    const fs::path target = dir / "song.plk";
    WriteFileAtomically(target.string(), "one", 3);
    // A save killed part way: its process is gone, its temporary file stays.
    const pid_t child = ::fork();
    // The child must not return into the test framework, or two processes would run the remaining
    // tests. It ends by _exit, which leaves the uncommitted temporary file on disk.
    if (child == 0) {
        CReplacementFile file(target.string());
        file.Write("partial", 7);
        ::_exit(0); // no destructor runs, as when killed
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Files of other names, and of another target, are not this save's.
    for (const char* other : {"song.plk.backup", "song.plk.~corvin-notapid-abcdef", "other.plk.~corvin-1-abcdef"})
        std::ofstream(dir / other) << "x";
    auto count = [&] { return std::distance(fs::directory_iterator(dir), fs::directory_iterator()); };
    // The five entries are the target, the killed save's temporary file and the three made above.
    EXPECT_EQ(count(), 5);
    WriteFileAtomically(target.string(), "two", 3);
    // "notapid" stands where a process id belongs, and the other.plk file has another target's
    // name, so this save may remove neither.
    EXPECT_EQ(count(), 4) << "the killed save's file is gone, the others stay";
    EXPECT_EQ(ReadText(target), "two");
    fs::remove_all(dir);
}

namespace {

// The temporary files beside target, by name.
std::set<std::string> TemporariesOf(const std::filesystem::path& target)
{
    std::set<std::string> names;
    // A name counts only if it starts with the target's own name and this mark. Whole paths are
    // collected so that they can be compared with TemporaryPath.
    const std::string prefix = target.filename().string() + ".~corvin-";
    for (const auto& e : std::filesystem::directory_iterator(target.parent_path()))
        if (e.path().filename().string().rfind(prefix, 0) == 0) names.insert(e.path().string());
    return names;
}

// A save of target in a child process that writes its temporary file's name
// to the pipe and then either ends as if killed or waits for the pipe it is given.
pid_t SaveInChild(const std::filesystem::path& target, int tell, int wait)
{
    const pid_t child = ::fork();
    // Only the parent returns from here; the child's path ends in _exit on every branch.
    if (child != 0) return child;
    // If the save throws, this text and the error go to the pipe in place of a path. The parent
    // then gets a line that fails its comparison and doesn't wait forever.
    std::string name = "(no save)";
    try {
        CReplacementFile* file = new CReplacementFile(target.string()); // never destroyed, as when killed
        file->Write("partial", 7);
        name = file->TemporaryPath();
    } catch (const std::exception& e) {
        name += e.what();
    }
    name += "\n";
    if (::write(tell, name.data(), name.size()) != static_cast<ssize_t>(name.size())) ::_exit(1);
    char c;
    // A negative descriptor means ending at once, as if killed. Otherwise the read blocks until
    // the parent sends a byte, and the process stays alive with its save unfinished.
    if (wait >= 0) (void)!::read(wait, &c, 1);
    ::_exit(0);
}

// Reads one byte at a time so that nothing beyond the newline is taken from the pipe, which both
// children write to. The end of the data or an error also ends the line.
std::string ReadLine(int fd)
{
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

} // namespace

TEST(Files, ASaveRemovesTheLeftoversOfKilledSavesAndKeepsTheFilesOfRunningOnes)
{
    namespace fs = std::filesystem;
    const fs::path dir = FreshFolder("corvin-running");
    const fs::path target = dir / "song.plk";
    WriteFileAtomically(target.string(), "one", 3);
    // The children send their file names through tell, and hold keeps the running child waiting
    // until the test lets it go.
    int tell[2], hold[2];
    ASSERT_EQ(::pipe(tell), 0);
    ASSERT_EQ(::pipe(hold), 0);
    // A save running in another process, one in this process, then one killed.
    const pid_t running = SaveInChild(target, tell[1], hold[0]);
    // The running save ends when the test does, whatever fails on the way.
    struct EndRunning {
        int fd;
        pid_t pid;
        ~EndRunning()
        {
            int status = 0;
            // Waits for the child only if the byte that releases it was sent; otherwise waitpid
            // could block for good.
            if (::write(fd, "x", 1) == 1) ::waitpid(pid, &status, 0);
        }
    };
    // Held by pointer so that the child can be ended at a chosen point below, and is still ended
    // if an assertion leaves the test early.
    auto endRunning = std::make_unique<EndRunning>(hold[1], running);
    const std::string runningFile = ReadLine(tell[0]);
    auto mine = std::make_unique<CReplacementFile>(target.string());
    mine->Write("mine", 4);
    const pid_t killed = SaveInChild(target, tell[1], -1);
    const std::string killedFile = ReadLine(tell[0]);
    int status = 0;
    ::waitpid(killed, &status, 0);
    // Opening the second and third saves must not have removed the files of those before them. The
    // killed save comes last, so no later save has cleared its file yet.
    EXPECT_EQ(TemporariesOf(target), (std::set<std::string>{runningFile, mine->TemporaryPath(), killedFile}));

    WriteFileAtomically(target.string(), "two", 3);
    EXPECT_EQ(ReadText(target), "two");
    // Two kinds of unfinished save have to survive: one in another live process and one in this
    // very process.
    EXPECT_EQ(TemporariesOf(target), (std::set<std::string>{runningFile, mine->TemporaryPath()}))
        << "only the killed save's file is gone";
    EXPECT_EQ(ReadText(runningFile), "partial");

    // The running saves end well: this one's file replaces the target, the
    // other's is removed by the next save once its process is gone.
    mine->Commit();
    // The target became "two" after this save was opened, and the later commit still replaces it
    // whole.
    EXPECT_EQ(ReadText(target), "mine");
    mine.reset();
    // The child ends without running destructors, so its temporary file stays until the next save
    // finds the process gone.
    endRunning.reset();
    WriteFileAtomically(target.string(), "three", 5);
    EXPECT_EQ(ReadText(target), "three");
    EXPECT_TRUE(TemporariesOf(target).empty());
    for (int fd : {tell[0], tell[1], hold[0], hold[1]}) ::close(fd);
    fs::remove_all(dir);
}

TEST(Files, ManySavesOfOneFileAtOnceEachHaveAFileOfTheirOwn)
{
    namespace fs = std::filesystem;
    const fs::path dir = FreshFolder("corvin-many");
    const fs::path target = dir / "song.plk";
    // The leftover of a killed save named after its process, as a save names
    // its file when the numbered names are all taken.
    const pid_t gone = ::fork();
    // The child exits at once and is waited for below, which leaves the id of a process that has
    // ended to put into the leftover's name.
    if (gone == 0) ::_exit(0);
    int status = 0;
    ::waitpid(gone, &status, 0);
    const fs::path leftover = dir / ("song.plk.~corvin-" + std::to_string(gone) + "-abcdef");
    std::ofstream(leftover) << "x";
    std::vector<std::unique_ptr<CReplacementFile>> saves;
    std::set<std::string> names;
    // All 40 saves stay open together, so each needs a name that none of the others holds.
    for (int i = 0; i < 40; ++i) {
        saves.push_back(std::make_unique<CReplacementFile>(target.string()));
        saves.back()->Write(std::to_string(i).data(), std::to_string(i).size());
        names.insert(saves.back()->TemporaryPath());
    }
    EXPECT_EQ(names.size(), saves.size());
    // No save has been committed yet, so the leftover was cleared while the saves were being
    // opened or written.
    EXPECT_FALSE(fs::exists(leftover));
    for (size_t i = 0; i < saves.size(); ++i) {
        saves[i]->Commit();
        // Each commit replaces the result of the one before: after the first the target reads "0",
        // after the last "39".
        EXPECT_EQ(ReadText(target), std::to_string(i));
    }
    saves.clear();
    EXPECT_TRUE(TemporariesOf(target).empty());
    fs::remove_all(dir);
}

TEST(Files, OwnFilesAreNeverOpenedThroughALink)
{
    namespace fs = std::filesystem;
    const fs::path dir = FreshFolder("corvin-own");
    const fs::path victim = dir / "victim.txt";
    std::ofstream(victim) << "precious";
    fs::create_symlink(victim, dir / "trace.txt");
    // Refusing the link must come before any truncation, so the next check reads the file it
    // points to.
    EXPECT_EQ(OpenOwnFile((dir / "trace.txt").string()), nullptr);
    EXPECT_EQ(ReadText(victim), "precious");
    // A new file, then the same file truncated and appended to.
    for (bool append : {false, false, true}) {
        // The first pass creates the file, the second empties it and the third appends, which
        // leaves two lines. Without the truncation there would be three.
        std::FILE* f = OpenOwnFile((dir / "own.txt").string(), append);
        ASSERT_NE(f, nullptr);
        std::fputs("line\n", f);
        std::fclose(f);
    }
    EXPECT_EQ(ReadText(dir / "own.txt"), "line\nline\n");
    fs::remove_all(dir);
}

// A file of many megabytes is synced on another thread while it is written:
// committed, with its start put right after those syncs began, or into a
// hard-linked file, it holds every byte; left without a commit, the old
// file stays and so does nothing else.
TEST(Files, AReplacementOfManyMegabytesSyncedWhileWrittenLosesNothing)
{
    namespace fs = std::filesystem;
    const fs::path dir = FreshFolder("corvin-large-save");
    const fs::path target = dir / "doc.plk";
    std::vector<BYTE> bytes((size_t(20) << 20) + 333);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<BYTE>(i * 13 + i / 4093);
    enum class End { commit, commitLinked, abandon };
    for (End end : {End::commit, End::commitLinked, End::abandon}) {
        SCOPED_TRACE(static_cast<int>(end));
        WriteFileAtomically(target.string(), "old", 3);
        const fs::path link = dir / "link.plk";
        // The link of the previous round must go, or the abandoned save would also work on a
        // hard-linked target. In the first round there is no link, and remove just returns false.
        fs::remove(link);
        if (end == End::commitLinked) fs::create_hard_link(target, link);
        std::vector<BYTE> expected = bytes;
        {
            CReplacementFile file(target.string());
            const std::vector<BYTE> start(10, 0xAA);
            file.Write(start.data(), start.size());
            // Pieces of odd sizes, as an archive's buffer and its last bytes come.
            for (size_t at = 0; at < bytes.size();) {
                // The sizes start at 262144, 262145 and 262147, so the pieces drift away from
                // round offsets in the file.
                const size_t n = std::min(bytes.size() - at, size_t(262144) + at % 7);
                file.Write(bytes.data() + at, n);
                at += n;
            }
            const std::vector<BYTE> head{1, 2, 3, 4};
            // Ten bytes give way to four, so the 20 megabytes behind them move down by six while
            // earlier syncs may still be running.
            file.ReplaceStart(start.size(), head.data(), head.size());
            expected.insert(expected.begin(), head.begin(), head.end());
            // Without the commit, leaving the block must drop the new file even though much of it
            // may already have been synced.
            if (end != End::abandon) file.Commit();
        }
        if (end == End::abandon)
            EXPECT_EQ(ReadText(target), "old");
        else
            EXPECT_TRUE(ReadWholeFile(target.string()) == expected);
        // The second name must show the new bytes too, which proves that the large save kept the
        // link.
        if (end == End::commitLinked) EXPECT_TRUE(ReadWholeFile(link.string()) == expected);
        EXPECT_TRUE(TemporariesOf(target).empty());
    }
    fs::remove_all(dir);
}
