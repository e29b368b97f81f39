#pragma once
// One picture format's decoder: it tells whether a block of bytes is its
// format (by content alone) and decodes the block into a bitmap.
#include "framework/core/Types.h"
#include "picture/IProgressNotification.h"
#include "picture/PLDataSource.h"
#include "picture/bitmaps/PLBmp.h"

#include <cstddef>

class PLPicDecoder {
public:
    virtual ~PLPicDecoder() = default;
    // Short name of the format ("PNG", "JPEG", ...).
    virtual const char* GetName() const = 0;
    virtual bool Recognizes(const BYTE* data, size_t size) const = 0;
    // Fills bmp or throws PLTextException; bmp is undefined after a throw.
    virtual void Decode(PLDataSource& src, PLBmp& bmp, IProgressNotification* progress) = 0;

protected:
    // Compressed formats can promise far more pixels than their bytes could
    // plausibly hold; refuse those before allocating.
    static void CheckCompressedSize(long long width, long long height, size_t sourceBytes);
    // Run-length coding expands each byte by a small fixed factor at most.
    static void CheckRunLengthSize(long long width, long long height, size_t sourceBytes, long long pixelsPerByte);
    static void Progress(IProgressNotification* p, double part)
    {
        if (p) p->OnProgress(part);
    }
};
