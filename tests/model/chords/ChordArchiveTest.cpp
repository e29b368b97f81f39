// Stored layouts of notes and chords at every release gate, written out by
// hand byte by byte.
#include "TestSupport.h"

#include "framework/core/Version.h"

#include "support/ArchiveFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

struct NoteFields {
    int pitch, course, ornament, fingering, staffPitch, extra, options, links;
};

nNotes LoadNote(const char16_t* version, const Bytes& bytes, size_t* left = nullptr)
{
    ArchiveVersionScope scope(version);
    CArchive ar(bytes.data(), bytes.size());
    nNotes n;
    n.Serialize(ar);
    if (left) *left = ar.BytesRemaining();
    return n;
}

void ExpectNote(const nNotes& n, const NoteFields& f)
{
    EXPECT_EQ(n.pitch, f.pitch);
    EXPECT_EQ(n.course, f.course);
    EXPECT_EQ(n.ornament, f.ornament);
    EXPECT_EQ(n.fingering, f.fingering);
    EXPECT_EQ(n.staffPitch, f.staffPitch);
    EXPECT_EQ(n.extra, f.extra);
    EXPECT_EQ(n.options, f.options);
    EXPECT_EQ(n.links, f.links);
}

struct NoteCase {
    const char16_t* version;
    Bytes bytes; // pitch, course, ornament, fingering, staffPitch, extra[, options][, links]
    NoteFields expected;
};

TEST(NoteArchive, ReadsEveryGate)
{
    const NoteCase cases[] = {
        // Current layout: every field as stored.
        {u"9.7.3.0", {60, 2, 65, 0x12, 30, 0x24, 0x80, 0x00, 0x08}, {60, 2, 65, 0x12, 30, 0x24, 0x80, 0x0800}},
        // Links are stored from 9.7.3.0 on; earlier notes have none.
        {u"9.7.2.9", {60, 2, 65, 0x12, 30, 0x24, 0x80}, {60, 2, 65, 0x12, 30, 0x24, 0x80, 0}},
        // At 9.6.2 no field upgrade runs.
        {u"9.6.2", {60, 2, 0, 0, 30, 0, 0x05}, {60, 2, 0, 0, 30, 0, 0x05, 0}},
        // Before it the old option byte becomes the link word and the options
        // are rebuilt from the old extra byte (0 here).
        {u"9.6.1", {60, 2, 0, 0, 30, 0, 0x05}, {60, 2, 0, 0, 30, 0, 0, 0x05}},
        // From 7.9 on the option byte is read (and, before 9.6.2, becomes the link word).
        {u"7.9", {60, 2, 0, 0, 30, 0x24, 0x05}, {60, 2, 0, 0, 30, 0x24, 0, 0x05}},
        // Before 8.2 an ornament low nibble 8 is a fingering (high nibble 1).
        {u"8.1", {60, 2, 0x28, 0x03, 30, 0, 0}, {60, 2, 65, 0x10, 30, 0, 0, 0x300}},
        {u"8.2", {60, 2, 0x28, 0x03, 30, 0, 0}, {60, 2, 65, 8, 30, 0, 0, 0x300}},
        // 7.21 keeps the extra byte.
        {u"7.21", {60, 2, 0, 0, 30, 0x24}, {60, 2, 0, 0, 30, 0x24, 0, 0}},
        // Before 7.9 there is no option byte.
        {u"7.8", {60, 2, 0, 0, 30, 0x24}, {60, 2, 0, 0, 30, 0x24, 0, 0}},
        // Before 7.21 the extra byte is cleared.
        {u"7.2", {60, 2, 0, 0, 30, 0x24}, {60, 2, 0, 0, 30, 0, 0, 0}},
        // 6.52: old fingering 3 becomes 0x21, which 7.86's step moves into the
        // options (0x42); the field upgrade then takes those as links.
        {u"6.52", {60, 2, 0, 3, 30, 0}, {60, 2, 0, 0, 30, 0, 0, 0x42}},
        // 6.53 keeps fingering 3; its low nibble 3 becomes link 0x300.
        {u"6.53", {60, 2, 0, 3, 30, 0}, {60, 2, 0, 0, 30, 0, 0, 0x300}},
        // Before 6.595 the ornament's high nibble 7 becomes 2 (0x75 -> 0x25);
        // the field upgrade's low nibble 5 goes to the fingering and the high
        // nibble 2 gives ornament 65.
        {u"6.594", {60, 2, 0x75, 0, 30, 0}, {60, 2, 65, 5, 30, 0, 0, 0}},
        // 6.595 keeps the high nibble 7 (ornament 4).
        {u"6.595", {60, 2, 0x75, 0, 30, 0}, {60, 2, 4, 5, 30, 0, 0, 0}},
        // 7.86: fingering 0x15 has low nibble 5: above 6 it is lowered by one
        // (0x14); the field upgrade turns low nibble 4 into link 0x500.
        {u"7.86", {60, 2, 0, 0x15, 30, 0}, {60, 2, 0, 0x10, 30, 0, 0, 0x500}},
        // 7.87 is past that step: low nibble 5 becomes link 0x240.
        {u"7.87", {60, 2, 0, 0x15, 30, 0}, {60, 2, 0, 0x10, 30, 0, 0, 0x240}},
        // Versions compare as strings: "9.7.3" sorts below 9.7.3.0 (no links),
        // "9.8" above it, and "10.0" below 7.9 (no option byte, extra cleared).
        {u"9.7.3", {60, 2, 65, 0x12, 30, 0x24, 0x80}, {60, 2, 65, 0x12, 30, 0x24, 0x80, 0}},
        {u"9.8", {60, 2, 65, 0x12, 30, 0x24, 0x80, 0x00, 0x08}, {60, 2, 65, 0x12, 30, 0x24, 0x80, 0x0800}},
        {u"10.0", {60, 2, 0, 0, 30, 0x24}, {60, 2, 0, 0, 30, 0, 0, 0}},
        // Pitch codes of 23 and below are raised by 13 at every version.
        {u"9.7.5.4", {20, 1, 0, 0, 10, 0, 0, 0, 0}, {33, 1, 0, 0, 10, 0, 0, 0}},
        {u"6.1", {23, 1, 0, 0, 10, 0}, {36, 1, 0, 0, 10, 0, 0, 0}},
    };
    for (const NoteCase& c : cases) {
        SCOPED_TRACE(CString(c.version).ToUtf8());
        size_t left = 99;
        ExpectNote(LoadNote(c.version, c.bytes, &left), c.expected);
        EXPECT_EQ(left, 0u);
    }
}

