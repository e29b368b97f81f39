#pragma once
// Tests that import keep the program's cache files (the import traces) out of
// the user's home: a folder of their own under the temporary directory,
// removed when the tests end.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace testsupport {

struct TempCacheFolder {
    TempCacheFolder() { setenv("XDG_CACHE_HOME", dir.c_str(), 1); }
    ~TempCacheFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("corvin-test-cache-" + std::to_string(::getpid()));
};

inline TempCacheFolder g_tempCacheFolder;

} // namespace testsupport
