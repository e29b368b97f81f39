#pragma once
// A document's pages: pagination of the print job, the drawing of one page,
// the reflow to the printer's page and the layout of a section's first page,
// and the facsimile picture shown beside the score.
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"

#include <functional>

class CDC;
class CPageDlg;
class CPellarkDoc;
class CPLViewerDoc;
class CSystemArray;
struct PageReformat;

// With build false only resets and returns 0; with true lays the job out and
// returns its number of pages.
int Paginate(CPellarkDoc& doc, bool build);
// Draws one page: on screen page p of the current section; printing, page p
// after the front pages of the job (or of the current section when not every
// section is printed).
void DrawDocumentPage(CPellarkDoc& doc, CDC& dc, int page);
// Reflows to the printer's page (paper in tenths of a millimetre). With ask,
// ask gets the page settings' values and false is Cancel: after OK with
// "Reformat staves" the values go into the page settings and the current
// section (every section with "Reformat all sections") is reflowed to the page
// width over the scale; then the headings are laid out with the alignments
// chosen. Without ask the current section is reflowed to the paper's height
// over the scale. False when nothing was changed (Cancel, no section): the
// caller's edit then leaves no undo step; a Cancel still marks the document
// modified. The caller takes the undo snapshot and sets the flag otherwise.
bool ReformatSection(CPellarkDoc& doc, CDC& dc, CSize paper, const std::function<bool(PageReformat&)>& ask);
// The current section's systems per page: as many of its first system as the
// text area of a page laid out on dc holds.
void RecomputeSystemsPerPage(CPellarkDoc& doc, CDC& dc);
// Places the current section's title, author and comments blocks on its first
// page between the margins, as dc would lay the page out.
void LayoutTitlesForPrinter(CPellarkDoc& doc, CDC& dc, int titleAlignment, int authorAlignment, int commentsAlignment);

// The title, comments and author blocks between the page's text area's edges
// as dc lays them out (0 left, 1 right, 2 centred; another value leaves the
// block), at the page's zoom unless printing; first is the box the page drew
// the section's first system in.
void LayoutPageTextBlocks(CSystemArray& section, CDC& dc, const CPageDlg& page, const CRect& first, int titleAlignment,
                          int authorAlignment, int commentsAlignment);

// The facsimile picture shown beside the score, part of the document.
CPLViewerDoc& GetFacsimileDocument(CPellarkDoc& doc);
// Opens link index of the current section's facsimiles.
bool OpenSectionFacsimile(CPellarkDoc& doc, int index);
// A PDF goes to the desktop's viewer; a picture is resolved to a local file,
// opened beside the score, and the views are told (hint 657).
bool OpenFacsimile(CPellarkDoc& doc, const CString& name);
// Shows or hides the facsimile pane of the document's window.
using FacsimilePane = std::function<void(CPellarkDoc& doc, bool show)>;
void SetFacsimilePane(FacsimilePane pane);
