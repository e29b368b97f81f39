/*
 * Runs the application: it starts up from the command line, owns the open documents and their
 * command controllers, and connects dialogs and views to services they reach through static hooks.
 * InitInstance loads the options and installs the hooks before it creates the main frame, and
 * opens a document after that, so the document gets a window. Opening and creating both end in
 * AddDocument, and closing ends in ReleaseDocument once no view is left. The destructor takes down
 * windows, then documents, then the hooks that point back into this object.
 */
#include "shell/CorvinTabApp.h"

#include "document/settings/PageSettings.h"
#include "document/ui/DocumentDialogs.h"
#include "framework/core/Prompt.h"
#include "framework/gdi/qt/PrinterDC.h"
#include "framework/gdi/qt/QtDC.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/DialogBase.h"
#include "framework/ui/PrinterPage.h"
#include "framework/ui/Profile.h"
#include "framework/ui/QtStrings.h"
#include "framework/ui/UiPrompts.h"
#include "midi/import/MidiImport.h"
#include "midi/player/MidiOutStream.h"
#include "midi/player/PreviewPlayer.h"
#include "midi/ui/MidiTrackList.h"
#include "model/chords/MetaEvent.h"
#include "model/commands/CursorOperations.h"
#include "model/commands/StaffCursor.h"
#include "model/ui/AlfabetoDlg.h"
#include "model/ui/InstrumentSheet.h"
#include "shell/ChildFrame.h"
#include "shell/DocumentController.h"
#include "shell/MainFrame.h"
#include "shell/SplashWnd.h"
#include "shell/dialogs/EditingDialogs.h"
#include "shell/dialogs/MetaEventEditor.h"
#include "shell/dialogs/OrnamentDialogs.h"
#include "shell/dialogs/SectionDlg.h"
#include "shell/panes/ChordPalette.h"
#include "view/draw/GraphicUtil.h"
#include "view/pages/PLViewerDoc.h"
#include "view/pages/PageServices.h"
#include "view/ui/ChordChartDlg.h"
#include "view/ui/MidiControlFields.h"
#include "view/ui/PLView.h"
#include "view/ui/PageDrawing.h"
#include "view/ui/PellarkView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMessageBox>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <initializer_list>

namespace {

// The application constructed last. The destructor compares it with this before it clears hooks
// that are shared by the whole process.
CCorvinTabApp* g_app = nullptr;
const QString kRecentSection = "Recent File List";
const char* const kFilter = "CorvinTab Files (*.plk)";

// An event is edited in the active view: its document's current part, the
// part's active voice and the cursor on it.
MetaEditContext ActiveEditContext(CMainFrame* frame)
{
    MetaEditContext cx;
    cx.parent = frame;
    cx.page = GetActivePageSettings();
    CPellarkView* view = frame ? frame->ActiveView() : nullptr;
    CPellarkDoc* doc = view ? view->GetDocument() : nullptr;
    if (!doc) return cx;
    cx.sectionCount = std::max(1, doc->m_sections.GetSize());
    CSystemArray* section = doc->GetCurrentSection();
    CStaveArray* system = section ? section->GetAt(section->m_currentSystem) : nullptr;
    // Each lookup depends on the one before; where one finds nothing, the context goes back with
    // the parent, the page and perhaps the section count, but without a voice.
    CInstrument* part = system ? system->GetAt(system->m_currentPart) : nullptr;
    if (!part || part->IsEmpty()) return cx;
    cx.voice = &part->GetActiveVoice();
    cx.cursor = CurrentStaff(*part).m_cursor.x;
    return cx;
}

// Removes the session's temporary files; false when one stays.
bool RemoveTemporaryFiles(std::initializer_list<QString*> files)
{
    bool removed = true;
    for (QString* f : files) {
        // The name is cleared even when removal fails, so a second call, as from the destructor
        // after CleanUp, does not try that file again.
        if (!f->isEmpty() && QFile::exists(*f) && !QFile::remove(*f)) removed = false;
        f->clear();
    }
    return removed;
}

} // namespace

// One open document with what belongs to it. Members are destroyed in reverse order, so the
// controller goes before the document it refers to. The frame is not owned: its QPointer turns
// null when the window deletes itself.
struct CCorvinTabApp::OpenDocument {
    std::unique_ptr<CPellarkDoc> doc;
    std::unique_ptr<CDocumentController> commands;
    QPointer<CChildFrame> frame;
    int untitledNumber = 0;
};

