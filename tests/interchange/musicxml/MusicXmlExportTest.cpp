// Whole exports of built sections, checked against the MusicXML 2.0 schema
// and read back by MuseScore 3 and LilyPond where they are installed.
#include "../musicxmlimport/ImportFacts.h"
#include "MusicXmlFixtures.h"
#include "support/DefaultInstrument.h"
#include "support/XmlMarkup.h"

#include "framework/core/Files.h"
#include "framework/core/Prompt.h"
#include "interchange/musicxml/MusicXmlDocument.h"
#include "interchange/musicxmlimport/MusicXMLImport.h"

#include <gtest/gtest.h>

#include <array>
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
    // A variable that is set but empty counts as unset, so the built-in folder is used.
    const char* dir = std::getenv("CORVIN_CORPUS_DIR");
    return dir && *dir ? dir : CORVIN_CORPUS_DIR;
}
// Worked out once during static initialization, so CORVIN_CORPUS_DIR has to be in the environment
// before the program starts.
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
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // command run afterwards reads the file.
    std::ofstream(p, std::ios::binary) << text;
}

// The program's own additions to MusicXML taken out: the alfabeto letter
// and wedge step elements and the legato's attributes.
// A document of the lute and the guitar section, saved in a folder of its own.
class MusicXmlExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep tests that run at the same time out of each
        // other's folder.
        dir = fs::path(CORVIN_BUILD_DIR) / ("musicxml-export-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        doc.m_sections.RemoveAll();
        // The order matters: the lute becomes section 0 and the guitar section 1, the indexes that
        // Exports, ScoreText and the tests use. release() gives up the pointer's ownership as the
        // section is handed to the document.
        doc.m_sections.Add(mxl::LuteSection().release());
        doc.m_sections.Add(mxl::GuitarSection().release());
        doc.m_sections.m_current = 0;
        doc.m_settings.m_titleBlock.m_text = "Lute book";
        plk = (dir / "book.plk").string();
        // The saved file is the reference that LeavesTheDocumentAsItWas compares with. A failed
        // save is fatal here, so the test body does not run.
        ASSERT_TRUE(doc.OnSaveDocument(plk));
    }
    void TearDown() override
    {
        // The folder stays after a failed test, or when CORVIN_KEEP_OUTPUT is set to anything, so
        // the exported files can be looked at.
        if (!dir.empty() && !HasFailure() && !std::getenv("CORVIN_KEEP_OUTPUT")) fs::remove_all(dir);
    }
    // Each section alone and both as one score.
    std::vector<fs::path> Exports()
    {
        std::vector<fs::path> files;
        // Section -1 asks for both sections as one score. The file names are numbered one higher:
        // export1.xml is the lute, export2.xml the guitar and export0.xml the joint score.
        for (int section : {0, 1, -1}) {
            files.push_back(dir / ("export" + std::to_string(section + 1) + ".xml"));
            // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used
            // in a function that returns one.
            EXPECT_TRUE(ExportDocumentMusicXml(doc, files.back().string(), section));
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
        // The schema knows nothing of the program's own additions, so a copy without them is
        // validated and the export itself stays as written.
        Write(plain, mxl::WithoutOwnElements(xml));
        const Outcome r = Shell("xmllint --noout --nonet --schema " + kSchema + " " + plain.string());
        EXPECT_EQ(r.status, 0) << file << "\n" << r.out;
    }
}

TEST_F(MusicXmlExport, LeavesTheDocumentAsItWas)
{
    // Comparing the saved bytes before and after also catches a change that leaves the modified
    // flag unset.
    const std::vector<BYTE> before = ReadWholeFile(plk);
    Exports();
    EXPECT_FALSE(doc.IsModified());
    const std::string again = (dir / "again.plk").string();
    ASSERT_TRUE(doc.OnSaveDocument(again));
    EXPECT_EQ(ReadWholeFile(again), before);
}

