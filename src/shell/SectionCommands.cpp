// The document's commands over sections, voices and layout: moving a
// section and its tree, templates, the section buffer, staves per page, the
// voice buffer, fonts and settings for every section, and the marked area.
#include "document/doc/PellarkDoc.h"
#include "framework/core/Prompt.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/UiPrompts.h"
#include "model/ui/FontChooser.h"
#include "shell/CorvinTabApp.h"
#include "shell/DocumentController.h"
#include "shell/MainFrame.h"
#include "shell/dialogs/EditingDialogs.h"
#include "shell/dialogs/SectionTreeDlg.h"
#include "view/ui/SectionListBoxes.h"

#include <QDialog>

// Pairs each command id with the handler that carries it out and the test that says whether it
// applies. OnClearSectionBuffer, OnSaveAsTemplate and OnApplyDocumentTemplate use m_app without
// testing it, so they must stay paired with a test that does. The handlers returning bool give
// false when a dialog was cancelled or there was nothing to act on.
void CDocumentController::RegisterSectionCommands()
{
    using C = CDocumentController;
    Register(cmd::kMoveSection, &C::OnMoveSection, &C::HasSection);
    Register(cmd::kViewSectionsTree, &C::OnViewSectionsTree, &C::HasSection);
    Register(cmd::kCopyAllSections, &C::OnCopyAllSections, &C::HasApplication);
    Register(cmd::kClearSectionBuffer, &C::OnClearSectionBuffer, &C::HasSectionCopy);
    Register(cmd::kResetTablatureFonts, &C::OnResetTablatureFonts, &C::HasInstrument);
    Register(cmd::kApplyInstrumentToAllSections, &C::OnApplyInstrumentToAllSections, &C::HasInstrument);
    Register(cmd::kEditInstrumentTuning, &C::OnEditInstrumentTuning, &C::HasInstrument);
    Register(cmd::kRecalculateNotationAll, &C::OnRecalculateNotationAll, &C::HasSystems);
    Register(cmd::kFormatAlterations, &C::OnFormatAlterations, &C::HasInstrument);
    Register(cmd::kAlignDataVertically, &C::OnAlignDataVertically, &C::HasSystems);
    Register(cmd::kClearChordChart, &C::OnClearChordChart, &C::HasCursorChordOnly);
    Register(cmd::kTransposeOctave, &C::OnTransposeOctave, &C::HasInstrument);
    Register(cmd::kCopyVoice, &C::OnCopyVoice, &C::HasInstrument);
    Register(cmd::kPasteVoice, &C::OnPasteVoice, &C::HasVoiceCopy);
    Register(cmd::kFewerStavesPerPage, &C::OnFewerStavesPerPage, &C::HasSection);
    Register(cmd::kMoreStavesPerPage, &C::OnMoreStavesPerPage, &C::HasSection);
    Register(cmd::kSaveAsTemplate, &C::OnSaveAsTemplate, &C::HasSectionAndApplication);
    Register(cmd::kApplyDocumentTemplate, &C::OnApplyDocumentTemplate, &C::HasSectionAndApplication);
    // Both markers share one handler and one test, which therefore take the id as an argument,
    // unlike the others here.
    RegisterRange(cmd::kBeginMarker, cmd::kEndMarker, &C::OnSetMarker, &C::HasOrdinaryCursorChord);
    Register(cmd::kCopyMarkedArea, &C::OnCopyMarkedArea, &C::HasMarkedRange);
    Register(cmd::kPasteMarkedArea, &C::OnPasteMarkedArea, &C::HasMarkedCopy);
    Register(cmd::kDeleteMarkedArea, &C::OnDeleteMarkedArea, &C::HasMarkedRange);
    Register(cmd::kRemoveMarkedZone, &C::OnRemoveMarkedZone, &C::HasMarkedRange);
}

bool CDocumentController::HasSectionCopy() const
{
    // The buffer belongs to the application, not to the document, so m_app has to be there before
    // the buffer can be asked.
    return m_app && !m_app->SectionBuffer().IsEmpty();
}