TEST(NoteArchive, FieldUpgradeOfTheOldestFiles)
{
    // 9.6.1: options 0x40 (old links), fingering 0x9B: high nibble 9, low 11.
    // Old extra 0x91: bit 0 -> options 192, bit 4 -> |1, bit 7 -> links 0x800.
    const NoteCase c{u"9.6.1", {60, 2, 0x0D, 0x9B, 30, 0x91, 0x40}, {}};
    const nNotes n = LoadNote(c.version, c.bytes);
    EXPECT_EQ(n.links, 0x800);
    EXPECT_EQ(n.options, 193);
    // Extra keeps bits 2 and 5 (none), then high nibble 9 sets bit 4.
    EXPECT_EQ(n.extra, 0x10);
    // Ornament low nibble 13 becomes 11 and is ORed into the fingering, whose
    // high nibble 9 was cleared; ornament 13 (<= 15) becomes 0.
    EXPECT_EQ(n.fingering, 11);
    EXPECT_EQ(n.ornament, 0);
}

TEST(NoteArchive, ANoteCutShortFailsAtTheFieldThatRunsOut)
{
    // Eight of the nine bytes: the link word is the value that runs short.
    const Bytes cut{61, 3, 1, 0x21, 31, 0x20, 0x83, 0x34};
    try {
        LoadNote(kProgramVersion, cut);
        FAIL() << "a short note was read";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        EXPECT_STREQ(e.what(), "unexpected end of file: 2 bytes wanted at offset 7, 1 left");
    }
}

TEST(NoteArchive, StoreThenLoadGivesIdenticalBytes)
{
    const Bytes stored{61, 3, 1, 0x21, 31, 0x20, 0x83, 0x34, 0x12};
    const nNotes n = LoadNote(kProgramVersion, stored);
    Bytes out;
    CArchive ar(CArchive::store, out);
    const_cast<nNotes&>(n).Serialize(ar);
    EXPECT_EQ(out, stored);
}

