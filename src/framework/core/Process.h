#pragma once
// Runs an outside program with an argument list (never through a shell, so
// no character of a path or name can change what runs) and waits for it.
#include <string>
#include <vector>

struct ProcessResult {
    bool started = false;
    bool timedOut = false; // killed after the time allowed
    int exitCode = -1;     // -1 when it did not exit normally
    std::string error;     // why it did not start
};

// workDir empty: the current folder. The program is found on PATH when its
// name holds no slash.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& workDir,
                         int timeoutMs);
