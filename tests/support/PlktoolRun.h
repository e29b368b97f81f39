#pragma once
// Runs the built plktool (PLKTOOL_PATH) with its output and error captured.
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace fixtures {

struct ToolRun {
    int status = -1;
    std::string out;
};

// args are passed through the shell: quote what needs it. Without errors,
// only standard output is kept.
inline ToolRun RunPlktool(const char* plktool, const std::string& args, bool withErrors = true)
{
    const std::string command = std::string(plktool) + " " + args + (withErrors ? " 2>&1" : " 2>/dev/null");
    ToolRun r;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) r.out.append(buf, n);
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace fixtures
