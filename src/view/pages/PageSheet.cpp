/*
 * Places a page's sheet and text area in device units and paints the sheet, its number and small
 * text. The page functions share one geometry per thread, whose page rectangle and client size
 * must be set beforehand. DrawPageSheet and ComputePageBand write the text area there and, on
 * screen, the offset that centres the page. DrawPageNumber reads the sheet rectangle that only
 * DrawPageSheet stores, so the sheet must be drawn first.
 */
#include "view/pages/PageSheet.h"

#include "document/doc/PellarkDoc.h"
#include "document/settings/PageSettings.h"
#include "framework/core/MulDiv.h"
#include "framework/gdi/DC.h"
#include "view/draw/GraphicUtil.h"
#include "view/fonts/FontRecordDraw.h"
#include "view/pages/PageServices.h"

#include <algorithm>
#include <vector>

// Returned by reference so that callers install a geometry by assigning; the pointer is per thread
// and owns nothing.
PageGeometry*& PageGeometry::Current()
{
    thread_local PageGeometry* current = nullptr;
    return current;
}

PageGeometry*& PageGeometry::Active()
{
    thread_local PageGeometry* active = nullptr;
    return active;
}

// Current wins over Active. The fallback lives as long as its thread, so what one call stores
// there the next one finds.
PageGeometry& SheetGeometry()
{
    if (PageGeometry* g = PageGeometry::Current()) return *g;
    if (PageGeometry* g = PageGeometry::Active()) return *g;
    thread_local PageGeometry own;
    return own;
}

int PageUnits(const CDC& dc, int tenthsMm)
{
    // 254 tenths of a millimetre make an inch: 100 at 96 dpi is about 38 pixels. The horizontal
    // resolution serves heights too.
    return MulDiv(tenthsMm, dc.GetDeviceCaps(LOGPIXELSX), 254);
}

int PageUnitsZoomed(const CPageDlg& page, const CDC& dc, int tenthsMm)
{
    return MulDiv(PageUnits(dc, tenthsMm), page.m_zoom, 100);
}

int LinearPageWidth(const CPellarkDoc& doc)
{
    const CPageDlg& page = doc.m_settings.m_pageSettings;
    // The longest voice of any part counts: 40 columns of width 50 with margins of 200 each give
    // 400 + 48 * 50 = 2800 tenths of a millimetre. Without a current system the count stays 0.
    long long columns = 0;
    if (const CStaveArray* system = doc.GetCurrentSystem())
        for (const CInstrument* part : *system)
            if (part)
                columns = std::max<long long>(columns, std::max(part->m_voice1.GetSize(), part->m_voice2.GetSize()));
    // Eight columns' room before the first chord for the label, clef, key and metre.
    const long long width =
        page.m_leftMargin + page.m_rightMargin + (columns + 8) * std::clamp(page.m_columnWidth, 15, 9999);
    // Bounded so that device units stay far from overflow at any zoom.
    return static_cast<int>(std::clamp<long long>(width, 2100, 2000000));
}

namespace {

void Draw3dRect(CDC& dc, const CRect& r, COLORREF topLeft, COLORREF bottomRight)
{
    // The top and left edges stop one pixel short, leaving the shared corners to the bottom right
    // colour.
    dc.FillSolidRect(CRect(r.left, r.top, r.right - 1, r.top + 1), topLeft);
    dc.FillSolidRect(CRect(r.left, r.top, r.left + 1, r.bottom - 1), topLeft);
    dc.FillSolidRect(CRect(r.right - 1, r.top, r.right, r.bottom), bottomRight);
    dc.FillSolidRect(CRect(r.left, r.bottom - 1, r.right, r.bottom), bottomRight);
}

// The sheet's offset in the view's client area.
int SheetOffsetX(const PageGeometry& g)
{
    // Takes the page to start at 0: a client 1000 wide and a page of 800 give 100. A wider page
    // stays at 0, so its left edge is never pushed out of view.
    return std::max(0, (g.clientSize.cx - g.pageRect.right) / 2);
}

} // namespace

CRect DrawPageSheet(CPageDlg& page, CDC& dc, int pageNumber)
{
    const int L = PageUnitsZoomed(page, dc, page.m_leftMargin), T = PageUnitsZoomed(page, dc, page.m_topMargin);
    const int R = PageUnitsZoomed(page, dc, page.m_rightMargin), B = PageUnitsZoomed(page, dc, page.m_bottomMargin);
    const bool printing = dc.IsPrinting();
    // A stored page of absurd width is not drawn; a linear page is as wide
    // as its music and bounded where it is made.
    const CPellarkDoc* doc = GetActiveDocument();
    // Compared by address: a copy of the document's page settings does not count as linear.
    const bool linear = doc && doc->m_settings.m_linearMode && &doc->m_settings.m_pageSettings == &page;
    PageGeometry& g = SheetGeometry();
    // Replaced in the shared geometry itself, so later readers see the substitute too.
    if (!printing && !linear && g.pageRect.Width() > 100000) g.pageRect = CRect(0, 0, 2100, 2800);
    const CRect& p = g.pageRect;
    CRect text;
    // Odd pages swap the side margins: with left 200 and right 100, page 1 has 100 at its left and
    // page 2 has 200.
    if (page.m_alternateMargins && pageNumber % 2 == 1) {
        text.left = p.left + R;
        text.right = p.right - L;
    } else {
        text.left = p.left + L;
        text.right = p.right - R;
    }
    text.top = p.top + T;
    text.bottom = p.bottom - B;
    g.textArea = text;
    g.sheetRect = p;
    if (printing) {
        // Drawn in 10 mm on each side, so that a page number set just outside this rectangle still
        // has room on the paper.
        g.sheetRect.DeflateRect(PageUnits(dc, 100), PageUnits(dc, 100));
        return text;
    }
    // A third of the spare height goes above the sheet: client 900 and page 600 give 100. With
    // none to spare it is 25.
    const int dy = g.clientSize.cy - p.bottom;
    g.sheetOffset = CPoint(SheetOffsetX(g), dy > 0 ? dy / 3 : 25);
    text.OffsetRect(g.sheetOffset.x, g.sheetOffset.y);
    g.textArea = text;
    CRect sheet = p;
    sheet.OffsetRect(g.sheetOffset.x, g.sheetOffset.y);
    CRect desk = sheet;
    desk.InflateRect(PageUnits(dc, 50), PageUnits(dc, 50));
    // The fill covers the sheet as well as its 5 mm border, so both edges must be drawn after it.
    FillPageBackground(dc, desk);
    Draw3dRect(dc, desk, RGB(200, 180, 80), RGB(100, 70, 50));
    Draw3dRect(dc, sheet, RGB(250, 230, 230), RGB(240, 220, 220));
    g.sheetRect = sheet;
    if (page.m_systemTrackers) {
        GraphicUtil gu(&dc, page.m_zoom);
        gu.DrawPenLines(2, RGB(150, 200, 150), 12, text);
    }
    return text;
}