// --- chords ---------------------------------------------------------------------

nChord* LoadChord(const char16_t* version, const Bytes& bytes, size_t* left = nullptr)
{
    ArchiveVersionScope scope(version);
    CArchive ar(bytes.data(), bytes.size());
    auto* c = new nChord;
    c->Serialize(ar);
    if (left) *left = ar.BytesRemaining();
    return c;
}

// flags, rhythm, no notes, no events, then the optional tail.
ByteWriter ChordHead(int flags, int rhythm)
{
    ByteWriter w;
    w.u16(flags).u16(rhythm).u16(0).u16(0);
    return w;
}

struct ChordCase {
    const char16_t* version;
    Bytes bytes;
    int flags, rhythm, extraFlags, markByte;
    int eventType; // the one event expected, or -1 for none
};

TEST(ChordArchive, ReadsEveryGate)
{
    const ChordCase cases[] = {
        // Current layout.
        {u"9.7.5.4", ChordHead(0x11, 0x80).u16(5).str(u"").u8(0x30).b, 0x11, 0x80, 5, 0x30, -1},
        // No effect word up to 6.45 (lexically); 6.451 has one.
        {u"6.45", ChordHead(0, 3).b, 0, 3, 0, 0, -1},
        {u"6.451", ChordHead(0, 3).u16(7).b, 0, 3, 7, 0, -1},
        // Text and mark byte from 7.8 on.
        {u"7.79", ChordHead(0, 3).u16(7).b, 0, 3, 7, 0, -1},
        {u"7.8", ChordHead(0, 3).u16(7).str(u"").u8(0x20).b, 0, 3, 7, 0x20, -1},
        // Up to 9.16 a mark byte's low nibble becomes a chord-chart event.
        {u"9.16", ChordHead(0, 3).u16(0).str(u"").u8(0x25).b, 0, 3, 0, 0, 19},
        {u"9.17", ChordHead(0, 3).u16(0).str(u"").u8(0x25).b, 0, 3, 0, 0x25, -1},
        // Old placed-glyph chord classes become events up to 9.16.
        {u"9.16", ChordHead(0x30, 3).u16(0).str(u"").u8(0).b, 0, 3, 0, 0, 18},
        {u"9.16", ChordHead(0x21, 0).u16(0).str(u"").u8(0).b, 0x01, 0, 0, 0, 17},
        // 9.17 still renumbers: class 3 stays 3.
        {u"9.17", ChordHead(0x30, 3).u16(0).str(u"").u8(0).b, 0x30, 3, 0, 0, -1},
        // Before 9.5 ordinary classes move into the type field: 1 -> 16, 8 -> 48.
        {u"9.4", ChordHead(0x10, 3).u16(0).str(u"").u8(0).b, 0x100, 3, 0, 0, -1},
        {u"9.4", ChordHead(0x80, 3).u16(0).str(u"").u8(0).b, 0x300, 3, 0, 0, -1},
        {u"9.5", ChordHead(0x10, 3).u16(0).str(u"").u8(0).b, 0x10, 3, 0, 0, -1},
        // A class that stays keeps bits 8-11 (a chord option) as stored.
        {u"9.4", ChordHead(0xF30, 3).u16(0).str(u"").u8(0).b, 0xF30, 3, 0, 0, -1},
        {u"9.4", ChordHead(0x560, 3).u16(0).str(u"").u8(0).b, 0x560, 3, 0, 0, -1},
        // Before 9.7.2.0 a bar line with bit 2 becomes (flags & 0x7B) | 0x80.
        {u"9.7.1.9", ChordHead(0x05, 0).u16(0).str(u"").u8(0).b, 0x81, 0, 0, 0, -1},
        {u"9.7.2.0", ChordHead(0x05, 0).u16(0).str(u"").u8(0).b, 0x05, 0, 0, 0, -1},
        // Before 9.7.5.0 plain bar lines with rhythm 0 take no bar number.
        {u"9.7.4", ChordHead(0x11, 0).u16(0).str(u"").u8(0).b, 0x11, 0x80, 0, 0, -1},
        {u"9.7.5.0", ChordHead(0x11, 0).u16(0).str(u"").u8(0).b, 0x11, 0, 0, 0, -1},
        // Up to 8.45 an old dynamic chord (class 8, code 5 in the effect word)
        // becomes a controller event "mf".
        {u"8.45", ChordHead(0x80, 3).u16(0x50).str(u"").u8(0).b, 0, 3, 0, 0, 4},
        {u"8.46", ChordHead(0x80, 3).u16(0x50).str(u"").u8(0).b, 0x300, 3, 0x50, 0, -1},
        // "10.0" sorts below "6.45": no effect word, no text.
        {u"10.0", ChordHead(0, 3).b, 0, 3, 0, 0, -1},
    };
    for (const ChordCase& c : cases) {
        SCOPED_TRACE(CString(c.version).ToUtf8() + " flags " + std::to_string(c.flags));
        size_t left = 99;
        std::unique_ptr<nChord> chord(LoadChord(c.version, c.bytes, &left));
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(chord->flags, c.flags);
        EXPECT_EQ(chord->rhythm, c.rhythm);
        EXPECT_EQ(chord->extraFlags, c.extraFlags);
        EXPECT_EQ(chord->markByte, c.markByte);
        if (c.eventType < 0) {
            EXPECT_TRUE(chord->events.IsEmpty());
        } else {
            ASSERT_EQ(chord->events.GetSize(), 1);
            EXPECT_EQ(chord->events[0]->type, c.eventType);
        }
    }
}

