// Replacing a small file through a temporary one, in an empty folder and in
// one of many other files: the save finds the leftovers of killed saves by
// name, so the folder's size should not show.
#include "framework/core/Files.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

void BM_ReplaceFileAmongOthers(benchmark::State& state)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("corvin-bench-files-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (int i = 0; i < state.range(0); ++i) std::ofstream(dir / ("other-" + std::to_string(i)));
    const std::string target = (dir / "song.plk").string();
    for (auto _ : state) WriteFileAtomically(target, "bytes", 5);
    fs::remove_all(dir);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReplaceFileAmongOthers)->Arg(0)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
