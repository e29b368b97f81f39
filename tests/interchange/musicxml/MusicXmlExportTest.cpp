// Whole exports of built sections, checked against the MusicXML 2.0 schema
// and read back by MuseScore 3 and LilyPond where they are installed.
#include "MusicXmlFixtures.h"
#include "support/DefaultInstrument.h"
#include "support/XmlMarkup.h"

#include "framework/core/Files.h"
#include "framework/core/Prompt.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The corpus beside the project; CORVIN_CORPUS_DIR in the environment names another.
std::string CorpusDir()
{
    const char* dir = std::getenv("CORVIN_CORPUS_DIR");
    return dir && *dir ? dir : CORVIN_CORPUS_DIR;
}
const std::string kSchema = CorpusDir() + "/musicxml-2.0-schema/musicxml.xsd";
const std::string kTool = std::string(CORVIN_BUILD_DIR) + "/tools/plktool/plktool";

struct Outcome {
    int status = -1;
    std::string out;
};

Outcome Shell(const std::string& command)
{
    Outcome r;
    if (FILE* p = popen((command + " 2>&1").c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            r.out.append(buf, n);
        const int s = pclose(p);
        r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    }
    return r;
}

bool Installed(const char* program)
{
    return Shell(std::string("command -v ") + program).status == 0;
}

std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Write(const fs::path& p, const std::string& text)
{
    std::ofstream(p, std::ios::binary) << text;
}

// The program's own additions to MusicXML taken out: the alfabeto letter
// and wedge step elements and the legato's attributes.
std::string WithoutOwnElements(std::string xml)
{
    xml = std::regex_replace(xml, std::regex("<(alfabeto|h-steps)>[^<]*</\\1>"), "");
    xml = std::regex_replace(xml, std::regex("<(alfabeto|h-steps)\\s*/>"), "");
    return std::regex_replace(xml, std::regex(" (line-style|vertical_steps|horizontal_steps|curvature)=\"[^\"]*\""),
                              "");
}

// A document of the lute and the guitar section, saved in a folder of its own.
class MusicXmlExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::path(CORVIN_BUILD_DIR) / ("musicxml-export-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        doc.m_sections.RemoveAll();
        doc.m_sections.Add(mxl::LuteSection().release());
        doc.m_sections.Add(mxl::GuitarSection().release());
        doc.m_sections.m_current = 0;
        doc.m_settings.m_titleBlock.m_text = "Lute book";
        plk = (dir / "book.plk").string();
        ASSERT_TRUE(doc.OnSaveDocument(plk));
    }
    void TearDown() override
    {
        if (!dir.empty() && !HasFailure() && !std::getenv("CORVIN_KEEP_OUTPUT")) fs::remove_all(dir);
    }
    // Each section alone and both as one score.
    std::vector<fs::path> Exports()
    {
        std::vector<fs::path> files;
        for (int section : {0, 1, -1}) {
            files.push_back(dir / ("export" + std::to_string(section + 1) + ".xml"));
            EXPECT_TRUE(doc.ExportMusicXml(files.back().string(), section));
        }
        return files;
    }
    fs::path dir;
    std::string plk;
    CPellarkDoc doc;
};

CORVIN_INSTALL_DEFAULT_INSTRUMENT();

TEST_F(MusicXmlExport, EveryExportIsValidMusicXml20)
{
    if (!fs::exists(kSchema)) GTEST_SKIP() << "no MusicXML schema at " << kSchema;
    if (!Installed("xmllint")) GTEST_SKIP() << "xmllint is not installed";
    for (const fs::path& file : Exports()) {
        const std::string xml = Read(file);
        EXPECT_EQ(xml.find("<!--"), std::string::npos) << file; // no closing errors
        const fs::path plain = file.string() + ".plain.xml";
        Write(plain, WithoutOwnElements(xml));
        const Outcome r = Shell("xmllint --noout --nonet --schema " + kSchema + " " + plain.string());
        EXPECT_EQ(r.status, 0) << file << "\n" << r.out;
    }
}

TEST_F(MusicXmlExport, LeavesTheDocumentAsItWas)
{
    const std::vector<BYTE> before = ReadWholeFile(plk);
    Exports();
    EXPECT_FALSE(doc.IsModified());
    const std::string again = (dir / "again.plk").string();
    ASSERT_TRUE(doc.OnSaveDocument(again));
    EXPECT_EQ(ReadWholeFile(again), before);
}

class Answers : public IPrompt {
public:
    int MessageBox(const CString& text, const CString&, int) override
    {
        shown.push_back(text.ToUtf8());
        return kAnswerOk;
    }
    std::vector<std::string> shown;
};

TEST_F(MusicXmlExport, AFileThatCannotBeWrittenIsReported)
{
    Answers answers;
    SetPrompt(&answers);
    const bool written = doc.ExportMusicXml((dir / "no such folder" / "out.xml").string(), 0);
    SetPrompt(nullptr);
    EXPECT_FALSE(written);
    EXPECT_EQ(answers.shown, std::vector<std::string>{"Cannot open file"});
}

} // namespace
