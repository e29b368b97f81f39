#pragma once
#include <functional>
// The application object: the state several parts of the program share, the
// start-up, the user's folders and profile values, the open documents and
// the application's commands.
#include "document/doc/PellarkDoc.h"
#include "document/settings/SessionOptions.h"
#include "framework/core/WebPictures.h"
#include "framework/gdi/GdiObjects.h"
#include "framework/ui/CommandRouter.h"
#include "shell/CommandLine.h"

#include <QString>

#include <QMenu>

#include <map>
#include <memory>
#include <vector>

class CMainFrame;
class QListWidget;
class CPellarkView;

class CCorvinTabApp : public CCmdTarget, public IWebPictures {
public:
    static constexpr int kRecentFiles = 12;
    static constexpr const char* kRegistryKey = "Corvin Tablature Composer";

    CCorvinTabApp();
    ~CCorvinTabApp() override;
    // The one application object (set while one exists).
    static CCorvinTabApp* Instance();

    // Start-up: command line, folders, options, main frame, the document
    // named on the command line. False when the program cannot run.
    bool InitInstance(const QStringList& args);
    // The close of the main frame: every document agreed to close.
    void CleanUp();

    // Folders and options.
    void InitFolders();
    bool ResolveDocumentsRoot();
    int LoadOptions();
    void CreateDefaultOptions();
    QString CheckDirectory(const QString& key, const QString& subfolder);
    void SaveOptions();
    // The instrument database dialog on instrument (add: with it added first); true after OK.
    bool RunInstrumentDatabase(QWidget* parent, CInstrumentDlg& instrument, bool add);

    // Documents.
    // Opens path in a new window; a document that is missing or cannot be
    // read gives its message and an empty document instead.
    CPellarkDoc* OpenDocumentFile(const QString& path);
    // A new document holding the template file's section alone, or the
    // new-document wizard's when templatePath is empty; null on failure.
    CPellarkDoc* OpenFromTemplate(const QString& templatePath);
    // Saves under the document's own path (asking for one when it has none
    // or saveAs is set); false when cancelled or failed.
    bool SaveDocument(CPellarkDoc* doc, bool saveAs);
    // Asks to save a modified document; false when the user cancels.
    bool SaveModified(CPellarkDoc* doc);
    // "Import MIDI file": asks for the file, shows its tracks to choose and
    // adds the chosen ones to the document as a new section.
    void ImportMidiFile(CPellarkDoc* doc);
    // Closes the document's window; false when the user cancels.
    bool CloseDocument(CPellarkDoc* doc);
    // Drops a document whose window has gone.
    void ReleaseDocument(CPellarkDoc* doc);
    void AddToRecentFileList(const QString& path);
    QStringList RecentFiles() const;
    std::vector<CPellarkDoc*> Documents() const;
    // The title shown for a document: its file name, or "Untitled".
    QString DocumentTitle(const CPellarkDoc* doc) const;

    // File prompts with one filter made from a pattern ("*.abc"); the
    // chosen path in result (the open prompt starts with result's text).
    bool PromptSaveFileName(QString& result, const QString& title, const QString& folder, const QString& pattern);
    bool PromptOpenFileName(QString& result, const QString& title, const QString& folder, const QString& pattern);
    bool PromptOpenFile(QString& result, const QString& extension);
    // Parts of a path: its folder (ending in a slash), its file name, and
    // the file name with or without its extension.
    static QString GetPathFolder(const QString& path);
    static QString GetPathFileName(const QString& path);
    static QString GetPathFileTitle(const QString& path, bool withExtension);
    // A file of the XML folder handed to the desktop; a name leading out
    // of the folder is refused.
    bool OpenInDocumentsFolder(const QString& name);
    // This program runs natively: the Wine flag stays 0.
    void DetectWine() { m_wine = 0; }
    int m_wine = 0;

    // Services for the panes and commands.
    // A zip package of the file beside it, holding it under its name; path
    // becomes the package's.
    bool ZipDocument(QString& path);
    // The files in a package the user names (same names numbered).
    bool ZipGroup(QString& zipPath, const QStringList& files);
    // To the desktop's trash.
    bool RecycleFile(const QString& path);
    // The ".pkt" files of the templates folder; a missing folder lists none.
    QStringList TemplateFiles(bool reportMissing);
    void FillTemplateList(QListWidget* list);
    // A template file of the templates folder, by its bare name.
    bool DeleteTemplateFile(const QString& name);
    bool PromptTemplateFile();
    // The names of the instrument database, and deleting one (asked first).
    void FillInstrumentList(QListWidget* list);
    bool DeleteInstrumentTemplate(int index);
    // The plain-text tablature typesetter: chosen by the user, run on a file
    // with "-P" in the file's folder, its "out.ps" opened when it succeeded.
    bool OnSetTabProgramPath(QString& path);
    bool RunTabProgram(const QString& file);
    void OnRunTabProgram();
    static constexpr int kTypesetterTimeoutMs = 60000;
    // An ABC file handed to the desktop; its "Out.ps", when the program
    // kept for ABC files leaves one beside it, opened after m_abcOutputWaitMs.
    bool OnOpenAbcFile();
    int m_abcOutputWaitMs = 3000;
    // A MIDI file handed to the desktop's player.
    bool OnOpenMidiFile();
    // An XML file handed to the desktop.
    bool OnViewXmlIndex();
    // The MIDI-to-WAV player: chosen (a program that can run) and kept as
    // "TimidityPath"; asked for when unset. Empty when the user did not.
    bool OnSetMidiToWavPath();
    QString GetMidiToWavPath();

