// Systems of built sections drawn to PNG at screen resolution and compared
// with reviewed reference images.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "StaffFixtures.h"
#include "document/settings/PageSettings.h"
#include "framework/gdi/qt/QtDC.h"
#include "support/ReferenceImage.h"
#include "view/staff/SystemImage.h"

namespace {

using stafffix::Section;

struct ImageCase {
    const char* name;
    std::function<void(Section&)> build;
};

void French13(Section& f)
{
    auto& d = f.Def();
    stafffix::Lute(d, "GDAFCGFEDCBAG", 6);
    stafffix::Staff(d, true);
    f.Voices(0, "2:0/0,2/2,5/3 | 3:1/1,6/0 4:0/3 4:1/0 3:2/2,7/0 | 3:3/2,8/0 3:4/0,9/0 3:5/2,10/0 3:2/0,11/0,12/0 "
                "| 1:0/0,5/0,6/0 |");
}

void Italian(Section& f)
{
    auto& d = f.Def();
    stafffix::Lute(d, "GDAFCG", 6, CTabInstrument::styleItalian);
    d.m_tab.m_flagStyle = 1;
    stafffix::Staff(d, true);
    f.Voices(0, "3:0/0,2/2 4:1/1 4:1/3 3.:2/2 4:3/10 | 5:0/5 5:0/7 5:0/8 5:0/10 4:1/12 4:1/11 3:5/0 |");
}

void FlagStyles(Section& f)
{
    // One part a flag style, each with the rhythm values from the breve down.
    f.Parts(8);
    for (int k = 0; k < 8; ++k) {
        auto& d = f.Def(k);
        stafffix::Lute(d, "GDAFCG", 6);
        d.m_tab.m_flagStyle = k;
        d.m_tab.GetTuning().SetLineCourses(5);
        stafffix::Staff(d, true).m_spacingBelow = 3;
    }
    for (int k = 0; k < 8; ++k)
        f.Voices(k, "1:0/0 2:1/2 3:2/0 3.:0/3 4:1/1 5:2/2 6:3/0 7:0/1 |");
}

void Guitar(Section& f)
{
    // Staff notation above its tablature, one part.
    auto& d = f.Def();
    stafffix::Lute(d, "EBGDAE", 6, CTabInstrument::styleModern);
    d.m_tab.m_flagGrouping = 1;
    stafffix::Staff(d, false, CClef::clefG8).m_spacingBelow = 2;
    stafffix::Staff(d, true);
    f.Voices(0, "3:5/0,3/2,0/0 4:2/0 4:1/1 2:0/3,4/2 | 4:0/0 4:1/3 4:2/2 4:3/2 3.:4/3 4:5/3 |");
}

void TwoVoices(Section& f)
{
    auto& d = f.Def();
    d.m_slantedBeams = 1;
    stafffix::Staff(d, false, CClef::clefG);
    f.Voices(0, "4:n72 4:n74 5:n76 5:n77 4:n79 3.:n81 4:n79 | 5:n77 5:n76 5:n74 5:n72 3:n71 4:n73 4:n74 2:n70,74 |",
             "2:n55 3:n60 3: | 4:n52 4:n53 4:n55 4:n57 2:n59 2: |");
    for (nChord* c : f.Part().m_voice2)
        if (c)
            for (nNotes* n : c->notes.items())
                n->options |= nNotes::kSecondVoice;
}

ImageCase Cases[] = {
    {"guitar", Guitar},   {"twovoices", TwoVoices},   {"french13", French13},
    {"italian", Italian}, {"flagstyles", FlagStyles},
};

class SystemImages : public testing::TestWithParam<ImageCase> {};

TEST_P(SystemImages, PngMatches)
{
    ASSERT_TRUE(IsBravuraAvailable());
    Section f;
    GetParam().build(f);
    CPageDlg page;
    page.m_systemTrackers = 0;
    CImageDC measure(1, 1, 96);
    SystemImageLayout layout = MeasureSystemImage(f.s, 0, &page, 96, false, &measure);
    CImageDC dc(layout.size.cx, layout.size.cy, 96);
    EXPECT_TRUE(DrawSystemImage(dc, f.s, 0, &page, layout));
    fixtures::ExpectMatchesReference(dc.Image(), std::filesystem::path(CORVIN_TEST_DATA_DIR) / "reference",
                                     std::filesystem::path(CORVIN_BUILD_DIR) / "staff-images", GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Systems, SystemImages, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<ImageCase>& i) { return std::string(i.param.name); });

} // namespace
