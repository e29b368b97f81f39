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
    PutRecord(f, {39, 24, 1, 0, 0x0000FF, 0});   // brush 1: solid red
    PutRecord(f, {37, 12, 1});                    // select it
    PutRecord(f, {37, 12, 0x80000008});           // the stock null pen
    PutRecord(f, {43, 24, 2, 2, 12, 8});          // rectangle
    if (withEnd) PutRecord(f, {14, 20, 0, 16, 20});
    DWORD size = DWORD(f.size());
    for (int k = 0; k < 4; ++k) f[48 + k] = BYTE(size >> (8 * k));
    return f;
}

} // namespace pictest
