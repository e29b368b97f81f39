#pragma once
// The front matter on the page: the title page, the title-text page of the
// document settings, the running header and the table of contents.
#include "document/settings/PageSequencing.h"
#include "framework/core/Geometry.h"

class CDC;
class CDocumentSettings;
class CTitlePage;
class CTrackText;

// Frame, picture and title blocks into the rectangle; returns the origin
// the document's own title blocks are placed at.
CPoint DrawTitlePage(CTitlePage& title, CDC& dc, const CRect& rect);
// One front page: a preface page, a contents page or a facsimile. 1.
int PrintFrontPage(CTitlePage& title, const PageSequencing::stPageSequence& entry, CDC& dc,
                   const CStringArray& sectionList);
// The table of contents as RTF in the contents holder.
void WriteRTFContents(CTitlePage& title, const CStringArray& sectionList);
// The drawn table of contents, or the RTF one's current page.
void DrawContentsPage(CTitlePage& title, CDC& dc, const CStringArray& sectionList);

// The header text and the page number of a printed page.
void DrawPageHeader(CDocumentSettings& settings, CDC& dc, int pageIndex, const CRect& pageRect);
// The title-text page: the title page drawn into the page band and the
// document's title blocks placed at its origin; returns the band moved
// by the origin.
CRect GetTitleTextRect(CDocumentSettings& settings, CDC& dc, CRect rect);
// Centres the title text blocks horizontally between x1 and x2 (logical
// units of the context they were drawn on).
void CenterTitleTexts(CDocumentSettings& settings, CDC& dc, int x1, int x2);
// A block drawn on screen moved by moved device units at its last scale,
// kept in the unit it places itself by; false when nothing moved (the
// picture is not moved).
bool MoveTitleBlock(CDocumentSettings& settings, CTrackText& block, CSize moved, CSize dpi);
