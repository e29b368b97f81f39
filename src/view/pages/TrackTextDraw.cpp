// Drawing of the text, rich-text and picture blocks placed on pages.
#include "view/pages/TrackTextDraw.h"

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

// Pixels per logical inch of this context, across when x is true and down otherwise. Divided by
// ScreenDpi it gives the factor from screen units to the context's units.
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
    // With no renderer or no text r is left as it came, so a caller may get a height of 0 back and
    // has to cope with it.
    IRichTextRenderer* renderer = GetRichTextRenderer();
    if (!renderer || rtf.IsEmpty()) return;
    if (r.Height() <= 0) r.bottom = r.top + renderer->MeasureHeight(dc, rtf, r.Width());
    renderer->Draw(dc, rtf, r, 100);
}

void DrawTrackerFrame(CDC& dc, const CRect& r)
{
    // GDI draws a dotted pen only at width 1.
    CPen pen(PS_DOT, 1, RGB(0, 0, 0));
    CPen old = dc.SelectObject(pen);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(r);
    // The pen must be out of the context before the local object is destroyed.
    dc.SelectObject(old);
}

} // namespace

// ---- plain text blocks ------------------------------------------------------

CRect MeasureTrackText(const CTrackText& block, CDC& dc, int scale)
{
    // Measured with a copy of the font, because the block is const here. A scale of zero or less
    // counts as 100.
    dfLogFont font = block.m_font;
    return DrawBlockText(font, dc, block.m_text, TA_LEFT | TA_TOP, kBlockMeasureOnly, 0, 0,
                         static_cast<float>(scale > 0 ? scale : 100));
}

// Only the position changes; nothing is drawn. With x1 = 100, x2 = 500 and a block 100 wide, mode
// 0 gives x = 100, mode 1 gives 400 and mode 2 gives 100 + 200 - 50 = 250. Any other mode leaves x
// alone, though a non-zero y has been taken by then.
CRect AlignTrackText(CTrackText& block, int mode, int x1, int y1, int x2, int y2, int y, CDC& dc, int scale)
{
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (y != 0) block.m_position.y = y;
    const auto* picture = dynamic_cast<DIBornament*>(&block);
    // A picture's width comes from the rectangle DrawPictureAt last stored, so it has to be drawn
    // before right or centre alignment can use its real width.
    CRect measured = picture ? picture->m_pictureRect : MeasureTrackText(block, dc, scale);
    const int w = measured.Width();
    switch (mode) {
    case 0: block.m_position.x = x1; break;
    case 1: block.m_position.x = x2 - w; break;
    case 2: block.m_position.x = x1 + (x2 - x1) / 2 - w / 2; break;
    default: return measured;
    }
    // Text was measured from (0, 0) and moves to its new position; a picture's rectangle is
    // returned as it was last drawn.
    if (!picture) measured.OffsetRect(block.m_position.x, block.m_position.y);
    return measured;
}

// Uses m_position, m_origin and m_scale as the block holds them, so these must be set first, as
// DrawTrackText does. The alignment is also written back into the block.
CRect UpdateTrackTextRect(CTrackText& block, CDC& dc)
{
    if (block.IsHidden()) return CRect();
    const bool printing = dc.IsPrinting();
    const int a = MulDiv(block.m_position.x, block.m_scale, 100), b = MulDiv(block.m_position.y, block.m_scale, 100);
    int x, y;
    if (printing) {
        // In print the position is converted by resolution, not by m_scale: 96 units at 96 dpi
        // become 600 on a 600 dpi printer, and the origin is added unconverted.
        x = MulDiv(block.m_position.x, Dpi(dc, true), ScreenDpi(true)) + block.m_origin.x;
        y = MulDiv(block.m_position.y, Dpi(dc, false), ScreenDpi(false)) + block.m_origin.y;
    } else {
        x = a + block.m_origin.x;
        y = b + block.m_origin.y;
    }
    block.m_alignment = static_cast<int>(BlockAlignment(block));
    const CRect r = DrawBlockText(block.m_font, dc, block.m_text, block.m_alignment, block.m_flags, x, y,
                                  static_cast<float>(block.m_scale));
    if (printing) return CRect();
    // Where the text stands: around x for centred lines.
    CRect tracker(r.left, y, r.left + r.Width(), y + r.Height());
    // Callers compare this with mouse positions, so it leaves in device units.
    dc.LPtoDP(&tracker);
    return tracker;
}

