#include "view/pages/PageBreaks.h"
#include "view/staff/StaffLayout.h"
#include "view/staff/StaffPainter.h"

#include "document/doc/PellarkDoc.h"
#include "framework/core/MulDiv.h"
#include "framework/gdi/BoundsDC.h"
#include "view/draw/GraphicUtil.h"
#include "view/pages/PageServices.h"
#include "view/pages/TrackTextDraw.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace {

// The empty place of a missing entry, as the page drawing leaves it.
constexpr int kEmptyPlace = 200;
// Room left between the ink of one system and the next.
constexpr int kInkGap = 20;

} // namespace

int PageMusicHeight(const CPellarkDoc& doc)
{
    const CPageDlg& page = doc.m_settings.m_pageSettings;
    const PrinterPage printer = GetPrinterPage();
    const int height = MulDiv(printer.physicalHeight, 254, std::max(printer.dpiY, 1));
    return std::max(1, height - page.m_topMargin - page.m_bottomMargin);
}

SystemExtent MeasureSystem(CPellarkDoc& doc, CStaveArray* system, CLayoutSink* layout)
{
    if (!system) return {0, kEmptyPlace};
    // Drawn for print, at zoom 100 whatever the screen's, into no page's footnotes.
    CPageDlg& page = doc.m_settings.m_pageSettings;
    // A system measured alone carries no clef change from another.
    ClefCarry none;
    const CurrentScope<ClefCarry> carried(none);
    const MeasuringDraw measuring;
    ActiveDocumentScope active(&doc);
    CDC* measure = GetMeasuringDevice();
    const int dpi = measure ? measure->GetDeviceCaps(LOGPIXELSY) : 600;
    const PrinterPage printer = GetPrinterPage();
    const int width = MulDiv(printer.physicalWidth, dpi, std::max(printer.dpiX, 1));
    // Far enough down that ink above the system is kept.
    const int top = 4 * MulDiv(printer.physicalHeight, dpi, std::max(printer.dpiY, 1));
    CBoundsDC dc(dpi, dpi, true, CSize(width, 8 * top), measure);
    dc.SetLayoutSink(layout);
    // Only the extent is wanted unless the layout is: each part is drawn once.
    InkBoxDrawing boxOnly{layout ? nullptr : &dc};
    const CurrentScope<InkBoxDrawing> once(boxOnly);
    GraphicUtil g(&dc, 100);
    CRect r(MulDiv(ClampedSum(page.m_leftMargin, SystemLeftOffset(*system, page) * 10), dpi, 254), top,
            width - MulDiv(page.m_rightMargin, dpi, 254), top);
    DrawSystem(*system, g, page, 0, r);
    int bottom = std::max(r.bottom, top);
    if (system->m_endText && !system->m_endText->IsHidden())
        bottom = std::max(bottom, ClampedSum(r.bottom, MeasureTrackText(*system->m_endText, dc).Height()));
    const CRect& ink = dc.Bounds();
    int above = 0;
    if (!ink.IsRectEmpty()) {
        bottom = std::max(bottom, ClampedSum(ink.bottom, MulDiv(kInkGap, dpi, 254)));
        above = std::max(0, Extent(ink.top, top));
    }
    return {MulDiv(above, 254, dpi), MulDiv(Extent(top, bottom), 254, dpi)};
}

SystemExtent SystemExtentOf(CPellarkDoc& doc, CStaveArray* system)
{
    if (!system) return {0, kEmptyPlace};
    auto& extents = doc.m_pagination.extents;
    if (auto it = extents.find(system); it != extents.end()) return it->second;
    const SystemExtent e = MeasureSystem(doc, system);
    extents[system] = e;
    return e;
}

bool CPageBreaker::Add(const SystemExtent& e, bool emptyPlace, int headings)
{
    const int index = m_entries++;
    // Headings stand over the system's ink, at the top of a page as well.
    const int atTop = headings > 0 ? ClampedSum(ClampedSum(headings, e.above), e.height) : e.height;
    if (m_pages.empty()) {
        m_pages.push_back({index, 1});
        m_used = atTop;
        return true;
    }
    PageRun& page = m_pages.back();
    const int need = ClampedSum(ClampedSum(ClampedSum(m_used, e.above), headings), e.height);
    // An empty place rides on the page it follows and draws nothing there.
    if (emptyPlace || (page.count < m_max && need <= m_available)) {
        ++page.count;
        m_used = need;
        return false;
    }
    m_pages.push_back({index, 1});
    m_used = atTop;
    return true;
}

std::vector<PageRun> BreakIntoPages(CPellarkDoc& doc, const std::vector<CStaveArray*>& entries, int maxPerPage)
{
    CPageBreaker breaker(PageMusicHeight(doc), maxPerPage);
    for (CStaveArray* s : entries) breaker.Add(SystemExtentOf(doc, s), s == nullptr, HeadingRoom(doc, s));
    return breaker.Pages();
}