CRect ComputePageBand(CPageDlg& page, CDC& dc)
{
    PageGeometry& g = SheetGeometry();
    CRect band = g.pageRect;
    CRect text(PageUnits(dc, 200), PageUnits(dc, 250), band.right - PageUnits(dc, 200),
               band.bottom - PageUnits(dc, 250));
    // Stored unshifted for printing; the screen path moves it below.
    g.textArea = text;
    if (dc.IsPrinting()) return band;
    g.sheetOffset = CPoint(SheetOffsetX(g), 12);
    g.textArea.OffsetRect(g.sheetOffset.x, g.sheetOffset.y);
    band.OffsetRect(g.sheetOffset.x, g.sheetOffset.y);
    FillPageBackground(dc, band);
    GraphicUtil gu(&dc, page.m_zoom);
    gu.DrawPenLine(0xF0F0F0, band);
    return band;
}

void DrawPageNumber(CPageDlg& page, CDC& dc, int pageNumber)
{
    // Tests the page's place in the run, not the printed number: with an offset of 4, page 1 would
    // show 5 yet is still skipped.
    if (page.m_doNotPrintPageNumbers || (pageNumber == 1 && page.m_skipFirstPageNumber)) return;
    const int n = pageNumber + page.m_documentPageOffset;
    CString label;
    // The first percent sign marks the number's place: "a%b" on page 3 gives "a 3 b". Without one
    // the number follows the text.
    const int percent = page.m_pageNumberText.Find(u'%');
    if (percent >= 0)
        label.Format("%s %d %s", page.m_pageNumberText.Left(percent).ToUtf8().c_str(), n,
                     page.m_pageNumberText.Mid(percent + 1).ToUtf8().c_str());
    else
        label.Format("%s %d", page.m_pageNumberText.ToUtf8().c_str(), n);
    // The number is drawn, never kept: the stored block stays as it was read.
    const int flags = page.m_pageNumberBlock.m_flags | 0x10;
    const CRect& s = SheetGeometry().sheetRect;
    const bool odd = pageNumber % 2 == 1;
    // Kept for a placement outside 0 to 7: 10 mm in from the right, hanging below the top edge.
    int x = s.right - PageUnits(dc, 100), y = s.top;
    UINT align = TA_RIGHT | TA_TOP;
    const int centre = s.left + (s.right - s.left) / 2;
    // Bottom alignment at the top edge and top alignment at the bottom edge keep the number
    // outside the rectangle. Placements 0 and 1 alternate sides by page number, before the offset
    // is added.
    switch (page.m_pageNumberPlacement) {
    case 0: x = odd ? s.right : s.left, y = s.top, align = (odd ? TA_RIGHT : TA_LEFT) | TA_BOTTOM; break;
    case 1: x = odd ? s.right : s.left, y = s.bottom, align = (odd ? TA_RIGHT : TA_LEFT) | TA_TOP; break;
    case 2: x = centre, y = s.bottom, align = TA_CENTER | TA_TOP; break;
    case 3: x = centre, y = s.top, align = TA_CENTER | TA_BOTTOM; break;
    case 4: x = s.left, y = s.top, align = TA_LEFT | TA_BOTTOM; break;
    case 5: x = s.right, y = s.top, align = TA_RIGHT | TA_BOTTOM; break;
    case 6: x = s.left, y = s.bottom, align = TA_LEFT | TA_TOP; break;
    case 7: x = s.right, y = s.bottom, align = TA_RIGHT | TA_TOP; break;
    default: break;
    }
    if (label.IsEmpty()) return;
    DrawBlockText(page.m_pageNumberBlock.m_font, dc, label, align, flags, x, y, static_cast<float>(page.m_zoom));
}

void DrawSmallText(CPageDlg& page, CDC& dc, COLORREF color, UINT align, const CRect&, const CString& text, int x, int y)
{
    dfLogFont& font = page.m_fonts[CPageDlg::kSmallFont];
    // Written into the page's own font, so the colour remains after the call.
    font.m_color = color;
    // TA_CENTER includes the bit of TA_RIGHT, so the whole mask is compared; otherwise
    // right-aligned text would pass as centred.
    DrawBlockText(font, dc, text, align, (align & TA_CENTER) == TA_CENTER ? 17u : 1u, x, y,
                  static_cast<float>(ActiveZoom()));
}
