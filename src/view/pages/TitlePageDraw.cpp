// The front matter on the page: the title page, the title-text page of the
// document settings, the running header and the table of contents.
#include "view/pages/TitlePageDraw.h"

#include "document/settings/DocumentSettings.h"

#include "framework/core/MulDiv.h"
#include "framework/core/Version.h"
#include "framework/gdi/DC.h"
#include "view/draw/GraphicUtil.h"
#include "view/fonts/FontRecordDraw.h"
#include "view/pages/FacsimileDraw.h"
#include "view/pages/PageServices.h"
#include "view/pages/PageSheet.h"
#include "view/pages/RtfText.h"
#include "view/pages/TrackTextDraw.h"

#include <algorithm>
#include <climits>
#include <ctime>

namespace {

// A section whose entry starts with this mark is left out of both forms of the contents. It still
// counts in the section numbering, so callers keep the index in the full list for the page lookup.
bool Excluded(const CString& entry)
{
    return entry.Left(3) == CString("[x]");
}

CString DateStamp()
{
    return CDocumentSettings::FormatXmlDate(std::time(nullptr));
}

// Where one of the document's own blocks stands, in screen units at scale
// 100: its position, or for one never placed on screen the place its
// offset gives.
CPoint ShownPosition(const CTrackText& b)
{
    // The offset counts only while the position is exactly (0, 0); a hidden block keeps its stored
    // position. Offsets are tenths of a millimetre, so 254 is one inch: 96 units on a screen of 96
    // dots per inch.
    if (b.IsHidden() || b.m_position != CPoint() || b.m_offset == CPoint()) return b.m_position;
    const CSize screen = ScreenResolution();
    return CPoint(MulDiv(b.m_offset.x, screen.cx, 254), MulDiv(b.m_offset.y, screen.cy, 254));
}

} // namespace

// Blocks are told apart by address, so callers must pass the document's own block and not the copy
// they draw from. A block drawn again replaces its entry, which keeps one entry per block.
void TitleBlockPlaces::Set(const CTrackText& block, const CRect& tracker, int scale)
{
    for (Place& p : places)
        if (p.block == &block) {
            p.tracker = tracker;
            p.scale = scale;
            return;
        }
    places.push_back({&block, tracker, scale});
}

// The result points into the list itself, so don't hold it across a Set that may add an entry.
const TitleBlockPlaces::Place* TitleBlockPlaces::Find(const CTrackText& block) const
{
    for (const Place& p : places)
        if (p.block == &block) return &p;
    return nullptr;
}

// An unrecorded block gives the empty rectangle. CenterTitleTexts tests for it, and in
// TitleBlockAt it contains no point and so is never hit.
CRect TitleBlockPlaces::Tracker(const CTrackText& block) const
{
    const Place* p = Find(block);
    return p ? p->tracker : CRect();
}

// The result is above 0 in every case, since callers use it to scale and unscale lengths.
int TitleBlockPlaces::Scale(const CTrackText& block) const
{
    const Place* p = Find(block);
    return p && p->scale > 0 ? p->scale : 100;
}

// ---- the title page -----------------------------------------------------------

