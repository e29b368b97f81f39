/*
 * Tests the operations that work on a whole section or on the list of sections. Most tests build a
 * section from one text per system, run one operation and check the fields it should and should
 * not have changed. The snapshot tests follow a section through undo: PushUndo stores it as bytes
 * at the front of a bounded list, and GetAt reads the bytes back when the section is first asked
 * for. The others cover key detection, tempo, page metrics, marks, instruments, rhythm and
 * splitting a voice by pitch.
 */
#include "framework/core/Version.h"
#include "support/ScoreBuilder.h"

#include <gtest/gtest.h>

namespace {

using namespace scorebuild;

// Sections have no comparison of their own here, so the tests take two of them as equal when these
// bytes are equal.
std::vector<BYTE> Stored(CSystemArray& s)
{
    return SaveObjectToMemory(s);
}

// ---- snapshots ----------------------------------------------------------------

TEST(Snapshot, CopyHoldsWhatTheArchiveHolds)
{
    CSystemArray s;
    Build(s, {Bars(2), "a b |", ""}, {"x |"});
    // The values set from here on differ from those of a new section, so one that the copy lost
    // would show up in the comparison.
    s.GetAt(2)->m_skip = 1;
    s.GetAt(1)->m_restart = 1;
    s.m_key.Set(3, false);
    s.m_metreNumerator = 3;
    s.m_midiFile = "take.mid";
    s.m_flags = 0x10;
    s.m_titleBlock.m_text = "Galliard";
    s.Update(false); // as after any edit: 3/4 bars laid in
    CUndoSectionArray undo(4);
    EXPECT_EQ(s.PushUndo(undo), 1);
    ASSERT_EQ(undo.GetSize(), 1);
    CSystemArray* copy = undo.GetAt(0);
    // Loading adjusts a lone staff's spacing, as opening a file does; from
    // then on a snapshot of the snapshot is the same bytes.
    ASSERT_EQ(copy->PushUndo(undo), 1);
    EXPECT_EQ(Stored(*undo.GetAt(0)), Stored(*undo.GetAt(1)));
    copy = undo.GetAt(1);
    EXPECT_EQ(Layout(*copy), Layout(s));
    EXPECT_EQ(copy->m_titleBlock.m_text, "Galliard");
    // A deep copy: no chord is shared with the original.
    EXPECT_NE(copy->GetAt(0)->GetAt(0)->m_voice1.GetAt(0), s.GetAt(0)->GetAt(0)->m_voice1.GetAt(0));
    // System 0 has two bars, so system 1 would begin at bar 3; its restart mark makes that 1.
    EXPECT_EQ(copy->GetAt(1)->m_bars.m_firstNumber, 1); // derived data rebuilt by the load
}

// A section made in memory, whose definition has no name of its own: a store
// changes nothing it would write, so the first store is every later one.
TEST(Snapshot, AStoreOfASectionBuiltInMemoryIsRepeatedByTheNext)
{
    CSystemArray s;
    ASSERT_GT(s.m_definitions.GetSize(), 0);
    CInstrumentDlg& d = *s.m_definitions.GetAt(0);
    d.SetName(CString());
    // The tab now has a name while the definition has none. If storing filled the empty name from
    // the tab, the second store would write different bytes from the first.
    d.m_tab.m_name = CString(u"Lute in G");
    const std::vector<BYTE> first = Stored(s);
    EXPECT_EQ(Stored(s), first);
}

TEST(Snapshot, RunsUnderTheProgramVersionWhateverWasOpenedLast)
{
    // The old version is in force for the whole test. The snapshot is written in PushUndo but read
    // later in GetAt, so both steps have to switch to the program's version and put "6.0" back
    // afterwards, as the last line checks.
    ArchiveVersionScope oldFile{CString("6.0")};
    CSystemArray s;
    Build(s, {"a |"});
    s.m_midiFile = "take.mid"; // only files after "9.22" carry it
    s.m_stavesPerPage = 5;
    CUndoSectionArray undo(2);
    ASSERT_EQ(s.PushUndo(undo), 1);
    EXPECT_EQ(undo.GetAt(0)->m_midiFile, "take.mid");
    EXPECT_EQ(undo.GetAt(0)->m_stavesPerPage, 5);
    EXPECT_EQ(GetArchiveVersion(), "6.0");
}

TEST(Snapshot, CapacityKeepsTheNewest)
{
    // A push beyond the capacity drops the oldest snapshot. A capacity of zero or below keeps
    // nothing, yet PushUndo still returns 1, so its result does not say that a snapshot was kept.
    struct Case {
        int capacity, pushes, kept;
    };
    for (const Case& c : {Case{24, 25, 24}, Case{1, 3, 1}, Case{0, 2, 0}, Case{-1, 2, 0}}) {
        CSystemArray s;
        Build(s, {"a |"});
        CUndoSectionArray undo(c.capacity);
        for (int i = 1; i <= c.pushes; ++i) {
            s.m_titleBlock.m_text = CString(std::to_string(i).c_str());
            EXPECT_EQ(s.PushUndo(undo), 1);
        }
        ASSERT_EQ(undo.GetSize(), c.kept) << c.capacity;
        // Titles count up from 1. With 25 pushes and room for 24, index 0 holds "25" and index 23
        // holds "2"; "1" is gone.
        for (int i = 0; i < c.kept; ++i) // newest first
            EXPECT_EQ(undo.GetAt(i)->m_titleBlock.m_text.ToUtf8(), std::to_string(c.pushes - i));
    }
}

TEST(Snapshot, UnreadableBytesGiveNoSection)
{
    // Empty input and a section cut in half both give null and no exception, so a caller has to
    // test the result.
    EXPECT_EQ(LoadSectionFromMemory({}), nullptr);
    CSystemArray s;
    std::vector<BYTE> bytes = Stored(s);
    bytes.resize(bytes.size() / 2);
    EXPECT_EQ(LoadSectionFromMemory(bytes), nullptr);
}

// A snapshot holds the section's stored bytes, and only those, until
// something asks for the section; from then on it holds the section alone.
TEST(Snapshot, IsKeptAsTheStoredBytesUntilReadBack)
{
    CSystemArray s;
    Build(s, {Bars(2), "a b |"});
    s.m_titleBlock.m_text = "Pavan";
    Stored(s); // a section built in memory is settled by its first store
    const size_t stored = Stored(s).size();
    CUndoSectionArray undo(3);
    ASSERT_EQ(s.PushUndo(undo), 1);
    ASSERT_EQ(s.PushUndo(undo), 1);
    EXPECT_FALSE(undo.SnapshotAt(0)->IsReadBack());
    EXPECT_FALSE(undo.SnapshotAt(1)->IsReadBack());
    // Neither snapshot has been read back, so both still count with their full bytes. Once one is
    // read, its bytes no longer count and the sum falls to one times stored.
    EXPECT_EQ(undo.StoredSize(), 2 * stored);
    s.m_titleBlock.m_text = "Galliard"; // after the push: not in the snapshot
    CSystemArray* read = undo.GetAt(0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_titleBlock.m_text, "Pavan");
    EXPECT_EQ(Stored(*read), Stored(*LoadSectionFromMemory(SaveObjectToMemory(*read))));
    EXPECT_TRUE(undo.SnapshotAt(0)->IsReadBack());
    EXPECT_EQ(undo.GetAt(0), read) << "read back once";
    EXPECT_EQ(undo.StoredSize(), stored) << "the bytes of a section read back are let go";
    // Taken out, the section read back is the one handed over.
    EXPECT_EQ(undo.Detach(0).get(), read);
    EXPECT_EQ(undo.GetSize(), 1);
    // Bytes that do not read give no section, each time asked.
    undo.Push(std::make_unique<CSectionSnapshot>(std::vector<BYTE>{1, 2, 3}));
    EXPECT_EQ(undo.GetAt(0), nullptr);
    EXPECT_EQ(undo.GetAt(0), nullptr);
    EXPECT_EQ(undo.Detach(0), nullptr);
    // Detach removed the unreadable snapshot although it returned null, so index 0 is now the
    // older, readable one.
    EXPECT_NE(undo.GetAt(0), nullptr);
}

// ---- key detection ----------------------------------------------------------------

// A voice of one-note chords, one per pitch class listed (0 = C .. 11 = B).
void Notes(CSystemArray& s, const std::vector<int>& classes)
{
    // Drops the eight systems of a new section but not its definition, so the system added next
    // gets a part to write the notes into.
    s.RemoveAll();
    CStaveArray* system = s.AddSystem(0);
    for (int pc : classes) {
        auto* c = new nChord;
        c->rhythm = 3;
        // 60 is a C, so the pitches run from 60 to 71 and the pitch modulo 12 gives the class
        // back.
        c->notes.SetNote(60 + pc, 0, 0, false);
        system->GetAt(0)->m_voice1.Add(c);
    }
}

// The expected result: the number of accidentals, 1 for a flat key or 0 for sharps, and the mode
// word, 1 for minor.
struct KeyCase {
    const char* name;
    std::vector<int> classes;
    int count, flats, minor;
};

TEST(KeyDetection, FromThePitchClassesOfTheFirstInstrument)
{
    // The two even cases differ only in the two notes of class 3 at the end of the second: two Bs
    // stand against two B flats in both, and those notes turn the result from no accidentals to
    // two flats. In the case with more F than C neither B nor B flat occurs, so the three Fs
    // against one C decide.
    const KeyCase cases[] = {
        {"C E G is C major", {0, 4, 7, 0, 4, 7}, 0, 0, 0},
        {"D major", {2, 4, 6, 7, 9, 11, 1, 2, 2}, 2, 0, 0},
        {"B and B flat even, no D sharp: sharps", {11, 11, 10, 10, 0, 2, 5, 7}, 0, 0, 0},
        {"B and B flat even, D sharp: flats", {11, 11, 10, 10, 0, 2, 5, 7, 3, 3}, 2, 1, 0},
        {"a flat key has at least one flat", {5, 5, 10, 10, 10, 11, 0, 2}, 1, 1, 0},
        {"more F than C turns to flats", {5, 5, 5, 0, 9, 7}, 1, 1, 0},
        {"A minor", {9, 9, 9, 0, 4, 2, 11}, 0, 0, 1},
    };
    for (const KeyCase& c : cases) {
        CSystemArray s;
        Notes(s, c.classes);
        s.AnalyzeKeySignature();
        EXPECT_EQ(s.m_key.m_count, c.count) << c.name;
        EXPECT_EQ(s.m_key.m_flats, c.flats) << c.name;
        EXPECT_EQ(s.m_key.m_modeWord, c.minor) << c.name;
        EXPECT_EQ(s.GetDefinition(0)->m_key.m_count, c.count) << c.name; // handed to the definitions
        // The linear voice list that section-wide work goes through must be empty again
        // afterwards, since it only refers to chords that the systems hold.
        EXPECT_TRUE(s.GetDefinition(0)->m_voice1.IsEmpty());
    }
}

TEST(KeyDetection, OnlyTheFirst122ChordsCount)
{
    // With 121 plain chords the 122nd is the first F sharp and still counts, giving one sharp.
    // With 122 plain chords all forty F sharps come too late. The plain notes contain no F
    // natural, so a single F sharp is enough.
    for (const auto& [plain, sharps] : {std::pair{121, 1}, std::pair{122, 0}}) {
        std::vector<int> classes;
        // Gives 0, 4, 7 over and over, the notes C, E and G: i % 3 times 4 is 0, 4 or 8, and the 8
        // is replaced by 7.
        for (int i = 0; i < plain; ++i) classes.push_back((i % 3) * 4 % 12 == 8 ? 7 : (i % 3) * 4);
        for (int i = 0; i < 40; ++i) classes.push_back(6); // F sharp from here on
        CSystemArray s;
        Notes(s, classes);
        s.AnalyzeKeySignature();
        EXPECT_EQ(s.m_key.m_count, sharps) << plain;
    }
}

TEST(KeyDetection, CountsPastTwoHundredAndFiftyFiveNotesOfAClass)
{
    // 64 chords of four Bs (256 notes) against 10 B flats: sharps.
    CSystemArray s;
    Build(s, {""});
    nChordArray& voice = s.GetAt(0)->GetAt(0)->m_voice1;
    // The 74 chords stay below the limit of 122, so all of them count. In a counter of eight bits
    // the 256 Bs would wrap to 0, the ten B flats would outnumber them, and the key would come out
    // flat.
    for (int i = 0; i < 74; ++i) {
        auto* c = new nChord;
        c->rhythm = 3;
        // The pitches 47, 59, 71 and 83 are all class 11, and 58 below is class 10.
        if (i < 64)
            for (int k = 0; k < 4; ++k) c->notes.SetNote(47 + 12 * k, k, 0, true);
        else
            c->notes.SetNote(58, 0, 0, true);
        voice.Add(c);
    }
    s.AnalyzeKeySignature();
    EXPECT_EQ(s.m_key.m_flats, 0);
}

TEST(KeyDetection, SecondVoiceWhenTheFirstIsEmpty)
{
    CSystemArray s;
    Build(s, {""});
    // D, F sharp, A, C sharp and B: the two sharps among them give the expected count of 2.
    for (int pc : {2, 6, 9, 1, 11}) {
        auto* c = new nChord;
        c->rhythm = 3;
        c->notes.SetNote(60 + pc, 0, 0, false);
        s.GetAt(0)->GetAt(0)->m_voice2.Add(c);
    }
    s.AnalyzeKeySignature();
    EXPECT_EQ(s.m_key.m_count, 2);
}

// ---- tempo, pages, marks -------------------------------------------------------------

TEST(Tempo, ScaledByTheUnitAndUnitTicks)
{
    // The unit sits in the bits from 24 up and the tempo in the low bits. At tempo 120, unit 1
    // halves it, unit 3 quarters it and unit 5 triples it; a unit without an entry, such as 9,
    // leaves it unchanged.
    const std::pair<int, int> scaled[] = {{0, 120}, {1, 60},  {2, 240}, {3, 30}, {4, 180},
                                          {5, 360}, {6, 180}, {7, 720}, {9, 120}};
    CSystemArray s;
    for (const auto& [unit, tempo] : scaled) {
        s.m_tempoWord = (static_cast<DWORD>(unit) << 24) | 120;
        EXPECT_EQ(s.GetScaledTempo(), tempo) << unit;
    }
    s.m_tempoWord = (6u << 24) | 0x1000 | 101; // bit 12 is not part of the tempo
    EXPECT_EQ(s.GetScaledTempo(), 152);        // 151.5 rounded

    // These ticks cannot be derived from the tempo factors above: unit 1 doubles the 192 ticks but
    // halves the tempo, while unit 4 multiplies both by 1.5. Units outside the table, 8 and -1
    // here, count as 192.
    const std::pair<int, int> ticks[] = {{0, 192}, {1, 384}, {2, 96},   {3, 768}, {4, 288},
                                         {5, 576}, {6, 144}, {7, 1152}, {8, 192}, {-1, 192}};
    for (const auto& [unit, t] : ticks) EXPECT_EQ(CSystemArray::TempoUnitTicks(unit), t) << unit;

    s.m_movementWord = 3;
    s.SetTempoFromWord("allegro");
    EXPECT_EQ(s.m_movementWord, 3);
    s.SetTempoFromWord("Lento");
    EXPECT_EQ(s.m_movementWord, 6);
    s.SetTempoFromWord("Presto");
    EXPECT_EQ(s.m_movementWord, 0);
}

TEST(PageMetrics, SystemsPerPage)
{
    CSystemArray s;
    // The space is 1100 - 100 = 1000, and each system takes its height of 20 plus the gap of 180,
    // so 1000 / 200 = 5. The gap follows the resolution: 180 * 96 / 254 gives 68, and 1000 / (180
    // + 68) is rounded down to 4 in the next line.
    EXPECT_EQ(s.ComputeSystemsPerPage(254, 100, 1100, 20), 5); // gap 180 at 254 dpi
    EXPECT_EQ(s.ComputeSystemsPerPage(96, 0, 1000, 180), 4);   // gap 68
    // The division gives 0 here, but the result is never below 1, so a page always gets a system.
    EXPECT_EQ(s.ComputeSystemsPerPage(254, 0, 50, 400), 1);    // shorter than one system
    s.RemoveAll();
    EXPECT_THROW(s.ComputeSystemsPerPage(96, 0, 1000, 100), CInvalidArgException);
}

TEST(MarkedRange, FirstAndLastMarkedChord)
{
    CSystemArray s;
    Build(s, {"a b c |", "d e"});
    auto mark = [](nChord* c) { c->events.Add(new CMetaEvent(MetaType::RangeMarker, CString(), 0, 0, 0)); };
    CInstrumentDlg* d = s.GetDefinition(0);
    s.UpdateMarkedRange();
    // Without a mark the end is 0, which is also a valid index. Only a start of -1 tells that
    // there is no range.
    EXPECT_EQ(d->m_markStart, -1);
    EXPECT_EQ(d->m_markEnd, 0);
    mark(s.GetAt(0)->GetAt(0)->m_voice1.GetAt(1));
    mark(s.GetAt(1)->GetAt(0)->m_voice1.GetAt(0));
    s.UpdateMarkedRange();
    EXPECT_EQ(d->m_markStart, 1);
    EXPECT_EQ(d->m_markEnd, 5); // counted over the linear list, break included
}

TEST(OffbeatNotes, SingleNotesOffTheirOwnGrid)
{
    // The shorter first note moves the others off their grid: a lasts 96 ticks, so b starts at 96
    // and c at 288, and neither is a multiple of their own length of 192. Only a, at tick 0, fits.
    CSystemArray s;
    Build(s, {"a.e b c |"});
    EXPECT_EQ(s.MarkOffbeatNotesInVoice(), 2);
    const nChordArray& v = s.GetAt(0)->GetAt(0)->m_voice1;
    // Only the low four bits are compared, 1 for a marked note and 0 for an unmarked one.
    EXPECT_EQ(v.GetAt(0)->notes.GetAt(0)->fingering & 15, 0);
    EXPECT_EQ(v.GetAt(1)->notes.GetAt(0)->fingering & 15, 1);
    EXPECT_EQ(v.GetAt(2)->notes.GetAt(0)->fingering & 15, 1);
}

// ---- section operations --------------------------------------------------------------

TEST(SectionList, DeleteMoveLabelReset)
{
    CSectionArray list;
    for (const char* title : {"One", "Two", "Three"}) {
        auto* s = new CSystemArray;
        s->m_titleBlock.m_text = title;
        list.Add(s);
    }
    list.GetAt(1)->m_tocExclusion = 1;
    EXPECT_EQ(list.GetSectionLabel(1), "[x] Two");
    EXPECT_EQ(list.GetSectionLabel(0), "One");

    // The target is the index the section has after the move: One, Two, Three becomes Two, Three,
    // One. Each section's m_position has to be rewritten to match its new index.
    list.MoveSection(0, 2);
    EXPECT_EQ(list.GetSectionLabel(2), "One");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list.GetAt(i)->m_position, i);
    list.MoveSection(1, 1);
    EXPECT_EQ(list.GetSectionLabel(1), "Three");
    // Three sections have the indexes 0 to 2; a target of 3 throws and does not mean the end.
    EXPECT_THROW(list.MoveSection(0, 3), CInvalidArgException);

