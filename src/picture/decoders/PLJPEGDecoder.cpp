/*
 * Decodes JPEG data in memory through libjpeg. Decode installs the error manager, the source
 * manager and a scan limit, reads the header, chooses an output format from the file's colour
 * space and then reads row by row. libjpeg errors jump back to the setjmp in Decode, where they
 * become exceptions. Running out of data is no libjpeg error here: the source sets its truncated
 * flag, which Decode tests after the header, after each row and after the loop.
 */
#include "picture/decoders/PLJPEGDecoder.h"

#include "picture/PLTextException.h"
#include "picture/decoders/JpegErrors.h"

#include <string>
#include <vector>

namespace {

// A source manager over the whole data block: libjpeg reads it in place.
struct MemorySource {
    // Must stay the first member: the callbacks cast cinfo->src, which points to pub, back to
    // MemorySource.
    jpeg_source_mgr pub;
    bool truncated;
};

const JOCTET kFakeEoi[2] = {0xFF, JPEG_EOI};

// Nothing to do, since Decode sets the buffer pointer and length itself.
void InitSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    // Past the end: hand libjpeg an end marker so it stops cleanly, and
    // remember that the data was cut short.
    auto* src = reinterpret_cast<MemorySource*>(cinfo->src);
    src->truncated = true;
    src->pub.next_input_byte = kFakeEoi;
    src->pub.bytes_in_buffer = 2;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long n)
{
    auto* src = reinterpret_cast<MemorySource*>(cinfo->src);
    if (n <= 0) return;
    // Skipping exactly to the end is allowed; only a skip beyond it counts as truncation.
    if (static_cast<size_t>(n) > src->pub.bytes_in_buffer) {
        src->pub.bytes_in_buffer = 0;
        FillInputBuffer(cinfo);
        return;
    }
    src->pub.next_input_byte += n;
    src->pub.bytes_in_buffer -= n;
}

void TermSource(j_decompress_ptr) {}

// Progressive files can repeat scans without end; a real one has a few dozen.
void ProgressMonitor(j_common_ptr cinfo)
{
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (cinfo->is_decompressor && d->input_scan_number > 1000) {
        // error_exit does not return; it jumps to the setjmp in Decode.
        cinfo->err->msg_code = JERR_BAD_PROGRESSION;
        (*cinfo->err->error_exit)(cinfo);
    }
}

[[noreturn]] void ThrowTruncatedJpeg()
{
    throw PLTextException(PL_ERREND_OF_FILE, "JPEG file is truncated: the picture data ends early.");
}

