#include "picture/decoders/JpegErrors.h"

#include <cstring>

namespace {

[[noreturn]] void ErrorExit(j_common_ptr cinfo)
{
    auto* mgr = reinterpret_cast<PLJpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, mgr->message);
    std::longjmp(mgr->jump, 1);
}

// Warnings (damaged entropy data and the like) do not stop decoding.
void OutputMessage(j_common_ptr) {}

} // namespace

jpeg_error_mgr* PLInitJpegErrors(PLJpegErrorManager* mgr)
{
    jpeg_std_error(&mgr->pub);
    mgr->pub.error_exit = ErrorExit;
    mgr->pub.output_message = OutputMessage;
    mgr->message[0] = 0;
    return &mgr->pub;
}
