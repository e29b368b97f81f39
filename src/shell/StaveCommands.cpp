// The commands on the current part's staves and voices and on the chords
// of the selection: the "Remove" clean-ups, tablature or notation, clefs,
// voice splitting and moving, bar shifts, the
// transposition, cloning and transformation of the selection, a course's
// tuning, the key analysis and the instrument's MIDI settings.
#include "framework/core/Prompt.h"
#include "framework/gdi/qt/QtDC.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/PrinterPage.h"
#include "framework/ui/QtStrings.h"
#include "framework/ui/UiPrompts.h"
#include "midi/ui/MidiControlsDlg.h"
#include "model/chords/KeyAdapter.h"
#include "model/commands/CursorOperations.h"
#include "model/commands/SectionCommands.h"
#include "shell/CorvinTabApp.h"
#include "shell/DocumentController.h"
#include "shell/MainFrame.h"
#include "shell/dialogs/EditingDialogs.h"
#include "shell/dialogs/TransformDialogs.h"
#include "view/pages/DocumentPages.h"
#include "view/ui/PellarkView.h"
#include "view/ui/SectionListBoxes.h"

#include <QApplication>
#include <QScreen>

#include <algorithm>
#include <utility>

namespace {

// The resolution the window draws the pages at.
int ScreenDpi()
{
    // Without a primary screen the pages are measured at 96 dpi.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
}

// Pairs a menu command with the section operation it runs.
struct StaveCommand {
    int id;
    StaffOperation op;
};
// Read twice: RegisterStaveCommands registers each row and OnStaveCommand looks the operation up
// by id, so a new clean-up without special handling needs only a row here.
constexpr StaveCommand kStaveCommands[] = {
    {cmd::kRemoveFingerings, StaffOperation::kRemoveFingerings},
    {cmd::kRemoveOrnaments, StaffOperation::kRemoveOrnaments},
    {cmd::kRemoveLinks, StaffOperation::kRemoveLinks},
    {cmd::kRemoveVoicingCues, StaffOperation::kRemoveVoicingCues},
    {cmd::kRemoveLyrics, StaffOperation::kRemoveLyrics},
    {cmd::kClearForcedBarlines, StaffOperation::kClearForcedBarlines},
    {cmd::kRemoveStaticSpaces, StaffOperation::kRemoveStaticSpaces},
    {cmd::kRemoveMetaEvents, StaffOperation::kRemoveMetaEvents},
    {cmd::kIndividualNoteValues, StaffOperation::kIndividualNoteValues},
};

} // namespace

