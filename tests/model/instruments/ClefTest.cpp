#include "model/instruments/Clef.h"
#include "model/instruments/TabInstrument.h"

#include "ArchiveBytes.h"

#include <gtest/gtest.h>

namespace {

// The staff block: eleven 32-bit values.
Bytes StaffBytes(int tab, int lines, int columns, int cursorLines, int spacing, int clef, int wordA, int wordB,
                 DWORD options, DWORD reserved, int voices)
{
    Bytes b;
    b.i32(tab).i32(lines).i32(columns).i32(cursorLines).i32(spacing).i32(clef).i32(wordA).i32(wordB);
    b.i32(options).i32(reserved).i32(voices);
    return b;
}

TEST(Clef, DefaultDescriptor)
{
    CClef clef;
    EXPECT_TRUE(clef.IsTablature()); // a new staff shows tablature
    EXPECT_EQ(clef.m_clef, CClef::clefG8);
    EXPECT_EQ(clef.m_spacingBelow, 1);
    EXPECT_EQ(clef.m_voicesShown, 0);
    EXPECT_EQ(clef.m_clefStyle, 1);
    EXPECT_EQ(clef.m_staffLines, 5);
    EXPECT_EQ(clef.GetOwner(), nullptr);
}

// The key and the pedals in force where a staff is drawn are the drawing's:
// a staff holds neither, and a copy takes the settings and the owner only.
TEST(Clef, SettingsCopyKeepsOwnTablatureInstrument)
{
    CTabInstrument tab, other;
    CClef a, b;
    a.m_tablature = 1;
    a.m_clef = CClef::clefF;
    a.m_raiseClef = -3;
    a.m_voicesShown = 2;
    a.SetOwner(nullptr, &tab);
    b.SetOwner(nullptr, &other);
    b = a;
    EXPECT_EQ(b.m_tablature, 1);
    EXPECT_EQ(b.m_clef, CClef::clefF);
    EXPECT_EQ(b.m_raiseClef, -3);
    EXPECT_EQ(b.m_voicesShown, 2);
    EXPECT_EQ(b.GetTabInstrument(), &other);
    CClef c(a);
    EXPECT_EQ(c.m_clef, CClef::clefF);
    EXPECT_EQ(c.GetTabInstrument(), nullptr);
}

TEST(ClefArchive, ElevenValuesAsWritten)
{
    CClef clef;
    clef.m_tablature = 1;
    clef.m_staffLines = 6;
    clef.m_columnCount = 40;
    clef.m_cursorLines = 8;
    clef.m_spacingBelow = 3;
    clef.m_clef = CClef::clefC;
    clef.m_reservedZero = 7;
    clef.m_reservedOne = 1;
    clef.m_notesStyle = 1;
    clef.m_clefStyle = 0;
    clef.m_flagDirection = 1;
    clef.m_hideMetaEvents = 1;
    clef.m_voicesShown = 2;
    EXPECT_EQ(StoreObject(clef), StaffBytes(1, 6, 40, 8, 3, 3, 7, 1, 0x1101, 0, 2).b);

    // Spacing 15 is written as 1 and kept as 1.
    CClef wide;
    wide.m_spacingBelow = 15;
    EXPECT_EQ(StoreObject(wide), StaffBytes(1, 5, 0, 0, 1, 0, 0, 1, 0x10, 0, 0).b);
    EXPECT_EQ(wide.m_spacingBelow, 1);
}

TEST(ClefArchive, OptionBitsAndSpacingOnLoading)
{
    struct Case {
        DWORD options;
        int spacingStored, spacing;
        int notes, clefStyle, flagDir, hidden;
    };
    const Case cases[] = {
        {0x1111, 4, 4, 1, 1, 1, 1},  {0x0110, 14, 14, 0, 1, 1, 0},
        {0x0000, 15, 1, 0, 0, 0, 0}, {0xFFFFFFFF, 31, 1, 1, 1, 1, 1}, // reduced modulo 16, then 15 becomes 1
        {0x0001, 20, 4, 1, 0, 0, 0}, {0x1000, -1, 1, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        CClef clef;
        clef.m_raiseClef = 5;
        EXPECT_EQ(LoadObject(clef, StaffBytes(1, 6, 30, 8, c.spacingStored, 2, 0, 1, c.options, 0x77, 1).b), 0u);
        EXPECT_EQ(clef.m_spacingBelow, c.spacing) << std::hex << c.options;
        EXPECT_EQ(clef.m_notesStyle, c.notes) << std::hex << c.options;
        EXPECT_EQ(clef.m_clefStyle, c.clefStyle) << std::hex << c.options;
        EXPECT_EQ(clef.m_flagDirection, c.flagDir) << std::hex << c.options;
        EXPECT_EQ(clef.m_hideMetaEvents, c.hidden) << std::hex << c.options;
        EXPECT_EQ(clef.m_tablature, 1);
        EXPECT_EQ(clef.m_staffLines, 6);
        EXPECT_EQ(clef.m_columnCount, 30);
        EXPECT_EQ(clef.m_cursorLines, 8);
        EXPECT_EQ(clef.m_clef, 2);
        EXPECT_EQ(clef.m_voicesShown, 1);
        EXPECT_EQ(clef.m_raiseClef, 5); // kept with the definition, not the staff
    }
}

TEST(ClefArchive, RenaissanceStylesSurviveSaving)
{
    CClef clef;
    clef.m_clefStyle = 2;
    clef.m_notesStyle = 2;
    const auto stored = StoreObject(clef);
    ASSERT_EQ(stored.size(), 44u);
    // The one-bit fields still say "set" to any reader of the plain layout.
    EXPECT_EQ(stored[32] & 0x11, 0x11);
    CClef loaded;
    EXPECT_EQ(LoadObject(loaded, stored), 0u);
    EXPECT_EQ(loaded.m_clefStyle, 2);
    EXPECT_EQ(loaded.m_notesStyle, 2);

    // An untagged word is ignored as before.
    CClef plain;
    LoadObject(plain, StaffBytes(0, 5, 0, 0, 1, 0, 0, 1, 0x11, 0x00000202, 0).b);
    EXPECT_EQ(plain.m_clefStyle, 1);
    EXPECT_EQ(plain.m_notesStyle, 1);
}

TEST(ClefArchive, ShortBlockThrows)
{
    auto bytes = StaffBytes(1, 6, 30, 8, 1, 0, 0, 1, 0, 0, 0).b;
    bytes.resize(12); // the 8-byte pair is cut
    CClef clef;
    try {
        LoadObject(clef, bytes);
        FAIL() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
}

} // namespace
