// The import of every Guitar Pro file of the shared corpus into a section,
// against the reader's records and against MuseScore 3's reading.
#include "interchange/guitarpro/GuitarProDoc.h"

#include "GpCorpusFiles.h"
#include "MuseScoreXml.h"
#include "document/doc/PellarkDoc.h"
#include "framework/core/Prompt.h"
#include "model/score/Score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

using namespace corvin::gp;
namespace fs = std::filesystem;
using gptest::CorpusFiles;
using gptest::QuietPrompt;
using gptest::TestName;

namespace {

bool HasNotes(const gp_track& t)
{
    return std::any_of(t.beats.begin(), t.beats.end(), [](const gp_beat& b) { return !b.notes.empty(); });
}

// The chords of one part over all systems, in order.
std::vector<const nChord*> PartChords(const CSystemArray& section, int part)
{
    std::vector<const nChord*> out;
    for (const CStaveArray* system : section)
        if (system && part < system->GetSize())
            for (const nChordArray* v : system->GetAt(part)->m_voices.voices)
                for (const nChord* c : *v)
                    if (c) out.push_back(c);
    return out;
}

// Bars of the section as its bar numbering counts them.
int CountBars(CSystemArray& section)
{
    section.NumberBars(0);
    const CStaveArray* last = section.GetSystem(section.GetSize() - 1);
    return last->m_bars.m_nextNumber - section.m_barNumberOffset;
}

// Bars that hold more than their metre: Guitar Pro and MuseScore keep them
// whole, the import cuts them at the metre's length, as the section's timing
// would. The bars this adds to a track.
int TimingSplitBars(const gp_track& t)
{
    int extra = 0;
    for (const gp_bar& bar : t.bars) {
        const int length = nChordArray::BarLength(bar.time_numerator, bar.time_denominator);
        nChord c;
        int ticks = 0;
        for (int b = 0; b < bar.voice_beat_count[0] && length > 0; ++b) {
            // A new bar begins at a beat that starts at the metre's length or later.
            if (ticks >= length) {
                ++extra;
                ticks %= length;
            }
            const gp_beat& beat = t.beats[static_cast<std::size_t>(bar.voice_first_beat[0] + b)];
            c.rhythm = static_cast<WORD>(beat.duration | (beat.tuplet << 4) | ((beat.flags & kBeatDotted) ? 8 : 0));
            ticks += c.DurationTicks();
        }
    }
    return extra;
}

// Where each beat with notes of the track's first voice starts: its bar and
// its ticks into the bar, as the file's bar map gives them. A bar that holds
// more than its metre goes on in a bar of its own at the metre's length, as
// the section's timing cuts it.
std::set<std::pair<int, int>> FileOnsets(const gp_track& t)
{
    std::set<std::pair<int, int>> out;
    int bar = 0;
    for (const gp_bar& b : t.bars) {
        const int length = nChordArray::BarLength(b.time_numerator, b.time_denominator);
        int ticks = 0;
        for (int k = 0; k < b.voice_beat_count[0]; ++k) {
            if (length > 0 && ticks >= length) {
                ++bar;
                ticks %= length;
            }
            const gp_beat& beat = t.beats[static_cast<std::size_t>(b.voice_first_beat[0] + k)];
            if (!beat.notes.empty()) out.insert({bar, ticks});
            nChord c;
            c.rhythm = static_cast<WORD>(beat.duration | (beat.tuplet << 4) | ((beat.flags & kBeatDotted) ? 8 : 0));
            ticks += c.DurationTicks();
        }
        ++bar;
    }
    return out;
}

// The same of the section's first part: the bar each chord with notes is in
// and its ticks into that bar. A bar line where a system begins counts like
// any other; two in a row end one bar.
std::set<std::pair<int, int>> SectionOnsets(const CSystemArray& s)
{
    std::set<std::pair<int, int>> out;
    int bar = 0, ticks = 0;
    bool inBar = false;
    for (const CStaveArray* system : s)
        for (const nChord* c : system->GetAt(0)->m_voice1) {
            if (!c) continue;
            if (c->IsBarLine()) {
                if (inBar) ++bar;
                inBar = false;
                ticks = 0;
                continue;
            }
            if (!c->IsOrdinary()) continue;
            inBar = true;
            if (!c->notes.IsEmpty()) out.insert({bar, ticks});
            ticks += c->DurationTicks();
        }
    return out;
}

class GpDocCorpus : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        if (GetParam().empty()) GTEST_SKIP() << "Guitar Pro corpus not found under " << CORVIN_CORPUS_DIR;
        path = (fs::path(CORVIN_CORPUS_DIR) / GetParam()).string();
        ASSERT_TRUE(reader.import(path)) << reader.message();
        doc.DeleteContents();
        doc.m_sections.Add(new CSystemArray);
        doc.m_sections.m_current = 0;
        result = ImportGuitarProFile(doc, [&](const char*, const char*, std::string& p) {
            p = path;
            return true;
        });
    }
    std::string path;
    gp_import reader;
    QuietPrompt prompt;
    CPellarkDoc doc;
    int result = 0;
};

