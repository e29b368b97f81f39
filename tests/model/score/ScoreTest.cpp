/*
 * Checks how a section of a score is set up, edited and stored. The first tests work on a newly
 * constructed section and its parts. The archive tests put bytes together by hand or with Store,
 * read them with LoadInto under a stated file version and compare the fields that come back. Bytes
 * and version belong together, because the version decides which fields the reader expects. Round
 * trips then store what was read and compare it byte for byte. The last tests cut or damage the
 * bytes and require an exception or an object that can still be laid out.
 */
#include "model/score/Score.h"
#include "support/ArchiveFixtures.h"
#include "support/DefaultInstrument.h"
#include "support/ScoreBuilder.h"
#include "support/SectionFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace fixtures;

CORVIN_INSTALL_DEFAULT_INSTRUMENT();

TEST(Section, NewSectionInvariants)
{
    // The constructor alone gives a usable section: one definition and eight systems, each with
    // one empty part bound to that definition. Later tests index systems and parts without adding
    // any, so they depend on this starting state.
    CSystemArray s;
    EXPECT_EQ(s.m_titleBlock.m_text, "New section");
    ASSERT_EQ(s.m_definitions.GetSize(), 1);
    ASSERT_EQ(s.GetSize(), 8);
    EXPECT_EQ(s.m_metreNumerator, 4);
    EXPECT_EQ(s.TempoBpm(), 100);
    EXPECT_EQ(s.m_movementWord, 3);
    EXPECT_EQ(s.m_barNumberOffset, 1);
    EXPECT_EQ(s.m_systemBreak.flags, 65);
    CInstrumentDlg* d = s.GetDefinition(0);
    for (CStaveArray* system : s) {
        ASSERT_EQ(system->GetSize(), 1);
        CInstrument* part = system->GetAt(0);
        EXPECT_EQ(part->m_definition, d);
        EXPECT_EQ(part->GetSize(), d->GetStaffCount());
        EXPECT_TRUE(part->m_voice1.IsEmpty());
        EXPECT_EQ(system->m_layoutPair[0], 4);
    }
    // Eight systems have the indexes 0 to 7, so 8 is the first one past the end; it throws instead
    // of giving null.
    EXPECT_THROW(s.GetSystem(8), CInvalidArgException);
}

TEST(Section, AddSystemModesKeepTheCurrentIndex)
{
    // Mode 1 inserts at the current index, mode 2 just after it and mode 0 at the end. The index 0
    // is kept, not the system it named: after mode 1 it names the new system, which is why mode 2
    // then lands at 1.
    CSystemArray s;
    CStaveArray* first = s.AddSystem(1);
    EXPECT_EQ(s.GetAt(0), first);
    CStaveArray* second = s.AddSystem(2);
    EXPECT_EQ(s.GetAt(1), second);
    CStaveArray* last = s.AddSystem(0);
    EXPECT_EQ(s.GetAt(s.GetSize() - 1), last);
    EXPECT_EQ(s.m_currentSystem, 0);
    // An added instrument reaches the three systems added above as well: all eleven now hold two
    // parts, and the new part has the same index as its definition.
    auto* extra = new CInstrumentDlg;
    s.AddInstrument(extra);
    for (CStaveArray* system : s) {
        ASSERT_EQ(system->GetSize(), 2);
        EXPECT_EQ(system->GetAt(1)->m_definition, extra);
    }
}

TEST(Part, CursorOperations)
{
    CSystemArray s;
    CInstrument& part = *s.GetSystem(0)->GetAt(0);
    ASSERT_GT(part.GetSize(), 0);
    // On an empty voice both lookups give null. The call with true puts a chord into the voice and
    // returns it.
    EXPECT_EQ(part.GetChordTwoBeforeCursor(), nullptr);
    EXPECT_EQ(part.GetChordAtCursor(false), nullptr);
    nChord* a = part.GetChordAtCursor(true);
    ASSERT_NE(a, nullptr);
    auto* b = new nChord;
    part.m_voice1.Add(b);
    // The x of the cursor is the chord index. SetCursorToChord changes x and leaves y as it is, so
    // moving to chord 0 returns (0, 3).
    part.GetCurrentStave()->m_cursor = CPoint(1, 3);
    EXPECT_EQ(part.GetChordAtCursor(false), b);
    EXPECT_EQ(part.GetChordBeforeCursor(), a);
    EXPECT_EQ(part.GetChordTwoBeforeCursor(), a); // clamped to the first chord
    EXPECT_EQ(part.SetCursorToChord(a), std::make_pair(0, 3));
    // Null returns (-1, -1) without moving the cursor: the next call still finds it at (0, 3).
    EXPECT_EQ(part.SetCursorToChord(nullptr), std::make_pair(-1, -1));
    // The other voice's chord leaves the cursor alone; the active voice
    // switches every operation.
    auto* c = new nChord;
    part.m_voice2.Add(c);
    EXPECT_EQ(part.SetCursorToChord(c), std::make_pair(0, 3));
    part.m_activeVoice = 1;
    EXPECT_EQ(part.GetChordAtCursor(false), c);
    // The cursor is at index 0, with no chord before it. Unlike the lookup two chords back, this
    // one does not clamp to the first chord.
    EXPECT_EQ(part.GetChordBeforeCursor(), nullptr);
}

