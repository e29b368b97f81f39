#include <gtest/gtest.h>

#include "framework/gdi/FontSubstitution.h"

namespace {

TEST(FontSubstitution, WindowsFacesDrawWithTheirStandIns)
{
    struct Case {
        const char* stored;
        const char* drawn;
    } cases[] = {
        {"Arial", "Liberation Sans"},
        {"arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Calibri", "Carlito"},
        {"Cambria", "Caladea"},
        {"Tahoma", "DejaVu Sans"},
        {"MS Sans Serif", "DejaVu Sans"},
        {"Courier New", "Liberation Mono"},
        {"Linux Libertine O", "Linux Libertine O"}, // installed faces pass unchanged
        {"Linux Libertine", "Linux Libertine O"},   // the font theme's names
        {"Linux Biolinum", "Linux Biolinum O"},
        {"CorvinNotation", "CorvinNotation"},
    };
    // The stored name goes into the message because several rows share one drawn face.
    for (const auto& c : cases) EXPECT_EQ(SubstituteFace(CString(c.stored)).ToUtf8(), c.drawn) << c.stored;
    EXPECT_TRUE(IsFaceInstalled(CString("Linux Libertine")));
}

TEST(FontSubstitution, NarrowFacesDrawTheRegularStandInNarrower)
{
    EXPECT_EQ(SubstituteFace(CString("Arial Narrow")).ToUtf8(), "Liberation Sans");
    EXPECT_EQ(SubstituteStretch(CString("Arial Narrow")), 82);
    EXPECT_EQ(SubstituteStretch(CString("Arial")), 100);
    EXPECT_EQ(SubstituteStretch(CString("Unknown Face")), 100);
}

TEST(FontSubstitution, LightAndUnsetWeightsDrawRegular)
{
    EXPECT_EQ(DrawnWeight(0), 400);
    EXPECT_EQ(DrawnWeight(300), 400);
    EXPECT_EQ(DrawnWeight(400), 400);
    EXPECT_EQ(DrawnWeight(700), 700);
    // 1000 is the top of the OpenType weight scale, so larger values are held there.
    EXPECT_EQ(DrawnWeight(5000), 1000);
}

} // namespace
