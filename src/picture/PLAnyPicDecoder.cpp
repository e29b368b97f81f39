/*
 * Turns picture data of several formats into a bitmap by asking a list of decoders, in order,
 * which one recognises the bytes. A file is read whole and then takes the same path as a memory
 * block: find the decoder, decode, convert the depth if asked. Failures while decoding or
 * converting empty the bitmap and leave as a PLTextException, so callers handle one type.
 */
#include "picture/PLAnyPicDecoder.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Files.h"
#include "picture/PLTextException.h"
#include "picture/decoders/OwnDecoders.h"
#include "picture/decoders/PLGIFDecoder.h"
#include "picture/decoders/PLJPEGDecoder.h"
#include "picture/decoders/PLPNGDecoder.h"
#include "picture/decoders/PLTIFFDecoder.h"
#include "picture/metafile/PLEnhMetafile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <new>

PLAnyPicDecoder::PLAnyPicDecoder()
{
    // Formats with a signature first; Targa, which has none, last.
    m_decoders.push_back(std::make_unique<PLPNGDecoder>());
    m_decoders.push_back(std::make_unique<PLJPEGDecoder>());
    m_decoders.push_back(std::make_unique<PLTIFFDecoder>());
    m_decoders.push_back(std::make_unique<PLGIFDecoder>());
    m_decoders.push_back(std::make_unique<PLBmpDecoder>());
    m_decoders.push_back(std::make_unique<PLPSDDecoder>());
    m_decoders.push_back(std::make_unique<PLPNMDecoder>());
    m_decoders.push_back(std::make_unique<PLPCXDecoder>());
    m_decoders.push_back(std::make_unique<PLPictDecoder>());
    m_decoders.push_back(std::make_unique<PLEMFDecoder>());
    m_decoders.push_back(std::make_unique<PLTGADecoder>());
}

PLAnyPicDecoder::~PLAnyPicDecoder() = default;

// The first decoder that accepts the data wins, so the order in the constructor settles overlaps.
// The pointer stays owned by m_decoders; null means nobody knows the format.
PLPicDecoder* PLAnyPicDecoder::FindDecoder(const BYTE* data, size_t size) const
{
    for (const auto& d : m_decoders)
        if (d->Recognizes(data, size)) return d.get();
    return nullptr;
}

std::string PLAnyPicDecoder::GetFileFormat(const BYTE* data, size_t size) const
{
    PLPicDecoder* d = FindDecoder(data, size);
    return d ? d->GetName() : std::string();
}

void PLAnyPicDecoder::MakeBmpFromFile(const char* path, PLBmp* bmp, int bppWanted, IProgressNotification* progress)
{
    if (!path || !bmp) throw PLTextException(PL_ERRBAD_ARGUMENT, "No file or no bitmap given.");
    std::vector<BYTE> bytes;
    try {
        bytes = ReadWholeFile(path, kMaxFileBytes);
    } catch (const CFileException&) {
        bmp->Clear();
        // The read error does not say why it failed, so the file is opened again just to measure
        // it. One byte over kMaxFileBytes is reported as too large; a file that cannot be opened
        // is reported as not found.
        std::ifstream probe(path, std::ios::binary);
        if (probe && probe.seekg(0, std::ios::end) && size_t(probe.tellg()) > kMaxFileBytes)
            throw PLTextException(PL_ERRTOO_LARGE, std::string("File too large: ") + path);
        throw PLTextException(PL_ERRFILE_NOT_FOUND, std::string("File not found or not readable: ") + path);
    }
    MakeBmpFromMemory(bytes.data(), bytes.size(), bmp, bppWanted, progress);
}

void PLAnyPicDecoder::MakeBmpFromMemory(const BYTE* data, size_t size, PLBmp* bmp, int bppWanted,
                                        IProgressNotification* progress)
{
    if (!bmp) throw PLTextException(PL_ERRBAD_ARGUMENT, "No bitmap given.");
    if (bppWanted != 0 && bppWanted != 8 && bppWanted != 32)
        throw PLTextException(PL_ERRBAD_ARGUMENT, "Unsupported bit depth " + std::to_string(bppWanted) + ".");
    PLPicDecoder* decoder = FindDecoder(data, size);
    if (!decoder) {
        bmp->Clear();
        throw PLTextException(PL_ERRUNKNOWN_FILE_TYPE, "Unknown file type.");
    }
    // The handlers go from special to general: PLTextException and bad_alloc are both
    // std::exception, and the last handler would otherwise hide their codes.
    try {
        PLDataSource src(data, size);
        decoder->Decode(src, *bmp, progress);
        // An 8-bit picture is widened to 32 through its palette. Asking for 8 from a 32-bit
        // picture makes CreateCopy throw, and the bitmap is cleared below.
        if (bppWanted && bppWanted != bmp->GetBitsPerPixel()) bmp->CreateCopy(PLBmp(*bmp), bppWanted);
    } catch (const PLTextException&) {
        bmp->Clear();
        throw;
    } catch (const std::bad_alloc&) {
        bmp->Clear();
        throw PLTextException(PL_ERRTOO_LARGE, "Not enough memory to decode the picture.");
    } catch (const std::exception& e) {
        bmp->Clear();
        throw PLTextException(PL_ERRINTERNAL, std::string("Picture could not be decoded: ") + e.what());
    }
}
