// The view's alfabeto commands: the chart manager shown and hidden, its
// letter entered at the caret, the current chord offered to the chart, and
// the chord's alfabeto letter, position, barre and symbol changed.
#include "view/ui/PellarkView.h"

#include "framework/ui/CommandIds.h"
#include "framework/ui/UiPrompts.h"
#include "model/commands/StaffCursor.h"
#include "model/instruments/InstrumentDlg.h"
#include "model/ui/FontChooser.h"
#include "view/ui/ChordChartDlg.h"

namespace {

// Null when the chord carries no letter event. The toggle command dereferences the result
// unchecked, relying on CanAlfabetoCommand having found a letter first.
CMetaEvent* LetterEvent(nChord& chord)
{
    return chord.events.FindType(MetaType::AlfabetoLetter);
}

} // namespace

// Builds the manager once and keeps it, so later calls return the same dialog with its state. Both
// callbacks capture this view, which also owns the dialog, so they cannot outlive it.
CChordChartDlg& CPellarkView::ChordChartDialog()
{
    if (!m_chordChart) {
        m_chordChart = std::make_unique<CChordChartDlg>(this);
        m_chordChart->setWindowFlag(Qt::Tool);
        m_chordChart->SetInsert([this] { OnInsertAlfabetoOrChart(); });
        m_chordChart->SetChartChanged([this](const CTabInstrument& edited) { TakeBackChart(edited); });
    }
    return *m_chordChart;
}

// Tests the pointer instead of calling ChordChartDialog(), so that asking does not create the
// dialog.
bool CPellarkView::IsChordChartShown() const
{
    return m_chordChart && m_chordChart->isVisible();
}

void CPellarkView::ToggleChordChart()
{
    CInstrument* part = GetCurrentPart();
    if (!part) return;
    CChordChartDlg& dialog = ChordChartDialog();
    if (dialog.isVisible()) {
        dialog.hide();
        return;
    }
    CInstrumentDlg& definition = DefinitionOf(*part);
    // Remembered so that TakeBackChart can tell whether the current part still uses the definition
    // whose chart is being edited.
    m_chartDefinition = &definition;
    dialog.SetInstrument(definition.m_tab);
    dialog.show();
}

void CPellarkView::TakeBackChart(const CTabInstrument& edited)
{
    // The manager edits a copy: its chart goes back to the definition it was
    // opened on, while that is still the current part's.
    CInstrument* part = GetCurrentPart();
    // Addresses are compared before the stored pointer is dereferenced: it is used only when it
    // equals the definition of a part that exists now. After a move to a part with another
    // definition, the edit is refused with a beep.
    if (!part || &DefinitionOf(*part) != m_chartDefinition) {
        Beep();
        return;
    }
    m_doc->BeginEdit();
    // Only the alfabeto chart is taken over; other settings in the edited copy are ignored.
    edited.m_alfabeto.CopyTo(m_chartDefinition->m_tab.m_alfabeto);
    m_doc->EndEdit(true);
    m_doc->UpdateAllViews(nullptr);
}

bool CPellarkView::OnInsertAlfabetoOrChart()
{
    // An index of 255 counts as no letter chosen.
    if (!m_chordChart || m_chordChart->LetterIndex() == 255) {
        Beep();
        return false;
    }
    // Mode 1 is not passed on itself; ReadMode() supplies the input mode in its place.
    const int mode = m_chordChart->Mode() == 1 ? m_chordChart->ReadMode() : m_chordChart->Mode();
    if (!OnPaletteCharacter(mode, m_rhythm, m_chordChart->Letter())) {
        Beep();
        return false;
    }
    return true;
}

// Null during playback too, which disables every command gated by CanAlfabetoCommand. A non-null
// result also guarantees a current part, which OnAlfabetoCommand dereferences without a further
// check.
nChord* CPellarkView::AlfabetoChord() const
{
    const CClef* staff = GetCurrentStave();
    if (IsPlaying() || !staff || !staff->IsTablature() || !GetCurrentPart()) return nullptr;
    nChord* chord = m_doc->GetCurrentChord();
    return chord && chord->Kind() == nChord::Ordinary ? chord : nullptr;
}

// Adding to the chart needs a chord without a letter, while the letter's own commands need one
// that has it. The barre, strumming, font and display commands need just the chord.
bool CPellarkView::CanAlfabetoCommand(int id) const
{
    nChord* chord = AlfabetoChord();
    if (!chord) return false;
    const bool hasLetter = LetterEvent(*chord) != nullptr;
    switch (id) {
    case cmd::kAddChordToAlfabeto: return !hasLetter;
    case cmd::kRaiseAlfabetoPosition:
    case cmd::kEditAlfabetoLetter:
    case cmd::kToggleAlfabetoSymbol:
    case cmd::kRemoveAlfabeto: return hasLetter;
    default: return true;
    }
}

