/*
 * Drives ImageMagick through the shell and turns its output into pixels that decoded bitmaps can
 * be compared with. ReadWithImageMagick leaves raw RGBA and the size in two files beside the
 * picture and reads both back. MaxDifference then measures a bitmap against the result.
 */
#include "PictureTestUtil.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace pictest {

std::string WorkDir()
{
    std::string dir = std::string(CORVIN_BUILD_DIR) + "/picture-tests";
    std::filesystem::create_directories(dir);
    return dir;
}

bool HaveImageMagick()
{
    // Static, so the shell is asked once per process.
    static const bool have = std::system("convert -version >/dev/null 2>&1") == 0;
    return have;
}

int Run(const std::string& command)
{
    int status = std::system(command.c_str());
    return status;
}

std::vector<BYTE> ReadBytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool ReadWithImageMagick(const std::string& file, Pixels& out)
{
    std::string raw = file + ".ref.rgba", size = file + ".ref.size";
    std::string frame = ShellQuote(file + "[0]");
    // Auto-orient: ImageMagick records a Targa file's origin without applying it.
    if (Run("convert " + frame + " -auto-orient -depth 8 rgba:" + ShellQuote(raw) + " 2>/dev/null") != 0) return false;
    if (Run("identify -format '%w %h' " + frame + " > " + ShellQuote(size) + " 2>/dev/null") != 0) return false;
    std::ifstream s(size);
    if (!(s >> out.width >> out.height)) return false;
    out.rgba = ReadBytes(raw);
    // A 40 x 30 picture must give 4800 bytes; anything else counts as unreadable.
    return out.rgba.size() == size_t(out.width) * out.height * 4;
}

// Walks the size of ref, so callers must check first that bmp is at least as large.
int MaxDifference(const PLBmp& bmp, const Pixels& ref, double* mean)
{
    int worst = 0;
    double sum = 0;
    for (int y = 0; y < ref.height; ++y) {
        for (int x = 0; x < ref.width; ++x) {
            const BYTE* r = &ref.rgba[(size_t(y) * ref.width + x) * 4];
            PLPixel32 p = bmp.GetPixel32(x, y);
            int a = p.a, ra = r[3];
            int d = std::abs(a - ra);
            int ours[3] = {p.r, p.g, p.b};
            // Weighted by alpha, 200 against 190 differs by 10 when both are opaque and by 0 when
            // both are transparent.
            for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(ours[c] * a - r[c] * ra) / 255);
            worst = std::max(worst, d);
            sum += d;
        }
    }
    if (mean) *mean = sum / (double(ref.width) * ref.height);
    return worst;
}

} // namespace pictest
