// The printer and widget back ends draw through the same painter code.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QWidget>

#include "framework/gdi/qt/PrinterDC.h"
#include "framework/gdi/qt/QtDC.h"

namespace {

// A widget whose paint event draws through the device context.
class DrawnWidget : public QWidget {
public:
    int dpi = 0;
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        CPainterDC dc(&p, this);
        dpi = dc.GetDeviceCaps(LOGPIXELSX);
        dc.FillSolidRect(CRect(10, 10, 30, 30), RGB(0, 0, 0));
    }
};

TEST(PrinterDC, PrintsPagesAtThePrinterResolution)
{
    std::string path = std::string(CORVIN_BUILD_DIR) + "/gdi-printer.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    {
        CPrinterDC dc(&printer);
        ASSERT_TRUE(dc.IsOpen());
        EXPECT_TRUE(dc.IsPrinting());
        EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), printer.resolution());
        EXPECT_GT(dc.GetDeviceCaps(HORZRES), 1000);
        dc.Rectangle(100, 100, 1000, 500);
        EXPECT_TRUE(dc.Close());
    }
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));
}

TEST(WidgetDC, PaintsInThePaintEvent)
{
    DrawnWidget w;
    w.resize(40, 40);
    QImage img = w.grab().toImage();
    EXPECT_EQ(w.dpi, w.logicalDpiX());
    EXPECT_EQ(qGray(img.pixel(20, 20)), 0);
    EXPECT_GT(qGray(img.pixel(35, 35)), 100);
}

} // namespace

int main(int argc, char** argv)
{
    // Widgets need the widget application rather than the plain one; test
    // discovery runs without the tests' environment, so choose offscreen here.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
