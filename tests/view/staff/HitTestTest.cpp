// Hit-testing a drawn system: the part, staff, cursor column and chord under
// a point, and nothing between systems.
#include <gtest/gtest.h>

#include <memory>

#include "StaffFixtures.h"
#include "document/settings/PageSettings.h"
#include "framework/gdi/BoundsDC.h"
#include "view/staff/StaffDraw.h"
#include "view/staff/StaffLayout.h"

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
    LayoutRecorder recorder;
    dc.SetLayoutSink(&recorder);
    ASSERT_EQ(DrawSystemParts(system, &dc, nullptr, 0, CRect(100, 100, 900, 400)), 1);
    ASSERT_EQ(recorder.page.systems.size(), 1u);
    const SystemLayout& laid = recorder.page.systems[0];
    auto hitTest = [&](CPoint p) { return ApplyHit(system, laid.HitTest(p)); };

    CClef& notation = *f.Part(1).GetAt(0);
    ASSERT_NE(laid.Staff(1, 0), nullptr);
    const StaffLayout& notationLaid = *laid.Staff(1, 0);
    const int x = notationLaid.rect.left + 2 * notationLaid.columnWidth + notationLaid.columnWidth / 3;
    const int y = notationLaid.StepY(CKey().PitchToStep(71));
    ASSERT_TRUE(hitTest(CPoint(x, y)));
    EXPECT_EQ(system.m_currentPart, 1);
    EXPECT_EQ(f.Part(1).m_currentStaff, 0);
    EXPECT_EQ(notation.m_cursor.x, 2);

    // The drawing itself says which chord and note lie there.
    const CBoundsDC::Box* chord =
        dc.HitTest(CPoint(notationLaid.rect.left + 2 * notationLaid.columnWidth + 2, y), "chord");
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
    ASSERT_NE(laid.Staff(0, 0), nullptr);
    const StaffLayout& tabLaid = *laid.Staff(0, 0);
    ASSERT_TRUE(hitTest(CPoint(tabLaid.rect.left + 5, tabLaid.rect.top - tabLaid.lineSpacing / 2)));
    EXPECT_EQ(system.m_currentPart, 0);
    EXPECT_EQ(tab.m_cursor.x, 0);

    // Far below the system nothing is hit and the current part stays.
    EXPECT_FALSE(hitTest(CPoint(x, 2000)));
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
    LayoutRecorder recorder;
    dc.SetLayoutSink(&recorder);
    const PageLayout& page = recorder.page;
    CStaveArray& first = *f.s.GetAt(0);
    CStaveArray& second = *f.s.GetAt(1);
    SystemLayout firstLaid;
    ASSERT_EQ(DrawSystemParts(first, &dc, nullptr, 0, CRect(100, 100, 900, 400), 0, &firstLaid), 1);
    const int gapTop = firstLaid.rect.bottom;
    ASSERT_EQ(DrawSystemParts(second, &dc, nullptr, 0, CRect(100, gapTop + 300, 900, gapTop + 600)), 1);

    f.s.m_currentSystem = 0;
    EXPECT_EQ(HitTestPage(f.s, page, CPoint(400, gapTop + 150)), nullptr);
    EXPECT_EQ(f.s.m_currentSystem, 0);
    const SystemLayout* secondLaid = page.Find(&second);
    ASSERT_TRUE(secondLaid && secondLaid->Staff(1, 0));
    const StaffLayout staff = *secondLaid->Staff(1, 0);
    EXPECT_EQ(HitTestPage(f.s, page, CPoint(400, staff.rect.top + 2)), &second);
    EXPECT_EQ(f.s.m_currentSystem, 1);
    // A system that holds no music of its own is never hit.
    second.m_skip = 1;
    EXPECT_EQ(HitTestPage(f.s, page, CPoint(400, staff.rect.top + 2)), nullptr);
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
        SystemLayout laid;
        EXPECT_EQ(DrawSystemParts(f.System(), &dc, nullptr, 0, CRect(100, 100, 900, 400), 0, &laid), failing ? 0 : 1);
        ASSERT_TRUE(laid.Staff(0, 0) && laid.Staff(1, 0)) << failing;
        const StaffLayout& first = *laid.Staff(0, 0);
        const StaffLayout& second = *laid.Staff(1, 0);
        EXPECT_GE(second.rect.top, first.rect.top + first.Extent().cy) << failing;
        ASSERT_EQ(laid.parts.size(), 2u);
        EXPECT_EQ(laid.parts[1].rect.top, laid.parts[0].rect.bottom) << failing;
        const CBoundsDC::Box* a = dc.Find(&f.Part(0));
        const CBoundsDC::Box* b = dc.Find(&f.Part(1));
        ASSERT_TRUE(a && b);
        EXPECT_LT(a->rect.top, b->rect.top) << failing;
        EXPECT_LE(first.rect.top + 4 * first.lineSpacing, second.rect.top) << failing;
    }
}

} // namespace

