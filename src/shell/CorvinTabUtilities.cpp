// The application's small services for the panes and commands: zip
// packages, the trash, the template and instrument lists, and the
// plain-text tablature typesetter.
#include "shell/CorvinTabApp.h"

#include "document/settings/InstrumentTemplates.h"
#include "framework/core/Process.h"
#include "framework/core/Prompt.h"
#include "framework/core/Shell.h"
#include "framework/core/ZipWriter.h"
#include "framework/ui/Profile.h"
#include "framework/ui/ShellServices.h"
#include "framework/ui/UiPrompts.h"
#include "shell/MainFrame.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QSet>

namespace {

constexpr const char* kUnsetTypesetter = "./";

std::string Utf8(const QString& s)
{
    return s.toStdString();
}

// A file name with no folder in it and no way out of the folder it is taken in.
bool IsPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\\');
}

} // namespace

bool CCorvinTabApp::ZipDocument(QString& path)
{
    const QFileInfo file(path);
    const QString zip = file.absolutePath() + "/" + file.completeBaseName() + ".zip";
    CZipWriter writer;
    if (!writer.Create(Utf8(zip))) {
        ShowMessage(CString("Zip file creation failed"));
        return false;
    }
    if (!writer.AddFile(Utf8(file.absoluteFilePath()), Utf8(file.fileName())))
        ShowMessage(CString("Adding file operation failed"));
    if (!writer.Close()) {
        ShowMessage(CString("Closing zip file operation failed"));
        return false;
    }
    path = zip;
    return true;
}

bool CCorvinTabApp::ZipGroup(QString& zipPath, const QStringList& files)
{
    zipPath = UiPrompts().SaveFileName(m_mainFrame.get(), "Create zip file", m_documentsRoot, "Zip files (*.zip)");
    if (zipPath.isEmpty()) return false;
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
        if (info.fileName().isEmpty()) continue;
        QString name = info.fileName();
        for (int n = 2; stored.contains(name.toLower()); ++n)
            name = QString("%1 (%2)%3")
                       .arg(info.completeBaseName())
                       .arg(n)
                       .arg(info.suffix().isEmpty() ? QString() : "." + info.suffix());
        stored.insert(name.toLower());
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
    const QStringList names = TemplateFiles(true);
    if (!list) return;
    list->clear();
    list->addItems(names);
}

bool CCorvinTabApp::DeleteTemplateFile(const QString& name)
{
    if (!IsPlainFileName(name)) return false;
    return QFile::remove(QDir(m_templatesFolder).filePath(name));
}

bool CCorvinTabApp::PromptTemplateFile()
{
    return !UiPrompts()
                .OpenFileName(m_mainFrame.get(), "Templates directory location", m_templatesFolder, "Templates (*.pkt)")
                .isEmpty();
}

void CCorvinTabApp::FillInstrumentList(QListWidget* list)
{
    if (!list) return;
    list->clear();
    CInstrumentTemplates database;
    database.Load(Utf8(m_instrumentDatabase));
    for (const CString& name : database.Names()) list->addItem(QString::fromStdString(name.ToUtf8()));
}

bool CCorvinTabApp::DeleteInstrumentTemplate(int index)
{
    CInstrumentTemplates database;
    if (database.Load(Utf8(m_instrumentDatabase)) == CInstrumentTemplates::LoadResult::kUnreadable) {
        ShowMessage(CString("Cannot read the instrument database ") + CString(Utf8(m_instrumentDatabase)));
        return false;
    }
    if (!database.RemoveAt(index)) {
        ShowMessage(CString("Invalid instrument selection"));
        return false;
    }
    CString message;
    const bool saved = database.SaveDatabase(Utf8(m_instrumentDatabase), &message);
    if (!message.IsEmpty()) ShowMessage(message);
    return saved;
}

bool CCorvinTabApp::OnSetTabProgramPath(QString& path)
{
    const QString chosen =
        UiPrompts().OpenFileName(m_mainFrame.get(), QString(), QString(), "Tab program (tab tab.exe);;All files (*)");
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
    if (m_tabTypesetterPath.isEmpty() || m_tabTypesetterPath == kUnsetTypesetter) {
        if (ShowMessage(CString("Tab program path not found: \nDo you want to search for it now?"),
                        CString("Program not found"), kPromptYesNo) != kAnswerYes)
            return false;
        QString path;
        if (!OnSetTabProgramPath(path)) return false;
    }
    const QFileInfo program(m_tabTypesetterPath);
    if (!program.isFile() || !program.isExecutable()) {
        ShowMessage(CString("The tab program ") + CString(Utf8(m_tabTypesetterPath)) +
                    " is not a program that can run.");
        return false;
    }
    const QFileInfo input(file);
    if (!input.isFile()) {
        ShowMessage(CString("Cannot find the tab file ") + CString(Utf8(file)));
        return false;
    }
    // The typesetter leaves "out.ps" in its working folder, the tab file's:
    // an old one must not pass for its result.
    const QString output = input.absoluteDir().filePath("out.ps");
    QFile::remove(output);
    const ProcessResult run = RunProgram(Utf8(program.absoluteFilePath()), {"-P", Utf8(input.absoluteFilePath())},
                                         Utf8(input.absolutePath()), kTypesetterTimeoutMs);
    if (!run.started) {
        ShowMessage(CString("Cannot run the tab program: ") + CString(run.error));
        return false;
    }
    if (run.timedOut || run.exitCode != 0 || !QFileInfo::exists(output)) {
        ShowMessage(run.timedOut ? CString("The tab program did not finish and was stopped.")
                                 : CString::Formatted("The tab program failed (exit status %d) and wrote no out.ps.",
                                                      run.exitCode));
        return false;
    }
    return Shell().Open(CString(Utf8(output)));
}

void CCorvinTabApp::OnRunTabProgram()
{
    const QString file = UiPrompts().OpenFileName(m_mainFrame.get(), QString(), QString(), "Tab files (*.tab)");
    if (!file.isEmpty()) RunTabProgram(file);
}
