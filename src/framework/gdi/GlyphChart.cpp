/*
 * Draws every code of a music font in a grid, each cell showing the glyph with its number beneath,
 * under a title line. Size and GlyphChartCell share one geometry, so a surface made from Size
 * holds all the cells. The drawing changes the context's font, alignment, text colour and
 * background mode and does not restore them.
 */
#include "framework/gdi/GlyphChart.h"

CSize GlyphChartLayout::Size(int codeCount) const
{
    // Rounds up, so a part-filled row counts: 33 codes in 16 columns take 48 / 16 = 3 rows.
    int rows = (codeCount + columns - 1) / columns;
    // The extra pixel holds the last grid lines, which lie on the cells' right and bottom edges.
    return {columns * cell + 1, title + rows * cell + 1};
}

CRect GlyphChartCell(const GlyphChartLayout& layout, int index)
{
    int x = (index % layout.columns) * layout.cell;
    int y = layout.title + (index / layout.columns) * layout.cell;
    return CRect(x, y, x + layout.cell, y + layout.cell);
}

int DrawGlyphChart(CDC& dc, MusicFont font, const GlyphChartLayout& layout)
{
    std::vector<int> codes = GlyphService::Instance().Codes(font);
    CSize size = layout.Size(static_cast<int>(codes.size()));
    dc.FillSolidRect(CRect(0, 0, size.cx, size.cy), RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);

    LOGFONT label;
    label.lfFaceName = CString("DejaVu Sans");
    label.lfHeight = -std::max(8, layout.cell / 7);
    LOGFONT title = label;
    title.lfHeight = -layout.title / 2;
    dc.SelectObject(CFont(title));
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    dc.TextOut(6, layout.title / 5, CString(MusicFontFace(font)));

    // Glyphs sit on a baseline a little below the cell's middle, with an em
    // of half the cell, so that signs reaching a staff above or below fit.
    LOGFONT music;
    music.lfFaceName = CString(MusicFontFace(font));
    music.lfHeight = -(layout.cell / 2);
    CPen grid(PS_SOLID, 1, RGB(200, 200, 200));
    for (size_t i = 0; i < codes.size(); ++i) {
        CRect cell = GlyphChartCell(layout, static_cast<int>(i));
        CPen old = dc.SelectObject(grid);
        dc.MoveTo(cell.left, cell.top);
        dc.LineTo(cell.right, cell.top);
        dc.LineTo(cell.right, cell.bottom);
        dc.LineTo(cell.left, cell.bottom);
        dc.LineTo(cell.left, cell.top);
        dc.SelectObject(old);

        int em = layout.cell / 2;
        int baseline = cell.top + layout.cell * 11 / 20;
        dc.SelectObject(CFont(music));
        // Set for each glyph, because the label below switches the alignment.
        dc.SetTextAlign(TA_BASELINE | TA_LEFT);
        const GlyphInfo* g = GlyphService::Instance().Find(font, codes[i]);
        double w = g ? g->right - g->left : 1;
        // Centres the ink, not the origin; glyph bounds count four units to the em. With a cell of
        // 80 the em is 40, so bounds 0 to 2 start the text 10 left of the middle.
        int x = cell.left + layout.cell / 2 - static_cast<int>((g ? g->left + w / 2 : 0.5) * em / 4);
        dc.TextOut(x, baseline, CString(static_cast<char16_t>(codes[i])));

        dc.SelectObject(CFont(label));
        dc.SetTextAlign(TA_BOTTOM | TA_CENTER);
        dc.SetTextColor(RGB(160, 0, 0));
        dc.TextOut(cell.left + layout.cell / 2, cell.bottom - 1, CString::Formatted("%d", codes[i]));
        dc.SetTextColor(RGB(0, 0, 0));
    }
    return static_cast<int>(codes.size());
}