bool CDocumentController::HasSectionAndApplication() const
{
    return m_app && HasSection();
}

bool CDocumentController::HasCursorChordOnly() const
{
    // HasCursorChord takes an id, while the test for a single command takes none; this wrapper
    // fits the one to the other.
    return HasCursorChord(0);
}

bool CDocumentController::HasOrdinaryCursorChord(int) const
{
    // The systems are tested before the current chord is asked for. Without systems the chord is
    // null and the answer is false. The id is ignored, as both markers need the same kind of
    // chord.
    const nChord* c = HasSystems() ? m_doc.GetCurrentChord() : nullptr;
    return c && c->IsOrdinary();
}

bool CDocumentController::HasVoiceCopy() const
{
    // The order matters: the application, then its buffer, then the voice inside it, each tested
    // before the next is read. A buffer whose m_voice1 is empty counts as no copy.
    return HasSystems() && m_app && m_app->m_instrumentBuffer && !m_app->m_instrumentBuffer->m_voice1.IsEmpty();
}

bool CDocumentController::HasMarkedRange() const
{
    return m_doc.HasMarkedRange();
}

bool CDocumentController::HasMarkedCopy() const
{
    // Pasting needs systems in the open section as well as a copy. The marked copy is asked of the
    // document, whereas the section and voice copies are kept by the application.
    return HasSystems() && m_doc.HasMarkedCopy();
}

bool CDocumentController::OnMoveSection()
{
    // The prompt counts sections from 1, the array from 0. With the section at index 2 current the
    // prompt starts at 3, and an answer of 5 moves it from index 2 to index 4. Cancelling returns
    // before anything moves.
    int position = m_doc.m_sections.m_current + 1;
    if (!UiPrompts().GetNumber(Parent(), "Move section:", 1, m_doc.m_sections.GetSize(), position)) return false;
    m_doc.MoveSection(m_doc.m_sections.m_current, position - 1);
    // The list shows the sections in order, so it is filled again after the move and before the
    // views are updated.
    RefillSectionList(m_doc);
    m_doc.UpdateAllViews(nullptr, 0);
    return true;
}

void CDocumentController::OnViewSectionsTree()
{
    CSectionTreeDlg dialog(m_doc, Parent());
    dialog.DoModal();
}

void CDocumentController::OnCopyAllSections()
{
    // The sections themselves stay as they are; what changes is the answer of HasSectionCopy. So a
    // change of state is announced instead of an update of the views.
    m_doc.OnCopyAllSections(m_app->SectionBuffer());
    m_doc.NotifyStateChanged();
}

void CDocumentController::OnClearSectionBuffer()
{
    m_app->SectionBuffer().RemoveAll();
    m_doc.NotifyStateChanged();
}

bool CDocumentController::OnResetTablatureFonts()
{
    CInstrumentDlg* d = CurrentDefinition();
    if (!d) return false;
    // The dialog works on a copy of the current section's font, so cancelling leaves the
    // definition as it was. Once accepted, the same font goes to every section, and the loop
    // passes over null entries in the array.
    dfLogFont font = d->m_tab.m_tabFont;
    if (!ChooseFont(font, Parent())) return false;
    for (CSystemArray* s : m_doc.m_sections)
        if (s) s->ResetTablatureFonts(font);
    m_doc.UpdateAllViews(nullptr, 0);
    return true;
}

bool CDocumentController::OnApplyInstrumentToAllSections()
{
    // The other sections change too; their order stays as it was.
    m_doc.ApplyInstrumentToAllSections();
    return true;
}

bool CDocumentController::OnEditInstrumentTuning()
{
    CInstrumentDlg* d = CurrentDefinition();
    if (!d || !m_app) return false;
    // The database dialog is given the current section's own definition to work on. The views are
    // updated however the dialog ends.
    m_app->RunInstrumentDatabase(Parent(), *d, false);
    m_doc.UpdateAllViews(nullptr, 0);
    return true;
}

void CDocumentController::OnRecalculateNotationAll()
{
    m_doc.RecalculateNotationForAllInstruments();
    m_doc.SetModifiedAndUpdate(0);
}

