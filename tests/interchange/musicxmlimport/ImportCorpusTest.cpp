// The MusicXML test suite, read in place: every file imports or is refused
// with one line, and the notes, lengths, ties and bars of the files that show
// them arrive as the files hold them.
#include "../musicxml/MusicXmlFixtures.h"
#include "ImportFacts.h"
#include "document/doc/PellarkDoc.h"
#include "framework/core/Prompt.h"
#include "interchange/musicxml/MusicXmlDocument.h"
#include "interchange/musicxmlimport/MusicXMLImport.h"
#include "interchange/musicxmlimport/MusicXmlReader.h"
#include "support/OwnTempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>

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
        // In this process's folder: every worktree on the machine runs this suite.
        const fs::path saved = testsupport::OwnTempFolder() / "suite-reopen.plk";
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
        const fs::path exported = testsupport::OwnTempFolder() / "suite-export.xml";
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

namespace {

// What a part of a file holds, read here by hand from the element tree:
// its length and the onset and pitch of every pitched note (grace notes
// aside), in ticks of 192 a quarter.
struct SourcePart {
    std::string id;
    double length = 0;
    std::vector<std::pair<double, int>> notes; // onset, MIDI pitch
    // A value off the model's grid: shorter than a 64th (12 ticks), or of no
    // whole number of ticks (tuplets of 15 or 17, which the model times
    // exactly only over a whole group).
    bool offGrid = false, fractional = false;
    std::set<std::string> voices;
    int staves = 1;
};

const MusicXML2::Sxmlelement Child(const MusicXML2::Sxmlelement& e, const std::string& name)
{
    for (const MusicXML2::Sxmlelement& c : e->elements)
        if (c && c->getName() == name) return c;
    return nullptr;
}

std::string ChildText(const MusicXML2::Sxmlelement& e, const std::string& name)
{
    const MusicXML2::Sxmlelement c = Child(e, name);
    return c ? c->getValue() : std::string();
}

// Quarters of a note without a duration: its type, dots and time modification.
double TypedQuarters(const MusicXML2::Sxmlelement& note)
{
    static const std::map<std::string, double> types = {
        {"maxima", 32}, {"long", 16},  {"breve", 8},   {"whole", 4},    {"half", 2},      {"quarter", 1},
        {"eighth", .5}, {"16th", .25}, {"32nd", .125}, {"64th", .0625}, {"128th", .03125}};
    auto it = types.find(ChildText(note, "type"));
    double q = it == types.end() ? 1 : it->second, add = q;
    for (const MusicXML2::Sxmlelement& c : note->elements)
        if (c && c->getName() == "dot") q += add /= 2;
    if (const MusicXML2::Sxmlelement tm = Child(note, "time-modification")) {
        const double actual = std::atof(ChildText(tm, "actual-notes").c_str());
        const double normal = std::atof(ChildText(tm, "normal-notes").c_str());
        if (actual > 0 && normal > 0) q = q * normal / actual;
    }
    return q;
}

std::vector<SourcePart> ReadSource(const fs::path& file)
{
    CMusicXmlReader reader;
    std::vector<SourcePart> parts;
    if (reader.ReadFile(file.string()) || !reader.Root()) return parts;
    static const std::map<std::string, int> semitones = {{"C", 0}, {"D", 2}, {"E", 4}, {"F", 5},
                                                         {"G", 7}, {"A", 9}, {"B", 11}};
    for (const MusicXML2::Sxmlelement& part : reader.Root()->elements) {
        if (!part || part->getName() != "part") continue;
        SourcePart out;
        out.id = part->GetAttributeValue("id");
        double divisions = 0;
        for (const MusicXML2::Sxmlelement& measure : part->elements) {
            if (!measure || measure->getName() != "measure") continue;
            double pos = 0, end = 0, last = 0;
            for (const MusicXML2::Sxmlelement& e : measure->elements) {
                if (!e) continue;
                const std::string name = e->getName();
                const std::string duration = ChildText(e, "duration");
                const double quarters =
                    divisions > 0 && !duration.empty() ? std::atof(duration.c_str()) / divisions : -1;
                if (name == "attributes") {
                    if (const MusicXML2::Sxmlelement d = Child(e, "divisions"))
                        divisions = std::atof(d->getValue().c_str());
                    out.staves = std::max(out.staves, std::atoi(ChildText(e, "staves").c_str()));
                } else if (name == "backup") {
                    pos = std::max(0.0, pos - quarters);
                } else if (name == "forward") {
                    pos += quarters;
                } else if (name == "note") {
                    if (Child(e, "grace")) continue;
                    const std::string voice = ChildText(e, "voice");
                    out.voices.insert(voice.empty() ? "1" : voice);
                    out.staves = std::max(out.staves, std::atoi(ChildText(e, "staff").c_str()));
                    const bool chord = Child(e, "chord") != nullptr;
                    const double onset = chord ? last : pos;
                    if (!chord) {
                        const double ticks = (quarters >= 0 ? quarters : TypedQuarters(e)) * 192;
                        out.offGrid = out.offGrid || ticks < 12;
                        out.fractional = out.fractional || std::abs(ticks - std::round(ticks)) > 1e-6;
                        pos += quarters >= 0 ? quarters : TypedQuarters(e);
                        last = onset;
                        end = std::max(end, pos);
                    }
                    // An unpitched note sounds where it is drawn.
                    const MusicXML2::Sxmlelement unpitched = Child(e, "unpitched");
                    if (const MusicXML2::Sxmlelement pitch = unpitched ? unpitched : Child(e, "pitch")) {
                        const char* prefix = unpitched ? "display-" : "";
                        auto s = semitones.find(ChildText(pitch, prefix + std::string("step")));
                        if (s == semitones.end()) continue;
                        const int midi =
                            (std::atoi(ChildText(pitch, prefix + std::string("octave")).c_str()) + 1) * 12 + s->second +
                            static_cast<int>(std::lround(std::atof(ChildText(pitch, "alter").c_str())));
                        out.notes.emplace_back(out.length + onset * 192, std::clamp(midi, 1, 127));
                    }
                }
                end = std::max(end, pos);
            }
            out.length += end * 192;
        }
        parts.push_back(std::move(out));
    }
    return parts;
}

// Onset, pitch and tie of every note of both voices of a definition.
struct ModelNote {
    int onset, pitch;
    bool tied;
};

std::vector<ModelNote> ModelNotes(CSystemArray& section, int d, int lengths[2])
{
    std::vector<ModelNote> out;
    for (int v = 0; v < 2; ++v) {
        int t = 0;
        for (const Slot& s : Voice(section, d, v)) {
            for (const Note& n : s.notes)
                if ((s.flags & 3) == 0) out.push_back({t, n.pitch, n.tied});
            t += s.ticks;
        }
        lengths[v] = t;
    }
    return out;
}

// Where an import of a file differs from the file's own reading: parts
// that last another length, notes lost or moved, notes the file does not
// hold other than the tied continuation of one it does.
std::vector<std::string> Mismatches(const fs::path& file)
{
    constexpr double kSlack = 4; // ticks
    std::vector<std::string> wrong;
    const std::string name = file.filename().string();
    auto doc = Import(file);
    if (!doc) return wrong;
    CSystemArray& section = Section(*doc);
    CMusicXmlReader list;
    list.ReadFile(file.string());
    const std::vector<SourcePart> source = ReadSource(file);
    for (int d = 0; d < section.m_definitions.GetSize() && d < static_cast<int>(list.m_parts.size()); ++d) {
        auto part = std::find_if(source.begin(), source.end(),
                                 [&](const SourcePart& p) { return p.id == list.m_parts[size_t(d)].id; });
        if (part == source.end() || part->offGrid) continue;
        // Its quintuplets inside triplets are tuplets of fifteen in groups of
        // five: the model gives a group's remainder to its first chord, so
        // only whole groups of fifteen come out at their length.
        if (part->fractional && name == "23d-Tuplets-Nested.xml") continue;
        const std::string where = name + " part " + std::to_string(d + 1) + ": ";
        int lengths[2] = {0, 0};
        const std::vector<ModelNote> model = ModelNotes(section, d, lengths);
        for (int v = 0; v < 2; ++v)
            if ((v == 0 || lengths[v] != 0) && std::abs(lengths[v] - part->length) > kSlack)
                wrong.push_back(where + "voice " + std::to_string(v + 1) + " lasts " + std::to_string(lengths[v]) +
                                " ticks, the file " + std::to_string(part->length));
        if (part->fractional) continue;
        int lost = 0, added = 0;
        std::string first; // the first of each, to start looking
        for (const auto& [onset, pitch] : part->notes)
            if (std::none_of(
                    model.begin(), model.end(),
                    [&](const ModelNote& n) { return n.pitch == pitch && std::abs(n.onset - onset) <= kSlack; }) &&
                !lost++)
                first += " first lost " + std::to_string(pitch) + " at " + std::to_string(onset);
        for (const ModelNote& n : model)
            if (!n.tied &&
                std::none_of(
                    part->notes.begin(), part->notes.end(),
                    [&](const auto& s) { return s.second == n.pitch && std::abs(n.onset - s.first) <= kSlack; }) &&
                !added++)
                first += " first added " + std::to_string(n.pitch) + " at " + std::to_string(n.onset);
        if (lost || added)
            wrong.push_back(where + std::to_string(lost) + " of " + std::to_string(part->notes.size()) +
                            " notes lost or moved, " + std::to_string(added) + " the file does not hold;" + first);
    }
    return wrong;
}

std::string Lines(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

} // namespace

// Every file of the suite against its own reading: each part lasts as long
// as its source, each pitched note keeps its onset and pitch, and a note the
// file does not hold is only the tied continuation of one it does. Parts
// with values shorter than the model's shortest are left out; those of
// tuplets that fall between ticks keep their length.
TEST(MusicXmlSuite, EveryPartKeepsItsLengthAndEveryNoteItsOnsetAndPitch)
{
    const std::vector<fs::path> files = SuiteFiles();
    if (files.empty()) GTEST_SKIP() << "MusicXML test suite not found under " << kSuite;
    std::vector<std::string> wrong;
    for (const fs::path& file : files)
        for (const std::string& w : Mismatches(file)) wrong.push_back(w);
    EXPECT_TRUE(wrong.empty()) << Lines(wrong);
}

namespace {

std::string N(const char* step, int octave, int duration, const char* type, int voice, int staff, bool chord = false,
              bool dot = false)
{
    return std::string("<note>") + (chord ? "<chord/>" : "") + "<pitch><step>" + step + "</step><octave>" +
           std::to_string(octave) + "</octave></pitch><duration>" + std::to_string(duration) + "</duration><voice>" +
           std::to_string(voice) + "</voice><type>" + type + "</type>" + (dot ? "<dot/>" : "") + "<staff>" +
           std::to_string(staff) + "</staff></note>";
}

std::string Backup(int duration)
{
    return "<backup><duration>" + std::to_string(duration) + "</duration></backup>";
}

// Pitches of every note of a voice.
std::multiset<int> PitchesOf(CSystemArray& s, int d, int v)
{
    std::multiset<int> out;
    for (const Slot& c : Ordinary(Voice(s, d, v)))
        for (const Note& n : c.notes) out.insert(n.pitch);
    return out;
}

} // namespace

// A piano part of four voices on two staves, one voice moving between the
// staves and a chord across them, and a part of three voices on one staff:
// every note keeps its time and pitch, each staff's notes are its voice's,
// and each part lasts its bars.
TEST(MusicXmlVoices, VoicesBeyondTwoAcrossStavesAndChordsOnTwoStavesKeepTheirTime)
{
    const std::string attributes = "<attributes><divisions>2</divisions><time><beats>4</beats><beat-type>4</beat-type>"
                                   "</time><staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef>"
                                   "<clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>";
    const std::string piano =
        // Upper staff: two voices of different rhythm.
        N("C", 5, 4, "half", 1, 1) + N("D", 5, 2, "quarter", 1, 1) + N("E", 5, 2, "quarter", 1, 1) + Backup(8) +
        N("A", 4, 6, "half", 2, 1, false, true) + N("G", 4, 2, "quarter", 2, 1) + Backup(8) +
        // Lower staff: a chord whose upper note stands on the upper staff.
        N("C", 3, 4, "half", 5, 2) + N("E", 4, 4, "half", 5, 1, true) + N("F", 3, 4, "half", 5, 2) + Backup(8) +
        // A voice that goes up to the upper staff for one note and comes back.
        N("G", 2, 2, "quarter", 6, 2) + N("B", 4, 2, "quarter", 6, 1) + N("G", 2, 1, "eighth", 6, 2) +
        N("A", 2, 3, "quarter", 6, 2, false, true);
    const std::string three = N("C", 5, 8, "whole", 1, 1) + Backup(8) + N("E", 4, 4, "half", 2, 1) +
                              N("F", 4, 4, "half", 2, 1) + Backup(8) + N("G", 3, 3, "quarter", 3, 1, false, true) +
                              N("A", 3, 1, "eighth", 3, 1) + N("B", 3, 4, "half", 3, 1);
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.0\"><part-list>"
        "<score-part id=\"P1\"><part-name>Piano</part-name></score-part>"
        "<score-part id=\"P2\"><part-name>Voices</part-name></score-part></part-list>"
        "<part id=\"P1\"><measure number=\"1\">" +
        attributes + piano + "</measure><measure number=\"2\">" + piano +
        "</measure></part><part id=\"P2\"><measure number=\"1\"><attributes><divisions>2</divisions></attributes>" +
        three + "</measure><measure number=\"2\">" + three + "</measure></part></score-partwise>\n";
    const fs::path file = fs::path(testing::TempDir()) / ("voices-" + std::to_string(::getpid()) + ".xml");
    {
        std::ofstream out(file, std::ios::binary);
        out << xml;
    }
    EXPECT_EQ(Lines(Mismatches(file)), "");
    auto doc = Import(file);
    ASSERT_TRUE(doc);
    CSystemArray& s = Section(*doc);
    ASSERT_EQ(s.m_definitions.GetSize(), 2);
    EXPECT_EQ(s.m_definitions.GetAt(0)->GetStaffCount(), 2);
    // Each staff's notes in its voice: the chord's E4 and the moving voice's B4 above.
    const std::multiset<int> upper = PitchesOf(s, 0, 0), lower = PitchesOf(s, 0, 1);
    for (int pitch : {72, 74, 76, 69, 67, 64, 71}) EXPECT_GT(upper.count(pitch), 0u) << pitch;
    for (int pitch : {48, 53, 43, 45}) EXPECT_GT(lower.count(pitch), 0u) << pitch;
    for (int pitch : {64, 71}) EXPECT_EQ(lower.count(pitch), 0u) << pitch;
    for (int pitch : {48, 53, 43, 45}) EXPECT_EQ(upper.count(pitch), 0u) << pitch;
    // The one-staff part: its first voice alone, the other two sounding together in the second.
    EXPECT_EQ(PitchesOf(s, 1, 0), (std::multiset<int>{72, 72}));
    EXPECT_GT(PitchesOf(s, 1, 1).count(55), 0u);
    EXPECT_GT(PitchesOf(s, 1, 1).count(64), 0u);
    fs::remove(file);
}

namespace {

// Every note of both voices of every instrument: onset, pitch, length and tie.
std::string EveryNote(CSystemArray& section)
{
    std::string out;
    for (int d = 0; d < section.m_definitions.GetSize(); ++d)
        for (int v = 0; v < 2; ++v) {
            out += "|";
            int t = 0;
            for (const Slot& s : Voice(section, d, v)) {
                if ((s.flags & 3) != 0) continue;
                for (const Note& n : s.notes)
                    out += " " + std::to_string(t) + ":" + std::to_string(n.pitch) + "/" + std::to_string(s.ticks) +
                           (n.tied ? "~" : "");
                t += s.ticks;
            }
        }
    return out;
}

} // namespace

// The suite's files of one staff a part and one or two voices come back
// from the program's own MusicXML export with every note of both voices
// at its time, with its pitch and length; every export is valid MusicXML 2.0.
TEST(MusicXmlSuite, OneAndTwoVoiceFilesComeBackFromTheExportWithEveryNote)
{
    const std::vector<fs::path> files = SuiteFiles();
    if (files.empty()) GTEST_SKIP() << "MusicXML test suite not found under " << kSuite;
    const fs::path schema = kSuite.parent_path() / "musicxml-2.0-schema" / "musicxml.xsd";
    const fs::path plainDir = fs::path(testing::TempDir()) / ("suite-trip-" + std::to_string(::getpid()));
    fs::create_directories(plainDir);
    std::string plainFiles;
    std::vector<std::string> wrong;
    int tried = 0;
    for (const fs::path& file : files) {
        const std::vector<SourcePart> source = ReadSource(file);
        if (source.empty() || std::any_of(source.begin(), source.end(), [](const SourcePart& p) {
                return p.offGrid || p.fractional || p.staves > 1 || p.voices.size() > 2 || p.notes.empty();
            }))
            continue;
        auto doc = Import(file);
        if (!doc) continue;
        ++tried;
        const fs::path exported = fs::path(testing::TempDir()) / ("suite-trip-" + std::to_string(::getpid()) + ".xml");
        Messages quiet;
        if (!ExportDocumentMusicXml(*doc, exported.string(), doc->m_sections.GetSize() - 1)) {
            wrong.push_back(file.filename().string() + ": not exported");
            continue;
        }
        std::string message;
        auto again = Import(exported, &message);
        if (!again) {
            wrong.push_back(file.filename().string() + ": " + message);
            continue;
        }
        {
            std::ifstream in(exported, std::ios::binary);
            const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const fs::path plain = plainDir / file.filename().replace_extension(".xml");
            std::ofstream(plain, std::ios::binary) << mxl::WithoutOwnElements(xml);
            plainFiles += " " + plain.string();
        }
        const std::string before = EveryNote(Section(*doc)), after = EveryNote(Section(*again));
        if (before != after) {
            size_t k = 0;
            while (k < before.size() && k < after.size() && before[k] == after[k]) ++k;
            const size_t from = k < 40 ? 0 : k - 40;
            wrong.push_back(file.filename().string() + ": " + before.substr(from, 80) + " came back as " +
                            after.substr(from, 80));
        }
        fs::remove(exported);
    }
    EXPECT_GT(tried, 50);
    EXPECT_TRUE(wrong.empty()) << tried << " files\n" << Lines(wrong);
    ASSERT_TRUE(fs::exists(schema)) << schema;
    const mxl::Outcome lint = mxl::Shell("xmllint --noout --nonet --schema " + schema.string() + plainFiles);
    EXPECT_EQ(lint.status, 0) << lint.out.substr(0, 4000);
    fs::remove_all(plainDir);
}

// Chord diagrams (a harmony's frame) become charts of the part's alfabeto,
// one letter a diagram, shown on the chord the harmony stands over, beside
// its name.
TEST(MusicXmlSuite, ChordDiagramsBecomeChartsShownOnTheirChords)
{
    if (!fs::exists(kSuite / "71c-ChordsFrets.xml")) GTEST_SKIP() << "MusicXML test suite not found under " << kSuite;
    auto doc = Import(kSuite / "71c-ChordsFrets.xml");
    ASSERT_TRUE(doc);
    CSystemArray& s = Section(*doc);
    CInstrumentDlg* d = s.m_definitions.GetAt(0);
    const CAlfabeto& chart = d->m_tab.m_alfabeto;
    ASSERT_GE(chart.GetCount(), 2);
    // The first: strings 6 to 1 at 0 3 2 0 1 0.
    const nChord* c = chart.FindChordByLetter('A');
    ASSERT_TRUE(c);
    std::map<int, int> frets;
    for (const nNotes* n : c->notes.items()) frets[n->course] = n->pitch - 23 - d->m_tab.GetOpenPitch(n->course);
    EXPECT_EQ(frets, (std::map<int, int>{{0, 0}, {1, 1}, {2, 0}, {3, 2}, {4, 3}, {5, 0}}));
    int charts = 0;
    for (const Slot& x : Voice(s, 0))
        for (const Event& e : x.events)
            if (e.type == MetaType::AlfabetoChart) {
                EXPECT_TRUE(x.Has(MetaType::ChordName));
                EXPECT_LT(e.value1, chart.GetCount());
                if (charts++ == 0) EXPECT_EQ(e.text, "C");
            }
    EXPECT_EQ(charts, 8) << "one for each frame of the file";
}

// The suite's lyric files, read by hand: every note's first lyric with the
// hyphen of a syllable its word goes on from (begin, middle), and words
// elided on one note with the elision between them, arrives as the lyric of
// its chord. Left out: 42a, whose second voice on the staff takes
// no texts, and 61i, whose chord notes carry the second and third verses
// (the import keeps the first verse).
TEST(MusicXmlSuite, LyricsArriveWithTheHyphensOfTheirWords)
{
    const std::vector<std::string> files = {"61a-Lyrics.xml",
                                            "61b-MultipleLyrics.xml",
                                            "61c-Lyrics-Pianostaff.xml",
                                            "61h-Lyrics-BeamsMelismata.xml",
                                            "43f-MultiStaff-Lyrics.xml",
                                            "61d-Lyrics-Melisma.xml",
                                            "61e-Lyrics-Chords.xml",
                                            "61f-Lyrics-GracedNotes.xml",
                                            "61g-Lyrics-NameNumber.xml",
                                            "61j-Lyrics-Elisions.xml",
                                            "61k-Lyrics-SpannersExtenders.xml",
                                            "99b-Lyrics-BeamsMelismata-IgnoreBeams.xml",
                                            "31d-Directions-Compounds.xml",
                                            "32a-Notations.xml",
                                            "33i-Ties-NotEnded.xml",
                                            "01c-Pitches-NoVoiceElement.xml"};
    if (!fs::exists(kSuite / files.front())) GTEST_SKIP() << "MusicXML test suite not found under " << kSuite;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        CMusicXmlReader reader;
        ASSERT_EQ(reader.ReadFile((kSuite / file).string()), 0);
        std::multiset<std::string> source;
        std::function<void(const MusicXML2::Sxmlelement&)> walk = [&](const MusicXML2::Sxmlelement& e) {
            if (!e) return;
            if (e->getName() != "note") {
                for (const MusicXML2::Sxmlelement& c : e->elements) walk(c);
                return;
            }
            const MusicXML2::Sxmlelement lyric = Child(e, "lyric");
            if (!lyric) return;
            std::string text;
            bool goesOn = false;
            for (const MusicXML2::Sxmlelement& c : lyric->elements) {
                if (!c) continue;
                if (c->getName() == "text") text += c->getValue();
                if (c->getName() == "elision") text += c->getValue().empty() ? " " : c->getValue();
                if (c->getName() == "syllabic") goesOn = c->getValue() == "begin" || c->getValue() == "middle";
            }
            if (!text.empty()) source.insert(goesOn ? text + "-" : text);
        };
        walk(reader.Root());
        ASSERT_FALSE(source.empty());
        auto doc = Import(kSuite / file);
        ASSERT_TRUE(doc);
        CSystemArray& s = Section(*doc);
        std::multiset<std::string> imported;
        for (int d = 0; d < s.m_definitions.GetSize(); ++d)
            for (int v = 0; v < 2; ++v)
                for (const Slot& x : Voice(s, d, v))
                    for (const Event& e : x.events)
                        if (e.type == MetaType::Lyric) imported.insert(e.text);
        EXPECT_EQ(imported, source);
    }
}
