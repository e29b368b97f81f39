// The application's dialogs: the new-document wizard and what its pages
// open, the preferences, the template list, help and the web site.
#include "shell/CorvinTabApp.h"

#include "document/settings/InstrumentTemplates.h"
#include "document/settings/PageSettings.h"
#include "document/ui/DocumentDialogs.h"
#include "document/ui/DocumentWizard.h"
#include "document/ui/PageSettingsDlg.h"
#include "framework/core/Shell.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/Profile.h"
#include "framework/ui/QtStrings.h"
#include "framework/ui/UiPrompts.h"
#include "library/ui/InstrumentTemplatesDlg.h"
#include "midi/player/MidiOutStream.h"
#include "midi/ui/MidiControlsDlg.h"
#include "midi/ui/MidiMetaControl.h"
#include "model/chords/MetaEvent.h"
#include "model/ui/InstrumentSheet.h"
#include "shell/InstrumentList.h"
#include "shell/MainFrame.h"
#include "shell/SessionOptionsDialog.h"
#include "shell/dialogs/ChordDialogs.h"
#include "shell/dialogs/DocumentInfoDlg.h"
#include "shell/dialogs/EditingDialogs.h"
#include "shell/dialogs/MetaEventEditor.h"
#include "shell/dialogs/OrnamentDialogs.h"
#include "shell/dialogs/SegOffsetDlg.h"
#include "shell/dialogs/TrackTextDlg.h"
#include "view/draw/GraphicUtil.h"
#include "view/ui/ChordChartDlg.h"
#include "view/ui/PellarkView.h"

#include <QFileInfo>

namespace {

std::string Utf8(const QString& s)
{
    // Qt's toStdString always gives UTF-8, not the local 8-bit encoding, so a folder name with
    // accents reaches SetApplicationPath and Load in the same form.
    return s.toStdString();
}

} // namespace

// Fills hook tables with callbacks that run later, when a dialog is asked for. Most capture this
// and read members such as m_mainFrame at that moment, so the hooks may be installed before the
// frame exists, but the application object must outlive their use.
void CCorvinTabApp::InstallDialogs()
{
    // The path is read here and now, unlike the members the callbacks use, so m_instrumentDatabase
    // must be set before this call.
    CInstrumentTemplates::SetApplicationPath(Utf8(m_instrumentDatabase));
    CPellarkDoc::SetDocumentWizard(
        [this](CPellarkDoc& doc) { return RunDocumentWizardDialog(doc, m_mainFrame.get()); });
    // A reference, not a copy: each assignment below changes the installed table itself.
    DocumentDialogs& dialogs = InstalledDocumentDialogs();
    dialogs.browseImage = [](QWidget*) { return GraphicUtil::BrowseImageFile(); };
    dialogs.editTextBlock = [](QWidget* parent, CTrackText& block) { return EditTrackText(block, parent); };
    dialogs.systemOptions = [](QWidget* parent, CStaveArray& system, CTrackText& name) {
        return EditSystemOptions(parent, system, name) == 1;
    };
    dialogs.documentSettings = [](QWidget* parent, CPellarkDoc& doc) { return RunDocumentInformation(doc, parent); };
    dialogs.pageFonts = [](QWidget* parent, CPageDlg& page) {
        return CPageFonts(page, parent).DoModal() == QDialog::Accepted;
    };
    // The dialog gets the addresses of the application's braille page size besides the document's
    // settings, so those two numbers are shared by all documents, not kept in each.
    dialogs.pageSettings = [this](QWidget* parent, CPellarkDoc& doc) {
        CPageSettingsDlg dialog(doc.m_settings.m_pageSettings, {&m_brailleColumns, &m_brailleLines}, parent);
        return dialog.DoModal() == QDialog::Accepted;
    };
    // Only the spacing and the staves per page go into the dialog; the other choices start from
    // its own defaults and only come back. After a cancel v is untouched.
    dialogs.reformatPage = [](QWidget* parent, PageReformat& v, CPageDlg& page) {
        CReformatPageDlg d(parent);
        d.m_page = &page;
        d.m_spacing = v.spacing;
        d.m_stavesPerPage = v.stavesPerPage;
        if (d.DoModal() != QDialog::Accepted) return false;
        // Filled by position, so this order must match the members of PageReformat.
        v = {d.m_spacing,           d.m_stavesPerPage,       d.m_titleAlignment,  d.m_authorAlignment,
             d.m_commentsAlignment, d.m_reformatStaves != 0, d.m_allSections != 0};
        return true;
    };
    // An empty string tells the caller that nothing was chosen.
    dialogs.chooseTemplate = [this](QWidget*) {
        QString path;
        return ChooseTemplateFile(path) ? ToCString(path) : CString();
    };
    dialogs.instrumentSheet = [](QWidget* parent, CInstrumentDlg& d) { return EditInstrumentSheet(parent, d) == 1; };
    SetMetaEventDialog(MetaType::MidiController, [](CMetaEvent& e, int which, const MetaEditContext& cx) {
        bool resetFont = false;
        const int changed = EditMidiControllerEvent(e, which, cx.parent, &resetFont);
        // The font goes back to its default only when the event was changed, the reset was asked
        // for and the context has a page, which may be null.
        if (changed && resetFont && cx.page) cx.page->SetDefaultFont(CPageDlg::kMidiEvents, false);
        return changed;
    });
    SetMetaEventDialog(MetaType::OrnamentGlyph, EditOrnamentGlyphEvent);
    SetMetaEventDialog(MetaType::GraceNotes, EditGraceNotesEvent);
    // The dialog works on its own value, and effect is written only after OK.
    CPellarkDoc::SetChordEffectDialog([this](WORD& effect) {
        CChordEffectDlg dialog(m_mainFrame.get());
        dialog.Load(effect);
        if (dialog.DoModal() != QDialog::Accepted) return false;
        effect = dialog.Effect();
        return true;
    });
    CChordChartDlg::SetChordProperties(RunChordProperties);
    InstallInstrumentSheetServices();
    dialogs.saveTemplatePath = [this](QWidget*) {
        QString path;
        if (!PromptSaveFileName(path, "Save to a Corvin template file", m_templatesFolder, "*.pkt")) return CString();
        return ToCString(path);
    };
}

