// Enhanced metafiles played through the device context.
#include "MetafileFixture.h"
#include "framework/gdi/RecordingDC.h"
#include "picture/PLAnyPicDecoder.h"
#include "picture/PLTextException.h"
#include "picture/bitmaps/PLWinBmp.h"
#include "picture/metafile/PLEnhMetafile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

TEST(Metafile, PlaysScaledIntoTheDestination)
{
    std::vector<BYTE> data = pictest::RedRectangleMetafile();
    ASSERT_EQ(PLAnyPicDecoder().GetFileFormat(data.data(), data.size()), "EMF");
    PLEnhMetafile emf(data.data(), data.size());
    EXPECT_EQ(emf.GetSize(), CSize(20, 10));
    CRecordingDC dc;
    emf.Play(&dc, CRect(100, 50, 140, 70)); // twice the size
    std::string log = dc.Joined();
    EXPECT_NE(log.find("Rectangle 104,54,124,66"), std::string::npos) << log;
    EXPECT_NE(log.find("#FF0000"), std::string::npos) << log;
}

TEST(Metafile, DamagedRecordsAreReported)
{
    std::vector<BYTE> noEnd = pictest::RedRectangleMetafile(false);
    std::vector<BYTE> badLength = pictest::RedRectangleMetafile();
    badLength[88 + 4] = 0xF0; // the brush record claims more than the file holds
    for (const auto& data : {noEnd, badLength}) {
        PLEnhMetafile emf(data.data(), data.size());
        CRecordingDC dc;
        try {
            emf.Play(&dc, CRect(0, 0, 20, 10));
            ADD_FAILURE() << "played a damaged metafile";
        } catch (const PLTextException& e) {
            EXPECT_EQ(e.GetCode(), PL_ERRBAD_DATA) << e.what();
        }
    }
}

// The fuzzer starts from this seed: a damaged one would keep it among the
// refusals instead of the drawing records.
TEST(Metafile, TheFuzzSeedIsTheShapesMetafilePlayedToItsEnd)
{
    const std::string path = std::string(CORVIN_SOURCE_DIR) + "/fuzz/picture/seeds/emf/shapes.emf";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    const std::vector<BYTE> seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(seed, pictest::ShapesMetafile());
    PLEnhMetafile emf(seed.data(), seed.size());
    CRecordingDC dc;
    EXPECT_NO_THROW(emf.Play(&dc, CRect(0, 0, 20, 10)));
    const std::string log = dc.Joined();
    for (const char* call : {"Rectangle 2,2,12,8", "Polyline 0,0 10,5 19,9", "Ellipse 14,1,19,6", "Polygon 0,9 3,6 6,9",
                             "Polygon 7,9 9,7 11,9"})
        EXPECT_NE(log.find(call), std::string::npos) << call << "\n" << log;
}

TEST(Metafile, DecodingNeedsARenderer)
{
    // The headless library draws metafiles only through a renderer the
    // user interface installs.
    std::vector<BYTE> data = pictest::RedRectangleMetafile();
    PLWinBmpEx bmp;
    PLSetMetafileRenderer(nullptr);
    try {
        PLAnyPicDecoder().MakeBmpFromMemory(data.data(), data.size(), &bmp);
        ADD_FAILURE();
    } catch (const PLTextException& e) {
        EXPECT_EQ(e.GetCode(), PL_ERRFORMAT_NOT_SUPPORTED);
    }
}

} // namespace
