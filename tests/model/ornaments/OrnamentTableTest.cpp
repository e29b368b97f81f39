/*
 * Tests an ornament table of 64 definitions, 32 ornament types in each of two rows, tablature
 * first and notation second. Small helpers build the stored form byte by byte, so loading is
 * checked against a layout written out here and not only against the table's own output. Load and
 * Store run the table through an archive under a chosen version, because the version decides which
 * trailing values exist and whether old glyph codes are converted. The tests go from defaults and
 * lookups through storing and growth of shorter tables to damaged input and XML output.
 */
#include "model/ornaments/OrnamentTable.h"

#include "framework/core/Version.h"
#include "framework/xmlwriter/XMLWriter.h"
#include "support/XmlLint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Appends the low byte first. The cast to unsigned before the shift keeps negative values well
// defined: -2 becomes FE FF FF FF.
void Put32(Bytes& b, std::int32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(static_cast<std::uint32_t>(v) >> (8 * i)));
}
// Also low byte first, and only the low 16 bits survive, so 0x8001 is stored as 01 80.
void Put16(Bytes& b, int v)
{
    b.push_back(static_cast<BYTE>(v));
    b.push_back(static_cast<BYTE>(v >> 8));
}

// One definition as stored. PutRecord writes the fields in this order, five of 4 bytes and one of
// a single byte, which makes 21 bytes; the offsets computed in later tests rest on that size.
struct Record {
    int glyph, row;
    BYTE legacy;
    // The packed word repeats the kind in its low byte and the playback kind from bit 8, with
    // 0x1000 as the marker that it is valid.
    int kind, playback, packed;
};

void PutRecord(Bytes& b, const Record& r)
{
    Put32(b, r.glyph);
    Put32(b, r.row);
    b.push_back(r.legacy);
    Put32(b, r.kind);
    Put32(b, r.playback);
    Put32(b, r.packed);
}

// The definitions as an object array: count, the class with the first
// object, then references to that class (number 1).
Bytes TableBytes(const std::vector<Record>& records)
{
    Bytes b;
    Put16(b, static_cast<int>(records.size()));
    for (size_t i = 0; i < records.size(); ++i) {
        if (i == 0) {
            // 0xFFFF announces a new class, followed by its schema number 0, the name length 14
            // and the name without a terminator. With the tag this takes 20 bytes.
            Put16(b, 0xFFFF);
            Put16(b, 0);
            Put16(b, 14);
            for (const char* p = "COrnamentProps"; *p; ++p) b.push_back(static_cast<BYTE>(*p));
        } else {
            // The high bit marks a reference to a class already seen, and the rest is its number,
            // so each later object costs 2 bytes before its record.
            Put16(b, 0x8001);
        }
        PutRecord(b, records[i]);
    }
    return b;
}

// An old table of n records with glyphs 300 + k and kinds k % 5.
std::vector<Record> OldRecords(int n)
{
    std::vector<Record> r;
    // For k = 7 this gives glyph 307, row 7, kind 2 and packed word 0x1002. The glyphs start at
    // 300 so that a stored record can be told from an inserted or default one.
    for (int k = 0; k < n; ++k) r.push_back({300 + k, k, 0, k % 5, 1, 0x1000 | (k % 5)});
    return r;
}

// The scope must be alive while Serialize runs, since the loader takes its version from there. The
// check for leftover bytes catches a loader that reads too little for that version.
void Load(COrnamentTable& table, const Bytes& bytes, const char* version)
{
    ArchiveVersionScope scope{CString(version)};
    CArchive in(bytes.data(), bytes.size());
    table.Serialize(in);
    EXPECT_EQ(in.BytesRemaining(), 0u);
}

// Stores under the given version, the newest layout used here unless a test asks for another.
Bytes Store(COrnamentTable& table, const char* version = "9.7.5.4")
{
    ArchiveVersionScope scope{CString(version)};
    Bytes out;
    CArchive ar(CArchive::store, out);
    table.Serialize(ar);
    return out;
}

std::vector<int> Glyphs(const COrnamentTable& t)
{
    std::vector<int> g;
    for (const COrnamentProps* p : t) g.push_back(p->GetGlyph());
    return g;
}