TEST(ChordArchive, OldChordTextBecomesChordNameAndIsNotWrittenBack)
{
    std::unique_ptr<nChord> c(LoadChord(u"9.16", ChordHead(0, 3).u16(0).str(u"abc").u8(0).b));
    EXPECT_TRUE(c->text.IsEmpty());
    ASSERT_EQ(c->events.GetSize(), 1);
    EXPECT_EQ(c->events[0]->type, MetaType::ChordName);
    EXPECT_EQ(c->events[0]->text, CString("abc"));

    std::unique_ptr<nChord> kept(LoadChord(u"9.17", ChordHead(0, 3).u16(0).str(u"abc").u8(0).b));
    EXPECT_EQ(kept->text, CString("abc"));

    Bytes out;
    CArchive ar(CArchive::store, out);
    c->Serialize(ar);
    // flags, rhythm, 0 notes, 1 event (new class), effect word, empty text, mark byte.
    const Bytes expected = ByteWriter()
                               .u16(0)
                               .u16(3)
                               .u16(0)
                               .u16(1)
                               .newClass("CMetaEvent")
                               .str(u"abc")
                               .u8(16)
                               .i32(0)
                               .i32(0)
                               .i32(0)
                               .rect(0, 0, 0, 0)
                               .rect(0, 0, 0, 0)
                               .i32(0)
                               .i32(0)
                               .i32(0)
                               .i32(0)
                               .u16(0)
                               .str(u"")
                               .u8(0)
                               .b;
    EXPECT_EQ(out, expected);
}

TEST(ChordArchive, MarkByteEventRefersToItsChord)
{
    std::unique_ptr<nChord> c(LoadChord(u"9.16", ChordHead(0, 3).u16(0).str(u"").u8(0x05).b));
    ASSERT_EQ(c->events.GetSize(), 1);
    EXPECT_EQ(c->events[0]->linkedChord, c.get());
    // A copy refers to the copy.
    nChord copy(*c);
    EXPECT_EQ(copy.events[0]->linkedChord, &copy);
}

Bytes NoteBytes(int pitch, int course, bool first)
{
    ByteWriter w;
    if (first)
        w.newClass("nNotes");
    else
        w.classRef(1);
    w.u8(pitch).u8(course).u8(0).u8(0).u8(pitch / 2).u8(0).u8(0).u16(0);
    return w.b;
}

