#pragma once
// Error handling shared by the JPEG decoder and encoder: libjpeg's default
// handler ends the process, so errors leave libjpeg by a long jump instead.
#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

struct PLJpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Installs the handler into cinfo->err; returns pub for jpeg_create_*.
jpeg_error_mgr* PLInitJpegErrors(PLJpegErrorManager* mgr);
