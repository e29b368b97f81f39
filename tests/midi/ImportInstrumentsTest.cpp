// A MIDI file imported into a section: an instrument for each track, its
// notes on courses and frets that sound them, the section in systems.
#include "document/doc/PellarkDoc.h"
#include "framework/core/Prompt.h"
#include "midi/import/MidiImport.h"
#include "midi/section/ImportSection.h"
#include "model/score/Score.h"

#include "support/DefaultInstrument.h"

#include "support/OwnTempFolder.h"
#include "support/TempCacheFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

CORVIN_INSTALL_DEFAULT_INSTRUMENT();

using Bytes = std::vector<BYTE>;

// Writes a MIDI variable-length number: seven bits to a byte, highest first, with the top bit set
// on all but the last. For 288 the loop stores 0x20 and then 0x02, and writing them backwards
// gives 0x82 0x20. Zero still gives one byte, as the loop runs before it tests.
void VarLen(Bytes& b, DWORD v)
{
    // Five groups of seven bits make 35, enough for any 32-bit value.
    BYTE tmp[5];
    int n = 0;
    do {
        tmp[n++] = static_cast<BYTE>(v & 0x7F);
        v >>= 7;
    } while (v);
    while (n--) b.push_back(static_cast<BYTE>(tmp[n] | (n ? 0x80 : 0)));
}

// A chunk is a four-letter id, the length of the body in four bytes, highest first, and the body.
// The id must have at least four characters, as exactly four are read.
Bytes Chunk(const char* id, const Bytes& body)
{
    Bytes b(id, id + 4);
    const DWORD n = static_cast<DWORD>(body.size());
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<BYTE>(n >> s));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// One track: its name, program and notes (start and length in quarters of
// 96 ticks, a key each), on channel c.
struct Track {
    std::string name;
    int program;
    int channel;
    std::vector<std::tuple<int, int, int>> notes; // start tick, length, key
};

// The conductor track also carries tempo, metre and key. These are put at tick 0, before the first
// note.
Bytes TrackChunk(const Track& t, bool conductor)
{
    // The length of the name is a single byte here, so a name must stay under 128 characters.
    Bytes b = {0, 0xFF, 0x03, static_cast<BYTE>(t.name.size())};
    b.insert(b.end(), t.name.begin(), t.name.end());
    if (conductor) {
        const Bytes meta = {0, 0xFF, 0x51, 3, 0x09, 0x27, 0xC0,    // 600000 us: 100 a minute
                            0, 0xFF, 0x58, 4, 3,    2,    24,   8, // 3/4
                            0, 0xFF, 0x59, 2, 1,    0};            // G major
        b.insert(b.end(), meta.begin(), meta.end());
    }
    b.push_back(0);
    b.push_back(static_cast<BYTE>(0xC0 | t.channel));
    b.push_back(static_cast<BYTE>(t.program));
    // The second field puts a note's end before another note's start at the same tick. Where a key
    // is repeated at once, the other order would let the old note's end cut off the new note.
    std::vector<std::tuple<int, int, int, int>> events; // tick, off first, key, on
    for (auto [start, length, key] : t.notes) {
        events.emplace_back(start, 1, key, 1);
        events.emplace_back(start + length, 0, key, 0);
    }
    std::sort(events.begin(), events.end());
    int now = 0;
    for (auto [tick, order, key, on] : events) {
        (void)order;
        // MIDI stores the time since the event before, not the time from the start, so the events
        // must be sorted by now.
        VarLen(b, static_cast<DWORD>(tick - now));
        now = tick;
        b.push_back(static_cast<BYTE>((on ? 0x90 : 0x80) | t.channel));
        b.push_back(static_cast<BYTE>(key));
        b.push_back(on ? 80 : 0);
    }
    const Bytes end = {0, 0xFF, 0x2F, 0};
    b.insert(b.end(), end.begin(), end.end());
    return Chunk("MTrk", b);
}

