// Whole-file reads of what is not a plain file of a fitting size end in one
// line that says what the path is, without blocking and without reading it.
#include "framework/core/Files.h"
#include "framework/core/Exceptions.h"

#include "support/OddInputs.h"
#include "support/PlktoolRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using fixtures::Input;
using fixtures::Inputs;

TEST(ReadWholeFile, RefusesWhatIsNotAPlainFileOfAFittingSize)
{
    for (const Input& in : Inputs("files")) {
        try {
            ReadWholeFile(in.path, size_t(64) << 20);
            ADD_FAILURE() << in.name << " was read";
        } catch (const CFileException& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind(in.path + ": ", 0), 0u) << what;
            EXPECT_NE(what.find(in.reason), std::string::npos) << in.name << ": " << what;
        }
        EXPECT_THROW(CheckInputFile(in.path, size_t(64) << 20), CFileException) << in.name;
    }
    const fs::path small = fs::path(CORVIN_BUILD_DIR) / "test-output" / "files" / "small.txt";
    std::ofstream(small) << "twelve bytes";
    EXPECT_EQ(ReadWholeFile(small.string(), 12).size(), 12u);
    EXPECT_THROW(ReadWholeFile(small.string(), 11), CFileException);
}

#ifdef PLKTOOL_PATH
// Every reader of the tool ends with one line naming the file and the reason.
TEST(ReadWholeFile, ToolReadersGiveOneLineForEachKindOfPath)
{
    const std::string out = " '" + (fs::path(CORVIN_BUILD_DIR) / "test-output" / "files-tool-out.plk").string() + "'";
    for (const char* command : {"xmltree", "gp", "picture", "rtf-text", "import-musicxml", "import-gp"}) {
        const bool imports = std::string(command).rfind("import-", 0) == 0;
        for (const Input& in : Inputs("files-tool")) {
            // timeout: a reader that blocks on the pipe fails instead of hanging.
            fixtures::ToolRun r = fixtures::RunPlktool(
                "timeout 20 " PLKTOOL_PATH, std::string(command) + " '" + in.path + "'" + (imports ? out : ""));
            EXPECT_EQ(r.status, 1) << command << " " << in.name << ": " << r.out;
            EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << command << " " << in.name << ": " << r.out;
            EXPECT_NE(r.out.find(in.path), std::string::npos) << command << ": " << r.out;
            EXPECT_NE(r.out.find(in.reason), std::string::npos) << command << " " << in.name << ": " << r.out;
        }
    }
}
#endif

} // namespace
