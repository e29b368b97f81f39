#pragma once
// Small helpers the decoders of the program's own share.
#include "framework/core/Types.h"
#include "picture/PLTextException.h"

#include <algorithm>
#include <string>

// v scaled from 0..maxValue to 0..255, rounded.
inline BYTE ScaleTo8(unsigned v, unsigned maxValue)
{
    if (maxValue == 0) return 0;
    if (v >= maxValue) return 255;
    return BYTE((v * 255u + maxValue / 2) / maxValue);
}

// The part of a destination span on a canvas: offsets [first, last) into a
// span of `length` pixels whose first pixel falls at `origin` on a canvas
// `size` pixels long. Drawing loops walk this part only.
struct Span {
    int first = 0, last = 0;
};
inline Span OnCanvas(long long origin, long long length, long long size)
{
    long long first = std::max(0LL, -origin), last = std::min(length, size - origin);
    if (last < first) first = last = 0;
    return {int(first), int(last)};
}

[[noreturn]] inline void ThrowBadData(const char* format, const std::string& why)
{
    throw PLTextException(PL_ERRBAD_DATA, std::string(format) + " file is damaged: " + why + ".");
}

[[noreturn]] inline void ThrowUnsupported(const char* format, const std::string& what)
{
    throw PLTextException(PL_ERRFORMAT_NOT_SUPPORTED,
                          std::string(format) + " file uses " + what + ", which this program cannot read.");
}

[[noreturn]] inline void ThrowTruncated(const char* format)
{
    throw PLTextException(PL_ERREND_OF_FILE, std::string(format) + " file is truncated: the picture data ends early.");
}