    EXPECT_EQ(list.DeleteSection(0), 1);
    EXPECT_EQ(list.GetSectionLabel(0), "Three");
    EXPECT_EQ(list.GetAt(1)->m_position, 1);
    EXPECT_EQ(list.DeleteSection(0), 1);
    EXPECT_EQ(list.DeleteSection(0), 0); // the last section stays
    EXPECT_EQ(list.GetSize(), 1);
    // DeleteSection refuses to remove the last section, but Reset empties the list completely and
    // sets the current index to -1.
    list.Reset();
    EXPECT_EQ(list.GetSize(), 0);
    EXPECT_EQ(list.m_current, -1);
}

TEST(SectionOps, BarCountsPerSystem)
{
    CSystemArray s;
    Build(s, {Bars(2), Bars(3), Bars(1)});
    // Fills in the first bar numbers of the systems: 1, 3 and 6.
    s.Update(false);
    CDWordArray steps;
    // Each entry is the distance from one system start to the next, the first counted from 0: 3 -
    // 0 and 6 - 3. The first system has no entry, so a section of one system gives an empty array
    // and 0, although it holds two bars.
    EXPECT_EQ(s.GetSystemBarCounts(steps), 6);
    ASSERT_EQ(steps.GetSize(), 2);
    EXPECT_EQ(steps.GetAt(0), 3u); // system 1 starts at bar 3
    EXPECT_EQ(steps.GetAt(1), 3u);
    Build(s, {Bars(2)});
    CDWordArray none;
    EXPECT_EQ(s.GetSystemBarCounts(none), 0);
    EXPECT_EQ(none.GetSize(), 0);
}

