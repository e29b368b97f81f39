#pragma once
// Paths that are not a plain file of a fitting size, for the readers that
// must refuse them in one line without blocking or reading them whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fixtures {

struct Input {
    const char* name;
    std::string path;
    const char* reason;
};

// A pipe nobody writes to, a device without end, a folder, a 2 GB file that
// is all holes, and (when not run as root) a file nobody may read.
inline std::vector<Input> Inputs(const char* folder)
{
    const std::filesystem::path dir = std::filesystem::path(CORVIN_BUILD_DIR) / "test-output" / folder;
    std::filesystem::create_directories(dir);
    const std::string fifo = (dir / "pipe").string(), sparse = (dir / "sparse.bin").string(),
                      closed = (dir / "closed.bin").string();
    ::unlink(fifo.c_str());
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        std::ofstream(sparse, std::ios::binary);
    }
    std::filesystem::resize_file(sparse, std::uintmax_t(2) << 30);
    std::vector<Input> inputs = {
        {"pipe", fifo, "is a pipe"},
        {"device", "/dev/zero", "is a device"},
        {"folder", dir.string(), "is a directory"},
        {"sparse", sparse, "file too large"},
        {"missing", (dir / "none.bin").string(), "No such file or directory"},
    };
    if (::geteuid() != 0) {
        std::ofstream(closed) << "secret";
        std::filesystem::permissions(closed, std::filesystem::perms::none);
        inputs.push_back({"closed", closed, "Permission denied"});
    }
    return inputs;
}

} // namespace fixtures
