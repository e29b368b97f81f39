#pragma once
// The paper sheet of a page, the band of a text page, and the drawing of a
// text block's text in its font with its frame flags.
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"
#include "framework/gdi/GdiTypes.h"

class CDC;
class CPageDlg;
class dfLogFont;

// Lengths of the page settings (tenths of a millimetre) in device units of
// the context: D with the zoom, P without.
int PageUnitsZoomed(const CPageDlg& page, const CDC& dc, int tenthsMm);
int PageUnits(const CDC& dc, int tenthsMm);

// Draws the sheet of a score page (on screen only) and returns the area
// inside the margins, which the page settings keep as their text area.
CRect DrawPageSheet(CPageDlg& page, CDC& dc, int pageNumber);
// The sheet of a text page with fixed margins; the text area is kept.
CRect ComputePageBand(CPageDlg& page, CDC& dc);

// Frame flags of block text.
enum BlockTextFlags : unsigned {
    kBlockVisible = 1,
    kBlockBorder = 2,
    kBlockShaded = 4,
    kBlockOutline = 0x100, // kept for the numbers that ask for it; drawn as plain text
    kBlockMeasureOnly = 0x400,
};

// Draws the text (one line per line break) at (x, y) under the alignment
// with the record's font at the zoom: a border and shading by the flags,
// nothing at all with kBlockMeasureOnly. Returns the rectangle covered.
CRect DrawBlockText(dfLogFont& font, CDC& dc, const CString& text, UINT align, unsigned flags, int x, int y,
                    float zoom);