TEST(SectionOps, InstrumentsSwapListAndKeys)
{
    CSystemArray s;
    Build(s, {"a |", "b |"});
    auto* second = new CInstrumentDlg;
    second->SetName("Bandora");
    s.GetDefinition(0)->SetName("Lute");
    s.AddInstrument(second);
    EXPECT_EQ(
        s.GetInstrumentListText(),
        "\n<InstrumentList>\n<Instrument>\nLute</Instrument>\n<Instrument>\nBandora</Instrument>\n</InstrumentList>\n");

    // Kept as a pointer to show that the swap moves the part itself within each system, in step
    // with the definitions. If only the definitions changed places, parts and definitions would no
    // longer match by index.
    CInstrument* lutePart = s.GetAt(1)->GetAt(0);
    EXPECT_EQ(s.SwapInstrumentWithNext(), 1);
    EXPECT_EQ(s.GetDefinition(0), second);
    EXPECT_EQ(s.GetAt(1)->GetAt(1), lutePart);
    // The swap starts from the current part. Part 1 is the last of two, so there is nothing to
    // swap with and the order stays as it was.
    s.GetAt(0)->m_currentPart = 1;
    EXPECT_EQ(s.SwapInstrumentWithNext(), 0); // no next instrument
    EXPECT_EQ(s.GetDefinition(0), second);

    // Count, flats and mode are handed to the definitions, but each keeps its own transposition.
    // The section's transposition does change: it ends as -3, that of the last definition.
    s.GetDefinition(0)->m_key.m_transposition = 2;
    s.GetDefinition(1)->m_key.m_transposition = -3;
    s.m_key.Set(2, false);
    s.m_key.m_modeWord = 1;
    s.CopyKeyToDefinitions();
    for (int d = 0; d < 2; ++d) {
        EXPECT_EQ(s.GetDefinition(d)->m_key.m_count, 2);
        EXPECT_EQ(s.GetDefinition(d)->m_key.m_flats, 0);
        EXPECT_EQ(s.GetDefinition(d)->m_key.m_modeWord, 1);
    }
    EXPECT_EQ(s.GetDefinition(0)->m_key.m_transposition, 2);
    EXPECT_EQ(s.GetDefinition(1)->m_key.m_transposition, -3);
    EXPECT_EQ(s.m_key.m_transposition, -3);
}

