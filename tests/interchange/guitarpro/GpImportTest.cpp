// The reader against files laid out by hand from the format's tables.
#include "GpFixtures.h"

#include "interchange/guitarpro/GpImport.h"

#include "support/PlktoolRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace corvin::gp;
using gptest::Bytes;
using gptest::Marks;

namespace {

// The call returns false when the import fails; the kind of failure is then in failure() and a
// text in message(), which the tests print beside their assertions.
bool Read(gp_import& r, const Bytes& f)
{
    return r.import(f.b.data(), f.b.size());
}

// The expected values follow MakeV3 layer by layer: header strings, track, bars, then the flat
// list of beats. A field read one byte too long or too short would shift everything behind it, so
// the last beat also checks all that comes before it.
TEST(GpImport, Version3FileGivesItsRecords)
{
    Marks m;
    Bytes f = gptest::MakeV3(m);
    gp_import r;
    ASSERT_TRUE(Read(r, f)) << r.message();
    EXPECT_EQ(r.version(), "FICHIER GUITAR PRO v3.00");
    EXPECT_EQ(r.bar_count, 2);
    EXPECT_EQ(r.track_count, 1);
    const auto& info = r.song.info;
    EXPECT_EQ(info.at("TITLE"), "Title");
    EXPECT_EQ(info.at("SUBTITLE"), "Sub");
    EXPECT_EQ(info.at("ARTIST"), "Artist");
    EXPECT_EQ(info.at("ALBUM"), "Album");
    // In this version the fifth header string is the author, and it is filed under COMPOSER.
    EXPECT_EQ(info.at("COMPOSER"), "Author");
    EXPECT_EQ(info.at("COPYRIGHT"), "(c) 2001");
    EXPECT_EQ(info.at("TRANSCRIBER"), "Tabber");
    EXPECT_EQ(info.at("INSTRUCTIONS"), "Play it");

    ASSERT_EQ(r.song.tracks.size(), 1u);
    const gp_track& t = r.song.tracks[0];
    EXPECT_EQ(t.name, "Lute");
    EXPECT_EQ(t.voices, 1);
    EXPECT_EQ(t.strings, 6);
    // The file lists seven tuning slots from string 1 downwards, 64 first. The record keeps as
    // many as the track has strings, here six without the -1, and turns them round so the lowest
    // comes first.
    EXPECT_EQ(t.tuning, (std::vector<int>{40, 45, 50, 55, 59, 64}));
    EXPECT_EQ(t.channel, 3);
    EXPECT_EQ(t.program, 30); // channel table entry 2

    ASSERT_EQ(t.bars.size(), 2u);
    const gp_bar& b1 = t.bars[0];
    // 0x43 is 0x01, 0x02 and 0x40 together: numerator, denominator and key are given by this bar.
    EXPECT_EQ(b1.flags, 0x43u);
    EXPECT_EQ(b1.numerator, 3);
    EXPECT_EQ(b1.denominator, 4);
    // The key is a signed byte: 0xFD is read as -3, three flats.
    EXPECT_EQ(b1.key, -3);
    EXPECT_EQ(b1.first_beat, 0);
    EXPECT_EQ(b1.beat_count, 2);
    const gp_bar& b2 = t.bars[1];
    EXPECT_EQ(b2.flags, 0xACu);
    // Zero says that the bar itself gives no signature; time_numerator and time_denominator carry
    // the 3/4 of bar 1 on. The key is carried in the same way.
    EXPECT_EQ(b2.numerator, 0);
    EXPECT_EQ(b2.denominator, 0);
    EXPECT_EQ(b2.time_numerator, 3);
    EXPECT_EQ(b2.time_denominator, 4);
    EXPECT_EQ(b2.key, -3);
    EXPECT_EQ(b2.repeat_count, 2); // one repeat: played twice
    EXPECT_EQ(b2.marker, "Verse");
    EXPECT_TRUE(b2.double_bar);
    // first_beat is an index into the track's one list of beats, not into the bar: bar 1 took
    // beats 0 and 1.
    EXPECT_EQ(b2.first_beat, 2);
    EXPECT_EQ(b2.beat_count, 2);

    ASSERT_EQ(t.beats.size(), 4u);
    const gp_beat& q = t.beats[0];
    // Durations are stored around zero and recorded three higher: 0 for a quarter becomes 3, 1 for
    // an eighth becomes 4.
    EXPECT_EQ(q.duration, 3);
    EXPECT_EQ(q.flags, kBeatDotted);
    ASSERT_EQ(q.notes.size(), 2u);
    // Strings count from 0 at the first string. Bit 0x40 of the beat's string mask is string 0,
    // and 0x02 is string 5.
    EXPECT_EQ(q.notes[0].string, 0);
    EXPECT_EQ(q.notes[0].fret, 3);
    EXPECT_EQ(q.notes[0].flags, 0u);
    EXPECT_EQ(q.notes[1].string, 5);
    EXPECT_EQ(q.notes[1].flags, kNoteHammer);

    EXPECT_EQ(t.beats[1].status, gp_status::rest);
    EXPECT_EQ(t.beats[1].duration, 4);
    EXPECT_TRUE(t.beats[1].notes.empty());

    const gp_beat& tie = t.beats[2];
    EXPECT_EQ(tie.bar, 1);
    EXPECT_EQ(tie.flags, kBeatTied);
    ASSERT_EQ(tie.notes.size(), 1u);
    EXPECT_EQ(tie.notes[0].fret, 3) << "a tied note continues the fret it is tied from";
    EXPECT_EQ(tie.notes[0].flags, kNoteTied);

    const gp_beat& last = t.beats[3];
    EXPECT_EQ(last.duration, 4);
    // The file writes the triplet as 3; the record holds it as 1.
    EXPECT_EQ(last.tuplet, 1);
    EXPECT_EQ(last.chord_name, "G7");
    ASSERT_EQ(last.notes.size(), 1u);
    const gp_note& dead = last.notes[0];
    EXPECT_EQ(dead.string, 2);
    // The stored fret byte is 0xFF, which is -1, and the record raises it to 0 so that no fret is
    // negative.
    EXPECT_EQ(dead.fret, 0);
    // Only the first three marks stand on the note itself. The harmonic is a flag of the beat in
    // version 3, and the reader hands it to the beat's note.
    EXPECT_EQ(dead.flags, kNoteDead | kNoteLetRing | kNoteSlide | kNoteNaturalHarmonic);
    // The note's own duration packs length and tuplet: stored 2 becomes 5 in the high half, stored
    // triplet 3 becomes 1 in the low half, giving 81. The dynamic 9 is out of range and falls back
    // to 6. The grace attribute is the grace note's fret, 5.
    EXPECT_EQ(dead.attributes, (std::map<int, int>{{kAttrDuration, (5 << 4) + 1}, {kAttrDynamic, 6}, {kAttrGrace, 5}}));
}

// This layout differs from version 3 in the header, the chord record and the note effects, and
// beat 1 carries one note with every effect in turn, so an effect of the wrong length would spoil
// the beats after it.
TEST(GpImport, Version4FileGivesHeaderOrderEffectsAndLyrics)
{
    Marks m;
    Bytes f = gptest::MakeV4(m);
    gp_import r;
    ASSERT_TRUE(Read(r, f)) << r.message();
    EXPECT_EQ(r.song.info.at("TITLE"), "Song4");
    EXPECT_EQ(r.song.info.at("COMPOSER"), "Composer4");
    const gp_track& t = r.song.tracks[0];
    EXPECT_EQ(t.strings, 4);
    EXPECT_EQ(t.tuning, (std::vector<int>{28, 33, 38, 43}));

    const gp_bar& b = t.bars[0];
    EXPECT_EQ(b.time_numerator, 3);
    // The stored number counts repeats, 2, while the record counts passes, so it is one higher.
    EXPECT_EQ(b.repeat_count, 3);
    EXPECT_EQ(b.alternative, 2);
    EXPECT_EQ(b.marker, "Intro");
    EXPECT_EQ(b.key, 4);
    EXPECT_EQ(t.bars[1].key, 4) << "the key stays in force";
    EXPECT_EQ(t.bars[1].beat_count, 1);
    // With the 0x40 flag set, a status byte of 0 means an empty beat and 2 a rest.
    EXPECT_EQ(t.beats[5].status, gp_status::empty);

    ASSERT_EQ(t.beats.size(), 6u);
    const gp_note& n = t.beats[0].notes.at(0);
    EXPECT_EQ(n.fret, 5);
    // Accent comes from the note's flag byte, let ring from the first effect byte, and the other
    // five from the second.
    EXPECT_EQ(n.flags, kNoteAccent | kNoteLetRing | kNoteStaccato | kNotePalmMute | kNoteTremoloPicking | kNoteSlide |
                           kNoteNaturalHarmonic);
    // The grace note's fret is stored as 0xFF and recorded as 0. Trill holds the fret trilled to,
    // 7, and bend the bend's value, 100.
    EXPECT_EQ(n.attributes, (std::map<int, int>{{kAttrDynamic, 7},
                                                {kAttrLeftFinger, 1},
                                                {kAttrRightFinger, 2},
                                                {kAttrGrace, 0},
                                                {kAttrTrill, 7},
                                                {kAttrBend, 100}}));
    // The tie stores fret 0 and takes 5 from beat 0 on the same string, past the rest that stands
    // between them.
    EXPECT_EQ(t.beats[2].notes.at(0).fret, 5);
    EXPECT_EQ(t.beats[3].chord_name, "Am");
    EXPECT_EQ(t.beats[3].notes.at(0).string, 1);
    EXPECT_EQ(t.beats[3].notes.at(0).fret, 2);
    // A note without type or fret is a plain open string; one beyond the
    // track's four strings is dropped.
    ASSERT_EQ(t.beats[4].notes.size(), 1u);
    // Mask bit 0x08 is string 3 and 0x02 is string 5. The note on string 5 is dropped, yet its
    // bytes have to be read, or the beat of bar 2 would start at the wrong place.
    EXPECT_EQ(t.beats[4].notes[0].string, 3);
    EXPECT_EQ(t.beats[4].notes[0].fret, 0);

    // Syllables go to sounding beats, not to the rest or the tie.
    std::vector<std::string> lyrics;
    for (const auto& beat : t.beats) lyrics.push_back(beat.lyric);
    // A hyphen ends a syllable and stays with it, a blank ends one and a plus sign becomes a blank
    // inside one. The syllable "end" is left over, since only beats 0, 3 and 4 sound a new note
    // and the empty beat takes none.
    EXPECT_EQ(lyrics, (std::vector<std::string>{"Hel-", "", "", "lo", "big world", ""}));
}

// Each bar holds its beats voice by voice, and the beats of both voices share one list. The checks
// cover the places where this layout departs from version 4.
TEST(GpImport, Version5FileGivesTwoVoicesAndItsHeaderOrder)
{
    Marks m;
    Bytes f = gptest::MakeV5(m);
    gp_import r;
    ASSERT_TRUE(Read(r, f)) << r.message();
    EXPECT_EQ(r.song.info.at("TITLE"), "Five");
    EXPECT_EQ(r.song.info.at("ARTIST"), "Band");
    // Version 5 puts the lyricist fifth and the composer sixth, so the composer is taken from one
    // string further on than in the older layouts.
    EXPECT_EQ(r.song.info.at("COMPOSER"), "Composer5");
    const gp_track& t = r.song.tracks[0];
    EXPECT_EQ(t.voices, 2);
    EXPECT_EQ(t.name, "Gtr");
    EXPECT_EQ(t.program, 25);
    EXPECT_EQ(t.channel, 1);

    const gp_bar& b1 = t.bars[0];
    EXPECT_EQ(b1.time_numerator, 3);
    // Here the file already counts passes: stored 2 stays 2, where version 4 would give 3.
    EXPECT_EQ(b1.repeat_count, 2);
    EXPECT_EQ(b1.marker, "Solo");
    EXPECT_EQ(b1.key, 4);
    EXPECT_EQ(b1.alternative, 2);
    // Version 5 stores endings as a bit mask. 0x02 is the second ending; 0x05 stands for endings 1
    // and 3, and the record keeps the lowest.
    EXPECT_EQ(t.bars[1].alternative, 1);
    EXPECT_EQ(t.bars[1].key, 4);

    // Bar starts are those of voice 0; voice 1's beats follow them.
    EXPECT_EQ(b1.first_beat, 0);
    EXPECT_EQ(b1.beat_count, 2);
    EXPECT_EQ(b1.voice_first_beat[1], 2);
    EXPECT_EQ(b1.voice_beat_count[1], 1);
    // Bar 1 uses beats 0 and 1 for voice 0 and beat 2 for voice 1, so bar 2 starts at 3.
    EXPECT_EQ(t.bars[1].first_beat, 3);
    EXPECT_EQ(t.bars[1].beat_count, 1);
    EXPECT_EQ(t.bars[1].voice_beat_count[1], 0);

    ASSERT_EQ(t.beats.size(), 4u);
    const gp_note& n = t.beats[0].notes.at(0);
    EXPECT_EQ(n.fret, 12);
    // The harmonic of this note is an artificial one, which must not set the flag for natural
    // harmonics.
    EXPECT_EQ(n.flags, kNoteSlide);
    // Flag 0x01 brings an eight-byte duration percentage in this version; it is read over and
    // gives no duration attribute. A left finger of 0 is recorded all the same.
    EXPECT_EQ(n.attributes,
              (std::map<int, int>{{kAttrDynamic, 4}, {kAttrLeftFinger, 0}, {kAttrRightFinger, 3}, {kAttrGrace, 3}}));
    EXPECT_EQ(t.beats[1].duration, 4);
    EXPECT_EQ(t.beats[1].notes.at(0).string, 4);
    EXPECT_EQ(t.beats[2].voice, 1);
    // The stored byte 0xFF is -1, a half note, recorded as 2.
    EXPECT_EQ(t.beats[2].duration, 2);
    EXPECT_EQ(t.beats[2].notes.at(0).flags, kNoteTied);
    EXPECT_EQ(t.beats[2].flags, kBeatTied);
    EXPECT_EQ(t.beats[3].bar, 1);
    EXPECT_EQ(t.beats[3].status, gp_status::empty);
}

// Each fixture is cut at every length from 0 up. The kind matters as much as the failure: running
// out of bytes has to be reported as a read error and not as a bad value or version.
TEST(GpImport, EveryShortenedFileIsAReadError)
{
    for (auto make : {gptest::MakeV3, gptest::MakeV4, gptest::MakeV5}) {
        Marks m;
        Bytes f = make(m);
        // A version 3 file may lack its four trailing zeros.
        std::size_t complete = f.b[21] == '3' ? f.size() - 4 : f.size();
        // A file at its complete length would read, so the loop stops one byte before it.
        for (std::size_t n = 0; n < complete; ++n) {
            gp_import r;
            ASSERT_FALSE(r.import(f.b.data(), n)) << "length " << n;
            ASSERT_EQ(r.failure(), gp_failure::read_error) << "length " << n << ": " << r.message();
            EXPECT_TRUE(r.song.tracks.empty());
            // The eight heading keys remain after a failure, so callers can look them up without a
            // check.
            EXPECT_EQ(r.song.info.size(), 8u);
        }
    }
}

// Every byte of each hand-laid file overwritten with values that mean most
// to a reader (zero, all ones, the sign edges): each result is a clean
// failure or records that hang together.
TEST(GpImport, OverwrittenBytesNeverGiveBrokenRecords)
{
    for (auto make : {gptest::MakeV3, gptest::MakeV4, gptest::MakeV5}) {
        Marks m;
        const Bytes original = make(m);
        for (std::size_t at = 0; at < original.size(); ++at) {
            // The letter 0x41 adds an ordinary mid-range value to the extremes, one that often
            // passes the first check and is found out later, if at all.
            for (std::uint8_t value : {0x00, 0xFF, 0x7F, 0x80, 0x41}) {
                Bytes f = original;
                f.b[at] = value;
                gp_import r;
                // Damage that lands in a text or an unused field may still read, so both outcomes
                // are allowed. A refused file must name a kind of failure and leave no tracks.
                if (!Read(r, f)) {
                    ASSERT_NE(r.failure(), gp_failure::none);
                    ASSERT_TRUE(r.song.tracks.empty());
                    continue;
                }
                ASSERT_EQ(int(r.song.tracks.size()), r.track_count);
                for (const gp_track& t : r.song.tracks) {
                    ASSERT_EQ(int(t.bars.size()), r.bar_count);
                    ASSERT_EQ(int(t.tuning.size()), t.strings);
                    for (const gp_bar& b : t.bars) {
                        // Code that walks a bar indexes the beats from first_beat on, so the range
                        // must lie inside the list.
                        ASSERT_LE(std::size_t(b.first_beat + b.beat_count), t.beats.size());
                        ASSERT_GE(b.key, -7);
                        ASSERT_LE(b.key, 7);
                    }
                    for (const gp_beat& beat : t.beats)
                        for (const gp_note& n : beat.notes) {
                            // A string number indexes the tuning, whose size was found equal to
                            // strings above.
                            ASSERT_LT(n.string, t.strings) << "byte " << at;
                            ASSERT_GE(n.fret, 0);
                            ASSERT_LE(n.fret, 99);
                        }
                }
            }
        }
    }
}

// One 32-bit field of the version 3 fixture is overwritten in each case. The pointer to a Marks
// member finds its offset, so the cases stay right when the fixture's layout moves.
struct Damage {
    const char* what;
    std::size_t Marks::*field;
    std::int64_t value;
    gp_failure expected;
};

TEST(GpImport, DamagedValuesFailWithTheirKind)
{
    // Where a limit exists, the value is one past it, such as 129 tracks or 513 beats. Two pairs
    // show which check speaks first: 500 beats and a string of 60000 are plausible and fail when
    // the bytes run out, while 0x7FFFFFFF is refused as a value. A string's outer length includes
    // its own length byte, so 0 cannot be right.
    const Damage cases[] = {
        {"no tracks", &Marks::tracks, 0, gp_failure::no_tracks},
        {"negative track count", &Marks::tracks, -1, gp_failure::sanity},
        {"129 tracks", &Marks::tracks, 129, gp_failure::sanity},
        {"no measures", &Marks::measures, 0, gp_failure::sanity},
        {"4097 measures", &Marks::measures, 4097, gp_failure::sanity},
        {"huge measure count", &Marks::measures, 0x7FFFFFFF, gp_failure::sanity},
        {"8 strings", &Marks::strings, 8, gp_failure::sanity},
        {"no strings", &Marks::strings, 0, gp_failure::sanity},
        {"tuning 128", &Marks::tuning, 128, gp_failure::sanity},
        {"port 5", &Marks::port, 5, gp_failure::sanity},
        {"channel 17", &Marks::channel, 17, gp_failure::sanity},
        {"513 beats", &Marks::beats, 513, gp_failure::sanity},
        {"negative beat count", &Marks::beats, -1, gp_failure::sanity},
        {"500 beats in a few bytes", &Marks::beats, 500, gp_failure::read_error},
        {"string length past the end", &Marks::ibsLength, 60000, gp_failure::read_error},
        {"huge string length", &Marks::ibsLength, 0x7FFFFFFF, gp_failure::sanity},
        {"empty string without its length byte", &Marks::ibsLength, 0, gp_failure::sanity},
    };
    // Each case starts from a fresh fixture, so damage does not add up.
    for (const Damage& d : cases) {
        Marks m;
        Bytes f = gptest::MakeV3(m);
        f.patch32(m.*d.field, d.value);
        gp_import r;
        EXPECT_FALSE(Read(r, f)) << d.what;
        EXPECT_EQ(r.failure(), d.expected) << d.what << ": " << r.message();
    }

    // Single-byte cases name their fixture as well, because a maker sets only the offsets its
    // layout has. An offset left at 0 would hit the version text's length byte instead.
    struct ByteDamage {
        const char* what;
        gptest::Bytes (*make)(Marks&);
        std::size_t Marks::*field;
        std::uint8_t value;
    };
    // A stored duration d becomes d + 3, so 5 would give 8 and -3 would give 0, both outside the
    // codes 1 to 7 used for whole to sixty-fourth.
    const ByteDamage byteCases[] = {
        {"duration 5", gptest::MakeV3, &Marks::duration, 5},
        {"duration -3", gptest::MakeV3, &Marks::duration, 0xFD},
        {"note type 4", gptest::MakeV3, &Marks::noteType, 4},
        {"note type 0", gptest::MakeV3, &Marks::noteType, 0},
        {"chord format 2", gptest::MakeV3, &Marks::chordFormat, 2},
        {"65 bend points", gptest::MakeV4, &Marks::bendCount, 65},
        {"harmonic kind 6", gptest::MakeV5, &Marks::harmonicKind, 6},
    };
    for (const ByteDamage& d : byteCases) {
        Marks m;
        Bytes f = d.make(m);
        f.b[m.*d.field] = d.value;
        gp_import r;
        EXPECT_FALSE(Read(r, f)) << d.what;
        EXPECT_EQ(r.failure(), gp_failure::sanity) << d.what << ": " << r.message();
    }
}

TEST(GpImport, OnlyTheKnownVersionTextsAreAccepted)
{
    // Only the version field at the front is replaced. The body still fits the maker's layout, so
    // a refusal can come from the text alone.
    auto withVersion = [](const std::string& text, Bytes (*make)(Marks&) = gptest::MakeV3) {
        Marks m;
        Bytes f = make(m);
        Bytes head;
        head.fs(text, 30);
        std::copy(head.b.begin(), head.b.end(), f.b.begin());
        return f;
    };
    // These are near misses: another case, a missing last digit, other versions and no text at
    // all. The reader has to compare the whole text, since a match on the beginning would let some
    // through.
    for (const char* text : {"FICHIER GUITAR PRO v2.21", "FICHIER GUITARE PRO v1.04", "CLIPBOARD GUITAR PRO 3.0",
                             "fichier guitar pro v3.00", "FICHIER GUITAR PRO v3.0", "FICHIER GUITAR PRO v6.00", ""}) {
        gp_import r;
        EXPECT_FALSE(Read(r, withVersion(text))) << text;
        EXPECT_EQ(r.failure(), gp_failure::bad_version) << text;
    }
    // Version 4 texts share one layout: the v4 fixture reads under each.
    for (const char* text : {"FICHIER GUITAR PRO v4.00", "FICHIER GUITAR PRO L4.06"}) {
        gp_import r;
        EXPECT_TRUE(Read(r, withVersion(text, gptest::MakeV4))) << text << ": " << r.message();
    }
    // The length byte says 31, one more than the field's 30 characters, though the text itself is
    // a known one. The other two start with the signatures of newer containers.
    Bytes length31;
    length31.u8(31).raw("FICHIER GUITAR PRO v3.00").zeros(40);
    Bytes gp6;
    gp6.raw("BCFZ").zeros(100);
    Bytes gp7;
    gp7.raw("PK\x03\x04").zeros(100);
    for (const Bytes* f : {&length31, &gp6, &gp7}) {
        gp_import r;
        EXPECT_FALSE(Read(r, *f));
        EXPECT_EQ(r.failure(), gp_failure::bad_version);
    }
}

TEST(GpImport, TheSongsSizeIsBoundedWhateverTheCountsSay)
{
    struct Case {
        int measures, beats, notes;
        bool ok;
    };
    // Near the limits real songs stay below: 460,800 beats read, 512,000
    // do not; 142,000 beats of seven notes read, 143,000 do not.
    for (const Case& c :
         {Case{900, 512, 0, true}, Case{1000, 512, 0, false}, Case{284, 500, 7, true}, Case{286, 500, 7, false}}) {
        // In the seven-note cases the notes decide: 142,000 beats make 994,000 notes and 143,000
        // make 1,001,000, while both stay far below the 460,800 beats that read without notes.
        // Every count passes its own check, 512 beats a bar included.
        Bytes f = gptest::MakeV3Plain(c.measures, c.beats, c.notes);
        gp_import r;
        EXPECT_EQ(Read(r, f), c.ok) << c.measures << " x " << c.beats << ": " << r.message();
        if (c.ok)
            EXPECT_EQ(r.song.tracks[0].beats.size(), std::size_t(c.measures) * c.beats);
        else
            EXPECT_EQ(r.failure(), gp_failure::sanity);
    }
    // One byte over the limit. All zeros would also be a bad version, so the read error shows that
    // the size is judged first.
    std::vector<std::uint8_t> huge(gp_import::kMaxFileBytes + 1, 0);
    gp_import r;
    EXPECT_FALSE(r.import(huge.data(), huge.size()));
    EXPECT_EQ(r.failure(), gp_failure::read_error);
}

TEST(GpImport, AMissingFileIsAReadError)
{
    gp_import r;
    EXPECT_FALSE(r.import(std::string(CORVIN_BUILD_DIR) + "/no such file.gp5"));
    EXPECT_EQ(r.failure(), gp_failure::read_error);
    EXPECT_FALSE(r.message().empty());
}

// One reader is used twice. The second file breaks at its string count, after its own title and
// bar count were read, so the empty values show that its partial records go as well as those of
// the first file.
TEST(GpImport, AFailedReadLeavesNoRecordsOfTheFileBefore)
{
    Marks m;
    gp_import r;
    ASSERT_TRUE(Read(r, gptest::MakeV4(m)));
    Bytes bad = gptest::MakeV3(m);
    // MakeV3 has refilled m, so the offset belongs to this file and not to the version 4 one.
    bad.patch32(m.strings, 9);
    EXPECT_FALSE(Read(r, bad));
    EXPECT_TRUE(r.song.tracks.empty());
    EXPECT_EQ(r.bar_count, 0);
    EXPECT_EQ(r.song.info.at("TITLE"), "");
}

// Moves the cache folder and the working directory into a scratch folder for one test and puts
// both back afterwards. Both belong to the whole process, so a change left behind would reach
// later tests.
class GpTrace : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::path(CORVIN_BUILD_DIR) / "gp-trace-test";
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "cwd");
        const char* old = std::getenv("XDG_CACHE_HOME");
        m_hadOld = old != nullptr;
        // Copied before setenv, which may make the pointer from getenv invalid. The separate flag
        // tells an unset variable from an empty one.
        if (old) m_old = old;
        setenv("XDG_CACHE_HOME", (m_dir / "cache").c_str(), 1);
        m_cwd = std::filesystem::current_path();
        std::filesystem::current_path(m_dir / "cwd");
    }
    void TearDown() override
    {
        // The process leaves the scratch folder before it is deleted.
        std::filesystem::current_path(m_cwd);
        if (m_hadOld)
            setenv("XDG_CACHE_HOME", m_old.c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
        std::filesystem::remove_all(m_dir);
    }
    std::filesystem::path m_dir, m_cwd;
    std::string m_old;
    bool m_hadOld = false;
};