void RecomputeTrackTextOffset(CTrackText& block, CDC& dc, int pageX, int pageY)
{
    if (block.m_flags & CTrackText::kOffsetPending) {
        block.m_offset =
            CPoint(HimetricToDevice(block.m_offset.x, dc, true), HimetricToDevice(block.m_offset.y, dc, false));
        block.m_flags &= 0xFFF;
    }
    if (block.IsHidden()) return;
    // This really draws the block; it is not just a measurement.
    UpdateTrackTextRect(block, dc);
    const int scale = block.m_scale > 0 ? block.m_scale : 100;
    const int dx = MulDiv(pageX - block.m_origin.x, 100, scale), dy = MulDiv(pageY - block.m_origin.y, 100, scale);
    // Takes the page corner, brought back to 100 percent, from the position and stores the rest in
    // tenths of a millimetre. With page minus origin 50, scale 200 and position 121, dx is 25, and
    // the remaining 96 units at 96 dpi are stored as 254.
    block.m_offset = CPoint(MulDiv(block.m_position.x - dx, 254, Dpi(dc, true)),
                            MulDiv(block.m_position.y - dy, 254, Dpi(dc, false)));
}

// The offset is the lasting value and m_position is worked out from it at each call, so a change
// made to m_position alone is lost here. The scale is kept in the block for UpdateTrackTextRect.
CRect DrawTrackText(CTrackText& block, CDC& dc, int scale, int pageX, int pageY, const CRect& tracker)
{
    if (scale <= 0) scale = 100;
    block.m_scale = scale;
    if (block.m_flags & CTrackText::kOffsetPending) {
        block.m_flags &= ~DWORD(CTrackText::kOffsetPending);
        // The frame of centred lines stands half its width left of their place.
        const CPoint p =
            tracker.TopLeft() + CSize((block.m_flags & CTrackText::kCentered) ? tracker.Width() / 2 : 0, 0);
        // Undoes the zoom, then converts to tenths of a millimetre. A point 192 pixels from the
        // page corner at scale 200 and 96 dpi becomes 96, then 254. A pending block needs its real
        // tracker: the empty default would place it at (0, 0).
        block.m_offset = CPoint(MulDiv(MulDiv(p.x - pageX, 100, scale), 254, Dpi(dc, true)),
                                MulDiv(MulDiv(p.y - pageY, 100, scale), 254, Dpi(dc, false)));
    }
    const int ox = MulDiv(block.m_offset.x, Dpi(dc, true), 254), oy = MulDiv(block.m_offset.y, Dpi(dc, false), 254);
    if (dc.IsPrinting()) {
        block.m_position = CPoint(ox + pageX, oy + pageY);
        // Printing is at 100 percent whatever the scale, and a block with no flag set prints
        // nothing.
        if (!block.m_text.IsEmpty() && block.m_flags)
            DrawBlockText(block.m_font, dc, block.m_text, BlockAlignment(block), block.m_flags, block.m_position.x,
                          block.m_position.y, 100.0f);
        return CRect();
    }
    // The page corner is divided by the scale because UpdateTrackTextRect multiplies the whole
    // position by it again before adding the origin.
    block.m_position =
        CPoint(ox + MulDiv(pageX - block.m_origin.x, 100, scale), oy + MulDiv(pageY - block.m_origin.y, 100, scale));
    return UpdateTrackTextRect(block, dc);
}

