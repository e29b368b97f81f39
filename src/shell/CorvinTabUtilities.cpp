// The application's small services for the panes and commands: zip
// packages, the trash, the template and instrument lists, the outside
// programs (typesetters, players) and the folder and file choices.
#include "shell/CorvinTabApp.h"

#include "document/settings/InstrumentTemplates.h"
#include "framework/core/Process.h"
#include "framework/core/Prompt.h"
#include "framework/core/Shell.h"
#include "framework/core/ZipWriter.h"
#include "framework/ui/Profile.h"
#include "framework/ui/QtStrings.h"
#include "framework/ui/ShellServices.h"
#include "framework/ui/UiPrompts.h"
#include "shell/InstrumentList.h"
#include "shell/MainFrame.h"
#include "view/draw/GraphicUtil.h"
#include "view/pages/PageServices.h"
#include "view/ui/PellarkView.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QSet>
#include <QTimer>

namespace {

// Carries out requests that end in a file, a chosen path or the start of another program. Apart
// from the two pickers for outside programs, file choices go through PromptSaveFileName and
// PromptOpenFileName, and folder choices through PickFolder; all three leave the caller's string
// alone when the user cancels. A chosen path is kept in a field, in the profile or in both, and
// later calls take it from there. Template names and instruments are read from disk again on each
// call, so changes made between calls are seen. Finished files are handed to Shell().Open for
// display.
constexpr const char* kUnsetTypesetter = "./";

std::string Utf8(const QString& s)
{
    return s.toStdString();
}

// A file name with no folder in it and no way out of the folder it is taken in.
bool IsPlainFileName(const QString& name)
{
    // Both kinds of slash are refused on every platform, so "../a.pkt" fails just as its backslash
    // form does. Only a whole name of "." or ".." is refused; "a..b.pkt" passes.
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\\');
}

} // namespace

// On entry path names the document; on success it names the package. The failing returns leave it
// unchanged, so the caller still has the document's name.
bool CCorvinTabApp::ZipDocument(QString& path)
{
    const QFileInfo file(path);
    // Only the last suffix is replaced: "/d/song.v2.tab" is packed as "/d/song.v2.zip", beside the
    // document.
    const QString zip = file.absolutePath() + "/" + file.completeBaseName() + ".zip";
    CZipWriter writer;
    if (!writer.Create(Utf8(zip))) {
        ShowMessage(CString("Zip file creation failed"));
        return false;
    }
    // A package without the document is no package: the old one, if any, stays.
    if (!writer.AddFile(Utf8(file.absoluteFilePath()), Utf8(file.fileName()))) {
        writer.Abandon();
        ShowMessage(CString("Adding file operation failed"));
        return false;
    }
    if (!writer.Close()) {
        ShowMessage(CString("Closing zip file operation failed"));
        return false;
    }
    path = zip;
    return true;
}

bool CCorvinTabApp::ZipGroup(QString& zipPath, const QStringList& files)
{
    // Cleared first because PromptOpenFileName and its save counterpart keep the string on cancel;
    // an old path would otherwise look like a new result.
    zipPath.clear();
    if (!PromptSaveFileName(zipPath, "Create zip file", m_documentsRoot, "*.zip")) return false;
    // The test ignores case, so "SET.ZIP" is kept and does not become "SET.ZIP.zip".
    if (!zipPath.endsWith(".zip", Qt::CaseInsensitive)) zipPath += ".zip";
    CZipWriter writer;
    if (!writer.Create(Utf8(zipPath))) {
        ShowMessage(CString("Zip file creation failed"));
        return false;
    }
    // Files of one name from several folders: the later ones are numbered,
    // so that every file is in the package.
    QSet<QString> stored;
    for (const QString& f : files) {
        const QFileInfo info(f);
        // A path that ends in a slash has no file name to store and is passed over.
        if (info.fileName().isEmpty()) continue;
        QString name = info.fileName();
        // Names are compared in lower case, because "Song.tab" and "song.tab" would overwrite each
        // other when unpacked where case does not count. Each try starts from the original name: a
        // third "song.tab" finds "song (2).tab" taken and becomes "song (3).tab".
        for (int n = 2; stored.contains(name.toLower()); ++n)
            name = QString("%1 (%2)%3")
                       .arg(info.completeBaseName())
                       .arg(n)
                       .arg(info.suffix().isEmpty() ? QString() : "." + info.suffix());
        stored.insert(name.toLower());
        // A file that cannot be added is reported and the others still go in. A true result
        // therefore means that the package was closed, not that it holds every file.
        if (!writer.AddFile(Utf8(info.absoluteFilePath()), Utf8(name)))
            ShowMessage(CString("Adding file operation failed"));
    }
    if (!writer.Close()) {
        ShowMessage(CString("Closing zip file operation failed"));
        return false;
    }
    return true;
}

