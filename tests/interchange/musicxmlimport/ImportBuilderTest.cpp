// The section builder over hand-made tag lists: what each tag does to the
// section, and tag lists a faulty converter could make, which must neither
// crash nor change what they do not address.
#include "ImportFacts.h"
#include "interchange/musicxmlimport/MusicXMLImport.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace importfacts;
using MusicXML2::corvinelement;
using MusicXML2::Scorvinelement;

namespace {

// "staff 1 1 1 0 0; note 48 1 1 _ 260 0; bar": tags split at ";", parameters
// at blanks, "_" an empty text.
Scorvinelement Tags(const std::string& text)
{
    Scorvinelement root = corvinelement::create("corvin");
    std::stringstream all(text);
    std::string item;
    while (std::getline(all, item, ';')) {
        std::stringstream words(item);
        std::string name, p;
        // The blank after a closing ";" forms an item without words. Skipping it lets the pieces
        // be joined freely, each ending in "; ".
        if (!(words >> name)) continue;
        Scorvinelement tag = corvinelement::create(name);
        while (words >> p) tag->add(p == "_" ? std::string() : p);
        root->push(tag);
    }
    return root;
}

const char* kStaff = "staff 1 1 1 0 0; ";
const char* kQuarter = " 1 1 _ 260 0; "; // the rest of a note tag of a quarter

// The default code 260 is 0x104, numerator 1 over denominator 4, a quarter. The builder's chords
// read an octave higher than the tag's pitch: 48 comes out as 60.
std::string NoteTag(int pitch, int code = 260)
{
    return "note " + std::to_string(pitch) + " 1 1 _ " + std::to_string(code) + " 0; ";
}

// The section stays owned here so that a test can look at its definitions and key, while voice
// holds the slots of the first part only.
struct Built {
    std::unique_ptr<CSystemArray> section;
    std::vector<Slot> voice;
};

// Runs the builder without reading any MusicXML: the parts are entered by hand and the tags come
// from text. Tests of a second part ask for two parts and read its voice themselves.
Built Build(const std::string& tags, int parts = 1)
{
    MusicXMLImport import;
    // The parts must stand before BuildSection runs, because the last number of a staff tag is an
    // index into them, counted from 0.
    for (int i = 0; i < parts; ++i) import.m_reader.m_parts.push_back({"P" + std::to_string(i + 1), "Part", 24});
    Built b;
    b.section = import.BuildSection(Tags(tags));
    // Without a section or a definition the voice stays empty, and the caller's own checks report
    // it.
    if (b.section && b.section->m_definitions.GetSize() > 0) b.voice = Voice(*b.section, 0);
    return b;
}

} // namespace

// A whole note is 768 ticks, so a code gives 768 * numerator / denominator: 0x308 is 3/8, or 288,
// and 0x10C is 1/12, or 64. One dot adds half: 0x1104 is 192 + 96 = 288. A zero in either half of
// the fraction falls back to a quarter, 192.
TEST(MusicXmlBuilder, DurationCodesGiveTheChordsLength)
{
    struct Case {
        const char* name;
        int code; // denominator bits 0-7, numerator bits 8-11, dots bits 12-15
        int ticks;
        bool dot;
    } cases[] = {
        {"1/4", 0x104, 192, false},
        {"3/8", 0x308, 288, true},
        {"1/4 with a dot", 0x1104, 288, true},
        {"1/1", 0x101, 768, false},
        {"1/2 dotted", 0x1102, 576, true},
        {"triplet eighth 1/12", 0x10C, 64, false},
        {"triplet quarter 1/6", 0x106, 128, false},
        {"sixty-fourth", 0x140, 12, false},
        {"zero denominator: a quarter", 0x100, 192, false},
        {"zero numerator: a quarter", 0x004, 192, false},
    };
    for (const Case& c : cases) {
        Built b = Build(std::string(kStaff) + NoteTag(48, c.code) + "bar; endstaff");
        std::vector<Slot> chords = Ordinary(b.voice);
        ASSERT_EQ(chords.size(), 1u) << c.name;
        EXPECT_EQ(chords[0].ticks, c.ticks) << c.name;
        // The dot is expected for 3/8 too, although its dots field is 0: the builder has to
        // recognise the length as a dotted quarter.
        EXPECT_EQ((chords[0].rhythm & nChord::kDot) != 0, c.dot) << c.name;
    }
}