// Binds each command to its handler and to the condition it needs. The handlers lean on these
// conditions: many dereference the current stave, instrument or definition without testing it
// again, so a weaker condition here can mean a null pointer there.
void CDocumentController::RegisterStaveCommands()
{
    using C = CDocumentController;
    Register(cmd::kSplitChordTied, &C::OnSplitChordTied, &C::HasStaff);
    RegisterRange(cmd::kShiftBarsDown, cmd::kShiftBarsUp, &C::OnShiftBars, &C::HasStaffAt);
    Register(cmd::kNoBarNumber, &C::OnToggleNoBarNumber, &C::HasStaff);
    Register(cmd::kInitialTimeSignature, &C::OnInitialTimeSignature, &C::HasStaff);
    Register(cmd::kResetEventPositions, &C::OnResetEventPositions, &C::HasSystems);
    Register(cmd::kCopyBarRange, &C::OnCopyBarRange, &C::HasStaff);
    // A range of one id, because OnStaveCommand takes the id as its argument, which handlers given
    // to Register do not. The version and transposition commands below are registered in the same
    // way.
    for (const StaveCommand& c : kStaveCommands) RegisterRange(c.id, c.id, &C::OnStaveCommand, &C::HasStaffAt);
    Register(cmd::kToggleNotation, &C::OnToggleNotation, &C::HasStaff);
    // The clef ids must stay consecutive and in the order of the clef numbers, since OnSetClef and
    // IsClef work by the distance from kClefG8.
    RegisterRange(cmd::kClefG8, cmd::kClefC, &C::OnSetClef, &C::HasStaffAt, &C::IsClef);
    Register(cmd::kSlantedBeams, &C::OnSlantedBeams, &C::HasInstrument, &C::IsSlantedBeams);
    Register(cmd::kChangeStringTuning, &C::OnChangeStringTuning, &C::HasInstrument);
    Register(cmd::kVoiceSplit, &C::OnVoiceSplit, &C::HasStaff);
    // A polyphonic instrument is the voices split at a pitch.
    Register(cmd::kCreatePolyphonicInstrument, &C::OnVoiceSplit, &C::HasStaff);
    RegisterRange(cmd::kNotesUpAString, cmd::kNotesDownAString, &C::OnNotesToAdjacentString, &C::HasTablatureStaff);
    Register(cmd::kSwitchNoteVoice, &C::OnSwitchNoteVoice, &C::HasNotationStaff);
    Register(cmd::kDeleteVoice, &C::OnDeleteVoice, &C::HasStaff);
    Register(cmd::kTransferVoice, &C::OnTransferVoice, &C::HasStaff);
    Register(cmd::kSplitVoices, &C::OnSplitVoices, &C::HasStaff);
    Register(cmd::kMergeVoices, &C::OnMergeVoices, &C::HasStaff);
    RegisterRange(cmd::kGuitarVersion, cmd::kGuitarVersion, &C::OnVoiceVersion, &C::HasStaffAt);
    RegisterRange(cmd::kGrandStaffVersion, cmd::kGrandStaffVersion, &C::OnVoiceVersion, &C::HasStaffAt);
    Register(cmd::kCenterRests, &C::OnCenterRests, &C::HasStaff);
    Register(cmd::kVoicingOperation, &C::OnVoicingOperation, &C::HasStaff);
    Register(cmd::kKeyAnalysis, &C::OnKeyAnalysis, &C::HasSystems);
    Register(cmd::kSaveInstrument, &C::OnSaveInstrument, &C::HasInstrument);
    Register(cmd::kMidiEchoSettings, &C::OnMidiEchoSettings, &C::HasInstrument);
    Register(cmd::kMidiDefaults, &C::OnMidiDefaults, &C::HasInstrument);
    RegisterRange(cmd::kTransposeSelection, cmd::kTransposeSelection, &C::OnTransposeSelection, &C::HasStaffAt);
    RegisterRange(cmd::kTransposeSelectionIntervals, cmd::kTransposeSelectionIntervals, &C::OnTransposeSelection,
                  &C::HasStaffAt);
    Register(cmd::kCloneRange, &C::OnCloneRange, &C::HasStaff);
    Register(cmd::kTransformSelection, &C::OnTransformSelection, &C::HasStaff);
}

// The instrument is tested first, so the stave is asked for only when there is one.
bool CDocumentController::HasStaff() const
{
    return HasInstrument() && m_doc.GetCurrentStave() != nullptr;
}

// Gives the first chord and a count, not a first and a last: a cursor on chord 7 with no usable
// view gives {7, 1}. A view that shows another document is passed over, as its selection would
// index the wrong voice.
std::pair<int, int> CDocumentController::SelectionRange() const
{
    // The selection is the active view's; without one the cursor chord alone.
    CPellarkView* view = m_app && m_app->MainFrame() ? m_app->MainFrame()->ActiveView() : nullptr;
    if (view && view->GetDocument() == &m_doc) return view->SelectedChords();
    const CClef* staff = m_doc.GetCurrentStave();
    return {staff ? static_cast<int>(staff->m_cursor.x) : 0, 1};
}

// Sends the current system along with the hint. Commands that lay the pages out again, such as
// OnSplitVoices, call UpdateAllViews without one.
void CDocumentController::ShowChanged(long hint)
{
    m_doc.UpdateAllViews(nullptr, hint, m_doc.GetCurrentSystem());
}