// Type i is expected at entry i for the tablature row and at 32 + i for the notation row, with the
// same code in both.
TEST(OrnamentTable, DefaultTable)
{
    COrnamentTable t;
    ASSERT_EQ(t.GetSize(), 64);
    // Type 0, "Asc. appogiatura": code 1, glyphs 219 and 194.
    EXPECT_EQ(t.GetAt(0)->GetGlyph(), 219);
    EXPECT_EQ(t.GetAt(32)->GetGlyph(), 194);
    EXPECT_EQ(t.GetAt(0)->m_code, 1);
    EXPECT_EQ(t.GetAt(32)->m_code, 1);
    // Type 31, "Ghost note": code '[', glyphs 109 and 250.
    EXPECT_EQ(t.GetAt(31)->GetGlyph(), 109);
    EXPECT_EQ(t.GetAt(63)->GetGlyph(), 250);
    EXPECT_EQ(t.GetAt(63)->m_code, '[');
    // Kinds are looked up: 219 sits at position 39 of the tablature list (kind 0),
    // 194 at position 44 of the notation list (kind 1), 209 at its position 59 (kind 2).
    EXPECT_EQ(t.GetAt(0)->m_glyphKind, 0);
    EXPECT_EQ(t.GetAt(32)->m_glyphKind, 1);
    EXPECT_EQ(t.GetAt(62)->m_glyphKind, 2);
    EXPECT_EQ(t.GetAt(5)->m_label, CString("98"));
    EXPECT_EQ(t.GetAt(5)->m_playbackKind, 1);
    EXPECT_EQ(t.GetAt(4)->m_typeName, CString("Asc. 2-note coul\u00e9"));
    // Entry 36 is type 4 of the second row. In a new table m_row holds this position within the
    // row, not the number of the row; a lookup by row later overwrites it.
    EXPECT_EQ(t.GetAt(36)->m_row, 4);
    EXPECT_EQ(t.m_displayColors[0], 0x507D00u);
    EXPECT_EQ(t.m_displayColors[2], 0x1E0A00u);
    EXPECT_EQ(t.m_displayValues[0], 200);
    EXPECT_EQ(t.m_displayValues[1], 50);
}

TEST(OrnamentTable, GlyphListsAndLookups)
{
    const int* tab = GetOrnamentGlyphList(0);
    const int* notation = GetOrnamentGlyphList(1);
    EXPECT_EQ(tab[0], 32);
    EXPECT_EQ(tab[78], 100); // the run 100 to 108 begins after 78 codes
    EXPECT_EQ(tab[139], 280);
    EXPECT_EQ(notation[139], 264);
    EXPECT_EQ(notation[3], 227);
    EXPECT_EQ(LookupOrnamentGlyphKind(0, 211), 1);  // position 3
    EXPECT_EQ(LookupOrnamentGlyphKind(0, 205), 4);  // position 10
    EXPECT_EQ(LookupOrnamentGlyphKind(1, 227), 12); // position 3
    EXPECT_EQ(LookupOrnamentGlyphKind(1, 228), 13);
    EXPECT_EQ(LookupOrnamentGlyphKind(7, 228), 13); // any row but 0 is notation
    // A glyph that is not in the list gives kind 0, the same value as a real first kind, so the
    // result alone does not tell whether the glyph was found.
    EXPECT_EQ(LookupOrnamentGlyphKind(0, 9999), 0);
    EXPECT_EQ(ConvertOldOrnamentGlyph(136), 65);
    EXPECT_EQ(ConvertOldOrnamentGlyph(251), 208);
    // Codes without a replacement pass through unchanged.
    EXPECT_EQ(ConvertOldOrnamentGlyph(300), 300);
    EXPECT_STREQ(GetOrnamentFontName(0), "CorvinTabFlags");
    EXPECT_STREQ(GetOrnamentFontName(1), "CorvinNotation");
    // There are 32 types, so 31 is the last valid index.
    EXPECT_THROW(GetOrnamentType(32), CInvalidArgException);
}

