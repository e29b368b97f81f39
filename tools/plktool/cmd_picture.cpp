/*
 * Reads a picture file, prints its format and dimensions and, given a second name, converts it.
 * The encoder is picked from the output name before the input is read, so a wrong extension fails
 * without any decoding. The whole file is held in memory, because the same bytes serve the
 * metafile test, the decoder and the format name.
 */
#include "Command.h"
#include "QuietQt.h"

#include "framework/core/Files.h"
#include "picture/PLAnyPicDecoder.h"
#include "picture/PLTextException.h"
#include "picture/bitmaps/PLWinBmp.h"
#include "picture/encoders/PLPicEncoder.h"
#include "picture/metafile/PLEnhMetafile.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace {

std::string LowerExtension(const std::string& path)
{
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a directory: in "a.b/pic" the dot is at 1 and the
    // slash at 3, so the result is empty.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot + 1);
    // tolower is undefined for negative values other than EOF, hence the unsigned char parameter.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// Prints the format, width, height and bit depth of a picture; with a second
// file, writes the picture there as PNG, JPEG or TIFF by its extension.
int Picture(const plktool::Args& args)
{
    if (args.size() != 1 && args.size() != 2) return plktool::Fail("picture needs FILE [OUT.png|OUT.jpg|OUT.tif]");
    std::unique_ptr<PLPicEncoder> encoder;
    if (args.size() == 2) {
        std::string ext = LowerExtension(args[1]);
        if (ext == "png")
            encoder = std::make_unique<PLPNGEncoder>();
        else if (ext == "jpg" || ext == "jpeg")
            encoder = std::make_unique<PLJPEGEncoder>();
        else if (ext == "tif" || ext == "tiff")
            encoder = std::make_unique<PLTIFFEncoder>();
        else
            return plktool::Fail("picture: the output must end in .png, .jpg or .tif: " + args[1]);
    }
    try {
        PLAnyPicDecoder decoder;
        std::vector<BYTE> bytes = ReadWholeFile(args[0], PLAnyPicDecoder::kMaxFileBytes);
        // Metafiles are drawn through Qt.
        if (PLEnhMetafile::IsMetafile(bytes.data(), bytes.size())) plktool::EnsureGuiApp();
        PLWinBmpEx bmp;
        decoder.MakeBmpFromMemory(bytes.data(), bytes.size(), &bmp);
        // Printed before the encoder runs, so this line appears even when writing the output then
        // fails.
        std::printf("%s %d %d %d\n", decoder.GetFileFormat(bytes.data(), bytes.size()).c_str(), bmp.GetWidth(),
                    bmp.GetHeight(), bmp.GetBitsPerPixel());
        // The encoder is null when no output was named.
        if (encoder) encoder->MakeFileFromBmp(args[1].c_str(), &bmp);
    } catch (const PLTextException& e) {
        return plktool::Fail(args[0] + ": " + e.what());
    } catch (const std::exception& e) {
        return plktool::Fail(e.what());
    }
    return 0;
}

} // namespace

PLKTOOL_COMMAND(picture, "picture", "FILE [OUT.png|OUT.jpg|OUT.tif]", Picture);
