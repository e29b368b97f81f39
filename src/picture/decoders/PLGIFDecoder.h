#pragma once
#include "picture/decoders/PLPicDecoder.h"

// GIF through giflib: the first image, as an 8-bit bitmap with its colour
// map; a transparent index gives that entry alpha 0.
class PLGIFDecoder : public PLPicDecoder {
public:
    const char* GetName() const override { return "GIF"; }
    bool Recognizes(const BYTE* data, size_t size) const override;
    void Decode(PLDataSource& src, PLBmp& bmp, IProgressNotification* progress) override;
};
