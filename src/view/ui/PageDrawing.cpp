/*
 * Routes page drawing to an installed implementation or, when none is set, to a built-in one that
 * forwards to the document's own pagination and drawing.
 */
#include "view/ui/PageDrawing.h"
#include "view/pages/DocumentPages.h"

#include "document/doc/PellarkDoc.h"
#include "view/pages/PageBreaks.h"
#include "view/pages/qt/QtPageServices.h"

#include <algorithm>

namespace {

// The document's pagination and page drawing, the same as the PDF's.
class PrintLoopDrawing : public IPageDrawing {
public:
    PrintLoopDrawing() { InstallQtPageServices(); }
    int Paginate(CPellarkDoc& doc, bool printing) override
    {
        if (doc.m_sections.IsEmpty()) return 0;
        SetActivePageSettings(&doc.m_settings.m_pageSettings);
        if (printing) return ::Paginate(doc, true);
        ::Paginate(doc, false);
        // The screen needs the pages of the current section only, so the count comes from this
        // second pass.
        return BreakCurrentSection(doc);
    }
    void DrawPage(CPellarkDoc& doc, CDC& dc, int page) override
    {
        if (!doc.m_sections.IsEmpty()) DrawDocumentPage(doc, dc, page);
    }
};

IPageDrawing*& Installed()
{
    static IPageDrawing* p = nullptr;
    return p;
}

} // namespace

IPageDrawing& PageDrawing()
{
    static PrintLoopDrawing pages;
    return Installed() ? *Installed() : pages;
}

void SetPageDrawing(IPageDrawing* drawing)
{
    // The pointer is not owned and must stay alive while installed; null brings the built-in
    // drawing back.
    Installed() = drawing;
}
