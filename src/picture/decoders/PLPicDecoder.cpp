#include "picture/decoders/PLPicDecoder.h"

#include "picture/PLTextException.h"

#include <string>

void PLPicDecoder::CheckCompressedSize(long long width, long long height, size_t sourceBytes)
{
    // Deflate packs at most about 1000:1, and a 1-bit row eight pixels a byte;
    // the allowance is above both, plus a floor for small files of large blank pages.
    constexpr long long kPixelsPerByte = 1 << 14;
    constexpr long long kFloor = 1 << 24;
    if (width <= 0 || height <= 0) return; // Create reports it
    if (width > PLBmp::kMaxSide || height > PLBmp::kMaxSide || width * height > PLBmp::kMaxPixels ||
        width * height > kFloor + static_cast<long long>(sourceBytes) * kPixelsPerByte)
        throw PLTextException(PL_ERRTOO_LARGE, "Picture too large (" + std::to_string(width) + " x " +
                                                   std::to_string(height) + " pixels) for its " +
                                                   std::to_string(sourceBytes) + " bytes of data.");
}

void PLPicDecoder::CheckRunLengthSize(long long width, long long height, size_t sourceBytes, long long pixelsPerByte)
{
    constexpr long long kFloor = 1 << 16;
    CheckCompressedSize(width, height, sourceBytes);
    if (width > 0 && height > 0 && width * height > kFloor + static_cast<long long>(sourceBytes) * pixelsPerByte)
        throw PLTextException(PL_ERRTOO_LARGE, "Picture too large (" + std::to_string(width) + " x " +
                                                   std::to_string(height) + " pixels) for its " +
                                                   std::to_string(sourceBytes) + " bytes of data.");
}
