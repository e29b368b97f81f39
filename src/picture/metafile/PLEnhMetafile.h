#pragma once
// Enhanced metafiles: recognised by their header and played record by record
// through a device context. Records the device context cannot draw are skipped.
#include "framework/core/Geometry.h"
#include "framework/core/Types.h"
#include "picture/bitmaps/PLBmp.h"
#include "picture/decoders/PLPicDecoder.h"

#include <cstddef>
#include <functional>

class CDC;

class PLEnhMetafile {
public:
    // Throws PLTextException unless data starts with a valid header.
    PLEnhMetafile(const BYTE* data, size_t size);

    // The picture's extent on its reference device, in pixels.
    CRect GetBounds() const { return m_bounds; }
    CSize GetSize() const { return {m_bounds.Width(), m_bounds.Height()}; }

    // Draws the metafile scaled into dst (device units of dc). Throws
    // PLTextException on a damaged record; what was drawn stays drawn.
    void Play(CDC* dc, const CRect& dst) const;

    static bool IsMetafile(const BYTE* data, size_t size);

private:
    const BYTE* m_data;
    size_t m_size;
    CRect m_bounds;
};

// Renders a metafile into a bitmap: the user interface installs one that
// draws through its raster device context.
using PLMetafileRenderer = std::function<void(const PLEnhMetafile& emf, PLBmp& bmp)>;
void PLSetMetafileRenderer(PLMetafileRenderer renderer);

// The decoder: the metafile rendered at its own size, as a 32-bit bitmap.
class PLEMFDecoder : public PLPicDecoder {
public:
    const char* GetName() const override { return "EMF"; }
    bool Recognizes(const BYTE* data, size_t size) const override { return PLEnhMetafile::IsMetafile(data, size); }
    void Decode(PLDataSource& src, PLBmp& bmp, IProgressNotification* progress) override;
};