namespace {

class Stamp {
public:
    template <class... T> void Add(T... values) { (Mix(Bits(values)), ...); }
    std::uint64_t Value() const { return m_h; }

private:
    template <class T> static std::uint64_t Bits(T v)
    {
        if constexpr (std::is_pointer_v<T>)
            return reinterpret_cast<std::uintptr_t>(v);
        else
            return static_cast<std::uint64_t>(v);
    }
    void Mix(std::uint64_t v) { m_h ^= v + 0x9E3779B97F4A7C15ull + (m_h << 6) + (m_h >> 2); }
    std::uint64_t m_h = 0xCBF29CE484222325ull;
};

// What the drawing of system i reads that the relink after an edit of
// another system can change: its place in the section, its bar numbers,
// its key and the metre it starts in, and the timing of its chords.
std::uint64_t OutsideStamp(const CSystemArray& section, int i)
{
    Stamp h;
    const CStaveArray* system = section.GetAt(i);
    h.Add(i, section.GetSize());
    if (!system) return h.Value();
    h.Add(system->m_positionWord, system->m_restart, system->m_skip);
    const CBarArray& bars = system->m_bars;
    h.Add(bars.m_firstNumber, bars.m_nextNumber, bars.GetSize());
    for (const CBar* bar : bars)
        if (bar) h.Add(bar->m_value, bar->m_more, bar->m_first.x, bar->m_first.y);
    const CKey& key = system->m_key;
    h.Add(key.m_count, key.m_flats, key.m_tonicAccidental, key.m_modeWord, key.m_keyNameIndex);
    if (const CStaveArray* previous = i > 0 ? section.GetAt(i - 1) : nullptr)
        if (previous->GetSize() > 0 && previous->GetAt(0)) h.Add(previous->GetAt(0)->m_voice1.metreEvent);
    for (const CInstrument* part : *system) {
        if (!part) continue;
        h.Add(part->m_definition);
        for (const nChordArray* voice : {&part->m_voice1, &part->m_voice2}) {
            h.Add(voice->metreEvent);
            h.Add(voice->GetSize());
            const int base = voice->GetSize() > 0 && voice->GetAt(0) ? voice->GetAt(0)->startTick : 0;
            for (const nChord* c : *voice)
                if (c) h.Add(c->startTick - base, c->DurationTicks(), c->barIndex);
        }
    }
    return h.Value();
}

// What every system's size depends on beside the document: the device it
// is measured on and the page it must fit.
std::uint64_t MeasuringContext(const CPellarkDoc& doc)
{
    Stamp h;
    CDC* measure = GetMeasuringDevice();
    const PrinterPage printer = GetPrinterPage();
    h.Add(measure);
    h.Add(measure ? measure->GetDeviceCaps(LOGPIXELSY) : 0);
    h.Add(printer.physicalWidth, printer.physicalHeight, printer.dpiX, printer.dpiY, printer.landscape,
          PageMusicHeight(doc));
    return h.Value();
}

} // namespace

int BreakCurrentSection(CPellarkDoc& doc)
{
    PageBreakTable& layout = doc.m_pagination;
    if (doc.m_sections.IsEmpty()) {
        layout.Clear();
        return 0;
    }
    CSystemArray* s = doc.GetCurrentSection();
    const std::uint64_t context = MeasuringContext(doc);
    // An edit of one system's own music: the sizes of the systems it cannot
    // reach are kept; everything else is measured afresh.
    int edited = -1;
    if (layout.editedOnly && layout.section == s && layout.sectionSize == s->GetSize() &&
        layout.measuredContext == context)
        for (int i = 0; i < s->GetSize() && edited < 0; ++i)
            if (s->GetAt(i) == layout.editedOnly) edited = i;
    auto kept = std::move(layout.measured);
    layout.measured.clear();
    if (edited < 0) kept.clear();
    // Edits change what a system needs; freed systems must not be found again.
    layout.extents.clear();
    std::vector<CStaveArray*> systems;
    for (int i = 0; i < s->GetSize(); ++i) {
        CStaveArray* system = s->GetAt(i);
        systems.push_back(system);
        if (!system) continue;
        const std::uint64_t stamp = OutsideStamp(*s, i);
        const auto it = kept.find(system);
        const bool reached = i >= edited - 1 && i <= edited + 1;
        const SystemExtent e =
            it != kept.end() && !reached && it->second.stamp == stamp ? it->second.extent : MeasureSystem(doc, system);
        layout.extents[system] = e;
        layout.measured[system] = {e, stamp};
    }
    layout.measuredContext = context;
    layout.sectionPages = BreakIntoPages(doc, systems, s->PageStaves());
    if (layout.sectionPages.empty()) layout.sectionPages.push_back({0, 0});
    layout.section = s;
    layout.sectionSize = s->GetSize();
    return static_cast<int>(layout.sectionPages.size());
}
