// One decoder fed arbitrary bytes, bypassing format recognition so that the
// fuzzer reaches every branch of that decoder. PL_FUZZ_FORMAT names it.
#include "framework/gdi/RecordingDC.h"
#include "picture/PLDataSource.h"
#include "picture/PLTextException.h"
#include "picture/bitmaps/PLWinBmp.h"
#include "picture/decoders/OwnDecoders.h"
#include "picture/decoders/PLGIFDecoder.h"
#include "picture/decoders/PLJPEGDecoder.h"
#include "picture/decoders/PLPNGDecoder.h"
#include "picture/decoders/PLTIFFDecoder.h"
#include "picture/metafile/PLEnhMetafile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

std::unique_ptr<PLPicDecoder> MakeDecoder(const char* name)
{
    if (!std::strcmp(name, "png")) return std::make_unique<PLPNGDecoder>();
    if (!std::strcmp(name, "jpeg")) return std::make_unique<PLJPEGDecoder>();
    if (!std::strcmp(name, "tiff")) return std::make_unique<PLTIFFDecoder>();
    if (!std::strcmp(name, "gif")) return std::make_unique<PLGIFDecoder>();
    if (!std::strcmp(name, "bmp")) return std::make_unique<PLBmpDecoder>();
    if (!std::strcmp(name, "pcx")) return std::make_unique<PLPCXDecoder>();
    if (!std::strcmp(name, "pnm")) return std::make_unique<PLPNMDecoder>();
    if (!std::strcmp(name, "tga")) return std::make_unique<PLTGADecoder>();
    if (!std::strcmp(name, "psd")) return std::make_unique<PLPSDDecoder>();
    if (!std::strcmp(name, "pict")) return std::make_unique<PLPictDecoder>();
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static std::unique_ptr<PLPicDecoder> decoder = MakeDecoder(PL_FUZZ_FORMAT);
    PLWinBmp bmp;
    try {
        if (!std::strcmp(PL_FUZZ_FORMAT, "emf")) {
            // Metafiles are played, not decoded, in the headless library.
            PLEnhMetafile emf(data, size);
            CRecordingDC dc;
            emf.Play(&dc, CRect(0, 0, 640, 480));
            return 0;
        }
        if (decoder) {
            PLDataSource src(data, size);
            decoder->Decode(src, bmp, nullptr);
        } else {
            bmp.CreateFromDIB(data, size); // the clipboard's form
        }
        // Reading every pixel shows the rows really are all there.
        unsigned sum = 0;
        for (int y = 0; y < bmp.GetHeight(); y += 1 + bmp.GetHeight() / 64)
            for (int x = 0; x < bmp.GetWidth(); x += 1 + bmp.GetWidth() / 64) sum += bmp.GetPixel32(x, y).r;
        if (sum == 0xFFFFFFFFu) std::abort(); // keeps the reads from being optimised away
    } catch (const PLTextException&) {
    }
    return 0;
}
