#pragma once
// Pictures held in RTF: PNG, JPEG, device-independent bitmaps, and metafiles
// that wrap a bitmap (what the editor's inserted pictures are).
#include <QByteArray>
#include <QImage>
#include <QSizeF>

namespace richtext {

enum class PictureKind { Unknown, Png, Jpeg, Dib, Ddb, Wmf, Emf, Other };

struct PictureData {
    PictureKind kind = PictureKind::Unknown;
    int picw = 0, pich = 0;   // pixels, or HIMETRIC for metafiles
    int goalw = 0, goalh = 0; // twips
    int scalex = 100, scaley = 100;
    QByteArray data;

    void AddNibble(int v);
    void AddByte(unsigned char b) { data.append(static_cast<char>(b)); }
    // Null when the data cannot be shown.
    QImage Decode() const;
    // Shown size in layout pixels.
    QSizeF DisplaySizePx(const QImage& decoded) const;

private:
    int half_ = -1;
};

// A bitmap (BITMAPINFOHEADER and pixels, no file header) as an image.
QImage DibToImage(const QByteArray& dib);
// The first bitmap drawn by a Windows metafile (placeable or not), or empty.
QByteArray DibFromMetafile(const QByteArray& wmf);
// The first bitmap drawn by an enhanced metafile, or empty.
QByteArray DibFromEnhMetafile(const QByteArray& emf);
// A framed grey box standing for a picture that cannot be shown.
QImage PlaceholderImage(QSizeF sizePx);

} // namespace richtext