namespace {

// The caret, a dragged selection and a click, each against the boxes the
// drawing gave the chords, with equal and proportional spacing at two
// resolutions.
struct LandingCase {
    const char* name;
    bool proportional;
    int dpi;
};

class ChordLanding : public testing::TestWithParam<LandingCase> {};

TEST_P(ChordLanding, CaretSelectionAndClickLandOnTheChordsAsDrawn)
{
    const LandingCase& c = GetParam();
    Section f;
    f.Parts(2);
    stafffix::Lute(f.Def(0), "GDAFCG", 6);
    stafffix::Staff(f.Def(0), true).m_spacingBelow = 3;
    stafffix::Staff(f.Def(1), false, CClef::clefG).m_spacingBelow = 3;
    CStaveArray& system = f.System();
    // Unequal values, so that time-proportional columns differ from equal ones.
    f.Voices(0, "2:0/2 4:1/0 4:2/3 3:0/0 | 3:1/2 5:0/0 5:2/2 4:1/1 |");
    f.Voices(1, "2:n67 4:n69 4:n71 3:n72 | 3:n74 5:n72 5:n71 4:n69 |");
    CPageDlg page;
    page.m_proportionalShown = c.proportional ? 1 : 0;
    page.m_systemTrackers = 0;
    const int k = c.dpi / 96;
    CBoundsDC dc(c.dpi, c.dpi, false, CSize(1000 * k, 1000 * k));
    LayoutRecorder recorder;
    dc.SetLayoutSink(&recorder);
    // The first of two systems, so that proportional columns fill the width.
    ASSERT_EQ(DrawSystemParts(system, &dc, &page, 0, CRect(100 * k, 100 * k, 900 * k, 400 * k), ULONGLONG{1} << 16), 1);
    ASSERT_EQ(recorder.page.systems.size(), 1u);
    const SystemLayout& laid = recorder.page.systems[0];

    bool movedByTime = false;
    for (int p = 0; p < 2; ++p) {
        const StaffLayout* staff = laid.Staff(p, 0);
        ASSERT_NE(staff, nullptr) << c.name;
        const nChordArray& voice = f.Part(p).m_voice1;
        const int middle = staff->rect.top + (staff->lines - 1) * staff->lineSpacing / 2;
        std::vector<CRect> boxes(static_cast<size_t>(voice.GetSize()));
        for (int i = 0; i < voice.GetSize(); ++i) {
            // A chord by its first note's letter or head; a bar line by itself.
            const nChord* chord = voice.GetAt(i);
            const CBoundsDC::Box* box = dc.Find(chord->IsOrdinary() ? static_cast<const void*>(chord->notes.GetAt(0))
                                                                    : static_cast<const void*>(chord));
            ASSERT_NE(box, nullptr) << c.name << " part " << p << " slot " << i;
            boxes[static_cast<size_t>(i)] = box->rect;
            if (!voice.GetAt(i)->IsOrdinary()) continue;
            const CRect& r = box->rect;
            const std::string where =
                std::string(c.name) + " part " + std::to_string(p) + " chord " + std::to_string(i);
            // The caret's column lies on the note: a head's left edge, a
            // letter's middle (the tablature caret's box starts 4 to its left).
            const CPoint caret = staff->CaretPoint(CPoint(i, 0), 0);
            const int column = caret.x + (staff->tablature ? 4 : 0);
            auto onNote = [&](int x) { return x >= r.left - staff->columnWidth / 8 && x <= r.CenterPoint().x; };
            EXPECT_TRUE(onNote(column)) << where << ": " << column << " in " << r.left << ".." << r.right;
            // Equal columns miss the notes of proportional spacing.
            if (!onNote(staff->rect.left + i * staff->columnWidth)) movedByTime = true;
            // A click on the chord finds its part, staff and cell.
            LayoutHit hit;
            ASSERT_EQ(recorder.page.HitTest(CPoint(r.CenterPoint().x, middle), hit), &laid) << where;
            EXPECT_EQ(hit.part, p) << where;
            EXPECT_EQ(hit.staff, 0) << where;
            EXPECT_EQ(hit.cell, i) << where;
            EXPECT_EQ(laid.FindChord(voice.GetAt(i))->cell, i) << where;
        }
        // A drag from the middle of the second chord to the middle of the
        // fourth selects those three and neither neighbour (the first chord, the bar line).
        const CRect drag(boxes[1].CenterPoint().x, staff->rect.top, boxes[3].CenterPoint().x, middle);
        const CRect selected = staff->SelectionRect(drag, 0);
        const std::string where = std::string(c.name) + " part " + std::to_string(p);
        EXPECT_LE(selected.left, boxes[1].left) << where;
        EXPECT_GE(selected.right, boxes[3].CenterPoint().x) << where;
        EXPECT_GT(selected.left, boxes[0].CenterPoint().x) << where;
        EXPECT_LT(selected.right, boxes[4].CenterPoint().x) << where;
    }
    EXPECT_EQ(movedByTime, c.proportional) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, ChordLanding,
                         testing::Values(LandingCase{"equal96", false, 96}, LandingCase{"equal600", false, 600},
                                         LandingCase{"proportional96", true, 96},
                                         LandingCase{"proportional600", true, 600}),
                         [](const testing::TestParamInfo<LandingCase>& i) { return std::string(i.param.name); });

} // namespace

