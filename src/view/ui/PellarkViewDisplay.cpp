// The display commands of the view: the page's colour syntax, coloured
// voices and system trackers, the current definition's tablature kind and
// glyph position and the voices a staff shows; the reformat commands.
// The display switches change no music and take no undo step; the table
// marks those the document keeps as modifying it. The reformats are edits
// of the table: the router takes their undo step.
#include "view/pages/DocumentPages.h"
#include "view/ui/PellarkView.h"

#include "document/ui/DocumentDialogs.h"
#include "framework/gdi/qt/QtDC.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/PrinterPage.h"

void CPellarkView::RegisterDisplayCommands()
{
    using V = CPellarkView;
    Register(cmd::kColorSyntax, &V::OnColorSyntax, nullptr, &V::IsColorSyntaxOn);
    Register(cmd::kColoredVoices, &V::OnColoredVoices, nullptr, &V::IsColoredVoicesOn);
    Register(cmd::kSystemTrackers, &V::OnSystemTrackers, nullptr, &V::IsSystemTrackersOn);
    RegisterRange(cmd::kFrenchTablature, cmd::kItalianTablature, &V::OnNotationKind, &V::HasTablatureStaveFor,
                  &V::IsNotationKind);
    RegisterRange(cmd::kMixedTablature, cmd::kGuitarBeamMode, &V::OnTablatureVariant, &V::HasTablatureStaveFor,
                  &V::IsNotationKind);
    Register(cmd::kTablatureAcrossLine, &V::OnTablatureAcrossLine, &V::HasTablatureStave, &V::IsTablatureAcrossLine);
    RegisterRange(cmd::kViewHighVoice, cmd::kViewBothVoices, &V::OnVoiceView, nullptr, &V::IsVoiceView);
    Register(cmd::kReformatPage, &V::OnReformatPage, &V::HasSection);
    Register(cmd::kResetTitlesPosition, &V::OnResetTitlesPosition, &V::HasSection);
    Register(cmd::kReformatAllSections, &V::OnReformatAllSections, &V::HasSection);
    Register(cmd::kPositionTitles, &V::OnPositionTitles, &V::HasSection);
    Register(cmd::kViewEventPlacements, &V::OnViewEventPlacements, nullptr, &V::IsViewEventPlacementsOn);
}

bool CPellarkView::OnReformatPage()
{
    return ReformatPage(false);
}

bool CPellarkView::OnResetTitlesPosition()
{
    return ReformatPage(true);
}

bool CPellarkView::ReformatPage(bool dialog)
{
    CPageDlg& page = m_doc->m_settings.m_pageSettings;
    CImageDC screen(1, 1, logicalDpiX());
    std::function<bool(PageReformat&)> ask;
    if (dialog)
        ask = [this, &page](PageReformat& values) {
            const auto& run = InstalledDocumentDialogs().reformatPage;
            return run && run(this, values, page);
        };
    // The paper is read after the dialog, whose "Page format" may change it.
    const bool changed =
        ReformatSection(*m_doc, screen, GetPrinterPageSize(page.m_printerLandscape != 0, page.m_paperSize), ask);
    m_doc->UpdateAllViews(nullptr);
    Repaint();
    return changed;
}

bool CPellarkView::OnReformatAllSections()
{
    // Laid out at 100 percent whatever the zoom shown.
    CPageDlg& page = m_doc->m_settings.m_pageSettings;
    const int kept = page.m_zoom;
    page.m_zoom = 100;
    UpdateScrollSizes();
    const bool changed = ReformatPage(true);
    page.m_zoom = kept;
    UpdateScrollSizes();
    Repaint();
    return changed;
}

void CPellarkView::OnPositionTitles()
{
    SetZoom(100);
    CImageDC screen(1, 1, logicalDpiX());
    LayoutTitlesForPrinter(*m_doc, screen, 2, 1, 0);
    setFocus();
    GoToSystem(0);
    m_currentPage = 0;
    OnKeyNavigation(Qt::Key_Home, Qt::NoModifier);
    ScrollToPosition(CPoint(0, 0));
    Repaint();
}

