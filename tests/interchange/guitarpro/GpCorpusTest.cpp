// The reader over the shared corpus of files saved by Guitar Pro 3, 4 and 5,
// and against what MuseScore 3 reads from the same files.
#include "framework/core/CString.h"
#include "interchange/guitarpro/GpImport.h"

#include "GpCorpusFiles.h"
#include "MuseScoreXml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <tuple>

using namespace corvin::gp;
namespace fs = std::filesystem;
using gptest::CorpusFiles;
using gptest::TestName;

namespace {

// The name already carries its directory, as in "guitarpro5/dead.gp5", so joining it to the corpus
// root gives the full path.
fs::path CorpusFile(const std::string& name)
{
    return fs::path(CORVIN_CORPUS_DIR) / name;
}

class GpCorpus : public ::testing::TestWithParam<std::string> {
protected:
    // A skip raised in SetUp keeps the test body from running, so the bodies may rely on a name
    // that is not empty. The fixtures derived from this one inherit that.
    void SetUp() override
    {
        if (GetParam().empty()) GTEST_SKIP() << "Guitar Pro corpus not found under " << CORVIN_CORPUS_DIR;
    }
};

// Walks tracks, bars, voices and beats in stored order and checks that the counts and indices
// agree with one another. The ASSERTs guard values that later lines index or loop by; the EXPECTs
// let the walk go on.
TEST_P(GpCorpus, ReadsEveryByteIntoConsistentRecords)
{
    gp_import r;
    ASSERT_TRUE(r.import(CorpusFile(GetParam()).string())) << FailureName(r.failure()) << ": " << r.message();
    EXPECT_EQ(r.unread_bytes(), 0u);
    EXPECT_EQ(r.song.info.size(), 8u);
    ASSERT_EQ(int(r.song.tracks.size()), r.track_count);
    // Character 9 is the version digit, because "guitarpro" fills positions 0 to 8.
    // "guitarpro5/dead.gp5" therefore gives 2 voices, and the directories for versions 3 and 4
    // give 1.
    int versionVoices = GetParam()[9] == '5' ? 2 : 1;
    for (const gp_track& t : r.song.tracks) {
        EXPECT_EQ(t.voices, versionVoices);
        ASSERT_EQ(int(t.bars.size()), r.bar_count);
        ASSERT_EQ(int(t.tuning.size()), t.strings);
        // Beats lie in one flat list per track: bar after bar, and voice after voice within a bar.
        // If bar 0 has 4 beats in its first voice and 1 in its second, they take indices 0 to 3
        // and 4, and bar 1 must begin at 5.
        std::size_t expectBeat = 0;
        for (std::size_t m = 0; m < t.bars.size(); ++m) {
            const gp_bar& bar = t.bars[m];
            for (int v = 0; v < t.voices; ++v) {
                ASSERT_EQ(std::size_t(bar.voice_first_beat[v]), expectBeat);
                for (int b = 0; b < bar.voice_beat_count[v]; ++b) {
                    // at() throws on a count that runs past the list, so a wrong beat count fails
                    // the test instead of reading beyond the end.
                    const gp_beat& beat = t.beats.at(expectBeat++);
                    EXPECT_EQ(beat.bar, int(m));
                    EXPECT_EQ(beat.voice, v);
                    EXPECT_GE(beat.duration, 1);
                    EXPECT_LE(beat.duration, 7);
                    for (const gp_note& n : beat.notes) {
                        EXPECT_LT(n.string, t.strings);
                        EXPECT_LE(n.fret, 99);
                    }
                }
            }
        }
        // The walk must end exactly at the end of the list; a beat that belongs to no bar would
        // leave the two numbers apart.
        EXPECT_EQ(expectBeat, t.beats.size());
    }
}

// What MuseScore 3 reads: bars and part names from its MusicXML, tunings from
// its own format (its MusicXML export of these files carries no tunings).
struct Reference {
    int bars = 0;
    std::vector<std::string> names;
    std::vector<std::vector<int>> tunings; // per part; empty when it has none
};

std::string Unescape(std::string s)
{
    // "&amp;" has to come last. The text "&amp;lt;" stands for the literal "&lt;"; replacing the
    // ampersand first would let the later "&lt;" step turn it into "<".
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    // The search restarts from the front after each replacement. It ends because each replacement
    // makes the string shorter.
    for (const auto& [from, to] : entities)
        for (std::size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, std::strlen(from), to);
    return s;
}

using gptest::Slurp;
bool Convert(const fs::path& in, const fs::path& out)
{
    return gptest::MuseScoreConvert(in, out);
}

// A fixture type of its own lets these tests be instantiated as a separate suite, with the skip
// for an absent corpus inherited.
class GpMuseScore : public GpCorpus {};

TEST_P(GpMuseScore, AgreesOnBarsNamesAndTunings)
{
    if (std::system("command -v mscore3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "mscore3 is not installed";
    // TestName reads just the parameter, so the index 0 is a filler. It turns slashes and dots
    // into underscores, which gives one flat directory per file, such as "guitarpro5_dead_gp5".
    fs::path dir = fs::path(CORVIN_BUILD_DIR) / "gp-musescore" / TestName({GetParam(), 0});
    // Output left from an earlier run must go first, or it could be read as the result of a
    // conversion that wrote nothing.
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path in = CorpusFile(GetParam());
    ASSERT_TRUE(Convert(in, dir / "out.musicxml"));
    ASSERT_TRUE(Convert(in, dir / "out.mscx"));

    Reference ref;
    std::string xml = Slurp(dir / "out.musicxml");
    const std::regex partName("<part-name>([^<]*)</part-name>");
    const std::regex stringPitch("<string>(\\d+)</string>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), partName); it != std::sregex_iterator(); ++it)
        ref.names.push_back(Unescape((*it)[1]));
    std::size_t part = xml.find("<part id=");
    std::size_t partEnd = xml.find("</part>", part);
    ASSERT_NE(part, std::string::npos);
    // Counts measures in the first part alone, since the parts each repeat the score's measures.
    // When no further measure is found, find gives npos, which is not below partEnd, and the loop
    // stops. The space after "<measure" keeps longer element names from matching.
    for (std::size_t at = part; (at = xml.find("<measure ", at)) < partEnd; ++at) ++ref.bars;

    std::string mscx = Slurp(dir / "out.mscx");
    // Only the main score: the part scores that follow it repeat the parts.
    std::size_t mainScore = mscx.find("<Score>");
    std::size_t nested = mscx.find("<Score>", mainScore + 1);
    // Cutting here keeps the loop below from collecting the same parts again, which would make
    // more tunings than tracks.
    if (nested != std::string::npos) mscx.resize(nested);
    for (std::size_t at = 0; (at = mscx.find("<Part>", at)) != std::string::npos;) {
        std::size_t end = mscx.find("</Part>", at);
        std::string body = mscx.substr(at, end - at);
        std::vector<int> strings;
        std::size_t data = body.find("<StringData>");
        if (data != std::string::npos) {
            // The text needs a named string: the regex iterators point into it and must not
            // outlive it.
            std::string sd = body.substr(data, body.find("</StringData>", data) - data);
            for (auto it = std::sregex_iterator(sd.begin(), sd.end(), stringPitch); it != std::sregex_iterator(); ++it)
                strings.push_back(std::stoi((*it)[1]));
        }
        // A part without string data still adds an empty list, so that index i means the same part
        // here as in the track list.
        ref.tunings.push_back(strings);
        at = end;
    }

    gp_import r;
    ASSERT_TRUE(r.import(in.string())) << r.message();
    EXPECT_EQ(r.bar_count, ref.bars);
    ASSERT_EQ(ref.names.size(), r.song.tracks.size());
    ASSERT_EQ(ref.tunings.size(), r.song.tracks.size());
    for (std::size_t i = 0; i < r.song.tracks.size(); ++i) {
        const gp_track& t = r.song.tracks[i];
        // The reader keeps the name in the file's Windows-1252 bytes while the XML is UTF-8, so
        // accented names match only after conversion.
        EXPECT_EQ(CString::FromCp1252(t.name).ToUtf8(), ref.names[i]) << "track " << i + 1;
        // Drum tracks carry no tuning of their own in MuseScore.
        if (t.channel != 10 && !ref.tunings[i].empty()) {
            EXPECT_EQ(t.tuning, ref.tunings[i]) << "track " << i + 1;
        }
    }
}

// Per part, per measure: the sounding pitches of the plain notes that start
// in voice 1 (no grace notes, no continuations of ties, no special note heads).
std::vector<std::vector<std::vector<int>>> MusicXmlPitches(const std::string& xml)
{
    std::vector<std::vector<std::vector<int>>> parts;
    for (const auto& measures : gptest::MusicXmlNotes(xml)) {
        auto& out = parts.emplace_back();
        for (const auto& notes : measures) {
            // A measure with no matching notes still gets an empty list, which keeps measure
            // indices in step with the reader's bars.
            auto& pitches = out.emplace_back();
            for (const gptest::XmlNote& n : notes)
                if (!n.grace && !n.tieStop && !n.notehead && !n.unpitched && n.voice == "1") pitches.push_back(n.pitch);
            // Sorted here and on the reader's side, so the comparison ignores the order of notes
            // but still counts duplicates.
            std::sort(pitches.begin(), pitches.end());
        }
    }
    return parts;
}

class GpMuseScorePitches : public GpCorpus {};

// Bars where MuseScore's reading differs by design: it adds the sounding note
// of an artificial, tapped or pinch harmonic, and draws ghost notes with a
// cross head (the reader has no ghost flag to leave them out by).
bool MuseScoreDiffers(const std::string& file, std::size_t track, std::size_t bar)
{
    // Tracks and bars are counted from 1 here, as in the failure messages; the caller adds 1 to
    // its own indices.
    static const std::set<std::tuple<std::string, std::size_t, std::size_t>> bars = {
        {"guitarpro4/effects.gp4", 1, 4},    {"guitarpro4/harmonics.gp4", 1, 1},     {"guitarpro5/effects.gp5", 1, 4},
        {"guitarpro5/harmonics.gp5", 1, 1},  {"guitarpro5/accentuations.gp5", 1, 1}, {"guitarpro5/effects.gp5", 1, 3},
        {"guitarpro5/nightwish.gp5", 6, 59}, {"guitarpro5/nightwish.gp5", 6, 67},
    };
    return bars.count({file, track, bar}) != 0;
}

TEST_P(GpMuseScorePitches, AgreeNoteForNote)
{
    if (std::system("command -v mscore3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "mscore3 is not installed";
    fs::path dir = fs::path(CORVIN_BUILD_DIR) / "gp-musescore-pitches" / TestName({GetParam(), 0});
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path in = CorpusFile(GetParam());
    ASSERT_TRUE(Convert(in, dir / "out.musicxml"));
    auto parts = MusicXmlPitches(Slurp(dir / "out.musicxml"));

    gp_import r;
    ASSERT_TRUE(r.import(in.string())) << r.message();
    ASSERT_EQ(parts.size(), r.song.tracks.size());
    for (std::size_t i = 0; i < r.song.tracks.size(); ++i) {
        const gp_track& t = r.song.tracks[i];
        if (t.channel == 10) continue; // drum keys, not pitches
        ASSERT_EQ(parts[i].size(), t.bars.size());
        for (std::size_t m = 0; m < t.bars.size(); ++m) {
            if (MuseScoreDiffers(GetParam(), i + 1, m + 1)) continue;
            std::vector<int> pitches;
            const gp_bar& bar = t.bars[m];
            // Tied and dead notes are left out to match the tie continuations and special note
            // heads dropped from the XML. The tuning list runs opposite to the string numbers:
            // with six strings, string 0 uses tuning[5]. An open pitch of 40 and fret 3 give 43.
            for (int b = 0; b < bar.beat_count; ++b)
                for (const gp_note& n : t.beats[bar.first_beat + b].notes)
                    if (!(n.flags & (kNoteTied | kNoteDead)))
                        pitches.push_back(t.tuning[t.strings - 1 - n.string] + n.fret);
            std::sort(pitches.begin(), pitches.end());
            EXPECT_EQ(pitches, parts[i][m]) << "track " << i + 1 << " bar " << m + 1;
        }
    }
}

// GoogleTest needs unique names within a suite, so two corpus files must differ in more than
// punctuation once TestName has replaced it.
INSTANTIATE_TEST_SUITE_P(Files, GpMuseScorePitches, ::testing::ValuesIn(CorpusFiles()), TestName);
INSTANTIATE_TEST_SUITE_P(Files, GpCorpus, ::testing::ValuesIn(CorpusFiles()), TestName);
INSTANTIATE_TEST_SUITE_P(Files, GpMuseScore, ::testing::ValuesIn(CorpusFiles()), TestName);

// Contents that the files' names promise.
const gp_track* FirstTrack(gp_import& r, const std::string& name)
{
    // Null means a missing file or a song without tracks. The result points into r.song, so the
    // reader must outlive it and must not import again while it is in use.
    if (!fs::exists(CorpusFile(name))) return nullptr;
    // An EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns one.
    EXPECT_TRUE(r.import(CorpusFile(name).string())) << name << ": " << r.message();
    return r.song.tracks.empty() ? nullptr : &r.song.tracks[0];
}

// A macro because GTEST_SKIP returns from the function it stands in, which has to be the test
// body. It expands to several statements and declares var in the caller's scope, so it cannot be
// the unbraced body of an if or a loop.
#define CORPUS_TRACK(var, reader, name)                                                                                \
    const gp_track* var = FirstTrack(reader, name);                                                                    \
    if (!var) GTEST_SKIP() << "corpus file " << name << " not found under " CORVIN_CORPUS_DIR

TEST(GpCorpusContents, ScoreInformation)
{
    for (const char* name : {"guitarpro3/score-info.gp3", "guitarpro4/score-info.gp4"}) {
        gp_import r;
        CORPUS_TRACK(t, r, name);
        // The whole map is compared, so an extra or missing key fails as well as a wrong text.
        const std::map<std::string, std::string> expected = {{"TITLE", "Title"},     {"SUBTITLE", "Subtitle"},
                                                             {"ARTIST", "Artist"},   {"ALBUM", "Album"},
                                                             {"COMPOSER", "Music"},  {"COPYRIGHT", "Copyright"},
                                                             {"TRANSCRIBER", "Tab"}, {"INSTRUCTIONS", "Instructions"}};
        EXPECT_EQ(r.song.info, expected) << name;
    }
}

TEST(GpCorpusContents, DeadNotes)
{
    gp_import r;
    CORPUS_TRACK(t, r, "guitarpro5/dead.gp5");
    ASSERT_EQ(t->bars[0].beat_count, 4);
    // The beats step across strings and frets together: string 5 fret 1, string 4 fret 2, string 3
    // fret 3, string 2 fret 4. Comparing flags for equality also rules out other flags.
    for (int i = 0; i < 4; ++i) {
        const gp_beat& beat = t->beats[i];
        ASSERT_EQ(beat.notes.size(), 1u);
        EXPECT_EQ(beat.notes[0].string, 5 - i);
        EXPECT_EQ(beat.notes[0].fret, i + 1);
        EXPECT_EQ(beat.notes[0].flags, kNoteDead);
    }
    // Beat 4 directly follows the first voice's four beats, so it is the first beat of the same
    // bar's second voice.
    EXPECT_EQ(t->beats[4].voice, 1);
    EXPECT_EQ(t->beats[4].status, gp_status::empty);
}

TEST(GpCorpusContents, KeySignaturesRunThroughAllKeys)
{
    gp_import r;
    CORPUS_TRACK(t, r, "guitarpro5/key-signatures.gp5");
    std::vector<int> keys;
    for (const gp_bar& b : t->bars) keys.push_back(b.key);
    std::vector<int> expected;
    // A round holds 16 bars, 0 down to -7 and then 0 up to 7. Two rounds and the closing 0 make 33
    // bars.
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k >= -7; --k) expected.push_back(k);
        for (int k = 0; k <= 7; ++k) expected.push_back(k);
    }
    expected.push_back(0);
    EXPECT_EQ(keys, expected);
}

TEST(GpCorpusContents, TimeSignatures)
{
    gp_import r;
    CORPUS_TRACK(t, r, "guitarpro3/time-signatures.gp3");
    std::vector<std::pair<int, int>> times;
    for (const gp_bar& b : t->bars) times.emplace_back(b.time_numerator, b.time_denominator);
    // time_numerator and time_denominator hold the signature in force, carried on from earlier
    // bars, while numerator holds what the bar itself states. The last bar is thus 20/32 with a
    // numerator of 0.
    EXPECT_EQ(times, (std::vector<std::pair<int, int>>{{4, 4}, {3, 4}, {2, 4}, {1, 4}, {20, 32}, {20, 32}}));
    EXPECT_EQ(t->bars[5].numerator, 0) << "a bar that keeps the signature gives none";
}

TEST(GpCorpusContents, RepeatsAndEndings)
{
    {
        gp_import r;
        CORPUS_TRACK(t, r, "guitarpro5/repeat-close.gp5");
        EXPECT_TRUE(t->bars[1].flags & kBarRepeatEnd);
        EXPECT_EQ(t->bars[1].repeat_count, 2);
    }
    {
        gp_import r;
        CORPUS_TRACK(t, r, "guitarpro5/alternate-endings-section-error.gp5");
        EXPECT_EQ(t->bars[1].marker, "Outro");
        EXPECT_EQ(t->bars[1].alternative, 3);
        EXPECT_EQ(t->bars[1].time_numerator, 3);
    }
}

TEST(GpCorpusContents, TupletsAndChordNames)
{
    for (const char* name : {"guitarpro4/tuplets.gp4", "guitarpro5/tuplets.gp5"}) {
        gp_import r;
        CORPUS_TRACK(t, r, name);
        // Rests and second-voice beats are passed over, so the first three codes belong to the
        // first three beats with notes.
        std::vector<int> codes;
        for (const gp_beat& b : t->beats)
            if (b.voice == 0 && !b.notes.empty()) codes.push_back(b.tuplet);
        // This must stop the test on a short list, since the next check reads three elements from
        // its start.
        ASSERT_GE(codes.size(), 8u) << name;
        EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + 3), std::vector<int>(3, 1)) << name;
        EXPECT_NE(std::find(codes.begin(), codes.end(), 2), codes.end()) << name;
    }
    gp_import r;
    CORPUS_TRACK(t, r, "guitarpro5/chords.gp5");
    std::vector<std::string> names;
    for (const gp_beat& b : t->beats)
        if (!b.chord_name.empty()) names.push_back(b.chord_name);
    EXPECT_EQ(names, (std::vector<std::string>{"C", "Cm", "C", "Cm", "D", "Dm", "D", "Dm"}));
    // Their diagrams: the fret of each string from the first, -1 where it is not played.
    std::vector<std::vector<int>> frets;
    // The same condition as for the names, in the same order, so frets[i] is the diagram of
    // names[i]: 0 and 2 are two different shapes of C, and 7 is the last Dm.
    for (const gp_beat& b : t->beats)
        if (!b.chord_name.empty()) frets.push_back(std::vector<int>(b.chord_frets.begin(), b.chord_frets.begin() + 6));
    ASSERT_EQ(frets.size(), 8u);
    EXPECT_EQ(frets[0], (std::vector<int>{0, 1, 0, 2, 3, -1}));
    EXPECT_EQ(frets[2], (std::vector<int>{3, 5, 5, 5, 3, -1}));
    EXPECT_EQ(frets[7], (std::vector<int>{5, 6, 7, 7, 5, -1}));
}

} // namespace
