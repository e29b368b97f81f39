// The MusicXML test suite, read in place: every file imports or is refused
// with one line, and the notes, lengths, ties and bars of the files that show
// them arrive as the files hold them.
#include "ImportFacts.h"
#include "document/doc/PellarkDoc.h"
#include "framework/core/Prompt.h"
#include "interchange/musicxml/MusicXmlDocument.h"
#include "interchange/musicxmlimport/MusicXMLImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

namespace fs = std::filesystem;
using namespace importfacts;

namespace {

const fs::path kSuite = fs::path(CORVIN_CORPUS_DIR) / "musicxml-testsuite";

// A document holding only the imported section, or null when the import failed.
std::unique_ptr<CPellarkDoc> Import(const fs::path& file, std::string* message = nullptr)
{
    Messages prompt;
    auto doc = std::make_unique<CPellarkDoc>();
    doc->DeleteContents();
    MusicXMLImport import;
    import.m_target = doc.get();
    if (!import.ImportFile(file.string())) {
        if (message) *message = import.LastError().ToUtf8();
        return nullptr;
    }
    return doc;
}

CSystemArray& Section(CPellarkDoc& doc)
{
    return *doc.m_sections.GetAt(doc.m_sections.GetSize() - 1);
}

} // namespace

// Chords, lengths, bar lines and ties of every voice, for comparing two readings.
std::string Facts(CSystemArray& section)
{
    std::string out;
    for (int d = 0; d < section.m_definitions.GetSize(); ++d)
        for (int v = 0; v < 2; ++v) {
            out += "|";
            for (const Slot& s : Voice(section, d, v)) {
                out += " " + std::to_string(s.flags) + ":" + std::to_string(s.ticks);
                for (const Note& n : s.notes)
                    out += "," + std::to_string(n.pitch) + "/" + std::to_string(n.course) + (n.tied ? "~" : "");
            }
        }
    return out;
}

std::vector<fs::path> SuiteFiles()
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(kSuite, ec))
        if (e.is_regular_file() && (e.path().extension() == ".xml" || e.path().extension() == ".mxl"))
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(MusicXmlSuite, EveryFileImportsOrIsRefusedWithOneLineAndReopensAlike)
{
    const std::vector<fs::path> files = SuiteFiles();
    if (files.empty()) GTEST_SKIP() << "MusicXML test suite not found under " << kSuite;
    int imported = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::string message;
        auto doc = Import(file, &message);
        if (!doc) {
            EXPECT_FALSE(message.empty());
            EXPECT_EQ(message.find('\n'), std::string::npos);
            continue;
        }
        ++imported;
        CSystemArray& section = Section(*doc);
        EXPECT_GT(section.m_definitions.GetSize(), 0);
        const std::string before = Facts(section);
        // Named for this process: every worktree on the machine runs this suite.
        const fs::path saved = fs::path(testing::TempDir()) / ("suite-reopen-" + std::to_string(::getpid()) + ".plk");
        ASSERT_TRUE(doc->OnSaveDocument(saved.string()));
        CPellarkDoc reopened;
        ASSERT_TRUE(reopened.OnOpenDocument(saved.string()));
        EXPECT_EQ(Facts(Section(reopened)), before);
    }
    EXPECT_GT(imported, 0);
}