CCorvinTabApp::CCorvinTabApp()
{
    g_app = this;
    // Every dialog reads the patterned-background switch where it lives.
    SetDialogBackgroundSwitch(&m_patternedBackgrounds);
    InstallMetaEventEditor([this] { return ActiveEditContext(m_mainFrame.get()); });
    InstalledDocumentDialogs().sectionProperties = [](QWidget* parent, CSystemArray& section, CPellarkDoc& doc) {
        bool resetAllOffsets = false;
        return RunSectionProperties(parent, section, doc, resetAllOffsets);
    };
    // Evaluated at each request, so commands reach this object alone until the main frame exists
    // and can supply its longer chain.
    m_router.SetChain([this] { return m_mainFrame ? m_mainFrame->RoutingChain() : std::vector<CCmdTarget*>{this}; });
    RegisterCommands();
}

CCorvinTabApp::~CCorvinTabApp()
{
    // Windows go before the documents they show.
    m_mainFrame.reset();
    m_documents.clear();
    // A run that ends without its window closing (a print job from the
    // command line) leaves no temporary file either.
    RemoveTemporaryFiles({&m_sectionSnapshotFile, &m_scratchFile});
    DestroySharedPreviewPlayer();
    // If a newer application object has taken over g_app, the hooks are that object's and stay in
    // place.
    if (g_app == this) {
        SetCursorEditHooks({});
        CPellarkView::SetAlfabetoModeSource({});
        CPellarkView::SetEchoFunction({});
        SetAlfabetoPrompts({});
        CPellarkView::SetSlurDialog({});
        CPellarkView::SetToolbarMenu({});
    }
    if (g_app == this) SetDefaultFileFolder({});
    // Compared by address, so a picture service installed by someone else survives.
    if (&WebPictures() == this) SetWebPictures(nullptr);
    if (g_app == this) SetPageBackground({});
    if (g_app == this) {
        SetDialogBackgroundSwitch(nullptr);
        InstallMetaEventEditor({});
        SetMetaEventDialog(MetaType::MidiController, {});
        SetMetaEventDialog(MetaType::OrnamentGlyph, {});
        SetMetaEventDialog(MetaType::GraceNotes, {});
        CPellarkDoc::SetChordEffectDialog({});
        CChordChartDlg::SetChordProperties({});
        CPellarkDoc::SetDocumentWizard({});
        InstalledDocumentDialogs() = {};
        CPellarkView::SetContextMenuFiller({});
        CPellarkView::SetChordBuffer(nullptr);
        InstalledInstrumentSheetServices() = {};
        MidiOutStream::SetDefaultDeviceId(0);
    }
    // The options die with the application: new definitions must not reach them.
    if (m_installedDefaultInstrument) CInstrumentDlg::SetDefaultProvider(m_previousDefaultInstrument);
    if (g_app == this) g_app = nullptr;
}

CCorvinTabApp* CCorvinTabApp::Instance()
{
    return g_app;
}

