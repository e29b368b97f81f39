#pragma once
// The front matter on the page: the title page, the title-text page of the
// document settings, the running header and the table of contents.
#include "document/settings/PageSequencing.h"
#include "framework/core/Geometry.h"

#include <vector>

class CDC;
class CDocumentSettings;
class CTitlePage;
class CTrackText;

// Where a screen drawing of the title-text page put its blocks: each
// block's device rectangle (the picture's as drawn) and the scale it was
// drawn at, the origin the blocks were placed from and the title page's
// frame. The view that drew them keeps them; the blocks keep none.
struct TitleBlockPlaces {
    struct Place {
        const CTrackText* block = nullptr;
        CRect tracker;
        int scale = 100;
    };
    std::vector<Place> places;
    CPoint origin;
    CRect frame; // inside the frame's lines

    void Set(const CTrackText& block, const CRect& tracker, int scale);
    const Place* Find(const CTrackText& block) const;
    // Empty, and 100, for a block not drawn.
    CRect Tracker(const CTrackText& block) const;
    int Scale(const CTrackText& block) const;
};

// Frame, picture and title blocks into the rectangle; returns the origin
// the document's own title blocks are placed at. On screen, places (when
// given) takes where they were drawn.
CPoint DrawTitlePage(CTitlePage& title, CDC& dc, const CRect& rect, TitleBlockPlaces* places = nullptr);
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
// by the origin. On screen, places (when given) takes where they were drawn.
CRect GetTitleTextRect(CDocumentSettings& settings, CDC& dc, CRect rect, TitleBlockPlaces* places = nullptr);
// Centres the title text blocks horizontally between x1 and x2 (logical
// units of the context they were drawn on, as places has them).
void CenterTitleTexts(CDocumentSettings& settings, CDC& dc, int x1, int x2, const TitleBlockPlaces& places);
// A block drawn on screen at scale moved by moved device units, kept in
// the unit it places itself by; false when nothing moved (the picture is
// not moved).
bool MoveTitleBlock(CDocumentSettings& settings, CTrackText& block, CSize moved, CSize dpi, int scale = 100);
// The block drawn where places has it under the device point: the text
// blocks, then the title picture (withPicture) and the formatted title;
// null when none.
CTrackText* TitleBlockAt(CDocumentSettings& settings, const TitleBlockPlaces& places, CPoint device, bool withPicture);
