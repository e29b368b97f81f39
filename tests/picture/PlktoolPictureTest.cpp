// The developer tool's picture command: what it prints and what it writes.
#include "PictureTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace pictest;

namespace {

std::string Tool() { return std::string(CORVIN_BUILD_DIR) + "/tools/plktool/plktool"; }

std::string RunTool(const std::string& args, int* status)
{
    std::string out = WorkDir() + "/plktool.out";
    *status = pictest::Run(Quote(Tool()) + " picture " + args + " > " + Quote(out) + " 2>&1");
    std::ifstream in(out);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(PlktoolPicture, PrintsTheFormatAndSizeAndConverts)
{
    if (!std::filesystem::exists(Tool()) || !HaveImageMagick()) {
        GTEST_SKIP() << "needs plktool built and ImageMagick";
    }
    std::string gif = WorkDir() + "/tool.gif", png = WorkDir() + "/tool_out.png";
    ASSERT_EQ(pictest::Run("convert rose: " + Quote(gif)), 0);
    std::filesystem::remove(png);
    int status = 0;
    EXPECT_EQ(RunTool(Quote(gif) + " " + Quote(png), &status), "GIF 70 46 8\n");
    EXPECT_EQ(status, 0);
    Pixels a, b;
    ASSERT_TRUE(ReadWithImageMagick(gif, a));
    ASSERT_TRUE(ReadWithImageMagick(png, b));
    EXPECT_EQ(a.rgba, b.rgba);

    std::string text = WorkDir() + "/tool.txt";
    std::ofstream(text) << "not a picture";
    std::string message = RunTool(Quote(text), &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(message.find("Unknown file type."), std::string::npos) << message;
    message = RunTool(Quote(gif) + " " + Quote(WorkDir() + "/out.xyz"), &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(message.find(".png, .jpg or .tif"), std::string::npos) << message;
}

} // namespace
