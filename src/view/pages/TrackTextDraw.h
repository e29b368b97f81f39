#pragma once
// The drawing of the blocks placed on pages: plain text (CTrackText), rich
// text (CRTFTrackText) and pictures (DIBornament). Each records where it was
// drawn in the block, for the pages' hit-testing and dragging.
#include "model/blocks/TrackText.h"

class CDC;

// --- Plain text blocks ---------------------------------------------------------
// The text's rectangle in the block's font at the last scale, from (0, 0).
CRect MeasureTrackText(CTrackText& block, CDC& dc);
// Places the block between x1 and x2: mode 0 left, 1 right, 2 centred; a
// non-zero y becomes the position's y.
void AlignTrackText(CTrackText& block, int mode, int x1, int y1, int x2, int y2, int y, CDC& dc);
// Draws the block at its layout place and records its screen rectangle.
void UpdateTrackTextRect(CTrackText& block, CDC& dc);
// The offset from the position, relative to the page corner.
void RecomputeTrackTextOffset(CTrackText& block, CDC& dc, int pageX, int pageY);
// Places the block from its offset relative to the page corner and draws it.
void DrawTrackText(CTrackText& block, CDC& dc, int scale, int pageX, int pageY);
// Draws the text at the page corner plus the offset, both at the zoom; the
// rectangle drawn (empty for a hidden block).
CRect DrawTrackTextAtOffset(CTrackText& block, CDC& dc, int zoom, int pageX, int pageY);

// --- Rich-text blocks ----------------------------------------------------------
// Into the available rectangle, or at the offset from the origin.
void DrawRichTextBlock(CRTFTrackText& block, CDC& dc, int scale, CRect available, bool selected, int originX,
                       int originY);
// At the tracker rectangle on screen, at the block rectangle scaled to the
// printer when printing.
void DrawRichTextOnPage(CRTFTrackText& block, CDC& dc);
// Centres the block horizontally in the frame (outlined on screen).
void CentreRichTextInFrame(CRTFTrackText& block, CDC& dc, const CRect& frame);

// --- Picture blocks ------------------------------------------------------------
// Decodes the file; false when it cannot be read or decoded.
bool LoadPictureFile(DIBornament& picture, const CString& path);
// Asks for a picture file and loads it; false when none was chosen.
bool ChoosePictureFile(DIBornament& picture);
bool DrawPicture(DIBornament& picture, CDC& dc);
bool DrawPictureScaled(DIBornament& picture, CDC& dc, int pageX, int pageY);
bool DrawPictureAt(DIBornament& picture, CDC& dc, int x, int y);
void DrawPictureCaption(DIBornament& picture, CDC& dc, const CRect& rect);
