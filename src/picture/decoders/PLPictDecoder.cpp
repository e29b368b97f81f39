#include "framework/core/ByteOrder.h"
#include "picture/decoders/OwnDecoders.h"
#include "picture/decoders/PixelHelpers.h"

#include <algorithm>
#include <vector>

namespace {

struct Rect {
    int top = 0, left = 0, bottom = 0, right = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

Rect ReadRect(PLDataSource& src)
{
    Rect r;
    r.top = int16_t(src.ReadWordBE());
    r.left = int16_t(src.ReadWordBE());
    r.bottom = int16_t(src.ReadWordBE());
    r.right = int16_t(src.ReadWordBE());
    return r;
}

bool HasPictHeader(const BYTE* p, size_t size)
{
    // picture size, frame, then the version opcode 0x0011 0x02FF
    return size >= 14 && p[10] == 0x00 && p[11] == 0x11 && p[12] == 0x02 && p[13] == 0xFF;
}

void SkipRegion(PLDataSource& src)
{
    int size = src.ReadWordBE();
    if (size < 2) ThrowBadData("PICT", "a region is shorter than its own size field");
    src.Skip(size - 2);
}

// Bytes of data after an opcode that only draws or sets state; -1 for the
// opcodes handled by the decoder, -2 for those with a length of their own.
long FixedLength(int op)
{
    static const signed char kShort[0x30] = {
        0, -2, 8,  2,  1,  2,  4,  4,  2,  8,  8,  4,  4,  2,  4,  4,   // 0x00-0x0F
        8, 1,  -2, -2, -2, 2,  2,  0,  0,  0,  6,  6,  0,  6,  0,  6,   // 0x10-0x1F
        8, 4,  6,  2,  -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2}; // 0x20-0x2F
    if (op < 0x30) return kShort[op];
    if (op <= 0x37) return 8; // rectangles
    if (op <= 0x3F) return 0;
    if (op <= 0x47) return 8; // round rectangles
    if (op <= 0x4F) return 0;
    if (op <= 0x57) return 8; // ovals
    if (op <= 0x5F) return 0;
    if (op <= 0x67) return 12; // arcs
    if (op <= 0x6F) return 4;
    if (op <= 0x7F) return op <= 0x77 ? -2 : 0; // polygons
    if (op <= 0x8F) return op <= 0x87 ? -2 : 0; // regions
    if (op <= 0x9F) return -1;                  // bitmaps, and reserved ones with a length
    if (op == 0xA0) return 2;
    if (op == 0xA1) return -2;
    if (op <= 0xAF) return -2;
    if (op <= 0xCF) return 0;
    if (op <= 0xFE) return -2;
    if (op == 0xFF) return -1;
    if (op <= 0x01FF) return 2;
    if (op == 0x0C00) return 24;
    if (op <= 0x7EFF) return (op >> 8) * 2;
    if (op <= 0x7FFF) return 254;
    if (op <= 0x80FF) return 0;
    return -2;
}

void SkipVariable(PLDataSource& src, int op)
{
    if (op == 0x01 || (op >= 0x70 && op <= 0x77) || (op >= 0x80 && op <= 0x87)) {
        SkipRegion(src); // clip, polygon and region data give their own size
    } else if (op >= 0x12 && op <= 0x14) {
        // Pixel patterns: type, the old pattern, and for type 1 a pixel map.
        int type = src.ReadWordBE();
        src.Skip(8);
        if (type == 1) ThrowUnsupported("PICT", "pixel patterns");
    } else if (op == 0x28) {
        src.Skip(4);
        src.Skip(src.ReadByte());
    } else if (op == 0x29 || op == 0x2A) {
        src.Skip(1);
        src.Skip(src.ReadByte());
    } else if (op == 0x2B) {
        src.Skip(2);
        src.Skip(src.ReadByte());
    } else if (op == 0xA1) {
        src.Skip(2);
        src.Skip(src.ReadWordBE());
    } else if (op <= 0xAF) {
        src.Skip(src.ReadWordBE());
    } else {
        src.Skip(src.ReadDWordBE());
    }
}

struct PixMap {
    int rowBytes = 0;
    Rect bounds;
    int packType = 0, pixelSize = 1, cmpCount = 1;
    bool isPixMap = false;
    std::vector<PLPixel32> table;
};

void ReadPixMapRest(PLDataSource& src, PixMap& pm)
{
    src.Skip(2); // version
    pm.packType = src.ReadWordBE();
    src.Skip(4 + 4 + 4 + 2); // pack size, resolutions, pixel type
    pm.pixelSize = src.ReadWordBE();
    pm.cmpCount = src.ReadWordBE();
    src.Skip(2 + 4 + 4 + 4); // component size, plane bytes, table, reserved
}

void ReadColourTable(PLDataSource& src, PixMap& pm)
{
    src.Skip(4 + 2); // seed, flags
    int n = int16_t(src.ReadWordBE()) + 1;
    if (n < 0 || n > 256) ThrowBadData("PICT", "the colour table has " + std::to_string(n) + " entries");
    pm.table.assign(256, PLPixel32(0, 0, 0));
    for (int i = 0; i < n; ++i) {
        int value = src.ReadWordBE();
        int r = src.ReadWordBE(), g = src.ReadWordBE(), b = src.ReadWordBE();
        // Entries are in order unless the device flag says values are indices.
        int at = value < 256 ? value : i;
        pm.table[at] = PLPixel32(ScaleTo8(r, 65535), ScaleTo8(g, 65535), ScaleTo8(b, 65535));
    }
}

// One row of rowBytes bytes, unpacked; 16-bit rows pack words.
void ReadRow(PLDataSource& src, int rowBytes, bool packed, bool words, std::vector<BYTE>& out)
{
    out.assign(size_t(rowBytes), 0);
    if (!packed) {
        const BYTE* p = src.ReadNBytes(size_t(rowBytes));
        std::copy(p, p + rowBytes, out.begin());
        return;
    }
    size_t count = rowBytes > 250 ? src.ReadWordBE() : src.ReadByte();
    const BYTE* p = src.ReadNBytes(count);
    const BYTE* end = p + count;
    size_t o = 0, unit = words ? 2 : 1;
    while (p < end && o < out.size()) {
        int n = *p++;
        if (n < 128) {
            size_t k = size_t(n + 1) * unit;
            if (k > size_t(end - p)) k = size_t(end - p);
            for (size_t i = 0; i < k && o < out.size(); ++i) out[o++] = p[i];
            p += k;
        } else if (n > 128) {
            if (size_t(end - p) < unit) break;
            for (int i = 0; i < 257 - n; ++i)
                for (size_t u = 0; u < unit && o < out.size(); ++u) out[o++] = p[u];
            p += unit;
        }
    }
}

// Reads one bitmap opcode's pixels and copies them into the canvas at the
// destination rectangle (relative to the frame), scaling if needed.
void ReadBits(PLDataSource& src, int op, const Rect& frame, PLBmp& canvas, bool& drewAny, bool& alpha,
              long long& drawBudget)
{
    PixMap pm;
    bool direct = op == 0x9A || op == 0x9B;
    if (direct) src.Skip(4); // base address
    int rb = src.ReadWordBE();
    pm.isPixMap = direct || (rb & 0x8000);
    pm.rowBytes = rb & 0x3FFF;
    pm.bounds = ReadRect(src);
    if (pm.isPixMap) ReadPixMapRest(src, pm);
    if (pm.isPixMap && !direct) ReadColourTable(src, pm);
    if (!pm.isPixMap) {
        pm.table = {PLPixel32(255, 255, 255), PLPixel32(0, 0, 0)};
        pm.table.resize(256);
    }
    Rect srcRect = ReadRect(src), dstRect = ReadRect(src);
    src.Skip(2); // transfer mode
    if (op == 0x91 || op == 0x99 || op == 0x9B) SkipRegion(src);

    int w = pm.bounds.Width(), h = pm.bounds.Height();
    if (w <= 0 || h <= 0 || w > PLBmp::kMaxSide || h > PLBmp::kMaxSide) ThrowBadData("PICT", "a bitmap has no pixels");
    int ps = pm.pixelSize;
    if (ps != 1 && ps != 2 && ps != 4 && ps != 8 && ps != 16 && ps != 32)
        ThrowUnsupported("PICT", std::to_string(ps) + "-bit pixels");
    if (direct != (ps >= 16)) ThrowBadData("PICT", "the pixel size does not fit the opcode");
    bool planar = ps == 32 && pm.packType != 1 && pm.packType != 2 && pm.rowBytes >= 8;
    size_t needed = ps == 32 && planar ? size_t(w) * (pm.cmpCount == 4 ? 4 : 3) : (size_t(w) * ps + 7) / 8;
    if (ps == 32 && pm.packType == 2) needed = size_t(w) * 3;
    if (size_t(pm.rowBytes) < needed && !(ps == 32 && pm.packType == 2))
        ThrowBadData("PICT", "the rows are shorter than the bitmap is wide");
    bool packed = (op == 0x98 || op == 0x99 || direct) && pm.rowBytes >= 8 && pm.packType != 1 && pm.packType != 2;
    // Each packed row takes at least one byte: refuse heights the data cannot hold.
    if (size_t(h) > src.GetBytesLeft()) ThrowTruncated("PICT");

    // Source rectangle within the bounds, drawn into the destination. Only
    // the destination's part on the canvas is visited: a destination may be
    // declared far larger than the frame.
    int sl = std::max(srcRect.left, pm.bounds.left), st = std::max(srcRect.top, pm.bounds.top);
    int sr = std::min(srcRect.right, pm.bounds.right), sb = std::min(srcRect.bottom, pm.bounds.bottom);
    int dw = dstRect.Width(), dh = dstRect.Height();
    bool draws = sr > sl && sb > st && dw > 0 && dh > 0;
    Span xs, ys;
    std::vector<int> columns; // the source column of each visible destination column
    if (draws) {
        xs = OnCanvas(dstRect.left - frame.left, dw, canvas.GetWidth());
        ys = OnCanvas(dstRect.top - frame.top, dh, canvas.GetHeight());
        for (int x = xs.first; x < xs.last; ++x)
            columns.push_back(sl + int((long long)x * (sr - sl) / dw) - pm.bounds.left);
    }
    auto sourceRow = [&](int y) { return st + int((long long)y * (sb - st) / dh) - pm.bounds.top; };
    int next = ys.first; // the next destination row to draw
    int planes = pm.cmpCount == 4 ? 4 : 3, alphaAt = planes == 4 ? w : 0;

    std::vector<BYTE> row;
    std::vector<PLPixel32> line(columns.size());
    for (int y = 0; y < h; ++y) {
        const BYTE* data;
        if (ps == 32 && pm.packType == 2) {
            data = src.ReadNBytes(size_t(w) * 3);
        } else {
            ReadRow(src, pm.rowBytes, packed, ps == 16, row);
            data = row.data();
        }
        // Rows move down the source as they move down the destination.
        if (next >= ys.last || sourceRow(next) != y) continue;
        for (size_t i = 0; i < columns.size(); ++i) {
            int x = columns[i];
            PLPixel32& out = line[i];
            if (ps == 32 && pm.packType == 2) {
                out = PLPixel32(data[3 * x], data[3 * x + 1], data[3 * x + 2]);
            } else if (ps == 32) {
                if (planar) {
                    BYTE a = planes == 4 ? data[x] : 0xFF;
                    if (a != 0xFF) alpha = true;
                    out = PLPixel32(data[alphaAt + x], data[alphaAt + w + x], data[alphaAt + 2 * w + x], a);
                } else {
                    const BYTE* p = &data[size_t(x) * 4];
                    out = PLPixel32(p[1], p[2], p[3]);
                }
            } else if (ps == 16) {
                int v = LoadBE16(&data[2 * x]);
                out = PLPixel32(ScaleTo8((v >> 10) & 31, 31), ScaleTo8((v >> 5) & 31, 31), ScaleTo8(v & 31, 31));
            } else {
                size_t bit = size_t(x) * ps;
                int v = (data[bit / 8] >> (8 - ps - int(bit % 8))) & ((1 << ps) - 1);
                out = pm.table[v];
            }
        }
        for (; next < ys.last && sourceRow(next) == y; ++next) {
            drawBudget -= static_cast<long long>(line.size());
            if (drawBudget < 0) ThrowBadData("PICT", "its bitmaps cover the frame many times over");
            PLPixel32* to = canvas.GetLine32(dstRect.top + next - frame.top) + (dstRect.left + xs.first - frame.left);
            std::copy(line.begin(), line.end(), to);
        }
    }
    if (!draws) return;
    drewAny = true;
}

} // namespace

bool PLPictDecoder::Recognizes(const BYTE* data, size_t size) const
{
    return (size >= 512 + 14 && HasPictHeader(data + 512, size - 512)) || HasPictHeader(data, size);
}

void PLPictDecoder::Decode(PLDataSource& src, PLBmp& bmp, IProgressNotification* progress)
{
    // Files begin with 512 bytes for the application; pictures from the
    // clipboard do not.
    size_t start =
        (src.GetFileSize() >= 512 + 14 && HasPictHeader(src.GetData() + 512, src.GetFileSize() - 512)) ? 512 : 0;
    src.Seek(start);
    src.Skip(2); // size of a version 1 picture, meaningless in version 2
    Rect frame = ReadRect(src);
    if (src.ReadWordBE() != 0x0011 || src.ReadWordBE() != 0x02FF) ThrowUnsupported("PICT", "a version other than 2");
    int fw = frame.Width(), fh = frame.Height();
    if (fw <= 0 || fh <= 0) ThrowBadData("PICT", "the picture frame is empty");
    // The frame is filled by packed bitmaps: 128 bytes of 1-bit pixels a run at most.
    CheckRunLengthSize(fw, fh, src.GetFileSize(), 1024);
    bmp.Create(fw, fh, 32, false);
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x) bmp.GetLine32(y)[x] = PLPixel32(255, 255, 255);

