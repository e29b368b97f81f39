#pragma once
// What the editing view needs of the page drawing: pagination, the number
// of pages, and a page drawn onto a device context at the active zoom. The
// print loop, the PDF export, the preview and the screen all go through it.
#include "framework/gdi/DC.h"

class CPellarkDoc;

class IPageDrawing {
public:
    virtual ~IPageDrawing() = default;
    // Paginates the document for the screen or for a print job; returns the
    // number of pages: of the current section on the screen, of the whole
    // job when printing.
    virtual int Paginate(CPellarkDoc& doc, bool printing) = 0;
    // Leading pages of a print job that are not score pages (title page,
    // contents, prefaces).
    virtual int FrontPageCount(CPellarkDoc& doc) = 0;
    // Draws front page index (0-based) of a print job.
    virtual void DrawFrontPage(CPellarkDoc& doc, CDC& dc, int index) = 0;
    // Draws score page index: of the current section on the screen, of the
    // job's score pages when the context prints.
    virtual void DrawPage(CPellarkDoc& doc, CDC& dc, int page) = 0;
};

// The installed page drawing; by default the document's own (view/pages).
IPageDrawing& PageDrawing();
void SetPageDrawing(IPageDrawing* drawing);
