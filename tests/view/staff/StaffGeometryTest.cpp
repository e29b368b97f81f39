// Staff geometry after a draw, at screen and print resolution: course and
// step rows, column positions for equal and proportional spacing, beams.
#include <gtest/gtest.h>

#include "StaffFixtures.h"
#include "document/settings/PageSettings.h"
#include "framework/core/Exceptions.h"
#include "framework/gdi/BoundsDC.h"
#include "framework/gdi/RecordingDC.h"
#include "view/staff/BeamGroup.h"
#include "view/staff/StaffDraw.h"
#include "view/staff/StaffPainter.h"
#include "view/staff/VoiceGroup.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace {

using stafffix::Section;

// Draws the part's first staff at rect through a bounding-box context; the
// staff as laid out.
StaffLayout DrawFirstStaff(Section& f, int dpi, const CRect& rect, const CPageDlg* page = nullptr, int columns = 0,
                           ULONGLONG positionKey = 0)
{
    CBoundsDC dc(dpi, dpi);
    CInstrument& part = f.Part();
    CClef& staff = *part.GetAt(0);
    StaffPlace place;
    place.systemColumns = columns;
    place.positionKey = positionKey;
    CRect r = rect;
    StaffLayout laid;
    EXPECT_TRUE(DrawStaff(staff, &dc, part.m_voices, r, 50, f.Def().m_key, 40, page, place, &laid));
    return laid;
}

struct CourseCase {
    int dpi;
    int style;
    int course;
    int y;
};

// Lines 3 mm apart: 11 pixels at 96 dpi, 71 at 600; the line pen (0.1 mm)
// is 1 and 2 pixels and moves the top line down by its width.
class CourseRows : public testing::TestWithParam<CourseCase> {};

TEST_P(CourseRows, CourseToY)
{
    const CourseCase& c = GetParam();
    Section f;
    stafffix::Lute(f.Def(), "GDAFCGF", 6, c.style);
    stafffix::Staff(f.Def(), true);
    f.Voices(0, "3:0/0 |");
    CPageDlg page;
    const StaffLayout s = DrawFirstStaff(f, c.dpi, CRect(200, 100, 1800, 100), &page);
    EXPECT_EQ(s.CourseY(c.course), c.y);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CourseRows,
    testing::Values(
        // top = 100 + pen, row spacing 11, no half pen
        CourseCase{96, CTabInstrument::styleFrench, 0, 101}, CourseCase{96, CTabInstrument::styleFrench, 3, 134},
        CourseCase{96, CTabInstrument::styleFrench, 6, 167},  // a bass course: below
        CourseCase{96, CTabInstrument::styleItalian, 0, 156}, // course 0 on the bottom line
        CourseCase{96, CTabInstrument::styleItalian, 6, 98},  // bass course above
        // top = 102, spacing 71, half pen 1
        CourseCase{600, CTabInstrument::styleFrench, 0, 101}, CourseCase{600, CTabInstrument::styleFrench, 3, 314},
        CourseCase{600, CTabInstrument::styleFrench, 6, 527}, CourseCase{600, CTabInstrument::styleItalian, 0, 456},
        CourseCase{600, CTabInstrument::styleItalian, 6, 78}));

struct StepCase {
    int dpi;
    int clef;
    int step;
    int y;
};

// The notation staff's spacing is the notation font's space, made even:
// 6 pixels at 96 dpi (pen 1), 36 at 600 (pen 4).
class StepRows : public testing::TestWithParam<StepCase> {};

TEST_P(StepRows, StepToY)
{
    const StepCase& c = GetParam();
    Section f;
    stafffix::Staff(f.Def(), false, c.clef);
    f.Voices(0, "3:n60 |");
    const StaffLayout s = DrawFirstStaff(f, c.dpi, CRect(200, 100, 1800, 100));
    EXPECT_EQ(s.StepY(c.step), c.y);
}

INSTANTIATE_TEST_SUITE_P(Table, StepRows,
                         testing::Values(StepCase{96, CClef::clefG, 45, 101}, // F5 on the top line
                                         StepCase{96, CClef::clefG, 37, 125}, // E4 on the bottom line
                                         StepCase{96, CClef::clefG, 46, 98},  // G5 above it
                                         StepCase{96, CClef::clefF, 33, 101}, // A3 on the top line
                                         StepCase{96, CClef::clefC, 35, 113}, // C4 on the middle line
                                         StepCase{600, CClef::clefG, 45, 104}, StepCase{600, CClef::clefG, 37, 248},
                                         StepCase{600, CClef::clefG8, 38, 104}, // the G8 top line
                                         StepCase{600, CClef::clefF, 25, 248}));