bool CCorvinTabApp::RecycleFile(const QString& path)
{
    return MoveFileToTrash(path);
}

// An empty list means either a missing folder or a folder without templates. Only the message,
// shown when reportMissing is set, tells the two apart.
QStringList CCorvinTabApp::TemplateFiles(bool reportMissing)
{
    QString folder = Profile::GetString(Profile::kSection, "TemplatesPath", m_templatesFolder);
    folder.replace("\\\\", "\\");
    const QDir dir(folder);
    if (!dir.exists()) {
        // Another folder's templates would be worse than none.
        if (reportMissing)
            ShowMessage(CString::Formatted("Cannot change to template directory: %s", folder.toUtf8().constData()));
        return {};
    }
    return dir.entryList({"*.pkt"}, QDir::Files, QDir::Name);
}

void CCorvinTabApp::FillTemplateList(QListWidget* list)
{
    // The names are read before the list is tested, so a missing folder is reported even when
    // there is no list to fill.
    const QStringList names = TemplateFiles(true);
    if (!list) return;
    list->clear();
    list->addItems(names);
}

bool CCorvinTabApp::DeleteTemplateFile(const QString& name)
{
    // The name is joined to m_templatesFolder below, so one with a folder part could remove a file
    // somewhere else.
    if (!IsPlainFileName(name)) return false;
    return QFile::remove(QDir(m_templatesFolder).filePath(name));
}

bool CCorvinTabApp::PromptTemplateFile()
{
    QString chosen;
    return PromptOpenFileName(chosen, "Templates directory location", m_templatesFolder, "*.pkt");
}

void CCorvinTabApp::FillInstrumentList(QListWidget* list)
{
    if (!list) return;
    list->clear();
    CInstrumentTemplates database;
    database.Load(Utf8(m_instrumentDatabase));
    for (const CString& name : database.Names()) list->addItem(ToQString(name));
}

bool CCorvinTabApp::DeleteInstrumentTemplate(int index)
{
    CInstrumentTemplates database;
    // Stopping here keeps a database that could not be read from being saved over by the call
    // below.
    if (database.Load(Utf8(m_instrumentDatabase)) == CInstrumentTemplates::LoadResult::kUnreadable) {
        ShowMessage(CString("Cannot read the instrument database ") + ToCString(m_instrumentDatabase));
        return false;
    }
    if (!database.RemoveAt(index)) {
        ShowMessage(CString("Invalid instrument selection"));
        return false;
    }
    CString message;
    const bool saved = database.SaveDatabase(Utf8(m_instrumentDatabase), &message);
    // The message is shown whatever the outcome, since a save may have something to say even when
    // it succeeds.
    if (!message.IsEmpty()) ShowMessage(message);
    return saved;
}

bool CCorvinTabApp::OnSetTabProgramPath(QString& path)
{
    const QString chosen =
        UiPrompts().OpenFileName(m_mainFrame.get(), QString(), QString(), "Tab program (tab tab.exe);;All files (*)");
    // Cancel empties the caller's string, but m_tabTypesetterPath and the profile keep the program
    // set before.
    if (chosen.isEmpty()) {
        path.clear();
        return false;
    }
    m_tabTypesetterPath = chosen;
    path = chosen;
    Profile::WriteString(Profile::kSection, "TabDosPath", chosen);
    return true;
}

