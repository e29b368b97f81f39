#pragma once
// MuseScore 3 converting a list of files to MusicXML in one process, through
// its job file (`mscore3 -j`): the reference the import benchmarks run
// beside their own reading of the same files.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace benchjob {

inline std::string JsonString(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Runs a shell command of the benchmark's own making once an iteration; the
// seconds all runs took, with their count in passes (0 after a failure).
inline double TimeCommand(benchmark::State& state, const std::string& cmd, std::size_t& passes)
{
    double seconds = 0;
    passes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("mscore3 failed");
            passes = 0;
            return 0;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++passes;
    }
    return seconds;
}

// Runs the job once an iteration into dir; each counter named in ours gets
// MuseScore's time for the files divided by that time of ours (one pass).
inline void RunMuseScoreJob(benchmark::State& state, const std::vector<std::filesystem::path>& files,
                            const std::filesystem::path& dir, const std::vector<std::pair<const char*, double>>& ours)
{
    namespace fs = std::filesystem;
    if (files.empty() || std::system("command -v mscore3 >/dev/null 2>&1") != 0) {
        state.SkipWithError("corpus or mscore3 not found");
        return;
    }
    fs::create_directories(dir);
    {
        std::ofstream job(dir / "job.json");
        job << "[";
        for (std::size_t i = 0; i < files.size(); ++i)
            job << (i ? "," : "") << "{\"in\":" << JsonString(files[i].string())
                << ",\"out\":" << JsonString((dir / (std::to_string(i) + ".musicxml")).string()) << "}";
        job << "]";
    }
    const std::string cmd =
        "QT_QPA_PLATFORM=offscreen mscore3 -j '" + (dir / "job.json").string() + "' >/dev/null 2>&1";
    std::size_t passes = 0;
    const double seconds = TimeCommand(state, cmd, passes);
    if (passes == 0) return;
    state.SetItemsProcessed(static_cast<int64_t>(files.size() * passes));
    for (const auto& [counter, ourSeconds] : ours)
        if (ourSeconds > 0 && passes > 0) state.counters[counter] = seconds / static_cast<double>(passes) / ourSeconds;
}

} // namespace benchjob
