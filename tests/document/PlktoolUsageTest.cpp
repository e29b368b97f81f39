// The developer tool's usage: `help` on standard output, a bare or unknown
// command on standard error with status 1.
#include "support/OwnTempFolder.h"
#include "support/PlktoolRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

using fixtures::RunPlktool;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(PlktoolUsage, HelpListsOneCommandALineOnStandardOutput)
{
    const fixtures::ToolRun help = RunPlktool(PLKTOOL_PATH, "help", false);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(RunPlktool(PLKTOOL_PATH, "help").out, help.out) << "help wrote on standard error";
    const std::vector<std::string> lines = Lines(help.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "usage: plktool COMMAND [ARGS]");
    for (const char* expected : {"  dump [--json] FILE.plk|FILE.pkt", "  help", "  version", "  xmltree FILE"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected << "\n" << help.out;
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].rfind("  ", 0), 0u) << lines[i];
        EXPECT_NE(lines[i].back(), ' ') << lines[i];
    }
}

TEST(PlktoolUsage, BareOrUnknownCommandFailsOnStandardError)
{
    struct Case {
        const char* args;
        const char* lastLine; // null: the usage ends it
    } cases[] = {{"", nullptr}, {"no-such-command", "plktool: unknown command: no-such-command"}};
    for (const Case& c : cases) {
        const fixtures::ToolRun out = RunPlktool(PLKTOOL_PATH, c.args, false);
        EXPECT_EQ(out.status, 1) << c.args;
        EXPECT_EQ(out.out, "") << c.args;
        const std::vector<std::string> lines = Lines(RunPlktool(PLKTOOL_PATH, c.args).out);
        ASSERT_FALSE(lines.empty()) << c.args;
        EXPECT_EQ(lines[0], "usage: plktool COMMAND [ARGS]") << c.args;
        if (c.lastLine)
            EXPECT_EQ(lines.back(), c.lastLine) << c.args;
        else
            EXPECT_EQ(lines.back().rfind("  ", 0), 0u) << lines.back();
    }
}

// The libraries a run of the tool loaded, as the dynamic loader tells them.
std::string LoadedLibraries(const std::string& args)
{
    return RunPlktool("LD_DEBUG=files " PLKTOOL_PATH, args + " 2>&1 >/dev/null | grep 'file='", true).out;
}

// Nor the sound, font and Braille libraries, which the tool opens when a
// command first needs them.
TEST(PlktoolUsage, CommandsThatOnlyReadLoadNeitherQtNorTheSynthesizer)
{
    const std::string plk = (testsupport::OwnTempFolder() / "plktool-start.plk").string();
    ASSERT_EQ(RunPlktool(PLKTOOL_PATH, "new '" + plk + "'").status, 0);
    const std::string xml = (testsupport::OwnTempFolder() / "plktool-start.xml").string();
    if (std::FILE* f = std::fopen(xml.c_str(), "w")) {
        std::fputs("<score-partwise><part-list/></score-partwise>\n", f);
        std::fclose(f);
    }
    const std::string copy = (testsupport::OwnTempFolder() / "plktool-start-copy.plk").string();
    for (const std::string& args : {std::string("version"), "info '" + plk + "'", "resave '" + plk + "' '" + copy + "'",
                                    "dump '" + plk + "'", "xmltree '" + xml + "'"}) {
        ASSERT_EQ(RunPlktool(PLKTOOL_PATH, args).status, 0) << args;
        const std::string loaded = LoadedLibraries(args);
        EXPECT_NE(loaded.find("libstdc++"), std::string::npos) << args << "\n" << loaded;
        // The project's code is linked into the tool, not loaded with it.
        for (const char* heavy :
             {"libQt6", "libfluidsynth", "plktool-qt", "libcorvin_", "libasound", "libfontconfig", "liblouis"})
            EXPECT_EQ(loaded.find(heavy), std::string::npos) << args << " loaded " << heavy << "\n" << loaded;
    }
    // A command that draws loads them with its module, and still works.
    const std::string png = (testsupport::OwnTempFolder() / "plktool-start.png").string();
    EXPECT_EQ(RunPlktool(PLKTOOL_PATH, "page '" + plk + "' 1 '" + png + "'").status, 0);
    const std::string drawing = LoadedLibraries("page '" + plk + "' 1 '" + png + "'");
    EXPECT_NE(drawing.find("plktool-qt"), std::string::npos) << drawing;
    EXPECT_NE(drawing.find("libQt6Gui"), std::string::npos) << drawing;
    // The module takes the reading code from the tool: a library of the
    // project loaded beside it would be a second copy of that code.
    EXPECT_EQ(drawing.find("libcorvin_"), std::string::npos) << drawing;
    // Braille text opens its library when it translates the first words.
    const std::string braille = (testsupport::OwnTempFolder() / "plktool-start.txt").string();
    const std::string translating = LoadedLibraries("braille '" + plk + "' '" + braille + "'");
    EXPECT_NE(translating.find("liblouis"), std::string::npos) << translating;
}

} // namespace
