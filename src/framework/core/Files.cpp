#include "framework/core/Files.h"

#include "framework/core/Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
std::string ErrnoText()
{
    return std::strerror(errno);
}
} // namespace

namespace {

// What a path that is not a regular file is, for the message.
std::string NotRegular(mode_t mode)
{
    if (S_ISDIR(mode)) return "is a directory";
    if (S_ISFIFO(mode)) return "is a pipe, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
    return "is not a regular file";
}

// Opens path for reading only when it is a regular file of at most maxBytes;
// never blocks on a pipe and reads nothing to learn the size.
int OpenInput(const std::string& path, size_t maxBytes, struct stat& st)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) throw CFileException(path, ErrnoText());
    if (::fstat(fd, &st) != 0) {
        std::string why = ErrnoText();
        ::close(fd);
        throw CFileException(path, why);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw CFileException(path, NotRegular(st.st_mode));
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(fd);
        throw CFileException(path, "file too large (" + SizeText(static_cast<unsigned long long>(st.st_size)) +
                                       ", at most " + SizeText(maxBytes) + " are read)");
    }
    return fd;
}

} // namespace

std::string FileErrorReason(const CFileException& e)
{
    const std::string what = e.what();
    const std::string prefix = e.path() + ": ";
    return what.compare(0, prefix.size(), prefix) == 0 ? what.substr(prefix.size()) : what;
}

std::string SizeText(unsigned long long bytes)
{
    if (bytes >= (1ull << 20)) return std::to_string(bytes >> 20) + " MB";
    return std::to_string(bytes) + " bytes";
}

void CheckInputFile(const std::string& path, size_t maxBytes)
{
    struct stat st {};
    ::close(OpenInput(path, maxBytes, st));
}

CInputFile::CInputFile(const std::string& path, size_t maxBytes) : m_path(path)
{
    struct stat st {};
    m_fd = OpenInput(path, maxBytes, st);
    m_size = static_cast<size_t>(st.st_size);
}

CInputFile::~CInputFile()
{
    ::close(m_fd);
}

size_t CInputFile::Read(void* to, size_t n)
{
    BYTE* p = static_cast<BYTE*>(to);
    size_t got = 0;
    while (got < n) {
        ssize_t k = ::read(m_fd, p + got, n - got);
        if (k < 0 && errno == EINTR) continue;
        if (k < 0) throw CFileException(m_path, ErrnoText());
        if (k == 0) break;
        got += static_cast<size_t>(k);
    }
    return got;
}

CFileBytes ReadFileBytes(const std::string& path, size_t maxBytes)
{
    CInputFile file(path, maxBytes);
    CFileBytes bytes;
    // One byte more than the size: a file that grows is noticed.
    bytes.m_data.reset(new BYTE[file.Size() + 1]);
    bytes.m_size = file.Read(bytes.m_data.get(), file.Size() + 1);
    if (bytes.m_size > maxBytes) throw CFileException(path, "file too large (it grew while being read)");
    return bytes;
}

std::vector<BYTE> ReadWholeFile(const std::string& path, size_t maxBytes)
{
    CInputFile file(path, maxBytes);
    // One byte more than the size: a file that grows is noticed.
    std::vector<BYTE> bytes(file.Size() + 1);
    const size_t got = file.Read(bytes.data(), bytes.size());
    if (got > maxBytes) throw CFileException(path, "file too large (it grew while being read)");
    bytes.resize(got);
    return bytes;
}

