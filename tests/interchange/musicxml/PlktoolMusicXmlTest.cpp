// The developer tool's musicxml command over a saved document.
#include "MusicXmlFixtures.h"
#include "support/DefaultInstrument.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The path is fixed when the test is compiled, from the build directory macro, so the tests run
// the tool of their own build tree.
const std::string kTool = std::string(CORVIN_BUILD_DIR) + "/tools/plktool/plktool";

mxl::Outcome Tool(const std::string& args)
{
    return mxl::Shell(kTool + " " + args);
}

// Binary mode keeps the bytes as written. A file that can't be opened gives an empty string, which
// the searches for expected text then report.
std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets its own saved document of two sections, the lute first and the guitar second. The
// section numbers in the tests rest on that order.
class PlktoolMusicXml : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip leaves SetUp before dir is set, and TearDown still runs afterwards.
        if (!fs::exists(kTool)) GTEST_SKIP() << "plktool not built at " << kTool;
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        dir = fs::path(CORVIN_BUILD_DIR) / ("plktool-musicxml-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        CPellarkDoc doc;
        doc.m_sections.RemoveAll();
        // release() gives up the unique_ptr's ownership, as the array takes a plain pointer.
        doc.m_sections.Add(mxl::LuteSection().release());
        doc.m_sections.Add(mxl::GuitarSection().release());
        plk = (dir / "book.plk").string();
        ASSERT_TRUE(doc.OnSaveDocument(plk));
    }
    void TearDown() override
    {
        // After a skip dir is still empty, and there is nothing to remove.
        if (!dir.empty()) fs::remove_all(dir);
    }
    fs::path dir;
    std::string plk;
};

CORVIN_INSTALL_DEFAULT_INSTRUMENT();

TEST_F(PlktoolMusicXml, WritesEverySectionOrTheOneNamed)
{
    struct Case {
        std::string section;
        bool lute, guitar;
    };
    // An empty section stands for no argument at all and exports both. "2" picks by position,
    // counted from 1, and "Pavan" by title.
    for (const Case& c : {Case{"", true, true}, Case{"2", false, true}, Case{"Pavan", true, false}}) {
        // Every case writes a file of its own, so a result can't be one left by the case before.
        const fs::path out = dir / ("out" + c.section + ".xml");
        const mxl::Outcome r =
            Tool("musicxml " + plk + " " + out.string() + (c.section.empty() ? "" : " " + c.section));
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string xml = Slurp(out);
        EXPECT_NE(xml.find("<score-partwise version=\"2.0\""), std::string::npos);
        // Each text occurs in only one of the sections. Comparing its presence with the flag also
        // proves that the section not asked for stays out.
        EXPECT_EQ(xml.find("Part 1 - Lute") != std::string::npos, c.lute) << c.section;
        EXPECT_EQ(xml.find("<sign>G</sign>") != std::string::npos, c.guitar) << c.section;
        // The document has no title: the section exported, or the first, names the movement.
        EXPECT_NE(
            xml.find(c.lute ? "<movement-title>Pavan</movement-title>" : "<movement-title>Study</movement-title>"),
            std::string::npos)
            << c.section;
    }
}

TEST_F(PlktoolMusicXml, FailuresNameTheFileOnOneLine)
{
    struct Case {
        std::string args;
        std::string names;
    };
    const std::string out = (dir / "out.xml").string();
    // In order: a number past the two sections, a title no section has, a missing document, an
    // output directory that doesn't exist, and no output path. The message must name the file at
    // fault, or the command when an argument is lacking.
    for (const Case& c :
         {Case{"musicxml " + plk + " " + out + " 3", plk}, Case{"musicxml " + plk + " " + out + " Galliard", plk},
          Case{"musicxml " + (dir / "none.plk").string() + " " + out, (dir / "none.plk").string()},
          Case{"musicxml " + plk + " " + (dir / "no" / "out.xml").string(), (dir / "no" / "out.xml").string()},
          Case{"musicxml " + plk, "musicxml"}}) {
        const mxl::Outcome r = Tool(c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_NE(r.out.find(c.names), std::string::npos) << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    }
    // The first three cases name this path, and a failed export must leave no file there.
    EXPECT_FALSE(fs::exists(out));
}

} // namespace
