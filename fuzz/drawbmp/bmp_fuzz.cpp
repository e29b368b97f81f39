/*
 * Decodes arbitrary bytes as a BMP into a fresh bitmap, ignoring the outcome.
 */
#include <cstddef>
#include <cstdint>

#include "framework/gdi/DibDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CBitmap bmp;
    DecodeBmp(data, size, bmp);
    return 0;
}