TEST(OrnamentTable, PlaybackKindAndDefinitionLookup)
{
    COrnamentTable t;
    // Only the first row's entry is changed. Entry 46, the same ornament in the second row, keeps
    // its default of 1, so a result of 3 shows that the lookup reads the first row.
    t.GetAt(14)->m_playbackKind = 3; // "Asc. trill", code 4
    EXPECT_EQ(t.GetPlaybackKind(4), 3);
    EXPECT_EQ(t.GetPlaybackKind(65), 1);
    // Code 0 and unknown codes report 0 and do not throw.
    EXPECT_EQ(t.GetPlaybackKind(0), 0);
    EXPECT_EQ(t.GetPlaybackKind(200), 0);

    // With true the first argument is an ornament code, with false it is a type index. Code 65
    // belongs to type 1, so row 1 gives entry 32 + 1 = 33, and the lookup writes the requested row
    // into m_row.
    COrnamentProps* p = t.GetDefinitionInRow(65, 1, true);
    EXPECT_EQ(p, t.GetAt(33));
    EXPECT_EQ(p->m_row, 1);
    EXPECT_EQ(t.GetDefinitionInRow(5, 0, false), t.GetAt(5));
    EXPECT_EQ(t.GetAt(5)->m_row, 0);
    // An unknown code, or code 0, yields the one shared definition, compared here by address. A
    // bad type index or a row other than 0 and 1 throws instead.
    EXPECT_EQ(t.GetDefinitionInRow(99, 0, true), &COrnamentTable::SharedDefault());
    EXPECT_EQ(t.GetDefinitionInRow(0, 1, true), &COrnamentTable::SharedDefault());
    EXPECT_THROW(t.GetDefinitionInRow(40, 0, false), CInvalidArgException);
    EXPECT_THROW(t.GetDefinitionInRow(1, 2, true), CInvalidArgException);
}

TEST(OrnamentTable, GlyphSetsAndCopies)
{
    COrnamentTable t;
    // SetGlyph also rewrites the label as the glyph number in decimal.
    t.GetAt(0)->SetGlyph(205);
    EXPECT_EQ(t.GetAt(0)->m_label, CString("205"));
    t.SetGlyphSet(0);
    // The preset carries its own kinds.
    EXPECT_EQ(t.GetAt(0)->GetGlyph(), 219);
    // The constructor looked up kind 0 for this same glyph 219, while the preset gives 1, so
    // applying a glyph set is not the same as building a new table.
    EXPECT_EQ(t.GetAt(0)->m_glyphKind, 1);
    EXPECT_EQ(t.GetAt(14)->m_glyphKind, 9);
    EXPECT_EQ(t.GetAt(14)->m_row, 14);
    t.SetGlyphSet(1);
    EXPECT_EQ(t.GetAt(36)->m_glyphKind, 7);

    t.GetAt(3)->m_color = 0x0000FF;
    t.m_displayValues[3] = 9;
    COrnamentTable copy(t);
    // The copy must own separate definitions; with shared pointers an edit in one table would show
    // up in the other.
    EXPECT_NE(copy.GetAt(3), t.GetAt(3));
    EXPECT_EQ(copy.GetAt(3)->m_color, 0x0000FFu);
    EXPECT_EQ(copy.m_displayValues[3], 9);
    EXPECT_EQ(Glyphs(copy), Glyphs(t));
}

TEST(OrnamentArchive, RecordLayoutKeepsThePlaybackKind)
{
    COrnamentTable t;
    COrnamentProps* p = t.GetAt(0);
    p->m_glyph = 0x120DB; // only the low 16 bits matter
    p->m_row = 0;
    // This kind is wider than one byte on purpose. Unmasked, its bit 8 would run into the playback
    // bits, and 0x600 | 0x1A2 = 0x7A2 would read as playback 7 instead of 6.
    p->m_glyphKind = 0x1A2;
    p->m_playbackKind = 6;
    const Bytes stored = Store(t);
    Bytes expected;
    Put16(expected, 64);
    Put16(expected, 0xFFFF);
    Put16(expected, 0);
    Put16(expected, 14);
    for (const char* c = "COrnamentProps"; *c; ++c) expected.push_back(static_cast<BYTE>(*c));
    Put32(expected, 0x120DB);
    Put32(expected, 0);
    expected.push_back(0);
    Put32(expected, 0x1A2);
    Put32(expected, 6);
    // 0xA2 from the kind, 0x600 from playback 6 and the marker 0x1000 add up to 0x16A2. The field
    // of its own above still holds the full 0x1A2.
    Put32(expected, 0x16A2); // kind & 0xFF, playback << 8, marker bit
    ASSERT_GE(stored.size(), expected.size());
    // Only the start is compared, because the other 63 records and the display values follow.
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + static_cast<long>(expected.size())), expected);
}