namespace {

// Temporary files of a save are named after their target and this prefix.
constexpr const char* kTempMark = ".~corvin-";
// A save takes the first free one of a few numbered names, which a later save
// finds without listing the folder (a large folder took longer to list than
// a document to save); the file stays locked while its save runs, so that a
// name whose file nobody holds is the leftover of a killed save. When every
// number is taken, a save names its file after its process and the folder
// is searched for such files as well.
constexpr int kTempSlots = 8;

// The file a save to path replaces: a symbolic link is followed to the file
// it names (which may not exist yet), as editors do.
std::string FollowLinks(const std::string& path)
{
    namespace fs = std::filesystem;
    fs::path p(path);
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p.string();
        std::error_code ec;
        const fs::path to = fs::read_symlink(p, ec);
        if (ec) throw CFileException(path, "cannot follow the link: " + ec.message());
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    throw CFileException(path, "too many levels of symbolic links");
}

// A file that is there must be one a save may replace.
void CheckTarget(const std::string& shown, const std::string& target)
{
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        if (errno == ENOENT) return;
        throw CFileException(shown, ErrnoText());
    }
    if (!S_ISREG(st.st_mode)) throw CFileException(shown, NotRegular(st.st_mode));
    // The owner's write bit decides even for the superuser, who passes access().
    if ((st.st_mode & S_IWUSR) == 0 || ::access(target.c_str(), W_OK) != 0) throw CFileException(shown, "is read-only");
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The numbered temporary file at path, when no save holds it: removed while
// its lock is held here, so that nobody makes a new file of that name
// before it is gone.
void RemoveUnheldTemporary(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return;
    struct stat st {
    }, now{};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &now) == 0 && SameFile(st, now))
        ::unlink(path.c_str());
    ::close(fd);
}

// Removes, by listing the folder, the temporary files named after their
// process that earlier saves of target left when they were killed: those of
// processes that no longer run.
void RemoveStaleProcessTemporaries(const std::string& target)
{
    namespace fs = std::filesystem;
    const fs::path t(target);
    const std::string prefix = t.filename().string() + kTempMark;
    std::error_code ec;
    const fs::path dir = t.parent_path().empty() ? fs::path(".") : t.parent_path();
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // NAME.~corvin-PID-XXXXXX
        char* after = nullptr;
        const long pid = std::strtol(name.c_str() + prefix.size(), &after, 10);
        if (pid <= 0 || !after || *after != '-' || std::strlen(after) != 7) continue;
        if (pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        ::unlink(it->path().c_str());
    }
}

} // namespace

// Syncs what has been written on a thread of its own while more is written:
// a disk that keeps what it is given in a cache empties it a piece at a time,
// and the commit's sync waits only for the last piece.
class CReplacementFile::BackgroundSync {
public:
    explicit BackgroundSync(int fd) : m_fd(fd), m_thread([this] { Run(); }) {}
    ~BackgroundSync() { Stop(); }
    BackgroundSync(const BackgroundSync&) = delete;
    BackgroundSync& operator=(const BackgroundSync&) = delete;

    void Ask()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_asked = true;
        }
        m_changed.notify_one();
    }
    // Waits for the sync under way, if any; the error of the first that
    // failed, or 0 (a failed sync's error is not reported again).
    int Stop()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_stopping = true;
        }
        m_changed.notify_one();
        if (m_thread.joinable()) m_thread.join();
        return m_error;
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        for (;;) {
            m_changed.wait(hold, [this] { return m_asked || m_stopping; });
            if (m_stopping) return; // the commit syncs what is left
            m_asked = false;
            hold.unlock();
            const int error = ::fdatasync(m_fd) == 0 ? 0 : errno;
            hold.lock();
            if (error && !m_error) m_error = error;
        }
    }

    const int m_fd;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_asked = false;
    bool m_stopping = false;
    int m_error = 0;
    std::thread m_thread; // last: it starts once the rest is made
};

CReplacementFile::CReplacementFile(const std::string& path) : m_path(path), m_target(FollowLinks(path))
{
    CheckTarget(m_path, m_target);
    for (int slot = 0; slot < kTempSlots; ++slot) RemoveUnheldTemporary(m_target + kTempMark + std::to_string(slot));
    for (int slot = 0; slot < kTempSlots && m_fd < 0; ++slot) {
        const std::string name = m_target + kTempMark + std::to_string(slot);
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) throw CFileException(path, "cannot create a temporary file: " + ErrnoText());
        const int locked = ::flock(fd, LOCK_EX | LOCK_NB);
        if (locked != 0 && errno != EWOULDBLOCK) {
            // A file system without locks: a numbered name could not be told
            // from a leftover.
            ::unlink(name.c_str());
            ::close(fd);
            break;
        }
        // Another save that took it for a leftover in the moment before the
        // lock holds it or has removed it: then the next name.
        struct stat st {
        }, now{};
        if (locked != 0 || ::fstat(fd, &st) != 0 || ::lstat(name.c_str(), &now) != 0 || !SameFile(st, now)) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_temp = name;
    }
    if (m_fd < 0) {
        RemoveStaleProcessTemporaries(m_target);
        m_temp = m_target + kTempMark + std::to_string(::getpid()) + "-XXXXXX";
        m_fd = ::mkostemp(m_temp.data(), O_CLOEXEC);
        if (m_fd < 0) throw CFileException(path, "cannot create a temporary file: " + ErrnoText());
        ::flock(m_fd, LOCK_EX | LOCK_NB);
    }
    // The lock lasts as long as either descriptor: the file is closed before
    // it is renamed, and must not look left over in between.
    m_lock = ::dup(m_fd);
    if (m_lock < 0) Fail("cannot create a temporary file: " + ErrnoText());
}