bool CCorvinTabApp::ChooseTemplateFile(QString& path)
{
    CTemplateList list(TemplateFiles(true), m_mainFrame.get());
    // OK with no template selected counts as a cancel, and path keeps its old value.
    if (list.DoModal() != QDialog::Accepted || list.m_chosen.isEmpty()) return false;
    path = QFileInfo(m_templatesFolder + "/" + list.m_chosen).absoluteFilePath();
    return true;
}

int CCorvinTabApp::ApplyOptions()
{
    CSessionOptionsDialog dialog(*this, m_mainFrame.get());
    if (dialog.DoModal() != QDialog::Accepted) return 0;
    SaveOptions();
    // The old bitmap goes first, so an empty texture path leaves no texture rather than the
    // previous one.
    m_pageTexture.DeleteObject();
    if (!m_options.m_paperTexture.IsEmpty()) GraphicUtil::LoadBitmapFile(m_options.m_paperTexture, m_pageTexture);
    m_options.CreateBackgroundBrush();
    // Documents made from now on keep as many steps, and players take the device.
    m_undoDepth = m_options.m_undoDepth;
    MidiOutStream::SetDefaultDeviceId(m_options.m_midiDevice);
    CPellarkView::SetDefaultZoom(m_options.m_defaultZoom);
    // The default zoom alone does not address the view in use, so the active one is set directly.
    if (m_mainFrame)
        if (CPellarkView* view = m_mainFrame->ActiveView()) view->SetZoom(m_options.m_defaultZoom);
    // Comes last because it hands the views the texture and colours prepared above.
    ApplyPageBackground();
    return 1;
}

// The map owns the menus. A second call replaces them and destroys the old ones, so a pointer got
// earlier from ContextMenu must not be kept across it.
void CCorvinTabApp::PreLoadState()
{
    for (const auto& [title, place] : {std::pair<QString, const char*>{"Edit", "edit"}, {"Explorer", "explorer"}}) {
        auto menu = std::make_unique<QMenu>(title);
        m_router.FillContextMenu(*menu, place);
        m_contextMenus[title] = std::move(menu);
    }
    // The editing view's menus and its copied chords.
    CPellarkView::SetContextMenuFiller(
        [this](QMenu& menu, const std::string& name) { m_router.FillContextMenu(menu, name); });
    // The views are given the address of one buffer, which lets chords copied in one be pasted in
    // another.
    CPellarkView::SetChordBuffer(&m_chordBuffer);
}