TEST(OrnamentArchive, RoundTripKeepsDefinitionsAndDisplayValues)
{
    COrnamentTable t;
    for (int k = 0; k < 64; ++k) {
        t.GetAt(k)->SetGlyph(100 + k);
        // Playback kinds stay within 0 to 15, the four bits below the marker; 16 << 8 would be the
        // marker bit itself.
        t.GetAt(k)->m_playbackKind = k % 16;
    }
    t.GetAt(7)->m_glyphKind = 11;
    t.m_displayColors[1] = 0x010203;
    t.m_displayValues[2] = -4;
    const Bytes stored = Store(t);

    COrnamentTable back;
    Load(back, stored, "9.7.5.4");
    EXPECT_EQ(Glyphs(back), Glyphs(t));
    for (int k = 0; k < 64; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(back.GetAt(k)->m_playbackKind, k % 16);
        // The code is not part of a record, so the loader has to assign it again from the entry's
        // position.
        EXPECT_EQ(back.GetAt(k)->m_code, t.GetAt(k)->m_code);
        EXPECT_EQ(back.GetAt(k)->m_row, -1);
        EXPECT_EQ(back.GetAt(k)->m_nameIndex, -1);
        EXPECT_EQ(back.GetAt(k)->m_legacyGlyph, 0);
    }
    EXPECT_EQ(back.GetAt(7)->m_glyphKind, 11);
    EXPECT_EQ(back.GetPlaybackKind(4), 14);
    EXPECT_EQ(back.m_displayColors[1], 0x010203u);
    EXPECT_EQ(back.m_displayValues[2], -4);
}

// The loader forgets the row of each record; the rows as read are written
// back, so an untouched table stores the bytes it came from.
TEST(OrnamentArchive, LoadedTableStoresBackTheSameBytes)
{
    std::vector<Record> records;
    for (int k = 0; k < 64; ++k) {
        const int kind = k % 5, playback = k % 16;
        // The rows run from -3 to 36 and follow no order, so the bytes can only match if the rows
        // as read are kept, not worked out again from the position.
        records.push_back({100 + k, (k * 7) % 40 - 3, 0, kind, playback, 0x1000 | kind | (playback << 8)});
    }
    Bytes bytes = TableBytes(records);
    // Seven trailing values: three colors first, then the four display values.
    for (std::int32_t v : {0x507D00, 0x50007D, 0x1E0A00, 200, 50, 7, -2}) Put32(bytes, v);

    COrnamentTable t;
    Load(t, bytes, "9.7.5.4");
    EXPECT_EQ(t.GetAt(5)->m_row, -1);
    EXPECT_EQ(Store(t), bytes);

    // A row set by a lookup is what the next store writes.
    t.GetDefinitionInRow(5, 1, false);
    const Bytes changed = Store(t);
    Bytes expected = bytes;
    // count, class and first record, 36 referenced records, a reference, the glyph
    const size_t rowOfEntry37 = 2 + (20 + 21) + 36 * (2 + 21) + 2 + 4;
    for (int i = 0; i < 4; ++i) expected[rowOfEntry37 + i] = i == 0 ? 1 : 0;
    EXPECT_EQ(changed, expected);
}

