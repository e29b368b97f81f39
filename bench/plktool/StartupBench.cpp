// The start of plktool's commands beside xmllint's start: each run is a whole
// process, spawned and waited for, in the same iteration as xmllint --version.
// The time shown is plktool's; the counters give both and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const std::string kTool = std::string(CORVIN_BUILD_DIR) + "/tools/plktool/plktool";
const std::string kData = std::string(CORVIN_BUILD_DIR) + "/bench-startup";

// Runs the program with its output thrown away; the seconds it took, or a
// negative number when it failed.
double Run(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// A new document and a small score, made once.
const std::string& Document()
{
    static const std::string path = [] {
        std::string p = kData + ".plk";
        Run({kTool, "new", p});
        return p;
    }();
    return path;
}

const std::string& Score()
{
    static const std::string path = [] {
        std::string p = kData + ".xml";
        if (std::FILE* f = std::fopen(p.c_str(), "w")) {
            std::fputs("<score-partwise><part-list><score-part id=\"P1\"/></part-list>"
                       "<part id=\"P1\"><measure number=\"1\"/></part></score-partwise>\n",
                       f);
            std::fclose(f);
        }
        return p;
    }();
    return path;
}

void Compare(benchmark::State& state, const std::vector<std::string>& command)
{
    if (Run({"xmllint", "--version"}) < 0) {
        state.SkipWithError("xmllint not installed");
        return;
    }
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const double t = Run(command);
        const double x = Run({"xmllint", "--version"});
        if (t < 0) {
            state.SkipWithError("the command failed");
            return;
        }
        ours += t;
        theirs += x;
        state.SetIterationTime(t);
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n * 1e3;
    state.counters["xmllint_ms"] = theirs / n * 1e3;
    state.counters["ratio"] = ours / theirs;
}

void BM_Version(benchmark::State& state)
{
    Compare(state, {kTool, "version"});
}
void BM_Info(benchmark::State& state)
{
    Compare(state, {kTool, "info", Document()});
}
void BM_XmlTree(benchmark::State& state)
{
    Compare(state, {kTool, "xmltree", Score()});
}
// A command that draws, for comparison: it loads Qt with its module.
void BM_Page(benchmark::State& state)
{
    Compare(state, {kTool, "page", Document(), "1", kData + ".png"});
}

} // namespace

BENCHMARK(BM_Version)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Info)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlTree)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Page)->UseManualTime()->Unit(benchmark::kMillisecond);
