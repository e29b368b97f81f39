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

using mxl::Outcome;
using mxl::Shell;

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
    std::string ScoreText() { return mxl::ScoreText({doc.m_sections.GetAt(0), doc.m_sections.GetAt(1)}); }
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

// What a reader sees of a score: per part, its measures and its pitches
// (MIDI numbers) in order, the notes of a chord from low to high.
struct Reading {
    std::vector<std::string> parts;
    std::map<std::string, int> measures;
    std::map<std::string, std::vector<int>> pitches;
};

int Midi(const std::string& note)
{
    static const std::map<char, int> kSteps{{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
    std::smatch m;
    if (!std::regex_search(note, m, std::regex("<step>([A-G])</step>\\s*(<alter>(-?\\d+)</alter>)?\\s*<octave>(\\d)")))
        return -1;
    return (std::stoi(m[4]) + 1) * 12 + kSteps.at(m[1].str()[0]) + (m[3].matched ? std::stoi(m[3]) : 0);
}

Reading Parse(const std::string& xml)
{
    Reading r;
    const std::regex part("<part id=\"([^\"]+)\"\\s*>([\\s\\S]*?)</part>");
    for (auto p = std::sregex_iterator(xml.begin(), xml.end(), part); p != std::sregex_iterator(); ++p) {
        const std::string id = (*p)[1], body = (*p)[2];
        r.parts.push_back(id);
        const std::regex measure("<measure[ >]");
        r.measures[id] = static_cast<int>(
            std::distance(std::sregex_iterator(body.begin(), body.end(), measure), std::sregex_iterator()));
        std::vector<int>& out = r.pitches[id];
        size_t chordStart = 0;
        const std::regex note("<note[ >][\\s\\S]*?</note>");
        for (auto n = std::sregex_iterator(body.begin(), body.end(), note); n != std::sregex_iterator(); ++n) {
            const std::string text = n->str();
            const int midi = Midi(text);
            if (midi < 0) continue;
            if (text.find("<chord") == std::string::npos) chordStart = out.size();
            out.push_back(midi);
            std::sort(out.begin() + static_cast<long>(chordStart), out.end());
        }
    }
    return r;
}

TEST_F(MusicXmlExport, MuseScoreReadsTheSamePartsMeasuresAndPitches)
{
    if (!Installed("mscore3")) GTEST_SKIP() << "MuseScore 3 is not installed";
    for (const fs::path& file : Exports()) {
        const fs::path back = file.string() + ".mscore.musicxml";
        const Outcome r =
            Shell("QT_QPA_PLATFORM=offscreen timeout 120 mscore3 -o " + back.string() + " " + file.string());
        ASSERT_EQ(r.status, 0) << file << "\n" << r.out;
        const Reading ours = Parse(Read(file)), theirs = Parse(Read(back));
        ASSERT_EQ(theirs.parts.size(), ours.parts.size()) << file;
        for (size_t k = 0; k < ours.parts.size(); ++k) {
            const std::string &a = ours.parts[k], &b = theirs.parts[k];
            EXPECT_EQ(theirs.measures.at(b), ours.measures.at(a)) << file << " part " << a;
            EXPECT_EQ(theirs.pitches.at(b), ours.pitches.at(a)) << file << " part " << a;
            EXPECT_FALSE(ours.pitches.at(a).empty()) << a;
        }
    }
}

TEST_F(MusicXmlExport, LilyPondConvertsEveryExport)
{
    if (!Installed("musicxml2ly")) GTEST_SKIP() << "LilyPond's musicxml2ly is not installed";
    for (const fs::path& file : Exports()) {
        const Outcome r = Shell("timeout 120 musicxml2ly -o " + (file.string() + ".ly") + " " + file.string());
        EXPECT_EQ(r.status, 0) << file << "\n" << r.out;
        EXPECT_EQ(r.out.find("error"), std::string::npos) << file << "\n" << r.out;
        EXPECT_TRUE(fs::exists(file.string() + ".ly"));
    }
}

// Every note of a tablature part has its string and fret, and the fret on
// that string's tuning gives the note's pitch.
TEST_F(MusicXmlExport, TablatureNotesCarryStringAndFretThatSoundTheirPitch)
{
    for (const fs::path& file : Exports()) {
        const std::string xml = Read(file);
        std::map<int, int> tuning; // string -> MIDI pitch of the open string
        int lines = 0, tabNotes = 0;
        bool tablature = false;
        const std::regex token(
            "<clef>[\\s\\S]*?</clef>|<staff-details[\\s\\S]*?</staff-details>|<note[ >][\\s\\S]*?</note>");
        for (auto t = std::sregex_iterator(xml.begin(), xml.end(), token); t != std::sregex_iterator(); ++t) {
            const std::string text = t->str();
            std::smatch m;
            if (text.rfind("<clef>", 0) == 0) {
                tablature = text.find("<sign>TAB</sign>") != std::string::npos;
            } else if (text.rfind("<staff-details", 0) == 0) {
                ASSERT_TRUE(std::regex_search(text, m, std::regex("<staff-lines>(\\d+)</staff-lines>")));
                lines = std::stoi(m[1]);
                tuning.clear();
                const std::regex line("<staff-tuning line=\"(\\d+)\"\\s*>([\\s\\S]*?)</staff-tuning>");
                for (auto l = std::sregex_iterator(text.begin(), text.end(), line); l != std::sregex_iterator(); ++l) {
                    const std::string course = std::regex_replace((*l)[2].str(), std::regex("tuning-"), "");
                    tuning[lines + 1 - std::stoi((*l)[1])] = Midi(course);
                }
                EXPECT_EQ(static_cast<int>(tuning.size()), lines) << file;
            } else if (tablature && Midi(text) >= 0) {
                ++tabNotes;
                ASSERT_TRUE(std::regex_search(text, m, std::regex("<string>(\\d+)</string>\\s*<fret>(\\d+)</fret>")))
                    << file << "\n"
                    << text;
                const int string = std::stoi(m[1]), fret = std::stoi(m[2]);
                ASSERT_TRUE(tuning.count(string)) << file << " string " << string;
                EXPECT_EQ(tuning[string] + fret, Midi(text)) << file << "\n" << text;
            }
        }
        EXPECT_GT(tabNotes, 0) << file;
    }
}

TEST_F(MusicXmlExport, OneScoreOfTwoSectionsFillsTheMissingStaffWithRests)
{
    const std::string both = ScoreText();
    const Reading r = Parse(both);
    // The lute has one staff, the guitar two: the second staff's part rests
    // through the lute's measures.
    ASSERT_EQ(r.parts, (std::vector<std::string>{"P1-0", "P1-1"}));
    EXPECT_EQ(r.measures.at("P1-0"), r.measures.at("P1-1"));
    const Reading lute = Parse(mxl::ScoreText({doc.m_sections.GetAt(0)}));
    const Reading guitar = Parse(mxl::ScoreText({doc.m_sections.GetAt(1)}));
    EXPECT_EQ(r.measures.at("P1-0"), lute.measures.at("P1-0") + guitar.measures.at("P1-0"));
    EXPECT_EQ(r.pitches.at("P1-1"), guitar.pitches.at("P1-1"));
    // Each part starts the second section on a new page with its own head.
    int pages = 0;
    for (size_t at = both.find("new-page=\"yes\""); at != std::string::npos; at = both.find("new-page=\"yes\"", at + 1))
        ++pages;
    EXPECT_EQ(pages, 2);
}

} // namespace