// What each file shows, read from the file by hand: pitches as MIDI keys,
// lengths in ticks of 192 a quarter.
TEST(MusicXmlSuite, NotesLengthsTiesAndBarsMatchTheFiles)
{
    if (!fs::exists(kSuite)) GTEST_SKIP() << "MusicXML test suite not found under " << kSuite;
    using Strings = std::vector<std::string>;
    using Ints = std::vector<int>;
    auto prefix = [](auto all, size_t n) {
        all.resize(std::min(all.size(), n));
        return all;
    };
    struct Case {
        const char* file;
        std::function<void(CSystemArray&)> check;
    } cases[] = {
        {"01a-Pitches-Pitches.xml",
         [&](CSystemArray& s) {
             auto v = Voice(s, 0);
             EXPECT_EQ(prefix(Chords(v), 8), (Strings{"43", "45", "47", "48", "50", "52", "53", "55"}));
             EXPECT_EQ(NoteCount(v), 110);
             EXPECT_EQ(Measures(v), 28);
             for (int t : Ticks(v)) EXPECT_EQ(t, 192);
         }},
        {"01b-Pitches-Intervals.xml",
         [&](CSystemArray& s) {
             auto v = Voice(s, 0);
             EXPECT_EQ(prefix(Chords(v), 6), (Strings{"72", "72", "73", "71", "73", "72"}));
             EXPECT_EQ(Measures(v), 41);
         }},
        {"03b-Rhythm-Backup.xml", // two voices on one staff, by backup: each keeps its rhythm
         [&](CSystemArray& s) {
             EXPECT_EQ(Chords(Voice(s, 0)), (Strings{"60", "60", "r"}));
             EXPECT_EQ(Chords(Voice(s, 0, 1)), (Strings{"r", "57", "57"}));
         }},
        {"03c-Rhythm-DivisionChange.xml",
         [&](CSystemArray& s) {
             auto v = Voice(s, 0);
             EXPECT_EQ(Ticks(v), (Ints{192, 192, 192, 192, 384, 384}));
             EXPECT_EQ(Measures(v), 2);
         }},
        {"03d-Rhythm-DottedDurations-Factors.xml",
         [&](CSystemArray& s) {
             auto v = Voice(s, 0);
             EXPECT_EQ(prefix(Ticks(v), 3), (Ints{96, 96, 192}));
             EXPECT_EQ(NoteCount(v), 12) << "eleven notes, one of them in two tied chords";
             // The file's lengths: its double-dotted half note is a dotted half and a tied eighth.
             const int file = 96 + 96 + 192 + 192 + 576 + 576 + 768 + 768 + (192 + 48) + 240 + 672 + 672 + (768 + 96) +
                              864 + 48 + 2976 + 768;
             EXPECT_EQ(TotalTicks(v), file);
         }},
        {"21b-Chords-TwoNotes.xml",
         [&](CSystemArray& s) {
             auto v = Voice(s, 0);
             EXPECT_EQ(Chords(v), Strings(8, "69 65"));
             EXPECT_EQ(Measures(v), 2);
         }},
        {"21c-Chords-ThreeNotesDuration.xml",
         [&](CSystemArray& s) {
             auto v = Voice(s, 0);
             EXPECT_EQ(prefix(Chords(v), 2), (Strings{"72 69 65", "79 72 69"}));
             EXPECT_EQ(Ticks(v), (Ints{288, 96, 192, 192, 192, 192, 384}));
         }},
        {"23a-Tuplets.xml",
         [&](CSystemArray& s) {
             auto v = Voice(s, 0);
             Ints t = Ticks(v);
             ASSERT_EQ(t.size(), 30u);
             EXPECT_EQ(prefix(t, 9), Ints(9, 128)) << "triplet quarters";
             EXPECT_EQ(TotalTicks(v), 14 * 192);
         }},
        {"23b-Tuplets-Styles.xml", [&](CSystemArray& s) { EXPECT_EQ(prefix(Ticks(Voice(s, 0)), 15), Ints(15, 64)); }},
        {"33b-Spanners-Tie.xml",
         [&](CSystemArray& s) {
             auto c = Ordinary(Voice(s, 0));
             ASSERT_EQ(c.size(), 2u);
             EXPECT_FALSE(c[0].notes[0].tied);
             EXPECT_TRUE(c[1].notes[0].tied);
         }},
        {"33i-Ties-NotEnded.xml",
         [&](CSystemArray& s) {
             std::vector<bool> tied;
             for (const Slot& c : Ordinary(Voice(s, 0))) tied.push_back(c.notes.at(0).tied);
             EXPECT_EQ(tied, (std::vector<bool>{false, false, true, false, true}));
         }},
        {"11a-TimeSignatures.xml",
         [&](CSystemArray& s) {
             auto v = Voice(s, 0);
             EXPECT_EQ(s.m_metreNumerator, 2);
             EXPECT_EQ(s.m_metreDenominator, 2);
             std::vector<std::pair<int, int>> metres;
             for (const Slot& x : v)
                 for (const Event& e : x.events)
                     if (e.type == MetaType::TimeSignature) metres.push_back({0, 0});
             EXPECT_EQ(metres.size(), 11u) << "one time signature a measure";
             EXPECT_EQ(Measures(v), 11);
             EXPECT_EQ(prefix(Ticks(v), 6), (Ints{768, 768, 768, 1152, 384, 576}));
         }},
        {"13a-KeySignatures.xml",
         [&](CSystemArray& s) {
             EXPECT_EQ(Measures(Voice(s, 0)), 46);
             EXPECT_EQ(s.m_key.GetCount(), 7) << "the first key: seven flats";
             EXPECT_TRUE(s.m_key.IsFlats());
             // Keys beyond seven accidentals count as seven: one change for
             // each of the fifteen keys after the first.
             std::vector<std::pair<int, bool>> keys;
             for (const Slot& x : Voice(s, 0))
                 for (const Event& e : x.events)
                     if (e.type == MetaType::ClefChange) keys.emplace_back(e.value3 & 7, (e.value3 & 16) == 0);
             ASSERT_EQ(keys.size(), 14u);
             EXPECT_EQ(keys.front(), std::make_pair(6, true));
             EXPECT_EQ(keys[6], std::make_pair(0, true));
             EXPECT_EQ(keys.back(), std::make_pair(7, false));
         }},
        {"12a-Clefs.xml",
         [&](CSystemArray& s) {
             EXPECT_EQ(s.m_definitions.GetAt(0)->GetStaff(0)->m_clef, CClef::clefG);
             std::vector<std::pair<int, int>> clefs; // clef, raise of each change
             for (const Slot& x : Voice(s, 0))
                 for (const Event& e : x.events)
                     if (e.type == MetaType::ClefChange) clefs.emplace_back(e.value1 - 65536, e.value2);
             const int G8 = CClef::clefG8, G = CClef::clefG, F = CClef::clefF, C = CClef::clefC;
             EXPECT_EQ(clefs, (std::vector<std::pair<int, int>>{{C, 0},
                                                                {C, 2},
                                                                {F, 0},
                                                                {G8, 0},
                                                                {F, 0},
                                                                {F, 0},
                                                                {G, 0},
                                                                {C, 4},
                                                                {C, -2},
                                                                {C, -4},
                                                                {G8, 0},
                                                                {F, 0},
                                                                {G, 0}}));
         }},
        {"46a-Barlines.xml",
         [&](CSystemArray& s) {
             Ints bars;
             for (const Slot& x : Voice(s, 0))
                 if (x.IsBar() && (x.flags & 0xFFF3) != 65) bars.push_back(x.flags == nChord::kBareBar ? 17 : x.flags);
             // The closing plain bar line goes with layout.
             EXPECT_EQ(bars, (Ints{17, 17, 193, 193, 225, 49, 177, 225, 225, 17, 17, 33}));
         }},
        {"31c-MetronomeMarks.xml", // dotted quarters as quarters a minute
         [&](CSystemArray& s) {
             EXPECT_EQ(s.m_tempoWord & 0xFFF, 150u);
             Ints tempi;
             for (const Slot& x : Voice(s, 0))
                 for (const Event& e : x.events)
                     if (e.type == MetaType::Tempo) tempi.push_back(e.value1);
             EXPECT_EQ(tempi, Ints{116});
         }},
        {"45a-SimpleRepeat.xml", [&](CSystemArray& s) { EXPECT_EQ(BarLines(Voice(s, 0), 129), 1); }},
        {"43a-PianoStaff.xml",
         [&](CSystemArray& s) {
             EXPECT_EQ(s.m_definitions.GetAt(0)->GetStaffCount(), 2);
             EXPECT_EQ(Chords(Voice(s, 0, 0)), (Strings{"65"}));
             EXPECT_EQ(Chords(Voice(s, 0, 1)), (Strings{"47"}));
         }},
        {"42a-MultiVoice-TwoVoicesOnStaff-Lyrics.xml",
         [&](CSystemArray& s) {
             auto c = Ordinary(Voice(s, 0));
             ASSERT_FALSE(c.empty());
             EXPECT_EQ(Chords(Voice(s, 0)), (Strings{"76", "74", "71", "r", "74", "59", "72", "r"}));
             EXPECT_EQ(Chords(Voice(s, 0, 1)), (Strings{"72", "71", "67", "r", "71", "55", "69", "r"}));
             EXPECT_TRUE(c[0].Has(MetaType::Lyric));
         }},
        {"41h-TooManyParts.xml", // parts the part list does not name reach no instrument
         [&](CSystemArray& s) { EXPECT_EQ(s.m_definitions.GetSize(), 1); }},
        {"90a-Compressed-MusicXML.mxl", [&](CSystemArray& s) { EXPECT_EQ(NoteCount(Voice(s, 0)), 4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string message;
        auto doc = Import(kSuite / c.file, &message);
        ASSERT_TRUE(doc) << message;
        c.check(Section(*doc));
    }
}

// Strings and frets of the tablature staves arrive as courses and frets, on
// the tunings the file gives.
TEST(MusicXmlSuite, TablatureKeepsStringsAndFrets)
{
    if (!fs::exists(kSuite / "71e-TabStaves.xml")) GTEST_SKIP() << "MusicXML test suite not found under " << kSuite;
    auto doc = Import(kSuite / "71e-TabStaves.xml");
    ASSERT_TRUE(doc);
    CSystemArray& s = Section(*doc);
    ASSERT_EQ(s.m_definitions.GetSize(), 8);
    const char* tunings[] = {"EBGDAE", "EBGDAE", "EAF#DAD", "DBGDAD", "GDAE", "DCGDG", "GDAFCG", "GCEA"};
    for (int d = 0; d < 8; ++d) {
        CInstrumentDlg* def = s.m_definitions.GetAt(d);
        EXPECT_EQ(def->m_tab.m_tuningText.ToUtf8(), tunings[d]) << d;
        EXPECT_EQ(def->GetStaff(0)->m_tablature, 1) << d;
    }
    struct Expected {
        int definition, pitch, course, fret;
    } notes[] = {
        // Guitar: G3 on string 4 fret 5, E5 on string 2 fret 17, C4 on string 2 fret 1, E3 on string 4 fret 2.
        {0, 55, 3, 5},
        {0, 76, 1, 17},
        {0, 60, 1, 1},
        {0, 52, 3, 2},
        // Ukulele, re-entrant: E6 on string 3 fret 24, B4 on string 1 fret 4.
        {7, 88, 2, 24},
        {7, 71, 0, 4},
    };
    std::map<int, size_t> next;
    for (const Expected& e : notes) {
        auto chords = Ordinary(Voice(s, e.definition));
        const size_t i = next[e.definition]++;
        ASSERT_LT(i, chords.size());
        ASSERT_EQ(chords[i].notes.size(), 1u);
        EXPECT_EQ(chords[i].notes[0].pitch, e.pitch) << e.definition << " " << i;
        EXPECT_EQ(chords[i].notes[0].course, e.course) << e.definition << " " << i;
        EXPECT_EQ(chords[i].notes[0].fret, e.fret) << e.definition << " " << i;
    }
}

// The program's own MusicXML export of an import reads back with the same
// pitches on the same courses, instrument by instrument.
TEST(MusicXmlSuite, AnImportExportsAgainWithTheSamePitches)
{
    if (!fs::exists(kSuite)) GTEST_SKIP() << "MusicXML test suite not found under " << kSuite;
    auto pitches = [](CSystemArray& s, int d) {
        std::vector<std::pair<int, int>> out;
        for (const Slot& c : Ordinary(Voice(s, d)))
            for (const Note& n : c.notes) out.emplace_back(n.pitch, n.course);
        return out;
    };
    for (const char* file : {"01a-Pitches-Pitches.xml", "01b-Pitches-Intervals.xml", "21b-Chords-TwoNotes.xml",
                             "21c-Chords-ThreeNotesDuration.xml", "33b-Spanners-Tie.xml", "71e-TabStaves.xml"}) {
        SCOPED_TRACE(file);
        auto doc = Import(kSuite / file);
        ASSERT_TRUE(doc);
        const fs::path exported = fs::path(testing::TempDir()) / "suite-export.xml";
        Messages quiet;
        ASSERT_TRUE(ExportDocumentMusicXml(*doc, exported.string(), doc->m_sections.GetSize() - 1));
        std::string message;
        auto again = Import(exported, &message);
        ASSERT_TRUE(again) << message;
        CSystemArray& first = Section(*doc);
        CSystemArray& second = Section(*again);
        ASSERT_EQ(second.m_definitions.GetSize(), first.m_definitions.GetSize());
        for (int d = 0; d < first.m_definitions.GetSize(); ++d) {
            const auto before = pitches(first, d);
            EXPECT_FALSE(before.empty()) << d;
            EXPECT_EQ(pitches(second, d), before) << d;
        }
    }
}
