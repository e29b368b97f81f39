// The document's display switches: the tablature flags, transposition, flag
// and beam style, line thickness and the per-instrument and per-system
// switches. Each stored value marks the document modified (the table says
// which), so that closing asks to save it.
#include "document/doc/PellarkDoc.h"
#include "framework/ui/CommandIds.h"
#include "shell/DocumentController.h"

namespace {

// The flag-style word of the last two styles: ternary beams, baroque groups.
constexpr int kTernaryBeams = 16;
constexpr int kBaroqueGroups = 32;
// 0x70 covers bits 16, 32 and 64, so it takes in both group styles above while leaving out the two
// low bits of the single-flag styles.
constexpr int kBeamGroupBits = 0x70;

int FlagStyleValue(int id)
{
    // Relies on the command ids being consecutive with the four flag styles first: offset 2 gives
    // 2, offset 4 gives 16 and offset 5 gives 32.
    const int index = id - cmd::kSingleFlags;
    return index < 4 ? index : index == 4 ? kTernaryBeams : kBaroqueGroups;
}

} // namespace

void CDocumentController::RegisterDisplayCommands()
{
    using C = CDocumentController;
    Register(cmd::kFitWidth, &C::OnFitWidth);
    RegisterRange(cmd::kTabFlagsEnglish, cmd::kTabFlagsOstrel, &C::OnTabStyle, &C::HasInstrumentAt, &C::IsTabStyle);
    RegisterRange(cmd::kSemitones0, cmd::kSemitones12, &C::OnSemitones, &C::HasInstrumentAt, &C::IsSemitones);
    RegisterRange(cmd::kSingleFlags, cmd::kBaroqueGroups, &C::OnFlagStyle, &C::HasInstrumentAt, &C::IsFlagStyle);
    // Needs no instrument, since the thickness is a page setting of the whole document; hence no
    // enabling test.
    RegisterRange(cmd::kLineThickness005, cmd::kLineThicknessThick, &C::OnLineThickness, nullptr, &C::IsLineThickness);
    RegisterRange(cmd::kCloseSystems, cmd::kShowBarlines, &C::OnInstrumentSwitch, &C::HasInstrumentAt,
                  &C::IsInstrumentSwitchOn);
    Register(cmd::kHideSystem, &C::OnHideSystem, &C::HasSystems);
    Register(cmd::kPlayRepeats, &C::OnPlayRepeats, &C::HasSection, &C::IsPlayRepeatsOn);
}

void CDocumentController::OnFitWidth()
{
    // Stores nothing and so reports no change; it only has the views drawn again.
    m_doc.UpdateAllViews(nullptr);
}

bool CDocumentController::OnTabStyle(int id)
{
    CInstrumentDlg* d = CurrentDefinition();
    if (!d) return false;
    // The stored style is the offset from the first id, so the order of the ids is part of the
    // saved data. IsTabStyle makes the same subtraction.
    d->m_tab.m_flagStyle = id - cmd::kTabFlagsEnglish;
    m_doc.UpdateAllViews(nullptr);
    return true;
}

bool CDocumentController::IsTabStyle(int id) const
{
    const CInstrumentDlg* d = CurrentDefinition();
    return d && d->m_tab.m_flagStyle == id - cmd::kTabFlagsEnglish;
}

bool CDocumentController::OnSemitones(int id)
{
    CInstrumentDlg* d = CurrentDefinition();
    if (!d) return false;
    // The offset is the number of semitones, 0 to 12. It belongs to the MIDI settings, so the
    // views are not redrawn.
    d->m_midi.m_transposition = id - cmd::kSemitones0;
    return true;
}

bool CDocumentController::IsSemitones(int id) const
{
    const CInstrumentDlg* d = CurrentDefinition();
    return d && d->m_midi.m_transposition == id - cmd::kSemitones0;
}

bool CDocumentController::OnFlagStyle(int id)
{
    CInstrumentDlg* d = CurrentDefinition();
    if (!d) return false;
    LONG& word = d->m_tab.m_flagGrouping;
    // The new style replaces the old one, and only bit 0x80 of the old word survives. With a word
    // of 0x82 and ternary beams chosen, 0x10 | 0x80 gives 0x90, which IsFlagStyle masks with 0x70
    // to 0x10 and recognizes as ternary. The mask 0xF3 lets the values 0 to 3, 16 and 32 through
    // unchanged.
    word = (FlagStyleValue(id) & 0xF3) | (word & 0x80);
    m_doc.UpdateAllViews(nullptr);
    return true;
}

bool CDocumentController::IsFlagStyle(int id) const
{
    const CInstrumentDlg* d = CurrentDefinition();
    if (!d) return false;
    const int word = d->m_tab.m_flagGrouping;
    const int value = FlagStyleValue(id);
    // A beamed group is not also shown as single flags.
    if (value < 4) return (word & kBeamGroupBits) == 0 && (word & 3) == value;
    return (word & kBeamGroupBits) == value;
}

bool CDocumentController::OnLineThickness(int id)
{
    // Stores the position of the command in its range, not a measure: the first thickness command
    // stores 0.
    m_doc.m_settings.m_pageSettings.m_tabLineThickness = id - cmd::kLineThickness005;
    m_doc.UpdateAllViews(nullptr);
    return true;
}

bool CDocumentController::IsLineThickness(int id) const
{
    return m_doc.m_settings.m_pageSettings.m_tabLineThickness == id - cmd::kLineThickness005;
}

// Points into the current definition, so one lookup serves both the toggle and the check mark. The
// result is null without a definition or for an id in the range that is not listed, and callers
// must test it. Use it at once, as another definition may become current later.
LONG* CDocumentController::InstrumentSwitch(int id) const
{
    CInstrumentDlg* d = CurrentDefinition();
    if (!d) return nullptr;
    switch (id) {
    case cmd::kCloseSystems: return &d->m_closeSystems;
    case cmd::kShortSignatures: return &d->m_shortTimeSignatures;
    case cmd::kHideOrnaments: return &d->m_hideOrnaments;
    case cmd::kShowBarlines: return &d->m_showBarLines;
    default: return nullptr;
    }
}

bool CDocumentController::OnInstrumentSwitch(int id)
{
    // The toggle writes through this pointer, and any nonzero value counts as on and becomes 0.
    LONG* on = InstrumentSwitch(id);
    if (!on) return false;
    *on = *on ? 0 : 1;
    // The tablature instrument keeps the saved copy of this one.
    if (id == cmd::kShortSignatures) CurrentDefinition()->m_tab.m_shortTimeSignatures = *on;
    m_doc.UpdateAllViews(nullptr, 1);
    return true;
}

bool CDocumentController::IsInstrumentSwitchOn(int id) const
{
    const LONG* on = InstrumentSwitch(id);
    return on && *on;
}

bool CDocumentController::OnHideSystem()
{
    CStaveArray* system = m_doc.GetCurrentSystem();
    if (!system) return false;
    // Sets the mark and does not toggle it: hiding a hidden system again changes nothing, and
    // OnShowHiddenSystems is the way back.
    system->m_skip = 1;
    m_doc.UpdateAllViews(nullptr);
    return true;
}

bool CDocumentController::OnPlayRepeats()
{
    CSystemArray* section = m_doc.GetCurrentSection();
    if (!section) return false;
    // Concerns MIDI playing only, so no view is redrawn.
    section->m_midiRepeats = section->m_midiRepeats ? 0 : 1;
    return true;
}

bool CDocumentController::IsPlayRepeatsOn() const
{
    const CSystemArray* section = m_doc.GetCurrentSection();
    return section && section->m_midiRepeats;
}
