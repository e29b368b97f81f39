#include "view/staff/PageDrawOptions.h"

#include "document/settings/PageSettings.h"
#include "model/instruments/InstrumentDlg.h"
#include "view/fonts/FontRecordDraw.h"

#include <algorithm>

PageDrawOptions PageDrawOptionsFor(const CPageDlg* page, const CDC& dc)
{
    PageDrawOptions o;
    o.printing = dc.IsPrinting();
    // Only page settings turn the colour syntax off; without them the
    // definitions' colours are drawn.
    o.draw.colourSyntax = true;
    if (!page) return o;
    o.hasPage = true;
    o.draw.zoom = DrawingZoom(page, dc);
    o.draw.colourSyntax = page->m_colorSyntax != 0;
    o.draw.systemTrackers = page->m_systemTrackers != 0;
    o.draw.smallFont = TextFontSpecOf(page->m_fonts[CPageDlg::kSmallFont]);
    o.proportional = page->m_proportionalShown != 0;
    // Stored values beyond anything the settings offer are bounded here, so
    // the sizes made from them cannot overflow.
    o.fixedColumnWidth = std::clamp(page->m_columnWidth, 0, 9999);
    o.lineThickness = std::clamp(page->m_tabLineThickness, 0, 100);
    o.barNumbers = page->m_everyFifthBarNumber != 0;
    o.barNumberHeight = std::clamp(page->m_barNumberHeight, 0, 100);
    o.colouredVoices = page->m_coloredVoices;
    o.bracketSystems = page->m_bracketSystems != 0;
    const SystemIndent* indent = SystemIndent::Current();
    o.indent = std::clamp(indent ? indent->millimetres : page->m_leftOffset, -10, 10);
    return o;
}

SystemIndent*& SystemIndent::Current()
{
    thread_local SystemIndent* current = nullptr;
    return current;
}

int DrawingZoom(const CPageDlg* page, const CDC& dc)
{
    // A zoom below 10 % would make nothing of the staff; none is stored that low.
    return page && !dc.IsPrinting() ? std::max(10, page->m_zoom) : 100;
}

COLORREF ColourSetting(const PageDrawOptions& o, const CInstrumentDlg* def, int index)
{
    if (!def || (o.hasPage && !o.draw.colourSyntax)) return 0;
    // Some settings are font words whose high byte carries no colour.
    return def->GetGlyphSetting(index) & 0x00FFFFFF;
}
