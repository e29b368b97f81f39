#pragma once
// Windows BMP files decoded into 32-bit bitmaps. Every size in the headers
// is checked against the bytes there are; a file that does not add up is
// refused and the bitmap is left as it was.
#include <cstddef>

#include "framework/core/Types.h"
#include "framework/gdi/GdiObjects.h"

// Uncompressed 1, 4, 8, 16, 24 and 32 bits per pixel (BI_RGB and
// BI_BITFIELDS), RLE8 and RLE4, core (12-byte) and info headers of 40, 52,
// 56, 64, 108 and 124 bytes, bottom-up and top-down.
bool DecodeBmp(const BYTE* data, std::size_t size, CBitmap& out);
