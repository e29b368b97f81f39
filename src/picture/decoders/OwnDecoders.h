#pragma once
// Decoders of the program's own for formats without a system library.
#include "picture/decoders/PLPicDecoder.h"

#define PL_DECLARE_DECODER(Class, Name)                                                                                \
    class Class : public PLPicDecoder {                                                                                \
    public:                                                                                                            \
        const char* GetName() const override { return Name; }                                                          \
        bool Recognizes(const BYTE* data, size_t size) const override;                                                 \
        void Decode(PLDataSource& src, PLBmp& bmp, IProgressNotification* progress) override;                          \
    }

// Windows and OS/2 bitmaps: 1 to 32 bits, uncompressed, RLE and bit fields.
class PLBmpDecoder : public PLPicDecoder {
public:
    const char* GetName() const override { return "BMP"; }
    bool Recognizes(const BYTE* data, size_t size) const override;
    void Decode(PLDataSource& src, PLBmp& bmp, IProgressNotification* progress) override;
    // A device-independent bitmap without the file header, as the clipboard holds it.
    // bitsOffset, when not 0, is where the pixels start, from the header's start.
    static void DecodeDIB(PLDataSource& src, PLBmp& bmp, size_t bitsOffset = 0);
};

PL_DECLARE_DECODER(PLPCXDecoder, "PCX");
// PGM (grey) and PPM (colour), plain and raw.
PL_DECLARE_DECODER(PLPNMDecoder, "PNM");
PL_DECLARE_DECODER(PLTGADecoder, "TGA");
// The flattened picture of a Photoshop file.
PL_DECLARE_DECODER(PLPSDDecoder, "PSD");
// The bitmap opcodes of a version 2 Mac picture.
PL_DECLARE_DECODER(PLPictDecoder, "PICT");

#undef PL_DECLARE_DECODER
