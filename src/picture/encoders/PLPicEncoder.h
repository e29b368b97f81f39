#pragma once
// Writes a bitmap in one picture format.
#include "picture/PLDataSource.h"
#include "picture/bitmaps/PLBmp.h"

class PLPicEncoder {
public:
    virtual ~PLPicEncoder() = default;
    // Writes the whole file first in memory, then to path (UTF-8), so that a
    // failure leaves an existing file as it was. Throws PLTextException.
    void MakeFileFromBmp(const char* path, PLBmp* bmp);
    // Appends the encoded picture to sink. Throws PLTextException.
    void SaveBmp(PLBmp* bmp, PLDataSink& sink);

protected:
    virtual void DoEncode(const PLBmp& bmp, PLDataSink& sink) = 0;
};

class PLJPEGEncoder : public PLPicEncoder {
public:
    // 0 to 100.
    void SetQuality(int quality) { m_quality = quality < 0 ? 0 : (quality > 100 ? 100 : quality); }
    int GetQuality() const { return m_quality; }

protected:
    void DoEncode(const PLBmp& bmp, PLDataSink& sink) override;

private:
    int m_quality = 85;
};

// LZW-compressed strips: RGB, RGB with alpha, a grey ramp or a palette.
class PLTIFFEncoder : public PLPicEncoder {
protected:
    void DoEncode(const PLBmp& bmp, PLDataSink& sink) override;
};

// True when an 8-bit bitmap's palette is the ramp 0..255 of greys.
bool PLIsGreyRamp(const PLBmp& bmp);

// PNG, 8-bit palette or 32-bit RGB(A); used by the developer tool's conversion.
class PLPNGEncoder : public PLPicEncoder {
protected:
    void DoEncode(const PLBmp& bmp, PLDataSink& sink) override;
};
