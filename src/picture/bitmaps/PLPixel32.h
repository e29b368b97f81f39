#pragma once
// One pixel of a true-colour bitmap or one palette entry, in the byte order of
// a device-independent bitmap (blue, green, red, alpha).
#include "framework/core/Types.h"

struct PLPixel32 {
    BYTE b = 0, g = 0, r = 0, a = 0xFF;

    constexpr PLPixel32() = default;
    constexpr PLPixel32(BYTE red, BYTE green, BYTE blue, BYTE alpha = 0xFF) : b(blue), g(green), r(red), a(alpha) {}
    constexpr void Set(BYTE red, BYTE green, BYTE blue, BYTE alpha = 0xFF)
    {
        r = red;
        g = green;
        b = blue;
        a = alpha;
    }
    constexpr BYTE GetR() const { return r; }
    constexpr BYTE GetG() const { return g; }
    constexpr BYTE GetB() const { return b; }
    constexpr BYTE GetA() const { return a; }
    constexpr bool operator==(const PLPixel32&) const = default;
};
static_assert(sizeof(PLPixel32) == 4);
