/*
 * Reads enhanced metafiles and replays their drawing records on a device context. PLEnhMetafile
 * checks the header and takes the picture bounds from it; Play builds a Player, whose Run walks
 * the records in order, changing the mapping, the object table or the context, or drawing. Each
 * coordinate goes through Player::Map, from logical units to the reference device and then into
 * the destination rectangle. PLEMFDecoder makes a bitmap by handing the metafile to a renderer,
 * which must have been registered with PLSetMetafileRenderer first.
 */
#include "picture/metafile/PLEnhMetafile.h"

#include "framework/core/ByteOrder.h"
#include "framework/gdi/DC.h"
#include "picture/PLDataSource.h"
#include "picture/PLTextException.h"
#include "picture/bitmaps/PLWinBmp.h"
#include "picture/decoders/OwnDecoders.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Values of the first DWORD of a record, fixed by the Windows format. Types ending in 16 hold
// points as pairs of 16-bit numbers, their counterparts as 32-bit ones.
enum : DWORD {
    EMR_HEADER = 1,
    EMR_POLYBEZIER = 2,
    EMR_POLYGON = 3,
    EMR_POLYLINE = 4,
    EMR_POLYBEZIERTO = 5,
    EMR_POLYLINETO = 6,
    EMR_POLYPOLYLINE = 7,
    EMR_POLYPOLYGON = 8,
    EMR_SETWINDOWEXTEX = 9,
    EMR_SETWINDOWORGEX = 10,
    EMR_SETVIEWPORTEXTEX = 11,
    EMR_SETVIEWPORTORGEX = 12,
    EMR_EOF = 14,
    EMR_SETMAPMODE = 17,
    EMR_SETBKMODE = 18,
    EMR_SETPOLYFILLMODE = 19,
    EMR_SETROP2 = 20,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_SETBKCOLOR = 25,
    EMR_MOVETOEX = 27,
    EMR_INTERSECTCLIPRECT = 30,
    EMR_SAVEDC = 33,
    EMR_RESTOREDC = 34,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_ELLIPSE = 42,
    EMR_RECTANGLE = 43,
    EMR_ROUNDRECT = 44,
    EMR_LINETO = 54,
    EMR_BEGINPATH = 59,
    EMR_ENDPATH = 60,
    EMR_CLOSEFIGURE = 61,
    EMR_FILLPATH = 62,
    EMR_STROKEANDFILLPATH = 63,
    EMR_STROKEPATH = 64,
    EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTW = 84,
    EMR_POLYBEZIER16 = 85,
    EMR_POLYGON16 = 86,
    EMR_POLYLINE16 = 87,
    EMR_POLYBEZIERTO16 = 88,
    EMR_POLYLINETO16 = 89,
    EMR_POLYPOLYLINE16 = 90,
    EMR_POLYPOLYGON16 = 91,
    EMR_EXTCREATEPEN = 95,
};
// Map treats other modes like kMapText: the origins shift the point and the extents are ignored.
constexpr int kMapText = 1, kMapIsotropic = 7, kMapAnisotropic = 8;

[[noreturn]] void Damaged(const std::string& why)
{
    throw PLTextException(PL_ERRBAD_DATA, "Metafile is damaged: " + why + ".");
}

// Little-endian reads inside one record, checked against its size.
struct Record {
    // Points at the record's first byte, so the offsets passed to the readers count from its type
    // field.
    const BYTE* p;
    DWORD size;
    DWORD U(size_t at) const
    {
        // A record of 8 bytes allows offset 4 and refuses 5. at is a size_t, so the sum does not
        // wrap for the offsets used here.
        if (at + 4 > size) Damaged("a record is shorter than its contents");
        return LoadLE32(p + at);
    }
    int I(size_t at) const { return int32_t(U(at)); }
    int S(size_t at) const
    {
        if (at + 2 > size) Damaged("a record is shorter than its contents");
        return LoadLE<int16_t>(p + at);
    }
    CRect Rect(size_t at) const { return CRect(I(at), I(at + 4), I(at + 8), I(at + 12)); }
};

// The window is the logical side and the viewport the device side. The defaults change nothing, so
// points pass unchanged until a record sets something.
struct Mapping {
    int mode = kMapText;
    CPoint wOrg, vOrg;
    CSize wExt{1, 1}, vExt{1, 1};
};