TEST(ChordArchive, NotesComeBackInDescendingPitchAndStoreIdentically)
{
    ByteWriter w;
    w.u16(0).u16(3).u16(3);
    for (Bytes nb : {NoteBytes(40, 0, true), NoteBytes(60, 1, false), NoteBytes(50, 2, false)})
        w.b.insert(w.b.end(), nb.begin(), nb.end());
    w.u16(0).u16(0).str(u"").u8(0);
    std::unique_ptr<nChord> c(LoadChord(kProgramVersion, w.b));
    ASSERT_EQ(c->notes.GetSize(), 3);
    EXPECT_EQ(c->notes[0]->pitch, 60);
    EXPECT_EQ(c->notes[1]->pitch, 50);
    EXPECT_EQ(c->notes[2]->pitch, 40);

    Bytes out;
    CArchive ar(CArchive::store, out);
    c->Serialize(ar);
    std::unique_ptr<nChord> again(LoadChord(kProgramVersion, out));
    Bytes out2;
    CArchive ar2(CArchive::store, out2);
    again->Serialize(ar2);
    EXPECT_EQ(out, out2);
}

TEST(ChordArchive, AChordWithHundredsOfNotesLoadsSorted)
{
    const int count = 400;
    ByteWriter w;
    w.u16(0).u16(3).u16(count);
    for (int i = 0; i < count; ++i) {
        Bytes nb = NoteBytes(30 + (i * 37) % 200, i % 250, i == 0);
        w.b.insert(w.b.end(), nb.begin(), nb.end());
    }
    w.u16(0).u16(0).str(u"").u8(0);
    size_t left = 99;
    std::unique_ptr<nChord> c(LoadChord(kProgramVersion, w.b, &left));
    EXPECT_EQ(left, 0u);
    ASSERT_EQ(c->notes.GetSize(), count);
    for (int i = 1; i < count; ++i) EXPECT_GE(c->notes[i - 1]->pitch, c->notes[i]->pitch);
}

// Read whole, the values are at hand; through a small window each one meets
// the window's end at some offset and is read a field at a time. Both read
// the same voice, which stores back as it was stored.
TEST(ChordArchive, AVoiceReadThroughAWindowAtEveryOffsetIsTheVoiceReadWhole)
{
    nChordArray voice;
    for (int i = 0; i < 5; ++i) voice.Add(MakeChord(3, {70 - i, 50 - i}));
    voice[1]->notes[0]->links = 0x1234;
    voice[1]->notes[1]->options = 0x83;
    voice[2]->events.Add(new CMetaEvent(MetaType::Dynamic, CString("mf"), 1, -2, 3));
    voice[3]->text = CString("Am");
    voice[3]->extraFlags = 0x505;
    voice.Add(MakeBar());
    voice.Add(nullptr);
    Bytes stored;
    {
        CArchive ar(CArchive::store, stored);
        voice.Serialize(ar);
    }
    ArchiveVersionScope scope(kProgramVersion);
    auto storeAgain = [](nChordArray& v) {
        Bytes out;
        CArchive ar(CArchive::store, out);
        v.Serialize(ar);
        return out;
    };
    {
        CArchive ar(stored.data(), stored.size());
        nChordArray whole;
        whole.Serialize(ar);
        EXPECT_EQ(ar.BytesRemaining(), 0u);
        ASSERT_EQ(storeAgain(whole), stored);
    }
    EXPECT_EQ(fixtures::FillersReadBackOtherwise<nChordArray>(stored, 64, storeAgain), std::vector<size_t>{});
}

TEST(ChordArchive, CountsBeyondTheDataAreRefused)
{
    // 60000 notes announced, none there.
    const Bytes b = ByteWriter().u16(0).u16(3).u16(60000).b;
    ArchiveVersionScope scope(kProgramVersion);
    CArchive ar(b.data(), b.size());
    nChord c;
    EXPECT_THROW(c.Serialize(ar), CArchiveException);
}

TEST(ChordArchive, VoiceStoresItsSlotsAsObjects)
{
    nChordArray voice;
    voice.Add(MakeChord(3, {60}));
    voice.Add(nullptr);
    voice.Add(MakeBar());
    Bytes out;
    {
        CArchive ar(CArchive::store, out);
        voice.Serialize(ar);
    }
    nChordArray back;
    {
        ArchiveVersionScope scope(kProgramVersion);
        CArchive ar(out.data(), out.size());
        back.Serialize(ar);
        EXPECT_EQ(ar.BytesRemaining(), 0u);
    }
    ASSERT_EQ(back.GetSize(), 3);
    EXPECT_EQ(back[0]->notes[0]->pitch, 60);
    EXPECT_EQ(back[1], nullptr);
    EXPECT_EQ(back[2]->flags, nChord::kPlainBar);
}

} // namespace
