#pragma once
// A picture in memory: width, height, bit depth (8 with a palette of up to 256
// entries, or 32 as blue, green, red, alpha), and rows stored top down.
#include "framework/core/Geometry.h"
#include "framework/core/Types.h"
#include "picture/bitmaps/PLPixel32.h"

#include <cstddef>
#include <vector>

class PLBmp {
public:
    // Largest side and pixel count any picture may have: a guard against
    // declared sizes that would exhaust memory.
    static constexpr int kMaxSide = 65535;
    static constexpr long long kMaxPixels = 1LL << 27;

    PLBmp() = default;
    PLBmp(const PLBmp& o) = default;
    PLBmp& operator=(const PLBmp& o) = default;
    PLBmp(PLBmp&& o) = default;
    PLBmp& operator=(PLBmp&& o) = default;
    virtual ~PLBmp();

    // Allocates a cleared bitmap (palette entries black, pixels 0). bpp is 8
    // or 32; throws PLTextException for other depths or sizes out of range.
    void Create(int width, int height, int bpp, bool alpha = false);
    // Copies o, converted to bpp (0 keeps its depth; 8 needs an 8-bit source).
    void CreateCopy(const PLBmp& o, int bpp = 0);
    // Back to the empty state.
    void Clear();

    bool IsEmpty() const { return m_width == 0; }
    CSize GetSize() const { return {m_width, m_height}; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetBitsPerPixel() const { return m_bpp; }
    bool HasAlpha() const { return m_alpha; }
    void SetHasAlpha(bool alpha) { m_alpha = alpha; }
    int GetBytesPerLine() const { return m_width * (m_bpp / 8); }

    // Palette of an 8-bit bitmap: 256 entries, the first GetNumColors used.
    int GetNumColors() const { return m_bpp == 8 ? m_numColors : 0; }
    const PLPixel32* GetPalette() const { return m_bpp == 8 ? m_palette.data() : nullptr; }
    PLPixel32* GetPalette() { return m_bpp == 8 ? m_palette.data() : nullptr; }
    void SetPaletteEntry(int index, PLPixel32 colour);
    void SetNumColors(int n);
    void SetGrayPalette();

    BYTE* GetLine(int y) { return m_bits.data() + static_cast<size_t>(y) * GetBytesPerLine(); }
    const BYTE* GetLine(int y) const { return m_bits.data() + static_cast<size_t>(y) * GetBytesPerLine(); }
    PLPixel32* GetLine32(int y) { return reinterpret_cast<PLPixel32*>(GetLine(y)); }
    const PLPixel32* GetLine32(int y) const { return reinterpret_cast<const PLPixel32*>(GetLine(y)); }
    BYTE* GetBits() { return m_bits.data(); }
    const BYTE* GetBits() const { return m_bits.data(); }

    // The colour at (x, y), through the palette for 8-bit bitmaps.
    PLPixel32 GetPixel32(int x, int y) const;

    // Resolution in dots per inch when the file gave one, else 0.
    CSize GetResolution() const { return m_resolution; }
    void SetResolution(CSize dpi) { m_resolution = dpi; }

    bool operator==(const PLBmp& o) const;

private:
    int m_width = 0, m_height = 0, m_bpp = 0, m_numColors = 0;
    bool m_alpha = false;
    CSize m_resolution;
    std::vector<PLPixel32> m_palette;
    std::vector<BYTE> m_bits;
};
