// Drawing of the text, rich-text and picture blocks placed on pages.
#include "model/blocks/TrackText.h"

#include "framework/core/MulDiv.h"
#include "framework/gdi/DC.h"
#include "picture/PLAnyPicDecoder.h"
#include "picture/PLTextException.h"
#include "picture/bitmaps/PLWinBmp.h"
#include "view/draw/GraphicUtil.h"
#include "view/pages/PageServices.h"
#include "view/pages/PageSheet.h"
#include "view/staff/StaffLayout.h"

#include <algorithm>

namespace {

int Dpi(const CDC& dc, bool x)
{
    return dc.GetDeviceCaps(x ? LOGPIXELSX : LOGPIXELSY);
}
int ScreenDpi(bool x)
{
    return x ? ScreenResolution().cx : ScreenResolution().cy;
}
// Hundredths of a millimetre to device units.
int HimetricToDevice(int v, const CDC& dc, bool x)
{
    return MulDiv(v, Dpi(dc, x), 2540);
}

UINT BlockAlignment(const CTrackText& t)
{
    return (t.m_flags & CTrackText::kCentered) ? CTrackText::kAlignCenter : 0;
}

// Rich text into r; a rectangle without height takes the height the text needs.
void RenderRichText(CDC& dc, const CString& rtf, CRect& r)
{
    IRichTextRenderer* renderer = GetRichTextRenderer();
    if (!renderer || rtf.IsEmpty()) return;
    if (r.Height() <= 0) r.bottom = r.top + renderer->MeasureHeight(dc, rtf, r.Width());
    renderer->Draw(dc, rtf, r, 100);
}

void DrawTrackerFrame(CDC& dc, const CRect& r)
{
    CPen pen(PS_DOT, 1, RGB(0, 0, 0));
    CPen old = dc.SelectObject(pen);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(r);
    dc.SelectObject(old);
}

} // namespace

// ---- plain text blocks ------------------------------------------------------

CRect CTrackText::MeasureText(CDC& dc)
{
    return DrawBlockText(m_font, dc, m_text, TA_LEFT | TA_TOP, kBlockMeasureOnly, 0, 0,
                         static_cast<float>(m_lastScale));
}

void CTrackText::AlignBetween(int mode, int x1, int y1, int x2, int y2, int y, CDC& dc)
{
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (y != 0) m_position.y = y;
    const bool picture = dynamic_cast<DIBornament*>(this) != nullptr;
    if (!picture) m_tracker = MeasureText(dc);
    const int w = m_tracker.Width();
    switch (mode) {
    case 0: m_position.x = x1; break;
    case 1: m_position.x = x2 - w; break;
    case 2: m_position.x = x1 + (x2 - x1) / 2 - w / 2; break;
    default: return;
    }
    if (!picture) {
        m_tracker = MeasureText(dc);
        m_tracker.OffsetRect(m_position.x, m_position.y);
    }
}

void CTrackText::UpdateDeviceRect(CDC& dc)
{
    if (IsHidden()) return;
    m_lastScale = m_scale;
    const bool printing = dc.IsPrinting();
    const int a = MulDiv(m_position.x, m_scale, 100), b = MulDiv(m_position.y, m_scale, 100);
    int x, y;
    if (printing) {
        x = MulDiv(m_position.x, Dpi(dc, true), ScreenDpi(true)) + m_origin.x;
        y = MulDiv(m_position.y, Dpi(dc, false), ScreenDpi(false)) + m_origin.y;
    } else {
        x = a + m_origin.x;
        y = b + m_origin.y;
    }
    m_alignment = static_cast<int>(BlockAlignment(*this));
    const CRect r = DrawBlockText(m_font, dc, m_text, m_alignment, m_flags, x, y, static_cast<float>(m_scale));
    if (!printing) {
        // Where the text stands: around x for centred lines.
        m_tracker = CRect(r.left, y, r.left + r.Width(), y + r.Height());
        dc.LPtoDP(&m_tracker);
    }
}

void CTrackText::RecomputeOffset(CDC& dc, int pageX, int pageY)
{
    if (m_flags & kOffsetPending) {
        m_offset = CPoint(HimetricToDevice(m_offset.x, dc, true), HimetricToDevice(m_offset.y, dc, false));
        m_flags &= 0xFFF;
    }
    if (IsHidden()) return;
    UpdateDeviceRect(dc);
    const int scale = m_scale > 0 ? m_scale : 100;
    const int dx = MulDiv(pageX - m_origin.x, 100, scale), dy = MulDiv(pageY - m_origin.y, 100, scale);
    m_offset = CPoint(MulDiv(m_position.x - dx, 254, Dpi(dc, true)), MulDiv(m_position.y - dy, 254, Dpi(dc, false)));
}

