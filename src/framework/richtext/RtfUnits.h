#pragma once
// The engine lays text out in pixels of a 96-dpi device; RTF measures in
// twips (1/1440 inch), so one layout pixel is 15 twips.
#include <QtGlobal>

#include <cmath>

namespace richtext {

constexpr double kLayoutDpi = 96.0;
constexpr double kTwipsPerPx = 1440.0 / kLayoutDpi;

inline qreal TwipsToPx(int twips)
{
    return twips / kTwipsPerPx;
}
inline int PxToTwips(qreal px)
{
    return static_cast<int>(std::lround(px * kTwipsPerPx));
}

} // namespace richtext
