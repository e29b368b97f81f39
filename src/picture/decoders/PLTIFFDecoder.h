#pragma once
#include "picture/decoders/PLPicDecoder.h"

// TIFF through libtiff's RGBA reading: the first page, as a 32-bit bitmap.
class PLTIFFDecoder : public PLPicDecoder {
public:
    const char* GetName() const override { return "TIFF"; }
    bool Recognizes(const BYTE* data, size_t size) const override;
    void Decode(PLDataSource& src, PLBmp& bmp, IProgressNotification* progress) override;
};