CReplacementFile::~CReplacementFile()
{
    m_sync.reset();
    if (m_fd >= 0) {
        ::unlink(m_temp.c_str());
        ::close(m_fd);
    }
    ReleaseLock();
}

void CReplacementFile::ReleaseLock()
{
    if (m_lock >= 0) ::close(m_lock);
    m_lock = -1;
}

void CReplacementFile::Fail(const std::string& why)
{
    m_sync.reset(); // its thread uses the descriptor
    ::unlink(m_temp.c_str());
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    ReleaseLock();
    throw CFileException(m_path, why);
}

void CReplacementFile::Write(const void* data, size_t size)
{
    if (m_fd < 0) throw CFileException(m_path, "write after the file was closed");
    const BYTE* p = static_cast<const BYTE*>(data);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(m_fd, p + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail("write failed: " + ErrnoText());
        done += static_cast<size_t>(n);
    }
    // The disk starts taking what has been written while more comes, so
    // that the sync of the commit waits only for the last of it.
    constexpr size_t kWriteBackBytes = size_t(2) << 20;
    m_written += size;
    if (m_written - m_writeBackFrom >= kWriteBackBytes) {
        ::sync_file_range(m_fd, static_cast<off_t>(m_writeBackFrom), static_cast<off_t>(m_written - m_writeBackFrom),
                          SYNC_FILE_RANGE_WRITE);
        m_writeBackFrom = m_written;
    }
    constexpr size_t kSyncBytes = size_t(8) << 20;
    if (m_written - m_syncAskedAt >= kSyncBytes && !m_noBackgroundSync) {
        if (!m_sync) {
            try {
                m_sync = std::make_unique<BackgroundSync>(m_fd);
            } catch (const std::system_error&) {
                m_noBackgroundSync = true; // the commit syncs it all
            }
        }
        if (m_sync) m_sync->Ask();
        m_syncAskedAt = m_written;
    }
}

void CReplacementFile::EndBackgroundSync()
{
    if (!m_sync) return;
    const int error = m_sync->Stop();
    m_sync.reset();
    if (error) Fail(std::string("sync failed: ") + std::strerror(error));
}

void CReplacementFile::ReplaceStart(size_t oldSize, const void* data, size_t size)
{
    if (m_fd < 0) throw CFileException(m_path, "write after the file was closed");
    const off_t end = ::lseek(m_fd, 0, SEEK_END);
    if (end < 0 || static_cast<size_t>(end) < oldSize) Fail("cannot read the temporary file: " + ErrnoText());
    const size_t rest = static_cast<size_t>(end) - oldSize;
    auto transfer = [&](bool write, void* p, size_t n, size_t at) {
        for (size_t done = 0; done < n;) {
            const ssize_t k = write ? ::pwrite(m_fd, static_cast<const BYTE*>(p) + done, n - done, off_t(at + done))
                                    : ::pread(m_fd, static_cast<BYTE*>(p) + done, n - done, off_t(at + done));
            if (k < 0 && errno == EINTR) continue;
            if (k <= 0) Fail(std::string(write ? "write" : "read") + " failed: " + ErrnoText());
            done += static_cast<size_t>(k);
        }
    };
    if (size != oldSize) {
        // Moved a piece at a time, from the far end when it moves on, so
        // that no piece is overwritten before it is read.
        std::vector<BYTE> piece(std::min<size_t>(rest, size_t(1) << 20));
        const bool later = size > oldSize;
        for (size_t moved = 0; moved < rest;) {
            const size_t n = std::min(piece.size(), rest - moved);
            const size_t from = later ? oldSize + rest - moved - n : oldSize + moved;
            transfer(false, piece.data(), n, from);
            transfer(true, piece.data(), n, from - oldSize + size);
            moved += n;
        }
        if (::ftruncate(m_fd, off_t(size + rest)) != 0) Fail("write failed: " + ErrnoText());
    }
    transfer(true, const_cast<void*>(data), size, 0);
    if (::lseek(m_fd, 0, SEEK_END) < 0) Fail("write failed: " + ErrnoText());
}

