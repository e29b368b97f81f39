/*
 * Connects the commands of one open document to the code that carries them out, and answers
 * whether a command is available or switched on. The constructor fills the command table; a chosen
 * command then reaches its handler, which changes the document directly or through a dialog and
 * has the views redrawn. Handlers that return bool report whether the document counts as changed.
 * BeginEdit and EndEdit bracket an edit: the first asks the document for an undo step, the second
 * passes on the result. Undo, redo and section paste are left to the document, after which the
 * section list and views are rebuilt.
 */
#include "shell/DocumentController.h"
#include "view/pages/DocumentPages.h"

#include "document/ui/PageSettingsDlg.h"
#include "document/ui/RichTextDlg.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/UiPrompts.h"
#include "shell/CorvinTabApp.h"
#include "shell/LibraryExports.h"
#include "shell/MainFrame.h"
#include "shell/dialogs/DocumentInfoDlg.h"
#include "shell/dialogs/SectionDlg.h"
#include "shell/dialogs/TitlePageDlg.h"
#include "view/draw/GraphicUtil.h"
#include "view/pages/LineFitting.h"
#include "view/ui/SectionListBoxes.h"

// The arguments after the handler are the test that enables the command and the test that gives
// its check mark. Since app may be null, handlers that use m_app without a test of their own rely
// on HasApplication or a similar test given here; registered without one, they could run on a null
// pointer.
CDocumentController::CDocumentController(CCorvinTabApp* app, CPellarkDoc& doc)
    : CCmdTarget(CommandScope::kDocument), m_app(app), m_doc(doc)
{
    using C = CDocumentController;
    Register(cmd::kFileSave, &C::OnFileSave, &C::HasApplication);
    Register(cmd::kFileSaveAs, &C::OnFileSaveAs, &C::HasApplication);
    Register(cmd::kFileClose, &C::OnFileClose, &C::HasApplication);
    Register(cmd::kImportMidiFile, &C::OnImportMidiFile, &C::HasApplication);
    Register(cmd::kOpenFacsimileImage, &C::OnOpenFacsimileImage);
    Register(cmd::kExportContentsXml, &C::OnExportContentsXml);
    Register(cmd::kExportWeb, &C::OnExportWeb);
    Register(cmd::kEditPreface, &C::OnEditPreface);
    Register(cmd::kEditSectionNotes, &C::OnEditSectionNotes, nullptr, &C::HasSectionNotes);
    Register(cmd::kNewSection, &C::OnNewSection, &C::HasApplication);
    Register(cmd::kSectionProperties, &C::OnSectionProperties, &C::HasSection);
    Register(cmd::kDocumentSettings, &C::OnDocumentSettings);
    Register(cmd::kTitlePageSettings, &C::OnTitlePageSettings);
    Register(cmd::kEditTitlePage, &C::OnEditTitlePage, &C::HasApplication);
    RegisterSectionEdits();
    RegisterDisplayCommands();
    RegisterChordEventCommands();
    RegisterStaveCommands();
    RegisterSectionCommands();
    Register(cmd::kExportSectionMusicXml, &C::OnExportSectionMusicXml, &C::HasApplication);
    Register(cmd::kExportXml, &C::OnExportXml, &C::HasApplication);
    Register(cmd::kExportTabFormat, &C::OnExportTabFormat, &C::HasApplication);
    Register(cmd::kExportBraille, &C::OnExportBraille, &C::HasApplication);
    Register(cmd::kCreateMidiFile, &C::OnCreateMidiFile, &C::HasApplication);
    Register(cmd::kExportAllSectionsMidi, &C::OnExportAllSectionsMidi, &C::HasApplication);
    Register(cmd::kZipDocument, &C::OnZipDocument, &C::HasApplication);
    Register(cmd::kSendMail, &C::OnSendMail, &C::HasApplication);
    Register(cmd::kViewPdf, &C::OnViewPdf, &C::HasApplication);
    Register(cmd::kPlayThruTimidity, &C::OnPlayThruTimidity, &C::HasApplication);
    Register(cmd::kLoadTableOfContents, &C::OnLoadTableOfContents);
    Register(cmd::kViewSectionFacsimiles, &C::OnViewSectionFacsimiles);
    Register(cmd::kAddFacsimileImage, &C::OnAddFacsimileImage, &C::HasSection);
    Register(cmd::kAddFacsimileUrl, &C::OnAddFacsimileUrl, &C::HasSection);
    Register(cmd::kManageFacsimiles, &C::OnManageFacsimiles);
    // One handler serves the whole run of ids and gets the id as its argument. An id between these
    // two that PrintOption does not list changes nothing.
    RegisterRange(cmd::kPrintAllSections, cmd::kPrintSectionComments, &C::OnPrintOption, nullptr, &C::IsPrintOptionOn);
    Register(cmd::kImportMusicXml, &C::OnImportMusicXml, &C::HasApplication);
    Register(cmd::kImportGuitarPro, &C::OnImportGuitarPro, &C::HasApplication);
    Register(cmd::kImportAbc, &C::OnImportAbc, &C::HasApplication);
    Register(cmd::kImportTab, &C::OnImportTab, &C::HasApplication);
    Register(cmd::kImportTabrite, &C::OnImportTabrite, &C::HasApplication);
    Register(cmd::kImportTabFolder, &C::OnImportTabFolder, &C::HasApplication);
    Register(cmd::kImportFt2File, &C::OnImportFt2File, &C::HasApplication);
    Register(cmd::kImportFt2Folder, &C::OnImportFt2Folder, &C::HasApplication);
    Register(cmd::kImportImageList, &C::OnImportImageList, &C::HasApplication);
    Register(cmd::kPageLayout, &C::OnPageLayout);
    Register(cmd::kEditFormattedTitle, &C::OnEditFormattedTitle);
    Register(cmd::kDocumentFonts, &C::OnDocumentFonts);
    Register(cmd::kStavesPerPage, &C::OnStavesPerPage);
    Register(cmd::kProportionalSpacing, &C::OnProportionalSpacing, nullptr, &C::IsProportionalSpacingShown);
    Register(cmd::kShowHiddenSystems, &C::OnShowHiddenSystems, &C::HasSection);
    Register(cmd::kSpaceAtTop, &C::OnSpaceAtTop, &C::HasSection);
    Register(cmd::kInstrumentProperties, &C::OnInstrumentProperties, &C::HasInstrument);
    Register(cmd::kAddStaff, &C::OnAddStaff, &C::HasInstrument);
    Register(cmd::kDeleteStaff, &C::OnDeleteStaff, &C::CanDeleteStaff);
    Register(cmd::kCustomizeOrnaments, &C::OnCustomizeOrnaments, &C::HasInstrument);
    Register(cmd::kConfigureChordCharts, &C::OnConfigureChordCharts, &C::HasInstrument);
    Register(cmd::kImportDefaultInstrument, &C::OnImportDefaultInstrument, &C::HasApplication);
    RegisterRange(cmd::kMuteInstrument, cmd::kVoicesToChannel, &C::OnMidiSwitch, &C::HasInstrumentAt,
                  &C::IsMidiSwitchOn);
    Register(cmd::kEditUndo, &C::OnEditUndo, &C::CanUndo);
    Register(cmd::kEditRedo, &C::OnEditRedo, &C::CanRedo);
    Register(cmd::kCopySection, &C::OnCopySection, &C::CanCopySection);
    Register(cmd::kPasteSection, &C::OnPasteSection, &C::CanPasteSection);
    // Both paste commands share one handler and differ only in the enabling test. With one section
    // in the buffer the plain paste is enabled and this one is not; from two sections on both are.
    Register(cmd::kPasteAllSections, &C::OnPasteSection, &C::CanPasteAllSections);
}