TEST(StaffGeometry, ClefStepsOfTheTopLine)
{
    EXPECT_EQ(CClef::GetClefStepFor(CClef::clefG8, 0, 0), 38);
    EXPECT_EQ(CClef::GetClefStepFor(CClef::clefG, 0, 0), 45);
    EXPECT_EQ(CClef::GetClefStepFor(CClef::clefF, 0, 0), 33);
    EXPECT_EQ(CClef::GetClefStepFor(CClef::clefC, 0, 0), 39);
    // Two rows down is one step; a raised clef moves the steps down.
    EXPECT_EQ(CClef::GetClefStepFor(CClef::clefG, 0, 2), 43);
    EXPECT_EQ(CClef::GetClefStepFor(CClef::clefG, 2, 0), 43);
}

// Column x: equal spacing is left + i * width; proportional spacing is the
// mean of the time position and the equal one, with half a column after
// every bar line when bar lines take room.
struct ColumnCase {
    const char* voice;
    bool proportional;
    float pixelsPerTick;
    bool barSpacing;
    std::vector<unsigned> xs;
};

class Columns : public testing::TestWithParam<ColumnCase> {};

TEST_P(Columns, ColumnX)
{
    const ColumnCase& c = GetParam();
    Section f;
    stafffix::Staff(f.Def(), false);
    f.Voices(0, c.voice);
    std::vector<int> table;
    StaffPainter::LayoutColumns(f.Part().m_voice1, 1000, 2000, 100, c.proportional, c.pixelsPerTick, c.barSpacing,
                                table);
    const std::vector<unsigned> xs(table.begin(), table.end());
    EXPECT_EQ(xs, c.xs);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Columns,
    testing::Values(ColumnCase{"3:n60 3:n62 | 3:n64", false, 0, false, {1000, 1100, 1200, 1300, 2000}},
                    // bar lines take half a column after them
                    ColumnCase{"3:n60 3:n62 | 3:n64", false, 0, true, {1000, 1100, 1200, 1350, 2000}},
                    // ticks 0, 192, 384, 384: (t * 0.5 + 100 i) / 2
                    ColumnCase{"3:n60 3:n62 | 3:n64", true, 0.5f, true, {1000, 1098, 1196, 1296, 2000}},
                    // a half note takes twice the time of a quarter
                    ColumnCase{"2:n60 3:n62 3:n64", true, 1.0f, false, {1000, 1242, 1388, 2000}},
                    // an empty slot sits half a column after the element before it
                    ColumnCase{"3:n60 _ 3:n62", false, 0, false, {1000, 1050, 1200, 2000}}));

TEST(StaffGeometry, ProportionalLastSystemKeepsNaturalColumnsUnlessItFillsMost)
{
    // 254 dpi: a pixel is a tenth of a millimetre; the staff is 170 mm wide.
    for (auto [columns, width] : {std::pair{4, 150}, std::pair{10, 170}, std::pair{1, 40}}) {
        Section f;
        stafffix::Staff(f.Def(), false);
        f.Voices(0, "3:n60 3:n62 3:n64 3:n65 |");
        CPageDlg page;
        page.m_proportionalShown = 1;
        page.m_columnWidth = 150;
        const ULONGLONG last = ULONGLONG{0x00030003} << 32; // the last of four systems
        const StaffLayout s = DrawFirstStaff(f, 254, CRect(0, 100, 1700, 100), &page, columns, last);
        EXPECT_EQ(s.columnWidth, width) << columns << " columns";
    }
}

TEST(StaffGeometry, ProportionalWithoutAnyChordFallsBackToEqualSpacing)
{
    Section f;
    stafffix::Staff(f.Def(), false);
    f.Voices(0, "| |");
    CPageDlg page;
    page.m_proportionalShown = 1;
    const StaffLayout s = DrawFirstStaff(f, 96, CRect(0, 100, 1000, 100), &page, 4);
    // The caller's width, not a division by the voice's length of 0 ticks.
    EXPECT_EQ(s.columnWidth, 40);
}