void CReplacementFile::Commit()
{
    if (m_fd < 0) throw CFileException(m_path, "commit after the file was closed");
    // Keep the permissions of the file being replaced.
    struct stat st {};
    if (::stat(m_target.c_str(), &st) == 0)
        ::fchmod(m_fd, st.st_mode & 07777);
    else
        ::fchmod(m_fd, 0644);
    EndBackgroundSync();
    if (::fsync(m_fd) != 0) Fail("sync failed: " + ErrnoText());
    // A rename would cut a hard-linked file off from its other names: the
    // complete new bytes are copied into it instead.
    if (::stat(m_target.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1) {
        CopyIntoLinkedTarget(st.st_dev, st.st_ino);
        return;
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        std::string why = ErrnoText();
        ::unlink(m_temp.c_str());
        throw CFileException(m_path, "close failed: " + why);
    }
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        std::string why = ErrnoText();
        ::unlink(m_temp.c_str());
        throw CFileException(m_path, "cannot replace the file: " + why);
    }
    ReleaseLock();
}

void CReplacementFile::CopyIntoLinkedTarget(unsigned long long device, unsigned long long inode)
{
    const off_t size = ::lseek(m_fd, 0, SEEK_END);
    if (size < 0) Fail("cannot read the temporary file: " + ErrnoText());
    const int out = ::open(m_target.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (out < 0 || ::fstat(out, &st) != 0 || st.st_ino != inode || st.st_dev != device) {
        const std::string why = out < 0 ? ErrnoText() : "it changed while being saved";
        if (out >= 0) ::close(out);
        Fail("cannot write the linked file: " + why);
    }
    auto failWith = [&](const std::string& why) {
        ::close(out);
        Fail(why);
    };
    // Reserve the blocks first, so a full disk is found before the old bytes are overwritten.
    if (size > 0 && ::fallocate(out, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
        failWith("no room for the file: " + ErrnoText());
    std::vector<BYTE> buffer(1 << 20);
    for (off_t at = 0; at < size;) {
        const ssize_t got = ::pread(m_fd, buffer.data(), buffer.size(), at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) failWith("cannot read the temporary file: " + ErrnoText());
        for (ssize_t done = 0; done < got;) {
            const ssize_t n = ::pwrite(out, buffer.data() + done, static_cast<size_t>(got - done), at + done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) failWith("write failed: " + ErrnoText());
            done += n;
        }
        at += got;
    }
    if (::ftruncate(out, size) != 0) failWith("write failed: " + ErrnoText());
    if (::fsync(out) != 0) failWith("sync failed: " + ErrnoText());
    if (::close(out) != 0) Fail("close failed: " + ErrnoText());
    ::unlink(m_temp.c_str());
    ::close(m_fd);
    m_fd = -1;
    ReleaseLock();
}

void WriteFileAtomically(const std::string& path, const void* data, size_t size)
{
    CReplacementFile file(path);
    file.Write(data, size);
    file.Commit();
}

std::string UserCacheFile(const std::string& name)
{
    std::filesystem::path dir;
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        dir = xdg;
    else if (home && *home)
        dir = std::filesystem::path(home) / ".cache";
    else
        return {};
    return (dir / "CorvinTab" / name).string();
}

bool EnsureParentFolder(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (parent.empty()) return true;
    std::filesystem::create_directories(parent, ec);
    return std::filesystem::is_directory(parent, ec);
}

std::FILE* OpenOwnFile(const std::string& path, bool append)
{
    // A new file is made here, never through a link left at its name.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
        fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (append ? O_APPEND : 0));
        struct stat st {};
        if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1 ||
                        (!append && ::ftruncate(fd, 0) != 0))) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, append ? "a" : "w");
    if (!file) ::close(fd);
    return file;
}

void IgnoreFileSizeSignal()
{
    // Past a file-size limit a write then fails with its error instead.
    std::signal(SIGXFSZ, SIG_IGN);
}
