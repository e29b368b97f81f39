#pragma once
// Bitmaps as the program's windows use them: exchanged as device-independent
// bitmaps (the clipboard's form), drawn stretched into a device context.
#include "framework/core/Geometry.h"
#include "picture/bitmaps/PLBmp.h"

#include <vector>

class CDC;

// Where device-independent bitmaps go to and come from; the program's user
// interface installs the system clipboard here.
class PLClipboard {
public:
    virtual ~PLClipboard() = default;
    // A packed DIB: a BITMAPINFOHEADER, its colour table, then the rows.
    virtual bool SetDIB(const std::vector<BYTE>& dib) = 0;
    // False when the clipboard holds no picture.
    virtual bool GetDIB(std::vector<BYTE>& dib) = 0;
};
// nullptr removes it.
void PLSetClipboard(PLClipboard* clipboard);
PLClipboard* PLGetClipboard();

class PLWinBmp : public PLBmp {
public:
    PLWinBmp() = default;
    PLWinBmp(const PLBmp& o) : PLBmp(o) {}
    ~PLWinBmp() override;

    // The bitmap as a packed DIB: 8-bit with its palette or 32-bit, bottom row first.
    std::vector<BYTE> GetDIB() const;
    // Replaces the bitmap by a packed DIB; throws PLTextException.
    void CreateFromDIB(const BYTE* data, size_t size);

    // Throw PLTextException when there is no clipboard or no picture on it.
    void CopyToClipboard() const;
    void CreateFromClipboard();
};

// Stretch mode that DrawExtended takes for smooth (halftone) scaling.
constexpr int PL_STRETCH_HALFTONE = -1;
constexpr int PL_STRETCH_COLORONCOLOR = 3;

// The palette of an 8-bit bitmap, for the devices that need one.
struct PLGdiPalette {
    std::vector<PLPixel32> entries;
    bool IsEmpty() const { return entries.empty(); }
};

class PLWinBmpEx : public PLWinBmp {
public:
    PLWinBmpEx() = default;
    PLWinBmpEx(const PLBmp& o) : PLWinBmp(o) {}
    ~PLWinBmpEx() override;

    // Draws the source rectangle (pixels) stretched into the destination
    // (logical units of dc). Throws PLTextException for an empty bitmap.
    void DrawExtended(CDC* dc, const CRect& dst, const CRect& src, int stretchMode = PL_STRETCH_COLORONCOLOR) const;
    void Draw(CDC* dc, int x, int y) const;
    // Empty for true-colour bitmaps.
    PLGdiPalette CreateGdiPalette() const;
};

// A bitmap whose pixels a device context may read directly; here the same as
// PLWinBmpEx, whose rows are already in the device's pixel format.
class PLDIBSection : public PLWinBmpEx {
public:
    PLDIBSection() = default;
    PLDIBSection(const PLBmp& o) : PLWinBmpEx(o) {}
    ~PLDIBSection() override;
};
