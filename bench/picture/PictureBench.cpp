// Decoding a 6000 x 4000 JPEG and PNG, beside ImageMagick's convert decoding
// the same files in the same run.
#include "picture/PLAnyPicDecoder.h"
#include "picture/bitmaps/PLWinBmp.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Makes the test picture once per format and returns its path, or an empty string when convert
// fails. Decode and ImageMagick both get their file here before their loops, so they read the same
// picture and making it is not timed. Decode works inside this process, while ImageMagick starts a
// new process for each iteration, so its time includes that start.
std::string BigPicture(const char* ext)
{
    std::string dir = std::string(CORVIN_BUILD_DIR) + "/picture-bench";
    std::filesystem::create_directories(dir);
    std::string file = dir + "/big." + ext;
    if (!std::filesystem::exists(file)) {
        // A smooth photograph-like picture: the rose enlarged.
        std::string cmd = "convert rose: -resize 6000x4000! -quality 90 " +
                          std::string(ext == std::string("png") ? "png24:" : "") + "'" + file + "' 2>/dev/null";
        if (std::system(cmd.c_str()) != 0) return {};
    }
    return file;
}

void Decode(benchmark::State& state, const char* ext)
{
    std::string file = BigPicture(ext);
    if (file.empty()) {
        state.SkipWithError("ImageMagick's convert is needed to make the picture");
        return;
    }
    PLAnyPicDecoder decoder;
    for (auto _ : state) {
        // A new bitmap for each iteration, so its setup and release are timed with the decoding;
        // the decoder is reused.
        PLWinBmpEx bmp;
        decoder.MakeBmpFromFile(file.c_str(), &bmp);
        benchmark::DoNotOptimize(bmp.GetBits());
    }
    // Items are pixels, 24 million per iteration. LL keeps the product in 64 bits; five iterations
    // give 120 million.
    state.SetItemsProcessed(state.iterations() * 6000LL * 4000);
}

void ImageMagick(benchmark::State& state, const char* ext)
{
    std::string file = BigPicture(ext);
    if (file.empty()) {
        state.SkipWithError("ImageMagick's convert is needed to make the picture");
        return;
    }
    // The null: output discards the picture, so no encoding or writing is added to the decoding.
    std::string cmd = "convert '" + file + "' null: 2>/dev/null";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("convert failed");
    state.SetItemsProcessed(state.iterations() * 6000LL * 4000);
}

} // namespace

BENCHMARK_CAPTURE(Decode, jpeg, "jpg")->Unit(benchmark::kMillisecond)->Iterations(5);
// The child process's time is not this process's CPU time: count wall time.
BENCHMARK_CAPTURE(ImageMagick, jpeg, "jpg")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK_CAPTURE(Decode, png, "png")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(ImageMagick, png, "png")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
