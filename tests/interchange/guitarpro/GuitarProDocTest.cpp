// The import of Guitar Pro songs into sections: tracks as instruments, beats
// as chords, bar records as bar lines and events, over songs laid out here.
#include "interchange/guitarpro/GuitarProDoc.h"

#include "GpCorpusFiles.h"
#include "GpFixtures.h"
#include "document/doc/PellarkDoc.h"
#include "framework/core/Prompt.h"
#include "model/chords/KeyAdapter.h"
#include "model/score/Score.h"
#include "support/ArchiveFixtures.h"
#include "view/staff/StaffRecording.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace corvin::gp;
using fixtures::Store;
using gptest::QuietPrompt;

namespace {

// A short form of gp_note for the tables below. String 0 is the first, highest string.
struct N {
    int string, fret;
    unsigned flags = 0;
    std::map<int, int> attributes = {};
};

// Builds a beat as the reader would give it: no notes make it a rest, and a tied note marks the
// whole beat as tied. Bar and voice stay unset until Track places the beat.
gp_beat Beat(int duration, std::vector<N> notes = {}, unsigned flags = 0, int tuplet = 0)
{
    gp_beat b;
    b.duration = duration;
    b.flags = flags;
    b.tuplet = tuplet;
    for (const N& n : notes) {
        gp_note g;
        g.string = n.string;
        g.fret = n.fret;
        g.flags = n.flags;
        g.attributes = n.attributes;
        b.notes.push_back(g);
        if (n.flags & kNoteTied) b.flags |= kBeatTied;
    }
    if (notes.empty()) b.status = gp_status::rest;
    return b;
}

// An empty beat has its own status, apart from a rest, as the file format keeps the two apart.
gp_beat Empty()
{
    gp_beat b;
    b.status = gp_status::empty;
    return b;
}

// A bar as a test writes it. Track copies flags as they are and does not derive them, so a bar
// with a new metre or key needs the matching bits as well as the values. A numerator or
// denominator of 0 means not given.
struct BarData {
    unsigned flags = 0;
    int numerator = 0, denominator = 0; // as the bar gives them
    int key = 0;
    std::string marker;
    std::vector<gp_beat> first;
    std::vector<gp_beat> second = {};
};

// A six-string guitar track in standard tuning; two voices when any bar has a second one.
gp_track Track(const std::vector<BarData>& bars, int channel = 1)
{
    gp_track t;
    t.name = "Guitar";
    t.channel = channel;
    t.strings = 6;
    t.tuning = {40, 45, 50, 55, 59, 64};
    for (const BarData& b : bars)
        if (!b.second.empty()) t.voices = 2;
    // Each half of the metre is carried on by itself from 4/4: after 3/8, a bar giving only the
    // numerator 2 is in 2/8.
    int num = 4, den = 4;
    for (std::size_t m = 0; m < bars.size(); ++m) {
        const BarData& given = bars[m];
        if (given.numerator) num = given.numerator;
        if (given.denominator) den = given.denominator;
        gp_bar bar;
        bar.flags = given.flags;
        bar.numerator = given.numerator;
        bar.denominator = given.denominator;
        bar.time_numerator = num;
        bar.time_denominator = den;
        // Unlike the metre, the key is not carried on: a bar that gives none has 0 here, and
        // kBarKey tells whether the value counts.
        bar.key = given.key;
        bar.marker = given.marker;
        for (int v = 0; v < t.voices; ++v) {
            const auto& beats = v == 0 ? given.first : given.second;
            // The beats go into one list, bar by bar and voice 0 before voice 1, the order in
            // which the reader leaves them. A voice without beats gets a count of 0 and the
            // position where it would have started.
            bar.voice_first_beat[v] = static_cast<int>(t.beats.size());
            bar.voice_beat_count[v] = static_cast<int>(beats.size());
            // Taken by value, because bar and voice are filled in on the copy.
            for (gp_beat b : beats) {
                b.bar = static_cast<int>(m);
                b.voice = v;
                t.beats.push_back(b);
            }
        }
        bar.first_beat = bar.voice_first_beat[0];
        bar.beat_count = bar.voice_beat_count[0];
        t.bars.push_back(bar);
    }
    return t;
}

// One slot a word: "|17" bar line (with "'text'" for a caption and "k" and
// the value of a key event), "T3/4" time signature, "K275" key-change chord,
// "r3" rest and "3(0:64)" a chord of rhythm 3 with course 0 at pitch 64
// (":o" ornament, ":l" flags word in hex, ":v" options when set).
std::string Describe(const nChordArray& voice)
{
    std::ostringstream s;
    for (const nChord* c : voice) {
        if (!c) continue;
        if (s.tellp() > 0) s << ' ';
        // Bar lines, time signatures and key chords are told apart before rests and notes, because
        // they are slots of the same list and carry their content in events rather than in notes.
        if (c->IsBarLine()) {
            s << '|' << c->flags;
            for (const CMetaEvent* e : c->events) {
                if (e->type == MetaType::Caption) s << '\'' << e->text.ToUtf8() << '\'';
                if (e->type == MetaType::ClefChange) s << 'k' << e->value3;
            }
        } else if (c->flags == 18) {
            // A slot without the expected event prints 0 for its values, so the comparison fails
            // with readable text and no null pointer is followed.
            const CMetaEvent* e = c->events.FindType(MetaType::TimeSignature);
            s << 'T' << (e ? e->value2 : 0) << '/' << (e ? e->value3 : 0);
        } else if (c->flags == 146) {
            const CMetaEvent* e = c->events.FindType(MetaType::ClefChange);
            s << 'K' << (e ? e->value3 : 0);
        } else if (c->IsRest()) {
            // Only the low byte of rhythm holds the length with its dot and triplet parts; the
            // rest is masked off.
            s << 'r' << (c->rhythm & 0xFF);
        } else {
            s << (c->rhythm & 0xFF) << '(';
            bool first = true;
            for (const nNotes* n : c->notes) {
                if (!first) s << ' ';
                first = false;
                s << int(n->course) << ':' << int(n->pitch);
                if (n->ornament) s << ":o" << int(n->ornament);
                // Links are flag bits and easier to read in hex. The stream is set back to decimal
                // at once, or every later number would print in hex too.
                if (n->links) s << ":l" << std::hex << n->links << std::dec;
                if (n->options) s << ":v" << int(n->options);
            }
            s << ')';
        }
    }
    return s.str();
}

// What one conversion leaves behind: the voice as text, the count returned, and the metre and key
// of the section. The -1 cannot be mistaken for a key that was set.
struct Converted {
    std::string voice;
    int notes = 0;
    int numerator = 0, denominator = 0;
    int keyCount = -1, keyFlats = -1;
};

// Runs ImportTracks on a cleared section and a new instrument, without a file or a document. The
// tests compare the text of the first voice.
Converted Convert(const gp_track& track)
{
    GuitarProDoc import;
    CSystemArray section;
    section.ClearAll();
    CInstrumentDlg definition;
    Converted out;
    out.notes = import.ImportTracks(section, track, definition);
    out.voice = Describe(definition.m_voice1);
    out.numerator = section.m_metreNumerator;
    out.denominator = section.m_metreDenominator;
    out.keyCount = section.m_key.GetCount();
    out.keyFlats = section.m_key.IsFlats();
    // Holds for every conversion, also one with two voices. EXPECT is used because ASSERT returns
    // without a value and so cannot stand in a function that returns one.
    EXPECT_TRUE(definition.m_voice2.IsEmpty()) << "the second voice is merged into the first";
    return out;
}

// The two halves of a time signature have a bit each; most cases give both.
constexpr unsigned kTime = kBarNumerator | kBarDenominator;

struct TrackCase {
    const char* what;
    std::vector<BarData> bars;
    std::string voice;
};

class GpTrackConversion : public ::testing::TestWithParam<TrackCase> {};

// Each case is one track and the full text of its voice, so a slot too many or too few fails as
// surely as a wrong one.
TEST_P(GpTrackConversion, GivesTheseSlots)
{
    EXPECT_EQ(Convert(Track(GetParam().bars)).voice, GetParam().voice);
}

// The tables below copy this object while they are built. Objects of one source file are built in
// the order of their definition, so it has to stay above them.
const gp_beat kQuarterE = Beat(3, {{0, 0}}); // the open first string, E4

INSTANTIATE_TEST_SUITE_P(
    Bars, GpTrackConversion,
    ::testing::Values(
        TrackCase{"a bar of one empty beat fills the bar with rests of the metre",
                  {{kTime, 3, 4, 0, "", {Empty()}}},
                  "|17 T3/4 r3 r3 r3"},
        TrackCase{"a bar of one rest beat likewise", {{kTime, 6, 8, 0, "", {Beat(1)}}}, "|17 T6/8 r4 r4 r4 r4 r4 r4"},
        TrackCase{"a bar that gives only the numerator keeps the denominator in force",
                  {{kTime, 3, 8, 0, "", {kQuarterE}}, {kBarNumerator, 2, 0, 0, "", {kQuarterE}}},
                  "|17 T3/8 3(0:64) |17 T2/8 3(0:64)"},
        TrackCase{"repeats, markers and double bars, the last one met winning",
                  {{kBarRepeatBegin, 0, 0, 0, "", {kQuarterE}},
                   {kBarRepeatBegin | kBarRepeatEnd, 0, 0, 0, "", {kQuarterE}},
                   {kBarRepeatEnd | kBarMarker, 0, 0, 0, "Verse", {kQuarterE}},
                   {kBarMarker, 0, 0, 0, "", {kQuarterE}},
                   {kBarRepeatBegin | kBarDoubleBar, 0, 0, 0, "", {kQuarterE}}},
                  "|145 3(0:64) |129 3(0:64) |49'Verse' 3(0:64) |49 3(0:64) |49 3(0:64)"},
        TrackCase{"the first key sets the section's key; later ones are events on the bar line "
                  "or, after a time signature, on a chord of their own",
                  {{kBarKey, 0, 0, -3, "", {kQuarterE}},
                   {kBarKey, 0, 0, 2, "", {kQuarterE}},
                   {kTime | kBarKey, 2, 4, -3, "", {kQuarterE}},
                   {kBarRepeatBegin | kBarKey, 0, 0, 0, "", {kQuarterE}}},
                  "|17 3(0:64) |25k274 3(0:64) |17 T2/4 K259 3(0:64) |25k256 3(0:64)"},
        TrackCase{"a bar holding more than its metre goes on in a bar of its own; the next bar starts where "
                  "the file starts it",
                  {{kTime, 2, 4, 0, "", {kQuarterE, kQuarterE, kQuarterE}}, {0, 0, 0, 0, "", {kQuarterE}}},
                  "|17 T2/4 3(0:64) 3(0:64) |17 3(0:64) |17 3(0:64)"},
        TrackCase{"rhythm: dotted eighth, triplet eighth, sixty-fourth",
                  {{0, 0, 0, 0, "", {Beat(4, {{0, 0}}, kBeatDotted), Beat(4, {{0, 0}}, 0, 1), Beat(7, {{0, 0}})}}},
                  "|17 12(0:64) 20(0:64) 7(0:64)"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Pitch is the open string plus the fret: string 5 at fret 3 is 40 + 3 = 43. The tie on string 0
// says fret 5 but keeps 67, which is 64 + 3 from the bar before; on string 2 nothing came before,
// so its fret counts, 55 + 2 = 57, and no tie is set. For grace notes the fret is compared with
// the main note's: 0 lies below 2 and gives ornament 5, 4 lies above and gives 69. An accented
// note has its ornament taken already and stays 17.
INSTANTIATE_TEST_SUITE_P(
    Notes, GpTrackConversion,
    ::testing::Values(
        TrackCase{"strings and frets become courses and sounding pitches, ordered by course",
                  {{0, 0, 0, 0, "", {Beat(3, {{5, 3}, {0, 12}, {2, 2}})}}},
                  "|17 3(0:76 2:57 5:43)"},
        TrackCase{"marks: accent, staccato, harmonic, and a dead palm-muted note keeps its mark",
                  {{0,
                    0,
                    0,
                    0,
                    "",
                    {Beat(3, {{0, 1, kNoteAccent},
                              {1, 1, kNoteStaccato},
                              {2, 1, kNoteNaturalHarmonic},
                              {3, 1, kNoteDead | kNotePalmMute}})}}},
                  "|17 3(0:65:o17 1:60:o87 2:56:o27 3:51:o91)"},
        TrackCase{"a slide replaces the hammer-on and let-ring codes; a bend sets its code",
                  {{0,
                    0,
                    0,
                    0,
                    "",
                    {Beat(3, {{0, 0, kNoteHammer | kNoteLetRing},
                              {1, 0, kNoteHammer | kNoteSlide},
                              {2, 0, 0, {{kAttrBend, 100}}}})}}},
                  "|17 3(0:64:l401 1:59:l2400 2:55:l500)"},
        TrackCase{"a tie takes the pitch of the note before it on the course, across a bar line; "
                  "one with nothing before it on its course stays a plain note",
                  {{0, 0, 0, 0, "", {Beat(3, {{0, 3}, {1, 1}})}},
                   {0, 0, 0, 0, "", {Beat(3, {{0, 5, kNoteTied}, {2, 2, kNoteTied}})}}},
                  "|17 3(0:67 1:60) |17 3(0:67:l800 2:57)"},
        TrackCase{"a trill, and a note's own duration within a chord",
                  {{0,
                    0,
                    0,
                    0,
                    "",
                    {Beat(3, {{0, 0}, {1, 0, 0, {{kAttrTrill, 2}}}, {2, 0, 0, {{kAttrDuration, (5 << 4) | 0x100}}}})}}},
                  "|17 3(0:64 1:59:o4 2:55:v14)"},
        TrackCase{"grace notes from below and above become acciaccaturas; a note's own mark stays",
                  {{0,
                    0,
                    0,
                    0,
                    "",
                    {Beat(3, {{0, 2, 0, {{kAttrGrace, 0}}},
                              {1, 2, 0, {{kAttrGrace, 4}}},
                              {2, 2, kNoteAccent, {{kAttrGrace, 0}}}})}}},
                  "|17 3(0:66:o5 1:61:o69 2:57:o17)"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(GpTrackConversion, FingersGoToTheTwoHalvesOfTheMarkingByte)
{
    GuitarProDoc import;
    CSystemArray section;
    section.ClearAll();
    CInstrumentDlg definition;
    import.ImportTracks(section,
                        Track(
                            {{ 0,
                               0,
                               0,
                               0,
                               "",
                               { Beat(3,
                                      {{ 0,
                                         0,
                                         0,
                                         { {kAttrLeftFinger, 2},
                                           { kAttrRightFinger,
                                             1 } } }}) } }}),
                        definition);
    // Slot 0 is the bar line in front of the first bar, so the chord is slot 1.
    ASSERT_EQ(definition.m_voice1.GetSize(), 2);
    // The left finger, 2, goes to the high half and the right finger, 1, to the low half.
    EXPECT_EQ(definition.m_voice1.GetAt(1)->notes.GetAt(0)->fingering, 0x21);
}

// The opening metre and key belong to the section. Later ones appear only in the voice and must
// not overwrite them.
TEST(GpTrackConversion, FirstSignaturesGoToTheSection)
{
    const Converted c =
        Convert(Track({{kTime | kBarKey, 3, 4, -3, "", {kQuarterE}}, {kTime | kBarKey, 6, 8, 4, "", {kQuarterE}}}));
    EXPECT_EQ(c.numerator, 3);
    EXPECT_EQ(c.denominator, 4);
    EXPECT_EQ(c.keyCount, 3);
    EXPECT_EQ(c.keyFlats, 1);
    // The opening 3/4 is a slot as well, while the opening key is not. The second key follows a
    // time signature and so gets a chord of its own, with 256 + 16 + 4 = 276 for four sharps.
    EXPECT_EQ(c.voice, "|17 T3/4 3(0:64) |17 T6/8 K276 3(0:64)");

    const Converted major = Convert(Track({{kBarKey, 0, 0, 0, "", {kQuarterE}}}));
    EXPECT_EQ(major.keyCount, 0);
    EXPECT_EQ(major.keyFlats, 1) << "C major counts as flat";
}

// Follows a key change from the import to the drawn staff. The event has to be understood by the
// scan for key changes and by the drawing alike, so both are asked about the same imported voice.
TEST(GpTrackConversion, AFlatKeyChangeScansAndDrawsAsFlatsWithNoClef)
{
    // C major, then three flats from the second bar line on.
    GuitarProDoc import;
    CSystemArray section;
    section.ClearAll();
    CInstrumentDlg definition;
    import.ImportTracks(section,
                        Track({{kBarKey,
                                0,
                                0,
                                0,
                                "",
                                { kQuarterE }},
                               { kBarKey,
                                 0,
                                 0,
                                 -3,
                                 "",
                                 { kQuarterE } }}),
                        definition);

    // The scan runs over the voice and leaves the last key it met in scanned, through the adapter.
    CKey scanned;
    nKeyAdapter target(scanned);
    definition.m_voice1.ScanKeyChanges(target);
    EXPECT_EQ(scanned.GetCount(), 3);
    EXPECT_TRUE(scanned.IsFlats());

    stafffix::Section f;
    stafffix::Staff(f.Def(), false);
    // The drawing fixture gets copies of the chords, so the imported definition keeps its own.
    nChordArray& voice = f.Part().m_voice1;
    for (const nChord* c : definition.m_voice1)
        if (c) voice.Add(new nChord(*c));
    // The copied chords need their times in the bar worked out before the staff is drawn.
    voice.RebuildTiming(4, 4);
    const std::string log = stafflog::Log(f);
    // The log of drawing calls is searched by glyph. Three flats, no sharps and no clef glyph show
    // that the event is taken as a change of key and not of clef, although both use the same type
    // of event.
    EXPECT_EQ(stafflog::Count(log, stafflog::G(151)), 3) << "flats";
    EXPECT_EQ(stafflog::Count(log, stafflog::G(150)), 0) << "sharps";
    EXPECT_EQ(stafflog::Count(log, stafflog::G(33)), 0) << "an inserted clef";
    EXPECT_EQ(stafflog::LaidOut(f).drawnClef, CClef::clefG);
    EXPECT_EQ(f.Part().GetAt(0)->m_clef, CClef::clefG);
}

// Two notes, none and one make 3: the tied note counts, the rest beat adds nothing.
TEST(GpTrackConversion, CountsEveryNoteOfTheBeats)
{
    EXPECT_EQ(
        Convert(Track({{0, 0, 0, 0, "", {Beat(3, {{0, 0}, {1, 0, kNoteTied}}), Beat(3), Beat(3, {{2, 0}})}}})).notes,
        3);
}

// Two voices (Guitar Pro 5): bar starts stay in the first voice, and the
// second voice's notes join it at their time, also after an incomplete bar
// and after bars where the second voice is empty.
TEST(GpTrackConversion, SecondVoiceMergesIntoTheFirstKeepingTheBars)
{
    const gp_beat half = Beat(2, {{0, 0}});
    const Converted c = Convert(Track({
        {kTime, 4, 4, 0, "", {kQuarterE}, {Empty()}}, // a pickup of one quarter
        {kBarMarker | kBarKey, 0, 0, 2, "A", {half, half}, {Beat(3), Beat(3, {{5, 0}}), Beat(2)}},
        {kTime, 3, 4, 0, "", {Empty()}, {Beat(2, {{4, 2}}), Beat(3)}},
    }));
    // Bar 1 keeps its single quarter and is not filled up. In bar 2 the low E of voice 1 enters at
    // the second quarter, so the first half note is cut to a quarter and the second stays whole.
    // That bar's key is the first of the song and goes to the section, not to the bar line. In bar
    // 3 the first voice supplies three quarter rests, and the half note, 45 + 2 = 47, takes the
    // place of the first with its options set.
    EXPECT_EQ(c.voice, "|17 T4/4 3(0:64) |49'A' 3(0:64) 3(5:40) 2(0:64) |17 T3/4 3(4:47:v129) r3 r3");
}

TEST(GpTrackConversion, SongInformationFillsTheHeadings)
{
    CSystemArray section;
    std::map<std::string, std::string> info = {{"TITLE", "T\xe9"},  {"SUBTITLE", ""},     {"COMPOSER", "C"},
                                               {"ARTIST", "A"},     {"ALBUM", "B"},       {"COPYRIGHT", ""},
                                               {"TRANSCRIBER", ""}, {"INSTRUCTIONS", "I"}};
    GuitarProDoc::ImportSongInfo(info, section);
    // The reader's strings hold one byte a character; 0xE9 has to come out as the two UTF-8 bytes
    // of the same letter.
    EXPECT_EQ(section.m_titleBlock.m_text.ToUtf8(), "T\xc3\xa9");
    EXPECT_EQ(section.m_authorBlock.m_text.ToUtf8(), "C\rInterpret: A -- in: B");
    EXPECT_EQ(section.m_commentsBlock.m_text.ToUtf8(), "I");
    info["SUBTITLE"] = "S";
    info["COPYRIGHT"] = "(c)";
    info["TRANSCRIBER"] = "X";
    // The same section is filled a second time, and the headings must be replaced, not added to.
    GuitarProDoc::ImportSongInfo(info, section);
    EXPECT_EQ(section.m_titleBlock.m_text.ToUtf8(), "T\xc3\xa9\rS");
    EXPECT_EQ(section.m_authorBlock.m_text.ToUtf8(), "C\rInterpret: A -- in: BCopyright: (c)Transcribed by: X");
}

// Gives the document one empty section and makes it current. The first store is done here so that
// a test comparing two later stores sees only what the import changed.
void NewDocument(CPellarkDoc& doc)
{
    doc.DeleteContents();
    doc.m_sections.Add(new CSystemArray);
    doc.m_sections.m_current = 0;
    // A new document's first store fills tables that later stores keep.
    Store(doc);
}

// Writes into a folder of the build tree, replacing a file of the same name. The temporary stream
// is closed before the path is returned, and no bytes give a file of length 0.
std::filesystem::path WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    auto path = std::filesystem::path(CORVIN_BUILD_DIR) / "gp-import-test" / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
}

TEST(GpImportDocument, AFileBecomesTheLastAndCurrentSection)
{
    // Collects messages in a list in place of showing them, so the tests can count them.
    QuietPrompt prompt;
    CPellarkDoc doc;
    NewDocument(doc);
    gptest::Marks marks;
    const auto path = WriteFile("v5.gp5", gptest::MakeV5(marks).b);
    std::string asked;
    // The file dialog is passed in as a function. It gets the pattern and the title, puts the
    // chosen path into p and returns true, or returns false for a cancel.
    int result = ImportGuitarProFile(doc, [&](const char* pattern, const char* title, std::string& p) {
        asked = std::string(pattern) + " " + title;
        p = path.string();
        return true;
    });
    ASSERT_EQ(result, 1) << (prompt.messages.empty() ? "" : prompt.messages.back());
    EXPECT_EQ(asked, "*.gp4;*.gp3;*.gp5 Open a GuitarPro file...");
    // The import adds a section after the one already there and makes it current; it does not fill
    // the empty one.
    ASSERT_EQ(doc.m_sections.GetSize(), 2);
    EXPECT_EQ(doc.m_sections.m_current, 1);
    EXPECT_TRUE(doc.IsModified());
    CSystemArray* s = doc.GetCurrentSection();
    EXPECT_EQ(s->m_position, 1);
    EXPECT_EQ(s->m_titleBlock.m_text.ToUtf8(), "Five");
    ASSERT_EQ(s->m_definitions.GetSize(), 1);
    const CInstrumentDlg* d = s->m_definitions.GetAt(0);
    ASSERT_EQ(d->GetStaffCount(), 1);
    EXPECT_EQ(d->GetStaff(0)->m_tablature, 1);
    EXPECT_EQ(d->GetStaff(0)->m_spacingBelow, 3);
    EXPECT_EQ(d->m_tab.m_style, CTabInstrument::styleModern);
    EXPECT_TRUE(prompt.messages.empty());
}

TEST(GpImportDocument, FailuresAndCancelLeaveTheDocumentAsItWas)
{
    gptest::Marks marks;
    std::vector<std::uint8_t> v3 = gptest::MakeV3(marks).b;
    // Half the file keeps a good version text, so the reader accepts the format and fails further
    // on.
    std::vector<std::uint8_t> shortFile(v3.begin(), v3.begin() + static_cast<long>(v3.size() / 2));
    std::vector<std::uint8_t> badVersion = v3;
    // Byte 0 is the length of the version text, so byte 1 is its first letter.
    badVersion[1] = 'X';
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::string message;
    };
    for (const Case& c : {Case{"short.gp3", shortFile, GuitarProDoc::kUnreadable},
                          Case{"version.gp3", badVersion, GuitarProDoc::kUnreadable},
                          Case{"empty.gp3", {}, GuitarProDoc::kUnreadable}}) {
        QuietPrompt prompt;
        CPellarkDoc doc;
        NewDocument(doc);
        // Taken after NewDocument has stored once, so that two stores of an unchanged document are
        // equal.
        const auto before = Store(doc);
        const auto path = WriteFile(c.name, c.bytes);
        EXPECT_EQ(ImportGuitarProFile(doc,
                                      [&](const char*, const char*, std::string& p) {
                                          p = path.string();
                                          return true;
                                      }),
                  0)
            << c.name;
        // Compares all that would be saved, which also catches a section added and not removed
        // again.
        EXPECT_EQ(Store(doc), before) << c.name;
        EXPECT_FALSE(doc.IsModified()) << c.name;
        // One message for each failure, and the same text whatever the reader's reason was.
        ASSERT_EQ(prompt.messages.size(), 1u) << c.name;
        EXPECT_EQ(prompt.messages[0], "|" + c.message) << c.name;
    }
    QuietPrompt prompt;
    CPellarkDoc doc;
    NewDocument(doc);
    const auto before = Store(doc);
    EXPECT_EQ(ImportGuitarProFile(doc, [](const char*, const char*, std::string&) { return false; }), 0);
    EXPECT_EQ(Store(doc), before);
    EXPECT_TRUE(prompt.messages.empty()) << "a cancelled dialog says nothing";
}

// When no track has a note, every track is kept, unlike a song where some have notes and the
// silent ones are left out. Both an empty beat and a rest beat have to fill their bar.
TEST(GpImportDocument, ASongOfRestsComesInAsItsBarsOfRests)
{
    QuietPrompt prompt;
    CPellarkDoc doc;
    NewDocument(doc);
    // No file is read: the reader's records are filled by hand. Its track and bar counts are
    // separate fields and have to be set to match the tracks.
    GuitarProDoc import;
    import.m_owner = &doc;
    import.m_reader.song.tracks = {Track({{kTime,
                                           4,
                                           4,
                                           0,
                                           "",
                                           { Empty() }},
                                          { 0,
                                            0,
                                            0,
                                            0,
                                            "",
                                            { Beat(3) } }}),
                                   Track({{kTime,
                                           4,
                                           4,
                                           0,
                                           "",
                                           { Empty() }},
                                          { 0,
                                            0,
                                            0,
                                            0,
                                            "",
                                            { Empty() } }})};
    import.m_reader.track_count = 2;
    import.m_reader.bar_count = 2;
    import.m_reader.song.tracks[1].name = "Bass";
    import.m_reader.song.tracks[1].tuning = {28, 33, 38, 43};
    // Every track keeps its tuning and its bars, each a bar of rests.
    ASSERT_EQ(import.ImportSong(), 1) << (prompt.messages.empty() ? "" : prompt.messages[0]);
    EXPECT_TRUE(prompt.messages.empty());
    CSystemArray* s = doc.GetCurrentSection();
    ASSERT_EQ(s->m_definitions.GetSize(), 2);
    EXPECT_EQ(s->m_definitions.GetAt(1)->GetName().ToUtf8(), "Bass");
    // The courses follow the length of the tuning, which was cut to four; strings still says six
    // from Track.
    EXPECT_EQ(s->m_definitions.GetAt(1)->m_tab.GetCourseCount(), 4);
    // The reader's tuning starts with the lowest string and the instrument's with the first
    // course, so 43, last in the list, becomes course 0.
    EXPECT_EQ(s->m_definitions.GetAt(1)->m_tab.GetTuning().GetOpenMidi(0), 43);
    EXPECT_EQ(std::make_pair(s->m_metreNumerator, s->m_metreDenominator), std::make_pair(4, 4));
    for (int p = 0; p < 2; ++p) {
        int restTicks = 0;
        // The song is laid out in systems, so an instrument's rests are summed over all of them.
        // Bar lines, signatures and continuation bars are passed over, as they would spoil the
        // sum.
        for (const CStaveArray* system : *s)
            for (const nChord* c : system->GetAt(p)->m_voice1)
                if (c && c->IsOrdinary() && !c->IsContinuationBar()) {
                    EXPECT_TRUE(c->notes.IsEmpty());
                    restTicks += c->DurationTicks();
                }
        // A whole note is 768 ticks, so two bars of 4/4 make 1536.
        EXPECT_EQ(restTicks, 2 * 768) << p; // two whole bars
    }
}

TEST(GpImportDocument, OnlyTracksWithNotesBecomeInstrumentsAndDrumsDrawThreeLines)
{
    QuietPrompt prompt;
    CPellarkDoc doc;
    NewDocument(doc);
    GuitarProDoc import;
    import.m_owner = &doc;
    // A drum track on channel 10 with an all-zero tuning: the fret is then the key to sound, 0 +
    // 38 = 38.
    gp_track drums = Track({{kTime, 4, 4, 0, "", {Beat(1, {{0, 38}})}}}, 10);
    drums.name = "Drums";
    drums.tuning = {0, 0, 0, 0, 0, 0};
    gp_track silent = Track({{kTime, 4, 4, 0, "", {Empty()}}});
    silent.name = "Silent";
    gp_track guitar = Track({{kTime, 4, 4, 0, "", {Beat(1, {{5, 1}})}}});
    // Beyond the highest MIDI program; the instrument is expected to be held to 127.
    guitar.program = 300;
    import.m_reader.song.tracks = {drums, silent, guitar};
    import.m_reader.track_count = 3;
    import.m_reader.bar_count = 1;
    ASSERT_EQ(import.ImportSong(), 1);
    CSystemArray* s = doc.GetCurrentSection();
    // The silent track is left out because others have notes, so the guitar, third in the file, is
    // the second instrument.
    ASSERT_EQ(s->m_definitions.GetSize(), 2);
    EXPECT_EQ(s->m_definitions.GetAt(0)->GetName().ToUtf8(), "Drums");
    // Three lines for the drums although the track has six strings; the guitar keeps a line for
    // each string.
    EXPECT_EQ(s->m_definitions.GetAt(0)->m_tab.GetLineCourses(), 3);
    EXPECT_EQ(s->m_definitions.GetAt(1)->GetName().ToUtf8(), "Guitar");
    EXPECT_EQ(s->m_definitions.GetAt(1)->m_tab.GetLineCourses(), 6);
    EXPECT_EQ(s->m_definitions.GetAt(1)->m_midi.m_program, 127);
    EXPECT_EQ(s->m_definitions.GetAt(1)->m_tab.GetTuning().GetOpenMidi(0), 64);
    EXPECT_EQ(s->m_definitions.GetAt(1)->m_tab.GetTuning().GetOpenMidi(5), 40);
    // The drum note sounds its key.
    const nChordArray& v = s->GetSystem(0)->GetAt(0)->m_voice1;
    // The piece holds a single sounding chord, so the last pitch the loop finds is that note's.
    int pitch = 0;
    for (const nChord* c : v)
        if (c && c->IsOrdinary() && !c->notes.IsEmpty()) pitch = c->notes.GetAt(0)->pitch;
    EXPECT_EQ(pitch, 38);
}

} // namespace

// The chord diagrams of a song become charts of the track's alfabeto, one
// letter a diagram, and each named chord shows its chart.
TEST(GpImportDocument, ChordDiagramsBecomeTheTracksChartsShownOnTheirChords)
{
    const std::filesystem::path path = std::filesystem::path(CORVIN_CORPUS_DIR) / "guitarpro5" / "chords.gp5";
    // The song is a corpus file, which may be absent; the test is then skipped and not failed.
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " not found";
    QuietPrompt prompt;
    CPellarkDoc doc;
    NewDocument(doc);
    ASSERT_EQ(ImportGuitarProFile(doc,
                                  [&](const char*, const char*, std::string& p) {
                                      p = path.string();
                                      return true;
                                  }),
              1);
    CSystemArray* s = doc.GetCurrentSection();
    ASSERT_GE(s->m_definitions.GetSize(), 1);
    CInstrumentDlg* d = s->m_definitions.GetAt(0);
    const CAlfabeto& chart = d->m_tab.m_alfabeto;
    ASSERT_EQ(chart.GetCount(), 8) << "eight diagrams, no two alike";
    // The first, C: strings from the first at 0 1 0 2 3, the sixth not played.
    const nChord* c = chart.FindChordByLetter('A');
    // Letters are given out in order of appearance, so A is the diagram of the first chord.
    ASSERT_TRUE(c);
    std::map<int, int> frets;
    // A chart note's pitch is the open string plus the fret plus 23, so both are taken off to get
    // the fret back. A course that is not played has no note, and so course 5 is absent from the
    // map.
    for (const nNotes* n : c->notes.items()) frets[n->course] = n->pitch - 23 - d->m_tab.GetOpenPitch(n->course);
    EXPECT_EQ(frets, (std::map<int, int>{{0, 0}, {1, 1}, {2, 0}, {3, 2}, {4, 3}}));
    std::vector<std::string> shown;
    // Gathers the first instrument's chords into one voice, so that the chart events can be read
    // in playing order.
    CInstrumentDlg* voice = s->RebuildVoiceList(0, 0, 0, 0);
    for (const nChord* x : voice->GetVoice(0))
        if (x)
            if (const CMetaEvent* e = x->events.FindType(MetaType::AlfabetoChart))
                shown.push_back(e->text.ToUtf8() + " " + static_cast<char>('A' + e->value1));
    voice->GetVoice(0).RemoveAll();
    // The name does not decide the letter: C stands once with chart A and once with chart C,
    // because the two diagrams differ.
    EXPECT_EQ(shown, (std::vector<std::string>{"C A", "Cm B", "C C", "Cm D", "D E", "Dm F", "D G", "Dm H"}));
}
