#pragma once
// The external tablature typesetter, run on an exported ".tab" file. It
// writes "out.ps" into its working folder, which is the file's folder.
#include <functional>
#include <string>

// Asks for the typesetter when its path was never set ("./" or empty);
// choosePath may find one (empty: none). Runs it with "-P" and the file,
// waits for it to finish and gives the path of the "out.ps" it made, or
// empty after a message saying why there is none.
std::string RunTabProgram(const std::string& typesetterPath, const std::string& file,
                          const std::function<std::string()>& choosePath = nullptr, int timeoutMs = 120000);