CDocumentController::~CDocumentController() = default;

// Maps the kind of command to an undo step: kEdit to a section step, kDocument to a document step,
// anything else to kNone. It has to run before the handler changes the document, since a snapshot
// taken later would hold the changed state.
void CDocumentController::BeginEdit(CommandEdit edit)
{
    using Step = CPellarkDoc::UndoStep;
    m_doc.BeginEdit(edit == CommandEdit::kEdit       ? Step::kSection
                    : edit == CommandEdit::kDocument ? Step::kDocument
                                                     : Step::kNone);
    // A second BeginEdit before EndEdit keeps the object that is already there.
    if (!m_fittedLines) m_fittedLines = std::make_unique<FittedLines>(m_doc);
}

void CDocumentController::EndEdit(bool changed)
{
    // Released whether or not anything changed, so that the fitting does not outlast the edit.
    m_fittedLines.reset();
    m_doc.EndEdit(changed);
}

void CDocumentController::ShowSectionsAnew()
{
    // Undo, redo and paste can change the number and the titles of the sections, so the list is
    // rebuilt before the views are told.
    m_doc.FillSectionList();
    m_doc.UpdateAllViews(nullptr, 0);
}

void CDocumentController::OnEditUndo()
{
    m_doc.OnEditUndo();
    ShowSectionsAnew();
}

