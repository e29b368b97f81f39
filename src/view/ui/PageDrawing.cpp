#include "view/ui/PageDrawing.h"

#include "document/doc/PellarkDoc.h"
#include "framework/core/MulDiv.h"

#include <algorithm>

namespace {

int SectionPages(const CSystemArray& section)
{
    const int perPage = std::max(section.m_stavesPerPage, 1);
    return std::max((section.GetSize() + perPage - 1) / perPage, 1);
}

class SheetDrawing : public IPageDrawing {
public:
    int Paginate(CPellarkDoc& doc, bool printing) override
    {
        if (doc.m_sections.IsEmpty()) return 0;
        if (!printing || !doc.m_settings.m_pageSettings.m_printAllSections)
            return SectionPages(*doc.GetCurrentSection());
        int pages = 0;
        for (CSystemArray* s : doc.m_sections)
            if (s) pages += SectionPages(*s);
        return pages;
    }
    int FrontPageCount(CPellarkDoc&) override { return 0; }
    void DrawFrontPage(CPellarkDoc&, CDC&, int) override {}
    void DrawPage(CPellarkDoc& doc, CDC& dc, int) override
    {
        const CPageDlg& ps = doc.m_settings.m_pageSettings;
        const int zoom = dc.IsPrinting() ? 100 : ps.m_zoom;
        const int dpi = dc.GetDeviceCaps(LOGPIXELSX);
        const CRect page = ps.m_pageRect;
        dc.FillSolidRect(page, RGB(255, 255, 255));
        // The margins, so that an empty sheet still shows its layout.
        const auto scale = [&](int tenths) { return MulDiv(MulDiv(tenths, zoom, 100), dpi, 254); };
        CRect area(page.left + scale(ps.m_leftMargin), page.top + scale(ps.m_topMargin),
                   page.right - scale(ps.m_rightMargin), page.bottom - scale(ps.m_bottomMargin));
        if (!dc.IsPrinting() && area.Width() > 0 && area.Height() > 0) {
            CBrush frame(RGB(225, 225, 225));
            dc.FrameRect(area, frame);
        }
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
    static SheetDrawing sheet;
    return Installed() ? *Installed() : sheet;
}

void SetPageDrawing(IPageDrawing* drawing)
{
    Installed() = drawing;
}