// Plays records onto dc: the metafile's own mapping takes logical units to
// reference-device pixels, which are then scaled into the destination.
class Player {
public:
    Player(CDC* dc, const CRect& bounds, const CRect& dst) : m_dc(dc), m_bounds(bounds), m_dst(dst)
    {
        // Bounds without width or height would divide by zero, so that axis keeps its scale of 1.
        m_sx = bounds.Width() > 0 ? double(dst.Width()) / bounds.Width() : 1.0;
        m_sy = bounds.Height() > 0 ? double(dst.Height()) / bounds.Height() : 1.0;
    }

    // Works in two steps. With a window extent of 1000, a viewport extent of 500 and a viewport
    // origin of 10, x 200 becomes 200 * 500 / 1000 + 10 = 110. With bounds starting at 10, a scale
    // of 2 and a destination at 0, that ends at (110 - 10) * 2 = 200.
    CPoint Map(int x, int y) const
    {
        double dx = x, dy = y;
        const Mapping& m = m_map;
        if (m.mode == kMapIsotropic || m.mode == kMapAnisotropic) {
            // A zero window extent cannot be divided by; the point then skips this step and is
            // only scaled into the destination.
            if (m.wExt.cx && m.wExt.cy) {
                dx = (double(x) - m.wOrg.x) * m.vExt.cx / m.wExt.cx + m.vOrg.x;
                dy = (double(y) - m.wOrg.y) * m.vExt.cy / m.wExt.cy + m.vOrg.y;
            }
        } else {
            dx = double(x) - m.wOrg.x + m.vOrg.x;
            dy = double(y) - m.wOrg.y + m.vOrg.y;
        }
        // Far-off points are pinned well outside any device, so that sizes
        // computed from them cannot overflow.
        auto pin = [](double v) { return int(std::lround(std::clamp(v, -double(1 << 24), double(1 << 24)))); };
        return CPoint(pin(m_dst.left + (dx - m_bounds.left) * m_sx), pin(m_dst.top + (dy - m_bounds.top) * m_sy));
    }
    // Scales a pen width or font size by the horizontal factors alone. The result is never
    // negative, so a caller for whom the sign matters must put it back. A length of 12 at scale 2
    // and extents of 500 to 1000 stays 12.
    int MapLength(int v) const
    {
        double s = m_sx;
        if ((m_map.mode == kMapIsotropic || m_map.mode == kMapAnisotropic) && m_map.wExt.cx)
            s *= std::fabs(double(m_map.vExt.cx) / m_map.wExt.cx);
        return int(std::lround(std::min(std::fabs(v * s), double(1 << 24))));
    }
    CRect MapRect(const CRect& r) const
    {
        CPoint a = Map(r.left, r.top), b = Map(r.right, r.bottom);
        CRect out(a, b);
        // Extents of opposite sign mirror the picture, which can swap left with right or top with
        // bottom.
        out.NormalizeRect();
        return out;
    }

    void Run(const BYTE* data, size_t size);

private:
    std::vector<CPoint> Points(const Record& r, size_t countAt, bool small) const
    {
        DWORD n = r.U(countAt);
        size_t each = small ? 4 : 8;
        // U has just proved that the count lies inside the record, so the subtraction cannot wrap.
        // A record of 44 bytes with its count at 24 has room for (44 - 24 - 4) / 4 = 4 small
        // points. Checking first also keeps reserve from asking for memory the record could not
        // fill.
        if (n > (r.size - countAt - 4) / each) Damaged("a point count exceeds its record");
        std::vector<CPoint> pts;
        pts.reserve(n);
        for (DWORD i = 0; i < n; ++i) {
            size_t at = countAt + 4 + i * each;
            pts.push_back(small ? Map(r.S(at), r.S(at + 2)) : Map(r.I(at), r.I(at + 4)));
        }
        return pts;
    }
    // The point count of a poly record, after its type, size and bounds.
    static constexpr size_t kPointCountAt = 24;
    void PolyPoly(const Record& r, bool small, bool polygon);
    void Select(DWORD index);
    void StretchDib(const Record& r);
    void Text(const Record& r);

