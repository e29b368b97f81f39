/*
 * Decodes the first image of a GIF through giflib, which pulls its bytes from the PLDataSource by
 * way of ReadData. Decode walks the records up to the first image descriptor, noting a transparent
 * index on the way, then sets up bitmap and palette and reads the rows straight into the bitmap.
 * Errors go through Fail, and the smart pointer closes the giflib handle on every way out.
 */
#include "picture/decoders/PLGIFDecoder.h"

#include "picture/PLTextException.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

int ReadData(GifFileType* gif, GifByteType* out, int n)
{
    auto* src = static_cast<PLDataSource*>(gif->UserData);
    // A short count at the end of the data is what giflib sees as a failed read, and Fail then
    // reports it as truncation.
    return n <= 0 ? 0 : int(src->ReadUpTo(out, size_t(n)));
}

void CloseGif(GifFileType* gif)
{
    int err = 0;
    if (gif) DGifCloseFile(gif, &err);
}

// The caller's code is used only when the data did not simply run out.
[[noreturn]] void Fail(int code, int gifError)
{
    const char* why = GifErrorString(gifError);
    if (gifError == D_GIF_ERR_READ_FAILED || gifError == D_GIF_ERR_EOF_TOO_SOON)
        throw PLTextException(PL_ERREND_OF_FILE, "GIF file is truncated: the picture data ends early.");
    throw PLTextException(code, std::string("GIF file could not be read: ") + (why ? why : "damaged data") + ".");
}

} // namespace

bool PLGIFDecoder::Recognizes(const BYTE* data, size_t size) const
{
    return size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0);
}

void PLGIFDecoder::Decode(PLDataSource& src, PLBmp& bmp, IProgressNotification* progress)
{
    int err = 0;
    // DGifCloseFile takes a second argument, so CloseGif adapts it to the deleter's form.
    std::unique_ptr<GifFileType, void (*)(GifFileType*)> gif(DGifOpen(&src, ReadData, &err), CloseGif);
    // Without a handle there is no gif->Error to ask, hence the separate err.
    if (!gif) Fail(PL_ERRWRONG_SIGNATURE, err);

    // -1 matches no palette index, so without a transparent colour each entry stays opaque.
    int transparent = -1;
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    for (;;) {
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) Fail(PL_ERRBAD_DATA, gif->Error);
        if (record == TERMINATE_RECORD_TYPE) throw PLTextException(PL_ERRBAD_DATA, "GIF file holds no picture.");
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) Fail(PL_ERRBAD_DATA, gif->Error);
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
                GraphicsControlBlock gcb;
                DGifExtensionToGCB(ext[0], ext + 1, &gcb);
                transparent = gcb.TransparentColor;
            }
            // The remaining sub-blocks must be read until ext is null, or the next record type
            // would be taken from the middle of the extension.
            while (ext) {
                if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) Fail(PL_ERRBAD_DATA, gif->Error);
            }
            continue;
        }
        if (record == IMAGE_DESC_RECORD_TYPE) break;
    }
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) Fail(PL_ERRBAD_DATA, gif->Error);
    const GifImageDesc& desc = gif->Image;
    int w = desc.Width, h = desc.Height;
    CheckCompressedSize(w, h, src.GetFileSize());
    // The image's own colour map takes precedence over the one for the whole screen.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map) throw PLTextException(PL_ERRBAD_DATA, "GIF file has no colour map.");

    bmp.Create(w, h, 8, transparent >= 0);
    int count = std::min(map->ColorCount, 256);
    for (int i = 0; i < count; ++i) {
        const GifColorType& c = map->Colors[i];
        bmp.SetPaletteEntry(i, PLPixel32(c.Red, c.Green, c.Blue, i == transparent ? 0 : 0xFF));
    }
    bmp.SetNumColors(count);

    // Interlaced rows arrive in four passes: every 8th from 0, every 8th
    // from 4, every 4th from 2, every 2nd from 1.
    static const int kStart[4] = {0, 4, 2, 1};
    static const int kStep[4] = {8, 8, 4, 2};
    int passes = desc.Interlace ? 4 : 1;
    int done = 0;
    // With 10 interlaced rows the passes fill 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and
    // 9.
    for (int pass = 0; pass < passes; ++pass) {
        int start = desc.Interlace ? kStart[pass] : 0, step = desc.Interlace ? kStep[pass] : 1;
        for (int y = start; y < h; y += step) {
            if (DGifGetLine(gif.get(), bmp.GetLine(y), w) == GIF_ERROR) Fail(PL_ERRBAD_DATA, gif->Error);
            // Counts decoded rows instead of using y, which jumps back at each pass, so the
            // reported progress only rises.
            if ((++done & 255) == 0) Progress(progress, double(done) / h);
        }
    }
    Progress(progress, 1.0);
}
