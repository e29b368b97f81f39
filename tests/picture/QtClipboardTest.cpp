// Bitmaps copied to and pasted from the system clipboard through Qt.
#include "MetafileFixture.h"
#include "picture/PLAnyPicDecoder.h"
#include "picture/PLTextException.h"
#include "picture/bitmaps/PLWinBmp.h"
#include "picture/qt/QtPictureClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// The clipboard needs a QGuiApplication, so one is made before the first test unless the process
// already has it.
class QtClipboard : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!qGuiApp) {
            // Offscreen lets the tests run without a display; a platform already set in the
            // environment is kept.
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
            // Qt keeps referring to argc and argv for as long as the application lives, so they
            // must outlast this function.
            static int argc = 1;
            static char name[] = "picture_qt_tests";
            static char* argv[] = {name, nullptr};
            new QGuiApplication(argc, argv);
        }
        PLInstallQtPictureSupport();
    }
};

TEST_F(QtClipboard, InstallingPutsItInPlace)
{
    EXPECT_EQ(PLGetClipboard(), &PLQtClipboardInstance());
}

TEST_F(QtClipboard, CopyThenPasteGivesTheSamePicture)
{
    PLWinBmpEx bmp;
    bmp.Create(3, 2, 8);
    bmp.SetPaletteEntry(1, PLPixel32(200, 100, 50));
    // Row 1, column 2: the only pixel with colour 1, off centre so that a flipped or mirrored copy
    // would show.
    bmp.GetLine(1)[2] = 1;
    bmp.CopyToClipboard();
    QImage img = QGuiApplication::clipboard()->image();
    ASSERT_EQ(img.size(), QSize(3, 2));
    EXPECT_EQ(img.pixel(2, 1), qRgb(200, 100, 50));

    PLDIBSection pasted;
    pasted.CreateFromClipboard();
    // Reading the image directly checks the copy; this checks the whole way back, into another
    // bitmap class.
    EXPECT_TRUE(pasted == bmp);
}

TEST_F(QtClipboard, PastesAPictureOtherProgramsPut)
{
    QImage img(2, 2, QImage::Format_ARGB32);
    img.fill(qRgba(10, 20, 30, 128));
    QGuiApplication::clipboard()->setImage(img);
    PLWinBmpEx pasted;
    pasted.CreateFromClipboard();
    ASSERT_EQ(pasted.GetSize(), CSize(2, 2));
    EXPECT_TRUE(pasted.HasAlpha());
    // Half-transparent, so a paste that dropped or multiplied in the alpha would give other
    // values.
    EXPECT_EQ(pasted.GetPixel32(1, 1), PLPixel32(10, 20, 30, 128));

    // The text replaces the image, leaving no picture to paste.
    QGuiApplication::clipboard()->setText("no picture here");
    try {
        pasted.CreateFromClipboard();
        ADD_FAILURE() << "text pasted as a picture";
    } catch (const PLTextException& e) {
        EXPECT_EQ(e.GetCode(), PL_ERRNO_CLIPBOARD);
    }
}

TEST_F(QtClipboard, MetafilesDecodeThroughTheRasterContext)
{
    std::vector<BYTE> data = pictest::RedRectangleMetafile();
    PLWinBmpEx bmp;
    // Relies on the support installed in SetUpTestSuite.
    PLAnyPicDecoder().MakeBmpFromMemory(data.data(), data.size(), &bmp);
    ASSERT_EQ(bmp.GetSize(), CSize(20, 10));
    EXPECT_EQ(bmp.GetPixel32(5, 5), PLPixel32(255, 0, 0));
    EXPECT_EQ(bmp.GetPixel32(0, 0), PLPixel32(255, 255, 255));
    // The rectangle ends at x = 12, so 15 lies beyond it on the white ground.
    EXPECT_EQ(bmp.GetPixel32(15, 5), PLPixel32(255, 255, 255));
}

} // namespace