// Unlike DrawTrackText it leaves the block's position, offset and scale as they are, and the
// rectangle is not converted to device units.
CRect DrawTrackTextAtOffset(CTrackText& block, CDC& dc, int zoom, int pageX, int pageY)
{
    if (block.IsHidden()) return CRect();
    // The offset grows with the zoom as the music does, so that the block
    // keeps its place beside it.
    PageBlock place;
    place.dpi = CSize(Dpi(dc, true), Dpi(dc, false));
    place.scale = zoom;
    const CPoint o = place.OffsetToDevice(block.m_offset);
    return DrawBlockText(block.m_font, dc, block.m_text, BlockAlignment(block), block.m_flags, pageX + o.x, pageY + o.y,
                         static_cast<float>(zoom));
}

// ---- rich-text blocks -------------------------------------------------------

CRect DrawRichTextBlock(CRTFTrackText& block, CDC& dc, int scale, CRect r, bool selected, int originX, int originY)
{
    if (block.IsHidden()) return CRect();
    const bool printing = dc.IsPrinting();
    // The block keeps the rectangle it has on screen: a printer or a page
    // measured at another resolution must not leave its units there.
    const bool onScreen = !printing && Dpi(dc, false) == ScreenDpi(false);
    const CPoint origin = printing ? CPoint() : CPoint(originX, originY);
    r.NormalizeRect();
    // A first drawing has no height yet; zero makes RenderRichText measure the text.
    if (onScreen && block.m_blockRect.Height() == 0) block.SetRectFromPoint(r.left, r.top, r.Width(), 0);
    // The stored height is in screen units: 192 at 96 dpi becomes 1200 on a 600 dpi printer.
    const int h = MulDiv(block.m_blockRect.Height(), Dpi(dc, false), ScreenDpi(false));
    // An offset with x = 0 counts as none, whatever its y, and the block stays in the available
    // rectangle. Otherwise the offset, in hundredths of a millimetre, sets the corner; the scale
    // moves the block but does not resize it.
    if (block.m_offset.x != 0) {
        CPoint o = block.m_offset;
        if (scale != 100) o = CPoint(MulDiv(o.x, scale, 100), MulDiv(o.y, scale, 100));
        r.left = origin.x + HimetricToDevice(o.x, dc, true);
        r.top = origin.y + HimetricToDevice(o.y, dc, false);
    }
    r.bottom = r.top + h;
    r.NormalizeRect();
    if (!onScreen) {
        RenderRichText(dc, block.m_text, r);
        return CRect();
    }
    CRect tracker = block.m_blockRect = r;
    RenderRichText(dc, block.m_text, r);
    if (tracker.Height() == 0) tracker = r;
    // The measured height, so that the block keeps it from now on.
    if (block.m_blockRect.Height() == 0) block.m_blockRect = r;
    dc.LPtoDP(&tracker);
    // Drawn from r, which is still in logical units; tracker has already been converted.
    if (selected) DrawTrackerFrame(dc, r);
    return tracker;
}

// On screen only the tracker's size matters, since its corner is moved to position plus origin.
CRect DrawRichTextOnPage(CRTFTrackText& block, CDC& dc, CRect tracker)
{
    if (block.IsHidden()) return CRect();
    CRect r = tracker;
    r.NormalizeRect();
    const bool printing = dc.IsPrinting();
    const int x = ClampedSum(block.m_position.x, block.m_origin.x),
              y = ClampedSum(block.m_position.y, block.m_origin.y);
    if (printing) {
        // Distances from the origin are scaled to the printer: a left edge of 196 with origin 100
        // lands at 600 for 600 dpi against 96.
        auto fx = [&](int v) { return MulDiv(v - block.m_origin.x, Dpi(dc, true), ScreenDpi(true)); };
        auto fy = [&](int v) { return MulDiv(v - block.m_origin.y, Dpi(dc, false), ScreenDpi(false)); };
        r = CRect(fx(block.m_blockRect.left), fy(block.m_blockRect.top), fx(block.m_blockRect.right),
                  fy(block.m_blockRect.bottom));
    } else {
        r.OffsetRect(x - r.left, y - r.top);
    }
    RenderRichText(dc, block.m_text, r);
    block.m_measured = CSize(r.Width(), r.Height());
    if (printing) return CRect();
    int w = block.m_measured.cx;
    // The rectangle then runs left from x, with right smaller than left; NormalizeRect at the top
    // puts such a rectangle in order when it is passed back.
    if (block.m_alignment & 2) w = -w;
    tracker = CRect(x, y, ClampedSum(x, w), ClampedSum(y, block.m_measured.cy));
    block.m_blockRect = tracker;
    dc.LPtoDP(&tracker);
    DrawTrackerFrame(dc, r);
    return tracker;
}