// Reads the part's definition without asking for a chord, so the check marks stay right on a
// notation staff or during playback, when the commands themselves are disabled.
bool CPellarkView::IsAlfabetoChecked(int id) const
{
    CInstrument* part = GetCurrentPart();
    if (!part) return false;
    const CTabInstrument& tab = DefinitionOf(*part).m_tab;
    if (id == cmd::kBaroqueStrumming) return (tab.m_baroqueOptions & 1) != 0;
    if (id == cmd::kShowAlfabeto) return tab.m_alfabeto.m_switch != 0;
    return false;
}

bool CPellarkView::OnAlfabetoCommand(int id)
{
    nChord* chord = AlfabetoChord();
    if (!chord || !CanAlfabetoCommand(id)) return false;
    CTabInstrument& tab = DefinitionOf(*GetCurrentPart()).m_tab;
    // Stays true for the unconditional changes; cases that can be cancelled or refused overwrite
    // it. A false result means no undo step.
    bool changed = true;
    switch (id) {
    case cmd::kAddChordToAlfabeto:
        changed = tab.m_alfabeto.RunForChord(*chord) != 0;
        // A hidden manager needs no refresh, since ToggleChordChart loads the chart again when it
        // opens.
        if (changed && IsChordChartShown()) m_chordChart->SetInstrument(tab);
        break;
    case cmd::kRaiseBarre:
    case cmd::kLowerBarre:
        for (nNotes* n : chord->notes.items())
            if (n) n->pitch = static_cast<BYTE>(n->pitch + (id == cmd::kRaiseBarre ? 1 : -1));
        EchoChord(chord);
        break;
    case cmd::kRaiseAlfabetoPosition: {
        // The root fret position sits in the upper four bits, hence the limit of 15: 3 frets are
        // stored as 48, and 48 >> 4 gives 3 again.
        int frets = chord->markByte >> 4;
        changed = UiPrompts().GetNumber(this, "Number of frets to raise root fret position:", 0, 15, frets);
        if (changed) chord->markByte = static_cast<BYTE>(frets * 16);
        break;
    }
    case cmd::kEditAlfabetoLetter: changed = chord->EditAlfabetoEvent() != 0; break;
    // Flips bit 0 alone and leaves the other bits of the value as they are.
    case cmd::kToggleAlfabetoSymbol: LetterEvent(*chord)->value2 ^= 1; break;
    case cmd::kBaroqueStrumming: tab.m_baroqueOptions ^= 1; break;
    case cmd::kAlfabetoFont: changed = ChooseFont(tab.m_alfabeto.m_font, this); break;
    case cmd::kShowAlfabeto: tab.m_alfabeto.m_switch = tab.m_alfabeto.m_switch ? 0 : 1; break;
    case cmd::kRemoveAlfabeto:
        chord->events.RemoveType(MetaType::AlfabetoLetter);
        chord->events.RemoveType(MetaType::AlfabetoChart);
        break;
    default: return false;
    }
    // Other views are told only of a real change, but this one repaints even after a cancelled
    // dialog.
    if (changed) m_doc->UpdateAllViews(nullptr);
    viewport()->update();
    return changed;
}

void CPellarkView::RegisterAlfabetoCommands()
{
    using V = CPellarkView;
    // Only the two switches among them have a check mark.
    RegisterRange(cmd::kAddChordToAlfabeto, cmd::kToggleAlfabetoSymbol, &V::OnAlfabetoCommand, &V::CanAlfabetoCommand);
    RegisterRange(cmd::kBaroqueStrumming, cmd::kBaroqueStrumming, &V::OnAlfabetoCommand, &V::CanAlfabetoCommand,
                  &V::IsAlfabetoChecked);
    RegisterRange(cmd::kAlfabetoFont, cmd::kAlfabetoFont, &V::OnAlfabetoCommand, &V::CanAlfabetoCommand);
    RegisterRange(cmd::kShowAlfabeto, cmd::kShowAlfabeto, &V::OnAlfabetoCommand, &V::CanAlfabetoCommand,
                  &V::IsAlfabetoChecked);
    RegisterRange(cmd::kRemoveAlfabeto, cmd::kRemoveAlfabeto, &V::OnAlfabetoCommand, &V::CanAlfabetoCommand);
    // Registered without an enabling test: the handler itself beeps when no letter can be entered.
    Register(cmd::kInsertAlfabetoOrChart, &V::OnInsertAlfabetoOrChart);
}