TEST(OrnamentArchive, DisplayValuesByVersion)
{
    struct Case {
        const char* version;
        int values; // how many of the seven are stored
    };
    // Version 9.53.10 stores two values while 9.53.2 stores three, so versions are ordered as
    // text, where "10" comes before "2", and not by numeric parts.
    const Case cases[] = {{"9.53", 0},    {"9.53.1", 2},  {"9.53.10", 2}, {"9.53.2", 3},
                          {"9.6.7.9", 3}, {"9.6.8.0", 7}, {"9.7", 7},     {"8.9", 0}};
    // The 64 records take 2 + 41 + 63 * 23 = 1492 bytes, so version 9.7 with its seven values must
    // give 1520.
    const size_t base = TableBytes(OldRecords(64)).size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        COrnamentTable t;
        t.m_displayColors[0] = 1;
        t.m_displayColors[1] = 2;
        t.m_displayColors[2] = 3;
        for (int i = 0; i < 4; ++i) t.m_displayValues[i] = 4 + i;
        const Bytes stored = Store(t, c.version);
        ASSERT_EQ(stored.size(), base + 4u * c.values);
        COrnamentTable back;
        Load(back, stored, c.version);
        // Values that the version does not store must keep the constructor's defaults, not turn
        // into zero.
        const COrnamentTable fresh;
        EXPECT_EQ(back.m_displayColors[0], c.values >= 2 ? 1u : fresh.m_displayColors[0]);
        EXPECT_EQ(back.m_displayColors[1], c.values >= 2 ? 2u : fresh.m_displayColors[1]);
        EXPECT_EQ(back.m_displayColors[2], c.values >= 3 ? 3u : fresh.m_displayColors[2]);
        EXPECT_EQ(back.m_displayValues[3], c.values >= 7 ? 7 : fresh.m_displayValues[3]);
    }
}

TEST(OrnamentArchive, OldTableOf26GrowsTo64)
{
    COrnamentTable t;
    // The 26 old records are 13 per row. Records 0 to 12 spread over entries 0 to 22 and records
    // 13 to 25 over entries 32 to 54, with new definitions inserted between and after them. Old
    // record 2, for example, lands at entry 8 and old record 15 at entry 44.
    Load(t, TableBytes(OldRecords(26)), "9.0");
    ASSERT_EQ(t.GetSize(), 64);
    auto o = [](int k) { return 300 + k; };
    std::vector<int> expected = {o(0), o(1), 216, 217, 218, 98, 223, 224, o(2), o(3), 70, 71, 230, 231};
    for (int k = 4; k <= 12; ++k) expected.push_back(o(k));
    for (int g :
         {233, 241, 83, 82, 68, 213, 235, 255, 109, o(13), o(14), 196, 197, 254, 255, 198, 199, 159, 160, 200, 201})
        expected.push_back(g);
    for (int k = 15; k <= 25; ++k) expected.push_back(o(k));
    for (int g : {185, 189, 213, 185, 211, 167, 208, 209, 250}) expected.push_back(g);
    EXPECT_EQ(Glyphs(t), expected);

    // Codes of the type table in both rows.
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(t.GetAt(i)->m_code, GetOrnamentType(i).code) << i;
        EXPECT_EQ(t.GetAt(32 + i)->m_code, GetOrnamentType(i).code) << i;
    }
    // Stored kinds stay; inserted ones are given or looked up in their row.
    EXPECT_EQ(t.GetAt(1)->m_glyphKind, 1);
    EXPECT_EQ(t.GetAt(23)->m_glyphKind, 2);
    EXPECT_EQ(t.GetAt(29)->m_glyphKind, 0);
    EXPECT_EQ(t.GetAt(34)->m_glyphKind, LookupOrnamentGlyphKind(1, 196));
    EXPECT_EQ(t.GetAt(34)->m_glyphKind, 1);
    EXPECT_EQ(t.GetAt(2)->m_glyphKind, LookupOrnamentGlyphKind(0, 216));
    // The old records play as stored; the inserted ones as new definitions.
    EXPECT_EQ(t.GetPlaybackKind(1), 1);
}

TEST(OrnamentArchive, IntermediateLengthsContinueTheGrowth)
{
    // These lengths are recognized as stages between 26 and 64. Growth goes on from there, the
    // first record stays first, and the notation glyph of the last type ends up at entry 63.
    for (int n : {30, 34, 46}) {
        SCOPED_TRACE(n);
        COrnamentTable t;
        Load(t, TableBytes(OldRecords(n)), "9.0");
        EXPECT_EQ(t.GetSize(), 64);
        EXPECT_EQ(t.GetAt(63)->GetGlyph(), 250);
        EXPECT_EQ(t.GetAt(0)->GetGlyph(), 300);
    }
}

