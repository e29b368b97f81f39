// Whole-file reads of what is not a plain file of a fitting size end in one
// line that says what the path is, without blocking and without reading it.
#include "framework/core/Files.h"
#include "framework/core/Exceptions.h"

#include "support/OddInputs.h"
#include "support/PlktoolRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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
    const std::string wav = " '" + (fs::path(CORVIN_BUILD_DIR) / "test-output" / "files-tool-out.wav").string() + "'";
    const std::string mid = " '" + (fs::path(CORVIN_BUILD_DIR) / "test-output" / "files-tool-out.mid").string() + "'";
    const std::pair<const char*, std::string> commands[] = {
        {"xmltree", ""},    {"gp", ""},          {"picture", ""},      {"rtf-text", ""}, {"import-musicxml", out},
        {"import-gp", out}, {"import-abc", out}, {"import-midi", out}, {"info", ""},     {"dump", ""},
        {"midi", mid},      {"render", wav},     {"play", ""},         {"pdf", out},     {"tab", out},
    };
    for (const auto& [command, target] : commands) {
        for (const Input& in : Inputs("files-tool")) {
            // timeout: a reader that blocks on the pipe fails instead of hanging.
            fixtures::ToolRun r =
                fixtures::RunPlktool("timeout 20 " PLKTOOL_PATH, std::string(command) + " '" + in.path + "'" + target);
            EXPECT_EQ(r.status, 1) << command << " " << in.name << ": " << r.out;
            EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << command << " " << in.name << ": " << r.out;
            EXPECT_NE(r.out.find(in.path), std::string::npos) << command << ": " << r.out;
            EXPECT_NE(r.out.find(in.reason), std::string::npos) << command << " " << in.name << ": " << r.out;
        }
    }
}

// Every output of the tool takes its target's place whole or not at all; a
// failed write says why in one line and ends with status 1.
TEST(ToolOutputs, ReplaceTheirTargetWholeOrLeaveItAsItWas)
{
    const fs::path dir = fs::path(CORVIN_BUILD_DIR) / "test-output" / "tool-outputs";
    fs::remove_all(dir);
    fs::create_directories(dir / "glyphs");
    const std::string doc = std::string(CORVIN_SOURCE_DIR) + "/fuzz/document/seeds/doc_9_16.plk";
    auto write = [](const fs::path& p, const char* text) { std::ofstream(p) << text; };
    struct Case {
        std::string command;
        fs::path target;
    } cases[] = {
        {"pdf " + doc, dir / "out.pdf"},
        {"page " + doc + " 1", dir / "out.png"},
        {"system " + doc + " 1 1", dir / "system.png"},
        {"glyphs", dir / "glyphs"},
        {"resave " + doc, dir / "out.plk"},
    };
    for (const Case& c : cases) {
        const bool folder = fs::is_directory(c.target);
        const fs::path file = folder ? c.target / "CorvinNotation.png" : c.target;
        // Read-only: refused, the old file kept.
        write(file, "old");
        fs::permissions(file, fs::perms::owner_read);
        fixtures::ToolRun r = fixtures::RunPlktool(PLKTOOL_PATH, c.command + " '" + c.target.string() + "'");
        EXPECT_EQ(r.status, 1) << c.command << ": " << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.command << ": " << r.out;
        EXPECT_NE(r.out.find(file.string() + ": is read-only"), std::string::npos) << c.command << ": " << r.out;
        fs::permissions(file, fs::perms::owner_all);
        std::ifstream in(file);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old") << c.command;
        // A file-size limit: the write fails with its error, nothing is killed
        // and no temporary file stays.
        r = fixtures::RunCommand("ulimit -f 1; " PLKTOOL_PATH " " + c.command + " '" + c.target.string() + "'");
        if (c.command.rfind("resave", 0) == 0 || c.command.rfind("glyphs", 0) == 0 || c.command.rfind("pdf", 0) == 0 ||
            c.command.rfind("page", 0) == 0) {
            EXPECT_EQ(r.status, 1) << c.command << ": " << r.out;
            EXPECT_NE(r.out.find("File too large"), std::string::npos) << c.command << ": " << r.out;
        }
        std::ifstream again(file);
        EXPECT_TRUE(r.status == 0 || std::string(std::istreambuf_iterator<char>(again), {}) == "old") << c.command;
        for (const auto& e : fs::directory_iterator(file.parent_path()))
            EXPECT_EQ(e.path().filename().string().find(".~corvin-"), std::string::npos) << e.path();
    }
}
#endif

} // namespace