struct DecompressGuard {
    jpeg_decompress_struct cinfo;
    // Stays false until the struct is initialised, because destroying it earlier would work on
    // indeterminate fields.
    bool created = false;
    ~DecompressGuard()
    {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

} // namespace

bool PLJPEGDecoder::Recognizes(const BYTE* data, size_t size) const
{
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

void PLJPEGDecoder::Decode(PLDataSource& src, PLBmp& bmp, IProgressNotification* progress)
{
    PLJpegErrorManager err;
    DecompressGuard g;
    MemorySource msrc{};
    jpeg_progress_mgr monitor{};
    std::vector<BYTE> cmykRow;
    std::string failure;

    // Has to come before jpeg_create_decompress, which already reports its errors through err.
    g.cinfo.err = PLInitJpegErrors(&err);
    // Returns 0 at first and 1 after a libjpeg error. Truncation is tested first because the
    // made-up end marker may itself have caused the error.
    if (setjmp(err.jump)) {
        if (msrc.truncated) ThrowTruncatedJpeg();
        throw PLTextException(PL_ERRBAD_DATA, std::string("JPEG file could not be read: ") + err.message);
    }
    jpeg_create_decompress(&g.cinfo);
    g.created = true;
    monitor.progress_monitor = ProgressMonitor;
    // Set after jpeg_create_decompress, which clears the struct apart from a few fields such as
    // err; the same holds for src below.
    g.cinfo.progress = &monitor;

    msrc.pub.init_source = InitSource;
    msrc.pub.fill_input_buffer = FillInputBuffer;
    msrc.pub.skip_input_data = SkipInputData;
    msrc.pub.resync_to_restart = jpeg_resync_to_restart;
    msrc.pub.term_source = TermSource;
    msrc.pub.next_input_byte = src.GetData() + src.GetPos();
    msrc.pub.bytes_in_buffer = src.GetBytesLeft();
    g.cinfo.src = &msrc.pub;

    jpeg_read_header(&g.cinfo, TRUE);
    if (msrc.truncated) ThrowTruncatedJpeg();
    // The size is checked before jpeg_start_decompress and Create allocate memory for it.
    CheckCompressedSize(g.cinfo.image_width, g.cinfo.image_height, src.GetFileSize());

    bool grey = g.cinfo.jpeg_color_space == JCS_GRAYSCALE;
    // libjpeg converts YCCK to CMYK but not to RGB, so both arrive as CMYK and are converted in
    // the row loop.
    bool cmyk = g.cinfo.jpeg_color_space == JCS_CMYK || g.cinfo.jpeg_color_space == JCS_YCCK;
    if (grey)
        g.cinfo.out_color_space = JCS_GRAYSCALE;
    else if (cmyk)
        g.cinfo.out_color_space = JCS_CMYK;
    else
        g.cinfo.out_color_space = JCS_EXT_BGRX;

    jpeg_start_decompress(&g.cinfo);
    int w = int(g.cinfo.output_width), h = int(g.cinfo.output_height);
    bmp.Create(w, h, grey ? 8 : 32, false);
    if (grey) bmp.SetGrayPalette();
    if (g.cinfo.density_unit == 1)
        bmp.SetResolution({g.cinfo.X_density, g.cinfo.Y_density});
    else if (g.cinfo.density_unit == 2)
        bmp.SetResolution({int(g.cinfo.X_density * 2.54 + 0.5), int(g.cinfo.Y_density * 2.54 + 0.5)});
    if (cmyk) cmykRow.resize(size_t(w) * 4);
    bool inverted = g.cinfo.saw_Adobe_marker;

    while (g.cinfo.output_scanline < g.cinfo.output_height) {
        int y = int(g.cinfo.output_scanline);
        JSAMPROW row = cmyk ? cmykRow.data() : bmp.GetLine(y);
        if (jpeg_read_scanlines(&g.cinfo, &row, 1) != 1) break;
        if (cmyk) {
            // Adobe writes CMYK inverted; either way, colour = (1 - c)(1 - k).
            PLPixel32* out = bmp.GetLine32(y);
            for (int x = 0; x < w; ++x) {
                const BYTE* p = &cmykRow[size_t(x) * 4];
                int c = p[0], m = p[1], ye = p[2], k = p[3];
                // Brings plain samples to the inverted form, where 255 means no ink. Plain c = 55
                // and k = 0 become 200 and 255, and (200 * 255 + 127) / 255 gives 200.
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    ye = 255 - ye;
                    k = 255 - k;
                }
                out[x] = PLPixel32(BYTE((c * k + 127) / 255), BYTE((m * k + 127) / 255), BYTE((ye * k + 127) / 255));
            }
        } else if (!grey) {
            PLPixel32* out = bmp.GetLine32(y);
            // The fourth byte of BGRX is only filler, so opacity is set here.
            for (int x = 0; x < w; ++x) out[x].a = 0xFF;
        }
        if ((y & 255) == 0) Progress(progress, double(y) / h);
        if (msrc.truncated) break;
    }
    // A picture whose data ran out during the last row is refused too. An end met only in
    // jpeg_finish_decompress is not tested, so a missing end marker alone can pass.
    if (msrc.truncated || g.cinfo.output_scanline < g.cinfo.output_height) ThrowTruncatedJpeg();
    jpeg_finish_decompress(&g.cinfo);
    Progress(progress, 1.0);
}
