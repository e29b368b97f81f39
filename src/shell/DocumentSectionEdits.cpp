// The document's edits of the current section that the table brackets with
// the undo snapshot: each changes the section and says whether it did.
#include "document/doc/PellarkDoc.h"
#include "framework/core/Prompt.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/UiPrompts.h"
#include "model/commands/SectionCommands.h"
#include "model/ui/InstrumentSheet.h"
#include "shell/CorvinTabApp.h"
#include "shell/DocumentController.h"
#include "shell/dialogs/EditingDialogs.h"
#include "view/ui/SectionListBoxes.h"

namespace {

// A definition with copies of the chords of the source's linear voices.
std::unique_ptr<CInstrumentDlg> CopyWithVoices(const CInstrumentDlg& source)
{
    // The definition's own data is copied first and LinkStaves runs on the result, before the
    // chords of the two voices are added below.
    auto copy = std::make_unique<CInstrumentDlg>();
    copy->CopyFrom(source);
    copy->LinkStaves();
    // Two passes fill the two linear voices: k = 0 takes m_voice1 and k = 1 takes m_voice2. The
    // voice is marked as owning before it receives the range, which runs from 0 over the full size
    // of the source.
    for (int k = 0; k < 2; ++k) {
        const nChordArray& from = k == 0 ? source.m_voice1 : source.m_voice2;
        copy->GetVoice(k).SetOwning(true);
        copy->GetVoice(k).CopyRange(from, 0, from.GetSize());
    }
    return copy;
}

// The chord events the commands from "Fermata" on toggle, in command order.
constexpr int kChordEventTypes[] = {18, 50, 39, 17, 40};

} // namespace

// Each entry pairs a command with its handler and, where given, the test of whether it is
// available. Handlers registered for a range receive the command id and work out the variant from
// it.
void CDocumentController::RegisterSectionEdits()
{
    using C = CDocumentController;
    // The ids of this range index kChordEventTypes by their distance from kFermata, so the order
    // of the ids and of that table must stay in step.
    RegisterRange(cmd::kFermata, cmd::kSegno, &C::OnToggleChordEvent, &C::HasCursorChord);
    Register(cmd::kDeleteBlankStaves, &C::OnDeleteBlankStaves, &C::HasSystems);
    Register(cmd::kCleanSection, &C::OnCleanSection, &C::HasSystems);
    // No test is given here, so OnMoveBar checks HasSystems itself.
    RegisterRange(cmd::kFirstBarUp, cmd::kLastBarDown, &C::OnMoveBar);
    Register(cmd::kClearInstrumentData, &C::OnClearInstrumentData, &C::HasSystems);
    Register(cmd::kRecalculateFingerings, &C::OnRecalculateFingerings, &C::HasSystems);
    Register(cmd::kSwapInstrument, &C::OnSwapInstrument, &C::HasSystems);
    Register(cmd::kCopyInstrument, &C::OnCopyInstrument, &C::HasSystems);
    Register(cmd::kPasteInstrumentAsNew, &C::OnPasteInstrumentAsNew, &C::HasInstrumentCopy);
    Register(cmd::kPasteInstrumentAtCursor, &C::OnPasteInstrumentAtCursor, &C::HasInstrumentCopy);
    Register(cmd::kAddNewPage, &C::OnAddNewPage, &C::HasSection);
    Register(cmd::kBarsPerSystem, &C::OnBarsPerSystem, &C::HasSystems);
    Register(cmd::kTransposeInstrument, &C::OnTransposeInstrument, &C::HasInstrument);
    Register(cmd::kAddInstrument, &C::OnAddInstrument, &C::HasSection);
    Register(cmd::kDeleteSection, &C::OnDeleteSection, &C::HasSections);
}

bool CDocumentController::OnAddNewPage()
{
    // A page's worth of empty systems at the end of the section.
    CSystemArray* section = m_doc.GetCurrentSection();
    // At least one system is added, even when the page setting is 0 or negative.
    const int systems = std::max(1, m_doc.m_settings.m_pageSettings.m_systemsPerPage);
    for (int i = 0; i < systems; ++i) section->AddSystem(0);
    section->Update(true);
    m_doc.UpdateAllViews(nullptr, 0);
    return true;
}

bool CDocumentController::OnBarsPerSystem()
{
    int bars = 5;
    // The prompt starts from 5 and takes 1 to 24. Cancelling returns before the section is
    // touched, so no change is reported.
    if (!UiPrompts().GetNumber(Parent(), "Reset bars per staff", 1, 24, bars)) return false;
    m_doc.GetCurrentSection()->ResetBarsPerSystem(bars);
    m_doc.UpdateAllViews(nullptr, 0);
    return true;
}

bool CDocumentController::OnTransposeInstrument()
{
    CTransposeDlg dialog(Parent());
    // A shift of 0 half steps counts as no edit, just like a cancelled dialog.
    if (dialog.DoModal() != QDialog::Accepted || dialog.m_halfSteps == 0) return false;
    // Update runs only after the section has accepted the shift; a refusal is reported as no
    // change.
    if (!m_doc.GetCurrentSection()->TransposeInstrument(dialog.m_halfSteps)) return false;
    m_doc.GetCurrentSection()->Update(true);
    m_doc.UpdateAllViews(nullptr, 0);
    return true;
}

bool CDocumentController::OnAddInstrument()
{
    // A copy of the default instrument, as its property sheet leaves it.
    auto added = std::make_unique<CInstrumentDlg>();
    // The sheet is opened on a definition that has at least one staff.
    if (added->GetStaffCount() == 0) added->AddStaff();
    // Any result but 1 drops the new definition, which the unique_ptr then frees. Nothing has
    // reached the section by then.
    if (EditInstrumentSheet(Parent(), *added) != 1) return false;
    // release() gives up ownership here, so the definition must not be used through added
    // afterwards.
    AddInstrumentToSection(*m_doc.GetCurrentSection(), added.release());
    m_doc.UpdateAllViews(nullptr, 0, m_doc.GetCurrentSystem());
    return true;
}

