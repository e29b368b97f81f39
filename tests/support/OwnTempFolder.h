#pragma once
// A folder of this test process's own under the temporary folder, removed
// when the process ends: test programs of two runs on one machine never
// write the same file.
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include <gtest/gtest.h>

namespace testsupport {

inline const std::filesystem::path& OwnTempFolder()
{
    struct Folder {
        std::filesystem::path path =
            std::filesystem::path(testing::TempDir()) / ("corvin-tests-" + std::to_string(::getpid()));
        Folder() { std::filesystem::create_directories(path); }
        ~Folder()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}

} // namespace testsupport