    bool drewAny = false, alpha = false;
    // A real picture covers its frame once or in a few bands; small bitmap
    // opcodes that each stretch over the whole frame would cost the frame's
    // area every time.
    long long drawBudget = 16LL * fw * fh + (1LL << 20);
    for (int count = 0;; ++count) {
        if (src.GetPos() & 1) src.Skip(1); // opcodes start on even offsets
        if (src.GetBytesLeft() < 2) ThrowTruncated("PICT");
        int op = src.ReadWordBE();
        if (op == 0x00FF) break;
        long n = FixedLength(op);
        if (n >= 0) {
            src.Skip(size_t(n));
        } else if (op >= 0x90 && op <= 0x9B && op != 0x92 && op != 0x93 && op != 0x94 && op != 0x95 && op != 0x96 &&
                   op != 0x97) {
            ReadBits(src, op, frame, bmp, drewAny, alpha, drawBudget);
            if (progress) progress->OnProgress(double(src.GetPos()) / src.GetFileSize());
        } else if (op == 0x8200 || op == 0x8201) {
            ThrowUnsupported("PICT", "QuickTime compressed data");
        } else {
            SkipVariable(src, op);
        }
    }
    if (!drewAny) ThrowUnsupported("PICT", "drawing without bitmaps");
    bmp.SetHasAlpha(alpha);
}