// Stands in for the user: it records the text of each message and answers OK at once, so a test
// can check what was reported without waiting for input.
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
    // The parent folder does not exist, so opening the file fails whatever rights the user has.
    const bool written = ExportDocumentMusicXml(doc, (dir / "no such folder" / "out.xml").string(), 0);
    // Taken out before the checks, since answers lives on this test's stack and a pointer left
    // behind would dangle once the test returns.
    SetPrompt(nullptr);
    EXPECT_FALSE(written);
    EXPECT_EQ(answers.shown, std::vector<std::string>{"Cannot open file"});
}

// What a reader sees of a score: per part, its measures and its pitches
// (MIDI numbers) in order, the notes of a chord from low to high.
struct Reading {
    // Part ids in document order. The two maps are keyed by these ids, so two readings whose ids
    // differ can still be paired by position.
    std::vector<std::string> parts;
    std::map<std::string, int> measures;
    std::map<std::string, std::vector<int>> pitches;
};

// Finds the first step, optional alter and octave in the text, which must stand in that order.
// Text without them, such as a rest, gives -1, and callers use that to skip it.
int Midi(const std::string& note)
{
    static const std::map<char, int> kSteps{{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
    std::smatch m;
    if (!std::regex_search(note, m, std::regex("<step>([A-G])</step>\\s*(<alter>(-?\\d+)</alter>)?\\s*<octave>(\\d)")))
        return -1;
    // B flat 2 gives (2 + 1) * 12 + 11 - 1 = 46. Group 3 is unmatched when there is no alter, and
    // the note is then natural.
    return (std::stoi(m[4]) + 1) * 12 + kSteps.at(m[1].str()[0]) + (m[3].matched ? std::stoi(m[3]) : 0);
}

Reading Parse(const std::string& xml)
{
    Reading r;
    // Parts are cut with find: a lazy regex over a whole part recurses once a
    // character and overflows the stack on long pieces.
    const std::string open = "<part id=\"", close = "</part>";
    for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at)) {
        const size_t idEnd = xml.find('"', at + open.size());
        const size_t bodyStart = xml.find('>', idEnd);
        const size_t end = xml.find(close, bodyStart);
        // A part that is cut short ends the reading, keeping the parts before it. One check after
        // the three searches is enough, because a find that starts at npos returns npos again.
        if (idEnd == std::string::npos || bodyStart == std::string::npos || end == std::string::npos) break;
        const std::string id = xml.substr(at + open.size(), idEnd - at - open.size());
        const std::string body = xml.substr(bodyStart + 1, end - bodyStart - 1);
        at = end + close.size();
        r.parts.push_back(id);
        // The space or bracket after the name keeps longer element names, such as measure-style,
        // out of the count.
        const std::regex measure("<measure[ >]");
        r.measures[id] = static_cast<int>(
            std::distance(std::sregex_iterator(body.begin(), body.end(), measure), std::sregex_iterator()));
        // The lookup creates the entry even when no note follows, so a part of rests alone has an
        // empty list and at() on it does not throw.
        std::vector<int>& out = r.pitches[id];
        size_t chordStart = 0;
        const std::regex note("<note[ >][\\s\\S]*?</note>");
        for (auto n = std::sregex_iterator(body.begin(), body.end(), note); n != std::sregex_iterator(); ++n) {
            const std::string text = n->str();
            const int midi = Midi(text);
            if (midi < 0) continue;
            // A note without a chord element opens a new chord, and the notes marked as chord join
            // it. The sort below covers just this tail: 64, then 60 and 67 as chord notes, ends as
            // 60, 64, 67, so the order in which a program writes a chord does not matter.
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
        // The offscreen platform lets MuseScore run without a display, and the timeout ends a
        // conversion that hangs after 120 seconds.
        const Outcome r =
            Shell("QT_QPA_PLATFORM=offscreen timeout 120 mscore3 -o " + back.string() + " " + file.string());
        ASSERT_EQ(r.status, 0) << file << "\n" << r.out;
        const Reading ours = Parse(Read(file)), theirs = Parse(Read(back));
        ASSERT_EQ(theirs.parts.size(), ours.parts.size()) << file;
        for (size_t k = 0; k < ours.parts.size(); ++k) {
            // Parts are paired by position, because MuseScore may give them other ids.
            const std::string &a = ours.parts[k], &b = theirs.parts[k];
            EXPECT_EQ(theirs.measures.at(b), ours.measures.at(a)) << file << " part " << a;
            EXPECT_EQ(theirs.pitches.at(b), ours.pitches.at(a)) << file << " part " << a;
            // Without this, two empty lists would compare equal and the test would pass with no
            // note read.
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
        // A zero status is not enough: the output must not contain the word error either.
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
        // One pattern for all three elements yields them in document order, so each note is judged
        // by the latest clef and the latest tuning before it.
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
                // New staff details replace the whole tuning; strings of an earlier instrument
                // must not linger when the next one has fewer lines.
                tuning.clear();
                const std::regex line("<staff-tuning line=\"(\\d+)\"\\s*>([\\s\\S]*?)</staff-tuning>");
                for (auto l = std::sregex_iterator(text.begin(), text.end(), line); l != std::sregex_iterator(); ++l) {
                    // Dropping the prefix turns tuning-step, tuning-alter and tuning-octave into
                    // the names that Midi looks for.
                    const std::string course = std::regex_replace((*l)[2].str(), std::regex("tuning-"), "");
                    tuning[lines + 1 - std::stoi((*l)[1])] = Midi(course);
                }
                // A line without a tuning, or two tunings for the same line, leaves the map
                // smaller than the number of lines.
                EXPECT_EQ(static_cast<int>(tuning.size()), lines) << file;
            } else if (tablature && Midi(text) >= 0) {
                ++tabNotes;
                ASSERT_TRUE(std::regex_search(text, m, std::regex("<string>(\\d+)</string>\\s*<fret>(\\d+)</fret>")))
                    << file << "\n"
                    << text;
                const int string = std::stoi(m[1]), fret = std::stoi(m[2]);
                // Checked before the lookup below, where operator[] would quietly add a missing
                // string with pitch 0.
                ASSERT_TRUE(tuning.count(string)) << file << " string " << string;
                EXPECT_EQ(tuning[string] + fret, Midi(text)) << file << "\n" << text;
            }
        }
        // Makes sure that the checks above ran at least once for each file.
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
    // The sections follow one another in the joint score, so the lengths of the separate scores
    // add up.
    EXPECT_EQ(r.measures.at("P1-0"), lute.measures.at("P1-0") + guitar.measures.at("P1-0"));
    // Rests add no pitches, so the second part reads just like the guitar's second staff exported
    // alone.
    EXPECT_EQ(r.pitches.at("P1-1"), guitar.pitches.at("P1-1"));
    // Each part starts the second section on a new page with its own head.
    int pages = 0;
    for (size_t at = both.find("new-page=\"yes\""); at != std::string::npos; at = both.find("new-page=\"yes\"", at + 1))
        ++pages;
    EXPECT_EQ(pages, 2);
}

// Pitch, onset and length in ticks of each note of a voice.
using Timed = std::vector<std::array<int, 3>>;
// Lays the slots end to end: the notes of one slot share its onset, and the time moves on once per
// slot. A slot without notes still takes its ticks, which is how a rest shifts what follows. Slots
// with either of the two lowest flag bits set are passed over and take no time.
Timed TimedNotes(const std::vector<importfacts::Slot>& voice)
{
    Timed out;
    int at = 0;
    for (const importfacts::Slot& s : voice) {
        if ((s.flags & 3) != 0) continue;
        for (const importfacts::Note& n : s.notes) out.push_back({n.pitch, at, s.ticks});
        at += s.ticks;
    }
    return out;
}

TEST_F(MusicXmlExport, TheSecondVoiceFollowsABackupAndComesBackWhole)
{
    auto s = mxl::Section({mxl::Lute()}, 2);
    s->m_metreNumerator = 4;
    s->m_metreDenominator = 4;
    const CTabInstrument& t = s->m_definitions.GetAt(0)->m_tab;
    nChordArray& a = mxl::Voice(*s, 0);
    // The length codes come back as ticks: 3 is a quarter of 192, 2 a half of 384 and 1 a whole of
    // 768. Four quarters fill the 4/4 bar.
    for (int fret : {0, 2, 3, 5}) a.Add(mxl::Chord(t, 3, {{0, fret}}));
    a.Add(mxl::Bar());
    a.Add(mxl::Chord(t, 2, {{1, 0}}));
    a.Add(mxl::Chord(t, 2, {{1, 1}}));
    nChordArray& b = mxl::Voice(*s, 0, 0, 1);
    b.Add(mxl::Chord(t, 2, {{4, 0}}));
    // This rest leaves a gap in the expected list: the half ends at 384, and the next note starts
    // at 576.
    b.Add(mxl::Rest(3));
    b.Add(mxl::Chord(t, 3, {{4, 2}}));
    b.Add(mxl::Bar());
    // The added 8 dots the half, 384 + 192 = 576 ticks. It starts at 768 and ends at 1344, 192
    // ticks before the bar ends at 1536, where the second system's note must still begin.
    b.Add(mxl::Chord(t, 2 | 8, {{5, 0}})); // stops short of the bar's end
    // The second system: its second voice starts with the first's.
    mxl::Voice(*s, 1).Add(mxl::Chord(t, 1, {{2, 0}}));
    mxl::Voice(*s, 1, 0, 1).Add(mxl::Chord(t, 1, {{5, 3}}));
    // Expected pitches come from the section's own tuning: the open pitch plus 23 is compared as a
    // MIDI number, and each fret adds a semitone.
    auto pitch = [&](int course, int fret) { return t.GetOpenPitch(course) + 23 + fret; };
    const Timed first = {{pitch(0, 0), 0, 192},   {pitch(0, 2), 192, 192}, {pitch(0, 3), 384, 192},
                         {pitch(0, 5), 576, 192}, {pitch(1, 0), 768, 384}, {pitch(1, 1), 1152, 384},
                         {pitch(2, 0), 1536, 768}};
    const Timed second = {
        {pitch(4, 0), 0, 384}, {pitch(4, 2), 576, 192}, {pitch(5, 0), 768, 576}, {pitch(5, 3), 1536, 768}};

    const std::string xml = mxl::ScoreText({s.get()});
    // Removes white space between tags and before a closing slash, so the searches below do not
    // depend on indentation.
    const std::string flat =
        std::regex_replace(std::regex_replace(xml, std::regex(">\\s+<"), "><"), std::regex("\\s+/>"), "/>");
    // Each measure: the first voice, a backup over it, then the second.
    const std::string backup = "<backup><duration>384</duration></backup>";
    size_t backups = 0;
    for (size_t at = flat.find(backup); at != std::string::npos; at = flat.find(backup, at + 1)) ++backups;
    EXPECT_EQ(backups, 3u) << flat;
    EXPECT_NE(flat.find("<duration>96</duration><voice>1</voice><type>quarter</type>"), std::string::npos) << flat;
    EXPECT_NE(flat.find("<rest/><duration>96</duration><voice>2</voice><type>quarter</type>"), std::string::npos)
        << flat;
    // The dotted half: 192 + 96 = 288.
    EXPECT_NE(flat.find("<duration>288</duration><voice>2</voice><type>half</type><dot/>"), std::string::npos) << flat;

    if (fs::exists(kSchema) && Installed("xmllint")) {
        const fs::path plain = dir / "voices.xml";
        Write(plain, mxl::WithoutOwnElements(xml));
        const Outcome r = Shell("xmllint --noout --nonet --schema " + kSchema + " " + plain.string());
        EXPECT_EQ(r.status, 0) << r.out;
    }

    importfacts::Messages prompt;
    CPellarkDoc target;
    target.DeleteContents();
    target.m_sections.Add(new CSystemArray);
    MusicXMLImport import;
    import.m_target = &target;
    // The import gets the text as exported, with the program's own elements still in it, unlike
    // the copy for the schema check.
    ASSERT_EQ(import.ImportBuffer(xml.data(), xml.size()), 1) << prompt.shown.size();
    // The last section is read, which holds whether the import fills the empty section added above
    // or appends one.
    CSystemArray& back = *target.m_sections.GetAt(target.m_sections.GetSize() - 1);
    EXPECT_EQ(TimedNotes(importfacts::Voice(back, 0, 0)), first);
    // The final onset of 1536 shows that the short second voice was brought back in line with the
    // first at the new system.
    EXPECT_EQ(TimedNotes(importfacts::Voice(back, 0, 1)), second);
}

} // namespace