    CDC* m_dc;
    CRect m_bounds, m_dst;
    double m_sx, m_sy;
    Mapping m_map;
    // Grows and shrinks with the metafile's own SaveDC and RestoreDC records, since the mapping
    // lives here and not in the context.
    std::vector<Mapping> m_saved;
    // kind tells which of the three members was created; the other two stay default-made.
    struct Object {
        int kind = 0; // 1 pen, 2 brush, 3 font
        CPen pen;
        CBrush brush;
        CFont font;
    };
    // Keyed by the index the metafile gives each object; a create record with an index in use
    // replaces the object.
    std::map<DWORD, Object> m_objects;
};

void Player::PolyPoly(const Record& r, bool small, bool polygon)
{
    // After the record's type, size and bounds: the polygons, the points,
    // each polygon's point count, then the points.
    DWORD polys = r.U(24), total = r.U(28);
    size_t each = small ? 4 : 8;
    // The two separate limits come first, so that the products in the sum stay small. Two polygons
    // with 7 small points in all need 32 + 8 + 28 = 68 bytes.
    if (polys > r.size / 4 || total > r.size / each || 32 + size_t(polys) * 4 + size_t(total) * each > r.size)
        Damaged("a polygon count exceeds its record");
    size_t at = 32 + size_t(polys) * 4;
    for (DWORD k = 0; k < polys; ++k) {
        DWORD n = r.U(32 + k * 4);
        if (n > total) Damaged("a polygon count exceeds its record");
        // total now counts the points not yet handed out, so the counts together cannot exceed it
        // and at stays within the point area.
        total -= n;
        std::vector<CPoint> pts;
        for (DWORD i = 0; i < n; ++i, at += each)
            pts.push_back(small ? Map(r.S(at), r.S(at + 2)) : Map(r.I(at), r.I(at + 4)));
        if (polygon)
            m_dc->Polygon(pts.data(), int(pts.size()));
        else
            m_dc->Polyline(pts.data(), int(pts.size()));
    }
}

void Player::Select(DWORD index)
{
    // The top bit marks a stock object: 0x80000005 selects stock object 5, with no entry in
    // m_objects.
    if (index & 0x80000000u) {
        m_dc->SelectStockObject(int(index & 0x7FFFFFFFu));
        return;
    }
    auto it = m_objects.find(index);
    // An index that was never created or is already deleted leaves the current selection as it is.
    if (it == m_objects.end()) return;
    if (it->second.kind == 1)
        m_dc->SelectObject(it->second.pen);
    else if (it->second.kind == 2)
        m_dc->SelectObject(it->second.brush);
    else if (it->second.kind == 3)
        m_dc->SelectObject(it->second.font);
}

void Player::StretchDib(const Record& r)
{
    int xDest = r.I(24), yDest = r.I(28), xSrc = r.I(32), ySrc = r.I(36), cxSrc = r.I(40), cySrc = r.I(44);
    DWORD offBmi = r.U(48), cbBmi = r.U(52), offBits = r.U(56), cbBits = r.U(60);
    int cxDest = r.I(72), cyDest = r.I(76);
    // Each offset is compared with the size before it is subtracted from it, so the unsigned
    // differences cannot wrap.
    if (offBmi > r.size || cbBmi > r.size - offBmi || offBits > r.size || cbBits > r.size - offBits)
        Damaged("a bitmap lies outside its record");
    if (!cbBmi) return;
    // Within 2^24 either way, sums such as xDest + cxDest stay far inside an int.
    for (int v : {xDest, yDest, xSrc, ySrc, cxSrc, cySrc, cxDest, cyDest})
        if (v < -(1 << 24) || v > (1 << 24)) Damaged("a bitmap is placed out of range");
    // Header and pixel bits may lie apart in the record, but CreateFromDIB gets one block, so they
    // are joined with the bits straight after the header.
    std::vector<BYTE> dib(r.p + offBmi, r.p + offBmi + cbBmi);
    dib.insert(dib.end(), r.p + offBits, r.p + offBits + cbBits);
    PLWinBmpEx bmp;
    bmp.CreateFromDIB(dib.data(), dib.size());
    // Device-independent rows count from the bottom: the source's y does too.
    int top = bmp.GetHeight() - ySrc - cySrc;
    CRect dst = MapRect(CRect(xDest, yDest, xDest + cxDest, yDest + cyDest));
    // In a bitmap 100 rows high, ySrc 10 and cySrc 30 give a top of 60, so rows 60 to 89 from the
    // top are drawn.
    bmp.DrawExtended(m_dc, dst, CRect(xSrc, top, xSrc + cxSrc, top + cySrc));
}

