/*
 * Checks the pedal array: its ten default pedals, the search for the pedal acting on a string,
 * copying, and the archive layout. PedalBytes builds one pedal's record by hand and serves both
 * the single-pedal tests and the hand-made object array. Whether a record ends with a caption
 * depends on the release set by ArchiveVersionScope.
 */
#include "model/instruments/Pedal.h"
#include "framework/core/Version.h"

#include "ArchiveBytes.h"

#include <gtest/gtest.h>

namespace {

TEST(Pedals, TenDefaultPedalsWithTheirLabels)
{
    CPedalArray pedals;
    ASSERT_EQ(pedals.GetSize(), 10);
    EXPECT_EQ(pedals.m_pedalCount, 10);
    EXPECT_EQ(pedals.m_stringCount, 16);
    EXPECT_EQ(pedals[0]->m_color, 0x464696u);
    EXPECT_EQ(CString(CPedalArray::PedalLabel(0)), CString(u"ped.1"));
    EXPECT_EQ(CString(CPedalArray::PedalLabel(6)), CString(u"LKL"));
    EXPECT_EQ(CString(CPedalArray::PedalLabel(9)), CString(u"RKR"));
}

TEST(Pedals, FindPedalForString)
{
    CPedalArray pedals;
    pedals[0]->m_stringMask = 1u << 3; // covers string 4 but is inactive
    // Bit n stands for string index n, so bit 31 is the last string the mask can hold.
    pedals[2]->m_stringMask = (1u << 3) | (1u << 31);
    pedals[2]->m_halfSteps = 1;
    pedals[5]->m_stringMask = 1u << 3;
    pedals[5]->m_halfSteps = -2;
    // Pedal 0 is passed over because its half steps are zero; of the two active pedals on this
    // string, the one with the lower index is returned.
    EXPECT_EQ(pedals.FindPedalForString(3), pedals[2]);
    EXPECT_EQ(pedals.FindPedalForString(31), pedals[2]);
    EXPECT_EQ(pedals.FindPedalForString(0), nullptr);
    // 32 and -1 lie outside the mask. Shifting a 32-bit value by such a count is undefined in C++,
    // so they need a range check before any shift.
    EXPECT_EQ(pedals.FindPedalForString(32), nullptr);
    EXPECT_EQ(pedals.FindPedalForString(-1), nullptr);
}

TEST(Pedals, CopyAndPersistentPedals)
{
    CPedalArray from, to;
    from[1]->m_persistent = 1;
    from[1]->m_halfSteps = 3;
    from[1]->m_stringMask = 0x30;
    from[1]->m_color = 0x123456;
    from[1]->m_caption = u"drone";
    from[4]->m_persistent = 1;
    // Leaves nine pedals against ten in the source: CopyFrom must fill the pedals both arrays have
    // and not grow the target.
    to.DeleteAt(9); // sizes stay as they are
    to.CopyFrom(from);
    EXPECT_EQ(to.GetSize(), 9);
    EXPECT_EQ(to[1]->m_halfSteps, 3);
    EXPECT_EQ(to[1]->m_stringMask, 0x30u);
    EXPECT_EQ(to[1]->m_caption, CString(u"drone"));
    // The values are copied into the target's own objects; the pointers are not shared.
    EXPECT_NE(to[1], from[1]);
    // The result holds pointers to the array's own pedals in index order, so it must not outlive
    // the array. Pedal 4 is included with its half steps untouched: the persistent flag alone
    // decides.
    const auto engaged = from.CollectPersistentPedals();
    ASSERT_EQ(engaged.size(), 2u);
    EXPECT_EQ(engaged[0], from[1]);
    EXPECT_EQ(engaged[1], from[4]);
}

Bytes PedalBytes(bool withCaption)
{
    Bytes b;
    // Persistent flag, half steps, string mask, colour, in stored order.
    b.i32(1).i32(-2).i32(0x81).i32(0x00FF00);
    if (withCaption) b.str(u"LKL");
    return b;
}

TEST(PedalArchive, LayoutAndCaptionGate)
{
    CPedal p;
    p.m_persistent = 1;
    p.m_halfSteps = -2;
    p.m_stringMask = 0x81;
    p.m_color = 0x00FF00;
    p.m_caption = u"LKL";
    EXPECT_EQ(StoreObject(p), PedalBytes(true).b);

    struct Case {
        const char16_t* version;
        bool caption;
    };
    // The caption is expected from "8.05" but not at "10.0", so the gate is not a plain numeric
    // lower bound.
    for (const Case c : {Case{u"8.04", false}, Case{u"8.05", true}, Case{u"9.7.5.4", true}, Case{u"10.0", false}}) {
        ArchiveVersionScope scope(c.version);
        CPedal loaded;
        EXPECT_EQ(LoadObject(loaded, PedalBytes(c.caption).b), 0u) << CString(c.version).ToUtf8();
        EXPECT_EQ(loaded.m_halfSteps, -2);
        EXPECT_EQ(loaded.m_stringMask, 0x81u);
        EXPECT_EQ(loaded.m_caption, CString(c.caption ? u"LKL" : u""));
    }
}

TEST(PedalArchive, ShortListsArePaddedToTen)
{
    // An object array of two pedals: count, a new class record, then a class reference.
    Bytes b;
    // Count 2, then the MFC tag 0xFFFF for a new class, schema 0 and the name length 6, which must
    // match the unterminated characters of "CPedal" that follow.
    b.u16(2).u16(0xFFFF).u16(0).u16(6);
    for (char c : std::string("CPedal")) b.u8(c);
    b.append(PedalBytes(true));
    // The high bit marks a reference to a class already in the archive and the low bits give its
    // index, 1, so the name is not repeated.
    b.u16(0x8001).append(PedalBytes(true));
    ArchiveVersionScope scope(u"9.0");
    CPedalArray pedals;
    EXPECT_EQ(LoadObject(pedals, b.b), 0u);
    ASSERT_EQ(pedals.GetSize(), 10);
    EXPECT_EQ(pedals[1]->m_halfSteps, -2);
    // Only two pedals were in the data; from index 2 on they are padding with default values.
    EXPECT_EQ(pedals[2]->m_halfSteps, 0);

    // The whole array round-trips.
    pedals[7]->m_caption = u"knee";
    // The 9.0 scope is still in force for this store and the load below, so captions are written
    // and read.
    const auto stored = StoreObject(pedals);
    CPedalArray again;
    EXPECT_EQ(LoadObject(again, stored), 0u);
    EXPECT_EQ(again.GetSize(), 10);
    EXPECT_EQ(again[7]->m_caption, CString(u"knee"));
}

} // namespace
