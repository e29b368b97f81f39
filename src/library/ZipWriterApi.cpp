/*
 * Puts a handle-based interface over CZipWriter: creating registers the writer, adding and closing
 * look the handle up, and closing takes it out and frees it. Registry() holds the shared state,
 * the live handles and the last failure code, under one mutex. Success leaves that code as it was.
 */
#include "library/ZipWriterApi.h"

#include "framework/core/ZipWriter.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <set>

namespace library {

namespace {

// A handle is only ever one this file made: anything else is refused
// instead of being used as a writer.
struct Handles {
    std::mutex lock;
    std::set<CZipWriter*> live;
    std::uint32_t lastError = 0;
};

Handles& Registry()
{
    static Handles h;
    return h;
}

// The pointer is only compared here, not followed, so an unknown handle does no harm.
CZipWriter* Find(ZipHandle handle)
{
    auto* w = static_cast<CZipWriter*>(handle);
    std::lock_guard<std::mutex> guard(Registry().lock);
    return Registry().live.count(w) ? w : nullptr;
}

// Takes the lock itself, and std::mutex is not recursive, so no caller may hold it when calling
// this.
std::uint32_t Fail(std::uint32_t code)
{
    std::lock_guard<std::mutex> guard(Registry().lock);
    Registry().lastError = code;
    return code;
}

} // namespace

ZipHandle ZipWriterCreate(const char* path)
{
    if (!path) {
        Fail(kZipNoHandle);
        return nullptr;
    }
    auto writer = std::make_unique<CZipWriter>();
    if (!writer->Create(path)) {
        Fail(kZipCloseFailed);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(Registry().lock);
    // Registered before release(), so the writer is still freed if the insertion throws.
    Registry().live.insert(writer.get());
    return writer.release();
}

std::uint32_t ZipWriterAddFile(ZipHandle handle, const char* sourcePath, const char* storedName)
{
    if (!handle) return Fail(kZipNoHandle);
    CZipWriter* w = Find(handle);
    if (!w) return Fail(kZipWrongHandle);
    if (!sourcePath || !storedName || std::strlen(storedName) == 0 ||
        std::strlen(storedName) > static_cast<size_t>(kZipMaxStoredName))
        return Fail(kZipAddFailed);
    return w->AddFile(sourcePath, storedName) ? 0 : Fail(kZipAddFailed);
}

std::uint32_t ZipWriterClose(ZipHandle handle)
{
    if (!handle) return Fail(kZipNoHandle);
    CZipWriter* w = Find(handle);
    if (!w) return Fail(kZipWrongHandle);
    {
        // Scoped so that the lock is free again before Fail() below may need it.
        std::lock_guard<std::mutex> guard(Registry().lock);
        Registry().live.erase(w);
    }
    std::unique_ptr<CZipWriter> owned(w);
    return owned->Close() ? 0 : Fail(kZipCloseFailed);
}

std::uint32_t ZipLastError()
{
    std::lock_guard<std::mutex> guard(Registry().lock);
    return Registry().lastError;
}

} // namespace library