void Player::Text(const Record& r)
{
    int x = r.I(28), y = r.I(32);
    DWORD chars = r.U(36), offString = r.U(40);
    // Dividing the room by 2 avoids doubling chars, which could wrap in 32 bits.
    if (offString > r.size || chars > (r.size - offString) / 2) Damaged("a text lies outside its record");
    std::u16string s;
    for (DWORD i = 0; i < chars; ++i) s += char16_t(LoadLE16(r.p + offString + 2 * i));
    CPoint at = Map(x, y);
    m_dc->TextOut(at.x, at.y, CString(s));
}

void Player::Run(const BYTE* data, size_t size)
{
    size_t pos = 0;
    m_dc->SaveDC();
    while (pos + 8 <= size) {
        Record r{data + pos, 0};
        // Only type and length may be read until the length is known to be good; then the record
        // gets its real size.
        r.size = 8;
        DWORD type = r.U(0), length = r.U(4);
        // The minimum of 8 also makes sure that pos moves on, so the loop ends.
        if (length < 8 || length % 4 || length > size - pos) Damaged("a record length is wrong");
        r.size = length;
        switch (type) {
        case EMR_POLYBEZIER:
        case EMR_POLYBEZIER16: {
            auto pts = Points(r, kPointCountAt, type == EMR_POLYBEZIER16);
            // One start point and three more per curve: 4 points make one curve, 7 make two. Other
            // counts are not drawn.
            if (!pts.empty() && pts.size() % 3 == 1) m_dc->PolyBezier(pts.data(), int(pts.size()));
            break;
        }
        case EMR_POLYGON:
        case EMR_POLYGON16: {
            auto pts = Points(r, kPointCountAt, type == EMR_POLYGON16);
            m_dc->Polygon(pts.data(), int(pts.size()));
            break;
        }
        case EMR_POLYLINE:
        case EMR_POLYLINE16: {
            auto pts = Points(r, kPointCountAt, type == EMR_POLYLINE16);
            m_dc->Polyline(pts.data(), int(pts.size()));
            break;
        }
        case EMR_POLYBEZIERTO:
        case EMR_POLYBEZIERTO16: {
            auto pts = Points(r, kPointCountAt, type == EMR_POLYBEZIERTO16);
            // The current position is the start here, so the count is a plain multiple of three.
            if (pts.size() % 3 == 0) m_dc->PolyBezierTo(pts.data(), int(pts.size()));
            break;
        }
        case EMR_POLYLINETO:
        case EMR_POLYLINETO16: {
            auto pts = Points(r, kPointCountAt, type == EMR_POLYLINETO16);
            m_dc->PolylineTo(pts.data(), int(pts.size()));
            break;
        }
        case EMR_POLYPOLYLINE:
        case EMR_POLYPOLYLINE16: PolyPoly(r, type == EMR_POLYPOLYLINE16, false); break;
        case EMR_POLYPOLYGON:
        case EMR_POLYPOLYGON16: PolyPoly(r, type == EMR_POLYPOLYGON16, true); break;
        case EMR_SETWINDOWEXTEX: m_map.wExt = CSize(r.I(8), r.I(12)); break;
        case EMR_SETWINDOWORGEX: m_map.wOrg = CPoint(r.I(8), r.I(12)); break;
        case EMR_SETVIEWPORTEXTEX: m_map.vExt = CSize(r.I(8), r.I(12)); break;
        case EMR_SETVIEWPORTORGEX: m_map.vOrg = CPoint(r.I(8), r.I(12)); break;
        case EMR_SETMAPMODE: m_map.mode = r.I(8); break;
        case EMR_SETBKMODE: m_dc->SetBkMode(r.I(8)); break;
        case EMR_SETPOLYFILLMODE: m_dc->SetPolyFillMode(r.I(8)); break;
        case EMR_SETROP2: m_dc->SetROP2(r.I(8)); break;
        case EMR_SETTEXTALIGN: m_dc->SetTextAlign(r.U(8)); break;
        // Keeps the three colour bytes and drops the top one, which in a COLORREF is no part of
        // the colour.
        case EMR_SETTEXTCOLOR: m_dc->SetTextColor(r.U(8) & 0xFFFFFF); break;
        case EMR_SETBKCOLOR: m_dc->SetBkColor(r.U(8) & 0xFFFFFF); break;
        case EMR_MOVETOEX: m_dc->MoveTo(Map(r.I(8), r.I(12))); break;
        case EMR_LINETO: m_dc->LineTo(Map(r.I(8), r.I(12))); break;
        case EMR_INTERSECTCLIPRECT: m_dc->IntersectClipRect(MapRect(r.Rect(8))); break;
        case EMR_SAVEDC:
            m_saved.push_back(m_map);
            m_dc->SaveDC();
            break;
        case EMR_RESTOREDC:
            // With m_saved empty, the level left on the context is Run's own, which a stray
            // restore record must not take away.
            if (!m_saved.empty()) {
                m_map = m_saved.back();
                m_saved.pop_back();
                m_dc->RestoreDC(-1);
            }
            break;
        case EMR_SELECTOBJECT: Select(r.U(8)); break;
        case EMR_DELETEOBJECT: m_objects.erase(r.U(8)); break;
        case EMR_CREATEPEN: {
            Object o;
            o.kind = 1;
            // The width is turned into destination pixels now, with the mapping in force at this
            // record; later mapping changes do not alter the pen.
            o.pen.CreatePen(r.I(12) & PS_STYLE_MASK, MapLength(r.I(16)), r.U(24) & 0xFFFFFF);
            m_objects[r.U(8)] = o;
            break;
        }
        case EMR_EXTCREATEPEN: {
            Object o;
            o.kind = 1;
            // The mask leaves the dash style and drops the cap, join and type bits that extended
            // pens keep in the same number.
            o.pen.CreatePen(r.I(28) & PS_STYLE_MASK, MapLength(r.I(32)), r.U(40) & 0xFFFFFF);
            m_objects[r.U(8)] = o;
            break;
        }
        case EMR_CREATEBRUSHINDIRECT: {
            Object o;
            o.kind = 2;
            LOGBRUSH lb;
            lb.lbStyle = r.U(12);
            lb.lbColor = r.U(16) & 0xFFFFFF;
            lb.lbHatch = r.U(20);
            // Pattern brushes and the other styles past hatched need a bitmap that is not read
            // here, so they become solid in the record's colour.
            if (lb.lbStyle == BS_PATTERN || lb.lbStyle > BS_HATCHED) lb.lbStyle = BS_SOLID;
            o.brush.CreateBrushIndirect(lb);
            m_objects[r.U(8)] = o;
            break;
        }
        case EMR_EXTCREATEFONTINDIRECTW: {
            Object o;
            o.kind = 3;
            LOGFONT lf;
            // In a LOGFONT a negative height means character height and a positive one cell
            // height, so the sign MapLength drops is restored: -24 at half scale becomes -12.
            lf.lfHeight = r.I(12) < 0 ? -MapLength(r.I(12)) : MapLength(r.I(12));
            lf.lfWidth = MapLength(r.I(16));
            lf.lfEscapement = r.I(20);
            lf.lfOrientation = r.I(24);
            lf.lfWeight = r.I(28);
            // Four one-byte fields share this DWORD, italic in the lowest byte and the character
            // set in the highest.
            lf.lfItalic = BYTE(r.U(32));
            lf.lfUnderline = BYTE(r.U(32) >> 8);
            lf.lfStrikeOut = BYTE(r.U(32) >> 16);
            lf.lfCharSet = BYTE(r.U(32) >> 24);
            std::u16string face;
            // The name has up to 32 UTF-16 units and may end early at a zero; a record that stops
            // sooner just gives a shorter name.
            for (size_t i = 0; i < 32 && 40 + 2 * i + 2 <= r.size; ++i) {
                char16_t c = char16_t(r.S(40 + 2 * i));
                if (!c) break;
                face += c;
            }
            lf.lfFaceName = CString(face);
            o.font.CreateFontIndirect(&lf);
            m_objects[r.U(8)] = o;
            break;
        }
        case EMR_ELLIPSE: m_dc->Ellipse(MapRect(r.Rect(8))); break;
        // Rounded rectangles are drawn with square corners; their corner size is not read.
        case EMR_RECTANGLE:
        case EMR_ROUNDRECT: m_dc->Rectangle(MapRect(r.Rect(8))); break;
        case EMR_BEGINPATH: m_dc->BeginPath(); break;
        case EMR_ENDPATH: m_dc->EndPath(); break;
        case EMR_CLOSEFIGURE: m_dc->CloseFigure(); break;
        case EMR_FILLPATH: m_dc->FillPath(); break;
        case EMR_STROKEANDFILLPATH: m_dc->StrokeAndFillPath(); break;
        case EMR_STROKEPATH: m_dc->StrokePath(); break;
        case EMR_STRETCHDIBITS: StretchDib(r); break;
        case EMR_EXTTEXTOUTW: Text(r); break;
        case EMR_EOF: m_dc->RestoreDC(-1); return;
        default: break; // records that draw nothing the context knows, or need nothing
        }
        pos += length;
    }
    // Fewer than 8 bytes are left and no end record was met, so what has been drawn may be
    // incomplete and the caller is told.
    m_dc->RestoreDC(-1);
    Damaged("the end record is missing");
}