bool CCorvinTabApp::InitInstance(const QStringList& args)
{
    m_commandLine = ParseCommandLine(args);
    // A print job from the command line starts without the splash window, whatever the switch
    // says.
    CSplashWnd::SetEnabled(m_commandLine.showSplash && m_commandLine.action == CCommandLineInfo::kOpen);
    if (!m_commandLine.error.isEmpty()) {
        ShowMessage(ToCString(m_commandLine.error));
        return false;
    }
    EnsureQtDrawing();
    InitFolders();
    if (!LoadOptions())
        ShowMessage(CString("Please set your Preferences options from the file menu\n"),
                    CString("Welcome to Corvin\n "));
    CPellarkView::SetDefaultZoom(m_options.m_defaultZoom);
    ApplyPageBackground();
    // Every new section and instrument copies the options' default instrument.
    m_previousDefaultInstrument = CInstrumentDlg::GetDefaultProvider();
    m_options.InstallDefaultInstrument();
    m_installedDefaultInstrument = true;
    // Tunings sound through the one preview player the dialogs share.
    InstallTuningPreview();
    InstallEditHooks();

    InstallFilePrompts();
    InstallDialogs();
    MidiOutStream::SetDefaultDeviceId(m_options.m_midiDevice);

    // The hooks above capture this and look m_mainFrame up when they are called, which is why they
    // can be installed while it is still null.
    m_mainFrame = std::make_unique<CMainFrame>(*this);
    if (!m_mainFrame->Create()) {
        m_mainFrame.reset();
        return false;
    }
    PreLoadState();
    m_midiToWavPath = Profile::GetString(Profile::kSection, "TimidityPath");

    QString document = m_commandLine.document;
    // A document named on the command line wins. Otherwise the most recent one is used if the
    // option asks for it and the file still exists, so a deleted file causes no message at start.
    if (document.isEmpty() && m_options.m_openLastDocument) {
        const QString last = Profile::GetString(kRecentSection, "File1");
        if (!last.isEmpty() && QFileInfo::exists(last)) document = last;
    }
    CPellarkDoc* opened = document.isEmpty() ? nullptr : OpenDocumentFile(document);
    // A print job ends here without showing the main window, and its result is whether any page
    // was printed.
    if (m_commandLine.action != CCommandLineInfo::kOpen) return opened && PrintFromCommandLine(opened);

    m_mainFrame->ShowOnScreen();
    CSplashWnd::ShowSplashScreen(m_mainFrame.get());
    m_router.UpdateActions();
    return true;
}

void CCorvinTabApp::InstallEditHooks()
{
    // The palette's action event and the refusal beep of the note operations.
    CursorEditHooks hooks;
    hooks.actionEvent = [](nChord& chord, int fret, bool tablature) {
        return chord.EditActionEvent(fret, tablature ? 1 : 0);
    };
    // The chord does the editing and calls back for the choice, so the model needs no knowledge of
    // the dialog or its parent window.
    hooks.ornamentGlyph = [this](nChord& chord, nNotes& note, bool tablature) {
        chord.EditOrnamentGlyph(note, tablature, [this, tablature](int current) {
            return ChooseOrnamentGlyph(tablature, current, m_mainFrame.get());
        });
    };
    hooks.beep = [] { QApplication::beep(); };
    SetCursorEditHooks(std::move(hooks));
    CPellarkView::SetAlfabetoModeSource([this] { return m_alfabetoInputMode; });
    CPellarkView::SetControlValueSource([this](int id) { return m_router.TakeControlValue(id); });
    // Entered notes sound on the view's echo output.
    CPellarkView::SetEchoFunction([](CPellarkView& view, const nChord& chord) { view.SoundEcho(chord); });
    // A staff label's menu: the classic toolbar's buttons where it was clicked.
    CPellarkView::SetToolbarMenu([this](const QPoint& client) {
        CPellarkView* view = m_mainFrame ? m_mainFrame->ActiveView() : nullptr;
        // The click arrives in viewport coordinates; it goes through screen coordinates into those
        // of the main frame, which places the menu.
        if (view) m_mainFrame->ShowToolbarMenu(m_mainFrame->mapFromGlobal(view->viewport()->mapToGlobal(client)));
    });
    CAlfabetoDlg::InstallPrompts(m_mainFrame.get());
    CPellarkView::SetSlurDialog([this](CPellarkView::SlurSettings& s) {
        CSlurControlDlg dialog(m_mainFrame.get());
        dialog.m_horizontal = s.length;
        dialog.m_vertical = s.height;
        dialog.m_above = s.position;
        dialog.m_downwards = s.below;
        dialog.m_type = s.kind;
        // Cancelling returns before s is written, so the caller's settings stay as they were.
        if (dialog.DoModal() != QDialog::Accepted) return false;
        s = {dialog.m_horizontal, dialog.m_vertical, dialog.m_above != 0, dialog.m_type, dialog.m_downwards != 0};
        return true;
    });
}

void CCorvinTabApp::InstallFilePrompts()
{
    // The picture questions of the headless libraries start in the images folder.
    SetDefaultFileFolder(m_imagesFolder);
    m_pictureCacheFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/pictures";
    CPLView::SetPictureCacheFolder(ToCString(m_pictureCacheFolder));
    SetWebPictures(this);
}