// One note of these groups has no whole number of ticks: 768 / 20 is 38.4, and 768 * 3 / 28 is
// about 82.3. Rounding each alone would let the bar drift, so the test checks the sums, 5/20 of
// 768 = 192 and 21/28 of 768 = 576, and not the single lengths.
TEST(MusicXmlBuilder, TupletsOtherThanTripletsKeepTheirGroupsLength)
{
    // Five sixteenths in the time of four, and seven in the time of six.
    std::string five, seven;
    for (int i = 0; i < 5; ++i) five += NoteTag(48, 0x114);  // 1/20
    for (int i = 0; i < 7; ++i) seven += NoteTag(48, 0x31C); // 3/28
    Built b = Build(std::string(kStaff) + five + "bar; " + seven + "bar; endstaff");
    std::vector<int> ticks = Ticks(b.voice);
    ASSERT_EQ(ticks.size(), 12u);
    // The twelve lengths run through both bars: 0 to 4 are the first group, 5 to 11 the second.
    int first = 0, second = 0;
    for (int i = 0; i < 5; ++i) first += ticks[static_cast<size_t>(i)];
    for (int i = 5; i < 12; ++i) second += ticks[static_cast<size_t>(i)];
    EXPECT_EQ(first, 192);
    EXPECT_EQ(second, 576);
}

// Between chord and endchord the notes share one slot; after endchord, or without the pair, each
// note tag makes a chord of its own. Chords gives one string per chord, here with the higher note
// first.
TEST(MusicXmlBuilder, ChordModeGathersNotesIntoOneChord)
{
    Built together =
        Build(std::string(kStaff) + "chord; " + NoteTag(48) + NoteTag(52) + "endchord; " + NoteTag(55) + "endstaff");
    EXPECT_EQ(Chords(together.voice), (std::vector<std::string>{"64 60", "67"}));
    Built apart = Build(std::string(kStaff) + NoteTag(48) + NoteTag(52) + "endstaff");
    EXPECT_EQ(Chords(apart.voice), (std::vector<std::string>{"60", "64"}));
}

// These tags come before the note they belong to, so the builder has to hold them until the next
// chord is made. Several can wait together, as the lyric and the chord name do here.
TEST(MusicXmlBuilder, TextsAndDynamicsGoToTheNextChordANoteMakes)
{
    // Pitch 0 makes a rest: a chord slot without notes.
    Built b = Build(std::string(kStaff) + "intens mf; " + NoteTag(48) + "words Allegro; " + NoteTag(0) +
                    "lyric la; chord_name Am; " + NoteTag(52) + "intens sfz; " + NoteTag(53) + "endstaff");
    std::vector<Slot> chords = Ordinary(b.voice);
    ASSERT_EQ(chords.size(), 4u);
    ASSERT_TRUE(chords[0].Has(MetaType::Dynamic));
    // The value packs two numbers, 4 in the upper half and 100 in the lower 16 bits. A dynamic the
    // table doesn't know gets 0 there, as the last chord shows.
    EXPECT_EQ(chords[0].events[0].value3, 4 * 65536 + 100);
    EXPECT_EQ(chords[0].events[0].text, "mf");
    EXPECT_TRUE(chords[1].notes.empty());
    EXPECT_TRUE(chords[1].Has(MetaType::Caption)) << "a rest still takes the words";
    EXPECT_TRUE(chords[2].Has(MetaType::Lyric));
    ASSERT_TRUE(chords[2].Has(MetaType::ChordName));
    EXPECT_EQ(chords[3].events[0].value3, 0) << "a word outside the table";
}

TEST(MusicXmlBuilder, OnlyTheFirstMetreSetsTheSectionAndLaterOnesOpenABar)
{
    // The later metre's bar line closes the bar before it.
    Built b = Build(std::string(kStaff) + "meter 0 3 4; " + NoteTag(48) + "meter 0 2 4; " + NoteTag(50) + "endstaff");
    // The section keeps 3/4 although 2/4 follows; the later metre lives only in the voice.
    EXPECT_EQ(b.section->m_metreNumerator, 3);
    EXPECT_EQ(b.section->m_metreDenominator, 4);
    ASSERT_GE(b.voice.size(), 5u);
    EXPECT_EQ(b.voice[0].flags, 18) << "the first time signature opens the voice";
    EXPECT_EQ(BarLines(b.voice, 49), 1);
    EXPECT_EQ(BarLines(b.voice, 18), 2);
    // The loop starts at 1 because the opening time signature has no slot before it. Every later
    // one must follow its bar line directly, or the metre would change inside a bar.
    for (size_t i = 1; i < b.voice.size(); ++i)
        if (b.voice[i].flags == 18) EXPECT_EQ(b.voice[i - 1].flags, 49);
}