Bytes MidiFile(const std::vector<Track>& tracks)
{
    // The header says format 1, tracks that play together, then the number of tracks and 96 ticks
    // to a quarter. The count is written in one byte.
    Bytes b = Chunk("MThd", {0, 1, 0, static_cast<BYTE>(tracks.size()), 0, 96});
    for (size_t i = 0; i < tracks.size(); ++i) {
        const Bytes t = TrackChunk(tracks[i], i == 0);
        b.insert(b.end(), t.begin(), t.end());
    }
    return b;
}

// Sixteen bars of 3/4: a lute line of quarters, a bass of dotted halves.
std::vector<Track> LuteAndBass()
{
    Track lute{"Lute line", 24, 0, {}};
    Track bass{"Bass line", 32, 1, {}};
    const int melody[] = {67, 69, 71, 72, 74, 72, 71, 69, 67, 66, 64, 62};
    const int basses[] = {43, 40, 48, 38, 36, 47, 45, 50};
    // A bar is 3 * 96 = 288 ticks. The 48 quarters go through the twelve melody notes four times
    // and the sixteen bars through the eight basses twice. No note crosses a bar line, so none is
    // split into tied parts.
    for (int bar = 0; bar < 16; ++bar) {
        for (int q = 0; q < 3; ++q) lute.notes.emplace_back((bar * 3 + q) * 96, 96, melody[(bar * 3 + q) % 12]);
        bass.notes.emplace_back(bar * 288, 288, basses[bar % 8]);
    }
    return {lute, bass};
}

// Reads the file, takes the row state the importer suggests for every track and builds the
// section. The result is null when the section can't be built, and error then says why. Failures
// of the two earlier steps are reported but don't stop the run, as ASSERT can't be used in a
// function that returns a value.
std::unique_ptr<CSystemArray> Import(const Bytes& file, CString& error)
{
    MidiImport im;
    EXPECT_TRUE(im.Read(file)) << im.Error().ToUtf8();
    std::vector<int> rows;
    for (int i = 0; i < im.TrackCount(); ++i) rows.push_back(im.InitialRowState(i));
    MidiImport::Result r;
    EXPECT_TRUE(im.ImportTracks(rows, r)) << im.Error().ToUtf8();
    return BuildImportedSection(r, im.Division(), 0, error);
}

// Every note of part p in every system, checked to sound on its course.
std::multiset<int> PlacedPitches(const CSystemArray& s, int p)
{
    // A multiset, so a pitch lost or doubled shows as well as a wrong one. The first voice alone
    // is read and a tied note would count once for each part, so this suits tracks whose notes
    // neither overlap unevenly nor cross a bar line.
    std::multiset<int> out;
    const CInstrumentDlg& d = *s.GetDefinition(p);
    for (const CStaveArray* system : s)
        for (const nChord* c : system->GetAt(p)->m_voice1) {
            if (!c || !c->IsOrdinary()) continue;
            for (const nNotes* n : c->notes) {
                out.insert(n->pitch);
                EXPECT_LT(n->course, d.m_tab.GetCourseCount()) << "pitch " << int(n->pitch);
                // EXPECT doesn't end the function, so a course out of range is passed over here
                // before the tuning is asked for it.
                if (n->course >= d.m_tab.GetCourseCount()) continue;
                // The fret follows from the pitch: 67 on a course tuned to 60 is fret 7. A
                // negative fret would mean the course is tuned above the note and can't sound it.
                const int fret = n->pitch - d.m_tab.GetTuning().GetOpenMidi(n->course);
                EXPECT_GE(fret, 0) << "pitch " << int(n->pitch) << " on course " << int(n->course);
                EXPECT_LT(fret, 51);
            }
        }
    return out;
}

std::multiset<int> TrackPitches(const Track& t)
{
    std::multiset<int> out;
    // The pitches as they went into the file, for comparison with PlacedPitches.
    for (auto [start, length, key] : t.notes) out.insert(key);
    return out;
}

