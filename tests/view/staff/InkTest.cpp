// Signs of a staff as the eye sees them: the ink a sign adds to an image of
// its system, compared with the staff lines and the signs beside it.
#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <string>

#include "StaffFixtures.h"
#include "document/settings/PageSettings.h"
#include "framework/gdi/qt/QtDC.h"
#include "support/ReferenceImage.h"
#include "view/staff/StaffLayout.h"
#include "view/staff/SystemImage.h"

namespace {

using stafffix::Section;

bool Dark(QRgb p)
{
    return qGray(p) < 160;
}

// The system of a section drawn at a resolution, every variant with the
// layout of the first so that their pixels compare.
struct Drawing {
    int dpi;
    CPageDlg page;
    SystemImageLayout layout;
    bool laidOut = false;
    StaffLayout staff; // the first staff as the last drawing laid it out

    explicit Drawing(int resolution) : dpi(resolution) { page.m_systemTrackers = 0; }

    QImage Draw(Section& f)
    {
        if (!laidOut) {
            CImageDC measure(1, 1, dpi);
            layout = MeasureSystemImage(f.s, 0, &page, dpi, false, &measure);
            // Room below and above for signs the variants add.
            layout.size.cy += layout.size.cy;
            layout.rect.OffsetRect(0, layout.size.cy / 4);
            laidOut = true;
        }
        CImageDC dc(layout.size.cx, layout.size.cy, dpi);
        LayoutRecorder recorder;
        dc.SetLayoutSink(&recorder);
        EXPECT_TRUE(DrawSystemImage(dc, f.s, 0, &page, layout));
        dc.SetLayoutSink(nullptr);
        const SystemLayout* system = recorder.page.systems.empty() ? nullptr : &recorder.page.systems.front();
        if (const StaffLayout* first = system ? system->Staff(0, 0) : nullptr) staff = *first;
        return dc.Image();
    }
};

// The box of the ink in one image that the other lacks, within a band of
// columns when given; empty when none.
QRect AddedInk(const QImage& with, const QImage& without, int fromX = 0, int toX = 1 << 20)
{
    QRect box;
    const QImage a = with.convertToFormat(QImage::Format_RGB32), b = without.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = std::max(0, fromX); x < std::min(a.width(), toX); ++x)
            if (Dark(pa[x]) && !Dark(pb[x])) box |= QRect(x, y, 1, 1);
    }
    return box;
}

// A French or Italian lute of one chord; the test adds notes to it.
struct OneChord {
    const char* tuning;
    int lines;
    int style;
    std::string base; // the notes every variant has
    int grouping = 3; // no flags unless asked

    // top, spacing: the staff's top line and line spacing as drawn.
    QImage Draw(Drawing& d, const std::string& notes, int* top = nullptr, int* spacing = nullptr) const
    {
        Section f;
        stafffix::Lute(f.Def(), tuning, lines, style);
        f.Def().m_tab.m_flagGrouping = grouping;
        stafffix::Staff(f.Def(), true);
        f.Voices(0, "3:" + base + (notes.empty() ? "" : "," + notes) + " 3:0/0 |");
        QImage image = d.Draw(f);
        if (top) *top = d.staff.rect.top;
        if (spacing) *spacing = d.staff.lineSpacing;
        return image;
    }
};