// The unused id is there because this condition serves a command range; HasNotationStaff serves a
// single command and has none.
bool CDocumentController::HasTablatureStaff(int) const
{
    return HasStaff() && m_doc.GetCurrentStave()->IsTablature();
}

bool CDocumentController::HasNotationStaff() const
{
    return HasStaff() && !m_doc.GetCurrentStave()->IsTablature();
}

bool CDocumentController::OnNotesToAdjacentString(int id)
{
    const auto [first, count] = SelectionRange();
    // Up is -1 and down is 1. The result is true only if at least one note was moved.
    return m_doc.MoveNotesToAdjacentString(first, count, id == cmd::kNotesUpAString ? -1 : 1) != 0;
}

bool CDocumentController::OnSwitchNoteVoice()
{
    return m_doc.SwitchNoteVoice() != 0;
}

bool CDocumentController::OnSplitChordTied()
{
    if (!SplitChordIntoTiedNotes(*m_doc.GetCurrentInstrument(), true)) return false;
    m_doc.RelinkAndUpdate(1);
    return true;
}

// Down is passed as 1 and up as 0. The section is updated only after a shift that succeeded, and
// before the views redraw.
bool CDocumentController::OnShiftBars(int id)
{
    if (!m_doc.GetCurrentSection()->ShiftBarsWholeSystem(id == cmd::kShiftBarsDown ? 1 : 0)) return false;
    m_doc.GetCurrentSection()->Update(true);
    ShowChanged(0);
    return true;
}

// Flips the bar number mark of one bar. With the cursor on chord 5 and bar lines at 3 and 8, the
// one at 8 is changed. Empty slots are stepped over, and with no bar line up to the end of the
// voice nothing happens.
bool CDocumentController::OnToggleNoBarNumber()
{
    // The bar of the cursor chord is the bar line at or after it.
    const nChordArray& voice = m_doc.GetCurrentInstrument()->GetActiveVoice();
    nChord* bar = nullptr;
    for (int i = std::max(0, static_cast<int>(m_doc.GetCurrentStave()->m_cursor.x)); i < voice.GetSize() && !bar; ++i)
        if (nChord* c = voice.GetAt(i); c && c->IsBarLine()) bar = c;
    if (!bar) return false;
    // Exclusive or touches bit 0x80 alone and leaves the rest of rhythm as it is, so running the
    // command again takes the mark back.
    bar->rhythm = static_cast<WORD>(bar->rhythm ^ 0x80);
    // Comes after the flip, so that the numbering sees the new mark.
    m_doc.GetCurrentSection()->NumberBars(0);
    m_doc.SetModifiedAndUpdate(0);
    return true;
}

bool CDocumentController::OnInitialTimeSignature()
{
    if (!m_doc.GetCurrentSection()->InsertInitialTimeSignature()) return false;
    m_doc.GetCurrentSection()->Update(true);
    ShowChanged(0);
    return true;
}

// Goes through the whole document, not just the current section. Voice slots and chords may be
// null and are skipped.
bool CDocumentController::OnResetEventPositions()
{
    for (CSystemArray* section : m_doc.m_sections)
        for (CStaveArray* system : *section)
            for (CInstrument* part : *system)
                for (nChordArray* voice : part->m_voices.voices)
                    if (voice)
                        for (nChord* c : *voice)
                            if (c) c->events.ResetPlacements();
    ShowChanged(0);
    return true;
}

