// The import commands of plktool: a document written on success, one line
// naming the file on failure, and nothing written then.
#include "document/doc/PellarkDoc.h"
#include "model/score/Score.h"
#include "support/PlktoolRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

fs::path Write(const std::string& name, const std::string& text)
{
    const fs::path dir = fs::path(CORVIN_BUILD_DIR) / "test-output" / "plktool-import";
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // tool is started. Binary mode keeps the line ends as given.
    std::ofstream(dir / name, std::ios::binary) << text;
    // An output left by an earlier run would spoil the later check that a failed import writes no
    // document.
    fs::remove(dir / (name + ".plk"));
    return dir / name;
}

fixtures::ToolRun Import(const std::string& command, const fs::path& in)
{
    // The output path is the input path with .plk added, the same name that Write clears. The
    // quotes keep a path with blanks in one argument.
    return fixtures::RunPlktool(PLKTOOL_PATH, command + " '" + in.string() + "' '" + in.string() + ".plk'");
}

TEST(PlktoolImport, WritesTheDocumentOrFailsWithOneLine)
{
    const fs::path tune = Write("tune.abc", "X:1\nT:Air\nK:C\nc2 d2 | e4 |\n");
    fixtures::ToolRun r = Import("import-abc", tune);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("section 1: Air"), std::string::npos) << r.out;
    {
        // The document holds the tune only, not the empty section New makes.
        CPellarkDoc saved;
        ASSERT_TRUE(saved.OnOpenDocument(tune.string() + ".plk"));
        ASSERT_EQ(saved.m_sections.GetSize(), 1);
        EXPECT_EQ(saved.m_sections.GetAt(0)->m_titleBlock.m_text, CString("Air"));
    }

    const fs::path warned = Write("warned.abc", "X:1\nK:C\n\"C\"c4 |\n");
    r = Import("import-abc", warned);
    // The exit status has three values in this test: 0 for an import without warnings, 2 for one
    // that skipped something, 1 for a failure. A script that takes any non-zero status as failure
    // would misjudge the second.
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("skipped chord symbols and annotations"), std::string::npos) << r.out;

    struct Bad {
        const char* command;
        const char* name;
        const char* text;
        const char* reason;
    };
    for (const Bad& b :
         {Bad{"import-abc", "nokey.abc", "X:1\nc d e|\n", "a tune without K:"},
          Bad{"import-gp", "text.gp5", "not a Guitar Pro file", "Unable to import this GuitarPro file"}}) {
        const fs::path in = Write(b.name, b.text);
        r = Import(b.command, in);
        EXPECT_EQ(r.status, 1) << r.out;
        // One line end in the output means exactly one line, which must also name the input file
        // and give the reason.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
        EXPECT_NE(r.out.find(in.string()), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(b.reason), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists(in.string() + ".plk")) << b.name;
    }
}

} // namespace
