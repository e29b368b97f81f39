#pragma once
// The zip writer as the library's callers use it: a handle, files added
// under stored names, and a close that writes the directory.
#include <cstdint>

class CZipWriter;

namespace library {

inline constexpr std::uint32_t kZipNoHandle = 0x10000;
inline constexpr std::uint32_t kZipWrongHandle = 0x80000;
inline constexpr std::uint32_t kZipAddFailed = 0x20000;
inline constexpr std::uint32_t kZipCloseFailed = 0x40000;
inline constexpr int kZipMaxStoredName = 260;

using ZipHandle = void*;

// A new archive at path, or null (ZipLastError() tells why).
ZipHandle ZipWriterCreate(const char* path);
// 0 when the file at sourcePath is stored as storedName, else an error code.
std::uint32_t ZipWriterAddFile(ZipHandle handle, const char* sourcePath, const char* storedName);
// Writes the directory and frees the writer: 0, or the last error.
std::uint32_t ZipWriterClose(ZipHandle handle);
std::uint32_t ZipLastError();

} // namespace library
