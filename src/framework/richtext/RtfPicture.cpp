/*
 * Turns the picture data the RTF parser gathers into a QImage and works out the size it is shown
 * at. The parser fills a PictureData digit by digit or byte by byte; the document sink then calls
 * Decode, passes the result to DisplaySizePx, and takes PlaceholderImage at that size when the
 * image is null. Metafiles are not played: their first bitmap is cut out and goes through
 * DibToImage like a plain one.
 */
#include "framework/richtext/RtfPicture.h"

#include "framework/core/ByteOrder.h"
#include "framework/gdi/DibDecoder.h"
#include "framework/richtext/RtfUnits.h"

#include <QPainter>

#include <algorithm>
#include <cstdint>

namespace richtext {

namespace {

// Little-endian reads that answer 0 past the end.
uint32_t U32(const QByteArray& b, qsizetype at)
{
    if (at < 0 || at + 4 > b.size()) return 0;
    return LoadLE32(b.constData() + at);
}
uint16_t U16(const QByteArray& b, qsizetype at)
{
    if (at < 0 || at + 2 > b.size()) return 0;
    return LoadLE16(b.constData() + at);
}

// Largest picture shown: 22 inches either way.
constexpr qreal kMaxSidePx = 22 * kLayoutDpi;

} // namespace

// Hex digits arrive high half first: 4 then 13 appends 0x4D. half_ is -1 between bytes, so a lone
// last digit is never appended.
void PictureData::AddNibble(int v)
{
    if (half_ < 0) {
        half_ = v;
    } else {
        data.append(static_cast<char>(half_ * 16 + v));
        half_ = -1;
    }
}

QImage DibToImage(const QByteArray& dib)
{
    DibImage decoded;
    if (!DecodeDib(reinterpret_cast<const BYTE*>(dib.constData()), static_cast<std::size_t>(dib.size()), decoded))
        return {};
    QImage img(decoded.width, decoded.height, decoded.hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (img.isNull()) return {};
    for (int y = 0; y < decoded.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < decoded.width; ++x) line[x] = decoded.Pixel(x, y);
    }
    return img;
}

QByteArray DibFromMetafile(const QByteArray& wmf)
{
    qsizetype at = 0;
    if (U32(wmf, 0) == 0x9AC6CDD7u) at = 22; // placeable header
    uint16_t headerWords = U16(wmf, at + 2);
    // Empty or cut data reads as 0 here and fails the 9-word minimum.
    if (U16(wmf, at) > 2 || headerWords < 9) return {};
    at += headerWords * 2;
    while (at + 6 <= wmf.size()) {
        uint32_t words = U32(wmf, at);
        uint16_t fn = U16(wmf, at + 4);
        if (words < 3 || fn == 0) break;
        // Record sizes count 16-bit words. Doubling in 64 bits keeps 0x80000000 from wrapping to
        // 0, which would stall the loop; a size beyond the data is cut to what is left.
        qsizetype bytes =
            static_cast<qsizetype>(std::min<uint64_t>(words * 2ull, static_cast<uint64_t>(wmf.size() - at)));
        qsizetype dibAt = -1;
        if (fn == 0x0F43)
            dibAt = 28; // StretchDIBits
        else if (fn == 0x0B41)
            dibAt = 26; // DIBStretchBlt
        else if (fn == 0x0940)
            dibAt = 22; // DIBBitBlt
        // A blit record too short to hold a bitmap is passed over and the search goes on.
        if (dibAt > 0 && bytes > dibAt + 12) return wmf.mid(at + dibAt, bytes - dibAt);
        at += bytes;
    }
    return {};
}

QByteArray DibFromEnhMetafile(const QByteArray& emf)
{
    if (U32(emf, 0) != 1) return {};
    qsizetype at = 0;
    while (at + 8 <= emf.size()) {
        uint32_t type = U32(emf, at);
        uint32_t size = U32(emf, at + 4);
        // At least 8 bytes a record, so the walk always advances.
        if (size < 8 || size > static_cast<uint64_t>(emf.size() - at)) break;
        // StretchDIBits (81) and BitBlt (76)/StretchBlt (77) carry their bitmap by offsets.
        qsizetype offs = type == 81 ? 48 : (type == 76 || type == 77) ? 84 : -1;
        if (offs > 0) {
            uint32_t offBmi = U32(emf, at + offs), cbBmi = U32(emf, at + offs + 4);
            uint32_t offBits = U32(emf, at + offs + 8), cbBits = U32(emf, at + offs + 12);
            // Offsets count from the record's start. Header and pixels may lie apart, so they are
            // joined into the contiguous form DibToImage takes.
            if (cbBmi >= 12 && uint64_t(offBmi) + cbBmi <= size && uint64_t(offBits) + cbBits <= size)
                return emf.mid(at + offBmi, cbBmi) + emf.mid(at + offBits, cbBits);
        }
        if (type == 14) break; // EOF
        at += size;
    }
    return {};
}

QImage PictureData::Decode() const
{
    QImage img;
    switch (kind) {
    case PictureKind::Png: img.loadFromData(data, "PNG"); break;
    case PictureKind::Jpeg: img.loadFromData(data, "JPEG"); break;
    case PictureKind::Dib: img = DibToImage(data); break;
    case PictureKind::Wmf: img = DibToImage(DibFromMetafile(data)); break;
    case PictureKind::Emf: img = DibToImage(DibFromEnhMetafile(data)); break;
    case PictureKind::Unknown: img.loadFromData(data); break; // sniffed by Qt
    // Ddb and Other are not decoded; the image stays null.
    default: break;
    }
    return img;
}

QSizeF PictureData::DisplaySizePx(const QImage& decoded) const
{
    qreal w = 0, h = 0;
    if (goalw > 0 && goalh > 0) {
        w = TwipsToPx(goalw);
        h = TwipsToPx(goalh);
    } else if ((kind == PictureKind::Wmf || kind == PictureKind::Emf) && picw > 0 && pich > 0) {
        // Hundredths of a millimetre: 2540 make one inch, so picw 2540 gives kLayoutDpi pixels.
        w = picw * kLayoutDpi / 2540.0; // HIMETRIC
        h = pich * kLayoutDpi / 2540.0;
    } else if (!decoded.isNull()) {
        w = decoded.width();
        h = decoded.height();
    } else if (picw > 0 && pich > 0) {
        w = picw;
        h = pich;
    }
    if (w <= 0 || h <= 0) w = h = 32;
    // A scale of 0 or less counts as 1 percent; 200 px at 50 becomes 100.
    w = w * std::clamp(scalex, 1, 1000) / 100.0;
    h = h * std::clamp(scaley, 1, 1000) / 100.0;
    // Each side is limited on its own, so an oversized picture can lose its proportions.
    return {std::clamp(w, 1.0, kMaxSidePx), std::clamp(h, 1.0, kMaxSidePx)};
}

QImage PlaceholderImage(QSizeF sizePx)
{
    QSize s(std::max(1, int(sizePx.width())), std::max(1, int(sizePx.height())));
    // Limits only the bitmap's memory; the document sink sets the shown size separately.
    s = s.boundedTo(QSize(512, 512));
    QImage img(s, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(230, 230, 230));
    QPainter p(&img);
    p.setPen(QColor(128, 128, 128));
    p.drawRect(0, 0, s.width() - 1, s.height() - 1);
    p.drawLine(0, 0, s.width() - 1, s.height() - 1);
    p.drawLine(0, s.height() - 1, s.width() - 1, 0);
    return img;
}

} // namespace richtext
