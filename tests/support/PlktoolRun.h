#pragma once
// Runs the built plktool (PLKTOOL_PATH), or any command line, with its output
// and error captured.
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace fixtures {

struct ToolRun {
    int status = -1;
    std::string out;
};

// The command goes through the shell: quote what needs it. Without errors,
// only standard output is kept.
inline ToolRun RunCommand(const std::string& command, bool withErrors = true)
{
    const std::string line = command + (withErrors ? " 2>&1" : " 2>/dev/null");
    ToolRun r;
    std::FILE* pipe = popen(line.c_str(), "r");
    if (!pipe) return r;
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) r.out.append(buf, n);
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline ToolRun RunPlktool(const char* plktool, const std::string& args, bool withErrors = true)
{
    return RunCommand(std::string(plktool) + " " + args, withErrors);
}

// One argument for the shell, whatever it holds.
inline std::string ShellQuote(const std::string& s)
{
    std::string quoted = "'";
    for (char c : s) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace fixtures
