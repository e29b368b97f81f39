#pragma once
#include "picture/decoders/PLPicDecoder.h"

// PNG through libpng. Palette and grey pictures of up to 8 bits become 8-bit
// bitmaps; everything else 32-bit.
class PLPNGDecoder : public PLPicDecoder {
public:
    const char* GetName() const override { return "PNG"; }
    bool Recognizes(const BYTE* data, size_t size) const override;
    void Decode(PLDataSource& src, PLBmp& bmp, IProgressNotification* progress) override;
};