// Beams: with a unit U of 10 the half rise r between the first and last
// heads is kept up to U / 2, a third of it up to U, else a quarter, and a
// third of that when still above U / 2.
TEST(BeamGeometry, SlopeTable)
{
    for (auto [dy, slope] : {std::pair{10, 5.0f}, std::pair{20, 3.333f}, std::pair{40, 5.0f}, std::pair{50, 2.083f},
                             std::pair{-20, -3.333f}}) {
        BeamGroup g;
        g.unit = 10;
        g.notationMetrics = false;
        g.slopeAllowed = true;
        g.AddHead(0, 4, 0, 100 + dy);
        g.AddHead(1, 4, 20, 110);
        g.AddHead(2, 4, 40, 100);
        g.ComputeSlope();
        EXPECT_NEAR(g.slope, slope, 0.01) << dy;
    }
}

TEST(BeamGeometry, ThicknessAndStep)
{
    struct Case {
        int unit;
        bool notation;
        bool down;
        int thickness, step;
    };
    for (const Case& c : {Case{10, false, false, 4, 8}, Case{10, true, false, 3, 7}, Case{10, true, true, -3, -7},
                          Case{6, true, false, 2, 5}, Case{41, true, false, 14, 27}}) {
        BeamGroup g;
        g.unit = c.unit;
        g.notationMetrics = c.notation;
        g.stemsDown = c.down;
        g.ComputeBeamThickness();
        EXPECT_EQ(g.thickness, c.thickness) << c.unit;
        EXPECT_EQ(g.GetBeamStep(), c.step) << c.unit;
    }
}

// Beams drawn on a notation staff: the band's thickness follows the head
// width at the resolution (head 7 pixels at 96 dpi, 42 at 600).
TEST(BeamGeometry, DrawnBeamThicknessAtBothResolutions)
{
    for (auto [dpi, thickness] : {std::pair{96, 2}, std::pair{600, 14}}) {
        Section f;
        stafffix::Staff(f.Def(), false);
        f.Voices(0, "4:n72 4:n74 |");
        CRecordingDC dc(dpi, dpi);
        CInstrument& part = f.Part();
        CRect r(100, 100, 1800, 100);
        DrawStaff(*part.GetAt(0), &dc, part.m_voices, r, 50, f.Def().m_key, 200, nullptr);
        int found = 0;
        for (const std::string& line : dc.Log()) {
            if (line.rfind("Polygon", 0) != 0) continue;
            int x1, y1, x2, y2;
            ASSERT_EQ(std::sscanf(line.c_str(), "Polygon %d,%d %d,%d", &x1, &y1, &x2, &y2), 4);
            EXPECT_EQ(x1, x2);
            EXPECT_EQ(y2 - y1, thickness) << dpi;
            ++found;
        }
        EXPECT_EQ(found, 1) << dpi << " dpi: one beam joins two eighths";
    }
}

} // namespace

