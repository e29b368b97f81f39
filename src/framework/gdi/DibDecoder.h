#pragma once
// The one decoder of Windows bitmaps: BMP files, and the packed bitmaps
// (header, colour table, rows) that the clipboard, metafiles and RTF hold.
// 1, 4, 8, 16, 24 and 32 bits per pixel, uncompressed, RLE8, RLE4 and bit
// fields; core (12-byte), OS/2 2.x (16 to 64 bytes) and info headers up to
// 124 bytes; bottom-up and top-down. Every size in the headers is checked
// against the bytes there are before anything is allocated.
#include <cstddef>
#include <string>
#include <vector>

#include "framework/core/Types.h"
#include "framework/gdi/GdiObjects.h"

struct DibImage {
    int width = 0, height = 0;
    int bitCount = 0; // as stored
    // Up to 8 bits a pixel: one palette index a pixel, rows top down, and the
    // colour table as stored (opaque 0xAARRGGBB; indices past it are black).
    std::vector<BYTE> indices;
    std::vector<DWORD> palette;
    // More bits: one 0xAARRGGBB pixel each, rows top down.
    std::vector<DWORD> pixels;
    // The pixels carry alpha (an alpha channel that is 0 everywhere is taken
    // as left unused, and every pixel is opaque).
    bool hasAlpha = false;

    bool IsPaletted() const { return bitCount <= 8; }
    DWORD Pixel(int x, int y) const;
    // As 32-bit pixels; false when there is no memory for them.
    bool ToBitmap(CBitmap& out) const;
};

struct DibResult {
    enum Error { ok, damaged, unsupported, truncated, tooLarge };
    Error error = ok;
    // Damaged: what does not add up; unsupported: what the file uses;
    // too large: the whole message.
    std::string what;
    explicit operator bool() const { return error == ok; }
};

// A packed bitmap: the header at data. bitsOffset, when not 0, is where the
// rows start, counted from the header; otherwise they follow the colour table.
DibResult DecodeDib(const BYTE* data, std::size_t size, DibImage& out, std::size_t bitsOffset = 0);
// A BMP file: "BM", its 14-byte file header, then a packed bitmap.
DibResult DecodeBmpFile(const BYTE* data, std::size_t size, DibImage& out);
// A BMP file as 32-bit pixels; false, leaving out as it was, when the file
// cannot be read.
bool DecodeBmp(const BYTE* data, std::size_t size, CBitmap& out);