CPoint DrawTitlePage(CTitlePage& title, CDC& dc, const CRect& rect, TitleBlockPlaces* places)
{
    dc.SetBkMode(TRANSPARENT);
    // Every block is drawn from a copy placed as the drawing places it: the
    // document keeps the places it stores, the view where they were drawn.
    TitleBlockPlaces* screen = dc.IsPrinting() ? nullptr : places;
    CRect frame = rect;
    // The page's left edge is where this drawing puts it; the stored origin
    // keeps its own.
    const CPoint origin(rect.left, title.m_origin.y);
    // 150 tenths of a millimetre: 57 pixels at 96 dots per inch.
    const int inset = MulDiv(150, dc.GetDeviceCaps(LOGPIXELSX), 254);
    frame.DeflateRect(inset, inset);
    const int zoom = ActiveZoom();
    // Kind 1 draws one line, 2 two and 3 three, each inside the one before. With an inset of 57
    // the second stands 57 / 6 = 9 further in and the third another 9 / 2 = 4. The frame rectangle
    // shrinks along, so what is kept below is the innermost line, or the plain inset when nothing
    // is drawn.
    if (title.m_frameKind != 0) {
        GraphicUtil g(&dc, zoom);
        g.DrawFrameRect(5, frame);
        if (title.m_frameKind >= 2) {
            frame.DeflateRect(inset / 6, inset / 6);
            g.DrawFrameRect(3, frame);
        }
        if (title.m_frameKind == 3) {
            frame.DeflateRect(inset / 6 / 2, inset / 6 / 2);
            g.DrawFrameRect(2, frame);
        }
    }
    // Origin and frame are kept when printing too, unlike the trackers, which go through screen
    // and are recorded for the screen only.
    if (places) {
        places->origin = origin;
        places->frame = frame;
    }
    CRect picture;
    // The picture's place is recorded only when it was really drawn.
    if (DrawPictureScaled(title.m_picture, dc, origin.x, origin.y, zoom, &picture) && screen)
        screen->Set(title.m_picture, picture, zoom);
    for (CTrackText* b : {&title.m_mainTitle, &title.m_publisher, &title.m_author}) {
        if (b->IsHidden()) continue;
        // The copy takes the drawing's origin, while the tracker is looked up and stored under the
        // original's address; a lookup by the copy would find nothing.
        CTrackText drawn = *b;
        drawn.m_origin = origin;
        const CRect tracker =
            DrawTrackText(drawn, dc, zoom, origin.x, origin.y, places ? places->Tracker(*b) : CRect());
        if (screen) screen->Set(*b, tracker, zoom);
    }
    if (!title.m_formattedTitle.IsHidden()) {
        // Its block keeps its size and place from the page's origin; one
        // never placed stands at the default place.
        CRTFTrackText drawn = title.m_formattedTitle;
        // In print the block keeps its stored origin.
        if (!dc.IsPrinting()) drawn.m_origin = origin;
        if (drawn.m_blockRect.Width() == 0) drawn.SetRectFromPoint(200, 200, 400, 200);
        const CRect tracker = DrawRichTextOnPage(drawn, dc, drawn.m_blockRect);
        // Recorded at scale 100 whatever the zoom, because this block's place is kept unscaled.
        if (screen) screen->Set(title.m_formattedTitle, tracker, 100);
    }
    return origin;
}

int PrintFrontPage(CTitlePage& title, const PageSequencing::stPageSequence& entry, CDC& dc,
                   const CStringArray& sectionList)
{
    // The title page and the document's preface are handled by PrintFrontMatterPage before it
    // comes here. An entry's b counts from 0, so rich text pages add 1; the facsimile drawing
    // takes it as it is. Kinds without a case draw nothing, and the result is 1 for them as well.
    switch (entry.kind) {
    case PageSequencing::kPreface:
        title.m_preface.m_currentPage = entry.b + 1;
        PrintRtfPage(title.m_preface, dc);
        break;
    case PageSequencing::kContents:
        // The contents text is printed as stored. Writing it again is left to WriteRTFContents,
        // which DrawContentsPage calls for itself.
        if (title.m_contentsFlags == CTitlePage::kContentsRtf) {
            title.m_contentsRtf.m_currentPage = entry.b + 1;
            PrintRtfPage(title.m_contentsRtf, dc);
        } else {
            DrawContentsPage(title, dc, sectionList);
        }
        break;
    case PageSequencing::kFacsimile: DrawFacsimileImage(title.m_facsimiles, entry.b, dc); break;
    default: break;
    }
    return 1;
}

// ---- the table of contents ------------------------------------------------------

namespace {

// One table cell (and the row's end when endRow); page -1 has no page column.
CString FormatContentsRow(int index, const CStringArray& entries, bool endRow, int page)
{
    // An index past the end gives an empty cell, which fills the right half of the last row when
    // two columns hold an odd number of entries.
    const CString text = index < entries.GetSize() ? entries.GetAt(index) : CString();
    CString pageText;
    if (!text.IsEmpty() && page != -1) {
        // Page 0 means the number is not known and shows dots. The leading \cell closes the text
        // cell, so the number falls in a cell of its own.
        if (page == 0)
            pageText = "\\cell\\pard\\intbl ... ";
        else
            pageText.Format("\\cell\\pard\\intbl p. %d", page);
    }
    CString cell;
    // Escaping comes first so that a brace or backslash in a section's name can't break the table.
    // Its output is plain ASCII, so the step through UTF-8 changes nothing.
    cell.Format("\\pard\\intbl \\i %s\\i0 %s \\cell", EscapeRtf(text).ToUtf8().c_str(), pageText.ToUtf8().c_str());
    if (endRow) cell += "\\row\n";
    return cell;
}

} // namespace