namespace {

// A beam group's segment runs from its first note group to its last; an
// empty group has none. A copy owns note groups of its own.
TEST(DrawnBeams, ASegmentJoinsTheFirstAndLastNoteGroups)
{
    CVoiceGroup g;
    EXPECT_THROW(g.GetBeamSegment(), CInvalidArgException);
    g.Add(new CNoteGroup(1, 0, 10, 20));
    g.Add(new CNoteGroup(2, 0, 40, 60));
    const BeamSegment s = g.GetBeamSegment();
    EXPECT_EQ(s.dx, 30);
    EXPECT_EQ(s.dy, 40);
    EXPECT_DOUBLE_EQ(s.length, 50.0);
    EXPECT_EQ(g[0]->m_marker, 65535);
    CVoiceGroup copy(g);
    g.RemoveAll();
    ASSERT_EQ(copy.GetSize(), 2);
    EXPECT_EQ(copy.GetBeamSegment().dy, 40);
}

// The points of a recorded shape.
std::vector<CPoint> Points(const std::string& line)
{
    std::vector<CPoint> points;
    std::istringstream in(line.substr(line.find(' ') + 1));
    for (std::string word; in >> word;) {
        int x, y;
        if (std::sscanf(word.c_str(), "%d,%d", &x, &y) == 2) points.emplace_back(x, y);
    }
    return points;
}

// The layout keeps each beam as the drawing drew it: its segment is the edge
// of the first beam band drawn in the beam's group, the bounding-box
// context's group of the same beam holds it, and each drawing's layout holds
// that drawing's beams alone.
TEST(DrawnBeams, TheLayoutKeepsEachBeamWhereItWasDrawn)
{
    const struct {
        const char* name;
        bool tablature;
        int grouping;
        const char* voice;
        int dpi;
        size_t beams;
    } cases[] = {
        {"notation, two eighths", false, 0, "4:n72 4:n74 |", 96, 1},
        {"notation at 600 dpi, a sloped pair", false, 0, "4:n67 4:n79 |", 600, 1},
        {"notation, stems down", false, 0, "4:n84 4:n86 |", 96, 1},
        {"lute beams over the tablature", true, 1, "4:0/0 4:0/1 |", 96, 1},
        {"guitar beams under it", true, 2, "5:0/0 5:0/1 5:0/2 5:0/0 |", 96, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Section f;
        if (c.tablature) {
            stafffix::Lute(f.Def(), "GDAFCG", 6);
            f.Def().m_tab.m_flagGrouping = c.grouping;
        }
        stafffix::Staff(f.Def(), c.tablature);
        f.Voices(0, c.voice);
        CInstrument& part = f.Part();
        nChordArray& voice = part.m_voice1;
        for (int i = 1; c.tablature && i + 1 < voice.GetSize(); ++i) voice.GetAt(i)->groupIndex = static_cast<BYTE>(i);

        CRecordingDC dc(c.dpi, c.dpi);
        LayoutRecorder recorder;
        dc.SetLayoutSink(&recorder);
        for (int drawing = 0; drawing < 2; ++drawing) {
            CRect r(100, 100, 1800, 100);
            ASSERT_TRUE(DrawStaff(*part.GetAt(0), &dc, part.m_voices, r, 50, f.Def().m_key, 200, nullptr));
        }
        ASSERT_EQ(recorder.staves.size(), 2u);
        EXPECT_EQ(recorder.staves[1].beams[0].size(), recorder.staves[0].beams[0].size());
        const std::vector<CVoiceGroup>& beams = recorder.staves[0].beams[0];
        ASSERT_EQ(beams.size(), c.beams);
        EXPECT_TRUE(recorder.staves[0].beams[1].empty());

        CBoundsDC bounds(c.dpi, c.dpi);
        CRect r(100, 100, 1800, 100);
        ASSERT_TRUE(DrawStaff(*part.GetAt(0), &bounds, part.m_voices, r, 50, f.Def().m_key, 200, nullptr));
        for (size_t b = 0; b < beams.size(); ++b) {
            const CVoiceGroup& g = beams[b];
            ASSERT_GE(g.GetSize(), 2);
            const BeamSegment s = g.GetBeamSegment();
            // The first band drawn inside the beam's group.
            const std::string group = "BeginGroup beam " + std::to_string(b);
            const std::vector<std::string>& log = dc.Log();
            auto at = std::find(log.begin(), log.end(), group);
            ASSERT_NE(at, log.end()) << dc.Joined();
            at = std::find_if(at, log.end(), [](const std::string& l) { return l.rfind("Polygon", 0) == 0; });
            ASSERT_NE(at, log.end());
            const std::vector<CPoint> band = Points(*at);
            EXPECT_NE(std::find(band.begin(), band.end(), CPoint(s.x, s.y)), band.end()) << *at;
            EXPECT_NE(std::find(band.begin(), band.end(), CPoint(s.x1, s.y1)), band.end()) << *at;
            const CBoundsDC::Box* box = nullptr;
            for (const CBoundsDC::Box& k : bounds.Groups())
                if (std::string(k.group.kind) == "beam" && k.group.object == &voice && k.group.index == int(b))
                    box = &k;
            ASSERT_NE(box, nullptr);
            CRect inner = box->rect;
            inner.InflateRect(1, 1);
            EXPECT_TRUE(inner.PtInRect(CPoint(s.x, s.y)) && inner.PtInRect(CPoint(s.x1, s.y1)))
                << box->rect.left << "," << box->rect.top << " " << box->rect.right << "," << box->rect.bottom;
            // Every stem of the beam ends on the beam's line.
            for (const CNoteGroup* n : g.items()) {
                const double along = s.dx ? static_cast<double>(n->m_x - s.x) / s.dx : 0.0;
                EXPECT_NEAR(n->m_y, s.y + along * s.dy, 1.0) << n->m_item;
            }
        }
    }
}

} // namespace
