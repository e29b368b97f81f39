#pragma once
// Where pages of systems break. A page holds the systems that fit inside its
// margins, at most the staves per page asked for; the next system begins a
// new page, and a system taller than a whole page stands alone on one, so
// that no system is ever cut or dropped. Each system is measured by drawing
// it once on a bounds context at the printing resolution, which makes the
// screen's pages the printed ones.
#include "document/doc/PageRuns.h"

#include <vector>

class CDC;
class CLayoutSink;
class CPellarkDoc;
class CStaveArray;

// The room an entry takes (null: an empty place), kept in the document's
// page layout so that the page drawing places systems as they were measured.
// The layout the measuring draw gives goes to the sink when there is one.
SystemExtent MeasureSystem(CPellarkDoc& doc, CStaveArray* system, CLayoutSink* layout = nullptr);
// The extent pagination measured, or a new measurement.
SystemExtent SystemExtentOf(CPellarkDoc& doc, CStaveArray* system);

// The height of the page's music area in tenths of a millimetre: the print
// job's printable height, or the paper's, less the top and bottom margins.
int PageMusicHeight(const CPellarkDoc& doc);

// Breaks entries into pages; empty places never start a page.
class CPageBreaker {
public:
    CPageBreaker(int available, int maxPerPage) : m_available(available), m_max(maxPerPage < 1 ? 1 : maxPerPage) {}
    // Adds the next entry, with the room its section's headings take above
    // it (tenths of a millimetre); true when it begins a new page.
    bool Add(const SystemExtent& e, bool emptyPlace = false, int headings = 0);
    // Entries on the page being filled.
    int RowsOnPage() const { return m_pages.empty() ? 0 : m_pages.back().count; }
    const std::vector<PageRun>& Pages() const { return m_pages; }

private:
    int m_available, m_max;
    int m_used = 0;
    int m_entries = 0;
    std::vector<PageRun> m_pages;
};

// The room, in tenths of a millimetre, that the headings of a section take
// above its first system, over its ink: what its shown headings need at
// the places they have before the user moves them. 0 for every other
// system, and where titles do not print.
int HeadingRoom(CPellarkDoc& doc, const CStaveArray* system);

// The pages of a list of entries.
std::vector<PageRun> BreakIntoPages(CPellarkDoc& doc, const std::vector<CStaveArray*>& entries, int maxPerPage);

// Breaks the current section into pages on its own (the screen's pages, and
// the job's when only the current section prints), measuring its systems
// afresh; keeps them in the document's page layout and returns their count
// (at least 1). While the views are told of an edit of one system's music
// (the page layout's editedOnly), the sizes of the systems that edit cannot
// reach are kept from the last break.
int BreakCurrentSection(CPellarkDoc& doc);
