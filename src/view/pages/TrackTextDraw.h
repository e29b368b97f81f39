#pragma once
// The drawing of the blocks placed on pages: plain text (CTrackText), rich
// text (CRTFTrackText) and pictures (DIBornament). Each returns where it was
// drawn, for the pages' hit-testing and dragging: the view that drew it
// keeps that, the block keeps none.
#include "model/blocks/TrackText.h"

class CDC;

// --- Plain text blocks ---------------------------------------------------------
// The text's rectangle in the block's font at the scale, from (0, 0).
CRect MeasureTrackText(const CTrackText& block, CDC& dc, int scale = 100);
// Places the block between x1 and x2: mode 0 left, 1 right, 2 centred; a
// non-zero y becomes the position's y. The text's rectangle where it now
// stands, measured at the scale.
CRect AlignTrackText(CTrackText& block, int mode, int x1, int y1, int x2, int y2, int y, CDC& dc, int scale = 100);
// Draws the block at its layout place; its device rectangle on screen,
// empty when printing or hidden.
CRect UpdateTrackTextRect(CTrackText& block, CDC& dc);
// The offset from the position, relative to the page corner.
void RecomputeTrackTextOffset(CTrackText& block, CDC& dc, int pageX, int pageY);
// Places the block from its offset relative to the page corner and draws
// it; its device rectangle on screen. A block whose offset is pending
// takes it from where it was drawn last (tracker).
CRect DrawTrackText(CTrackText& block, CDC& dc, int scale, int pageX, int pageY, const CRect& tracker = CRect());
// Draws the text at the page corner plus the offset, both at the zoom; the
// rectangle drawn (empty for a hidden block).
CRect DrawTrackTextAtOffset(CTrackText& block, CDC& dc, int zoom, int pageX, int pageY);

// --- Rich-text blocks ----------------------------------------------------------
// Into the available rectangle, or at the offset from the origin; its
// device rectangle on a screen, empty elsewhere.
CRect DrawRichTextBlock(CRTFTrackText& block, CDC& dc, int scale, CRect available, bool selected, int originX,
                        int originY);
// At the rectangle given (where it was drawn, or its block rectangle) on
// screen, at the block rectangle scaled to the printer when printing; its
// device rectangle on screen, empty when printing.
CRect DrawRichTextOnPage(CRTFTrackText& block, CDC& dc, CRect tracker);
// Centres the block and its tracker horizontally in the frame (outlined on
// screen).
void CentreRichTextInFrame(CRTFTrackText& block, CDC& dc, const CRect& frame, CRect& tracker);

// --- Picture blocks ------------------------------------------------------------
// Decodes the file; false when it cannot be read or decoded.
bool LoadPictureFile(DIBornament& picture, const CString& path);
// Asks for a picture file and loads it; false when none was chosen.
bool ChoosePictureFile(DIBornament& picture);
// At its position from its origin, at the scale.
bool DrawPicture(DIBornament& picture, CDC& dc, int scale = 100);
// At its offset from the page corner, at the scale; drawn, when given,
// becomes where. The picture keeps its places; it decodes its file once.
bool DrawPictureScaled(DIBornament& picture, CDC& dc, int pageX, int pageY, int scale, CRect* drawn = nullptr);
bool DrawPictureAt(DIBornament& picture, CDC& dc, int x, int y, int scale = 100);
void DrawPictureCaption(DIBornament& picture, CDC& dc, const CRect& rect, int scale = 100);