// Builds the contents as one RTF table in m_contentsRtf, replacing what was there. The text is
// emptied before the section count is checked, so a document without sections leaves it empty and
// PrintRtfPage then prints nothing. Column widths come from the current printer page, so the text
// must be written again when that page changes.
void WriteRTFContents(CTitlePage& title, const CStringArray& sectionList)
{
    CString& text = title.m_contentsRtf.m_rtf;
    text.Empty();
    const int n = sectionList.GetSize();
    if (n == 0) return;
    const PrinterPage printer = GetPrinterPage();
    // Table width in twips, 1440 to the inch: a page 2550 dots wide at 300 dots per inch is 12240
    // twips, which leaves 9240.
    const int W = MulDiv(printer.physicalWidth, 1440, printer.dpiX) - 3000;
    text = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 @Arial Unicode MS;}{\\f1\\fswiss"
           "\\fprq2\\fcharset0 MS Sans Serif;}";
    text.AppendFormat("{\\f2\\fswiss\\fprq2\\fcharset0 %s; }}{\\colortbl;\\red0\\green0\\blue0;}\n\\viewkind4\\pgnlcrm"
                      "\\margl500\\margr500\\margb1400\\margt1000\\sectd\n",
                      EscapeRtf(title.m_contentsHeader.m_font.GetFaceName()).ToUtf8().c_str());
    // \fs counts half points, so a font size of 120 gives \fs20, which is 10 points.
    if (!title.m_contentsHeader.m_text.IsEmpty())
        text.AppendFormat(
            "\\uc1\\pard\\qc\\cf1\\lang1033\\plain\\fs20\\ul\\f0\\fs32 %s \\par\\ulnone\\f1\\par\n\\pard\\f2"
            "\\fs%d\n",
            EscapeRtf(title.m_contentsHeader.m_text).ToUtf8().c_str(), title.m_contentsHeader.m_font.m_size / 6);
    const int X = title.m_twoColumns ? W / 2 : W;
    text += "\\sectd\\qc\\trowd\\trgaph140\\trbrdrr\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\qc";
    // \cellx gives a cell's right edge measured from the row's left, so the edges must rise. At a
    // width of 9240 with two columns and page numbers they are 3620, 4620, 8240 and 9240: each
    // number cell takes the last 1000 twips of its column.
    auto cells = [&](int right) {
        if (title.m_includePageNumbers)
            text.AppendFormat("\\cellx%d\\cellx%d\n", right - 1000, right);
        else
            text.AppendFormat("\\cellx%d\n", right);
    };
    cells(X);
    if (title.m_twoColumns) cells(W);
    // entries and pages run in parallel without the excluded sections, but the page is looked up
    // by i, the index in the full list. Without active page settings no page is known: 0 asks for
    // dots, -1 for no number.
    CStringArray entries;
    std::vector<int> pages;
    for (int i = 0; i < n; ++i) {
        if (Excluded(sectionList.GetAt(i))) continue;
        entries.Add(sectionList.GetAt(i));
        pages.push_back(GetActivePageSettings() ? title.SectionPageNumber(GetActivePageSettings()->m_pages, i)
                                                : (title.m_includePageNumbers ? 0 : -1));
    }
    const int m = entries.GetSize();
    auto pageOf = [&](int k) { return k < m ? pages[static_cast<size_t>(k)] : -1; };
    if (!title.m_twoColumns) {
        for (int k = 0; k < m; ++k) text += FormatContentsRow(k, entries, true, pageOf(k));
    } else {
        // Entries read down the columns, the left one taking the extra: 5 entries make 3 rows, 0
        // and 3, 1 and 4, then 2 beside an empty cell. Only the right-hand cell ends the row.
        const int rows = (m + 1) / 2;
        for (int r = 0; r < rows; ++r) {
            text += FormatContentsRow(r, entries, false, pageOf(r));
            text += FormatContentsRow(r + rows, entries, true, pageOf(r + rows));
        }
    }
    if (title.m_printDateStamp)
        text.AppendFormat("\\pard\\f0\\par\\pard\\ql\\f2\\fs16 Generated by Corvin version %s - %s\\par\n",
                          CString(kProgramVersion).ToUtf8().c_str(), EscapeRtf(DateStamp()).ToUtf8().c_str());
    text += "\n\\pard\\fs48\\par\\pard\\fs24\\qc  \\par\\sect\\page\\par";
}