bool CPellarkView::OnViewEventPlacements()
{
    bool& on = m_doc->m_settings.m_pageSettings.m_showEventPlacements;
    on = !on;
    Repaint();
    return true;
}

bool CPellarkView::IsViewEventPlacementsOn() const
{
    return m_doc->m_settings.m_pageSettings.m_showEventPlacements;
}

void CPellarkView::Repaint()
{
    InvalidateLayout();
    viewport()->update();
    m_doc->NotifyStateChanged();
}

bool CPellarkView::OnColorSyntax()
{
    int& on = m_doc->m_settings.m_pageSettings.m_colorSyntax;
    on = on ? 0 : 1;
    Repaint();
    return true;
}

bool CPellarkView::IsColorSyntaxOn() const
{
    return m_doc->m_settings.m_pageSettings.m_colorSyntax != 0;
}

bool CPellarkView::OnColoredVoices()
{
    bool& on = m_doc->m_settings.m_pageSettings.m_coloredVoices;
    on = !on;
    Repaint();
    return true;
}

bool CPellarkView::IsColoredVoicesOn() const
{
    return m_doc->m_settings.m_pageSettings.m_coloredVoices;
}

void CPellarkView::OnSystemTrackers()
{
    int& on = m_doc->m_settings.m_pageSettings.m_systemTrackers;
    on = on ? 0 : 1;
    Repaint();
}

bool CPellarkView::IsSystemTrackersOn() const
{
    return m_doc->m_settings.m_pageSettings.m_systemTrackers != 0;
}

CInstrumentDlg* CPellarkView::CurrentDefinition() const
{
    CInstrument* part = GetCurrentPart();
    return part ? part->m_definition : nullptr;
}

bool CPellarkView::OnNotationKind(int id)
{
    CInstrumentDlg* d = CurrentDefinition();
    if (!d) return false;
    d->m_tab.m_style = id - cmd::kFrenchTablature;
    Repaint();
    setFocus();
    return true;
}

bool CPellarkView::IsNotationKind(int id) const
{
    const CInstrumentDlg* d = CurrentDefinition();
    return d && d->m_tab.m_style == id - cmd::kFrenchTablature;
}

// The two tablature variants share the kind word with the kinds: 3 letters
// with numbers for the diapasons, 4 the guitar beam mode. Either switches
// on from no variant and back to plain French tablature.
bool CPellarkView::OnTablatureVariant(int id)
{
    CInstrumentDlg* d = CurrentDefinition();
    if (!d) return false;
    const bool plain = d->m_tab.m_style < CTabInstrument::styleMixed;
    d->m_tab.m_style = plain ? id - cmd::kFrenchTablature : CTabInstrument::styleFrench;
    Repaint();
    setFocus();
    return true;
}

// Glyphs across the lines unless they are drawn between them.
bool CPellarkView::OnTablatureAcrossLine()
{
    CInstrumentDlg* d = CurrentDefinition();
    if (!d) return false;
    d->m_tab.m_drawOnLines = d->m_tab.m_drawOnLines ? 0 : 1;
    Repaint();
    setFocus();
    return true;
}

bool CPellarkView::IsTablatureAcrossLine() const
{
    const CInstrumentDlg* d = CurrentDefinition();
    return d && d->m_tab.m_drawOnLines == 0;
}

bool CPellarkView::OnVoiceView(int id)
{
    if (!GetCurrentStave() || !CurrentDefinition()) return false;
    // The staff of the part in every system and in the definition, which a
    // document read anew takes the staves from.
    m_doc->GetCurrentSection()->SetStaffOptionInAllSystems(id - cmd::kViewHighVoice);
    Repaint();
    PlaceCaret();
    return true;
}

bool CPellarkView::IsVoiceView(int id) const
{
    const CClef* staff = GetCurrentStave();
    return staff && staff->m_voicesShown == id - cmd::kViewHighVoice;
}