TEST(SectionOps, RestsAndRhythmScaling)
{
    CSystemArray s;
    Build(s, {"a r |", "b"});
    nChord* rest = s.GetAt(0)->GetAt(0)->m_voice1.GetAt(1);
    nChord* a = s.GetAt(0)->GetAt(0)->m_voice1.GetAt(0);
    // Both chords get the same value, so the test also shows that only the rest is reset.
    rest->extraFlags = 7;
    a->extraFlags = 7;
    s.CenterRests();
    EXPECT_EQ(rest->extraFlags, 0);
    EXPECT_EQ(a->extraFlags, 7);

    // The low three bits of the rhythm hold the length code, and a higher code is a shorter note.
    // Dividing takes a from 3 to 4, and the two calls with false then bring it through 3 to 2.
    s.ScaleAllRhythms(true); // "Divide"
    EXPECT_EQ(a->rhythm & 7, 4);
    EXPECT_EQ(s.GetAt(1)->GetAt(0)->m_voice1.GetAt(0)->rhythm & 7, 3); // a voice's last slot is left
    s.ScaleAllRhythms(false);
    s.ScaleAllRhythms(false);
    EXPECT_EQ(a->rhythm & 7, 2);

    // Goes further than RemoveAll, which leaves the definitions in place.
    s.ClearAll();
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_EQ(s.m_definitions.GetSize(), 0);
}

} // namespace

