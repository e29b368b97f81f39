#pragma once
// A facsimile page: one picture link's picture fitted to the page.
class CDC;
class CFacsimileListDlg;

// The picture of the first picture link at position or later, scaled to the
// page and centred, with its caption below.
void DrawFacsimileImage(const CFacsimileListDlg& list, int position, CDC& dc);
