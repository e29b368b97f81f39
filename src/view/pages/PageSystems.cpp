#include "view/pages/PageSystems.h"

#include "document/doc/PellarkDoc.h"
#include "framework/gdi/DC.h"
#include "view/draw/GraphicUtil.h"
#include "view/pages/PageBreaks.h"
#include "view/pages/PageServices.h"
#include "view/pages/PageSheet.h"
#include "view/pages/TrackTextDraw.h"
#include "view/staff/StaffLayout.h"

#include <algorithm>

const CRect* FindBox(const SystemBoxes& boxes, const CStaveArray* system)
{
    for (const SystemBox& b : boxes)
        if (b.system == system) return &b.rect;
    return nullptr;
}

CRect DrawPageSystems(CPellarkDoc& doc, CDC& dc, const std::vector<CStaveArray*>& systems, int first, int count,
                      int pageNumber, SystemBoxes* boxes)
{
    CPageDlg& page = doc.m_settings.m_pageSettings;
    const CRect area = DrawPageSheet(page, dc, pageNumber);
    const int size = static_cast<int>(systems.size());
    if (first < 0 || first >= size || count <= 0) return area;
    const int n = std::min(count, size - first);
    // Each system takes the room pagination measured for it, so that the
    // page holds what pagination gave it.
    std::vector<SystemExtent> extents;
    // The room of a section's headings over its first system, and of the
    // ink above it then, at the top of the page too.
    std::vector<int> headings;
    int total = 0;
    for (int i = 0; i < n; ++i) {
        CStaveArray* system = systems[static_cast<size_t>(first + i)];
        extents.push_back(SystemExtentOf(doc, system));
        const int room = HeadingRoom(doc, system);
        headings.push_back(room > 0 && i == 0 ? ClampedSum(room, extents.back().above) : room);
        total = ClampedSum(total, ClampedSum(extents.back().height, i > 0 ? extents.back().above : 0));
        total = ClampedSum(total, headings.back());
    }
    // A clef change holds for the later systems of its own page only.
    ClefCarry carry;
    const CurrentScope<ClefCarry> carried(carry);
    const auto units = [&](int tenthsMm) { return PageUnitsZoomed(page, dc, tenthsMm); };
    // Justified systems share out what the page has left between them.
    const int gap =
        n >= 2 && page.m_verticalJustification ? std::max(0, Extent(units(total), area.Height()) / (n - 1)) : 0;
    GraphicUtil g(&dc, page.m_zoom);
    int y = area.top;
    for (int i = 0; i < n; ++i) {
        CStaveArray* system = systems[static_cast<size_t>(first + i)];
        if (i > 0) y = ClampedSum(y, units(extents[static_cast<size_t>(i)].above));
        y = ClampedSum(y, units(headings[static_cast<size_t>(i)]));
        if (!system) {
            y = ClampedSum(y, units(extents[static_cast<size_t>(i)].height));
            continue;
        }
        // The indent of the system's section, millimetres as tenths.
        const int indent = units(SystemLeftOffset(*system, page) * 10);
        CRect r(ClampedSum(area.left, indent), y, area.right, y);
        const int indexWord = (first + i) & 0xFF;
        DrawSystem(*system, g, page, indexWord, r);
        r.bottom = std::max(r.bottom, r.top);
        if (boxes) boxes->push_back({system, r});
        if (LayoutRecorder* recorder = LayoutRecorder::Of(dc))
            for (auto laid = recorder->page.systems.rbegin(); laid != recorder->page.systems.rend(); ++laid)
                if (laid->system == system) {
                    laid->box = r;
                    break;
                }
        int next = std::max(r.bottom, ClampedSum(y, units(extents[static_cast<size_t>(i)].height)));
        if (system->m_endText && !system->m_endText->IsHidden()) {
            const CRect drawn = DrawTrackTextAtOffset(*system->m_endText, dc, page.m_zoom, r.left, r.bottom);
            LayoutRecorder::Block(dc, PageBlock::kEndText, *system->m_endText, drawn, page.m_zoom, system);
            next = std::max(next, ClampedSum(r.bottom, MeasureTrackText(*system->m_endText, dc).Height()));
        }
        y = ClampedSum(next, gap);
    }
    return area;
}
