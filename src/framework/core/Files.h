#pragma once
// Whole-file reads and writes. A save goes to a temporary file in the same
// folder that replaces the old file only once it is complete, so a failed
// save never harms what is on disk.
#include "framework/core/Types.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Throws CFileException when the file cannot be read, is not a regular file
// (a directory, pipe or device) or exceeds maxBytes; the reason is one line.
std::vector<BYTE> ReadWholeFile(const std::string& path, size_t maxBytes = size_t(1) << 31);
// The same bytes in a buffer of their own that is not cleared before they
// are read into it.
class CFileBytes {
public:
    const BYTE* data() const { return m_data.get(); }
    size_t size() const { return m_size; }

private:
    friend CFileBytes ReadFileBytes(const std::string& path, size_t maxBytes);
    std::unique_ptr<BYTE[]> m_data;
    size_t m_size = 0;
};
CFileBytes ReadFileBytes(const std::string& path, size_t maxBytes = size_t(1) << 31);
// The same checks without reading, for readers that open the file themselves.
void CheckInputFile(const std::string& path, size_t maxBytes);
// A regular file of at most maxBytes open for reading, read in pieces. Every
// failure throws CFileException with the reason on one line.
class CInputFile {
public:
    CInputFile(const std::string& path, size_t maxBytes);
    ~CInputFile();
    CInputFile(const CInputFile&) = delete;
    CInputFile& operator=(const CInputFile&) = delete;

    // The size when the file was opened.
    size_t Size() const { return m_size; }
    // Up to n bytes into to; fewer only at the end of the file.
    size_t Read(void* to, size_t n);

private:
    std::string m_path;
    int m_fd = -1;
    size_t m_size = 0;
};
class CFileException;
// A file error's reason, without the path its message begins with.
std::string FileErrorReason(const CFileException& e);
// A size for a message: "N MB" from a megabyte on, else "N bytes".
std::string SizeText(unsigned long long bytes);
// A file written in pieces that takes the place of path only at Commit:
// until then, and when destroyed without a commit, path stays as it was.
// A symbolic link is written through to its target, and a file with other
// hard links is rewritten in place once the new bytes are complete on disk
// (so every name sees them); a target that is
// read-only or not a regular file is refused. Temporary files that killed
// saves of the same target left are removed (found by their names, not by
// listing the folder). Every failure throws CFileException.
class CReplacementFile {
public:
    explicit CReplacementFile(const std::string& path);
    ~CReplacementFile();
    CReplacementFile(const CReplacementFile&) = delete;
    CReplacementFile& operator=(const CReplacementFile&) = delete;

    void Write(const void* data, size_t size);
    // The first oldSize bytes written so far replaced by size bytes of data,
    // the rest moved to follow them.
    void ReplaceStart(size_t oldSize, const void* data, size_t size);
    // Syncs the new file to disk and renames it over path (or copies it into
    // a hard-linked one).
    void Commit();
    // The temporary file, for a writer that opens it itself before Commit.
    const std::string& TemporaryPath() const { return m_temp; }

private:
    class BackgroundSync;
    [[noreturn]] void Fail(const std::string& why);
    void ReleaseLock();
    // Waits for the sync under way on another thread; fails if one failed.
    void EndBackgroundSync();
    void CopyIntoLinkedTarget(unsigned long long device, unsigned long long inode);
    std::string m_path;
    std::string m_target;
    std::string m_temp;
    int m_fd = -1;
    int m_lock = -1; // holds the temporary file's lock until it is renamed or removed
    // Bytes written, and from where the disk has not yet been asked to take them.
    size_t m_written = 0;
    size_t m_writeBackFrom = 0;
    // Bytes written when the last sync was asked for, and the thread that
    // runs it (none until a file grows that large, or where none can start).
    size_t m_syncAskedAt = 0;
    std::unique_ptr<BackgroundSync> m_sync;
    bool m_noBackgroundSync = false;
};

// Throws CFileException on any failure, leaving an existing file as it was.
void WriteFileAtomically(const std::string& path, const void* data, size_t size);
inline void WriteFileAtomically(const std::string& path, const std::vector<BYTE>& bytes)
{
    WriteFileAtomically(path, bytes.data(), bytes.size());
}

// A file of the program's own in the user's cache folder ($XDG_CACHE_HOME,
// else ~/.cache, then "CorvinTab"); empty when neither is known.
std::string UserCacheFile(const std::string& name);
// Creates the folders above path; false when they cannot be made.
bool EnsureParentFolder(const std::string& path);

// Opens a file of the program's own (a trace, a cache entry) for writing,
// truncated or appended to, without following a symbolic link at its name:
// a new file is created exclusively, an existing one must be a regular file
// of this user with no other link. Null when it cannot be opened so.
std::FILE* OpenOwnFile(const std::string& path, bool append = false);

// A write past the file-size limit fails with its error instead of killing
// the program; called once at start.
void IgnoreFileSizeSignal();