bool CCorvinTabApp::RunTabProgram(const QString& file)
{
    // "./" is the default LoadOptions gives for TabDosPath, so it counts as not set, like an empty
    // path. If the user agrees to search, OnSetTabProgramPath fills m_tabTypesetterPath itself and
    // the local string is only its required argument.
    if (m_tabTypesetterPath.isEmpty() || m_tabTypesetterPath == kUnsetTypesetter) {
        if (ShowMessage(CString("Tab program path not found: \nDo you want to search for it now?"),
                        CString("Program not found"), kPromptYesNo) != kAnswerYes)
            return false;
        QString path;
        if (!OnSetTabProgramPath(path)) return false;
    }
    const QFileInfo program(m_tabTypesetterPath);
    // The path may come from the profile of an earlier run, and the program may have been moved or
    // removed since; a fresh choice goes through the same test.
    if (!program.isFile() || !program.isExecutable()) {
        ShowMessage(CString("The tab program ") + ToCString(m_tabTypesetterPath) + " is not a program that can run.");
        return false;
    }
    const QFileInfo input(file);
    if (!input.isFile()) {
        ShowMessage(CString("Cannot find the tab file ") + ToCString(file));
        return false;
    }
    // The typesetter leaves "out.ps" in its working folder, the tab file's:
    // an old one must not pass for its result.
    const QString output = input.absoluteDir().filePath("out.ps");
    QFile::remove(output);
    // The tab file's folder is the working folder, so for "/m/song.tab" the result is looked for
    // at "/m/out.ps". The time limit keeps a program that hangs from holding up the call for ever.
    const ProcessResult run = RunProgram(Utf8(program.absoluteFilePath()), {"-P", Utf8(input.absoluteFilePath())},
                                         Utf8(input.absolutePath()), kTypesetterTimeoutMs);
    if (!run.started) {
        ShowMessage(CString("Cannot run the tab program: ") + CString(run.error));
        return false;
    }
    // An exit status of 0 is not enough: out.ps must exist as well. It was removed before the run,
    // so one found now was written since. The time-out is told apart first, and the exit status is
    // shown only for a run that was not stopped.
    if (run.timedOut || run.exitCode != 0 || !QFileInfo::exists(output)) {
        ShowMessage(run.timedOut ? CString("The tab program did not finish and was stopped.")
                                 : CString::Formatted("The tab program failed (exit status %d) and wrote no out.ps.",
                                                      run.exitCode));
        return false;
    }
    return Shell().Open(ToCString(output));
}

void CCorvinTabApp::OnRunTabProgram()
{
    QString file;
    if (PromptOpenFile(file, "tab")) RunTabProgram(file);
}

namespace {

// "*.abc" as a name filter whose description is "abc"; several patterns
// ("*.gp4;*.gp3") are one filter of them all.
QString PatternFilter(const QString& pattern)
{
    // "*.gp4;*.gp3" gives "gp4;*.gp3 (*.gp4 *.gp3)": only the leading "*." is dropped from the
    // description. Qt reads the patterns from the brackets and expects spaces between them.
    QString description = pattern;
    if (description.startsWith("*.")) description = description.mid(2);
    return description + " (" + QString(pattern).replace(';', ' ') + ")";
}

} // namespace

// No extension is added to the name here. Callers that need one add it afterwards, as ZipGroup and
// OnOpenFileDatabase do.
bool CCorvinTabApp::PromptSaveFileName(QString& result, const QString& title, const QString& folder,
                                       const QString& pattern)
{
    const QString chosen = UiPrompts().SaveFileName(m_mainFrame.get(), title, folder, PatternFilter(pattern));
    if (chosen.isEmpty()) return false;
    result = chosen;
    return true;
}

bool CCorvinTabApp::PromptOpenFileName(QString& result, const QString& title, const QString& folder,
                                       const QString& pattern)
{
    // What result holds on entry is the suggested file: "a.pkt" with the folder "/t" starts the
    // dialog at "/t/a.pkt", and an absolute path overrides the folder. Callers without a
    // suggestion must pass an empty string.
    const QString start = result.isEmpty() ? folder : QDir(folder).filePath(result);
    const QString chosen = UiPrompts().OpenFileName(m_mainFrame.get(), title, start, PatternFilter(pattern));
    if (chosen.isEmpty()) return false;
    result = chosen;
    return true;
}

bool CCorvinTabApp::PromptOpenFile(QString& result, const QString& extension)
{
    return PromptOpenFileName(result, QString(), QString(), "*." + extension);
}

QString CCorvinTabApp::GetPathFolder(const QString& path)
{
    // lastIndexOf gives -1 for a slash that is not there, so the larger value is the last
    // separator of either kind. "/a/b.tab" gives "/a/" with its slash, and a bare "b.tab" gives an
    // empty string.
    const int cut = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    return cut < 0 ? QString() : path.left(cut + 1);
}

QString CCorvinTabApp::GetPathFileName(const QString& path)
{
    // Skipping exactly the length of the folder part means that folder and name always join to
    // give the path back.
    return path.mid(GetPathFolder(path).size());
}

QString CCorvinTabApp::GetPathFileTitle(const QString& path, bool withExtension)
{
    const QString name = GetPathFileName(path);
    const int dot = name.lastIndexOf('.');
    // A dot in first place is part of the name, so ".profile" stays whole. Otherwise only the last
    // extension goes: "song.v2.tab" becomes "song.v2".
    return withExtension || dot <= 0 ? name : name.left(dot);
}

