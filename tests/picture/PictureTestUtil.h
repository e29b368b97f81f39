#pragma once
// Pictures made by ImageMagick at run time, and the pixels ImageMagick reads
// from them, for checking the decoders and encoders against.
#include "framework/core/Types.h"
#include "picture/bitmaps/PLBmp.h"
#include "support/PlktoolRun.h"

#include <string>
#include <vector>

namespace pictest {

// Folder for generated pictures inside the build folder.
std::string WorkDir();
bool HaveImageMagick();
// Runs a shell command line built by the test itself; returns its status.
int Run(const std::string& command);
using fixtures::ShellQuote;

struct Pixels {
    int width = 0, height = 0;
    std::vector<BYTE> rgba; // 4 bytes a pixel, rows top down
};
// The first frame of file as ImageMagick reads it.
bool ReadWithImageMagick(const std::string& file, Pixels& out);

// Largest difference between bmp and ref, comparing colour weighted by
// alpha (colour under a transparent pixel does not matter) and alpha.
int MaxDifference(const PLBmp& bmp, const Pixels& ref, double* mean = nullptr);

std::vector<BYTE> ReadBytes(const std::string& file);

} // namespace pictest