// Fills the shared chord buffer, the one OnCloneRange also uses, with a range of bars the user
// picks. The music itself is not changed, hence no result.
void CDocumentController::OnCopyBarRange()
{
    nChordArray* buffer = CPellarkView::GetChordBuffer();
    if (!buffer) return;
    CSystemArray* section = m_doc.GetCurrentSection();
    CDWordArray counts;
    int bars = section->GetSystemBarCounts(counts);
    // A section of one system has its bars all the same.
    if (bars == 0 && section->GetSize() == 1) bars = section->GetAt(0)->m_bars.m_nextNumber - 1;
    // m_nextNumber is one past the last bar, so 9 stands for 8 bars. With none at all there is
    // nothing to ask about.
    if (bars < 1) return;
    CBarRangeDlg dialog(Parent());
    dialog.m_firstBar = 1;
    dialog.m_barCount = bars;
    if (dialog.DoModal() != QDialog::Accepted) return;
    // Set before the copies go in, so that the buffer owns them.
    buffer->SetOwning(true);
    // The end is the bar after the last one wanted: bars 3 to 5 are passed as 3 and 6.
    CopyBarRange(*section, *buffer, dialog.m_firstBar, dialog.m_lastBar + 1);
    m_doc.NotifyStateChanged();
}

// Runs the table's operation for the id on the current section. OnVoicingOperation calls it
// directly too, and an id that is not in the table changes nothing.
bool CDocumentController::OnStaveCommand(int id)
{
    const auto* c = std::find_if(std::begin(kStaveCommands), std::end(kStaveCommands),
                                 [id](const StaveCommand& s) { return s.id == id; });
    if (c == std::end(kStaveCommands)) return false;
    CSystemArray* section = m_doc.GetCurrentSection();
    section->ApplyStaffOperation(c->op);
    // Bar lines and spaces come and go: the systems are linked anew.
    if (c->op == StaffOperation::kClearForcedBarlines || c->op == StaffOperation::kRemoveStaticSpaces)
        section->Update(true);
    ShowChanged(0);
    return true;
}

bool CDocumentController::OnToggleNotation()
{
    m_doc.GetCurrentSection()->ToggleNotationMode();
    ShowChanged(0);
    return true;
}

bool CDocumentController::OnSetClef(int id)
{
    // The clef number is the distance from the first clef command: kClefG8 gives 0 and the id
    // after it gives 1.
    m_doc.GetCurrentSection()->SetClefOfCurrentStave(id - cmd::kClefG8);
    ShowChanged(0);
    return true;
}

// The reverse of OnSetClef. On a tablature stave no clef counts as the current one.
bool CDocumentController::IsClef(int id) const
{
    const CClef* staff = HasStaff() ? m_doc.GetCurrentStave() : nullptr;
    return staff && !staff->IsTablature() && staff->m_clef == id - cmd::kClefG8;
}

// The setting belongs to the instrument's definition, not to a stave. Whatever nonzero value it
// had, it goes to 0, and from 0 to 1.
bool CDocumentController::OnSlantedBeams()
{
    CInstrumentDlg* d = CurrentDefinition();
    d->m_slantedBeams = d->m_slantedBeams ? 0 : 1;
    ShowChanged(0);
    return true;
}

bool CDocumentController::IsSlantedBeams() const
{
    // The definition may be missing here, which reads as not slanted.
    const CInstrumentDlg* d = CurrentDefinition();
    return d && d->m_slantedBeams != 0;
}