// The sign of the fifths chooses flats or sharps and the count is held to 7, so 12 gives seven
// sharps and -99 seven flats. No accidentals at all counts as flats.
TEST(MusicXmlBuilder, KeyTagsSetTheSectionKey)
{
    struct Case {
        int fifths, count;
        bool flats;
    } cases[] = {{-3, 3, true}, {0, 0, true}, {2, 2, false}, {7, 7, false}, {12, 7, false}, {-99, 7, true}};
    for (const Case& c : cases) {
        Built b = Build("key " + std::to_string(c.fifths) + "; " + kStaff + NoteTag(48) + "endstaff");
        EXPECT_EQ(b.section->m_key.GetCount(), c.count) << c.fifths;
        EXPECT_EQ(b.section->m_key.IsFlats(), c.flats) << c.fifths;
    }
}

// B flat (MIDI 70) stands on another step in F major than in C or D major.
TEST(MusicXmlBuilder, AStaffsFirstKeySpellsItsNotesAndLaterKeysAreChangesInTheVoice)
{
    // Tag pitch 58 is MIDI 70, by the same octave shift as in the other tests.
    const std::string bb = NoteTag(58);
    // The second staff tag ends in 1 and so goes to the second part, which is why Build is asked
    // for two. The first part has one key at its start, one after a plain bar and one after a bar
    // of style 49.
    Built b = Build(std::string(kStaff) + "key -1; " + bb + "bar; key 2; " + bb + "bar 49; key 0; " + bb +
                        "endstaff; staff 1 1 1 0 1; key 3; " + bb + "endstaff",
                    2);
    EXPECT_EQ(b.section->m_key.GetCount(), 1) << "the score's first key";
    EXPECT_TRUE(b.section->m_key.IsFlats());
    const CKey& first = b.section->m_definitions.GetAt(0)->m_key;
    const CKey& second = b.section->m_definitions.GetAt(1)->m_key;
    EXPECT_EQ(std::make_pair(first.GetCount(), first.IsFlats()), std::make_pair(1, true));
    EXPECT_EQ(std::make_pair(second.GetCount(), second.IsFlats()), std::make_pair(3, false)) << "its own first key";

    std::vector<int> steps;
    for (const Slot& c : Ordinary(b.voice)) steps.push_back(c.notes.at(0).step);
    // The expected steps come from the model's own spelling, so the test checks which key was in
    // force at each note and not the spelling rule itself.
    EXPECT_EQ(steps, (std::vector<int>{CKey(1, true).PitchToStep(70), CKey(2, false).PitchToStep(70),
                                       CKey(0, true).PitchToStep(70)}));
    // If F and D major put the pitch on the same step, the comparison above could pass with the
    // wrong key in force.
    ASSERT_NE(steps[0], steps[1]);
    EXPECT_EQ(Ordinary(Voice(*b.section, 1)).at(0).notes.at(0).step, CKey(3, false).PitchToStep(70));

    // The model's key word: the count, 16 for sharps, 256 for a key set.
    std::vector<std::pair<int, int>> changes; // slot flags, key word
    // The slot's flags are kept with each change, to show which bar line carries it.
    for (const Slot& s : b.voice)
        for (const Event& e : s.events)
            if (e.type == MetaType::ClefChange) changes.emplace_back(s.flags, e.value3);
    // A plain bar line is 17, and the change adds 8 to make 25. Two sharps give 256 + 2 + 16 =
    // 274. The key without accidentals is 256 alone, which keeps it apart from a change that sets
    // no key. The staff's first key, -1, isn't in the list.
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{25, 256 + 2 + 16}, {49 | 8, 256}}))
        << "on the bar line before it, which keeps its style";
    // Where no bar line stands, the change takes a slot of its own.
    Built alone = Build(std::string(kStaff) + "key 0; " + NoteTag(48) + "key 3; " + NoteTag(50) + "endstaff");
    ASSERT_GE(alone.voice.size(), 3u);
    // Slot 1 lies between the two chords, and the key change gives it the flags 146.
    EXPECT_EQ(alone.voice[1].flags, 146);
    EXPECT_TRUE(alone.voice[1].Has(MetaType::ClefChange));
}