// Diapasons stand clear of the staff and of the letters over them: on the
// bottom line's letter, on the lines, and on each other.
TEST(BassCourses, DiapasonSignsStandClearOfTheStaffAndOfEachOther)
{
    struct Case {
        const char* name;
        OneChord chord;
        std::string upper; // the sign nearer the staff
        std::string lower; // the diapason below (above, on Italian tablature) it
    };
    const Case cases[] = {
        {"seventh course under a sixth-course letter",
         {"GDAFCGF", 6, CTabInstrument::styleFrench, "0/0"},
         "5/0",
         "6/0"},
        {"seventh course under the sixth at fret 2", {"GDAFCGF", 6, CTabInstrument::styleFrench, "0/0"}, "5/2", "6/0"},
        {"eighth course with its slash", {"GDAFCGFD", 6, CTabInstrument::styleFrench, "0/0"}, "5/0", "7/0"},
        {"the number of the eleventh course", {"GDAFCGFEDCBA", 6, CTabInstrument::styleFrench, "0/0"}, "5/2", "10/0"},
        {"a second diapason under the first", {"GDAFCGFEDCBA", 6, CTabInstrument::styleFrench, "0/0"}, "6/0", "7/0"},
        {"an Italian seventh course over the top line's number",
         {"GDAFCGF", 6, CTabInstrument::styleItalian, "0/0"},
         "5/0",
         "6/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drawing d(150);
        const OneChord& k = c.chord;
        int top = 0, sp = 0;
        const QImage base = k.Draw(d, "", &top, &sp);
        const int bottom = top + (k.lines - 1) * sp;
        const bool italian = k.style == CTabInstrument::styleItalian;
        // With the upper sign in the base, the lower one's ink is what it adds.
        OneChord withUpper = k;
        withUpper.base += "," + c.upper;
        const QRect upper = AddedInk(k.Draw(d, c.upper), base);
        const QRect lower = AddedInk(withUpper.Draw(d, c.lower), withUpper.Draw(d, ""));
        ASSERT_FALSE(upper.isEmpty());
        ASSERT_FALSE(lower.isEmpty());
        const int gap = std::max(2, sp / 6);
        // The chord's flag stands clear of its basses too.
        OneChord flagged = withUpper;
        flagged.grouping = 0;
        const QRect flag =
            AddedInk(flagged.Draw(d, c.lower), withUpper.Draw(d, c.lower), lower.left() - sp, lower.right() + sp);
        ASSERT_FALSE(flag.isEmpty());
        EXPECT_FALSE(flag.adjusted(-1, -1, 1, 1).intersects(lower)) << "the flag over the bass";
        if (italian) {
            EXPECT_LE(lower.bottom() + gap, upper.top()) << "upper " << upper.top() << " lower " << lower.bottom();
            EXPECT_LE(lower.bottom() + gap, top) << "clear of the top line";
        } else {
            EXPECT_GE(lower.top(), upper.bottom() + gap) << "upper " << upper.bottom() << " lower " << lower.top();
            EXPECT_GE(lower.top(), bottom + gap) << "clear of the bottom line";
        }
    }
}

} // namespace

namespace {

// The longest run of dark pixels down one column of a box.
int LongestColumnRun(const QImage& image, const QRect& box)
{
    int best = 0;
    for (int x = box.left(); x <= box.right(); ++x) {
        int run = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            run = Dark(image.pixel(x, y)) ? run + 1 : 0;
            best = std::max(best, run);
        }
    }
    return best;
}

// No stroke of a rhythm flag is thinner than a device pixel: at 100 dpi
// the stems of every flag style still stand as high as Bravura's lute
// flags of style 0 do.
TEST(TabFlags, EveryFlagKeepsItsStemAtScreenResolution)
{
    for (int dpi : {96, 100}) {
        auto flagInk = [&](int style, QImage* image) {
            auto draw = [&](Drawing& d, int grouping) {
                Section f;
                stafffix::Lute(f.Def(), "GDAFCG", 6, CTabInstrument::styleItalian);
                f.Def().m_tab.m_flagStyle = style;
                f.Def().m_tab.m_flagGrouping = grouping;
                stafffix::Staff(f.Def(), true);
                f.Voices(0, "3:0/0 |");
                return d.Draw(f);
            };
            Drawing d(dpi);
            const QImage none = draw(d, 3);
            *image = draw(d, 0);
            return AddedInk(*image, none);
        };
        QImage image;
        const int stem = flagInk(0, &image).height();
        ASSERT_GT(stem, 10) << dpi;
        for (int style = 1; style < 8; ++style) {
            SCOPED_TRACE("style " + std::to_string(style) + " at " + std::to_string(dpi) + " dpi");
            const QRect flag = flagInk(style, &image);
            ASSERT_FALSE(flag.isEmpty());
            EXPECT_GE(LongestColumnRun(image, flag) * 10, stem * 8) << "a stem of " << LongestColumnRun(image, flag);
        }
    }
}

} // namespace

