/*
 * Spawns a child process and polls it until it ends or its time runs out, reporting the outcome in
 * a ProcessResult. The child gets this process's environment.
 */
#include "framework/core/Process.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& workDir,
                         int timeoutMs)
{
    ProcessResult result;
    std::vector<char*> argv;
    // The array borrows the characters of program and args, and must end with a null pointer.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    pid_t pid = 0;
    const int rc = program.find('/') == std::string::npos
                       ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
                       : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The spawn calls return the error number itself, so errno is not read here.
    if (rc != 0) {
        result.error = std::strerror(rc);
        return result;
    }
    result.started = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
        // WNOHANG gives 0 while the child still runs, which lets the loop go on to the clock.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) {
            result.error = std::strerror(errno);
            return result;
        }
        // Tested after waitpid, so a child already finished counts as finished even with timeoutMs
        // 0.
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // Collects the killed child, which would otherwise stay as a zombie.
            waitpid(pid, &status, 0);
            result.timedOut = true;
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A child that could not change folder or exec exits 127 through spawn.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}
