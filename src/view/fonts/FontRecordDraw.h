#pragma once
// Device fonts made from the font records that documents store, and the
// text drawing that goes with them.
#include "framework/gdi/DC.h"
#include "model/fonts/FontRecords.h"
#include "view/draw/GraphicUtil.h"

LOGFONT ToLogFont(const LOGFONTW& lf);

// The record's font for the device: zoom 100 on printers, the given zoom on
// screen; selected into the device. Returns the font selected before. The
// record remembers the zoom it was made at.
CFont CreateScaledFont(dfLogFont& record, CDC& dc, float zoom);

// The glyph font of a notation record from its logical font (height as stored).
CFont CreateNotationFont(const CNotationFont& record);
// The glyph font at a zoom: the glyph size is in tenths of a millimetre.
CFont CreateScaledNotationFont(const CNotationFont& record, CDC& dc, double zoom);

// Draws the text at the point with the record's font at the zoom and its
// colour, under the alignment, with an opaque white background when asked.
// Returns the rectangle the text covers. The device's objects are restored.
CRect DrawAlignedText(dfLogFont& record, CDC& dc, const CString& text, UINT align, bool background, int x, int y,
                      float zoom);

// A label in a filled rectangle with a raised frame; the text is centred.
void DrawTextInFrame(dfLogFont& record, CDC& dc, const CString& text, const CRect& r, COLORREF fill, float zoom);

// What the drawing context needs of a record for circled texts.
TextFontSpec TextFontSpecOf(const dfLogFont& record);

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
