#pragma once
// A chart of every code of a music font: one cell per code, the glyph drawn
// in the font at the cell's size and the code written under it.
#include "framework/gdi/DC.h"
#include "framework/gdi/GlyphService.h"

struct GlyphChartLayout {
    int columns = 16;
    int cell = 64;  // square cell, device pixels
    int title = 40; // band at the top for the font's name
    CSize Size(int codeCount) const;
};

// Draws the chart on a white background; returns the number of codes drawn.
int DrawGlyphChart(CDC& dc, MusicFont font, const GlyphChartLayout& layout = {});
// The cell of the code at index i of the chart.
CRect GlyphChartCell(const GlyphChartLayout& layout, int index);
