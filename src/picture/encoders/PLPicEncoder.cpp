/*
 * Holds the steps shared by the encoders: SaveBmp refuses an empty picture and turns lack of
 * memory into a PLTextException, and MakeFileFromBmp touches the path only after the encoding has
 * succeeded.
 */
#include "picture/encoders/PLPicEncoder.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Files.h"
#include "picture/PLTextException.h"

#include <new>

void PLPicEncoder::SaveBmp(PLBmp* bmp, PLDataSink& sink)
{
    if (!bmp || bmp->IsEmpty()) throw PLTextException(PL_ERRBAD_ARGUMENT, "There is no picture to save.");
    try {
        DoEncode(*bmp, sink);
    } catch (const std::bad_alloc&) {
        throw PLTextException(PL_ERRTOO_LARGE, "Not enough memory to encode the picture.");
    }
}

void PLPicEncoder::MakeFileFromBmp(const char* path, PLBmp* bmp)
{
    if (!path) throw PLTextException(PL_ERRBAD_ARGUMENT, "No file name given.");
    PLDataSink sink;
    SaveBmp(bmp, sink);
    try {
        WriteFileAtomically(path, sink.Bytes());
    } catch (const CFileException& e) {
        throw PLTextException(PL_ERRWRITE_FAILED, std::string("Cannot write the picture file: ") + e.what());
    }
}

bool PLIsGreyRamp(const PLBmp& bmp)
{
    if (bmp.GetBitsPerPixel() != 8) return false;
    const PLPixel32* pal = bmp.GetPalette();
    // Entry 128 must be 128, 128, 128, so that pixel values can be written as grey levels without
    // the palette; alpha is not compared.
    for (int i = 0; i < 256; ++i)
        if (pal[i].r != i || pal[i].g != i || pal[i].b != i) return false;
    return true;
}