TEST(OrnamentArchive, OtherLengthsArePaddedOrCut)
{
    const COrnamentTable fresh;
    // Lengths that are no growth stage are taken by position. With 10 records, entries 0 to 9 hold
    // glyphs 300 to 309 and entry 10 onward the defaults; with 80, the last 16 are read and
    // dropped.
    for (int n : {0, 1, 10, 31, 63, 65, 80}) {
        SCOPED_TRACE(n);
        COrnamentTable t;
        Load(t, TableBytes(OldRecords(n)), "9.0");
        ASSERT_EQ(t.GetSize(), 64);
        for (int k = 0; k < 64; ++k)
            EXPECT_EQ(t.GetAt(k)->GetGlyph(), k < n ? 300 + k : fresh.GetAt(k)->GetGlyph()) << k;
        // Every lookup of a row works after any load.
        EXPECT_NO_THROW(t.GetDefinitionInRow(31, 1, false));
        // The code '[' belongs to the last type, so finding it at entry 63 shows that padded and
        // cut tables get their codes up to the end.
        EXPECT_EQ(t.GetDefinitionInRow('[', 1, true), t.GetAt(63));
    }
}

TEST(OrnamentArchive, RecordsWithoutMarkerTakeTheLegacyGlyph)
{
    std::vector<Record> r = OldRecords(64);
    // 0x0305 lacks the marker 0x1000, so the packed word is ignored: kind 3 and playback 2 come
    // from their own fields, not 5 and 3 from the word, and the legacy byte 77 replaces glyph
    // 5000.
    r[0] = {5000, 0, 77, 3, 2, 0x0305};
    COrnamentTable t;
    Load(t, TableBytes(r), "9.0");
    EXPECT_EQ(t.GetAt(0)->GetGlyph(), 77);
    EXPECT_EQ(t.GetAt(0)->m_glyphKind, 3);
    EXPECT_EQ(t.GetAt(0)->m_playbackKind, 2);
    EXPECT_EQ(t.GetAt(0)->m_legacyGlyph, 77);
    // With the marker the packed word gives the glyph kind and the legacy byte goes.
    r[0] = {5000, 0, 77, 3, 2, 0x1204};
    // Loading into a table already filled replaces what it held, so the legacy glyph 77 of the
    // first load must be gone.
    Load(t, TableBytes(r), "9.0");
    EXPECT_EQ(t.GetAt(0)->GetGlyph(), 5000);
    EXPECT_EQ(t.GetAt(0)->m_glyphKind, 4);
    EXPECT_EQ(t.GetAt(0)->m_playbackKind, 2);
    EXPECT_EQ(t.GetAt(0)->m_legacyGlyph, 0);
}

TEST(OrnamentArchive, OldGlyphCodesAreConverted)
{
    struct Case {
        const char* version;
        bool converts;
    };
    for (const Case& c :
         {Case{"8.45", true}, Case{"8.459", true}, Case{"7.9", true}, Case{"8.46", false}, Case{"8.5", false}}) {
        SCOPED_TRACE(c.version);
        // With 26 records the table has to grow as well, so the test covers growth and conversion
        // together.
        std::vector<Record> r = OldRecords(26);
        r[0].glyph = 136;
        r[1].glyph = 55;
        r[25].glyph = 251;
        COrnamentTable t;
        Load(t, TableBytes(r), c.version);
        ASSERT_EQ(t.GetSize(), 64);
        if (c.converts) {
            EXPECT_EQ(t.GetAt(0)->GetGlyph(), 65);
            EXPECT_EQ(t.GetAt(0)->m_glyphKind, 0); // 65 is not in the list: its first kind
            EXPECT_EQ(t.GetAt(1)->GetGlyph(), 209);
            // The stored kind was 1. The conversion looks the kind up again for the new glyph and
            // renews the label too.
            EXPECT_EQ(t.GetAt(1)->m_glyphKind, 2);
            EXPECT_EQ(t.GetAt(1)->m_label, CString("209"));
            EXPECT_EQ(t.GetAt(8)->GetGlyph(), 302); // not in the list
            // Only the first row is converted; the second is reset to the
            // notation preset (record 25 with 251 had moved there).
            for (int i = 0; i < 32; ++i) {
                EXPECT_EQ(t.GetAt(32 + i)->GetGlyph(), GetOrnamentType(i).notationGlyph) << i;
                EXPECT_EQ(t.GetAt(32 + i)->m_glyphKind, GetOrnamentType(i).notationKind) << i;
            }
        } else {
            EXPECT_EQ(t.GetAt(0)->GetGlyph(), 136);
            EXPECT_EQ(t.GetAt(1)->GetGlyph(), 55);
        }
    }
}