namespace {

// An imported duo: the parts' bars hold different numbers of chords, and
// their bar lines still stand one above the other, each part's chords in
// order within its bars; the caret, a click and a dragged selection follow
// the columns drawn. With equal and proportional spacing, on a full line and
// on a section's short last line, on screen and at a printer's resolution,
// and under syllables that widen the bars they stand in.
struct BarLinesCase {
    const char* name;
    bool proportional;
    bool lastSystem;
    int dpi;
    bool syllables = false;
};

class SystemBars : public testing::TestWithParam<BarLinesCase> {};

TEST_P(SystemBars, TheBarLinesOfAllPartsLineUp)
{
    const BarLinesCase& c = GetParam();
    Section f;
    f.Parts(2);
    for (int k = 0; k < 2; ++k) {
        stafffix::Lute(f.Def(k), "GDAFCG", 6);
        stafffix::Staff(f.Def(k), true).m_spacingBelow = 2;
    }
    f.System();
    f.Voices(0, "2:0/0 2:0/1 | 3:0/2 3:0/3 3:0/0 3:0/1 | 1:0/2 |");
    f.Voices(1, "4:1/0 4:1/1 4:1/2 4:1/3 4:1/0 4:1/1 4:1/2 4:1/3 | 2:1/0 2:1/1 | 2:1/2 3:1/3 3:1/0 |");
    CPageDlg page;
    page.m_proportionalShown = c.proportional ? 1 : 0;
    page.m_systemTrackers = 0;
    const int k = c.dpi / 96;
    std::unique_ptr<CBoundsDC> dc;
    LayoutRecorder recorder;
    // The first of two systems, or the only one.
    const ULONGLONG position = c.lastSystem ? 0 : ULONGLONG{1} << 16;
    const auto draw = [&] {
        recorder = LayoutRecorder();
        dc = std::make_unique<CBoundsDC>(c.dpi, c.dpi, false, CSize(1000 * k, 1000 * k));
        dc->SetLayoutSink(&recorder);
        return DrawSystemParts(f.System(), dc.get(), &page, 0, CRect(100 * k, 100 * k, 900 * k, 400 * k), position);
    };
    // Each part's cells as the line lays them out without syllables.
    std::vector<int> natural[2];
    if (c.syllables) {
        ASSERT_EQ(draw(), 1);
        for (int part = 0; part < 2; ++part)
            for (int i = 0; i < f.Part(part).m_voice1.GetSize(); ++i)
                natural[part].push_back(recorder.page.systems[0].Staff(part, 0)->CellX(i, 0));
        const std::vector<const char*> words[2] = {
            {"Gloria", "in", "", "excelsis", "Deo", "et", "in", "", "terra"},
            {"pax", "ho", "mi", "ni", "bus", "bo", "nae", "vo", "", "Laudamus", "te"}};
        for (int part = 0; part < 2; ++part)
            for (size_t i = 0; i < words[part].size(); ++i)
                if (*words[part][i])
                    f.Part(part)
                        .m_voice1.GetAt(static_cast<int>(i))
                        ->events.Add(new CMetaEvent(MetaType::Lyric, CString(words[part][i]), 0, 0, 0));
    }
    ASSERT_EQ(draw(), 1);
    ASSERT_EQ(recorder.page.systems.size(), 1u);
    const SystemLayout& laid = recorder.page.systems[0];
    std::vector<int> bars[2];
    for (int part = 0; part < 2; ++part) {
        const StaffLayout& staff = *laid.Staff(part, 0);
        const nChordArray& v = f.Part(part).m_voice1;
        const int middle = staff.rect.top + (staff.lines - 1) * staff.lineSpacing / 2;
        std::vector<int> xs;
        for (int i = 0; i < v.GetSize(); ++i) {
            const nChord* chord = v.GetAt(i);
            const std::string where =
                std::string(c.name) + " part " + std::to_string(part) + " slot " + std::to_string(i);
            const int x = staff.CellX(i, 0);
            if (!xs.empty()) EXPECT_LT(xs.back(), x) << where << ": in order";
            xs.push_back(x);
            if (chord->IsBarLine()) {
                // Drawn where the layout has it; the line's closing bar line
                // may stand at the staff's end.
                const CBoundsDC::Box* bar = dc->Find(chord);
                ASSERT_NE(bar, nullptr) << where;
                if (i + 1 < v.GetSize()) EXPECT_NEAR(bar->rect.CenterPoint().x, x, 3 * k) << where;
                bars[part].push_back(bar->rect.CenterPoint().x);
                continue;
            }
            // The caret's column lies on the letter, and a click on the
            // letter finds its part and cell.
            const CBoundsDC::Box* letter = dc->Find(chord->notes.GetAt(0));
            ASSERT_NE(letter, nullptr) << where;
            const CRect& r = letter->rect;
            const int column = staff.CaretPoint(CPoint(i, 0), 0).x + 4;
            EXPECT_TRUE(column >= r.left - staff.columnWidth / 8 && column <= r.CenterPoint().x)
                << where << ": caret " << column << " letter " << r.left << ".." << r.right;
            LayoutHit hit;
            ASSERT_EQ(recorder.page.HitTest(CPoint(r.CenterPoint().x, middle), hit), &laid) << where;
            EXPECT_EQ(hit.part, part) << where;
            EXPECT_EQ(hit.cell, i) << where;
        }
        // A drag over the second bar's chords selects them and no more.
        const int first = part == 0 ? 3 : 9, last = part == 0 ? 6 : 10;
        const CRect drag(staff.CellX(first, 0), staff.rect.top, staff.CellX(last, 0) + 2, middle);
        EXPECT_EQ(staff.ChordRange(staff.SelectionRect(drag, 0), 0), std::make_pair(first, last - first + 1))
            << c.name << " part " << part;
    }
    if (c.syllables) {
        // Widened bar by bar: within each bar the chords keep their proportions.
        bool widened = false;
        for (int part = 0; part < 2; ++part) {
            const StaffLayout& staff = *laid.Staff(part, 0);
            const nChordArray& v = f.Part(part).m_voice1;
            int from = staff.rect.left, naturalFrom = staff.rect.left, first = 0;
            for (int i = 0; i < v.GetSize(); ++i) {
                if (!v.GetAt(i)->IsBarLine()) continue;
                const double factor = static_cast<double>(staff.CellX(i, 0) - from) / (natural[part][i] - naturalFrom);
                widened = widened || factor > 1.05;
                for (int j = first; j <= i; ++j)
                    EXPECT_NEAR(staff.CellX(j, 0) - from, factor * (natural[part][j] - naturalFrom), 2 * k)
                        << c.name << " part " << part << " slot " << j;
                from = staff.CellX(i, 0);
                naturalFrom = natural[part][i];
                first = i + 1;
            }
        }
        EXPECT_TRUE(widened) << c.name << ": no bar was widened";
    }
    ASSERT_EQ(bars[0].size(), 3u) << c.name;
    ASSERT_EQ(bars[1].size(), 3u) << c.name;
    for (size_t b = 0; b < bars[0].size(); ++b) EXPECT_EQ(bars[0][b], bars[1][b]) << c.name << " bar line " << b + 1;
}

INSTANTIATE_TEST_SUITE_P(Spacing, SystemBars,
                         testing::Values(BarLinesCase{"equal", false, false, 96},
                                         BarLinesCase{"proportional", true, false, 96},
                                         BarLinesCase{"proportional600", true, false, 600},
                                         BarLinesCase{"proportionalLastLine", true, true, 96},
                                         BarLinesCase{"proportionalUnderSyllables", true, false, 96, true}),
                         [](const testing::TestParamInfo<BarLinesCase>& i) { return std::string(i.param.name); });

} // namespace
