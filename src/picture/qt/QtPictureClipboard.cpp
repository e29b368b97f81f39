#include "picture/qt/QtPictureClipboard.h"

#include "picture/PLTextException.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

namespace {

// Rows of a bitmap to a QImage and back; the clipboard carries the image,
// which every other program can paste.
QImage ToImage(const PLWinBmp& bmp)
{
    QImage img(bmp.GetWidth(), bmp.GetHeight(), bmp.HasAlpha() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < bmp.GetHeight(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < bmp.GetWidth(); ++x) {
            PLPixel32 c = bmp.GetPixel32(x, y);
            out[x] = qRgba(c.r, c.g, c.b, bmp.HasAlpha() ? c.a : 255);
        }
    }
    return img;
}

bool FromImage(QImage img, PLWinBmp& bmp)
{
    if (img.isNull()) return false;
    bool alpha = img.hasAlphaChannel();
    img = img.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    bmp.Create(img.width(), img.height(), 32, alpha);
    for (int y = 0; y < img.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        PLPixel32* out = bmp.GetLine32(y);
        for (int x = 0; x < img.width(); ++x)
            out[x] = PLPixel32(BYTE(qRed(in[x])), BYTE(qGreen(in[x])), BYTE(qBlue(in[x])),
                               BYTE(alpha ? qAlpha(in[x]) : 255));
    }
    return true;
}

struct Installer {
    Installer() { PLSetClipboard(&PLQtClipboardInstance()); }
    ~Installer()
    {
        if (PLGetClipboard() == &PLQtClipboardInstance()) PLSetClipboard(nullptr);
    }
} g_installer;

} // namespace

PLQtClipboard& PLQtClipboardInstance()
{
    static PLQtClipboard instance;
    return instance;
}

void PLInstallQtClipboard() { PLSetClipboard(&PLQtClipboardInstance()); }

bool PLQtClipboard::SetDIB(const std::vector<BYTE>& dib)
{
    if (!qGuiApp) return false;
    PLWinBmp bmp;
    bmp.CreateFromDIB(dib.data(), dib.size());
    QGuiApplication::clipboard()->setImage(ToImage(bmp));
    return true;
}

bool PLQtClipboard::GetDIB(std::vector<BYTE>& dib)
{
    if (!qGuiApp) return false;
    PLWinBmp bmp;
    if (!FromImage(QGuiApplication::clipboard()->image(), bmp)) return false;
    dib = bmp.GetDIB();
    return true;
}