// The tempo tag sets the section's tempo, while tempoChange leaves that alone and waits for the
// next chord, like the texts do.
TEST(MusicXmlBuilder, ALaterTempoGoesOnTheNextChord)
{
    Built b = Build("tempo 60; " + std::string(kStaff) + NoteTag(48) + "tempoChange 90; " + NoteTag(50) +
                    "tempoChange 0; " + NoteTag(52) + "endstaff");
    // The tempo takes the low 12 bits of the word; the mask shuts out whatever the upper bits
    // hold.
    EXPECT_EQ(b.section->m_tempoWord & 0xFFF, 60u);
    std::vector<int> tempi;
    for (const Slot& c : Ordinary(b.voice))
        for (const Event& e : c.events)
            if (e.type == MetaType::Tempo) tempi.push_back(e.value1);
    EXPECT_EQ(tempi, std::vector<int>{90}) << "a tempo of 0 sets nothing";
    EXPECT_TRUE(Ordinary(b.voice).at(1).Has(MetaType::Tempo));
}

TEST(MusicXmlBuilder, BarTagsTakeTheModelsBarStylesOnly)
{
    struct Case {
        const char* tag;
        WORD flags;
    } cases[] = {{"bar 49", 49}, {"bar 177", 177},  {"bar 225", 225},     {"bar 193", 193},
                 {"bar 33", 33}, {"bar 161", 161},  {"repeatBegin", 145}, {"repeatEnd", 129},
                 {"bar 18", 17}, {"bar 99999", 17}, {"bar -1", 17}};
    for (const Case& c : cases) {
        Built b = Build(std::string(kStaff) + NoteTag(48) + c.tag + "; " + NoteTag(50) + "endstaff");
        ASSERT_GE(b.voice.size(), 3u) << c.tag;
        // The mask drops the bits 4 and 8, which aren't part of the style; a key change sets 8 on
        // its bar line.
        EXPECT_EQ(b.voice[1].flags & 0xFFF3, c.flags) << c.tag;
    }
    // A metre change after a styled bar line opens no second one.
    Built b = Build(std::string(kStaff) + "meter 0 4 4; " + NoteTag(48) + "bar 129; meter 0 3 4 1; " + NoteTag(50) +
                    "endstaff");
    // The bar line already there serves the new metre, so the 49 that a metre change otherwise
    // opens must not appear.
    EXPECT_EQ(BarLines(b.voice, 129), 1);
    EXPECT_EQ(BarLines(b.voice, 49), 0);
}

TEST(MusicXmlBuilder, ACClefSitsOnItsLine)
{
    Built b = Build(std::string(kStaff) + "clef 2 4 0; " + NoteTag(48) + "clef 2 1 0; " + NoteTag(50) + "clef 2 9 0; " +
                    NoteTag(52) + "endstaff");
    const CClef* staff = b.section->m_definitions.GetAt(0)->GetStaff(0);
    EXPECT_EQ(staff->m_clef, CClef::clefC);
    EXPECT_EQ(staff->m_raiseClef, 2) << "tenor clef: a line above the alto clef's";
    std::vector<std::pair<int, int>> changes; // clef, raise
    for (const Slot& s : b.voice)
        for (const Event& e : s.events)
            if (e.type == MetaType::ClefChange) changes.emplace_back(e.value1, e.value2);
    // A change adds 65536 to the clef's number, while the staff's own m_clef holds the number
    // alone.
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{65536 + CClef::clefC, -4}, {65536 + CClef::clefC, 0}}))
        << "soprano clef, then a line the staff has not";
}

// Everything from grace to endgroup is dropped, both notes and time, and the note after it is read
// as usual.
TEST(MusicXmlBuilder, GraceNotesLeaveNoTrace)
{
    Built b =
        Build(std::string(kStaff) + "grace; " + NoteTag(50) + NoteTag(52) + "endgroup _; " + NoteTag(48) + "endstaff");
    EXPECT_EQ(Chords(b.voice), (std::vector<std::string>{"60"}));
}

