#include <cstddef>
#include <cstdint>

#include "view/draw/BmpReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CBitmap bmp;
    DecodeBmp(data, size, bmp);
    return 0;
}