TEST_F(GpTrace, GoesToTheCacheFolderOnlyWhenSwitchedOn)
{
    Marks m;
    Bytes f = gptest::MakeV3(m);
    std::filesystem::path trace = m_dir / "cache" / "CorvinTab" / "gp_debug.txt";
    EXPECT_EQ(gp_import::TracePath(), trace.string());
    {
        // A reader that was never told to trace must create no file, not even an empty one.
        gp_import r;
        ASSERT_TRUE(Read(r, f));
    }
    EXPECT_FALSE(std::filesystem::exists(trace));
    gp_import r;
    r.set_tracing(true);
    ASSERT_TRUE(Read(r, f));
    ASSERT_TRUE(std::filesystem::exists(trace));
    // The trace belongs in the cache folder alone; nothing may be dropped where the program
    // happens to run.
    EXPECT_TRUE(std::filesystem::is_empty(m_dir / "cwd"));
    // The reader is still alive here, so the trace must have been written out by the time import
    // returns.
    std::ifstream in(trace);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("FICHIER GUITAR PRO v3.00"), std::string::npos);
    EXPECT_NE(text.find("read complete"), std::string::npos);

    f.patch32(m.strings, 9);
    EXPECT_FALSE(Read(r, f));
    // Tracing stays on for the second read, and the file is opened anew to see what that read
    // wrote. The trace has to name the check that failed.
    std::ifstream again(trace);
    std::string failed((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_NE(failed.find("failed: string count"), std::string::npos) << failed;
}

} // namespace