bool CCorvinTabApp::PrintFromCommandLine(CPellarkDoc* doc)
{
    // The default printer is looked up for the plain print switch; a name that matches no printer
    // gives a null info, which is reported below.
    const QPrinterInfo info = m_commandLine.action == CCommandLineInfo::kPrintTo
                                  ? QPrinterInfo::printerInfo(m_commandLine.printer)
                                  : QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        ShowMessage(ToCString(("No printer " + m_commandLine.printer + " to print on").trimmed()));
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    CPrinterDC dc(&printer);
    // Printing goes through the document's view, so the document needs a child frame. AddDocument
    // makes one when the main frame exists, which InitInstance sees to before opening.
    return Find(doc)->frame->View()->PrintPages(dc) > 0;
}

void CCorvinTabApp::CleanUp()
{
    Profile::WriteInt(Profile::kSection, "AlfabetoInputMode", m_alfabetoInputMode);
    m_instrumentBuffer.reset();
    // The outcome is kept and reported at the end, so a file that cannot be removed does not stop
    // the settings from being written.
    const bool failed = !RemoveTemporaryFiles({&m_sectionSnapshotFile, &m_scratchFile});
    Profile::Flush();
    // The status is read after the flush, so that an error in writing the settings counts as well.
    if (failed || Profile::Settings().status() != QSettings::NoError) ShowMessage(CString("Error on clean up"));
}

void CCorvinTabApp::RegisterCommands()
{
    using A = CCorvinTabApp;
    Register(cmd::kFileNew, &A::OnFileNew);
    Register(cmd::kFileOpen, &A::OnFileOpen);
    Register(cmd::kSaveAll, &A::OnSaveAll);
    Register(cmd::kRunTabProgram, &A::OnRunTabProgram);
    Register(cmd::kOpenAbcFile, &A::OnOpenAbcFile);
    Register(cmd::kViewXmlIndex, &A::OnViewXmlIndex);
    Register(cmd::kPlayMidiFile, &A::OnOpenMidiFile);
    Register(cmd::kResetMidiPlayerPath, &A::OnSetMidiToWavPath);
    Register(cmd::kPageTexture, &A::ChooseTexture);
    Register(cmd::kViewPaperTexture, &A::OnTogglePaperTexture, nullptr, &A::IsPaperTextureOn);
    // One handler serves the whole range and uses the distance from the first id as an index, so
    // the ids must be consecutive and as many as kDoubleClickModes has entries.
    RegisterRange(cmd::kInputAlfabetoOnDoubleClick, cmd::kInputChartOnDoubleClick, &A::OnDoubleClickInput, nullptr,
                  &A::IsDoubleClickInput);
    Register(cmd::kPrintSetup, &A::OnPrintSetup);
    Register(cmd::kAbout, &A::OnAbout);
    Register(cmd::kSessionOptions, &A::OnSessionOptions);
    Register(cmd::kHelpTopics, &A::OnHelp);
    Register(cmd::kWebSite, &A::OnWebSite);
}

namespace {

// The input modes of the three double-click commands, in command order.
constexpr int kDoubleClickModes[] = {1523, 1521, 1522};

} // namespace

// Brings palettes and MIDI fields in line with the active view. AddDocument makes it part of each
// document's state listener, so it has to cope with having no frame, view or part.
void CCorvinTabApp::UpdateRibbonControls()
{
    if (m_mainFrame && m_mainFrame->ChordPalette()) m_mainFrame->ChordPalette()->FollowActiveDocument();
    // The ornament palette shows the glyphs of the part at the caret.
    if (m_mainFrame) m_mainFrame->RefreshOrnamentGlyphs();
    CPellarkView* view = m_mainFrame ? m_mainFrame->ActiveView() : nullptr;
    CInstrument* part = view ? view->GetCurrentPart() : nullptr;
    // The palettes above are refreshed in either case; without a part that has a definition the
    // MIDI fields keep the values they show.
    if (!part || !part->m_definition) return;
    // A command for which the part has no setting is passed over, and its field is left alone.
    for (int id : MidiControlCommands())
        if (const std::optional<int> value = MidiControlSetting(part->m_definition->m_midi, id))
            m_router.ShowControlValue(id, *value);
}