bool CDocumentController::CanUndo() const
{
    return m_doc.CanUndo();
}

void CDocumentController::OnEditRedo()
{
    m_doc.OnEditRedo();
    ShowSectionsAnew();
}

bool CDocumentController::CanRedo() const
{
    return m_doc.CanRedo();
}

void CDocumentController::OnCopySection()
{
    // m_app is used untested because CanCopySection, the enabling test, has already required it.
    // The paste handler relies on its two tests in the same way.
    m_doc.OnCopySection(m_app->SectionBuffer());
}

bool CDocumentController::CanCopySection() const
{
    return m_app && !m_doc.m_sections.IsEmpty();
}

void CDocumentController::OnPasteSection()
{
    m_doc.OnPasteSection(m_app->SectionBuffer());
    ShowSectionsAnew();
}

bool CDocumentController::CanPasteSection() const
{
    return m_app && m_app->SectionBuffer().GetSize() >= 1;
}

bool CDocumentController::CanPasteAllSections() const
{
    return m_app && m_app->SectionBuffer().GetSize() > 1;
}

void CDocumentController::OnFileSave()
{
    if (m_app) m_app->SaveDocument(&m_doc, false);
}

void CDocumentController::OnFileSaveAs()
{
    if (m_app) m_app->SaveDocument(&m_doc, true);
}

void CDocumentController::OnFileClose()
{
    if (m_app) m_app->CloseDocument(&m_doc);
}

void CDocumentController::OnImportMidiFile()
{
    if (m_app) m_app->ImportMidiFile(&m_doc);
}

bool CDocumentController::OnNewSection()
{
    // The wizard's section follows the current one and is shown from its first page.
    if (!m_doc.RunDocumentWizard()) return false;
    RefillSectionList(m_doc);
    return true;
}

bool CDocumentController::OnSectionProperties()
{
    CSystemArray* section = m_doc.GetCurrentSection();
    if (!section) return false;
    bool resetAllOffsets = false;
    // A cancelled dialog leaves here, before the list, the fonts and the views are touched, and
    // reports no change.
    if (!RunSectionProperties(m_app ? m_app->MainFrame() : nullptr, *section, m_doc, resetAllOffsets)) return false;
    // The section list shows the title; the section's fonts follow its blocks.
    RefillSectionList(m_doc);
    // With 0 the fonts go from the current section to the page settings; with 1, as after the page
    // layout dialog, they go from the settings to the sections.
    m_doc.SyncSectionFormat(0);
    m_doc.UpdateAllViews(nullptr);
    return true;
}

bool CDocumentController::OnDocumentSettings()
{
    if (!RunDocumentInformation(m_doc, m_app ? m_app->MainFrame() : nullptr)) return false;
    m_doc.UpdateAllViews(nullptr);
    return true;
}

bool CDocumentController::OnTitlePageSettings()
{
    if (!EditTitlePageSettings(m_doc.m_settings.m_titlePage, m_app ? m_app->MainFrame() : nullptr)) return false;
    m_doc.UpdateAllViews(nullptr);
    return true;
}

bool CDocumentController::OnEditTitlePage()
{
    // The title page is edited at its printed size.
    m_doc.m_settings.m_pageSettings.m_zoom = 100;
    // HasApplication guards this command, so m_app is set here, but the application may still have
    // no main frame.
    if (!m_app->MainFrame()) return false;
    m_app->MainFrame()->OpenTitlePage(&m_doc);
    return true;
}

bool CDocumentController::HasSection() const
{
    return m_doc.GetCurrentSection() != nullptr;
}

void CDocumentController::OnOpenFacsimileImage()
{
    const CString path = GraphicUtil::BrowseImageFile();
    // An empty path, as after a cancelled choice, opens nothing.
    if (!path.IsEmpty()) OpenFacsimile(m_doc, path);
}

void CDocumentController::OnExportContentsXml()
{
    libraryexports::RunContentsExport(m_doc, m_app ? m_app->MainFrame() : nullptr);
}

void CDocumentController::OnExportWeb()
{
    libraryexports::RunWebExport(m_doc, m_app ? m_app->MainFrame() : nullptr);
}

bool CDocumentController::OnEditPreface()
{
    return CRichTextDlg::EditPreface(m_doc.m_settings.m_titlePage.m_preface, m_app ? m_app->MainFrame() : nullptr) != 0;
}

bool CDocumentController::OnEditSectionNotes()
{
    CSystemArray* section = m_doc.GetCurrentSection();
    return section && CRichTextDlg::EditPreface(section->m_preface, m_app ? m_app->MainFrame() : nullptr) != 0;
}