TEST(ImportInstruments, TwoTracksBecomeTwoNamedInstrumentsInSystems)
{
    const auto tracks = LuteAndBass();
    CString error;
    auto s = Import(MidiFile(tracks), error);
    ASSERT_TRUE(s) << error.ToUtf8();
    ASSERT_EQ(s->m_definitions.GetSize(), 2);
    EXPECT_EQ(s->GetDefinition(0)->GetName(), "Lute line");
    EXPECT_EQ(s->GetDefinition(1)->GetName(), "Bass line");
    EXPECT_EQ(s->GetDefinition(0)->m_midi.m_program, 24);
    EXPECT_EQ(s->GetDefinition(1)->m_midi.m_program, 32);
    // 600000 microseconds to a quarter is 60000000 / 600000 = 100 a minute.
    EXPECT_EQ(s->TempoBpm(), 100);
    EXPECT_EQ(s->m_metreNumerator, 3);
    EXPECT_EQ(s->m_metreDenominator, 4);
    EXPECT_EQ(s->m_key.GetCount(), 1);
    for (int p = 0; p < 2; ++p) EXPECT_EQ(PlacedPitches(*s, p), TrackPitches(tracks[static_cast<size_t>(p)])) << p;
    // The bass reaches below the default lute's lowest course.
    EXPECT_LE(s->GetDefinition(1)->m_tab.GetLowestOpenPitch() + 23, 36);
    // Counts the systems that have at least one chord in the first part. More than one shows that
    // the sixteen bars were broken into lines and not left in a single system.
    int systemsWithMusic = 0;
    for (const CStaveArray* system : *s) {
        int chords = 0;
        for (const nChord* c : system->GetAt(0)->m_voice1) chords += c && c->IsOrdinary();
        systemsWithMusic += chords > 0;
    }
    EXPECT_GT(systemsWithMusic, 1);
}

TEST(ImportInstruments, ChordsAndRangesNoInstrumentOfTheListPlays)
{
    // Twelve notes at once (a chromatic cluster: C and C sharp share a staff
    // step), and a line below every course of the built-in instruments.
    Track cluster{"Cluster", 0, 0, {}};
    // The keys are 60 to 71, all starting at tick 0, so the twelve notes must find twelve
    // different courses.
    for (int k = 60; k < 72; ++k) cluster.notes.emplace_back(0, 192, k);
    Track deep{"Deep", 43, 1, {}};
    for (int i = 0; i < 6; ++i) deep.notes.emplace_back(i * 96, 96, 24 + i);
    // Each track is imported as a file of its own, so it is also the conductor and is read in 3/4.
    for (const Track& t : {cluster, deep}) {
        CString error;
        auto s = Import(MidiFile({t}), error);
        ASSERT_TRUE(s) << t.name << ": " << error.ToUtf8();
        EXPECT_EQ(s->GetDefinition(0)->GetName(), CString::FromUtf8(t.name));
        EXPECT_EQ(PlacedPitches(*s, 0), TrackPitches(t)) << t.name;
    }
}

