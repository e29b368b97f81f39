// Hit-testing a drawn system: the part, staff, cursor column and chord under
// a point, and nothing between systems.
#include <gtest/gtest.h>

#include "StaffFixtures.h"
#include "framework/gdi/BoundsDC.h"

namespace {

using stafffix::Section;

// Two parts: a lute in tablature over a voice in staff notation.
void Build(Section& f)
{
    f.Parts(2);
    stafffix::Lute(f.Def(0), "GDAFCG", 6);
    stafffix::Staff(f.Def(0), true).m_spacingBelow = 3;
    stafffix::Staff(f.Def(1), false, CClef::clefG).m_spacingBelow = 3;
    f.System();
    f.Voices(0, "3:0/2 3:1/0 3:2/3 3:0/0 |");
    f.Voices(1, "3:n67 3:n69 3:n71 3:n72 |");
}

TEST(HitTest, FindsThePartStaffColumnAndChordUnderAPoint)
{
    Section f;
    Build(f);
    CStaveArray& system = f.System();
    CBoundsDC dc(96, 96);
    ASSERT_EQ(system.Draw(&dc, nullptr, 0, CRect(100, 100, 900, 400)), 1);

    CClef& notation = *f.Part(1).GetAt(0);
    const int x = notation.m_staffRect.left + 2 * notation.m_columnWidth + notation.m_columnWidth / 3;
    const int y = notation.GetStepY(CKey().PitchToStep(71));
    ASSERT_TRUE(system.HitTest(CPoint(x, y)));
    EXPECT_EQ(system.m_currentPart, 1);
    EXPECT_EQ(f.Part(1).m_currentStaff, 0);
    EXPECT_EQ(notation.m_cursor.x, 2);

    // The drawing itself says which chord and note lie there.
    const CBoundsDC::Box* chord =
        dc.HitTest(CPoint(notation.m_staffRect.left + 2 * notation.m_columnWidth + 2, y), "chord");
    ASSERT_NE(chord, nullptr);
    EXPECT_EQ(chord->group.object, f.Part(1).m_voice1.GetAt(2));
    const CBoundsDC::Box* staff = dc.HitTest(CPoint(x, y), "staff");
    ASSERT_NE(staff, nullptr);
    EXPECT_EQ(staff->group.object, &notation);
    const CBoundsDC::Box* part = dc.HitTest(CPoint(x, y), "part");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->group.object, &f.Part(1));

    // A click just above the tablature staff selects it, the lowest row.
    CClef& tab = *f.Part(0).GetAt(0);
    ASSERT_TRUE(system.HitTest(CPoint(tab.m_staffRect.left + 5, tab.m_staffRect.top - tab.m_lineSpacing / 2)));
    EXPECT_EQ(system.m_currentPart, 0);
    EXPECT_EQ(tab.m_cursor.x, 0);

    // Far below the system nothing is hit and the current part stays.
    EXPECT_FALSE(system.HitTest(CPoint(x, 2000)));
    EXPECT_EQ(system.m_currentPart, 0);
    EXPECT_EQ(dc.HitTest(CPoint(x, 2000)), nullptr);
}

TEST(HitTest, NothingBetweenSystems)
{
    Section f;
    Build(f);
    f.s.AddSystem(0);
    f.Fill(f.Def(0), f.s.GetAt(1)->GetAt(0)->m_voice1, "3:0/0 |");
    f.Fill(f.Def(1), f.s.GetAt(1)->GetAt(1)->m_voice1, "3:n60 |");
    CBoundsDC dc(96, 96);
    CStaveArray& first = *f.s.GetAt(0);
    CStaveArray& second = *f.s.GetAt(1);
    ASSERT_EQ(first.Draw(&dc, nullptr, 0, CRect(100, 100, 900, 400)), 1);
    const int gapTop = first.m_rect.bottom;
    ASSERT_EQ(second.Draw(&dc, nullptr, 0, CRect(100, gapTop + 300, 900, gapTop + 600)), 1);

    f.s.m_currentSystem = 0;
    EXPECT_EQ(f.s.HitTestSystem(0, 2, CPoint(400, gapTop + 150)), nullptr);
    EXPECT_EQ(f.s.m_currentSystem, 0);
    const CClef& staff = *second.GetAt(1)->GetAt(0);
    EXPECT_EQ(f.s.HitTestSystem(0, 2, CPoint(400, staff.m_staffRect.top + 2)), &second);
    EXPECT_EQ(f.s.m_currentSystem, 1);
    // A system that holds no music of its own is never hit.
    second.m_skip = 1;
    EXPECT_EQ(f.s.HitTestSystem(0, 2, CPoint(400, staff.m_staffRect.top + 2)), nullptr);
}

} // namespace

namespace {

TEST(SystemLayout, EachPartStandsBelowThePartBefore)
{
    // Two instruments, each with its own staff: notation over tablature. The
    // first one failing to draw still leaves its room.
    for (bool failing : {false, true}) {
        Section f;
        f.Parts(2);
        stafffix::Staff(f.Def(0), false, CClef::clefG).m_spacingBelow = 2;
        stafffix::Lute(f.Def(1), "GDAFCG", 6);
        stafffix::Staff(f.Def(1), true);
        f.System();
        f.Voices(0, "3:n67 3:n69 |");
        f.Voices(1, "3:0/2 3:1/0 |");
        if (failing) {
            // An ornament table too short for the note's ornament: its lookup fails.
            COrnamentTable& table = f.Def(0).m_glyphPage.m_table;
            while (table.GetSize() > 10) table.DeleteAt(table.GetSize() - 1);
            table.GetAt(5)->m_code = 7;
            f.Part(0).m_voice1.GetAt(0)->notes.GetAt(0)->ornament = 7;
        }
        CBoundsDC dc(96, 96);
        EXPECT_EQ(f.System().Draw(&dc, nullptr, 0, CRect(100, 100, 900, 400)), failing ? 0 : 1);
        const CClef& first = *f.Part(0).GetAt(0);
        const CClef& second = *f.Part(1).GetAt(0);
        EXPECT_GE(second.m_staffRect.top, first.m_staffRect.top + first.GetStaffExtent().cy) << failing;
        EXPECT_EQ(f.Part(1).m_rect.top, f.Part(0).m_rect.bottom) << failing;
        const CBoundsDC::Box* a = dc.Find(&f.Part(0));
        const CBoundsDC::Box* b = dc.Find(&f.Part(1));
        ASSERT_TRUE(a && b);
        EXPECT_LT(a->rect.top, b->rect.top) << failing;
        EXPECT_LE(first.m_staffRect.top + 4 * first.m_lineSpacing, second.m_staffRect.top) << failing;
    }
}

} // namespace