TEST_P(GpDocCorpus, TracksBecomeInstrumentsWithTheirTuningsBarsAndNotes)
{
    std::vector<const gp_track*> played;
    for (const gp_track& t : reader.song.tracks)
        if (HasNotes(t)) played.push_back(&t);
    // A song of rests comes in whole: every track, as its bars of rests.
    const bool rests = played.empty();
    if (rests)
        for (const gp_track& t : reader.song.tracks) played.push_back(&t);
    ASSERT_EQ(result, 1) << (prompt.messages.empty() ? "" : prompt.messages.back());
    EXPECT_TRUE(prompt.messages.empty());
    ASSERT_EQ(doc.m_sections.GetSize(), 2);
    const CSystemArray& section = *doc.GetCurrentSection();
    ASSERT_EQ(section.m_definitions.GetSize(), static_cast<int>(played.size()));
    for (int d = 0; d < section.m_definitions.GetSize(); ++d) {
        const gp_track& t = *played[static_cast<std::size_t>(d)];
        const CInstrumentDlg& def = *section.m_definitions.GetAt(d);
        SCOPED_TRACE("track " + t.name);
        EXPECT_EQ(def.GetName(), CString::FromCp1252(t.name));
        ASSERT_EQ(def.m_tab.GetCourseCount(), t.strings);
        EXPECT_EQ(def.m_tab.GetLineCourses(), t.channel == 10 ? 3 : t.strings);
        if (t.channel != 10)
            for (int c = 0; c < t.strings; ++c)
                EXPECT_EQ(def.m_tab.GetTuning().GetOpenMidi(c), t.tuning[static_cast<std::size_t>(t.strings - 1 - c)]);

        // Every note on the course and at the pitch of its string and fret.
        std::multiset<std::pair<int, int>> expected, got;
        for (const gp_beat& b : t.beats)
            for (const gp_note& n : b.notes)
                expected.insert(
                    {n.string,
                     std::clamp(t.tuning[static_cast<std::size_t>(t.strings - 1 - n.string)] + n.fret, 1, 127)});
        for (const nChord* c : PartChords(section, d))
            if (c->IsOrdinary())
                for (const nNotes* n : c->notes) got.insert({n->course, n->pitch});
        EXPECT_EQ(got, expected);
    }
    // Each bar of the file is a bar of the section, and every note starts where
    // the file's bar map puts it: a short or overfull bar moves nothing after it.
    EXPECT_EQ(CountBars(*doc.GetCurrentSection()), reader.bar_count + TimingSplitBars(*played[0]));
    const std::set<std::pair<int, int>> file = FileOnsets(*played[0]), ours = SectionOnsets(section);
    // Tuplets' ticks are rounded chord by chord: a few ticks either way.
    std::vector<std::pair<int, int>> missing;
    for (const auto& [bar, tick] : file) {
        auto near = ours.lower_bound({bar, tick - 4});
        if (near == ours.end() || near->first != bar || near->second > tick + 4) missing.push_back({bar, tick});
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " of " << file.size() << " onsets moved, the first in bar "
                                 << missing.front().first + 1 << " at tick " << missing.front().second;
}

// Notes MuseScore counts beyond the import's, per file and track. Grace
// notes (which the import leaves out) and the continuations of ties (which
// MuseScore also makes where it splits a note at a bar line) are left out on
// both sides. What remains: MuseScore adds the sounding note of artificial
// and tapped harmonics; and a tied note that finds no note before it on its
// course stays a plain note in the import, while MuseScore ties it.
int MuseScoreExtraNotes(const std::string& file, std::size_t track)
{
    static const std::map<std::pair<std::string, std::size_t>, int> extra = {
        {{"guitarpro4/effects.gp4", 1}, 1},
        {{"guitarpro5/effects.gp5", 1}, 1},
        {{"guitarpro4/harmonics.gp4", 1}, 1},
        {{"guitarpro5/harmonics.gp5", 1}, 1},
    };
    auto it = extra.find({file, track});
    return it == extra.end() ? 0 : it->second;
}

class GpDocMuseScore : public GpDocCorpus {};

TEST_P(GpDocMuseScore, BarsNotesAndPitchesAgree)
{
    if (!gptest::HaveMuseScore()) GTEST_SKIP() << "mscore3 is not installed";
    // A file that did not import (GpDocCorpus says why): nothing to compare.
    if (result != 1) return;
    fs::path dir = fs::path(CORVIN_BUILD_DIR) / "gp-doc-musescore" / TestName({GetParam(), 0});
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_TRUE(gptest::MuseScoreConvert(path, dir / "out.musicxml"));
    const auto parts = gptest::MusicXmlNotes(gptest::Slurp(dir / "out.musicxml"));
    ASSERT_EQ(parts.size(), reader.song.tracks.size());

    CSystemArray& section = *doc.GetCurrentSection();
    int d = 0;
    bool first = true;
    for (std::size_t i = 0; i < reader.song.tracks.size(); ++i) {
        const gp_track& t = reader.song.tracks[i];
        if (!HasNotes(t)) continue;
        SCOPED_TRACE("track " + std::to_string(i + 1));
        // The section numbers its bars by its first instrument.
        if (first) EXPECT_EQ(CountBars(section), static_cast<int>(parts[i].size()) + TimingSplitBars(t));
        first = false;
        std::multiset<int> theirs, ours;
        for (const auto& measure : parts[i])
            for (const gptest::XmlNote& n : measure)
                if (!n.grace && !n.tieStop) theirs.insert(n.unpitched ? -1 : n.pitch);
        int tiedOurs = 0, tiedFile = 0;
        for (const nChord* c : PartChords(section, d))
            if (c->IsOrdinary())
                for (const nNotes* n : c->notes) {
                    if (n->links != 0x800)
                        ours.insert(n->pitch);
                    else
                        ++tiedOurs;
                }
        for (const gp_beat& b : t.beats)
            for (const gp_note& n : b.notes) tiedFile += (n.flags & kNoteTied) != 0;
        const int plainTies = tiedFile - tiedOurs;
        ++d;
        if (t.channel == 10) {
            // Drum keys: MuseScore writes its own drum set's pitches, so only the count is compared.
            EXPECT_EQ(ours.size(), theirs.size());
            continue;
        }
        EXPECT_EQ(static_cast<int>(theirs.size()) - static_cast<int>(ours.size()),
                  MuseScoreExtraNotes(GetParam(), i + 1) - plainTies);
        if (MuseScoreExtraNotes(GetParam(), i + 1) == 0 && plainTies == 0) EXPECT_EQ(ours, theirs);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, GpDocCorpus, ::testing::ValuesIn(CorpusFiles()), TestName);
INSTANTIATE_TEST_SUITE_P(Files, GpDocMuseScore, ::testing::ValuesIn(CorpusFiles()), TestName);

} // namespace