TEST(ImportInstruments, AChordNoInstrumentHoldsIsRefusedAndTheDocumentKept)
{
    // Seventeen notes at once: more than the sixteen courses of any instrument.
    Track wide{"Wide", 0, 0, {}};
    for (int k = 40; k < 57; ++k) wide.notes.emplace_back(0, 96, k);
    CString error;
    // The refusal is a null section, with an error that names the track.
    EXPECT_EQ(Import(MidiFile({wide}), error), nullptr);
    EXPECT_NE(error.ToUtf8().find("Wide"), std::string::npos) << error.ToUtf8();

    // Installed before the document's import below, so the message box that reports the refusal is
    // caught here.
    struct Shown : IPrompt {
        Shown() { SetPrompt(this); }
        ~Shown() override { SetPrompt(nullptr); }
        int MessageBox(const CString& text, const CString&, int) override
        {
            texts.push_back(text.ToUtf8());
            return kAnswerOk;
        }
        std::vector<std::string> texts;
    } shown;
    CPellarkDoc doc;
    // Added directly to the array, which leaves the document unmodified. The checks below rely on
    // that: a modified flag could come from the import alone.
    doc.m_sections.Add(new CSystemArray);
    const int sections = doc.m_sections.GetSize();
    MidiImport im;
    ASSERT_TRUE(im.Read(MidiFile({wide})));
    // Takes one row state for each track, so one here.
    EXPECT_FALSE(doc.ImportMidiSection(im, {2}, 0));
    EXPECT_EQ(doc.m_sections.GetSize(), sections);
    EXPECT_FALSE(doc.IsModified());
    // The user sees one message, with the same text the direct import gave.
    EXPECT_EQ(shown.texts, (std::vector<std::string>{error.ToUtf8()}));
}

// Raw events of one track: (tick in quarters of 96, bytes), ended for it.
using RawEvents = std::vector<std::pair<int, Bytes>>;

// Takes its events by value because it sorts them. The sort is by tick alone and stable, so events
// at one tick stay in the order they were added, which a test can rely on to put a metre before
// the notes.
Bytes RawTrack(RawEvents events)
{
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Bytes b;
    int now = 0;
    for (const auto& [tick, bytes] : events) {
        // The events hold no times of their own; the time since the event before is written here.
        VarLen(b, static_cast<DWORD>(tick - now));
        now = tick;
        b.insert(b.end(), bytes.begin(), bytes.end());
    }
    const Bytes end = {0, 0xFF, 0x2F, 0};
    b.insert(b.end(), end.begin(), end.end());
    return Chunk("MTrk", b);
}

// Like MidiFile, but nothing is added to the first track, so a test has to supply any metre, key
// or tempo itself.
Bytes RawFile(const std::vector<RawEvents>& tracks)
{
    Bytes b = Chunk("MThd", {0, 1, 0, static_cast<BYTE>(tracks.size()), 0, 96});
    for (const RawEvents& t : tracks) {
        const Bytes chunk = RawTrack(t);
        b.insert(b.end(), chunk.begin(), chunk.end());
    }
    return b;
}

// Add notes in order of their start. With the stable sort a key repeated at once is then released
// before it is struck again: for key 70 at 0 and at 96, the end at 96 comes from the first call
// and the start at 96 from the second.
void AddNote(RawEvents& e, int start, int length, int key)
{
    e.push_back({start + length, {0x80, static_cast<BYTE>(key), 0}});
    e.push_back({start, {0x90, static_cast<BYTE>(key), 80}});
}

// MIDI gives the denominator as a power of two, so Metre(3, 2) is 3/4 and Metre(4, 2) is 4/4.
Bytes Metre(int numerator, int denominatorPower)
{
    return {0xFF, 0x58, 4, BYTE(numerator), BYTE(denominatorPower), 24, 8};
}

