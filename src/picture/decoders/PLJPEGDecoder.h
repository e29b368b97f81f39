#pragma once
#include "picture/decoders/PLPicDecoder.h"

// JPEG through libjpeg: grey pictures become 8-bit bitmaps, colour ones 32-bit.
class PLJPEGDecoder : public PLPicDecoder {
public:
    const char* GetName() const override { return "JPEG"; }
    bool Recognizes(const BYTE* data, size_t size) const override;
    void Decode(PLDataSource& src, PLBmp& bmp, IProgressNotification* progress) override;
};
