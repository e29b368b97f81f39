#include "view/pages/PageSystems.h"

#include "document/doc/PellarkDoc.h"
#include "framework/gdi/DC.h"
#include "view/draw/GraphicUtil.h"
#include "view/pages/PageServices.h"
#include "view/pages/PageSheet.h"

#include <algorithm>

void CSystemArray::ResetCarriedClefChanges()
{
    for (CInstrumentDlg* d : m_definitions)
        if (d)
            for (CClef* staff : d->GetStaves())
                if (staff) staff->m_clefOverride = nullptr;
}

CRect DrawPageSystems(CPellarkDoc& doc, CDC& dc, const std::vector<CStaveArray*>& systems, int first, int count,
                      int pageNumber)
{
    CPageDlg& page = doc.m_settings.m_pageSettings;
    const CRect area = DrawPageSheet(page, dc, pageNumber);
    const int size = static_cast<int>(systems.size());
    if (first < 0 || first >= size || count <= 0) return area;
    // A clef change holds for the later systems of its own page only.
    for (CSystemArray* s : doc.m_sections)
        if (s) s->ResetCarriedClefChanges();
    const int n = std::min(count, size - first);
    GraphicUtil g(&dc, page.m_zoom);
    // The indent of the section being drawn, millimetres as tenths.
    const int indent = PageUnitsZoomed(page, dc, page.m_leftOffset * 10);
    const int emptyPlace = PageUnitsZoomed(page, dc, 200);
    int y = area.top;
    int gap = 0;
    for (int i = 0; i < n; ++i) {
        CStaveArray* system = systems[static_cast<size_t>(first + i)];
        if (!system) {
            y += emptyPlace;
            continue;
        }
        CRect r(area.left + indent, y, area.right, y);
        const int indexWord = (first + i) & 0xFF;
        DrawSystem(*system, g, page, indexWord, r);
        r.bottom = std::max(r.bottom, r.top);
        system->m_rect = r;
        if (i == 0 && n >= 2 && page.m_verticalJustification) {
            // Systems spread down the page by the first one's height.
            const int h = r.Height();
            const int gg = (area.bottom - n * h - area.top) / n;
            gap = std::max(0, gg + gg / (n - 1));
        }
        y = r.bottom;
        if (system->m_endText && !system->m_endText->IsHidden()) {
            system->m_endText->DrawAtOffset(dc, page.m_zoom, r.left, r.bottom);
            y = std::max(y, r.bottom + system->m_endText->MeasureText(dc).Height());
        }
        y += gap;
    }
    return area;
}