// Retunes one course in the current section or in all of them. The amount is worked out once, from
// the current definition, and the same change is then applied to each section.
bool CDocumentController::OnChangeStringTuning()
{
    CInstrumentDlg* d = CurrentDefinition();
    CBourdonTuningDlg dialog(&d->m_tab, Parent());
    // A negative course means none was chosen, and it must not reach GetOpenPitch.
    if (dialog.DoModal() != QDialog::Accepted || dialog.m_course < 0) return false;
    const int course = dialog.m_course;
    // Old pitch minus new. With an open pitch of 41 and a chosen 62 this is 41 + 23 - 62 = 2, and
    // retune passes on -2, the change from old to new.
    const int shift = d->m_tab.GetOpenPitch(course) + 23 - dialog.m_midi;
    if (shift == 0) {
        ShowMessage(CString("No changes ..."));
        return false;
    }
    // ChangeCourseTuning is given no system or part, so the section's current ones must be set
    // before this is called; the loop below does that.
    const auto retune = [course, shift](CSystemArray& section) {
        section.ChangeCourseTuning(course, -shift);
        section.ClearVoiceLists();
    };
    if (!dialog.m_allSections) {
        retune(*m_doc.GetCurrentSection());
    } else {
        // Every section's first instrument, whichever part is current there.
        for (CSystemArray* section : m_doc.m_sections) {
            // Sections without systems or definitions have no instrument to retune, and GetAt
            // below needs at least one system.
            if (!section || section->IsEmpty() || section->m_definitions.IsEmpty()) continue;
            // The stored index may lie outside the section: 3 in a section of two systems becomes
            // 1.
            CStaveArray* system = section->GetAt(std::clamp(section->m_currentSystem, 0, section->GetSize() - 1));
            const int part = system->m_currentPart;
            const int current = section->m_currentSystem;
            section->m_currentSystem = std::clamp(current, 0, section->GetSize() - 1);
            system->m_currentPart = 0;
            retune(*section);
            // Both positions are put back as they were, the unclamped system index included, so
            // the user's place in each section stays.
            system->m_currentPart = part;
            section->m_currentSystem = current;
        }
    }
    ShowChanged(0);
    return true;
}

// Serves both the voice split and the polyphonic instrument command. The section calls back with a
// proposed pitch and range; the dialog starts from them and, on OK, writes the user's values back
// through the references. Returning false from the callback reports the cancel.
bool CDocumentController::OnVoiceSplit()
{
    QWidget* parent = Parent();
    const int split = m_doc.GetCurrentSection()->SplitVoicesAtPitch([parent](int& pitch, int& range) {
        CAnalyzeVoicesDlg dialog(parent);
        dialog.m_splitPoint = pitch;
        dialog.m_highRange = range;
        if (dialog.DoModal() != QDialog::Accepted) return false;
        pitch = dialog.m_splitPoint;
        range = dialog.m_highRange;
        return true;
    });
    if (!split) return false;
    // Done only after a split that took place, and before the views redraw.
    m_doc.GetCurrentSection()->ClearVoiceLists();
    ShowChanged(0);
    return true;
}

bool CDocumentController::OnDeleteVoice()
{
    // When no voice was deleted the section is neither relinked nor redrawn.
    if (!m_doc.GetCurrentSection()->DeleteVoice()) return false;
    m_doc.GetCurrentSection()->Update(true);
    ShowChanged(0);
    return true;
}

bool CDocumentController::OnTransferVoice()
{
    if (!m_doc.GetCurrentSection()->TransferVoiceToNewInstrument()) return false;
    m_doc.GetCurrentSection()->Update(true);
    ShowChanged(0);
    return true;
}

// The second voice becomes a part of its own, which changes what fits on a page. The systems per
// page are therefore computed again and the section list filled anew before the views are told.
bool CDocumentController::OnSplitVoices()
{
    if (!m_doc.GetCurrentSection()->MoveSecondVoiceToNewPart()) return false;
    // A one-pixel image is enough, as it is there to give the page computation a device context at
    // the window's resolution.
    CImageDC screen(1, 1, ScreenDpi());
    RecomputeSystemsPerPage(m_doc, screen);
    RefillSectionList(m_doc);
    m_doc.UpdateAllViews(nullptr, 0);
    return true;
}

bool CDocumentController::OnMergeVoices()
{
    if (!m_doc.GetCurrentSection()->RebuildSecondVoice()) return false;
    m_doc.UpdateAllViews(nullptr, 0);
    return true;
}

