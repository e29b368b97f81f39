#pragma once
// Error handling shared by the PNG decoder and encoder: libpng is C, so its
// errors leave it by its own long jump, never by a C++ exception, and the
// message is kept for the exception thrown after the jump.
#include <png.h>

struct PLPngErrors {
    char message[256] = {0};
};

// Creates libpng's read or write struct with errors kept in *errors and
// warnings dropped; null when libpng could not start.
png_structp PLCreatePngRead(PLPngErrors* errors);
png_structp PLCreatePngWrite(PLPngErrors* errors);
