#pragma once
// The paper sheet of a page, the band of a text page, and the drawing of a
// text block's text in its font with its frame flags.
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"
#include "framework/gdi/GdiTypes.h"
#include "view/fonts/FontRecordDraw.h"

class CDC;
class CPageDlg;
class CPellarkDoc;
class dfLogFont;

// Where the pages of a drawing stand, in device units: the printable page
// the view or the printer gives and the client area the screen centres it
// in; drawing a sheet puts there where the sheet, its offset in the client
// area and its text area fell. The drawing's, never the document's: each
// editing view, the title page's view and each print job keep their own.
struct PageGeometry {
    CRect pageRect;
    CSize clientSize;
    CRect sheetRect; // the sheet of the last page drawn
    CPoint sheetOffset;
    CRect textArea; // the sheet inside the margins
    // The geometry of the drawing under way (a print job's, a view's own
    // drawing), or null.
    static PageGeometry*& Current();
    // The active editing view's, or null.
    static PageGeometry*& Active();
};
// The current geometry, else the active view's, else the thread's own.
PageGeometry& SheetGeometry();

// Lengths of the page settings (tenths of a millimetre) in device units of
// the context: D with the zoom, P without.
int PageUnitsZoomed(const CPageDlg& page, const CDC& dc, int tenthsMm);
int PageUnits(const CDC& dc, int tenthsMm);

// The page width of the current section in linear mode, in tenths of a
// millimetre: its one system's columns at the page's column width, with
// room for the clef, key and metre, between the margins.
int LinearPageWidth(const CPellarkDoc& doc);

// Draws the sheet of a score page (on screen only) and returns the area
// inside the margins, which the sheet's geometry keeps as its text area.
CRect DrawPageSheet(CPageDlg& page, CDC& dc, int pageNumber);
// The sheet of a text page with fixed margins; the text area is kept.
CRect ComputePageBand(CPageDlg& page, CDC& dc);

// The page number (counted from 1) in its placement on the sheet.
void DrawPageNumber(CPageDlg& page, CDC& dc, int pageNumber);
// A text in the small font of the page settings.
void DrawSmallText(CPageDlg& page, CDC& dc, COLORREF color, UINT align, const CRect& r, const CString& text, int x,
                   int y);