// Spreads the voices over two staves, for the guitar (0) or the grand staff (1). It is reached
// from its two commands and from OnVoicingOperation, so the warning appears in either case.
bool CDocumentController::OnVoiceVersion(int id)
{
    // The snapshot comes before the question: a cancelled version changes
    // nothing and still leaves its undo step.
    if (ShowMessage(CString("If you have not run the voice analysis tool first, one staff might be empty.\nDo you "
                            "want to proceed?"),
                    CString(), kPromptOkCancel) != kAnswerOk) {
        m_doc.KeepEditStep();
        return false;
    }
    if (!m_doc.GetCurrentSection()->SplitVoiceToStaff(id == cmd::kGuitarVersion ? 0 : 1)) return false;
    // The section is relinked first, so that the page computation and the reflow work on the new
    // systems.
    m_doc.GetCurrentSection()->Update(true);
    // Taller systems: fewer on a page, and the section reflowed to it.
    CImageDC screen(1, 1, ScreenDpi());
    RecomputeSystemsPerPage(m_doc, screen);
    // The reflow needs the size of the sheet, which depends on both the paper and its orientation
    // in the document's page settings.
    const CPageDlg& page = m_doc.m_settings.m_pageSettings;
    m_doc.ReflowToPaper(GetPrinterPageSize(page.m_printerLandscape != 0, page.m_paperSize));
    m_doc.UpdateAllViews(nullptr, 0);
    return true;
}

bool CDocumentController::OnCenterRests()
{
    m_doc.GetCurrentSection()->CenterRests();
    ShowChanged(0);
    return true;
}

// Asks for a number from 0 to 5 and runs the matching operation, mostly through the handlers of
// the single commands. These bring their own questions and redraws, and their result is handed on,
// so a cancel inside one of them returns false here as well.
bool CDocumentController::OnVoicingOperation()
{
    int index = 0;
    if (!UiPrompts().GetNumber(Parent(), "Voicing operation", 0, 5, index)) return false;
    bool changed = false;
    switch (index) {
    case 0:
    case 1: changed = OnVoiceVersion(index == 0 ? cmd::kGuitarVersion : cmd::kGrandStaffVersion); break;
    case 2:
        // This operation has no handler of its own, so the redraw is done here.
        RebuildAfterImport(*m_doc.GetCurrentSection());
        m_doc.UpdateAllViews(nullptr, 0);
        changed = true;
        break;
    case 3: changed = OnKeyAnalysis(); break;
    case 4:
        // The voice colours are switched on only after a split that took place; a cancelled one
        // leaves the page settings alone.
        changed = OnVoiceSplit();
        if (!changed) break;
        // The two voices the split made are shown apart.
        m_doc.m_settings.m_pageSettings.m_coloredVoices = true;
        m_doc.UpdateAllViews(nullptr, 0);
        break;
    case 5: changed = OnStaveCommand(cmd::kRemoveVoicingCues); break;
    default: break;
    }
    ShowMessage(ToCString(QString("Change Style %1").arg(index)));
    return changed;
}

// No takes the current section, Yes every section that has systems, and any other answer leaves
// the document untouched.
bool CDocumentController::OnKeyAnalysis()
{
    const int answer =
        ShowMessage(CString("This tool will analyse the key signature. It is not full proof and it will override "
                            "manual settings if they exist.\nClick OK to process all sections or No to process only "
                            "the current section."),
                    CString(), kPromptYesNoCancel);
    // One undo step of the whole document gives every section back.
    if (answer == kAnswerNo) {
        m_doc.GetCurrentSection()->AnalyzeKeySignature();
    } else if (answer == kAnswerYes) {
        for (CSystemArray* section : m_doc.m_sections)
            if (section && !section->IsEmpty()) section->AnalyzeKeySignature();
    } else {
        return false;
    }
    m_doc.UpdateAllViews(nullptr, 0);
    return true;
}