// Build is still found after the unnamed namespace is closed, because the using directive inside
// it reaches the enclosing scope too. The preset is looked up from the clef of the current staff,
// and a clef without an entry, 7 here, gets 60 like clefG8.
TEST(VoiceSplit, PresetByTheCurrentStaffsClef)
{
    const std::pair<int, int> cases[] = {{CClef::clefG8, 60}, {CClef::clefG, 70}, {CClef::clefF, 49}, {7, 60}};
    for (const auto& [clef, preset] : cases) {
        CSystemArray s;
        Build(s, {"a |"});
        s.GetAt(0)->GetAt(0)->GetCurrentStave()->m_clef = clef;
        EXPECT_EQ(s.GetVoiceSplitPreset(), preset) << clef;
    }
    CSystemArray c;
    Build(c, {"a |"});
    CClef* staff = c.GetAt(0)->GetAt(0)->GetCurrentStave();
    staff->m_clef = CClef::clefC;
    // The C clef is checked with a raise of 4, for which the preset is 52.
    staff->m_raiseClef = 4;
    EXPECT_EQ(c.GetVoiceSplitPreset(), 52);
}

TEST(VoiceSplit, MarksTheLowNotesOfTheActiveVoiceOrChangesNothingOnCancel)
{
    for (bool cancel : {true, false}) {
        CSystemArray s;
        Build(s, {"a b |"});
        for (nChord* c : s.GetAt(0)->GetAt(0)->m_voice1) {
            // The voice also holds the bar line, which must not be given notes.
            if (!c->IsOrdinary()) continue;
            c->notes.RemoveAll();
            // One note on each side of the offered split at 60, so that 72 stays in the upper
            // voice and 43 goes to the lower.
            c->notes.SetNote(72, 0, 0, true);
            c->notes.SetNote(43, 5, 0, true);
        }
        // No pitch is -1, so finding 60 here later shows that the callback was really asked.
        int offered = -1;
        // The callback receives the split by reference, already set to the preset, and decides by
        // its result: false cancels, and the call then returns 0.
        const int done = s.SplitVoicesAtPitch([&](int& split, int&) {
            offered = split;
            return !cancel;
        });
        EXPECT_EQ(offered, 60);
        EXPECT_EQ(done, cancel ? 0 : 1);
        for (const nChord* c : s.GetAt(0)->GetAt(0)->m_voice1) {
            if (!c->IsOrdinary()) continue;
            for (const nNotes* n : c->notes) {
                const bool lower = (n->options & nNotes::kSecondVoice) != 0;
                // A note carries the second-voice flag exactly when the split was accepted and its
                // pitch is 43. After a cancel neither note may carry it.
                EXPECT_EQ(lower, !cancel && n->pitch == 43) << int(n->pitch);
            }
        }
    }
}
