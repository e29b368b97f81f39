// The commands on the instrument of the current part: the "Instrument
// properties" sheet, adding and deleting a staff, the MIDI switches, the
// ornament table and the alfabeto chart.
#include "framework/ui/CommandIds.h"
#include "model/commands/SectionCommands.h"
#include "model/ui/InstrumentSheet.h"
#include "shell/CorvinTabApp.h"
#include "shell/DocumentController.h"
#include "shell/MainFrame.h"
#include "shell/dialogs/OrnamentDialogs.h"
#include "view/ui/ChordChartDlg.h"

// IsMidiSwitchOn and OnMidiSwitch both go through this table, so a new switch needs one row here
// to be shown and toggled alike. An id outside the table gives nullopt, which both callers treat
// as no switch.
std::optional<MidiSwitch> CDocumentController::MidiSwitchOf(int id)
{
    using S = MidiSwitch;
    static constexpr std::pair<int, S> kSwitches[] = {{cmd::kMuteInstrument, S::Mute},
                                                      {cmd::kMonophonic, S::Monophonic},
                                                      {cmd::kPlayOrnaments, S::PlayOrnaments},
                                                      {cmd::kResonate, S::Resonate},
                                                      {cmd::kEnableEcho, S::Echo},
                                                      {cmd::kEnableOctaves, S::DiapasonOctaves},
                                                      {cmd::kVoicesToChannel, S::VoicesToChannel}};
    for (const auto& [command, which] : kSwitches)
        if (command == id) return which;
    return std::nullopt;
}

// Follows the current indices from section to system to part, then uses the part index to pick the
// definition. Every index is checked before use, and a null result is what the handlers below take
// as having no instrument.
CInstrumentDlg* CDocumentController::CurrentDefinition() const
{
    CSystemArray* section = m_doc.GetCurrentSection();
    if (!section || section->m_currentSystem < 0 || section->m_currentSystem >= section->GetSize()) return nullptr;
    const CStaveArray* system = section->GetAt(section->m_currentSystem);
    if (!system || system->m_currentPart < 0 || system->m_currentPart >= system->GetSize()) return nullptr;
    // The part index comes from the system but is used on the definitions, so it is checked
    // against both sizes: with 3 definitions, part 3 gives null.
    if (system->m_currentPart >= section->m_definitions.GetSize()) return nullptr;
    return section->m_definitions.GetAt(system->m_currentPart);
}

bool CDocumentController::HasInstrument() const
{
    return CurrentDefinition() != nullptr;
}

bool CDocumentController::CanDeleteStaff() const
{
    // HasInstrument has checked the section, the system and the part index, which the chain of
    // GetAt calls below relies on.
    if (!HasInstrument()) return false;
    CSystemArray* section = m_doc.GetCurrentSection();
    const CInstrument* part =
        section->GetAt(section->m_currentSystem)->GetAt(section->GetAt(section->m_currentSystem)->m_currentPart);
    // With two or more staves, deleting one still leaves the part a staff.
    return part && part->GetSize() >= 2;
}

bool CDocumentController::IsMidiSwitchOn(int id) const
{
    CInstrumentDlg* d = CurrentDefinition();
    const auto which = MidiSwitchOf(id);
    // The optional is dereferenced only after both tests have passed.
    return d && which && d->SwitchFlag(*which);
}

bool CDocumentController::OnInstrumentProperties()
{
    CSystemArray* section = m_doc.GetCurrentSection();
    if (!section || !HasInstrument()) return false;
    QWidget* parent = m_app ? m_app->MainFrame() : nullptr;
    // The sheet is passed as a callback that returns true only for result 1, so the command code
    // works without knowing the dialog.
    const bool changed =
        EditInstrumentProperties(*section, [parent](CInstrumentDlg& d) { return EditInstrumentSheet(parent, d) == 1; });
    if (changed) m_doc.UpdateAllViews(nullptr, 0);
    return changed;
}

bool CDocumentController::OnAddStaff()
{
    CSystemArray* section = m_doc.GetCurrentSection();
    if (!section || !HasInstrument()) return false;
    QWidget* parent = m_app ? m_app->MainFrame() : nullptr;
    // Only a result of 1 counts as an added staff; otherwise the views are left alone.
    const bool added = AddStaffToCurrentPart(
                           *section, [parent](CInstrumentDlg& d) { return EditInstrumentSheet(parent, d) == 1; }) == 1;
    if (added) m_doc.UpdateAllViews(nullptr, 0);
    return added;
}

bool CDocumentController::OnDeleteStaff()
{
    CSystemArray* section = m_doc.GetCurrentSection();
    if (!section || !CanDeleteStaff()) return false;
    // A result of 0 means that no staff was deleted, so no change is reported.
    if (DeleteCurrentStaff(*section) == 0) return false;
    m_doc.UpdateAllViews(nullptr, 0);
    return true;
}

bool CDocumentController::OnMidiSwitch(int id)
{
    CInstrumentDlg* d = CurrentDefinition();
    const auto which = MidiSwitchOf(id);
    if (!d || !which) return false;
    // The flag is flipped in the definition itself. Only a state change is announced, without the
    // view update that the other edits make.
    d->ToggleMidiSwitch(*which);
    m_doc.NotifyStateChanged();
    return true;
}

bool CDocumentController::OnCustomizeOrnaments()
{
    CInstrumentDlg* d = CurrentDefinition();
    if (!d) return false;
    // The dialog changes the table at once: the copy tells whether it did.
    const COrnamentTable before(d->m_glyphPage.m_table);
    CCustomOrnamentDlg dialog(d->m_glyphPage.m_table, m_app ? m_app->MainFrame() : nullptr);
    // The dialog's result is ignored, because the table may have changed however it was closed.
    // The comparison below decides instead.
    dialog.DoModal();
    // The glyph codes are filled again from the table after every run of the dialog, before the
    // views are updated.
    d->m_glyphPage.FillGlyphCodes();
    bool changed = false;
    // The loop ends at the first difference in glyph or glyph kind, and the two size tests keep
    // both GetAt calls in range.
    for (int i = 0; i < before.GetSize() && i < d->m_glyphPage.m_table.GetSize() && !changed; ++i)
        changed = before.GetAt(i)->m_glyph != d->m_glyphPage.m_table.GetAt(i)->m_glyph ||
                  before.GetAt(i)->m_glyphKind != d->m_glyphPage.m_table.GetAt(i)->m_glyphKind;
    if (changed) m_doc.UpdateAllViews(nullptr, 0, m_doc.GetCurrentSystem());
    return changed;
}

bool CDocumentController::OnConfigureChordCharts()
{
    CInstrumentDlg* d = CurrentDefinition();
    if (!d) return false;
    // The chart editor works directly on the definition's m_tab and its result says whether the
    // views need an update.
    if (!CChordChartDlg::EditChart(m_app ? m_app->MainFrame() : nullptr, d->m_tab)) return false;
    m_doc.UpdateAllViews(nullptr, 0);
    return true;
}

bool CDocumentController::OnImportDefaultInstrument()
{
    CSystemArray* section = m_doc.GetCurrentSection();
    // The application supplies the default instrument, so it is required here. A current
    // instrument is not, unlike in the commands above.
    if (!section || !m_app) return false;
    auto* definition = new CInstrumentDlg;
    definition->CopyFrom(m_app->DefaultInstrument());
    // The section receives the raw pointer, and this method does not delete it.
    section->AddInstrument(definition);
    m_doc.UpdateAllViews(nullptr, 0);
    return true;
}