// Offers the current instrument to the database. It beeps when there is no definition or no
// application to run the database with.
void CDocumentController::OnSaveInstrument()
{
    CInstrumentDlg* d = CurrentDefinition();
    if (!d || !m_app) {
        QApplication::beep();
        return;
    }
    if (ShowMessage(CString("Do you want to save the current document's instrument to the database?"), CString(),
                    kPromptOkCancel) != kAnswerOk)
        return;
    // The database gets a copy, so what is done to it there does not write into the document's
    // definition.
    CInstrumentDlg copy;
    copy.CopyFrom(*d);
    m_app->RunInstrumentDatabase(Parent(), copy, true);
}

bool CDocumentController::OnMidiEchoSettings()
{
    // The dialog works directly on the MIDI settings of the current definition.
    return EditMoreMidiControls(CurrentDefinition()->m_midi, Parent());
}

bool CDocumentController::OnMidiDefaults()
{
    // Takes effect without a question and replaces the settings of the current instrument only.
    CurrentDefinition()->m_midi.SetDefaults();
    m_doc.NotifyStateChanged();
    return true;
}

// Shared by two commands; the id alone decides whether the interval mode is passed to
// TransposeRange. A transposition by 0 half steps is treated like a cancel.
bool CDocumentController::OnTransposeSelection(int id)
{
    CTransposeDlg dialog(Parent());
    if (dialog.DoModal() != QDialog::Accepted || dialog.m_halfSteps == 0) return false;
    const auto [first, count] = SelectionRange();
    CInstrumentDlg* d = CurrentDefinition();
    nChordArray& voice = m_doc.GetCurrentInstrument()->GetActiveVoice();
    const nKeyAdapter key(d->m_key);
    const CTabCourses courses = d->m_tab.Courses();
    // With this off no courses are passed on, and the count of unplayable notes below is skipped
    // too.
    const bool respell = dialog.m_adjustTablature != 0;
    voice.TransposeRange(first, count, key, dialog.m_halfSteps, id == cmd::kTransposeSelectionIntervals,
                         respell ? &courses : nullptr);
    // Notes the transposition took beyond every course are kept, and said.
    int unplayable = 0;
    // The range is cut to the voice: first 10 and count 5 in a voice of 12 chords checks chords 10
    // and 11.
    for (int i = std::max(0, first); respell && i < std::min(voice.GetSize(), first + count); ++i)
        if (const nChord* c = voice.GetAt(i); c && c->IsOrdinary())
            for (const nNotes* n : c->notes)
                if (n && n->course == nNotes::kInvalidCourse) ++unplayable;
    // The pages are brought up to date before the message, which holds the command until it is
    // answered.
    m_doc.RelinkAndUpdate(0);
    if (unplayable > 0)
        ShowMessage(ToCString(
            QString("%1 transposed notes cannot be played on any course of the instrument.").arg(unplayable)));
    return true;
}

// Copies the selection into the shared chord buffer and pastes it from there at once, so the clone
// passes through the same buffer as OnCopyBarRange.
bool CDocumentController::OnCloneRange()
{
    nChordArray* buffer = CPellarkView::GetChordBuffer();
    if (!buffer) return false;
    const auto [first, count] = SelectionRange();
    m_doc.CopyChords(first, count, *buffer);
    return m_doc.PasteChords(*buffer) != 0;
}

// Inserts a transformed copy of the selection. It works on a local array, so unlike OnCloneRange
// it leaves the shared chord buffer alone.
bool CDocumentController::OnTransformSelection()
{
    const auto [first, count] = SelectionRange();
    nChordArray chords;
    m_doc.CopyChords(first, count, chords);
    // An empty selection ends here, before the dialog is shown.
    if (chords.IsEmpty()) return false;
    COperationDlg dialog(Parent());
    // The dialog is told how many chords were really copied, which need not be the count that was
    // asked for.
    dialog.m_selected = chords.GetSize();
    if (dialog.DoModal() != QDialog::Accepted) return false;
    if (!m_doc.GetCurrentSection()->InsertChordsAtCaret(chords, dialog.m_steps, first)) return false;
    m_doc.SetModifiedAndUpdate(0);
    return true;
}
