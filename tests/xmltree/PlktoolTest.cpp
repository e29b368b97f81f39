/*
 * Checks the xmltree subcommand end to end: writes small XML files, runs the built tool on them,
 * and compares the exit status and the exact output for a well-formed file and a mismatched one.
 */
#include "support/OwnTempFolder.h"
#include "support/PlktoolRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string kTool = std::string(CORVIN_BUILD_DIR) + "/tools/plktool/plktool";

using fixtures::ToolRun;

ToolRun run(const std::string& args)
{
    return fixtures::RunPlktool(kTool.c_str(), args);
}

std::string fixture(const char* name, const std::string& text)
{
    fs::path p = testsupport::OwnTempFolder() / name;
    std::FILE* f = std::fopen(p.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return p.string();
}

} // namespace

TEST(PlktoolXmlTree, PrintsTheRootAndTheElementCount)
{
    if (!fs::exists(kTool)) GTEST_SKIP() << "plktool not built at " << kTool;
    // The four elements counted are score-partwise, part and the two measures; the comment does
    // not count.
    std::string good = fixture("tool-good.xml", "<score-partwise><!-- c --><part><measure/><measure/></part>"
                                                "</score-partwise>\n");
    ToolRun ok = run("xmltree '" + good + "'");
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, "root: score-partwise\nelements: 4\n");

    std::string bad = fixture("tool-bad.xml", "<part>\n<measure></part>");
    ToolRun fail = run("xmltree '" + bad + "'");
    EXPECT_EQ(fail.status, 1);
    // Failure lines go to standard error, so out has to hold that stream too.
    EXPECT_EQ(fail.out, "plktool: " + bad + ": end element error on line 2\n");
}
