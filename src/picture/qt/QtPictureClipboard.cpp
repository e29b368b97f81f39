/*
 * Carries bitmaps between the picture library and the Qt clipboard, and rasterises metafiles with
 * a QPainter. A copy goes from DIB to PLWinBmp to QImage, and a paste takes the same steps
 * backwards. PLInstallQtPictureSupport registers the clipboard object and the metafile renderer,
 * after which the library reaches both through what was registered.
 */
#include "picture/qt/QtPictureClipboard.h"

#include "framework/gdi/qt/QtDC.h"
#include "picture/PLTextException.h"
#include "picture/metafile/PLEnhMetafile.h"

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
    // Clipboard images can arrive in other pixel layouts, such as 8-bit indexed; after this each
    // pixel is one QRgb, which the cast of the scan lines relies on.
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

// A metafile drawn at its own size on white.
void RenderMetafile(const PLEnhMetafile& emf, PLBmp& bmp)
{
    CSize size = emf.GetSize();
    QImage img(size.cx, size.cy, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so the fill also decides what shows wherever no record
    // draws.
    img.fill(Qt::white);
    {
        // The inner block ends dc first and the painter second, so painting is finished before the
        // pixels are read below.
        QPainter painter(&img);
        CPainterDC dc(&painter, 96, 96, false, QSize(size.cx, size.cy));
        emf.Play(&dc, CRect(0, 0, size.cx, size.cy));
    }
    bmp.Create(size.cx, size.cy, 32, false);
    for (int y = 0; y < size.cy; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        PLPixel32* out = bmp.GetLine32(y);
        for (int x = 0; x < size.cx; ++x)
            out[x] = PLPixel32(BYTE(qRed(in[x])), BYTE(qGreen(in[x])), BYTE(qBlue(in[x])));
    }
}

} // namespace

PLQtClipboard& PLQtClipboardInstance()
{
    // Built on the first call and kept until the program ends, so the pointer given to
    // PLSetClipboard stays valid.
    static PLQtClipboard instance;
    return instance;
}

void PLInstallQtClipboard()
{
    PLSetClipboard(&PLQtClipboardInstance());
}

void PLInstallQtPictureSupport()
{
    PLInstallQtClipboard();
    PLSetMetafileRenderer(RenderMetafile);
}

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
    // A clipboard without a picture yields a null image; dib then keeps its old contents.
    if (!FromImage(QGuiApplication::clipboard()->image(), bmp)) return false;
    dib = bmp.GetDIB();
    return true;
}
