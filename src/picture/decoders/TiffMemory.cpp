/*
 * Gives libtiff file callbacks that work on a PLTiffMemoryFile instead of a real file. Reading
 * walks the fixed block at readData, writing grows the vector at writeData, and both share pos and
 * size. The caller sets one of the two pointers before PLTiffOpenMemory and keeps the struct alive
 * until TIFFClose.
 */
#include "picture/decoders/TiffMemory.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

PLTiffMemoryFile* File(thandle_t h)
{
    return static_cast<PLTiffMemoryFile*>(h);
}

tmsize_t Read(thandle_t h, void* buf, tmsize_t n)
{
    PLTiffMemoryFile* f = File(h);
    if (!f->readData || n < 0 || f->pos >= f->size) return 0;
    size_t k = std::min<size_t>(size_t(n), f->size - f->pos);
    std::memcpy(buf, f->readData + f->pos, k);
    f->pos += k;
    return tmsize_t(k);
}

tmsize_t Write(thandle_t h, void* buf, tmsize_t n)
{
    PLTiffMemoryFile* f = File(h);
    if (!f->writeData || n < 0) return 0;
    size_t end = f->pos + size_t(n);
    // Earlier bytes may be rewritten, so the vector grows only past its end. After a seek beyond
    // it, resize fills the gap with zeros.
    if (end > f->writeData->size()) f->writeData->resize(end);
    std::memcpy(f->writeData->data() + f->pos, buf, size_t(n));
    f->pos = end;
    f->size = f->writeData->size();
    return n;
}

toff_t Seek(thandle_t h, toff_t off, int whence)
{
    PLTiffMemoryFile* f = File(h);
    long double base = whence == SEEK_CUR ? f->pos : (whence == SEEK_END ? f->size : 0);
    // Offsets from the current position or the end may be negative, so they are read as signed;
    // one from the start stays unsigned.
    long double target = base + static_cast<long double>(static_cast<int64_t>(off));
    if (whence == SEEK_SET) target = static_cast<long double>(off);
    // Reading never goes past the block; writing may leave a gap to fill.
    if (target < 0 || (f->readData && target > f->size) || target > (1ull << 32)) return toff_t(-1);
    f->pos = size_t(target);
    return toff_t(f->pos);
}

int Close(thandle_t)
{
    return 0;
}
toff_t Size(thandle_t h)
{
    return toff_t(File(h)->size);
}

int Map(thandle_t h, void** base, toff_t* size)
{
    PLTiffMemoryFile* f = File(h);
    // While writing there is no fixed block to map, and 0 makes libtiff use the callbacks instead.
    if (!f->readData) return 0;
    *base = const_cast<BYTE*>(f->readData);
    *size = f->size;
    return 1;
}

void Unmap(thandle_t, void*, toff_t) {}

int OnError(TIFF*, void* user, const char* module, const char* fmt, va_list ap)
{
    auto* f = static_cast<PLTiffMemoryFile*>(user);
    if (f->error.empty()) { // the first error is the cause
        char buf[512];
        std::vsnprintf(buf, sizeof buf, fmt, ap);
        f->error = (module && *module) ? std::string(module) + ": " + buf : std::string(buf);
    }
    // Nonzero tells libtiff the message is dealt with, so its global handler prints nothing.
    return 1;
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

} // namespace

TIFF* PLTiffOpenMemory(PLTiffMemoryFile& f, const char* mode)
{
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(opts, OnError, &f);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, OnWarning, &f);
    // Tiles, strips and tag arrays beyond this are not from a real picture.
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(512) << 20);
    TIFF* tif = TIFFClientOpenExt("memory", mode, &f, Read, Write, Seek, Close, Size, Map, Unmap, opts);
    TIFFOpenOptionsFree(opts);
    if (!tif && f.error.empty()) f.error = "not a TIFF file";
    return tif;
}