// Guards g_renderer, which one thread may replace while another is decoding.
std::mutex g_rendererLock;
PLMetafileRenderer g_renderer;

} // namespace

bool PLEnhMetafile::IsMetafile(const BYTE* data, size_t size)
{
    // A header has at least 88 bytes, starts with record type 1 and carries the signature " EMF"
    // at offset 40.
    return size >= 88 && data[0] == 1 && data[1] == 0 && data[2] == 0 && data[3] == 0 && data[40] == ' ' &&
           data[41] == 'E' && data[42] == 'M' && data[43] == 'F';
}

PLEnhMetafile::PLEnhMetafile(const BYTE* data, size_t size) : m_data(data), m_size(size)
{
    if (!IsMetafile(data, size)) throw PLTextException(PL_ERRWRONG_SIGNATURE, "Not an enhanced metafile.");
    Record r{data, 88};
    DWORD headerSize = r.U(4);
    if (headerSize < 88 || headerSize > size) Damaged("the header length is wrong");
    // Bounds are inclusive; checked in 64 bits before a rectangle is made of them.
    long long l = r.I(8), t = r.I(12), rt = r.I(16), b = r.I(20);
    // Bounds given in reverse are put in order, so that width and height come out positive.
    if (l > rt) std::swap(l, rt);
    if (t > b) std::swap(t, b);
    constexpr long long kFar = 1 << 24;
    if (rt - l + 1 > PLBmp::kMaxSide || b - t + 1 > PLBmp::kMaxSide || l < -kFar || t < -kFar || rt > kFar || b > kFar)
        Damaged("the picture bounds are out of range");
    // The right and bottom edges of a CRect lie outside it, hence the added 1: bounds 0 to 99 make
    // a width of 100.
    m_bounds = CRect(int(l), int(t), int(rt + 1), int(b + 1));
}