void CDocumentController::OnFormatAlterations()
{
    // The document is marked as modified only when the formatting reports a change, so running the
    // command again on formatted music need not make it dirty.
    if (m_doc.FormatAlterations()) m_doc.SetModifiedAndUpdate(0);
}

bool CDocumentController::OnAlignDataVertically()
{
    m_doc.RelinkAndLocateChord(m_doc.GetCurrentChord());
    return true;
}

bool CDocumentController::OnClearChordChart()
{
    nChord* chord = m_doc.GetCurrentChord();
    // RemoveType takes out the events of this one type and leaves the chord's others. A result of
    // 0 means the chord had no chart, so nothing is redrawn and false is returned.
    if (!chord || chord->events.RemoveType(MetaType::AlfabetoChart) == 0) return false;
    // The change stays within one chord, so the current system is passed along with the update;
    // handlers that touch more pass 0 and no system.
    m_doc.UpdateAllViews(nullptr, 2, m_doc.GetCurrentSystem());
    return true;
}

bool CDocumentController::OnTransposeOctave()
{
    // False comes back both when the dialog is cancelled and when no note lay in the chosen range,
    // so the views are updated only after a real change.
    COctaveDlg dialog(Parent());
    if (dialog.DoModal() != QDialog::Accepted) return false;
    // Above the pitch (0) the notes go an octave down, below it (1) up.
    if (m_doc.GetCurrentSection()->TransposeNoteRange(dialog.m_direction != 0, dialog.m_midi) == 0) return false;
    m_doc.UpdateAllViews(nullptr, 0);
    return true;
}

void CDocumentController::OnCopyVoice()
{
    // CopyVoice is handed the application's owning pointer itself, while OnPasteVoice passes only
    // the raw pointer, so pasting leaves the buffer with the application and it can be pasted
    // again.
    if (m_app && m_doc.CopyVoice(m_app->m_instrumentBuffer)) m_doc.NotifyStateChanged();
}

bool CDocumentController::OnPasteVoice()
{
    return m_app && m_doc.PasteVoice(m_app->m_instrumentBuffer.get()) != 0;
}

void CDocumentController::OnFewerStavesPerPage()
{
    // Fewer and more staves share one method of the document; only the sign of the step differs.
    m_doc.StepStavesPerPage(-1);
}

void CDocumentController::OnMoreStavesPerPage()
{
    m_doc.StepStavesPerPage(1);
}

void CDocumentController::OnSaveAsTemplate()
{
    QString path;
    // The prompt starts in the templates folder and fills in the path. Cancelling returns before
    // anything is written.
    if (!m_app->PromptSaveFileName(path, "Save to a Corvin template file", m_app->m_templatesFolder, "*.pkt")) return;
    m_doc.SaveSectionAsTemplate(path.toStdString());
}

void CDocumentController::OnApplyDocumentTemplate()
{
    // Every section takes the template's format: nothing of it can be undone.
    QString path;
    // There are two ways out before the section list is touched: no file was chosen, or its format
    // could not be applied. The list is filled again only after the template has taken effect.
    if (!m_app->ChooseTemplateFile(path)) return;
    if (!m_doc.ApplyTemplateFormat(path.toStdString())) return;
    RefillSectionList(m_doc);
}

void CDocumentController::OnSetMarker(int id)
{
    // SetMarker takes true for the end marker. Any other id in the registered range counts as the
    // begin marker.
    m_doc.SetMarker(id == cmd::kEndMarker);
}

void CDocumentController::OnCopyMarkedArea()
{
    m_doc.CopyMarkedArea();
}

bool CDocumentController::OnPasteMarkedArea()
{
    // The document's result of 0 becomes false, meaning nothing was done; deleting the marked area
    // and removing the zone follow the same rule.
    return m_doc.PasteMarkedArea() != 0;
}

bool CDocumentController::OnDeleteMarkedArea()
{
    return m_doc.DeleteMarkedArea() != 0;
}

bool CDocumentController::OnRemoveMarkedZone()
{
    return m_doc.RemoveMarkedZone() != 0;
}
