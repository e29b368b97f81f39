// The developer tool's picture command: what it prints and what it writes.
#include "MetafileFixture.h"
#include "PictureTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace pictest;

namespace {

std::string Tool()
{
    return std::string(CORVIN_BUILD_DIR) + "/tools/plktool/plktool";
}

// Runs the picture command and returns all it printed. Errors are joined to the normal output, so
// a test comparing the whole text also requires that no warning appears. The outcome goes to
// status, where 0 means success.
std::string RunTool(const std::string& args, int* status)
{
    // One output file a test: CTest runs them side by side.
    std::string out =
        WorkDir() + "/plktool_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".out";
    *status = pictest::Run(ShellQuote(Tool()) + " picture " + args + " > " + ShellQuote(out) + " 2>&1");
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
    ASSERT_EQ(pictest::Run("convert rose: " + ShellQuote(gif)), 0);
    // A file left by an earlier run would otherwise pass for the tool's output.
    std::filesystem::remove(png);
    int status = 0;
    // Format, width, height and bits per pixel; the built-in rose picture is 70 x 46.
    EXPECT_EQ(RunTool(ShellQuote(gif) + " " + ShellQuote(png), &status), "GIF 70 46 8\n");
    EXPECT_EQ(status, 0);
    Pixels a, b;
    ASSERT_TRUE(ReadWithImageMagick(gif, a));
    ASSERT_TRUE(ReadWithImageMagick(png, b));
    // PNG loses nothing, so the pixels must be equal, not merely close.
    EXPECT_EQ(a.rgba, b.rgba);

    std::string text = WorkDir() + "/tool.txt";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // tool reads it.
    std::ofstream(text) << "not a picture";
    std::string message = RunTool(ShellQuote(text), &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(message.find("Unknown file type."), std::string::npos) << message;
    // The input is good here; only the extension of the output is refused.
    message = RunTool(ShellQuote(gif) + " " + ShellQuote(WorkDir() + "/out.xyz"), &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(message.find(".png, .jpg or .tif"), std::string::npos) << message;
}

// The tool is linked as the release is (the linker drops libraries nothing
// refers to): the metafile renderer it registers must still be there.
TEST(PlktoolPicture, DrawsEnhancedMetafiles)
{
    if (!std::filesystem::exists(Tool()) || !HaveImageMagick()) {
        GTEST_SKIP() << "needs plktool built and ImageMagick";
    }
    std::string emf = WorkDir() + "/tool.emf", png = WorkDir() + "/tool_emf.png";
    std::vector<BYTE> data = RedRectangleMetafile();
    // Binary mode keeps the bytes unchanged, and the temporary closes the file before the tool
    // starts.
    std::ofstream(emf, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    std::filesystem::remove(png);
    int status = 0;
    EXPECT_EQ(RunTool(ShellQuote(emf) + " " + ShellQuote(png), &status), "EMF 20 10 32\n");
    EXPECT_EQ(status, 0);
    Pixels out;
    ASSERT_TRUE(ReadWithImageMagick(png, out));
    ASSERT_EQ(out.width, 20);
    // Four bytes a pixel in rows of 20: (5, 5) has red at 4 * 105 = 420 and green at 421.
    auto red = [&](int x, int y) { return out.rgba[size_t(4 * (y * out.width + x))]; };
    auto green = [&](int x, int y) { return out.rgba[size_t(4 * (y * out.width + x)) + 1]; };
    EXPECT_EQ(red(5, 5), 255);
    // Red alone would not tell the rectangle from the white ground, where it is 255 too; green
    // does.
    EXPECT_EQ(green(5, 5), 0);    // inside the rectangle
    EXPECT_EQ(green(16, 5), 255); // white beside it
}

} // namespace