// Draws the contents straight on the device, or rebuilds and prints them as rich text when the
// flags say so. The direct form puts the heading at the top, shrinks the table's font if the lines
// are too high for the page, and sets the lines in one or two columns with the date stamp below.
// Margins are tenths of a millimetre, with 150 and 250 standing in when no page settings are
// active.
void DrawContentsPage(CTitlePage& title, CDC& dc, const CStringArray& sectionList)
{
    if (title.m_contentsFlags == CTitlePage::kContentsRtf) {
        WriteRTFContents(title, sectionList);
        PrintRtfPage(title.m_contentsRtf, dc);
        return;
    }
    const int n = sectionList.GetSize();
    if (n == 0) return;
    CPageDlg* settings = GetActivePageSettings();
    const int zoom = settings ? settings->m_zoom : 100;
    const int lpx = dc.GetDeviceCaps(LOGPIXELSX);
    CRect page(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
    const int xm = MulDiv(settings ? settings->m_leftMargin : 150, lpx, 254);
    const int ym = MulDiv(settings ? settings->m_topMargin : 250, lpx, 254);
    page.DeflateRect(xm, ym);
    // Stored margins may be any number: the sum is bounded.
    const int centre =
        static_cast<int>(std::clamp<long long>(page.Width() / 2 + static_cast<long long>(xm), INT_MIN, INT_MAX));
    // A reference into the document: the size is changed for the heading, for a table that is too
    // high and for the stamp. The last line puts it back, so a return added in between has to do
    // so too.
    dfLogFont& font = title.m_contentsHeader.m_font;
    const int size = font.m_size;
    // The heading is drawn visible, whatever its stored flags say.
    if (!title.m_contentsHeader.m_text.IsEmpty()) {
        // The heading is drawn at twice the stored size, and its height then pushes down the top
        // of the table.
        font.m_size = ClampedSum(size, size);
        const CRect h = DrawBlockText(font, dc, title.m_contentsHeader.m_text, TA_CENTER | TA_TOP, 1, centre, page.top,
                                      static_cast<float>(zoom));
        page.top = ClampedSum(page.top, h.Height());
        font.m_size = size;
    }
    struct Line {
        CString text;
        int page;
    };
    std::vector<Line> lines;
    for (int i = 0; i < n; ++i) {
        const CString& label = sectionList.GetAt(i);
        if (Excluded(label)) continue;
        lines.push_back({label + (title.m_includePageNumbers ? CString(" ..... ") : CString()),
                         settings ? title.SectionPageNumber(settings->m_pages, i) : -1});
    }
    dc.SaveDC();
    // Measured in the table's own font, so that the shrink to fit is right.
    CreateScaledFont(font, dc, static_cast<float>(zoom));
    auto totalHeight = [&] {
        int h = 0;
        for (const Line& l : lines) {
            CRect r(page.left, 0, page.right, 0);
            h += dc.DrawText(l.text, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        }
        return title.m_twoColumns ? h / 2 : h;
    };
    int H = totalHeight();
    if (H > page.Height() && H > 0) {
        font.m_size = MulDiv(font.m_size, MulDiv(page.Height(), 100, H), 100);
        H = page.Height();
        CreateScaledFont(font, dc, static_cast<float>(zoom));
    }
    dc.SetTextColor(font.m_color);
    dc.SetBkMode(TRANSPARENT);
    // In two columns the left one ends at centre - xm, the rule stands at centre - xm / 2 and the
    // right column starts at centre + xm / 2. With centre 408 and xm 57 that is 351, 380 and 436.
    CRect t(page.left, page.top + xm, title.m_twoColumns ? centre - xm : page.right, page.top + xm + H);
    const int firstTop = t.top;
    const int count = static_cast<int>(lines.size());
    for (int j = 0; j < count; ++j) {
        if (title.m_twoColumns && j == count / 2) {
            dc.MoveTo(centre - xm / 2, firstTop);
            dc.LineTo(centre - xm / 2, t.top);
            t.left = centre + xm / 2;
            t.right = page.right;
            t.top = firstTop;
        }
        CRect r(t.left, t.top, t.right, t.top);
        // This call only measures, and it changes r to fit the text. The rectangle is therefore
        // rebuilt at full column width, so that long labels are cut at the column's edge and the
        // page number below lines up on the right.
        const int h = dc.DrawText(lines[static_cast<size_t>(j)].text, &r,
                                  DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP | DT_NOPREFIX | DT_CALCRECT);
        r = CRect(t.left, t.top, t.right, t.top + h);
        dc.DrawText(lines[static_cast<size_t>(j)].text, &r,
                    DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP | DT_NOPREFIX);
        const int p = lines[static_cast<size_t>(j)].page;
        // The number shares the label's line, set against the right edge; 0 and -1 stand for no
        // page to show.
        if (title.m_includePageNumbers && p != 0 && p != -1) {
            CRect pr = r;
            dc.DrawText(CString::Formatted("p. %d", p), &pr,
                        DT_RIGHT | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP | DT_NOPREFIX);
        }
        t.top += h;
    }
    dc.RestoreDC(-1);
    if (title.m_printDateStamp) {
        // Three quarters of the stored size, not of a size shrunk to fit the table.
        font.m_size = MulDiv(size, 75, 100);
        CString stamp;
        stamp.Format("Document generated by CorvinTab version %s\n%s\n", CString(kProgramVersion).ToUtf8().c_str(),
                     DateStamp().ToUtf8().c_str());
        // The stamp stands on the bottom margin, or 6 millimetres below the table when the table
        // ran past it.
        const int y = t.top > page.bottom ? t.top + MulDiv(60, dc.GetDeviceCaps(LOGPIXELSY), 254) : page.bottom;
        DrawBlockText(font, dc, stamp, TA_CENTER | TA_BOTTOM, 1, page.left + page.Width() / 2, y,
                      static_cast<float>(zoom));
    }
    font.m_size = size;
}

// ---- the document settings' pages ---------------------------------------------------

void DrawPageHeader(CDocumentSettings& settings, CDC& dc, int pageIndex, const CRect& pageRect)
{
    CPageDlg& page = settings.m_pageSettings;
    // The header's left comes from the caller's rectangle but its top from the sheet geometry, so
    // the page's sheet must have been drawn before this is called.
    if (!settings.m_headerBlock.IsHidden())
        DrawTrackTextAtOffset(settings.m_headerBlock, dc, page.m_zoom, pageRect.left, SheetGeometry().sheetRect.top);
    (void)settings.PageLabel(pageIndex);
    DrawPageNumber(page, dc, pageIndex + 1);
}

CRect GetTitleTextRect(CDocumentSettings& settings, CDC& dc, CRect rect, TitleBlockPlaces* places)
{
    // In print a title page with no flags set draws nothing and hands the rectangle back
    // unchanged; on screen it is drawn whatever the flags.
    if (dc.IsPrinting() && settings.m_titlePage.m_titlePageFlags == 0) return rect;
    CRect band = ComputePageBand(settings.m_pageSettings, dc);
    const CPoint origin = DrawTitlePage(settings.m_titlePage, dc, band, places);
    if (!(settings.m_titlePage.m_titlePageFlags & CTitlePage::kExcludeMetadata)) {
        for (CTrackText* b : {&settings.m_authorBlock, &settings.m_titleBlock, &settings.m_sourcesBlock,
                              &settings.m_copyrightBlock, &settings.m_entabulatorBlock, &settings.m_headerBlock}) {
            if (b->IsHidden()) continue;
            CTrackText drawn = *b;
            drawn.m_origin = origin;
            // The copy gets the place worked out from the offset, so showing a block that was
            // never placed doesn't write a position into the document.
            drawn.m_position = ShownPosition(*b);
            const CRect tracker = UpdateTrackTextRect(drawn, dc);
            if (places && !dc.IsPrinting()) places->Set(*b, tracker, drawn.m_scale);
        }
    }
    // origin.x is the band's own left edge, so the band returned starts at x 0, and it is moved
    // down by the stored origin's y.
    band.OffsetRect(-origin.x, origin.y);
    return band;
}

namespace {

CSize DeviceDpi(const CDC& dc)
{
    return CSize(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY));
}

} // namespace

// Moves a block by a distance in drawn units and keeps its stored position and offset in step.
// Returns false when nothing moves, and for the picture, which can't be moved here. The caller
// passes the scale the block was drawn at and the resolution of the device.
bool MoveTitleBlock(CDocumentSettings& settings, CTrackText& b, CSize moved, CSize dpi, int scale)
{
    if ((moved.cx == 0 && moved.cy == 0) || &b == &settings.m_titlePage.m_picture) return false;
    if (&b == &settings.m_titlePage.m_formattedTitle) {
        // Rich text keeps its place unscaled, in screen units; one never
        // placed moves from the default place it is drawn at.
        CRTFTrackText& rich = settings.m_titlePage.m_formattedTitle;
        if (rich.m_blockRect.Width() == 0) {
            rich.m_blockRect = CRect();
            rich.SetRectFromPoint(200, 200, 400, 200);
        }
        rich.m_position += moved;
        rich.m_blockRect.OffsetRect(moved.cx, moved.cy);
        return true;
    }
    if (scale <= 0) scale = 100;
    // The stored place is at scale 100: 30 units dragged at scale 150 are a move of 20.
    const CSize unscaled(MulDiv(moved.cx, 100, scale), MulDiv(moved.cy, 100, scale));
    const int dx = std::max(dpi.cx, 1), dy = std::max(dpi.cy, 1);
    const std::vector<CTrackText*> own = settings.TitleTextBlocks();
    // Relies on TitleTextBlocks listing the document's six blocks first and holding at least six;
    // CenterTitleTexts and TitleBlockAt count on the same order.
    if (std::find(own.begin(), own.begin() + 6, &b) != own.begin() + 6) {
        // The document's blocks are placed by their position (screen units at
        // scale 100); the offset keeps the same place in tenths of a millimetre.
        b.m_position = ShownPosition(b) + unscaled;
        // Undoes the conversion in ShownPosition when dpi is the screen's resolution: position 96
        // at 96 dots per inch is offset 254.
        b.m_offset = CPoint(MulDiv(b.m_position.x, 254, dx), MulDiv(b.m_position.y, 254, dy));
    } else {
        // The title page's blocks are placed by their offset from the page.
        b.m_offset += CSize(MulDiv(unscaled.cx, 254, dx), MulDiv(unscaled.cy, 254, dy));
        b.m_position += unscaled;
    }
    return true;
}

// Centres each text block between x1 and x2, given in either order, by working out where it stands
// now and passing the difference to MoveTitleBlock. Only the horizontal place changes. Between 100
// and 700 the middle is 400: a block 200 wide standing at 150 moves by 400 - 100 - 150 = 150 and
// then runs from 300 to 500.
void CenterTitleTexts(CDocumentSettings& settings, CDC& dc, int x1, int x2, const TitleBlockPlaces& places)
{
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const std::vector<CTrackText*> blocks = settings.TitleTextBlocks();
    for (size_t i = 0; i < blocks.size(); ++i) {
        CTrackText* b = blocks[i];
        const int scale = places.Scale(*b);
        const CRect r = MeasureTrackText(*b, dc, scale);
        // A block drawn stands from the drawing's origin.
        const int origin = places.Find(*b) ? places.origin.x : 0;
        int now = MulDiv(ShownPosition(*b).x, scale, 100) + origin;
        // A block of centred lines is drawn around its place, any other from it.
        int half = (b->m_flags & CTrackText::kCentered) ? 0 : r.Width() / 2;
        // The title page's blocks stand where their offset put them when
        // drawn: their frame begins where their text does.
        const CRect tracker = places.Tracker(*b);
        if (i >= 6 && tracker != CRect()) {
            // Trackers are in device units, while the other places here are logical, hence the
            // conversion. The tracker's left is the text's left edge even for centred lines, so
            // half the width is taken off again.
            CPoint at = tracker.TopLeft();
            dc.DPtoLP(&at);
            now = at.x;
            half = r.Width() / 2;
        }
        // The distance is still at the drawn scale; MoveTitleBlock takes the scale out.
        MoveTitleBlock(settings, *b, CSize(left + (right - left) / 2 - half - now, 0), DeviceDpi(dc), scale);
    }
}

// Finds the block under a device point from the places the last drawing recorded. The first match
// wins, so where blocks overlap a text block comes before the picture, and the picture before the
// formatted title. Null when none is hit.
CTrackText* TitleBlockAt(CDocumentSettings& settings, const TitleBlockPlaces& places, CPoint device, bool withPicture)
{
    CTitlePage& title = settings.m_titlePage;
    const bool metadata = !(title.m_titlePageFlags & CTitlePage::kExcludeMetadata);
    std::vector<CTrackText*> blocks = settings.TitleTextBlocks();
    if (withPicture) blocks.push_back(&title.m_picture);
    blocks.push_back(&title.m_formattedTitle);
    for (size_t i = 0; i < blocks.size(); ++i) {
        CTrackText* b = blocks[i];
        // The document's own six blocks are not drawn when the title page
        // leaves them out.
        if (i < 6 && !metadata) continue;
        CRect r = places.Tracker(*b);
        // PtInRect finds no point in a rectangle whose edges are swapped.
        r.NormalizeRect();
        // The picture counts as present when it has a file name; the others go by their hidden
        // flag.
        if (b == &title.m_picture ? !title.m_picture.m_fileName.IsEmpty() : !b->IsHidden())
            if (r.PtInRect(device)) return b;
    }
    return nullptr;
}