    // Folder and file choices of the preferences and the panes.
    bool OnSetXMLPath(QString& path);
    bool OnSetTemplatesPath(QString& path);
    bool PickXmlFolder();
    QString OnLoadInstrumentDatabase();
    // Copies an instrument the user picks from the database into instrument
    // and into the options' default instrument, and saves the options.
    bool SelectInstrument(CInstrumentDlg& instrument);
    // The page texture: a picture the user picks, loaded and switched on.
    bool ChooseTexture();
    // The pages drawn from now on take the texture (when switched on) and
    // the colours of the preferences; the views are repainted.
    void ApplyPageBackground();
    const CBitmap& PageTexture() const { return m_pageTexture; }
    // The ".cvdb" files under the XML folder, as paths inside it.
    bool LoadDocumentGroups(QStringList& names);
    // A file database name to create or open, ending in ".cvdb".
    bool OnOpenFileDatabase(QString& name);

    // Dialogs. The new-document wizard and what its pages open.
    void InstallDialogs();
    void InstallInstrumentSheetServices();
    // "Session options": on OK the preferences are saved and take effect
    // (undo depth of new documents, MIDI device, page texture, zoom); 1 after OK.
    int ApplyOptions();
    // The template list over the templates folder; path is the chosen
    // template's. False when cancelled.
    bool ChooseTemplateFile(QString& path);
    // Help and the maker's web site, in the desktop's browser; the profile
    // values "HelpAddress" and "WebSiteAddress" name others.
    static constexpr const char* kHelpAddress = "https://corvintab.org/help/";
    static constexpr const char* kWebSiteAddress = "https://corvintab.org/";
    void OnHelp();
    void OnWebSite();
    // The context menus the windows pop up, from the command table: "Edit"
    // (copy and paste) and "Explorer" (the file explorer's items).
    void PreLoadState();
    QMenu* ContextMenu(const QString& name) const;
    // The preferences command: the options dialog, then the active view
    // laid out and drawn again.
    void OnSessionOptions();

    // Pictures of web links: fetched (http and https only, checked to be a
    // picture) into the picture cache under a name made from the address.
    bool OpenURLDocument(QString& url, const QString& target, bool openOthers);
    QString PictureCachePath(const QString& url) const;
    CString LocalCopy(const CString& url, bool fetch) override;

    CMainFrame* MainFrame() const { return m_mainFrame.get(); }
    CommandRouter& Router() { return m_router; }
    // The instrument new documents and "Import default instrument" get.
    CInstrumentDlg& DefaultInstrument() { return m_options.DefaultInstrument(); }
    // The sections copied by "Copy section" in any document, newest first.
    CUndoSectionArray& SectionBuffer() { return m_sectionBuffer; }
    const CCommandLineInfo& CommandLine() const { return m_commandLine; }
    CCmdTarget* DocumentTarget(CPellarkDoc* doc);

    // Shared state.
    int m_alfabetoInputMode = 1521;
    int m_mdiTabMode = 1;
    int m_undoDepth = 24;
    QString m_tabTypesetterPath;
    QString m_documentsRoot; // with a trailing slash
    QString m_xmlFolder;
    QString m_midiToWavPath;
    QString m_optionsFile;
    QString m_instrumentDatabase;
    QString m_templatesFolder;
    QString m_backgroundsFolder, m_imagesFolder, m_collectionsFolder, m_midiFolder;
    CSessionOptionsDlg m_options;
    std::function<const CInstrumentDlg*()> m_previousDefaultInstrument;
    bool m_installedDefaultInstrument = false;
    const QString m_version = "9.7.5.4";
    int m_patternedBackgrounds = 0;
    QString m_programFolder;
    QString m_sectionSnapshotFile, m_scratchFile;
    int m_brailleColumns = 25, m_brailleLines = 32;
    QString m_pictureCacheFolder;
    CBitmap m_pageTexture;
    // Chords copied from a voice, and an instrument definition copied by one
    // document command for another.
    nChordArray m_chordBuffer;
    std::map<QString, std::unique_ptr<QMenu>> m_contextMenus;
    std::unique_ptr<CInstrumentDlg> m_instrumentBuffer;

private:
    bool PickFolder(const QString& title, QString& folder);
    struct OpenDocument;
    OpenDocument* Find(const CPellarkDoc* doc) const;
    CPellarkDoc* AddDocument(std::unique_ptr<CPellarkDoc> doc);
    void RegisterCommands();
    void OnFileNew();
    void OnFileOpen();
    void OnSaveAll();
    void OnTogglePaperTexture();
    bool IsPaperTextureOn() const;
    // The ribbon's MIDI sliders show the current part's settings.
    void UpdateRibbonControls();
    // What a double click in the view enters: an alfabeto symbol, a chord or a chart.
    void OnDoubleClickInput(int id);
    bool IsDoubleClickInput(int id) const;
    void OnPrintSetup();
    void OnAbout();
    bool PrintFromCommandLine(CPellarkDoc* doc);
    void InstallFilePrompts();
    void InstallEditHooks();

    CommandRouter m_router;
    CUndoSectionArray m_sectionBuffer{12};
    CCommandLineInfo m_commandLine;
    std::unique_ptr<CMainFrame> m_mainFrame;
    std::vector<std::unique_ptr<OpenDocument>> m_documents;
    int m_untitled = 0;
};
