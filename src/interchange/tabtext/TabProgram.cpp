/*
 * Runs the typesetter on one file and gives back the page it made. RunTabProgram first settles
 * which program to use, then removes an old page, runs the program in the file's own folder for at
 * most timeoutMs and checks the outcome step by step. An empty result also covers a user who
 * declined to search or chose nothing.
 */
#include "interchange/tabtext/TabProgram.h"

#include "framework/core/Process.h"
#include "framework/core/Prompt.h"

#include <filesystem>

namespace fs = std::filesystem;

std::string RunTabProgram(const std::string& typesetterPath, const std::string& file,
                          const std::function<std::string()>& choosePath, int timeoutMs)
{
    std::string program = typesetterPath;
    if (program.empty() || program == "./") {
        if (ShowMessage("Tab program path not found: \nDo you want to search for it now?", "Program not found",
                        kPromptYesNo) != kAnswerYes)
            return {};
        program = choosePath ? choosePath() : std::string();
        if (program.empty()) return {};
    }
    std::error_code ec;
    // Made absolute because the program starts in the file's folder, where a relative path would
    // lead elsewhere.
    const fs::path input = fs::absolute(file, ec);
    const fs::path folder = input.parent_path();
    const fs::path output = folder / "out.ps";
    // A page left by an earlier run must not pass for this one's.
    fs::remove(output, ec);
    const ProcessResult run = RunProgram(program, {"-P", input.string()}, folder.string(), timeoutMs);
    if (!run.started) {
        ShowMessage(CString("Cannot run the tab program ") + CString(program) + CString(": ") + CString(run.error));
        return {};
    }
    if (run.timedOut) {
        ShowMessage(CString("The tab program did not finish and was stopped: ") + CString(program));
        return {};
    }
    if (run.exitCode != 0) {
        ShowMessage(CString::Formatted("The tab program failed (exit status %d) on ", run.exitCode) +
                    CString(input.string()));
        return {};
    }
    // An exit status of 0 alone does not prove that a page was written.
    if (!fs::is_regular_file(output, ec)) {
        ShowMessage(CString("The tab program wrote no out.ps for ") + CString(input.string()));
        return {};
    }
    return output.string();
}
