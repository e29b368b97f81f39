/*
 * Encodes a bitmap as JPEG with libjpeg, sending the output to a PLDataSink through a 64 KB
 * buffer. DoEncode sets up the compressor and feeds it one row at a time; libjpeg calls the
 * destination functions whenever the buffer fills and once more at the end. Errors, those of the
 * sink included, come back to DoEncode's setjmp and leave it as a PLTextException.
 */
#include "picture/PLTextException.h"
#include "picture/decoders/JpegErrors.h"
#include "picture/encoders/PLPicEncoder.h"

#include <memory>
#include <vector>

namespace {

// A destination manager that hands full buffers to the sink.
struct SinkDestination {
    // Must stay the first member: libjpeg knows only the address of pub, and the callbacks cast it
    // back to the whole struct.
    jpeg_destination_mgr pub;
    PLDataSink* sink;
    JOCTET buffer[65536];
};

void InitDestination(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<SinkDestination*>(cinfo->dest);
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = sizeof d->buffer;
}

bool Flush(SinkDestination* d, size_t n)
{
    // No C++ exception may cross libjpeg's C frames.
    try {
        d->sink->WriteNBytes(d->buffer, n);
        return true;
    } catch (...) {
        return false;
    }
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<SinkDestination*>(cinfo->dest);
    // libjpeg calls this when the whole buffer is to go out, and free_in_buffer need not be right
    // then, so the full size is written.
    if (!Flush(d, sizeof d->buffer)) {
        cinfo->err->msg_code = JERR_OUT_OF_MEMORY;
        (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
    }
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = sizeof d->buffer;
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<SinkDestination*>(cinfo->dest);
    // Only the used part goes out: with 65000 bytes free, the last 536.
    if (!Flush(d, sizeof d->buffer - d->pub.free_in_buffer)) {
        cinfo->err->msg_code = JERR_OUT_OF_MEMORY;
        (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
    }
}

struct CompressGuard {
    jpeg_compress_struct cinfo;
    // Set once jpeg_create_compress has run; before that cinfo holds nothing that could be
    // destroyed.
    bool created = false;
    ~CompressGuard()
    {
        if (created) jpeg_destroy_compress(&cinfo);
    }
};

} // namespace

void PLJPEGEncoder::DoEncode(const PLBmp& bmp, PLDataSink& sink)
{
    PLJpegErrorManager err;
    CompressGuard g;
    auto dest = std::make_unique<SinkDestination>();
    bool grey = PLIsGreyRamp(bmp);
    // Read after setjmp: keep it out of registers.
    volatile bool expand = bmp.GetBitsPerPixel() == 8 && !grey;
    std::vector<PLPixel32> row(expand ? size_t(bmp.GetWidth()) : 0);

    g.cinfo.err = PLInitJpegErrors(&err);
    // A libjpeg error lands here. dest and row were made before this point, so the jump skips no
    // destructor of theirs and the throw frees them.
    if (setjmp(err.jump))
        throw PLTextException(PL_ERRWRITE_FAILED, std::string("JPEG file could not be written: ") + err.message);
    jpeg_create_compress(&g.cinfo);
    g.created = true;

    dest->sink = &sink;
    dest->pub.init_destination = InitDestination;
    dest->pub.empty_output_buffer = EmptyOutputBuffer;
    dest->pub.term_destination = TermDestination;
    g.cinfo.dest = &dest->pub;

    g.cinfo.image_width = JDIMENSION(bmp.GetWidth());
    g.cinfo.image_height = JDIMENSION(bmp.GetHeight());
    g.cinfo.input_components = grey ? 1 : 4;
    g.cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    // The defaults depend on in_color_space and overwrite the quality tables, so this comes after
    // the one and before jpeg_set_quality.
    jpeg_set_defaults(&g.cinfo);
    jpeg_set_quality(&g.cinfo, m_quality, TRUE);
    CSize dpi = bmp.GetResolution();
    // JFIF stores densities in 16 bits; a resolution that does not fit is left out. Unit 1 means
    // dots per inch.
    if (dpi.cx > 0 && dpi.cy > 0 && dpi.cx < 65536 && dpi.cy < 65536) {
        g.cinfo.density_unit = 1;
        g.cinfo.X_density = UINT16(dpi.cx);
        g.cinfo.Y_density = UINT16(dpi.cy);
    }
    jpeg_start_compress(&g.cinfo, TRUE);
    while (g.cinfo.next_scanline < g.cinfo.image_height) {
        int y = int(g.cinfo.next_scanline);
        JSAMPROW p;
        if (expand) {
            for (int x = 0; x < bmp.GetWidth(); ++x) row[size_t(x)] = bmp.GetPixel32(x, y);
            p = reinterpret_cast<JSAMPROW>(row.data());
        } else {
            p = const_cast<JSAMPROW>(bmp.GetLine(y));
        }
        jpeg_write_scanlines(&g.cinfo, &p, 1);
    }
    jpeg_finish_compress(&g.cinfo);
}
