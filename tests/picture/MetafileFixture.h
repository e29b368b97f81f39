#pragma once
// A small enhanced metafile written out by hand: a 20 x 10 picture holding a
// red rectangle from (2, 2) to (12, 8) drawn without an outline.
#include "framework/core/Types.h"

#include <initializer_list>
#include <vector>

namespace pictest {

inline void PutRecord(std::vector<BYTE>& out, std::initializer_list<DWORD> words)
{
    for (DWORD w : words)
        for (int k = 0; k < 4; ++k) out.push_back(BYTE(w >> (8 * k)));
}

inline std::vector<BYTE> RedRectangleMetafile(bool withEnd = true)
{
    std::vector<BYTE> f;
    // header: type, size, bounds, frame, " EMF", version, bytes, records,
    // handles and reserved, description, palette, reference device (pixels, mm)
    PutRecord(f, {1, 88, 0, 0, 19, 9, 0, 0, 529, 264, 0x464D4520, 0x10000, 0, 6, 2, 0, 0, 0, 1024, 768, 320, 240});
    PutRecord(f, {39, 24, 1, 0, 0x0000FF, 0}); // brush 1: solid red
    PutRecord(f, {37, 12, 1});                 // select it
    PutRecord(f, {37, 12, 0x80000008});        // the stock null pen
    PutRecord(f, {43, 24, 2, 2, 12, 8});       // rectangle
    if (withEnd) PutRecord(f, {14, 20, 0, 16, 20});
    DWORD size = DWORD(f.size());
    for (int k = 0; k < 4; ++k) f[48 + k] = BYTE(size >> (8 * k));
    return f;
}

// One record: its type, its size (counted here) and its parameters.
inline void PutSizedRecord(std::vector<BYTE>& out, DWORD type, std::initializer_list<DWORD> params)
{
    PutRecord(out, {type, DWORD(8 + 4 * params.size())});
    PutRecord(out, params);
}

// Words of 16-bit points, two to a word.
inline DWORD Point16(int x, int y)
{
    return DWORD(WORD(x)) | (DWORD(WORD(y)) << 16);
}

// A 20 x 10 picture: a red rectangle without outline, then a blue polyline,
// an ellipse and two triangles in a one-pixel pen; the header counts the
// records, the bytes and the objects made.
inline std::vector<BYTE> ShapesMetafile()
{
    std::vector<BYTE> f;
    PutRecord(f, {1, 88, 0, 0, 19, 9, 0, 0, 529, 264, 0x464D4520, 0x10000, 0, 0, 3, 0, 0, 0, 1024, 768, 320, 240});
    PutSizedRecord(f, 39, {1, 0, 0x0000FF, 0});    // brush 1: solid red
    PutSizedRecord(f, 37, {1});                    // select it
    PutSizedRecord(f, 37, {0x80000008});           // the stock null pen
    PutSizedRecord(f, 43, {2, 2, 12, 8});          // rectangle
    PutSizedRecord(f, 38, {2, 0, 1, 0, 0xFF0000}); // pen 2: solid blue, one pixel
    PutSizedRecord(f, 37, {2});                    // select it
    PutSizedRecord(f, 37, {0x80000005});           // the stock null brush
    PutSizedRecord(f, 87, {0, 0, 19, 9, 3, Point16(0, 0), Point16(10, 5), Point16(19, 9)}); // polyline
    PutSizedRecord(f, 42, {14, 1, 19, 6});                                                  // ellipse
    PutSizedRecord(f, 91,
                   {0, 6, 11, 9, 2, 6, 3, 3, Point16(0, 9), Point16(3, 6), Point16(6, 9), Point16(7, 9), Point16(9, 7),
                    Point16(11, 9)});   // two triangles
    PutSizedRecord(f, 14, {0, 16, 20}); // end, with its size again
    const DWORD size = DWORD(f.size()), records = 11;
    for (int k = 0; k < 4; ++k) {
        f[48 + k] = BYTE(size >> (8 * k));
        f[52 + k] = BYTE(records >> (8 * k));
    }
    return f;
}

} // namespace pictest