bool CDocumentController::HasSectionNotes() const
{
    const CSystemArray* section = m_doc.GetCurrentSection();
    // Empty notes only clear the check mark. The command itself has no enabling test, so notes can
    // still be started in a section that has none; without a section the handler does nothing.
    return section && !section->m_preface.m_rtf.IsEmpty();
}

bool CDocumentController::OnPageLayout()
{
    // The dialog shows the current section's text fonts; what it ends with
    // goes to every section.
    m_doc.SyncSectionFormat(0);
    BrailleProfileValues braille;
    // The dialog gets the addresses of the application's two Braille values, which are not part of
    // the document. Without an application the struct keeps its default values.
    if (m_app) braille = {&m_app->m_brailleColumns, &m_app->m_brailleLines};
    // Remembered before the dialog runs, because the dialog works on the page settings themselves
    // and the old count could not be read afterwards. If it was 6 and is 7 after OK,
    // UpgradeOldDocument runs; if it is still 6, that step is skipped.
    const int systemsPerPage = m_doc.m_settings.m_pageSettings.m_systemsPerPage;
    CPageSettingsDlg dialog(m_doc.m_settings.m_pageSettings, braille, Parent());
    if (dialog.DoModal() != QDialog::Accepted) return false;
    m_doc.SyncSectionFormat(1);
    // A section's pages hold its own count of systems: a new count reaches every section.
    if (m_doc.m_settings.m_pageSettings.m_systemsPerPage != systemsPerPage) m_doc.UpgradeOldDocument();
    m_doc.UpdateAllViews(nullptr);
    return true;
}

bool CDocumentController::OnDocumentFonts()
{
    CPageFonts dialog(m_doc.m_settings.m_pageSettings, Parent());
    if (dialog.DoModal() != QDialog::Accepted) return false;
    m_doc.SyncSectionFormat(1);
    m_doc.UpdateAllViews(nullptr);
    return true;
}

bool CDocumentController::OnStavesPerPage()
{
    CSystemArray* current = m_doc.GetCurrentSection();
    // The proposed number is the current section's own; the count in the page settings stands in
    // when there is no current section.
    int value = current ? current->m_stavesPerPage : m_doc.m_settings.m_pageSettings.m_systemsPerPage;
    // The prompt limits the number to 1 to 24 and returns it in value. It is then stored in each
    // section, not just the current one, while the count in the page settings stays as it was.
    if (UiPrompts().GetNumber(Parent(), "Set number of staves per page for the document", 1, 24, value)) {
        for (CSystemArray* s : m_doc.m_sections)
            if (s) s->m_stavesPerPage = value;
    }
    m_doc.UpdateAllViews(nullptr);
    return true; // modified after Cancel as well
}

void CDocumentController::OnProportionalSpacing()
{
    CPageDlg& page = m_doc.m_settings.m_pageSettings;
    page.m_proportionalSpacing = !page.m_proportionalSpacing;
    // The check mark reads m_proportionalShown, not the field toggled above, so the new value has
    // to go through this call before the views are redrawn.
    page.SetOptionFromSaved(true);
    m_doc.UpdateAllViews(nullptr);
}

bool CDocumentController::IsProportionalSpacingShown() const
{
    return m_doc.m_settings.m_pageSettings.m_proportionalShown != 0;
}

bool CDocumentController::OnShowHiddenSystems()
{
    CSystemArray* section = m_doc.GetCurrentSection();
    if (!section) return false;
    // Undoes OnHideSystem for the whole section at once. The blank system added by OnSpaceAtTop
    // carries the same m_skip mark, so its mark is cleared too.
    for (CStaveArray* system : *section)
        if (system) system->m_skip = 0;
    m_doc.UpdateAllViews(nullptr);
    return true;
}

bool CDocumentController::OnSpaceAtTop()
{
    CSystemArray* section = m_doc.GetCurrentSection();
    if (!section) return false;
    // The first system is made the current one before AddSystem is called, so that the blank
    // system is added there and not at the cursor.
    section->m_currentSystem = 0;
    if (section->GetSize() == 0) return false;
    // A system without music takes the room of one at the top of the first page.
    section->AddSystem(1)->m_skip = 1;
    m_doc.UpdateAllViews(nullptr);
    return true;
}

bool CDocumentController::OnEditFormattedTitle()
{
    return CRichTextDlg::EditRichText(m_doc.m_settings.m_titlePage.m_formattedTitle, Parent()) != 0;
}
