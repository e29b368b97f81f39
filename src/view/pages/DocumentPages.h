#pragma once
// The layout of a section's first page that the page drawing shares with
// printing.
class CDC;
class CPageDlg;
class CSystemArray;

// The title, comments and author blocks between the page's text area's edges
// as dc lays them out (0 left, 1 right, 2 centred; another value leaves the
// block), at the page's zoom unless printing; the section's first system must
// have been laid out on the page.
void LayoutPageTextBlocks(CSystemArray& section, CDC& dc, const CPageDlg& page, int titleAlignment, int authorAlignment,
                          int commentsAlignment);
