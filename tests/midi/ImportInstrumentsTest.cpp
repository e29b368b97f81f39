// A MIDI file imported into a section: an instrument for each track, its
// notes on courses and frets that sound them, the section in systems.
#include "document/doc/PellarkDoc.h"
#include "framework/core/Prompt.h"
#include "midi/import/MidiImport.h"
#include "midi/section/ImportSection.h"
#include "model/score/Score.h"

#include "support/DefaultInstrument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

CORVIN_INSTALL_DEFAULT_INSTRUMENT();

using Bytes = std::vector<BYTE>;

void VarLen(Bytes& b, DWORD v)
{
    BYTE tmp[5];
    int n = 0;
    do {
        tmp[n++] = static_cast<BYTE>(v & 0x7F);
        v >>= 7;
    } while (v);
    while (n--)
        b.push_back(static_cast<BYTE>(tmp[n] | (n ? 0x80 : 0)));
}

Bytes Chunk(const char* id, const Bytes& body)
{
    Bytes b(id, id + 4);
    const DWORD n = static_cast<DWORD>(body.size());
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(static_cast<BYTE>(n >> s));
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

Bytes TrackChunk(const Track& t, bool conductor)
{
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
    std::vector<std::tuple<int, int, int, int>> events; // tick, off first, key, on
    for (auto [start, length, key] : t.notes) {
        events.emplace_back(start, 1, key, 1);
        events.emplace_back(start + length, 0, key, 0);
    }
    std::sort(events.begin(), events.end());
    int now = 0;
    for (auto [tick, order, key, on] : events) {
        (void)order;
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
    for (int bar = 0; bar < 16; ++bar) {
        for (int q = 0; q < 3; ++q)
            lute.notes.emplace_back((bar * 3 + q) * 96, 96, melody[(bar * 3 + q) % 12]);
        bass.notes.emplace_back(bar * 288, 288, basses[bar % 8]);
    }
    return {lute, bass};
}

std::unique_ptr<CSystemArray> Import(const Bytes& file, CString& error)
{
    MidiImport im;
    EXPECT_TRUE(im.Read(file)) << im.Error().ToUtf8();
    std::vector<int> rows;
    for (int i = 0; i < im.TrackCount(); ++i)
        rows.push_back(im.InitialRowState(i));
    MidiImport::Result r;
    EXPECT_TRUE(im.ImportTracks(rows, r)) << im.Error().ToUtf8();
    return BuildImportedSection(r, im.Division(), 0, error);
}

// Every note of part p in every system, checked to sound on its course.
std::multiset<int> PlacedPitches(const CSystemArray& s, int p)
{
    std::multiset<int> out;
    const CInstrumentDlg& d = *s.GetDefinition(p);
    for (const CStaveArray* system : s)
        for (const nChord* c : system->GetAt(p)->m_voice1) {
            if (!c || !c->IsOrdinary()) continue;
            for (const nNotes* n : c->notes) {
                out.insert(n->pitch);
                EXPECT_LT(n->course, d.m_tab.GetCourseCount()) << "pitch " << int(n->pitch);
                if (n->course >= d.m_tab.GetCourseCount()) continue;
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
    for (auto [start, length, key] : t.notes)
        out.insert(key);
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
    EXPECT_EQ(s->TempoBpm(), 100);
    EXPECT_EQ(s->m_metreNumerator, 3);
    EXPECT_EQ(s->m_metreDenominator, 4);
    EXPECT_EQ(s->m_key.GetCount(), 1);
    for (int p = 0; p < 2; ++p)
        EXPECT_EQ(PlacedPitches(*s, p), TrackPitches(tracks[static_cast<size_t>(p)])) << p;
    // The bass reaches below the default lute's lowest course.
    EXPECT_LE(s->GetDefinition(1)->m_tab.GetLowestOpenPitch() + 23, 36);
    int systemsWithMusic = 0;
    for (const CStaveArray* system : *s) {
        int chords = 0;
        for (const nChord* c : system->GetAt(0)->m_voice1)
            chords += c && c->IsOrdinary();
        systemsWithMusic += chords > 0;
    }
    EXPECT_GT(systemsWithMusic, 1);
}

TEST(ImportInstruments, ChordsAndRangesNoInstrumentOfTheListPlays)
{
    // Twelve notes at once (a chromatic cluster: C and C sharp share a staff
    // step), and a line below every course of the built-in instruments.
    Track cluster{"Cluster", 0, 0, {}};
    for (int k = 60; k < 72; ++k)
        cluster.notes.emplace_back(0, 192, k);
    Track deep{"Deep", 43, 1, {}};
    for (int i = 0; i < 6; ++i)
        deep.notes.emplace_back(i * 96, 96, 24 + i);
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
    for (int k = 40; k < 57; ++k)
        wide.notes.emplace_back(0, 96, k);
    CString error;
    EXPECT_EQ(Import(MidiFile({wide}), error), nullptr);
    EXPECT_NE(error.ToUtf8().find("Wide"), std::string::npos) << error.ToUtf8();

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
    doc.m_sections.Add(new CSystemArray);
    const int sections = doc.m_sections.GetSize();
    MidiImport im;
    ASSERT_TRUE(im.Read(MidiFile({wide})));
    EXPECT_FALSE(doc.ImportMidiSection(im, {2}, 0));
    EXPECT_EQ(doc.m_sections.GetSize(), sections);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(shown.texts, (std::vector<std::string>{error.ToUtf8()}));
}

} // namespace
