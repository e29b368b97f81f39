// The least a drawing command that starts Qt does: make the application and
// its platform, draw a line of text into an image and write it as PNG. The
// peers' run sets it beside `plktool system`, to show what Qt's own start
// costs a whole process on the machine.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qt_png OUT.png\n");
        return 1;
    }
    QGuiApplication app(argc, argv);
    QImage image(794, 145, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(QFont(QStringLiteral("Liberation Sans"), 12));
        painter.drawText(10, 50, QStringLiteral("0 1 2 3 4 5"));
    }
    if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write the image\n", argv[1]);
        return 1;
    }
    return 0;
}