// A slur has two forms. Over a short span it is stored in the start note's links, and over a
// longer one as a Legato event on the start chord. Which one applies is known only at slurEnd,
// when the distance is clear, so a change to either form has to keep the other free of a double
// mark.
TEST(MusicXmlBuilder, SlursAreDrawnShortOnTheStartNoteOrLongOnTheStartChord)
{
    // C4 to A3 three chords on: two steps down.
    Built shortSlur = Build(std::string(kStaff) + "slurBegin 1 0; " + NoteTag(48) + NoteTag(50) + NoteTag(52) +
                            NoteTag(45) + "slurEnd 1; endstaff");
    std::vector<Slot> chords = Ordinary(shortSlur.voice);
    ASSERT_EQ(chords.size(), 4u);
    EXPECT_FALSE(chords[0].Has(MetaType::Legato));
    // The links are read from the model's own notes, in a voice list rebuilt from the section.
    CInstrumentDlg* d = shortSlur.section->RebuildVoiceList(0, 0, 0, 0);
    nNotes* start = nullptr;
    // Empty entries, bar lines and rests are passed over, to reach the first chord that has a
    // note.
    for (nChord* c : d->m_voice1)
        if (c && c->IsOrdinary() && !c->notes.IsEmpty()) {
            start = c->notes.GetAt(0);
            break;
        }
    ASSERT_NE(start, nullptr);
    // The slur takes the low seven bits. The mask leaves out the rest of the word, where the tie
    // is kept.
    EXPECT_EQ(start->links & 0x7F, 64 + 16 + 2);
    d->m_voice1.RemoveAll();

    std::string notes;
    // Nine chords, pitches 48 to 56, put the slur's end eight chords after its start, the 8
    // expected in the low byte of value1.
    for (int i = 0; i < 9; ++i) notes += NoteTag(48 + i);
    Built longSlur = Build(std::string(kStaff) + "slurBegin 2 1; " + notes + "slurEnd 2; endstaff");
    chords = Ordinary(longSlur.voice);
    ASSERT_FALSE(chords.empty());
    ASSERT_TRUE(chords[0].Has(MetaType::Legato));
    EXPECT_EQ(chords[0].events[0].value3, 5) << "placed below";
    EXPECT_EQ(chords[0].events[0].value1 & 255, 8);
}

// tieBegin stands before the note it starts on and tieEnd after the note it ends on. The mark goes
// on the later note, across the bar line here, and only if a tie of the same pitch was begun.
TEST(MusicXmlBuilder, TiesMatchThePitchOfABegunTie)
{
    Built b = Build(std::string(kStaff) + "tieBegin; " + NoteTag(48) + "bar; " + NoteTag(48) + "tieEnd; " +
                    NoteTag(50) + "tieEnd; endstaff");
    std::vector<Slot> chords = Ordinary(b.voice);
    ASSERT_EQ(chords.size(), 3u);
    EXPECT_FALSE(chords[0].notes[0].tied);
    EXPECT_TRUE(chords[1].notes[0].tied);
    EXPECT_FALSE(chords[2].notes[0].tied) << "a tie end of another pitch";
}

// The middle note gets its slur from a tag before it and its tie from a tag after it. Both are
// written to the same links word, so the second write must leave the bits of the first alone.
TEST(MusicXmlBuilder, ANoteEndingATieAndStartingASlurKeepsBoth)
{
    MusicXMLImport import;
    import.m_reader.m_parts.push_back({"P1", "Part", 0});
    auto section = import.BuildSection(Tags(std::string(kStaff) + "tieBegin; " + NoteTag(48) + "slurBegin 1 0; " +
                                            NoteTag(48) + "tieEnd; " + NoteTag(50) + "slurEnd 1; endstaff"));
    CInstrumentDlg* d = section->RebuildVoiceList(0, 0, 0, 0);
    std::vector<nNotes*> notes;
    for (nChord* c : d->m_voice1)
        if (c && c->IsOrdinary())
            for (nNotes* n : c->notes.items()) notes.push_back(n);
    // Each chord has one note, so the flat list follows the chords and entry 1 is the middle note.
    ASSERT_EQ(notes.size(), 3u);
    // The tie is read from bits 8 to 11 and the slur from bits 0 to 6. The slur's exact value
    // isn't at issue here, only that it is there.
    EXPECT_EQ(notes[1]->links & 0x0F00, 0x0800);
    EXPECT_NE(notes[1]->links & 0x7F, 0);
    d->m_voice1.RemoveAll();
}

