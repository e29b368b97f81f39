// Enhanced metafiles played through the device context.
#include "MetafileFixture.h"
#include "framework/gdi/RecordingDC.h"
#include "picture/PLAnyPicDecoder.h"
#include "picture/PLTextException.h"
#include "picture/bitmaps/PLWinBmp.h"
#include "picture/metafile/PLEnhMetafile.h"

#include <gtest/gtest.h>

namespace {

TEST(Metafile, PlaysScaledIntoTheDestination)
{
    std::vector<BYTE> data = pictest::RedRectangleMetafile();
    ASSERT_EQ(PLAnyPicDecoder().GetFileFormat(data.data(), data.size()), "EMF");
    PLEnhMetafile emf(data.data(), data.size());
    EXPECT_EQ(emf.GetSize(), CSize(20, 10));
    CRecordingDC dc;
    emf.Play(&dc, CRect(100, 50, 140, 70));  // twice the size
    std::string log = dc.Joined();
    EXPECT_NE(log.find("Rectangle 104,54,124,66"), std::string::npos) << log;
    EXPECT_NE(log.find("#FF0000"), std::string::npos) << log;
}

TEST(Metafile, DamagedRecordsAreReported)
{
    std::vector<BYTE> noEnd = pictest::RedRectangleMetafile(false);
    std::vector<BYTE> badLength = pictest::RedRectangleMetafile();
    badLength[88 + 4] = 0xF0;  // the brush record claims more than the file holds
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