// Moves the rectangle only; the text is not drawn here. A tracker 100 wide in a frame from 100 to
// 500 gets left = 100 + 200 - 50 = 250, and its top and bottom stay.
void CentreRichTextInFrame(CRTFTrackText& block, CDC& dc, const CRect& frame, CRect& tracker)
{
    if (!dc.IsPrinting()) {
        GraphicUtil g(&dc, 100);
        g.DrawPenLines(PS_SOLID, 0x0000C8, 0, frame);
    }
    const int left = frame.left + frame.Width() / 2 - tracker.Width() / 2;
    tracker.OffsetRect(left - tracker.left, 0);
    block.m_blockRect = tracker;
    block.m_position.x = left;
}

// ---- picture blocks ---------------------------------------------------------

bool LoadPictureFile(DIBornament& picture, const CString& path)
{
    picture.m_fileName = path;
    // The same path is not read again while its bitmap is held, so a file changed on disk goes
    // unnoticed.
    if (picture.m_bitmap && picture.m_bitmapPath == path) return true;
    // Decoded apart, so that the size and the path change only after success. A failure drops the
    // old bitmap but has already set the name.
    auto bmp = std::make_shared<PLWinBmpEx>();
    try {
        PLAnyPicDecoder decoder;
        decoder.MakeBmpFromFile(path.ToUtf8().c_str(), bmp.get());
    } catch (const PLTextException&) {
        picture.m_bitmap.reset();
        return false;
    }
    picture.m_bitmap = std::move(bmp);
    picture.m_bitmapPath = path;
    picture.m_pictureWidth = picture.m_bitmap->GetWidth();
    picture.m_pictureHeight = picture.m_bitmap->GetHeight();
    picture.m_loaded = 1;
    return true;
}

bool ChoosePictureFile(DIBornament& picture)
{
    const CString path = GraphicUtil::BrowseImageFile();
    if (path.IsEmpty()) return false;
    // True means a file was chosen, not that it could be decoded; m_loaded tells that.
    picture.m_loaded = LoadPictureFile(picture, path) ? 1 : 0;
    return true;
}

namespace {

// Decodes the stored name's file when it can be found; the name stays as
// stored (the file may come back).
bool LoadStoredPicture(DIBornament& picture)
{
    const CString path = ResolvePicturePath(picture.m_fileName);
    if (path.IsEmpty()) return false;
    // Decoding for a drawing changes neither the name nor the stored flag.
    const CString stored = picture.m_fileName;
    const int loaded = picture.m_loaded;
    const bool ok = LoadPictureFile(picture, path);
    // LoadPictureFile has put the resolved path in the name, so the stored one is put back whether
    // or not decoding worked.
    picture.m_fileName = stored;
    picture.m_loaded = loaded;
    return ok;
}

} // namespace

bool DrawPicture(DIBornament& picture, CDC& dc, int scale)
{
    if (picture.m_fileName.IsEmpty()) return false;
    if (!picture.m_bitmap && !LoadStoredPicture(picture)) return false;
    const int dx = MulDiv(picture.m_position.x, scale, 100), dy = MulDiv(picture.m_position.y, scale, 100);
    // Held at 0 so the picture does not start left of or above the page's edge.
    const int x = std::max(0, MulDiv(picture.m_origin.x + dx, Dpi(dc, true), ScreenDpi(true)));
    const int y = std::max(0, MulDiv(picture.m_origin.y + dy, Dpi(dc, false), ScreenDpi(false)));
    DrawPictureAt(picture, dc, x, y, scale);
    return true;
}