bool CCorvinTabApp::OpenInDocumentsFolder(const QString& name)
{
    // Both paths are cleaned before they are compared, so that ".." is resolved first: with the
    // folder "/d/XML", the name "../x" becomes "/d/x" and is refused. The slash in the comparison
    // keeps "/d/XML2/x" from passing as well.
    const QString folder = QDir::cleanPath(QDir(m_xmlFolder).absolutePath());
    const QString path = QDir::cleanPath(folder + "/" + name);
    if (name.isEmpty() || !path.startsWith(folder + "/")) return false;
    return Shell().Open(ToCString(path));
}

bool CCorvinTabApp::OnOpenAbcFile()
{
    QString file;
    if (!PromptOpenFileName(file, "Open an abc format file", QString(), "*.abc") || !Shell().Open(ToCString(file)))
        return false;
    // The program kept for ABC files may leave its PostScript beside the
    // file; an old one must not pass for its result.
    const QFileInfo abc(file);
    const QString output = abc.absoluteDir().filePath("Out.ps");
    // One second is taken off because a file system may keep times in whole seconds, and a file
    // written at once could then seem older than the start.
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    // The check is made once, after the wait, and shows nothing if no new file is there. The
    // function has returned by then, so the lambda holds copies of both values. The true result
    // only says that the ABC file was opened.
    QTimer::singleShot(m_abcOutputWaitMs, [output, started] {
        const QFileInfo out(output);
        if (out.isFile() && out.lastModified() >= started) Shell().Open(ToCString(output));
    });
    return true;
}

bool CCorvinTabApp::OnOpenMidiFile()
{
    QString file;
    return PromptOpenFileName(file, "Open a midi file", m_midiFolder, "*.mid") && Shell().Open(ToCString(file));
}

bool CCorvinTabApp::OnViewXmlIndex()
{
    QString file;
    return PromptOpenFile(file, "xml") && Shell().Open(ToCString(file));
}

bool CCorvinTabApp::OnSetMidiToWavPath()
{
    const QString chosen =
        UiPrompts().OpenFileName(m_mainFrame.get(), "MIDI to WAV executable program", QString(), "Programs (*)");
    if (chosen.isEmpty()) return false;
    // Only a program is kept: the WAV export runs it.
    const QFileInfo program(chosen);
    if (!program.isFile() || !program.isExecutable()) {
        ShowMessage(ToCString(chosen) + " is not a program that can run.");
        return false;
    }
    // The absolute path goes to three places: the field GetMidiToWavPath returns, the options and
    // the profile.
    m_midiToWavPath = program.absoluteFilePath();
    m_options.m_midiToWavPath = ToCString(m_midiToWavPath);
    Profile::WriteString(Profile::kSection, "TimidityPath", m_midiToWavPath);
    return true;
}

// The user is asked only while no path is set. The result is still empty if they decline, cancel
// or pick something that cannot run, so callers must test it.
QString CCorvinTabApp::GetMidiToWavPath()
{
    if (m_midiToWavPath.isEmpty() &&
        ShowMessage(CString("The path to your MIDI to WAV player has not been set yet. Would you like to go find it?"),
                    CString(), kPromptOkCancel) == kAnswerOk)
        OnSetMidiToWavPath();
    return m_midiToWavPath;
}

bool CCorvinTabApp::PickFolder(const QString& title, QString& folder)
{
    // The caller's present folder is passed to the dialog, and it is replaced only when a folder
    // is chosen.
    const QString chosen = UiPrompts().FolderName(m_mainFrame.get(), title, folder);
    if (chosen.isEmpty()) return false;
    folder = chosen;
    return true;
}

bool CCorvinTabApp::OnSetXMLPath(QString& path)
{
    if (!PickFolder("Set XML directory path", path)) return false;
    // m_xmlFolder is not changed here; LoadOptions takes the new path from the profile.
    Profile::WriteString(Profile::kSection, "XMLPath", path);
    return true;
}

bool CCorvinTabApp::OnSetTemplatesPath(QString& path)
{
    if (!PickFolder("Set template directory path", path)) return false;
    // TemplateFiles reads this key on each call, so the next listing comes from the new folder.
    Profile::WriteString(Profile::kSection, "TemplatesPath", path);
    return true;
}

bool CCorvinTabApp::PickXmlFolder()
{
    // Here m_xmlFolder itself is changed and the profile is not written, the reverse of
    // OnSetXMLPath.
    return PickFolder("XML Directory Path", m_xmlFolder);
}