void CCorvinTabApp::OnDoubleClickInput(int id)
{
    // The second command of the range has index 1 and selects mode 1521. CleanUp stores the mode
    // in the profile.
    m_alfabetoInputMode = kDoubleClickModes[id - cmd::kInputAlfabetoOnDoubleClick];
}

bool CCorvinTabApp::IsDoubleClickInput(int id) const
{
    return m_alfabetoInputMode == kDoubleClickModes[id - cmd::kInputAlfabetoOnDoubleClick];
}

void CCorvinTabApp::OnTogglePaperTexture()
{
    m_options.m_usePaperTexture = !m_options.m_usePaperTexture;
    ApplyPageBackground();
}

bool CCorvinTabApp::IsPaperTextureOn() const
{
    return m_options.m_usePaperTexture;
}

void CCorvinTabApp::OnPrintSetup()
{
    CPellarkView* view = m_mainFrame ? m_mainFrame->ActiveView() : nullptr;
    CPellarkDoc* doc = view ? view->GetDocument() : nullptr;
    CPageDlg defaults;
    // A reference, so the dialog's choice lands directly in the document's settings; with no
    // document open a temporary page takes its place.
    CPageDlg& page = doc ? doc->m_settings.m_pageSettings : defaults;
    // Kept with the document's pages; printing, the PDF and plktool read them there.
    if (ChoosePrinterPaper(m_mainFrame.get(), page.m_printerLandscape, page.m_paperSize) && doc)
        doc->UpdateAllViews(nullptr);
}

void CCorvinTabApp::OnAbout()
{
    QMessageBox::about(m_mainFrame.get(), "About Corvin",
                       "Corvin Tablature Composer\nVersion " + m_version +
                           "\n\nAn editor for lute, baroque guitar and guitar tablature.");
}

void CCorvinTabApp::ImportMidiFile(CPellarkDoc* doc)
{
    const QString path = UiPrompts().OpenFileName(m_mainFrame.get(), "Import MIDI file", m_midiFolder,
                                                  "MIDI files (*.mid *.midi *.kar);;All files (*)");
    if (path.isEmpty()) return;
    // Declared before the track list, which is built on it, so that it outlives the dialog.
    MidiImport import;
    if (!import.Open(path.toStdString())) {
        ShowMessage(import.Error());
        return;
    }
    CMidiTrackList dialog(import, m_mainFrame.get());
    // The parts the import makes start from the options' default instrument.
    const auto name = [](const CInstrumentDlg* d) { return d ? ToQString(d->GetName()) : QString(); };
    dialog.SetDefaultInstrumentChooser(name(m_options.m_defaultInstrument.get()), [this, name] {
        CInstrumentDlg chosen;
        // When no instrument is chosen, the dialog gets an empty name back.
        return SelectInstrument(chosen) ? name(&chosen) : QString();
    });
    // The document has not been touched up to this point, so cancelling needs no undoing.
    if (dialog.exec() != QDialog::Accepted) return;
    if (!doc->ImportMidiSection(import, dialog.RowStates(), dialog.GridExponent())) return;
    doc->UpdateAllViews(nullptr);
    m_router.ScheduleUpdate();
}

CCorvinTabApp::OpenDocument* CCorvinTabApp::Find(const CPellarkDoc* doc) const
{
    // Compares addresses and does not look into doc, so a null or already released pointer simply
    // finds nothing.
    for (const auto& d : m_documents)
        if (d->doc.get() == doc) return d.get();
    return nullptr;
}

CCmdTarget* CCorvinTabApp::DocumentTarget(CPellarkDoc* doc)
{
    OpenDocument* d = Find(doc);
    return d ? d->commands.get() : nullptr;
}

std::vector<CPellarkDoc*> CCorvinTabApp::Documents() const
{
    // The caller gets its own list of pointers and can go on looping over it when m_documents
    // changes; the documents still belong to the application.
    std::vector<CPellarkDoc*> docs;
    for (const auto& d : m_documents) docs.push_back(d->doc.get());
    return docs;
}

QString CCorvinTabApp::DocumentTitle(const CPellarkDoc* doc) const
{
    const OpenDocument* d = Find(doc);
    if (!doc->GetPathName().empty()) return QFileInfo(QString::fromStdString(doc->GetPathName())).fileName();
    // The first untitled document has no number in its title: number 1 gives "Untitled", number 2
    // gives "Untitled2". A document with a path shows its file name instead.
    return d && d->untitledNumber > 1 ? QString("Untitled%1").arg(d->untitledNumber) : QString("Untitled");
}