bool DrawPictureScaled(DIBornament& picture, CDC& dc, int pageX, int pageY, int scale, CRect* drawn)
{
    if (picture.m_fileName.IsEmpty()) return false;
    // Decoded into the picture, which keeps the bitmap for the next drawing;
    // drawn from a copy placed where its offset puts it, so that the
    // picture keeps its position and places.
    if (!picture.m_bitmap) LoadStoredPicture(picture);
    DIBornament placed = picture;
    const CPoint o(HimetricToDevice(picture.m_offset.x, dc, true), HimetricToDevice(picture.m_offset.y, dc, false));
    if (dc.IsPrinting()) {
        DrawPictureAt(placed, dc, pageX + o.x, pageY + o.y, scale);
    } else {
        // DrawPicture scales this position and adds the origin, so on screen the offset grows with
        // the scale; the printing branch adds it unscaled.
        placed.m_position = o;
        placed.m_origin = CPoint(pageX, pageY);
        DrawPicture(placed, dc, scale);
    }
    if (drawn) *drawn = placed.m_pictureRect;
    return true;
}

bool DrawPictureAt(DIBornament& picture, CDC& dc, int x, int y, int scale)
{
    // Without a file the block's text is drawn alone and counts as success.
    if (picture.m_fileName.IsEmpty()) {
        if (!picture.m_text.IsEmpty())
            DrawBlockText(picture.m_font, dc, picture.m_text, 0, picture.m_flags, x, y, static_cast<float>(scale));
        return true;
    }
    if (!LoadStoredPicture(picture)) return false;
    // The picture's own percentage and then the view's: 400 pixels at 50 and 200 percent give 400
    // again. On a page 4800 units wide that prints as 2400.
    int w = MulDiv(MulDiv(picture.m_pictureWidth, picture.m_pictureScale, 100), scale, 100);
    int h = MulDiv(MulDiv(picture.m_pictureHeight, picture.m_pictureScale, 100), scale, 100);
    if (dc.IsPrinting()) {
        // 800 screen pixels span the printable width.
        w = MulDiv(w, dc.GetDeviceCaps(HORZRES), 800);
        // The width's factor is used for the height too, which keeps the proportions.
        h = MulDiv(h, dc.GetDeviceCaps(HORZRES), 800);
    }
    picture.m_pictureRect = CRect(x, y, x + w, y + h);
    try {
        picture.m_bitmap->DrawExtended(&dc, picture.m_pictureRect,
                                       CRect(0, 0, picture.m_pictureWidth, picture.m_pictureHeight));
    } catch (const PLTextException&) {
        // A failed drawing is reported and the work goes on: the caption is still drawn and the
        // result is true.
        ReportDrawingFailure(CString("Error printing image!! ") + picture.m_fileName);
    }
    if (!picture.m_text.IsEmpty()) DrawPictureCaption(picture, dc, picture.m_pictureRect, scale);
    return true;
}

// Position 0 puts the caption above at the left, 1 below at the left and 2 above in the middle;
// other values draw none.
void DrawPictureCaption(DIBornament& picture, CDC& dc, const CRect& p, int scale)
{
    if (picture.m_captionPosition < 0 || picture.m_captionPosition > 2) return;
    const int y = picture.m_captionPosition == 1 ? p.bottom : p.top;
    CRect t =
        DrawBlockText(picture.m_font, dc, picture.m_text, 0, kBlockMeasureOnly, p.left, y, static_cast<float>(scale));
    // Lifts the caption by its measured height to end at the picture's top: with the top at 100
    // and a height of 20 it starts at 80.
    if (picture.m_captionPosition != 1) t.OffsetRect(0, y - t.bottom);
    if (picture.m_captionPosition == 2)
        DrawBlockText(picture.m_font, dc, picture.m_text, TA_CENTER, 1, p.left + (p.right - p.left) / 2, t.top,
                      static_cast<float>(scale));
    else
        DrawBlockText(picture.m_font, dc, picture.m_text, 0, 1, t.left, t.top, static_cast<float>(scale));
}