// The length is one byte, so the text must be shorter than 128 bytes. Type 0x03 is a track's name
// and 0x06 a marker.
Bytes MetaText(BYTE type, const std::string& text)
{
    Bytes b = {0xFF, type, static_cast<BYTE>(text.size())};
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

// Part p's first voice over every system: "|" a bar line ("|K257" one that
// changes the key, with its value 3), "M3/4" a metre, a chord's ticks ("~" when tied on), a
// rest's ticks with "r".
std::string VoiceText(const CSystemArray& s, int p, int voice = 0)
{
    // The ticks printed are the score's, with 192 to a quarter where the files have 96, so a half
    // of 192 in a file reads 384 here. Whether a chord is marked as tied on is read from its first
    // note.
    std::ostringstream out;
    for (const CStaveArray* system : s)
        for (const nChord* c : voice ? system->GetAt(p)->m_voice2 : system->GetAt(p)->m_voice1) {
            // Continuation bars are left out, so the text doesn't depend on where the systems
            // break.
            if (!c || c->IsContinuationBar()) continue;
            if (out.tellp() > 0) out << ' ';
            // A key change can sit on the bar line itself and is then joined to it, as in "|K257".
            // A metre has an entry of its own after the line, as in "| M3/4".
            const CMetaEvent* key = c->events.FindType(MetaType::ClefChange);
            if (c->IsBarLine()) out << '|';
            if (key && !c->IsOrdinary())
                out << 'K' << key->value3;
            else if (const CMetaEvent* m = c->events.FindType(MetaType::TimeSignature); m && !c->IsOrdinary())
                out << 'M' << m->value2 << '/' << m->value3;
            else if (c->IsBarLine())
                continue;
            else if (c->IsRest())
                out << c->DurationTicks() << 'r';
            else
                out << c->DurationTicks() << (c->notes.GetAt(0)->links == 0x800 ? "~" : "");
        }
    return out.str();
}

std::unique_ptr<CSystemArray> ImportRaw(const std::vector<RawEvents>& tracks, CString& error)
{
    return Import(RawFile(tracks), error);
}

TEST(ImportInstruments, NotesAndRestsAreCutAtBarLinesAndTied)
{
    struct Case {
        const char* name;
        int numerator, power;
        std::vector<std::tuple<int, int, int>> notes; // start, length (96 a quarter), key
        const char* voice;
    };
    // In the first case the half starts at 192 and the bar ends at 288, so 96 ticks fall on either
    // side: "192~ | 192". In the third the silence from 96 to 480 is cut at 384 into 288 and 96,
    // printed as 576r and 192r. In the last nothing crosses a bar line, but 240 ticks are no
    // single note value, so they become a half tied to an eighth, 384~ and 96.
    const Case cases[] = {
        {"a quarter of a half in the next bar",
         3,
         2,
         {{0, 96, 60}, {96, 96, 62}, {192, 192, 64}},
         "M3/4 192 192 192~ | 192"},
        {"two bars and a quarter", 3, 2, {{0, 96 * 7, 60}}, "M3/4 576~ | 576~ | 192"},
        {"a rest across the bar line", 4, 2, {{0, 96, 60}, {480, 96, 62}}, "M4/4 192 576r | 192r 192"},
        {"a half and an eighth tied in the bar", 4, 2, {{0, 240, 60}, {240, 144, 62}}, "M4/4 384~ 96 288 |"},
    };
    for (const Case& c : cases) {
        // The metre goes in first, so it stays ahead of the notes at tick 0.
        RawEvents e = {{0, Metre(c.numerator, c.power)}};
        for (auto [start, length, key] : c.notes) AddNote(e, start, length, key);
        CString error;
        auto s = ImportRaw({e}, error);
        ASSERT_TRUE(s) << c.name << ": " << error.ToUtf8();
        EXPECT_EQ(VoiceText(*s, 0), c.voice) << c.name;
    }
    // A note held forty bars keeps sixteen.
    RawEvents held = {{0, Metre(4, 2)}};
    AddNote(held, 0, 384 * 40, 60);
    CString error;
    auto s = ImportRaw({held}, error);
    ASSERT_TRUE(s) << error.ToUtf8();
    std::string bars = "M4/4 ";
    // The first fifteen bars are tied on and the sixteenth is not, so the shortened note ends
    // cleanly instead of pointing to a note that isn't there.
    for (int bar = 0; bar < 16; ++bar) bars += bar < 15 ? "768~ | " : "768 |";
    EXPECT_EQ(VoiceText(*s, 0), bars);
}

// The pitches of a part's voice, chord by chord ("-" a rest).
std::string VoicePitches(const CSystemArray& s, int p, int voice)
{
    std::string out;
    for (const CStaveArray* system : s)
        for (const nChord* c : voice ? system->GetAt(p)->m_voice2 : system->GetAt(p)->m_voice1) {
            // Bar lines and metre entries are left out. Rests count as ordinary and are kept, so
            // the text lines up with the chords and rests of VoiceText.
            if (!c || !c->IsOrdinary() || c->IsContinuationBar()) continue;
            out += out.empty() ? "" : " ";
            if (c->notes.IsEmpty()) out += "-";
            // The notes of a chord are joined by "+". A tied note is named again for each of its
            // parts, as in "- 48 48".
            for (const nNotes* n : c->notes)
                out += std::to_string(n->pitch) + (n == c->notes.GetAt(c->notes.GetSize() - 1) ? "" : "+");
        }
    return out;
}

TEST(ImportInstruments, ANoteHeldUnderMovingNotesIsTheSecondVoiceTiedOverTheBarLine)
{
    struct Case {
        const char* name;
        std::vector<std::tuple<int, int, int>> notes; // start, length (96 a quarter), key
        const char* first;
        const char* second;
        const char* firstPitches;
        const char* secondPitches;
    };
    // The second case starts its bass at 288 and holds it to 480, over the bar line at 384. The
    // second voice therefore rests for three quarters, 576r, and has a quarter on either side of
    // the line, tied. In the third case the low note sounds alone for the first quarter, yet it
    // belongs wholly to the second voice because it goes on under the next note, so the first
    // voice begins with a rest.
    const Case cases[] = {
        {"a bass held a bar under four quarters",
         {{0, 384, 43}, {0, 96, 67}, {96, 96, 69}, {192, 96, 71}, {288, 96, 72}},
         "M4/4 192 192 192 192 |",
         "768 |",
         "67 69 71 72",
         "43"},
        {"a half from the last quarter of a bar, over the bar line, under quarters",
         {{0, 96, 67}, {96, 96, 69}, {192, 96, 71}, {288, 96, 72}, {288, 192, 48}, {384, 96, 74}, {480, 96, 76}},
         "M4/4 192 192 192 192 | 192 192",
         "576r 192~ | 192",
         "67 69 71 72 74 76",
         "- 48 48"},
        {"a note that sounds alone and goes on under the next",
         {{0, 192, 45}, {96, 96, 69}, {192, 192, 71}},
         "M4/4 192r 192 384 |",
         "384 |",
         "- 69 71",
         "45"},
    };
    for (const Case& c : cases) {
        RawEvents e = {{0, Metre(4, 2)}};
        for (auto [start, length, key] : c.notes) AddNote(e, start, length, key);
        CString error;
        auto s = ImportRaw({e}, error);
        ASSERT_TRUE(s) << c.name << ": " << error.ToUtf8();
        EXPECT_EQ(VoiceText(*s, 0, 0), c.first) << c.name;
        EXPECT_EQ(VoiceText(*s, 0, 1), c.second) << c.name;
        EXPECT_EQ(VoicePitches(*s, 0, 0), c.firstPitches) << c.name;
        EXPECT_EQ(VoicePitches(*s, 0, 1), c.secondPitches) << c.name;
    }
}

TEST(ImportInstruments, KeyMetreTempoAndMarkerChangesInTheMiddle)
{
    // 4/4 in G; at bar 2 F major, 120 a minute and the marker "Verse"; 3/4 at bar 3.
    RawEvents first = {{0, Metre(4, 2)},
                       {0, {0xFF, 0x59, 2, 1, 0}},
                       {384, {0xFF, 0x59, 2, 0xFF, 0}},
                       {384, {0xFF, 0x51, 3, 0x07, 0xA1, 0x20}},
                       {384, MetaText(0x06, "Verse")},
                       {768, Metre(3, 2)}};
    // The second track has no metre, key or tempo of its own. Its part must still follow the
    // changes in the first.
    RawEvents second;
    // Eleven quarters fill two bars of 4/4 and one of 3/4: 4 + 4 + 3.
    for (int q = 0; q < 11; ++q) {
        AddNote(first, q * 96, 96, 70);
        AddNote(second, q * 96, 96, 58);
    }
    CString error;
    auto s = ImportRaw({first, second}, error);
    ASSERT_TRUE(s) << error.ToUtf8();
    // The section keeps the key it starts with, one sharp. The later change to F lives on the bar
    // line and must not replace it.
    EXPECT_EQ(s->m_key.GetCount(), 1);
    EXPECT_FALSE(s->m_key.IsFlats());
    const std::string bars = "M4/4 192 192 192 192 |K257 192 192 192 192 | M3/4 192 192 192 |";
    for (int p = 0; p < 2; ++p) EXPECT_EQ(VoiceText(*s, p), bars) << p;
    // The first chord of bar 2 carries the tempo and the marker in the first part only.
    auto chordOfBar2 = [&](int p) -> const nChord* {
        // Counts the bar lines passed, so 1 means the second bar. Continuation bars are not
        // counted, or a system break would look like a new bar.
        int bar = 0;
        for (const CStaveArray* system : *s)
            for (const nChord* c : system->GetAt(p)->m_voice1) {
                if (c && c->IsBarLine() && !c->IsContinuationBar()) ++bar;
                if (bar == 1 && c && c->IsOrdinary() && !c->IsContinuationBar()) return c;
            }
        return nullptr;
    };
    const nChord* lead = chordOfBar2(0);
    ASSERT_TRUE(lead);
    ASSERT_TRUE(lead->events.FindType(MetaType::Caption));
    EXPECT_EQ(lead->events.FindType(MetaType::Caption)->text, "Verse");
    ASSERT_TRUE(lead->events.FindType(MetaType::Tempo));
    EXPECT_EQ(lead->events.FindType(MetaType::Tempo)->value1, 120);
    // Bb after the change is spelt in F: on the B step.
    EXPECT_EQ(lead->notes.GetAt(0)->staffPitch, CKey(1, true).PitchToStep(70));
    const nChord* bass = chordOfBar2(1);
    ASSERT_TRUE(bass);
    // Tempo and marker hold for the whole section, so a second copy in the lower part would show
    // them twice.
    EXPECT_FALSE(bass->events.FindType(MetaType::Caption));
    EXPECT_FALSE(bass->events.FindType(MetaType::Tempo));
}

TEST(ImportInstruments, PartsKeepTheirBarsTogether)
{
    // 3/4: nothing sounds in the first bar; the lute enters in bar 2, the
    // bass in bar 4, and after 28 silent bars both play once more: the
    // silence keeps 16 bars.
    RawEvents lute = {{0, Metre(3, 2)}};
    RawEvents bass;
    // The quarters 3 to 11 fill bars 2 to 4. The bass starts at 9 * 96 = 864, which is bar 4, and
    // both come back at 32 * 288, bar 33, so bars 5 to 32 are the 28 silent ones.
    for (int q = 3; q < 12; ++q) AddNote(lute, q * 96, 96, 67);
    AddNote(bass, 9 * 96, 288, 43);
    AddNote(lute, 32 * 288, 288, 69);
    AddNote(bass, 32 * 288, 288, 45);
    CString error;
    auto s = ImportRaw({lute, bass}, error);
    ASSERT_TRUE(s) << error.ToUtf8();
    std::string silence = "|";
    // One rest of a whole bar, 3 * 192 = 576, for each of the sixteen bars kept. Both parts are
    // checked against the same text, since shortening the silence in one alone would put them out
    // of step.
    for (int bar = 0; bar < 16; ++bar) silence += " 576r |";
    // The bar in which neither part sounds is dropped at the start, so the lute begins at once.
    // The bass keeps its rests for bars 2 and 3, where the lute already plays.
    EXPECT_EQ(VoiceText(*s, 0), "M3/4 192 192 192 | 192 192 192 | 192 192 192 " + silence + " 576 |");
    EXPECT_EQ(VoiceText(*s, 1), "M3/4 576r | 576r | 576 " + silence + " 576 |");
}

TEST(ImportInstruments, TheConversionIsTracedInTheCacheFolder)
{
    const std::filesystem::path dir = testsupport::OwnTempFolder() / "corvin-midi-trace";
    // The trace is appended to, so lines from an earlier run would upset the count below.
    std::filesystem::remove_all(dir);
    const char* before = std::getenv("XDG_CACHE_HOME");
    // Copied, because the pointer from getenv need not stay valid once setenv has changed the
    // variable.
    const std::string saved = before ? before : "";
    setenv("XDG_CACHE_HOME", dir.c_str(), 1);
    // A track named like a path changes nothing of where the trace goes.
    RawEvents e = {{0, MetaText(0x03, "../../evil")}, {0, Metre(3, 2)}};
    AddNote(e, 0, 96, 60);
    AddNote(e, 96, 96, 62);
    AddNote(e, 192, 192, 64);
    // Imported twice to show that the second trace follows the first and doesn't replace it.
    for (int i = 0; i < 2; ++i) {
        CString error;
        ASSERT_TRUE(ImportRaw({e}, error)) << error.ToUtf8();
    }
    if (before)
        setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CACHE_HOME");

    std::ifstream in(dir / "CorvinTab" / "midiimportdump.txt");
    ASSERT_TRUE(in);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Seven lines for each import: a heading, the sizes, four events and a closing line. The
    // events are the three notes and one more with note 0.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "Importing chord array -- ");
    // The comparison with 0 asks for a line that begins this way. The number of the lowest note is
    // left open.
    EXPECT_EQ(lines[1].rfind("Events size= 3 -- nEvnt sdize: 3 -- lowests note=", 0), 0u) << lines[1];
    EXPECT_TRUE(lines[1].ends_with(" -- Max flag= 576")) << lines[1];
    EXPECT_EQ(lines[2], "Event= note: 60 -- string: 0 -- delta: 0 -- flag= 192");
    // The half still has its full 384 here although the bar line will cut it, so the trace shows
    // the notes before they are divided.
    EXPECT_EQ(lines[4], "Event= note: 64 -- string: 0 -- delta: 192 -- flag= 384");
    EXPECT_EQ(lines[5], "Event= note: 0 -- string: 0 -- delta: 0 -- flag= 192");
    EXPECT_EQ(lines[6], "Done with chord array data -- 4 processed");
    EXPECT_EQ(lines[7], lines[0]); // the second import is appended
    std::filesystem::remove_all(dir);
}

TEST(ImportInstruments, TheDocumentsImportNamesTheSectionAfterTheFile)
{
    const std::filesystem::path file = testsupport::OwnTempFolder() / "corvin-Galliard.mid";
    {
        const Bytes bytes = MidiFile(LuteAndBass());
        // Binary mode keeps the bytes as they are. The stream is a temporary and closes at the end
        // of the statement, so the file is complete before it is opened for the import.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    }
    CPellarkDoc doc;
    MidiImport im;
    ASSERT_TRUE(im.Open(file.string())) << im.Error().ToUtf8();
    ASSERT_TRUE(doc.ImportMidiSection(im, {2, 2}, 0));
    // The import must leave its section as the current one, or the checks below would read
    // another.
    const CSystemArray& s = *doc.GetCurrentSection();
    EXPECT_EQ(s.m_titleBlock.m_text, "corvin-Galliard");
    // The comment keeps the file's extension, which the title drops. Neither has the folder.
    EXPECT_EQ(s.m_commentsBlock.m_text, "MIDI FILE: corvin-Galliard.mid");
    std::filesystem::remove(file);
}

} // namespace
