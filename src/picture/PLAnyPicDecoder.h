#pragma once
// Recognises a picture's format by its content (never by the file name) and
// decodes it with the matching decoder.
#include "picture/IProgressNotification.h"
#include "picture/bitmaps/PLBmp.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class PLPicDecoder;

class PLAnyPicDecoder {
public:
    // Largest file read at all.
    static constexpr size_t kMaxFileBytes = size_t(1) << 30;

    PLAnyPicDecoder();
    ~PLAnyPicDecoder();
    PLAnyPicDecoder(const PLAnyPicDecoder&) = delete;
    PLAnyPicDecoder& operator=(const PLAnyPicDecoder&) = delete;

    // Decodes the file at path (UTF-8) into bmp. bppWanted 0 keeps the
    // picture's depth, 32 converts to true colour. Throws PLTextException;
    // bmp is then empty.
    void MakeBmpFromFile(const char* path, PLBmp* bmp, int bppWanted = 0, IProgressNotification* progress = nullptr);
    void MakeBmpFromMemory(const BYTE* data, size_t size, PLBmp* bmp, int bppWanted = 0,
                           IProgressNotification* progress = nullptr);

    // Name of the format the data is in ("PNG", "JPEG", ...), or empty.
    std::string GetFileFormat(const BYTE* data, size_t size) const;

private:
    PLPicDecoder* FindDecoder(const BYTE* data, size_t size) const;
    std::vector<std::unique_ptr<PLPicDecoder>> m_decoders;
};