void PLEnhMetafile::Play(CDC* dc, const CRect& dst) const
{
    if (!dc) throw PLTextException(PL_ERRBAD_ARGUMENT, "No device context to draw the metafile on.");
    // Each call gets a new Player, so mapping, saved states and objects do not carry over from one
    // playing to the next.
    Player(dc, m_bounds, dst).Run(m_data, m_size);
}

void PLSetMetafileRenderer(PLMetafileRenderer renderer)
{
    std::lock_guard<std::mutex> lock(g_rendererLock);
    g_renderer = std::move(renderer);
}

void PLEMFDecoder::Decode(PLDataSource& src, PLBmp& bmp, IProgressNotification* progress)
{
    PLEnhMetafile emf(src.GetData(), src.GetFileSize());
    PLMetafileRenderer renderer;
    {
        std::lock_guard<std::mutex> lock(g_rendererLock);
        // The copy lets the renderer run without the lock, so a long drawing does not hold up
        // other threads and the renderer may itself call PLSetMetafileRenderer.
        renderer = g_renderer;
    }
    if (!renderer)
        throw PLTextException(PL_ERRFORMAT_NOT_SUPPORTED,
                              "Enhanced metafiles can only be shown by the program itself.");
    CSize size = emf.GetSize();
    // Drawing needs no data per pixel: only the library's own size limits apply.
    CheckCompressedSize(size.cx, size.cy, src.GetFileSize());
    renderer(emf, bmp);
    Progress(progress, 1.0);
}