void CTrackText::Draw(CDC& dc, int scale, int pageX, int pageY)
{
    if (scale <= 0) scale = 100;
    m_scale = m_lastScale = scale;
    if (m_flags & kOffsetPending) {
        m_flags &= ~DWORD(kOffsetPending);
        // The frame of centred lines stands half its width left of their place.
        const CPoint p = m_tracker.TopLeft() + CSize((m_flags & kCentered) ? m_tracker.Width() / 2 : 0, 0);
        m_offset = CPoint(MulDiv(MulDiv(p.x - pageX, 100, scale), 254, Dpi(dc, true)),
                          MulDiv(MulDiv(p.y - pageY, 100, scale), 254, Dpi(dc, false)));
    }
    const int ox = MulDiv(m_offset.x, Dpi(dc, true), 254), oy = MulDiv(m_offset.y, Dpi(dc, false), 254);
    if (dc.IsPrinting()) {
        m_position = CPoint(ox + pageX, oy + pageY);
        if (!m_text.IsEmpty() && m_flags)
            DrawBlockText(m_font, dc, m_text, BlockAlignment(*this), m_flags, m_position.x, m_position.y, 100.0f);
        return;
    }
    m_position = CPoint(ox + MulDiv(pageX - m_origin.x, 100, scale), oy + MulDiv(pageY - m_origin.y, 100, scale));
    UpdateDeviceRect(dc);
}

CRect CTrackText::DrawAtOffset(CDC& dc, int zoom, int pageX, int pageY)
{
    if (IsHidden()) return CRect();
    // The offset grows with the zoom as the music does, so that the block
    // keeps its place beside it.
    PageBlock place;
    place.dpi = CSize(Dpi(dc, true), Dpi(dc, false));
    place.scale = zoom;
    const CPoint o = place.OffsetToDevice(m_offset);
    return DrawBlockText(m_font, dc, m_text, BlockAlignment(*this), m_flags, pageX + o.x, pageY + o.y,
                         static_cast<float>(zoom));
}

// ---- rich-text blocks -------------------------------------------------------

void CRTFTrackText::SetRectFromPoint(int x, int y, int width, int height)
{
    m_position = CPoint(x, y);
    m_tracker.left = x;
    m_tracker.top = y;
    m_tracker.right = x + width;
    if (m_tracker.bottom == 0) m_tracker.bottom = y + height / 2;
    m_blockRect = m_tracker;
}

void CRTFTrackText::Draw(CDC& dc, int scale, CRect r, bool selected, int originX, int originY)
{
    if (IsHidden()) return;
    m_lastScale = scale;
    const bool printing = dc.IsPrinting();
    // The block keeps the rectangle it has on screen: a printer or a page
    // measured at another resolution must not leave its units there.
    const bool onScreen = !printing && Dpi(dc, false) == ScreenDpi(false);
    const CPoint origin = printing ? CPoint() : CPoint(originX, originY);
    r.NormalizeRect();
    if (onScreen && m_tracker.Height() == 0) SetRectFromPoint(r.left, r.top, r.Width(), 0);
    const int h = MulDiv(m_blockRect.Height(), Dpi(dc, false), ScreenDpi(false));
    if (m_offset.x != 0) {
        CPoint o = m_offset;
        if (scale != 100) o = CPoint(MulDiv(o.x, scale, 100), MulDiv(o.y, scale, 100));
        r.left = origin.x + HimetricToDevice(o.x, dc, true);
        r.top = origin.y + HimetricToDevice(o.y, dc, false);
    }
    r.bottom = r.top + h;
    r.NormalizeRect();
    if (onScreen) m_tracker = m_blockRect = r;
    RenderRichText(dc, m_text, r);
    if (onScreen) {
        if (m_tracker.Height() == 0) m_tracker = r;
        // The measured height, so that the block keeps it from now on.
        if (m_blockRect.Height() == 0) m_blockRect = r;
        dc.LPtoDP(&m_tracker);
        if (selected) DrawTrackerFrame(dc, r);
    }
}

void CRTFTrackText::DrawOnPage(CDC& dc)
{
    if (IsHidden()) return;
    CRect r = m_tracker;
    r.NormalizeRect();
    const bool printing = dc.IsPrinting();
    const int x = ClampedSum(m_position.x, m_origin.x), y = ClampedSum(m_position.y, m_origin.y);
    if (printing) {
        auto fx = [&](int v) { return MulDiv(v - m_origin.x, Dpi(dc, true), ScreenDpi(true)); };
        auto fy = [&](int v) { return MulDiv(v - m_origin.y, Dpi(dc, false), ScreenDpi(false)); };
        r = CRect(fx(m_blockRect.left), fy(m_blockRect.top), fx(m_blockRect.right), fy(m_blockRect.bottom));
    } else {
        r.OffsetRect(x - r.left, y - r.top);
    }
    RenderRichText(dc, m_text, r);
    m_measured = CSize(r.Width(), r.Height());
    if (!printing) {
        int w = m_measured.cx;
        if (m_alignment & 2) w = -w;
        m_tracker = CRect(x, y, ClampedSum(x, w), ClampedSum(y, m_measured.cy));
        m_blockRect = m_tracker;
        dc.LPtoDP(&m_tracker);
        DrawTrackerFrame(dc, r);
    }
}