// The key is the title with its exact case: "Edit" finds the menu, while "edit", the router's
// place name, gives null. The map keeps ownership of the result.
QMenu* CCorvinTabApp::ContextMenu(const QString& name) const
{
    const auto it = m_contextMenus.find(name);
    return it == m_contextMenus.end() ? nullptr : it->second.get();
}

void CCorvinTabApp::OnSessionOptions()
{
    // A cancelled dialog returns 0, and nothing is laid out or drawn again.
    if (!ApplyOptions() || !m_mainFrame) return;
    m_mainFrame->update();
    if (CPellarkView* view = m_mainFrame->ActiveView()) {
        view->UpdateScrollSizes();
        // The options may change what the page draws: laid out anew.
        view->InvalidateLayout();
        // A scroll area paints its contents on the viewport, so the update has to be asked of that
        // widget.
        view->viewport()->update();
    }
}

void CCorvinTabApp::OnHelp()
{
    Shell().Open(ToCString(Profile::GetString(Profile::kSection, "HelpAddress", kHelpAddress)));
}

void CCorvinTabApp::OnWebSite()
{
    Shell().Open(ToCString(Profile::GetString(Profile::kSection, "WebSiteAddress", kWebSiteAddress)));
}

// Loads the database anew from its file at each call. Only kUnreadable stops with a message; any
// other load result goes on to the dialog.
bool CCorvinTabApp::RunInstrumentDatabase(QWidget* parent, CInstrumentDlg& instrument, bool add)
{
    CInstrumentTemplates database;
    const std::string path = Utf8(m_instrumentDatabase);
    if (database.Load(path) == CInstrumentTemplates::LoadResult::kUnreadable) {
        ShowMessage(CString("Cannot read the instrument database ") + CString(path));
        return false;
    }
    CInstrumentTemplatesDlg dialog(database, path, &instrument, parent ? parent : m_mainFrame.get());
    // Added before the dialog is shown, so the instrument is already in the list when it opens.
    if (add) dialog.AddInstrument();
    return dialog.DoModal() == QDialog::Accepted;
}

void CCorvinTabApp::InstallInstrumentSheetServices()
{
    InstrumentSheetServices& services = InstalledInstrumentSheetServices();
    // Clears every service first, so none from an earlier installation remains; it must stay ahead
    // of the assignments.
    services = {};
    services.viewDatabase = [this](QWidget* parent, CInstrumentDlg& d) {
        return RunInstrumentDatabase(parent, d, false);
    };
    services.addToDatabase = [this](QWidget* parent, CInstrumentDlg& d) {
        return RunInstrumentDatabase(parent, d, true);
    };
    services.setAsDefault = [this](const CInstrumentDlg& d) {
        // Compared by address: when the sheet is editing the default instrument itself there is
        // nothing to copy, and copying an object onto itself is avoided.
        if (&d == &m_options.DefaultInstrument()) return;
        m_options.DefaultInstrument().CopyFrom(d);
        SaveOptions();
    };
    services.customizeOrnaments = [](QWidget* parent, CInstrumentDlg& d) {
        CCustomOrnamentDlg(d.m_glyphPage.m_table, parent).DoModal();
        // Runs whatever the dialog's result, so the glyph codes follow the table in either case.
        d.m_glyphPage.FillGlyphCodes();
    };
    // Nothing here keeps the new page, so it belongs to the caller.
    services.ornamentPage = [](CInstrumentDlg& d) { return new COrnamentGlyphPage(d.m_glyphPage.m_table); };
    InstallInstrumentSheetMidiPage();
    services.editAlfabeto = &CChordChartDlg::EditChart;
    // The instrument becomes the default one, which the section then gets
    // once the sheet's own command has ended.
    services.addToCurrentSection = [this](const CInstrumentDlg& d) {
        if (&d != &m_options.DefaultInstrument()) m_options.DefaultInstrument().CopyFrom(d);
        // Saved even when d is already the default, since the sheet may have edited it in place.
        SaveOptions();
        m_router.Post(cmd::kImportDefaultInstrument);
    };
    services.editNameBlock = [](QWidget* parent, CTrackText& block) {
        // Looked up at each call, so the order of installation does not matter. With no block
        // editor installed, a plain prompt changes the text alone, and a cancel leaves the block
        // as it was.
        if (const auto& edit = InstalledDocumentDialogs().editTextBlock) return edit(parent, block);
        QString text = ToQString(block.m_text);
        if (!UiPrompts().GetText(parent, "Instrument name", text)) return false;
        block.m_text = ToCString(text);
        return true;
    };
}