TEST(OrnamentArchive, DamagedTablesAreRefusedOrRepaired)
{
    // A null reference among the definitions.
    Bytes nulls;
    // A count of two followed by two null object tags. Both are consumed but neither becomes a
    // definition, so the table is filled from the defaults.
    Put16(nulls, 2);
    Put16(nulls, 0);
    Put16(nulls, 0);
    COrnamentTable t;
    Load(t, nulls, "9.0");
    ASSERT_EQ(t.GetSize(), 64);
    EXPECT_EQ(t.GetAt(0)->GetGlyph(), 219);

    // A count larger than the bytes can hold, and a cut record.
    Bytes big;
    Put16(big, 5000);
    COrnamentTable u;
    CArchive in(big.data(), big.size());
    EXPECT_THROW(u.Serialize(in), CArchiveException);

    Bytes cut = TableBytes(OldRecords(3));
    // Takes three bytes off the last record's packed word, so reading fails in the middle of a
    // value.
    cut.erase(cut.end() - 3, cut.end());
    COrnamentTable v;
    CArchive in2(cut.data(), cut.size());
    EXPECT_THROW(v.Serialize(in2), CArchiveException);
}

// Every cut and every damaged byte of a stored table ends in a table of 64
// definitions or in the archive exception, never anything worse.
TEST(OrnamentArchive, CutAndDamagedCopiesFailCleanly)
{
    COrnamentTable t;
    const Bytes full = Store(t);
    // Store's own scope has ended by now. The version must be set again for both loops, as it
    // decides whether the 28 bytes of display values are read at all.
    ArchiveVersionScope scope{CString("9.7.5.4")};
    for (size_t n = 0; n < full.size(); ++n) {
        COrnamentTable back;
        CArchive in(full.data(), n);
        // Every proper prefix must throw, even one that holds all 64 records and lacks only part
        // of the display values.
        EXPECT_THROW(back.Serialize(in), CArchiveException) << n;
    }
    for (size_t i = 0; i < full.size(); ++i) {
        for (BYTE b : {BYTE(0x00), BYTE(0xFF), BYTE(0x80)}) {
            Bytes damaged = full;
            damaged[i] = b;
            COrnamentTable back;
            CArchive in(damaged.data(), damaged.size());
            // Either outcome is accepted, since many changed bytes only give another glyph or
            // color. What must hold is that a load that returns leaves 64 entries; an exception of
            // another type fails the test.
            try {
                back.Serialize(in);
                EXPECT_EQ(back.GetSize(), 64) << i;
            } catch (const CArchiveException&) {
            }
        }
    }
}

// The definitions' names and codes (quotes, backslashes, accented letters)
// as attributes of the XML writer, read back by xmllint.
TEST(OrnamentXml, DefinitionsWriteAsWellFormedXml)
{
    if (!XmlLintAvailable()) GTEST_SKIP() << "xmllint is not installed";
    COrnamentTable t;
    // Puts the characters that need escaping in an attribute value into a single label.
    t.GetAt(3)->m_label = u"<trill & \"turn\">";
    const auto path = std::filesystem::path(CORVIN_BUILD_DIR) / "ornament-test" / "ornaments.xml";
    std::filesystem::create_directories(path.parent_path());
    XMLWriter w(u"CorvinTabXML");
    ASSERT_TRUE(w.Open(path.string()));
    w.OpenElement(u"ornaments");
    for (const COrnamentProps* p : t) {
        w.AddAttribute(u"name", p->m_typeName);
        // The code is written as a character, and code 1 is a control character that XML 1.0 does
        // not allow, so the writer cannot simply copy it.
        w.AddAttribute(u"code", CString(static_cast<char16_t>(p->m_code)));
        w.AddAttribute(u"label", p->m_label);
        w.AddIntAttribute(u"glyph", p->GetGlyph());
        w.AddIntAttribute(u"playback", p->m_playbackKind);
        // The attributes added above belong to this element, so they have to come before it.
        w.WriteEmptyElement(u"ornament");
    }
    w.CloseElement(u"ornaments");
    ASSERT_TRUE(w.Close());
    EXPECT_TRUE(XmlLintAccepts(path.string())) << XmlLintMessage();
}

} // namespace