// A section with one system without parts and no instrument definitions.
Bytes SectionAt(const std::string& v, int denominator = 4)
{
    // The count of systems, low byte first, then the class tag and body of that one system, then
    // the section's own fields. Both bodies are made for version v, so the result must be loaded
    // under the same v.
    Bytes b{0x01, 0x00};
    Put(b, NewClass("CStaveArray"));
    Put(b, EmptySystemAt(v));
    Put(b, SectionBodyAt(v, denominator));
    return b;
}

TEST(SectionArchive, GatesOnBothSidesOfTheirLiterals)
{
    // A column that changes between neighbouring rows marks a gate between their versions. The
    // staves per page go from 8 to 6 between "6.59" and "7.3", the bar offset from 1 to 9 between
    // "7.35" and "9.22", and the MIDI file appears between "9.22" and "9.3". A new gate needs a
    // row on each side of it.
    struct Case {
        const char* version;
        bool systemTail;
        int stavesPerPage, leftOffset, barOffset;
        const char* midi;
        int facsimiles;
    } cases[] = {
        {"6.58", false, 8, 0, 1, "", 1},
        {"6.59", true, 8, 0, 1, "", 1},
        {"7.3", true, 6, 0, 1, "", 1},
        {"7.35", true, 6, 0, 1, "", 1}, // left offset read, then reset before "9.7.3.1"
        {"9.22", true, 6, 0, 9, "", 1},
        {"9.3", true, 6, 0, 9, "x.mid", 1},
        {"9.7.3.0", true, 6, 0, 9, "x.mid", 1},
        {"9.7.3.1", true, 6, -5, 9, "x.mid", 1},
        {"9.7.5.4", true, 6, -5, 9, "x.mid", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        CSystemArray s;
        LoadInto(s, SectionAt(c.version), c.version);
        // The constructor made eight systems and one definition. One system and no definition are
        // left, so loading replaces the contents instead of adding to them.
        ASSERT_EQ(s.GetSize(), 1);
        EXPECT_EQ(s.m_definitions.GetSize(), 0);
        const CStaveArray& sys = *s.GetSystem(0);
        // Picture name, layout value and rectangle belong to the tail that systems carry from
        // "6.59" on. Without it they must stay empty, zero and a default rectangle, not take bytes
        // that belong to the fields after the system.
        EXPECT_EQ(sys.Picture().m_fileName, c.systemTail ? "p.png" : "");
        EXPECT_EQ(sys.m_layoutC1, c.systemTail ? 3 : 0);
        EXPECT_EQ(sys.StoredRect(), c.systemTail ? CRect(1, 2, 3, 4) : CRect());
        EXPECT_EQ(s.m_titleBlock.m_text, "Pavan");
        EXPECT_EQ(s.m_metreNumerator, 3);
        EXPECT_EQ(s.m_valueA, 60);
        EXPECT_EQ(s.m_stavesPerPage, c.stavesPerPage);
        EXPECT_EQ(s.m_leftOffset, c.leftOffset);
        EXPECT_EQ(s.m_barNumberOffset, c.barOffset);
        EXPECT_EQ(s.m_midiFile, c.midi);
        EXPECT_EQ(s.m_facsimiles.GetCount(), c.facsimiles);
    }
}

TEST(SectionArchive, TempoFlagOfThe974Files)
{
    struct Case {
        const char* version;
        int denominator;
        bool flag;
    } cases[] = {
        {"9.7.4.0", 2, false}, {"9.7.4.1", 2, true}, {"9.7.5.0", 2, true}, {"9.7.5.0", 4, false}, {"9.7.5.1", 2, false},
    };
    for (const Case& c : cases) {
        CSystemArray s;
        LoadInto(s, SectionAt(c.version, c.denominator), c.version);
        EXPECT_EQ((s.m_tempoWord >> 12) & 1, c.flag ? 1u : 0u) << c.version << " " << c.denominator;
        // The flag is bit 12 of the same word that holds the tempo, so the tempo must read 80
        // whether the bit is set or not.
        EXPECT_EQ(s.TempoBpm(), 80);
    }
    // Stored again and read back under the program's version, the bit stays
    // and nothing more is added.
    CSystemArray s;
    LoadInto(s, SectionAt("9.7.5.0", 2), "9.7.5.0");
    const Bytes again = Store(s);
    CSystemArray back;
    LoadInto(back, again, "9.7.5.4");
    EXPECT_EQ(back.m_tempoWord, s.m_tempoWord);
    EXPECT_EQ(back.m_tocExclusion, 1u);
    EXPECT_EQ(Store(back), again);
}

TEST(SectionArchive, SectionWithMusicRoundTrips)
{
    CSectionArray doc;
    auto* s = new CSystemArray;
    doc.Add(s);
    doc.Add(new CSystemArray);
    doc.m_current = 1;
    CInstrument& part = *s->GetSystem(2)->GetAt(0);
    nChord* chord = part.GetChordAtCursor(true);
    chord->rhythm = 2;
    chord->notes.SetNote(60, 1, 30, true);
    part.m_voice2.Add(new nChord);
    s->GetSystem(1)->m_label = "A";
    std::vector<BYTE> bytes;
    {
        // The writer is gone at the end of this block, before data() and size() are taken below. A
        // vector that still grew could move its bytes and leave the reader with a stale pointer.
        CArchive ar(CArchive::store, bytes);
        doc.Serialize(ar);
    }
    CSectionArray back;
    {
        CArchive ar(bytes.data(), bytes.size());
        back.Serialize(ar);
        // Zero bytes left shows that reading consumes exactly what storing wrote; a field written
        // but not read would be left over here.
        EXPECT_EQ(ar.BytesRemaining(), 0u);
    }
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_EQ(back.m_current, 1);
    EXPECT_EQ(back.GetAt(1)->m_position, 1);
    CSystemArray& r = *back.GetAt(0);
    ASSERT_EQ(r.GetSize(), 8);
    EXPECT_EQ(r.GetSystem(1)->m_label, "A");
    CInstrument& rp = *r.GetSystem(2)->GetAt(0);
    // A pointer cannot be stored, so loading has to bind each part again, and to the definition of
    // the section just read.
    EXPECT_EQ(rp.m_definition, r.GetDefinition(0));
    ASSERT_EQ(rp.m_voice1.GetSize(), 1);
    EXPECT_EQ(rp.m_voice1.GetAt(0)->notes.GetSize(), 1);
    EXPECT_EQ(rp.m_voice2.GetSize(), 1);
    // Once read, a document is stored the same way every time.
    const Bytes again = Store(back);
    CSectionArray third;
    LoadInto(third, again, "9.7.5.4");
    EXPECT_EQ(Store(third), again);
}

// A system keeps its picture, text and rich text apart from its music and
// only when they differ from those a new system reads back as: any stored
// value of them, changed, still comes back and is stored again alike.
TEST(SectionArchive, SystemBlocksComeBackWhateverChanged)
{
    // A change must set a value that a new system does not have, because isBack is also expected
    // to be false for the untouched system 2.
    struct Case {
        const char* what;
        std::function<void(CStaveArray&)> change;
        std::function<bool(const CStaveArray&)> isBack;
    };
    const Case cases[] = {
        {"picture file", [](CStaveArray& s) { s.Picture().m_fileName = "p.png"; },
         [](const CStaveArray& s) { return s.Picture().m_fileName == "p.png"; }},
        {"picture scale", [](CStaveArray& s) { s.Picture().m_pictureScale = 70; },
         [](const CStaveArray& s) { return s.Picture().m_pictureScale == 70; }},
        {"picture setting", [](CStaveArray& s) { s.Picture().m_settings[0] = 0; },
         [](const CStaveArray& s) { return s.Picture().m_settings[0] == 0; }},
        {"text flags", [](CStaveArray& s) { s.Text().m_flags = CTrackText::kBorder; },
         [](const CStaveArray& s) { return s.Text().m_flags == CTrackText::kBorder; }},
        {"text font size", [](CStaveArray& s) { s.Text().m_font.m_size = 90; },
         [](const CStaveArray& s) { return s.Text().m_font.m_size == 90; }},
        {"text face", [](CStaveArray& s) { s.Text().m_font.m_lf.SetFaceName(u"Arial Narrow"); },
         [](const CStaveArray& s) { return s.Text().m_font.GetFaceName() == u"Arial Narrow"; }},
        {"rich text offset", [](CStaveArray& s) { s.RichText().m_offset = CPoint(3, -4); },
         [](const CStaveArray& s) { return s.RichText().m_offset == CPoint(3, -4); }},
        {"rich text rectangle", [](CStaveArray& s) { s.RichText().m_blockRect = CRect(1, 2, 30, 40); },
         [](const CStaveArray& s) { return s.RichText().m_blockRect == CRect(1, 2, 30, 40); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSystemArray s;
        c.change(*s.GetSystem(3));
        const Bytes bytes = Store(s);
        CSystemArray back;
        LoadInto(back, bytes, "9.7.5.4");
        EXPECT_TRUE(c.isBack(*back.GetSystem(3)));
        // System 2 is the control: if it had taken the value too, or kept blocks of its own, the
        // check on system 3 would prove little.
        EXPECT_FALSE(c.isBack(*back.GetSystem(2)));
        EXPECT_TRUE(back.GetSystem(3)->HasBlocksOfItsOwn());
        EXPECT_FALSE(back.GetSystem(2)->HasBlocksOfItsOwn());
        // Once read, stored the same way every time.
        const Bytes once = Store(back);
        CSystemArray again;
        LoadInto(again, once, "9.7.5.4");
        EXPECT_FALSE(again.GetSystem(2)->HasBlocksOfItsOwn());
        EXPECT_EQ(Store(again), once);
        // A system read without blocks of its own takes a change as any other.
        c.change(*again.GetSystem(2));
        CSystemArray third;
        LoadInto(third, Store(again), "9.7.5.4");
        EXPECT_TRUE(c.isBack(*third.GetSystem(2)));
    }
}

TEST(PartArchive, SecondVoiceFromRelease62)
{
    // No staves, current staff 0, voice 1 empty; a second empty list for voice 2.
    const Bytes oneVoice{0, 0, 0, 0, 0, 0, 0, 0};
    // An empty list takes two zero bytes, so the second voice makes ten bytes out of eight. Under
    // "6.2" the eight-byte form runs out of data where the second list should begin, and the load
    // throws.
    Bytes twoVoices = oneVoice;
    Put(twoVoices, {0, 0});
    struct Case {
        const char* version;
        const Bytes* bytes;
        bool reads;
    } cases[] = {
        {"6.1", &oneVoice, true},
        {"6.2", &twoVoices, true},
        {"6.2", &oneVoice, false}, // a newer file must carry the second voice
        {"9.7.5.4", &twoVoices, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        CInstrument part;
        if (!c.reads) {
            EXPECT_THROW(LoadInto(part, *c.bytes, c.version), CArchiveException);
            continue;
        }
        LoadInto(part, *c.bytes, c.version);
        EXPECT_TRUE(part.m_voice2.IsEmpty());
        // The list of voices has both entries even when the file carried only one voice.
        EXPECT_EQ(part.m_voices.GetSize(), 2);
    }
    // Storing writes both voices whatever version was read last.
    ArchiveVersionScope old{CString("6.1")};
    CInstrument part;
    EXPECT_EQ(Store(part), twoVoices);
}

TEST(SectionArchive, TruncatedSectionsThrow)
{
    const Bytes b = SectionAt("9.7.5.4");
    // The cut starts at 0, so empty input is covered, and stays below the full size, at which the
    // section would load.
    for (size_t cut = 0; cut < b.size(); cut += 7) {
        CSystemArray s;
        Bytes part(b.begin(), b.begin() + static_cast<long>(cut));
        EXPECT_THROW(LoadInto(s, part, "9.7.5.4"), CArchiveException) << cut;
    }
}

TEST(SectionArchive, DamagedBytesNeverCrash)
{
    // A section with music, a key change and a label, stored; then every byte
    // in turn is replaced by values that make counts, lengths and class tags
    // absurd. Loading either fails with the archive's exception or reads
    // something; it never crashes, hangs or allocates without bound.
    CSystemArray s;
    scorebuild::Build(s, {"a b | #2 c |", "d.h e |"}, {"x |"});
    s.GetSystem(1)->m_label = "A";
    const Bytes good = Store(s);
    int refused = 0;
    for (size_t i = 0; i < good.size(); ++i)
        for (BYTE value : {BYTE(0xFF), BYTE(0x7F), BYTE(0x00), BYTE(0x80)}) {
            // Writing the value that is already there would leave the bytes good and test nothing.
            if (good[i] == value) continue;
            Bytes bad = good;
            bad[i] = value;
            ArchiveVersionScope version{CString(kProgramVersion)};
            // Made anew for each damaged copy, so that nothing half read by a failed load is
            // carried into the next one.
            CSystemArray back;
            try {
                CArchive ar(bad.data(), bad.size());
                back.Serialize(ar);
            } catch (const std::exception&) {
                ++refused;
                continue;
            }
            // What did load stays usable: a re-layout either works or
            // refuses with an exception.
            try {
                // Mode 1 gathers the music into one system and mode 0 breaks it into systems
                // again, so the order matters and the chords that were read are really used.
                back.Reflow(1, 20);
                back.Reflow(0, 20);
            } catch (const std::exception&) {
            }
        }
    // Guards the test itself: if no damaged copy were refused, the damage would not be reaching
    // the reader.
    EXPECT_GT(refused, 0);
}

} // namespace