CPellarkDoc* CCorvinTabApp::AddDocument(std::unique_ptr<CPellarkDoc> doc)
{
    auto entry = std::make_unique<OpenDocument>();
    // Kept because doc is empty once it has been moved into the entry.
    CPellarkDoc* raw = doc.get();
    raw->SetHasMainWindow(m_mainFrame != nullptr);
    entry->doc = std::move(doc);
    entry->commands = std::make_unique<CDocumentController>(this, *raw);
    raw->SetStateListener([this] {
        m_router.StateChanged();
        UpdateRibbonControls();
    });
    // The counter goes up with each document added without a path, and releasing one does not give
    // its number back, so two open untitled documents do not share a title.
    if (raw->GetPathName().empty()) entry->untitledNumber = ++m_untitled;
    // Points at the entry itself, not at its place in the vector, so it stays valid when the
    // vector grows.
    OpenDocument* e = entry.get();
    m_documents.push_back(std::move(entry));
    // The entry is already in the list, so Find and DocumentTitle work for this document while its
    // window is being built.
    if (m_mainFrame) e->frame = m_mainFrame->CreateChildFrame(raw);
    m_router.ScheduleUpdate();
    return raw;
}

CPellarkDoc* CCorvinTabApp::OpenDocumentFile(const QString& path)
{
    // Made absolute so that a relative name from the command line matches the stored path of a
    // document that is already open. Such a document is brought to the front and not loaded twice,
    // which would give one file two sets of edits.
    const QString full = QFileInfo(path).absoluteFilePath();
    for (const auto& d : m_documents)
        if (QString::fromStdString(d->doc->GetPathName()) == full) {
            if (d->frame) m_mainFrame->MdiArea()->setActiveSubWindow(d->frame);
            return d->doc.get();
        }
    auto doc = std::make_unique<CPellarkDoc>(m_undoDepth);
    doc->SetHasMainWindow(m_mainFrame != nullptr);
    bool ok = false;
    if (!QFileInfo(full).isFile()) {
        ShowMessage(ToCString("The document " + full + " cannot be found."));
    } else {
        ok = doc->OnOpenDocument(full.toStdString()); // its own message when it fails
    }
    if (!ok) {
        // The file on disk stays as it is; the user gets an empty document.
        doc->OnNewDocument(false);
        return AddDocument(std::move(doc));
    }
    // Reached after a successful load, so a file that is missing or could not be read does not
    // enter the recent list.
    AddToRecentFileList(full);
    return AddDocument(std::move(doc));
}

CPellarkDoc* CCorvinTabApp::OpenFromTemplate(const QString& templatePath)
{
    auto doc = std::make_unique<CPellarkDoc>(m_undoDepth);
    doc->SetHasMainWindow(m_mainFrame != nullptr);
    if (templatePath.isEmpty()) {
        // A false answer means no document was made; the unfinished object is destroyed here and
        // no window appears.
        if (!doc->OnNewDocument()) return nullptr;
    } else {
        // The template's section is the document's only one.
        doc->DeleteContents();
        doc->m_sections.m_current = 0;
        if (!doc->LoadTemplate(templatePath.toStdString())) {
            ShowMessage(CString("Failed to create empty document."));
            return nullptr;
        }
        doc->PostLoad();
    }
    // Filling in a new document may have marked it as changed; cleared, SaveModified lets it close
    // without a question while it is untouched.
    doc->SetModifiedFlag(false);
    return AddDocument(std::move(doc));
}

void CCorvinTabApp::OnFileNew()
{
    // The wizard makes the document (its book page loads templates);
    // cancelled, there is none.
    OpenFromTemplate(QString());
}

void CCorvinTabApp::OnFileOpen()
{
    const QString path = UiPrompts().OpenFileName(m_mainFrame.get(), "Open", m_documentsRoot, kFilter);
    if (!path.isEmpty()) OpenDocumentFile(path);
}

void CCorvinTabApp::OnSaveAll()
{
    // Cancelling the file question of one document skips that document, and the loop goes on to
    // the next.
    for (CPellarkDoc* doc : Documents())
        if (doc->IsModified()) SaveDocument(doc, false);
}

