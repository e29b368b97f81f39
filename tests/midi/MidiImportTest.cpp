/*
 * Checks that MIDI files are read into per-track note lists and that chosen tracks merge into one
 * event list. Chunk, Header and Cat build input byte by byte, so the tests control each delta,
 * status byte and length, while the last test takes its bytes from the file writer. Read has to
 * succeed before tracks are examined or imported. ComputeNoteDurations then turns the merged
 * note-ons and note-offs into notes with lengths.
 */
#include "midi/import/MidiImport.h"
#include "midi/file/MidiFileWriter.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<BYTE>;

// The big-endian length is taken from the body, so a chunk with a false length has to be written
// out by hand. The id must have at least four characters.
Bytes Chunk(const char* id, const Bytes& body)
{
    Bytes b(id, id + 4);
    const DWORD n = static_cast<DWORD>(body.size());
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<BYTE>(n >> s));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// The division is cut to its low 16 bits and written high byte first, so 0xE728 gives the bytes E7
// 28.
Bytes Header(int format, int tracks, int division)
{
    return Chunk("MThd", {0, static_cast<BYTE>(format), static_cast<BYTE>(tracks >> 8), static_cast<BYTE>(tracks),
                          static_cast<BYTE>(division >> 8), static_cast<BYTE>(division)});
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

const Bytes kEnd = {0, 0xFF, 0x2F, 0};

// Two tracks at 96 ticks a quarter: a named track with tempo, metre and key,
// running status, a note-on of velocity 0, a controller and a lyric; a second
// track whose notes use two channels.
Bytes SampleFile()
{
    Bytes t1 = {0, 0xFF, 0x03, 4,    'L',  'u', 't', 'e',  0,  0xFF, 0x51, 3,  0x09, 0x27, 0xC0, // 600000 us: 100 bpm
                0, 0xFF, 0x58, 4,    3,    2,   24,  8,    0,  0xFF, 0x59, 2,  0xFF, 1,          // one flat, minor
                0, 0xC0, 24,   0,    0xB0, 7,   100, 0,    10, 64,                // controller, then running status
                0, 0xFF, 0x05, 2,    'l',  'a', 0,   0x90, 60, 90,   96,   60, 0, // running status; velocity 0 ends it
                0, 62,   80,   0x60, 0x80, 62,  0};
    // The delta 0x81 0x40 is a variable-length number, seven bits a byte: 1 * 128 + 64 = 192.
    Bytes t2 = {0, 0x91, 40, 70, 0x81, 0x40, 0x81, 40, 0, 0, 0x92, 41, 70, 96, 0x82, 41, 0};
    t1.insert(t1.end(), kEnd.begin(), kEnd.end());
    t2.insert(t2.end(), kEnd.begin(), kEnd.end());
    // The chunk of unknown type between the tracks must be skipped by its length, and it does not
    // count towards the two tracks declared.
    return Cat({Header(1, 2, 96), Chunk("MTrk", t1), Chunk("XFIL", {1, 2, 3}), Chunk("MTrk", t2)});
}

TEST(MidiImport, ReadsTracksWithRunningStatusAndMetaEvents)
{
    MidiImport imp;
    ASSERT_TRUE(imp.Read(SampleFile())) << imp.Error();
    EXPECT_EQ(imp.TitleLine(), "MIDI Format: 1. Time division: 96. Tracks: 2");
    ASSERT_EQ(imp.TrackCount(), 2);
    const TrackInfo& t = imp.Track(0);
    EXPECT_EQ(t.trackName, "Lute");
    EXPECT_EQ(t.tempo, 100);
    EXPECT_EQ(t.patch, 24);
    // Note-offs count as well: two notes make four events.
    EXPECT_EQ(t.noteCount, 4);
    ASSERT_EQ(t.notes.GetSize(), 4);
    EXPECT_EQ(t.notes.GetAt(0)->kind, kMidiImportOn);
    // The lyric comes before the note-on in the file, at the same tick, and is attached to that
    // note.
    EXPECT_EQ(t.notes.GetAt(0)->text, "la");
    EXPECT_EQ(t.notes.GetAt(1)->kind, kMidiImportOff); // velocity 0
    EXPECT_EQ(t.notes.GetAt(1)->time, 96u);
    EXPECT_EQ(t.notes.GetAt(3)->time, 192u);
    // The file's volume and pan events must not turn up among the track's other events.
    for (const strMidiNote* e : t.others) EXPECT_NE(e->kind, kMidiImportController);
    const auto row = imp.RowTexts(0);
    ASSERT_EQ(row.size(), 10u);
    EXPECT_EQ(row[0], "Lute");
    EXPECT_EQ(row[3], "4");
    EXPECT_EQ(row[4], "100");
    EXPECT_EQ(row[5], "0");
    EXPECT_EQ(row[6], "3/4");
    EXPECT_EQ(row[7], "D minor");
    EXPECT_EQ(row[8], "24");

    const TrackInfo& u = imp.Track(1);
    EXPECT_TRUE(u.multiChannel);
    EXPECT_EQ(imp.RowTexts(1)[5], ""); // two channels: no channel shown
    EXPECT_EQ(imp.RowTexts(1)[6], ""); // no metre
    EXPECT_EQ(u.notes.GetAt(0)->channel, 1);
    EXPECT_EQ(u.notes.GetAt(2)->channel, 2);
    EXPECT_EQ(u.notes.GetAt(1)->time, 192u); // a two-byte delta
}

TEST(MidiImport, ATempoTheWriterWroteReadsBackAsItWas)
{
    // Rates such as 133 and 177 do not divide 60000000 evenly, so the stored microseconds lose a
    // fraction. Reading must still arrive at the same whole rate: a plain truncation of 60000000 /
    // 451128 would give 132.
    for (DWORD bpm : {60u, 90u, 100u, 120u, 133u, 177u, 240u}) {
        const std::uint32_t us = MicrosecondsPerQuarter(bpm);
        Bytes t = {0, 0xFF, 0x51, 3, BYTE(us >> 16), BYTE(us >> 8), BYTE(us), 0, 0x90, 60, 90, 96, 0x80, 60, 0};
        t.insert(t.end(), kEnd.begin(), kEnd.end());
        MidiImport imp;
        ASSERT_TRUE(imp.Read(Cat({Header(0, 1, 96), Chunk("MTrk", t)}))) << imp.Error();
        EXPECT_EQ(imp.Track(0).tempo, int(bpm)) << us << " us";
    }
}

TEST(MidiImport, ChosenTracksMergeWithTheFirstTempoMetreAndKey)
{
    MidiImport imp;
    ASSERT_TRUE(imp.Read(SampleFile()));
    MidiImport::Result r;
    // There is one state for each track. State 1 leaves a track out, so nothing is imported
    // although both tracks hold notes.
    EXPECT_FALSE(imp.ImportTracks({1, 1}, r));
    EXPECT_EQ(imp.Error(), "No data available for import in selected tracks");
    ASSERT_TRUE(imp.ImportTracks({imp.InitialRowState(0), imp.InitialRowState(1)}, r));
    EXPECT_EQ(r.tracks, (std::vector<int>{0, 1}));
    // Tempo, metre and key come from the first track; the second has none of its own.
    EXPECT_EQ(r.tempo, 100);
    EXPECT_EQ(r.numerator, 3);
    EXPECT_EQ(r.denominator, 4);
    EXPECT_EQ(r.keyAccidentals, -1);
    EXPECT_EQ(r.keyMode, 1);
    ASSERT_EQ(r.events.GetSize(), 8);
    // This check has to come before ComputeNoteDurations, which replaces the absolute times with
    // deltas.
    for (int i = 1; i < r.events.GetSize(); ++i) EXPECT_LE(r.events.GetAt(i - 1)->time, r.events.GetAt(i)->time);
    r.events.ComputeNoteDurations(0, imp.Division());
    ASSERT_EQ(r.events.GetSize(), 4);
    EXPECT_EQ(r.events.GetAt(0)->duration, 192); // 96 ticks at 96 a quarter
}

TEST(MidiImport, DamagedFilesGiveTheMessage)
{
    Bytes track = Chunk("MTrk", {0, 0x90, 60, 90, 0, 0xFF, 0x2F, 0});
    // This track stops inside a note-off, without its velocity byte and without an end-of-track
    // event.
    Bytes noEnd = Chunk("MTrk", {0, 0x90, 60, 90, 0, 0x80, 60});
    // The standard allows four bytes for a delta. This one has five, and the reader is expected to
    // accept it.
    Bytes longVarLen = Chunk("MTrk", {0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0, 0xFF, 0x2F, 0});
    // Each refused case breaks one rule: a header body of other than six bytes, an unknown format,
    // a zero division, one with its top bit set (time code), or tracks that are cut short or
    // absent. The length 0x7F000000 claims far more than the single byte that follows.
    struct Case {
        const char* name;
        Bytes bytes;
        bool reads;
    } cases[] = {
        {"empty", {}, false},
        {"not a MIDI file", Bytes(20, 'x'), false},
        {"header length 7", Cat({Chunk("MThd", {0, 1, 0, 1, 0, 96, 0}), track}), false},
        {"format 3", Cat({Header(3, 1, 96), track}), false},
        {"division 0", Cat({Header(1, 1, 0), track}), false},
        {"time code division", Cat({Header(1, 1, 0xE728), track}), false},
        {"missing end of track", Cat({Header(1, 1, 96), noEnd}), false},
        {"track length past the end", Cat({Header(1, 1, 96), Bytes{'M', 'T', 'r', 'k', 0x7F, 0, 0, 0, 0}}), false},
        {"fewer tracks than declared", Cat({Header(1, 3, 96), track}), false},
        {"a delta of five bytes", Cat({Header(0, 1, 96), longVarLen}), true},
        {"a good file", Cat({Header(0, 1, 96), track}), true},
    };
    for (const Case& c : cases) {
        // A fresh import for each case keeps an earlier error message from passing as this one's.
        MidiImport imp;
        EXPECT_EQ(imp.Read(c.bytes), c.reads) << c.name;
        if (!c.reads) {
            EXPECT_EQ(imp.Error(), "Sorry: I cannot read this file") << c.name;
        }
    }
    MidiImport imp;
    EXPECT_FALSE(imp.Open("/nonexistent/file.mid"));
    EXPECT_EQ(imp.Error(), "Cannot open file");
}

// What the writer writes, the import reads back with the same notes and rhythms.
TEST(MidiImport, ReadsBackWhatTheWriterWrites)
{
    MidiFileWriter w(1, CString("T"), CString("A"));
    MidiSectionInfo section;
    MidiTrackSettings s;
    s.name = CString(u"La\u00fcte");
    strMidiBuffer events;
    const int lengths[] = {192, 96, 96, 384, 48, 48, 96};
    DWORD t = 0;
    for (int i = 0; i < 7; ++i) {
        events.Add(new strMidiNote(kMidiNoteOn, t, BYTE(55 + i), 80, 0, lengths[i]));
        // Each note starts where the previous one ends, so there are no rests and every start time
        // is the sum of the lengths before it.
        t += DWORD(lengths[i]);
    }
    // WriteTrack writes the events it is given, so the durations must become note-offs first;
    // otherwise the lengths would not reach the file.
    events.AddNoteOffs();
    w.WriteTrack(section, s, 0, events);
    MidiImport imp;
    ASSERT_TRUE(imp.Read(w.Bytes())) << imp.Error();
    ASSERT_EQ(imp.TrackCount(), 2);
    // The writer stores title and author as two text events, and the import joins them without a
    // separator.
    EXPECT_EQ(imp.Track(0).comments, "Title = TAuthor = A");
    MidiImport::Result r;
    // Track 0 holds only texts; state 2 on track 1 brings in the part's notes.
    ASSERT_TRUE(imp.ImportTracks({0, 2}, r));
    r.events.ComputeNoteDurations(0, imp.Division());
    ASSERT_EQ(r.events.GetSize(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(r.events.GetAt(i)->key, 55 + i);
        // The file has 192 ticks a quarter, the import's own scale, so the lengths return
        // unchanged.
        EXPECT_EQ(r.events.GetAt(i)->duration, lengths[i]);
        // With no rests, a note's delta is the length of the one before: the note at index 4 comes
        // 384 ticks after index 3.
        EXPECT_EQ(r.events.GetAt(i)->time, DWORD(i ? lengths[i - 1] : 0)); // deltas
    }
    EXPECT_EQ(imp.Track(1).trackName, CString(u"La\u00fcte")); // the part's name is its track name
    EXPECT_EQ(imp.Track(0).trackName, "T");
}

} // namespace