QString CCorvinTabApp::OnLoadInstrumentDatabase()
{
    QString chosen;
    // Cancel returns the database already in use, so the result is the current path either way.
    if (!PromptOpenFileName(chosen, "Load instrument database", m_templatesFolder, "*.plki"))
        return m_instrumentDatabase;
    // The field, the path held by CInstrumentTemplates and the profile entry have to name the same
    // file, so they are set together.
    m_instrumentDatabase = chosen;
    CInstrumentTemplates::SetApplicationPath(Utf8(chosen));
    Profile::WriteString(Profile::kSection, "InstrumentDatabasePath", chosen);
    return chosen;
}

bool CCorvinTabApp::SelectInstrument(CInstrumentDlg& instrument)
{
    CInstrumentTemplates database;
    if (database.Load(Utf8(m_instrumentDatabase)) == CInstrumentTemplates::LoadResult::kUnreadable) {
        ShowMessage(CString("Cannot read the instrument database ") + ToCString(m_instrumentDatabase));
        return false;
    }
    QStringList names;
    for (const CString& name : database.Names()) names << ToQString(name);
    CInstrumentList dialog(names, m_mainFrame.get());
    if (dialog.exec() != QDialog::Accepted) return false;
    // m_selected is used as an index into the database the names came from. It may not name an
    // entry, so the pointer is tested before use.
    const CInstrumentDlg* chosen = database.GetAt(dialog.m_selected);
    if (!chosen) {
        ShowMessage(CString("Invalid instrument selection"));
        return false;
    }
    try {
        // The caller's instrument is copied first: if that throws, the default instrument in the
        // options has not been touched. The default may not exist yet, so it is made before it is
        // copied into.
        instrument.CopyFrom(*chosen);
        if (!m_options.m_defaultInstrument) m_options.ResetDefaultInstrument();
        m_options.m_defaultInstrument->CopyFrom(*chosen);
    } catch (const std::exception&) {
        // A definition without a staff cannot be copied.
        ShowMessage(CString("Invalid instrument selection"));
        return false;
    }
    SaveOptions();
    return true;
}

bool CCorvinTabApp::ChooseTexture()
{
    QString chosen;
    if (!PromptOpenFileName(chosen, "Chose a texture", m_backgroundsFolder, "*.bmp")) return false;
    CBitmap texture;
    // A file that is not a picture leaves the texture there was.
    if (!GraphicUtil::LoadBitmapFile(ToCString(chosen), texture)) {
        ShowMessage(CString("Cannot read the picture ") + ToCString(chosen));
        return false;
    }
    m_pageTexture = texture;
    m_options.m_paperTexture = ToCString(chosen);
    // Without this flag ApplyPageBackground would leave the new texture out.
    m_options.m_usePaperTexture = 1;
    ApplyPageBackground();
    return true;
}

void CCorvinTabApp::ApplyPageBackground()
{
    PageBackground background;
    // With the flag off the texture stays empty and only the two colours take effect.
    if (m_options.m_usePaperTexture) background.texture = m_pageTexture;
    background.pageColour = m_options.m_pageColor;
    background.screenColour = m_options.m_screenColor;
    SetPageBackground(background);
    // The views are repainted after the new background is set, or they would draw the old one
    // again. The viewport is updated because a scrolling Qt view draws its contents there.
    if (m_mainFrame)
        for (CPellarkView* view : m_mainFrame->findChildren<CPellarkView*>()) view->viewport()->update();
}

bool CCorvinTabApp::LoadDocumentGroups(QStringList& names)
{
    const QDir folder(m_xmlFolder);
    // The empty path needs its own test, because QDir takes it as the current folder, which
    // exists. An existing folder without groups is no failure: names comes back empty with true.
    if (m_xmlFolder.isEmpty() || !folder.exists()) {
        ShowMessage(CString("Cannot navigate to the Corvin XML directory: please check your Preferences settings"),
                    CString("Unable to load document groups"));
        return false;
    }
    names = folder.entryList({"*.cvdb"}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    return true;
}

bool CCorvinTabApp::OnOpenFileDatabase(QString& name)
{
    QString chosen;
    // A save dialog also accepts the name of a file that does not exist yet. Only the file name is
    // handed back, so "/d/XML/jazz" gives "jazz.cvdb".
    if (!PromptSaveFileName(chosen, "Open Corvin file database", m_xmlFolder, "*.cvdb")) return false;
    name = QFileInfo(chosen).fileName();
    if (!name.endsWith(".cvdb")) name += ".cvdb";
    return true;
}