bool CCorvinTabApp::SaveDocument(CPellarkDoc* doc, bool saveAs)
{
    QString path = QString::fromStdString(doc->GetPathName());
    if (saveAs || path.isEmpty()) {
        // The parts are joined without a separator, so m_documentsRoot must end in one: "docs/"
        // and "Untitled2" propose "docs/Untitled2.plk".
        const QString proposed = path.isEmpty() ? m_documentsRoot + DocumentTitle(doc) + ".plk" : path;
        path = UiPrompts().SaveFileName(m_mainFrame.get(), "Save As", proposed, kFilter);
        if (path.isEmpty()) return false;
        // "song" becomes "song.plk" and "song.v2" becomes "song.v2.plk", while "song.PLK" is kept
        // as typed.
        if (!path.endsWith(".plk", Qt::CaseInsensitive)) path += ".plk";
    }
    // A failed save returns before the recent list and the titles change, and SaveModified passes
    // the false on, so the document stays open.
    if (!doc->OnSaveDocument(path.toStdString())) return false;
    AddToRecentFileList(path);
    if (OpenDocument* d = Find(doc); d && d->frame) d->frame->setWindowTitle(DocumentTitle(doc));
    if (m_mainFrame) m_mainFrame->UpdateTitle();
    return true;
}

bool CCorvinTabApp::SaveModified(CPellarkDoc* doc)
{
    // True means the document may go: it is unchanged, its changes were saved, or the user gave
    // them up. Cancelling the question or the save gives false.
    if (!doc || !doc->IsModified()) return true;
    const int answer =
        ShowMessage(ToCString("Save changes to " + DocumentTitle(doc) + "?"), CString("CorvinTab"), kPromptYesNoCancel);
    if (answer == kAnswerCancel) return false;
    if (answer == kAnswerYes) return SaveDocument(doc, false);
    return true;
}

bool CCorvinTabApp::CloseDocument(CPellarkDoc* doc)
{
    OpenDocument* d = Find(doc);
    // The question comes before anything is closed, and CloseAgreed then keeps closeEvent from
    // asking a second time. Both branches below can end with the entry released, so d must not be
    // used after them.
    if (!d || !SaveModified(doc)) return false;
    if (d->frame) {
        d->frame->CloseAgreed(); // its window going releases the document
    } else {
        ReleaseDocument(doc);
    }
    return true;
}

void CCorvinTabApp::ReleaseDocument(CPellarkDoc* doc)
{
    auto it =
        std::find_if(m_documents.begin(), m_documents.end(), [doc](const auto& d) { return d->doc.get() == doc; });
    // A document goes with the last window that shows it.
    if (it == m_documents.end() || !doc->GetViews().empty()) return;
    // Taken out of the list first, so the title update and whatever it looks up no longer find the
    // document. The entry itself is destroyed when the function returns, after those calls.
    std::unique_ptr<OpenDocument> gone = std::move(*it);
    m_documents.erase(it);
    if (m_mainFrame) m_mainFrame->UpdateTitle();
    m_router.ScheduleUpdate();
}

void CCorvinTabApp::AddToRecentFileList(const QString& path)
{
    // Only documents enter the list (".plk" and names such as ".plkbak").
    const int dot = path.lastIndexOf('.');
    if (dot < 0 || path.mid(dot, 4) != ".plk") return;
    QStringList files = RecentFiles();
    // Removing before prepending moves a known path to the front without a duplicate: with a, b, c
    // in the list, opening b gives b, a, c.
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > kRecentFiles) files.removeLast();
    // Every slot is written, and those past the end of the list get an empty string, which wipes
    // entries left from a longer list.
    for (int i = 0; i < kRecentFiles; ++i)
        Profile::WriteString(kRecentSection, QString("File%1").arg(i + 1), i < files.size() ? files[i] : QString());
}

QStringList CCorvinTabApp::RecentFiles() const
{
    QStringList files;
    for (int i = 1; i <= kRecentFiles; ++i) {
        const QString f = Profile::GetString(kRecentSection, QString("File%1").arg(i));
        // Empty slots are skipped, so the result has no gaps and can be shorter than kRecentFiles.
        if (!f.isEmpty()) files << f;
    }
    return files;
}