// Stem tags follow the note and act on the chord already made. Flag 128 set means down. It is set
// and not toggled, so a repeated tag changes nothing, and the last tag decides.
TEST(MusicXmlBuilder, StemTagsSetOrClearTheFlagDirection)
{
    Built down = Build(std::string(kStaff) + NoteTag(48) + "stemsDown; stemsDown; endstaff");
    EXPECT_TRUE(Ordinary(down.voice)[0].flags & 128) << "twice the same tag, one direction";
    Built up = Build(std::string(kStaff) + NoteTag(48) + "stemsDown; stemsUp; endstaff");
    EXPECT_FALSE(Ordinary(up.voice)[0].flags & 128);
}

// The fermata comes after its note and marks the chord before it, unlike the texts, which wait for
// the next one. The total stays at two quarters, 2 * 192 = 384.
TEST(MusicXmlBuilder, AFermataMarksItsChordAndAddsNoTime)
{
    Built b = Build(std::string(kStaff) + NoteTag(48) + "fermata; " + NoteTag(50) + "endstaff");
    std::vector<Slot> chords = Ordinary(b.voice);
    ASSERT_EQ(chords.size(), 2u);
    EXPECT_TRUE(chords[0].Has(MetaType::Fermata));
    EXPECT_EQ(TotalTicks(b.voice), 384);
}

TEST(MusicXmlBuilder, ATuningTagSetsTheCoursesOfItsPart)
{
    // The pitches run from the lowest string up while the courses count from the highest down.
    // With capo 2 the first course is 64 + 2 = 66 and the sixth 40 + 2 = 42.
    Built b = Build("tuning 0; courses 6; capo 2; pitches 40 45 50 55 59 64; endtuning; " + std::string(kStaff) +
                    "note 43 1 1 _ 260 1027; endstaff");
    const CTabInstrument& tab = b.section->m_definitions.GetAt(0)->m_tab;
    ASSERT_EQ(tab.GetCourseCount(), 6);
    EXPECT_EQ(tab.GetTuning().GetOpenMidi(0), 66) << "the last pitch is the first course, with the capo";
    EXPECT_EQ(tab.GetTuning().GetOpenMidi(5), 42);
    ASSERT_EQ(Ordinary(b.voice)[0].notes.size(), 1u);
    // 1027 is 4 * 256 + 3, and the fourth string is course 3 when counted from 0. Its open pitch
    // is 50 + 2 = 52, and tag pitch 43 sounds as 55, three above it.
    EXPECT_EQ(Ordinary(b.voice)[0].notes[0].course, 3) << "the string the tag gives";
}

