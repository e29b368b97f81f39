#pragma once
// What the editing view needs of the page drawing on the screen: pagination,
// the number of pages, and a page drawn onto a device context at the active
// zoom. Printing, the preview and the PDF go through the print loop.
#include "framework/gdi/DC.h"

class CPellarkDoc;

class IPageDrawing {
public:
    virtual ~IPageDrawing() = default;
    // Paginates the document for the screen or for a print job; returns the
    // number of pages: of the current section on the screen, of the whole
    // job when printing.
    virtual int Paginate(CPellarkDoc& doc, bool printing) = 0;
    // Draws score page index: of the current section on the screen, of the
    // job's score pages when the context prints.
    virtual void DrawPage(CPellarkDoc& doc, CDC& dc, int page) = 0;
};

// The installed page drawing; by default the document's own (view/pages).
IPageDrawing& PageDrawing();
void SetPageDrawing(IPageDrawing* drawing);