namespace {

// Gives back what the tool printed and puts its exit status into status.
std::string RunPlktool(const std::string& args, int& status)
{
    const fixtures::ToolRun r =
        fixtures::RunPlktool((std::string(CORVIN_BUILD_DIR) + "/tools/plktool/plktool").c_str(), args);
    status = r.status;
    return r.out;
}

TEST(GpPlktool, SummarisesAFileAndReportsDamage)
{
    if (!std::filesystem::exists(std::string(CORVIN_BUILD_DIR) + "/tools/plktool/plktool"))
        GTEST_SKIP() << "plktool is not built";
    std::filesystem::path dir = std::filesystem::path(CORVIN_BUILD_DIR) / "gp-plktool-test";
    std::filesystem::create_directories(dir);
    Marks m;
    Bytes f = gptest::MakeV4(m);
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the tool opens it.
    std::ofstream(dir / "song.gp4", std::ios::binary).write(reinterpret_cast<const char*>(f.b.data()), f.size());
    int status = 0;
    // Four notes: one each on beats 1, 3, 4 and 5. The tie counts, the note beyond the four
    // strings does not.
    EXPECT_EQ(RunPlktool("gp " + (dir / "song.gp4").string(), status),
              "title: Song4\nbars: 2\ntrack 1: Bass\n  strings: 4\n  tuning: 28 33 38 43\n  beats: 6\n  notes: 4\n");
    EXPECT_EQ(status, 0);

    f.patch32(m.tracks, 0);
    std::ofstream(dir / "empty.gp4", std::ios::binary).write(reinterpret_cast<const char*>(f.b.data()), f.size());
    std::string out = RunPlktool("gp " + (dir / "empty.gp4").string(), status);
    EXPECT_NE(out.find("No tracks found!"), std::string::npos) << out;
    // A failure is one line, with no part of a summary printed before it.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
    EXPECT_NE(status, 0);
    std::filesystem::remove_all(dir);
}

} // namespace