// Tag lists a faulty or hostile converter could make: none may crash, leak or
// reach past what it addresses.
TEST(MusicXmlBuilder, MalformedTagListsAreReadSafely)
{
    // Each case brings its own check, as the harm to look for differs. Most set a sound note
    // beside the faulty tag and expect it to survive. Others show a value being held to its range:
    // 40 courses with three pitches give 3, pitch 300 gives 127, and tempo 99999 gives 4095, the
    // most that 12 bits can hold.
    struct Case {
        const char* name;
        std::string tags;
        std::function<void(const Built&)> check;
    } cases[] = {
        {"tags before the first staff are passed over",
         NoteTag(48) + "bar; fermata; stemsUp; clef 1 4 0; slurEnd 1; tieEnd; " + kStaff + NoteTag(50) + "endstaff",
         [](const Built& b) { EXPECT_EQ(Chords(b.voice), (std::vector<std::string>{"62"})); }},
        {"a staff of a part that has no instrument drops its chords",
         "staff 1 1 1 0 7; " + NoteTag(48) + "bar; endstaff; " + kStaff + NoteTag(50) + "endstaff",
         [](const Built& b) { EXPECT_EQ(Chords(b.voice), (std::vector<std::string>{"62"})); }},
        {"chords after the last endstaff reach no part",
         std::string(kStaff) + NoteTag(48) + "endstaff; " + NoteTag(50) + "bar",
         [](const Built& b) { EXPECT_EQ(Chords(b.voice), (std::vector<std::string>{"60"})); }},
        {"a course count beyond the pitches given",
         "tuning 0; courses 40; capo 0; pitches 40 45 50; endtuning; " + std::string(kStaff) + NoteTag(48) + "endstaff",
         [](const Built& b) { EXPECT_EQ(b.section->m_definitions.GetAt(0)->m_tab.GetCourseCount(), 3); }},
        {"a tuning of a part that has no instrument",
         "tuning 9; courses 2; capo 0; pitches 40 45; endtuning; " + std::string(kStaff) + NoteTag(48) + "endstaff",
         [](const Built& b) { EXPECT_EQ(Chords(b.voice), (std::vector<std::string>{"60"})); }},
        {"a tuning tag at the end of the list", std::string(kStaff) + NoteTag(48) + "endstaff; tuning 0; courses 6",
         [](const Built& b) { EXPECT_EQ(Chords(b.voice), (std::vector<std::string>{"60"})); }},
        {"a slur end without its begin",
         std::string(kStaff) + NoteTag(48) + NoteTag(50) + "slurEnd 1; slurEnd 9; endstaff",
         [](const Built& b) {
             // Neither slur number was begun, so no chord may carry a slur event.
             for (const Slot& s : b.voice) EXPECT_FALSE(s.Has(MetaType::Legato));
         }},
        {"a slur begun on one staff does not end on the next",
         std::string(kStaff) + "slurBegin 1 0; " + NoteTag(48) + "endstaff; staff 1 1 2 1 0; " + NoteTag(50) +
             "slurEnd 1; endstaff",
         [](const Built& b) {
             // Both tags use number 1, but open slurs belong to their staff, and the number alone
             // must not join them.
             for (const Slot& s : b.voice) EXPECT_FALSE(s.Has(MetaType::Legato));
         }},
        {"a metre of no beat type is refused",
         std::string(kStaff) + "meter 0 3 0; meter 0 0 4; " + NoteTag(48) + "endstaff",
         [](const Built& b) {
             // One metre lacks its beat type and the other its beats. Both are refused whole, so
             // the section stays at 4 and no time signature slot appears.
             EXPECT_EQ(b.section->m_metreNumerator, 4);
             EXPECT_EQ(BarLines(b.voice, 18), 0);
         }},
        {"tempo kept in its field", std::string(kStaff) + "tempo 99999; " + NoteTag(48) + "endstaff",
         [](const Built& b) { EXPECT_EQ(b.section->m_tempoWord, 4095u); }},
        {"a tempo of nothing changes nothing", std::string(kStaff) + "tempo -5; " + NoteTag(48) + "endstaff",
         [](const Built& b) { EXPECT_EQ(b.section->m_tempoWord, 100u); }},
        {"a pitch beyond the keyboard", std::string(kStaff) + NoteTag(300) + "endstaff",
         [](const Built& b) { EXPECT_EQ(Chords(b.voice), (std::vector<std::string>{"127"})); }},
        {"a course beyond the instrument falls back to the pitch's course",
         std::string(kStaff) + "note 48 1 1 _ 260 5120; endstaff",
         [](const Built& b) { EXPECT_LT(Ordinary(b.voice)[0].notes[0].course, 16); }},
        {"parameters missing and numbers too long",
         std::string(kStaff) + "note; note 99999999999999999999; key; meter; "
                               "slurBegin; intens; endstaff",
         [](const Built& b) { EXPECT_EQ(b.section->m_key.GetCount(), 0); }},
        {"names between backslashes", std::string("\\staff\\ 1 1 1 0 0; \\note\\ 48") + kQuarter + "\\endstaff\\",
         [](const Built& b) { EXPECT_EQ(Chords(b.voice), (std::vector<std::string>{"60"})); }},
    };
    for (const Case& c : cases) {
        // The checks run inside lambdas, and the trace adds the name of the case to any failure
        // there.
        SCOPED_TRACE(c.name);
        Built b = Build(c.tags);
        // The checks use the section without testing it, so a null one has to stop the test here.
        ASSERT_TRUE(b.section);
        c.check(b);
    }
}
