/*
 * Routes libpng errors into the caller's PLPngErrors, which must live as long as the png struct
 * made with it.
 */
#include "picture/decoders/PngErrors.h"

#include <cstdio>

namespace {

[[noreturn]] void OnError(png_structp png, png_const_charp msg)
{
    auto* errors = static_cast<PLPngErrors*>(png_get_error_ptr(png));
    std::snprintf(errors->message, sizeof errors->message, "%s", msg ? msg : "unknown error");
    // libpng requires that its error handler not return; this resumes at the caller's setjmp.
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

} // namespace

png_structp PLCreatePngRead(PLPngErrors* errors)
{
    return png_create_read_struct(PNG_LIBPNG_VER_STRING, errors, OnError, OnWarning);
}

png_structp PLCreatePngWrite(PLPngErrors* errors)
{
    return png_create_write_struct(PNG_LIBPNG_VER_STRING, errors, OnError, OnWarning);
}
