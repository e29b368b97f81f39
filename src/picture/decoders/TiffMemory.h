#pragma once
// libtiff over a block of memory, for reading (a fixed block) and writing (a
// growing one), with errors collected per file rather than printed.
#include "framework/core/Types.h"

#include <tiffio.h>

#include <cstddef>
#include <string>
#include <vector>

struct PLTiffMemoryFile {
    const BYTE* readData = nullptr;         // reading
    std::vector<BYTE>* writeData = nullptr; // writing
    size_t size = 0;
    size_t pos = 0;
    std::string error;
};

// Opens f with mode "r" or "w"; nullptr with f.error set on failure.
TIFF* PLTiffOpenMemory(PLTiffMemoryFile& f, const char* mode);
