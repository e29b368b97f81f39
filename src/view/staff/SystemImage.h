#pragma once
// One system of a section drawn on its own, as the command line and the
// tests show it: the page's width and margins, the system's own height.
#include "framework/gdi/DC.h"
#include "model/score/Score.h"

class CPageDlg;

struct SystemImageLayout {
    CSize size;                 // pixels of the whole image
    CRect rect;                 // where the system is drawn
    ULONGLONG positionWord = 0; // the system's index and the section's count
};

// Lays the system out through a bounding-box context alone; text is measured
// by measure when given.
SystemImageLayout MeasureSystemImage(CSystemArray& section, int system, const CPageDlg* page, int dpi, bool printing,
                                     CDC* measure = nullptr);
// Draws the system on a white ground; false when a staff could not be drawn.
bool DrawSystemImage(CDC& dc, CSystemArray& section, int system, const CPageDlg* page, const SystemImageLayout& layout);