void CRTFTrackText::CentreInFrame(CDC& dc, const CRect& frame)
{
    if (!dc.IsPrinting()) {
        GraphicUtil g(&dc, 100);
        g.DrawPenLines(PS_SOLID, 0x0000C8, 0, frame);
    }
    const int left = frame.left + frame.Width() / 2 - m_tracker.Width() / 2;
    m_tracker.OffsetRect(left - m_tracker.left, 0);
    m_blockRect = m_tracker;
    m_position.x = left;
}

// ---- picture blocks ---------------------------------------------------------

bool DIBornament::LoadPicture(const CString& path)
{
    m_fileName = path;
    if (m_bitmap && m_bitmapPath == path) return true;
    auto bmp = std::make_shared<PLWinBmpEx>();
    try {
        PLAnyPicDecoder decoder;
        decoder.MakeBmpFromFile(path.ToUtf8().c_str(), bmp.get());
    } catch (const PLTextException&) {
        m_bitmap.reset();
        return false;
    }
    m_bitmap = std::move(bmp);
    m_bitmapPath = path;
    m_pictureWidth = m_bitmap->GetWidth();
    m_pictureHeight = m_bitmap->GetHeight();
    m_loaded = 1;
    return true;
}

bool DIBornament::ChoosePicture()
{
    const CString path = GraphicUtil::BrowseImageFile();
    if (path.IsEmpty()) return false;
    m_loaded = LoadPicture(path) ? 1 : 0;
    return true;
}

bool DIBornament::LoadStoredPicture()
{
    const CString path = ResolvePicturePath(m_fileName);
    if (path.IsEmpty()) return false;
    // Decoding for a drawing changes neither the name nor the stored flag.
    const CString stored = m_fileName;
    const int loaded = m_loaded;
    const bool ok = LoadPicture(path);
    m_fileName = stored;
    m_loaded = loaded;
    return ok;
}

bool DIBornament::Draw(CDC& dc)
{
    if (m_fileName.IsEmpty()) return false;
    if (!m_bitmap && !LoadStoredPicture()) return false;
    const int dx = MulDiv(m_position.x, m_lastScale, 100), dy = MulDiv(m_position.y, m_lastScale, 100);
    const int x = std::max(0, MulDiv(m_origin.x + dx, Dpi(dc, true), ScreenDpi(true)));
    const int y = std::max(0, MulDiv(m_origin.y + dy, Dpi(dc, false), ScreenDpi(false)));
    DrawAt(dc, x, y);
    if (!dc.IsPrinting()) {
        m_tracker = m_pictureRect;
        dc.LPtoDP(&m_tracker);
    }
    return true;
}

bool DIBornament::DrawScaled(CDC& dc, int pageX, int pageY)
{
    if (m_fileName.IsEmpty()) return false;
    const CPoint o(HimetricToDevice(m_offset.x, dc, true), HimetricToDevice(m_offset.y, dc, false));
    if (dc.IsPrinting()) {
        DrawAt(dc, pageX + o.x, pageY + o.y);
        return true;
    }
    // Drawn where its offset puts it; the position it stores stays.
    const CPoint stored = m_position;
    m_position = o;
    m_origin = CPoint(pageX, pageY);
    Draw(dc);
    m_position = stored;
    return true;
}

bool DIBornament::DrawAt(CDC& dc, int x, int y)
{
    if (m_fileName.IsEmpty()) {
        if (!m_text.IsEmpty()) DrawBlockText(m_font, dc, m_text, 0, m_flags, x, y, static_cast<float>(m_lastScale));
        return true;
    }
    if (!LoadStoredPicture()) return false;
    int w = MulDiv(MulDiv(m_pictureWidth, m_pictureScale, 100), m_lastScale, 100);
    int h = MulDiv(MulDiv(m_pictureHeight, m_pictureScale, 100), m_lastScale, 100);
    if (dc.IsPrinting()) {
        // 800 screen pixels span the printable width.
        w = MulDiv(w, dc.GetDeviceCaps(HORZRES), 800);
        h = MulDiv(h, dc.GetDeviceCaps(HORZRES), 800);
    }
    m_pictureRect = CRect(x, y, x + w, y + h);
    try {
        m_bitmap->DrawExtended(&dc, m_pictureRect, CRect(0, 0, m_pictureWidth, m_pictureHeight));
    } catch (const PLTextException&) {
        ReportDrawingFailure(CString("Error printing image!! ") + m_fileName);
    }
    if (!m_text.IsEmpty()) DrawCaption(dc, m_pictureRect);
    return true;
}

void DIBornament::DrawCaption(CDC& dc, const CRect& p)
{
    if (m_captionPosition < 0 || m_captionPosition > 2) return;
    const int y = m_captionPosition == 1 ? p.bottom : p.top;
    CRect t = DrawBlockText(m_font, dc, m_text, 0, kBlockMeasureOnly, p.left, y, static_cast<float>(m_lastScale));
    if (m_captionPosition != 1) t.OffsetRect(0, y - t.bottom);
    if (m_captionPosition == 2)
        DrawBlockText(m_font, dc, m_text, TA_CENTER, 1, p.left + (p.right - p.left) / 2, t.top,
                      static_cast<float>(m_lastScale));
    else
        DrawBlockText(m_font, dc, m_text, 0, 1, t.left, t.top, static_cast<float>(m_lastScale));
}
