#pragma once
// The print loop every paged output goes through (PDF, printer, preview,
// and the editing view's own page drawing): it paginates the document,
// prints each page of the job as the view's printing does (front matter by
// the title page and the document settings, the rest by the document's page
// drawing) and leaves the document laid out for the screen afterwards.
//
//     CPrintJob job(doc, dc);               // paginates on dc
//     for (int n = 1; n <= job.PageCount(); ++n) { start a page; job.PrintPage(n); }
//                                           // the destructor ends the job
//
// The screen draws page p of the current section with
// PreparePageRect(doc, dc) and then DrawDocumentPage(doc, dc, p).
#include "framework/core/Geometry.h"

#include <functional>
#include <memory>
#include <vector>

class CDC;
class CPellarkDoc;
class PartInks;
struct PageGeometry;

// The page rectangle for a device, kept in the sheet's geometry: the
// printable area of a printer, the paper at the zoom on screen. Returns its
// size.
CSize PreparePageRect(CPellarkDoc& doc, CDC& dc);

class CPrintJob {
public:
    // Printing at zoom 100 with the saved proportional spacing shown; the
    // job's device is the page rich text is laid out on.
    CPrintJob(CPellarkDoc& doc, CDC& dc);
    ~CPrintJob();
    CPrintJob(const CPrintJob&) = delete;
    CPrintJob& operator=(const CPrintJob&) = delete;

    int PageCount() const { return m_pages; }
    // Prints page n (from 1) of the job on the device.
    void PrintPage(int n);
    // The first page (from 1) of the current section, where a preview opens; 0 when none.
    int FirstPageOfCurrentSection() const;
    // The section shown on each page of the job, in order; -1 for a page of
    // no section (front matter, comments, facsimiles).
    std::vector<int> PageSections() const;

private:
    CPellarkDoc& m_doc;
    CDC& m_dc;
    int m_pages = 0;
    int m_savedZoom = 100;
    // The inks of the parts of systems, measured once for the whole job.
    std::unique_ptr<PartInks> m_inks;
    PartInks* m_savedInks = nullptr;
    // The job's own page and sheet: a screen drawn meanwhile keeps its own.
    std::unique_ptr<PageGeometry> m_geometry;
    PageGeometry* m_savedGeometry = nullptr;
};

// Front page n (from 1, at most the page list's front page count) of a
// paginated job: the title-text page, a contents or preface page or a
// document facsimile.
void PrintFrontMatterPage(CPellarkDoc& doc, CDC& dc, int n);

// Prints every page; newPage starts each page after the first and returns
// false to stop. Returns the number of pages printed.
// pageSections, when given, receives the job's PageSections.
int PrintDocument(CPellarkDoc& doc, CDC& dc, const std::function<bool()>& newPage,
                  std::vector<int>* pageSections = nullptr);