namespace {

// A guitar's tablature with its rhythm signs under the staff (flag grouping 2).
QImage Guitar(Drawing& d, const std::string& voice, int grouping, const std::function<void(Section&)>& more = {})
{
    Section f;
    stafffix::Lute(f.Def(), "EBGDAE", 6, CTabInstrument::styleModern);
    f.Def().m_tab.m_flagGrouping = grouping;
    stafffix::Staff(f.Def(), true);
    f.Voices(0, voice);
    if (more) more(f);
    return d.Draw(f);
}

// Guitar beams: single flags, their dots and beamed groups hang under the
// staff, clear of the sixth course's letters, the stems of both starting
// alike; an ornament placed "Above staff" stays above it.
TEST(GuitarBeams, RhythmSignsHangUnderTheStaffAndAnOrnamentAboveItStaysAbove)
{
    Drawing d(150);
    const std::string voice = "3:5/3 3.:5/2 4:5/0 | 4:5/0 4:5/1 5:5/2 5:5/3 5:5/0 5:5/1 2:5/0 |";
    auto grouped = [](Section& f) {
        nChordArray& v = f.Part().m_voice1;
        v.GetAt(5)->groupIndex = 1;
        for (int i : {7, 8, 9}) v.GetAt(i)->groupIndex = static_cast<BYTE>(i - 5);
    };
    const QImage none = Guitar(d, voice, 3, grouped);
    const QImage signs = Guitar(d, voice, 2, grouped);
    Section probe;
    stafffix::Lute(probe.Def(), "EBGDAE", 6, CTabInstrument::styleModern);
    probe.Def().m_tab.m_flagGrouping = 2;
    stafffix::Staff(probe.Def(), true);
    probe.Voices(0, voice);
    (void)d.Draw(probe);
    const StaffLayout& s = d.staff;
    const int sp = s.lineSpacing, top = s.rect.top, bottom = top + 5 * sp;
    const QRect rhythm = AddedInk(signs, none);
    ASSERT_FALSE(rhythm.isEmpty());
    EXPECT_GE(rhythm.top(), bottom + sp / 2) << "under the letters on the bottom line";

    // The dot of the dotted quarter stands beside its stem, not under it.
    const QImage undotted = Guitar(d, "3:5/3 3:5/2 4:5/0 | 4:5/0 4:5/1 5:5/2 5:5/3 5:5/0 5:5/1 2:5/0 |", 2, grouped);
    const QRect dot = AddedInk(signs, undotted);
    ASSERT_FALSE(dot.isEmpty());
    EXPECT_LE(dot.bottom(), rhythm.top() + 2 * sp) << "by the stem's top";

    // Beamed stems start where single stems do.
    const int columnOfBeams = dot.left() + 10 * sp;
    const QRect single = AddedInk(signs, none, 0, dot.left());
    const QRect beamed = AddedInk(signs, none, columnOfBeams, 1 << 20);
    EXPECT_NEAR(single.top(), beamed.top(), 1);

    // "Above staff" on a guitar with its flags under the staff.
    auto trill = [](Section& f) {
        COrnamentTable& t = f.Def().m_glyphPage.m_table;
        t.GetAt(0)->m_code = 1;
        t.GetAt(0)->m_glyph = 233;
        t.GetAt(0)->m_glyphKind = 9;
        f.Part().m_voice1.GetAt(0)->notes.GetAt(0)->ornament = 1;
    };
    const QRect ornament = AddedInk(Guitar(d, "3:5/3 |", 2, trill), Guitar(d, "3:5/3 |", 2));
    ASSERT_FALSE(ornament.isEmpty());
    EXPECT_LT(ornament.bottom(), top) << "above the top line";
}

} // namespace