bool CDocumentController::HasSections() const
{
    // Two sections are the minimum, so that deleting one still leaves another.
    return m_doc.m_sections.GetSize() >= 2;
}

bool CDocumentController::OnDeleteSection()
{
    // The count is tested before the question, so the user is not asked about a deletion that
    // cannot go ahead.
    if (!HasSections()) return false;
    if (ShowMessage(CString("OK to delete this entire section?"), CString("This data will be lost!"), kPromptYesNo) !=
        kAnswerYes)
        return false;
    if (!m_doc.DeleteCurrentSection()) return false;
    // The section list is refilled before the views are told, so both follow the deletion.
    RefillSectionList(m_doc);
    m_doc.UpdateAllViews(nullptr, 3);
    return true;
}

bool CDocumentController::OnSwapInstrument()
{
    if (!m_doc.GetCurrentSection()->SwapInstrumentWithNext()) return false;
    m_doc.UpdateAllViews(nullptr, 0);
    return true;
}

void CDocumentController::OnCopyInstrument()
{
    if (!m_app) return;
    CSystemArray* section = m_doc.GetCurrentSection();
    CInstrumentDlg* d = section->GetCurrentInstrumentDef();
    if (!d) return;
    // Assigning to the buffer frees any earlier copy, so one instrument is held at a time.
    m_app->m_instrumentBuffer = CopyWithVoices(*d);
    // The voice lists are cleared only after CopyWithVoices has read the chords. The document's
    // content is not reported as edited, hence the void return.
    section->ClearVoiceLists();
    m_doc.NotifyStateChanged();
}

bool CDocumentController::HasInstrumentCopy() const
{
    return HasSystems() && m_app && m_app->m_instrumentBuffer;
}

bool CDocumentController::OnPasteInstrumentAsNew()
{
    if (!HasInstrumentCopy()) return false;
    // A second copy goes to the section and the buffer keeps its own, so the same instrument can
    // be pasted again.
    m_doc.GetCurrentSection()->AddInstrumentWithVoices(CopyWithVoices(*m_app->m_instrumentBuffer));
    m_doc.UpdateAllViews(nullptr, 0);
    return true;
}

bool CDocumentController::OnPasteInstrumentAtCursor()
{
    if (!HasInstrumentCopy()) return false;
    // The section reads the buffer in place, so the buffer may be reset only after this call
    // returns.
    m_doc.GetCurrentSection()->PasteInstrumentData(*m_app->m_instrumentBuffer);
    // Pasted at the cursor, the copy is used up.
    m_app->m_instrumentBuffer.reset();
    m_doc.UpdateAllViews(nullptr, 0);
    return true;
}

bool CDocumentController::HasSystems() const
{
    // The tests run left to right: the current section is asked for only when the document has
    // sections, and its size only when the pointer is not null.
    return !m_doc.m_sections.IsEmpty() && m_doc.GetCurrentSection() && !m_doc.GetCurrentSection()->IsEmpty();
}

bool CDocumentController::HasCursorChord(int) const
{
    return HasSystems() && m_doc.GetCurrentChord() != nullptr;
}

bool CDocumentController::OnToggleChordEvent(int id)
{
    // The first id gives index 0 and event type 18, the next one index 1 and type 50. The chord
    // test comes first, so without a chord at the cursor nothing is toggled.
    return HasCursorChord(id) && m_doc.ToggleCursorEvent(kChordEventTypes[id - cmd::kFermata]) != 0;
}

bool CDocumentController::OnDeleteBlankStaves()
{
    CSystemArray* section = m_doc.GetCurrentSection();
    // The size is taken beforehand because the result is judged by comparison: 12 systems before
    // and 11 after is a change, 12 and 12 is none.
    const int systems = section->GetSize();
    section->DeleteBlankSystems();
    m_doc.UpdateAllViews(nullptr, 0);
    return section->GetSize() != systems;
}

bool CDocumentController::OnCleanSection()
{
    m_doc.GetCurrentSection()->Update(true);
    m_doc.UpdateAllViews(nullptr, 0);
    return true;
}

bool CDocumentController::OnMoveBar(int id)
{
    if (!HasSystems()) return false;
    CSystemArray* section = m_doc.GetCurrentSection();
    const int system = section->m_currentSystem;
    const CStaveArray* s = section->GetAt(system);
    // Part 0 stands in when there is no system at this index.
    const int part = s ? s->m_currentPart : 0;
    // The third argument is 0 for kFirstBarUp and 1 for the other command of the range. If no bar
    // moves, the section is not updated.
    if (!section->MoveBarBetweenSystems(system, part, id == cmd::kFirstBarUp ? 0 : 1, true)) return false;
    section->Update(true);
    m_doc.UpdateAllViews(nullptr, 0);
    return true;
}

bool CDocumentController::OnClearInstrumentData()
{
    CSystemArray* section = m_doc.GetCurrentSection();
    // The clearing is limited to the current part, and it is reported as a change even if there
    // was nothing to clear.
    section->ClearVoice(section->GetCurrentPartIndex(), 1);
    section->Update(true);
    m_doc.UpdateAllViews(nullptr, 0);
    return true;
}

bool CDocumentController::OnRecalculateFingerings()
{
    m_doc.GetCurrentSection()->RecalculateFingerings();
    m_doc.UpdateAllViews(nullptr, 0);
    return true;
}
