// The application's services for panes and commands: zip packages, the
// trash, the template and instrument lists, the outside programs and the
// folder and file choices.
#include "WindowFixtures.h"
#include "document/settings/InstrumentTemplates.h"
#include "framework/core/Shell.h"
#include "framework/core/WebPictures.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/Profile.h"
#include "framework/ui/QtStrings.h"
#include "shell/CorvinTabApp.h"
#include "shell/InstrumentList.h"
#include "shell/MainFrame.h"
#include "support/Patience.h"
#include "view/ui/PellarkView.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Missing parent folders are made first, so a test can name a file in a folder that does not exist
// yet. WriteOnly empties a file already there, which lets a test replace a database by writing to
// its path. The path is returned so that a call can stand where the path is needed.
QString WriteFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.close();
    // The owner's execute bit is added to the permissions the file already has. The tests of
    // outside programs tell a program from a plain file by this argument.
    if (executable) f.setPermissions(f.permissions() | QFile::ExeOwner);
    return path;
}

// A file that cannot be opened reads as empty, so comparing it with expected text that is not
// empty fails the test rather than stopping it.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the system's unzip and returns what it printed, or the word "failed" when it exits with an
// error. The tests use three modes: -Z1 prints the entry names one to a line, -p prints the
// contents of an entry, and -t checks the archive's integrity.
QString Unzip(const QStringList& args)
{
    QProcess p;
    p.start("unzip", args);
    p.waitForFinished(20000);
    return p.exitCode() == 0 ? QString::fromUtf8(p.readAllStandardOutput()) : QString("failed");
}

using window::RecordingShell;

} // namespace

TEST(Zip, DocumentGoesBesideItselfUnderItsName)
{
    QTemporaryDir dir;
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    // The three letters after 5000 equal ones make a package cut short at its end show up when the
    // contents are compared.
    const QString file = WriteFile(dir.path() + "/Lute book.plk", QByteArray(5000, 'x') + "end");
    // The argument goes both ways: ZipDocument reads the document's path from it and, on success
    // only, puts the package's path in its place.
    QString path = file;
    ASSERT_TRUE(app.ZipDocument(path));
    EXPECT_EQ(path, dir.path() + "/Lute book.zip");
    // The listing ends in a line break, hence the trim. The entry is the bare file name, without
    // the folder the document came from.
    EXPECT_EQ(Unzip({"-Z1", path}).trimmed(), "Lute book.plk");
    EXPECT_EQ(Unzip({"-p", path, "Lute book.plk"}).toUtf8(), ReadFile(file));
    EXPECT_NE(Unzip({"-t", path}), "failed");
    EXPECT_TRUE(prompts.messages.empty());

    // No folder to write in: the path is kept and the user told.
    QString elsewhere = dir.path() + "/missing/score.plk";
    EXPECT_FALSE(app.ZipDocument(elsewhere));
    EXPECT_EQ(elsewhere, dir.path() + "/missing/score.plk");
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0], "Zip file creation failed");

    // The document gone from its folder: no package is made, and the one
    // made before stays as it was.
    const QByteArray older = ReadFile(dir.path() + "/Lute book.zip");
    QFile::remove(file);
    // The first call left the package's path in this variable, so it has to name the document
    // again.
    path = file;
    prompts.messages.clear();
    EXPECT_FALSE(app.ZipDocument(path));
    EXPECT_EQ(path, file);
    EXPECT_EQ(prompts.messages, (std::vector<std::string>{"Adding file operation failed"}));
    EXPECT_EQ(ReadFile(dir.path() + "/Lute book.zip"), older);
}

TEST(Zip, GroupKeepsEveryFileWhenTwoShareAName)
{
    QTemporaryDir dir;
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    const QString a = WriteFile(dir.path() + "/one/piece.plk", "first");
    const QString b = WriteFile(dir.path() + "/two/piece.plk", "second");
    const QString c = WriteFile(dir.path() + "/two/notes.txt", "third");
    QString zip;
    // With no file scripted, the prompt answers as if the user had cancelled.
    EXPECT_FALSE(app.ZipGroup(zip, {a, b})); // cancelled
    prompts.files = {dir.path() + "/group"};
    // The last entry ends in a slash and so names no file. It is passed over without failing the
    // group, and the listing below holds three entries for four paths.
    ASSERT_TRUE(app.ZipGroup(zip, {a, b, c, dir.path() + "/"}));
    EXPECT_EQ(zip, dir.path() + "/group.zip");
    // Entries keep the order in which the files were given. The first piece.plk keeps its name and
    // the second becomes "piece (2).plk", so neither hides the other when unpacked.
    EXPECT_EQ(Unzip({"-Z1", zip}).split('\n', Qt::SkipEmptyParts),
              QStringList({"piece.plk", "piece (2).plk", "notes.txt"}));
    // Reading the renamed entry shows that it holds the file from the folder "two" and not a
    // second copy of the first.
    EXPECT_EQ(Unzip({"-p", zip, "piece (2).plk"}), "second");
}

TEST(Trash, RecycledFileLeavesItsFolder)
{
    QTemporaryDir dir;
    CCorvinTabApp app;
    const QString file = WriteFile(dir.path() + "/old.plk", "old");
    ASSERT_TRUE(app.RecycleFile(file));
    EXPECT_FALSE(QFile::exists(file));
    // A path with no file behind it counts as a failure, not as a file already gone.
    EXPECT_FALSE(app.RecycleFile(dir.path() + "/never.plk"));
}

TEST(Templates, ListNamesTheTemplatesAndDeletesOnlyInsideTheFolder)
{
    QTemporaryDir dir;
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    app.m_templatesFolder = dir.path() + "/Templates";
    // The list is filled from the folder in the profile: further down, changing only this value
    // while m_templatesFolder stays as it was makes the listing fail. Both are set to the same
    // folder here so that listing and deleting agree.
    Profile::WriteString(Profile::kSection, "TemplatesPath", app.m_templatesFolder);
    WriteFile(app.m_templatesFolder + "/Lute.pkt", "t");
    WriteFile(app.m_templatesFolder + "/Guitar.pkt", "t");
    WriteFile(app.m_templatesFolder + "/readme.txt", "t");
    const QString outside = WriteFile(dir.path() + "/keep.pkt", "t");
    QListWidget list;
    app.FillTemplateList(&list);
    // Only the two .pkt files count; readme.txt lies in the same folder and is left out. Lute was
    // written first, yet Guitar comes first, so the list is in order of name.
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.item(0)->text(), "Guitar.pkt");
    EXPECT_EQ(list.item(1)->text(), "Lute.pkt");
    // Four names that are not a file in the folder: a step up to a real file, the full path of
    // that same file, the parent folder and an empty name. keep.pkt exists, so a refusal cannot
    // come from a missing file.
    for (const QString& name : QStringList{"../keep.pkt", dir.path() + "/keep.pkt", "..", QString()})
        EXPECT_FALSE(app.DeleteTemplateFile(name)) << name.toStdString();
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(app.DeleteTemplateFile("Lute.pkt"));
    EXPECT_FALSE(QFile::exists(app.m_templatesFolder + "/Lute.pkt"));

    // A folder that is gone: said so, and no other folder's files listed.
    Profile::WriteString(Profile::kSection, "TemplatesPath", dir.path() + "/Gone");
    app.FillTemplateList(&list);
    // The list still held Guitar.pkt from before, so a count of zero shows that it is emptied even
    // when the folder cannot be read.
    EXPECT_EQ(list.count(), 0);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0], "Cannot change to template directory: " + dir.path().toStdString() + "/Gone");
    // The profile is shared by the tests of this program, so the value is removed before its
    // temporary folder disappears.
    Profile::Settings().remove(QString(Profile::kSection) + "/TemplatesPath");
}

TEST(InstrumentDatabase, PresetsWithoutAFileDeletionAskedAndAnUnreadableFileLeftAlone)
{
    QTemporaryDir dir;
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    // Nothing exists at this path yet, so the first filling shows the built-in presets.
    app.m_instrumentDatabase = dir.path() + "/CorvinDatabase.plki";
    QListWidget list;
    app.FillInstrumentList(&list);
    const int presets = list.count();
    // Row 1 is read next, and deleting row 0 must leave something behind, so at least two presets
    // are needed.
    ASSERT_GT(presets, 1);
    const QString second = list.item(1)->text();

    // Declined: nothing written.
    prompts.answers = {kAnswerNo};
    EXPECT_FALSE(app.DeleteInstrumentTemplate(0));
    EXPECT_FALSE(QFile::exists(app.m_instrumentDatabase));
    EXPECT_EQ(prompts.messages.back(), "Save your changes to the instrument database?");
    // Agreed: the file holds the others, read back in order.
    prompts.answers = {kAnswerYes};
    // This first change creates the database file: the presets without the deleted one are written
    // to it. With ten presets, nine would be read back and the former row 1 would be row 0.
    EXPECT_TRUE(app.DeleteInstrumentTemplate(0));
    app.FillInstrumentList(&list);
    EXPECT_EQ(list.count(), presets - 1);
    EXPECT_EQ(list.item(0)->text(), second);
    // Outside the database.
    EXPECT_FALSE(app.DeleteInstrumentTemplate(presets + 5));
    EXPECT_EQ(prompts.messages.back(), "Invalid instrument selection");

    // A file this program cannot read is never written over.
    WriteFile(app.m_instrumentDatabase, "not a database");
    // Agreement is scripted so that the refusal comes from the unreadable file and not from a
    // declined question.
    prompts.answers = {kAnswerYes};
    EXPECT_FALSE(app.DeleteInstrumentTemplate(0));
    EXPECT_EQ(ReadFile(app.m_instrumentDatabase), "not a database");
}

TEST(TabProgram, AskedForWhenUnsetRunWithArgumentsAndItsOutputOpened)
{
    QTemporaryDir dir;
    window::ScriptedPrompts prompts;
    RecordingShell shell;
    CCorvinTabApp app;
    // A name that a shell would read as two commands.
    const QString tab = WriteFile(dir.path() + "/a;touch pwned.tab", "tab");
    // A bare "./" counts as no path at all, which is why the question below shows nothing after
    // the colon.
    app.m_tabTypesetterPath = "./";
    prompts.answers = {kAnswerNo};
    EXPECT_FALSE(app.RunTabProgram(tab));
    EXPECT_EQ(prompts.messages.back(), "Tab program path not found: \nDo you want to search for it now?");
    EXPECT_TRUE(shell.opened.empty());

    // The typesetter writes its arguments into out.ps in its working folder.
    const QString program =
        WriteFile(dir.path() + "/bin/tab", "#!/bin/sh\nprintf '%s\\n' \"$@\" > out.ps\nexit ${TAB_STATUS:-0}\n", true);
    // Two prompts follow each other: yes to the search, then the program picked in the file
    // choice.
    prompts.answers = {kAnswerYes};
    prompts.files = {program};
    ASSERT_TRUE(app.RunTabProgram(tab));
    EXPECT_EQ(app.m_tabTypesetterPath, program);
    EXPECT_EQ(Profile::GetString(Profile::kSection, "TabDosPath"), program);
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(shell.opened[0], dir.path() + "/out.ps");
    // The script prints each argument on a line of its own, so "-P" followed by the whole path on
    // one line shows that the program received exactly two arguments and that the semicolon split
    // nothing.
    EXPECT_EQ(ReadFile(dir.path() + "/out.ps"), ("-P\n" + tab + "\n").toUtf8());
    // Had a shell read the command, "touch pwned.tab" would have run as a second command and left
    // this file in the working folder.
    EXPECT_FALSE(QFile::exists(dir.path() + "/pwned.tab"));
    EXPECT_FALSE(QFile::exists(dir.path() + "/pwned"));

    // A failing run: the old out.ps is gone and nothing is opened.
    qputenv("TAB_STATUS", "3");
    const QString failing = WriteFile(dir.path() + "/bin/fails", "#!/bin/sh\nexit 3\n", true);
    app.m_tabTypesetterPath = failing;
    EXPECT_FALSE(app.RunTabProgram(tab));
    qunsetenv("TAB_STATUS");
    // The successful run left an out.ps here. It has to be removed before the program starts, or a
    // failed run would pass off the earlier result as its own.
    EXPECT_FALSE(QFile::exists(dir.path() + "/out.ps"));
    // The one entry is still that of the successful run.
    EXPECT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(prompts.messages.back(), "The tab program failed (exit status 3) and wrote no out.ps.");
    // Something that is not a program is not run.
    app.m_tabTypesetterPath = tab;
    // The tab file exists but was written without the execute bit, so being present is not enough
    // for a path to be accepted as a program.
    EXPECT_FALSE(app.RunTabProgram(tab));
    Profile::Settings().remove(QString(Profile::kSection) + "/TabDosPath");
}

TEST(PictureFiles, KnownExtensionsInAnyCase)
{
    // The extension is expected with its leading dot, so "png" alone is refused. The match is on
    // whole extensions: .jpg and .tif are known while the longer .jpeg and .tiff are not.
    const std::pair<const char*, bool> cases[] = {{".JPG", true},  {".png", true},   {".Tif", true},   {".gif", true},
                                                  {".bmp", true},  {".jpeg", false}, {".tiff", false}, {"png", false},
                                                  {".pdf", false}, {"", false}};
    for (const auto& [extension, picture] : cases) EXPECT_EQ(IsPictureFile(CString(extension)), picture) << extension;
}

TEST(DesktopFiles, ChosenFileHandedToTheDesktopAndACancelOpensNothing)
{
    QTemporaryDir dir;
    window::ScriptedPrompts prompts;
    RecordingShell shell;
    CCorvinTabApp app;
    using Open = bool (CCorvinTabApp::*)();
    // Pointers to the member functions let one loop check both commands, which differ only in the
    // kind of file they ask for.
    const std::pair<Open, QString> cases[] = {{&CCorvinTabApp::OnOpenMidiFile, "dance.mid"},
                                              {&CCorvinTabApp::OnViewXmlIndex, "index.xml"}};
    for (const auto& [open, name] : cases) {
        shell.opened.clear();
        // Nothing is scripted at this point, so the choice is cancelled. In the second round this
        // relies on the first round's file having been used up: a scripted file answers one prompt
        // only.
        EXPECT_FALSE((app.*open)()) << name.toStdString();
        EXPECT_TRUE(shell.opened.empty());
        prompts.files = {WriteFile(dir.path() + "/" + name, "x")};
        EXPECT_TRUE((app.*open)());
        EXPECT_EQ(shell.opened, std::vector<QString>{dir.path() + "/" + name});
    }
}

TEST(DesktopFiles, AbcFileOpenedThenTheOutputItsProgramLeftBesideIt)
{
    QTemporaryDir dir;
    window::ScriptedPrompts prompts;
    RecordingShell shell;
    CCorvinTabApp app;
    // A tenth of a second keeps the test short; the helper below reads the same member, so both
    // waits stay equal.
    app.m_abcOutputWaitMs = 100;
    const QString abc = WriteFile(dir.path() + "/tune.abc", "X:1\nK:C\nCDEF|\n");
    // Until the application's wait is over, however late a loaded machine
    // runs it: a timer as long, started after it, fires after it.
    const auto wait = [&app] {
        bool over = false;
        // The timer fires only while events are processed, and qWaitFor does that. The same
        // processing lets the application's own wait run out.
        QTimer::singleShot(app.m_abcOutputWaitMs, [&over] { over = true; });
        EXPECT_TRUE(QTest::qWaitFor([&over] { return over; }, kPatienceMs));
    };

    // No "Out.ps" appeared: only the ABC file was opened.
    prompts.files = {abc};
    // The call returns before the wait for the output is over. That is what lets the second half
    // of the test write the output after the call and still have it found.
    ASSERT_TRUE(app.OnOpenAbcFile());
    wait();
    EXPECT_EQ(shell.opened, std::vector<QString>{abc});

    // The program writes its output while the application waits.
    shell.opened.clear();
    prompts.files = {abc};
    ASSERT_TRUE(app.OnOpenAbcFile());
    // Written after the call returned but before events are processed again, so the file is new
    // when the application looks for it.
    WriteFile(dir.path() + "/Out.ps", "%!PS");
    wait();
    // The order matters: the ABC file goes to its program first, and only then can there be an
    // output to open.
    EXPECT_EQ(shell.opened, (std::vector<QString>{abc, dir.path() + "/Out.ps"}));
}

TEST(MidiToWavPlayer, AskedForWhenUnsetAndOnlyAProgramKept)
{
    QTemporaryDir dir;
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    const QString program = WriteFile(dir.path() + "/bin/timidity", "#!/bin/sh\n", true);
    const QString notProgram = WriteFile(dir.path() + "/readme.txt", "text");

    // This question is answered with OK or Cancel, unlike the yes or no of the tab program.
    prompts.answers = {kAnswerCancel};
    EXPECT_TRUE(app.GetMidiToWavPath().isEmpty());
    EXPECT_EQ(prompts.messages.back(),
              "The path to your MIDI to WAV player has not been set yet. Would you like to go find it?");
    // A file that cannot run is refused and nothing is kept.
    prompts.answers = {kAnswerOk};
    // The file exists but lacks the execute bit, which is the only thing wrong with it.
    prompts.files = {notProgram};
    EXPECT_TRUE(app.GetMidiToWavPath().isEmpty());
    EXPECT_EQ(prompts.messages.back(), notProgram.toStdString() + " is not a program that can run.");
    // A refused choice must not reach the profile, or the next call would take the path as set and
    // ask no more.
    EXPECT_TRUE(Profile::GetString(Profile::kSection, "TimidityPath").isEmpty());

    prompts.answers = {kAnswerOk};
    prompts.files = {program};
    EXPECT_EQ(app.GetMidiToWavPath(), program);
    EXPECT_EQ(Profile::GetString(Profile::kSection, "TimidityPath"), program);
    // Set: not asked again.
    const size_t asked = prompts.messages.size();
    // No answer or file is scripted any more, so the path can only come from what the previous
    // call kept.
    EXPECT_EQ(app.GetMidiToWavPath(), program);
    EXPECT_EQ(prompts.messages.size(), asked);
    Profile::Settings().remove(QString(Profile::kSection) + "/TimidityPath");
}

TEST(FolderChoices, EachPickerItsTitleStartAndWhatItKeeps)
{
    QTemporaryDir dir;
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    // All three cases start from this folder, which need not exist because the scripted prompts
    // only record it.
    app.m_xmlFolder = dir.path() + "/XML";
    // One picker with what is expected of it. pick returns whether a folder was chosen and passes
    // the path through its argument, which holds the starting folder on entry.
    struct Case {
        const char* title;
        const char* key; // written to the profile; none for the XML folder member
        std::function<bool(QString&)> pick;
    };
    const Case cases[] = {
        {"Set XML directory path", "XMLPath", [&](QString& p) { return app.OnSetXMLPath(p); }},
        {"Set template directory path", "TemplatesPath", [&](QString& p) { return app.OnSetTemplatesPath(p); }},
        {"XML Directory Path", nullptr,
         [&](QString& p) {
             // PickXmlFolder takes no argument and works on the member, so the member is copied
             // out to give this case the same shape as the other two.
             const bool ok = app.PickXmlFolder();
             p = app.m_xmlFolder;
             return ok;
         }},
    };
    for (const Case& c : cases) {
        // Both keys are cleared in each round, so a value found afterwards was written by the
        // picker under test. Without this the last case would still see the XMLPath written by the
        // first.
        Profile::Settings().remove(QString(Profile::kSection) + "/XMLPath");
        Profile::Settings().remove(QString(Profile::kSection) + "/TemplatesPath");
        const QString start = app.m_xmlFolder;
        QString path = start;
        // Cancelled: nothing changes.
        EXPECT_FALSE(c.pick(path)) << c.title;
        EXPECT_EQ(path, start);
        EXPECT_EQ(prompts.captions.back(), c.title);
        EXPECT_EQ(prompts.shown.back(), start);
        // The title serves as the folder's name, which gives each case a different choice, so a
        // value left from another round cannot match.
        const QString chosen = dir.path() + "/" + c.title;
        prompts.files = {chosen};
        EXPECT_TRUE(c.pick(path));
        EXPECT_EQ(path, chosen);
        if (c.key) {
            EXPECT_EQ(Profile::GetString(Profile::kSection, c.key), chosen);
            // Puts the member back in case the picker changed it, so the next round starts from
            // the same folder. The case without a key comes last and needs no such step.
            app.m_xmlFolder = start;
        } else {
            // This picker changes the member alone and leaves the profile untouched.
            EXPECT_TRUE(Profile::GetString(Profile::kSection, "XMLPath").isEmpty());
        }
    }
}

TEST(InstrumentDatabase, AnotherDatabaseChosenOrTheCurrentKept)
{
    QTemporaryDir dir;
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    app.m_templatesFolder = dir.path() + "/Templates";
    app.m_instrumentDatabase = app.m_templatesFolder + "/CorvinDatabase.plki";
    // Cancelling returns the current path, so the caller gets a usable database path either way.
    EXPECT_EQ(app.OnLoadInstrumentDatabase(), app.m_templatesFolder + "/CorvinDatabase.plki");
    const QString other = dir.path() + "/Other.plki";
    prompts.files = {other};
    EXPECT_EQ(app.OnLoadInstrumentDatabase(), other);
    EXPECT_EQ(app.m_instrumentDatabase, other);
    EXPECT_EQ(Profile::GetString(Profile::kSection, "InstrumentDatabasePath"), other);
    // The current database lay inside the templates folder, but choosing one elsewhere moves only
    // the database path.
    EXPECT_EQ(app.m_templatesFolder, dir.path() + "/Templates");
    Profile::Settings().remove(QString(Profile::kSection) + "/InstrumentDatabasePath");
}

namespace {

// Answers the instrument chooser once it shows: row (or no row), then OK or Cancel.
void AnswerInstrumentList(int row, bool ok, bool* shown = nullptr)
{
    // Has to be called before the chooser opens, because the modal dialog blocks its caller. The
    // timer fires inside the dialog's own event loop. Row, answer and pointer are captured by
    // value since this function has returned by then; what the pointer refers to must still exist.
    QTimer::singleShot(0, [row, ok, shown] {
        auto* dialog = dynamic_cast<CInstrumentList*>(QApplication::activeModalWidget());
        // With no chooser on screen nothing is answered and the flag stays false, which the caller
        // can check.
        if (!dialog) return;
        if (shown) *shown = true;
        // Row -1 clears the selection, which stands for a user who presses OK without choosing.
        dialog->List()->setCurrentRow(row);
        ok ? dialog->accept() : dialog->reject();
    });
}

} // namespace

TEST(InstrumentDatabase, SelectedInstrumentBecomesTheDefaultAndIsSaved)
{
    QTemporaryDir dir;
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    app.m_instrumentDatabase = dir.path() + "/CorvinDatabase.plki";
    app.m_documentsRoot = dir.path() + "/";
    // Points the options file into the temporary folder, so saving the default instrument leaves
    // no trace outside it.
    Profile::WriteString(Profile::kSection, "OptionsFilePath", dir.path() + "/PellarkProfile.ini");
    CInstrumentTemplates presets;
    // No database file exists yet, so this loads the same presets the chooser will show, and row 1
    // there is name 1 here.
    presets.Load(app.m_instrumentDatabase.toStdString());
    ASSERT_GT(presets.GetSize(), 2);
    const CString second = presets.Names()[1];

    CInstrumentDlg instrument;
    bool shown = false;
    AnswerInstrumentList(1, false, &shown);
    EXPECT_FALSE(app.SelectInstrument(instrument));
    // Separates a cancelled chooser from one that never opened, since SelectInstrument returns
    // false for both.
    EXPECT_TRUE(shown);
    EXPECT_FALSE(QFile::exists(dir.path() + "/PellarkProfile.ini"));

    AnswerInstrumentList(-1, true);
    EXPECT_FALSE(app.SelectInstrument(instrument));
    EXPECT_EQ(prompts.messages.back(), "Invalid instrument selection");

    AnswerInstrumentList(1, true);
    // One accepted choice does three things, checked in turn: it fills the caller's instrument,
    // becomes the default in the options and is written to the options file.
    ASSERT_TRUE(app.SelectInstrument(instrument));
    EXPECT_EQ(instrument.GetName(), second);
    ASSERT_TRUE(app.m_options.m_defaultInstrument);
    EXPECT_EQ(app.m_options.m_defaultInstrument->GetName(), second);
    // Saved: a fresh read of the options holds it.
    CSessionOptionsDlg read;
    // A separate options object is used because the application's own would hold the instrument in
    // memory even if nothing had been saved.
    ASSERT_TRUE(read.LoadOptionsFile((dir.path() + "/PellarkProfile.ini").toStdString()));
    ASSERT_TRUE(read.m_defaultInstrument);
    EXPECT_EQ(read.m_defaultInstrument->GetName(), second);
    Profile::Settings().remove(QString(Profile::kSection) + "/OptionsFilePath");
}

TEST(PageTexture, APictureIsLoadedAndSwitchedOnAndAnythingElseChangesNothing)
{
    QTemporaryDir dir;
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    const QString bmp = dir.path() + "/paper.bmp";
    // Width and height differ so that a mix-up of the two would be noticed.
    QImage paper(24, 16, QImage::Format_RGB32);
    paper.fill(QColor(230, 220, 190));
    ASSERT_TRUE(paper.save(bmp, "BMP"));
    // The text begins with the two letters of a BMP signature but no valid header follows, so
    // neither name nor first bytes are enough to accept it.
    const QString broken = WriteFile(dir.path() + "/broken.bmp", "BM not really");

    EXPECT_FALSE(app.ChooseTexture());
    prompts.files = {bmp};
    ASSERT_TRUE(app.ChooseTexture());
    EXPECT_EQ(app.PageTexture().Width(), 24);
    EXPECT_EQ(app.PageTexture().Height(), 16);
    // The path is kept in the options beside the loaded picture, and choosing a picture also turns
    // the texture on.
    EXPECT_EQ(app.m_options.m_paperTexture, ToCString(bmp));
    EXPECT_EQ(app.m_options.m_usePaperTexture, 1);

    prompts.files = {broken};
    EXPECT_FALSE(app.ChooseTexture());
    EXPECT_EQ(prompts.messages.back(), "Cannot read the picture " + broken.toStdString());
    // The new picture has to be read before the old one is given up: after a failure both the
    // loaded texture and its path are still those of the good file.
    EXPECT_EQ(app.PageTexture().Width(), 24);
    EXPECT_EQ(app.m_options.m_paperTexture, ToCString(bmp));
}

// The view around the pages in the screen colour, each page's margin on the
// texture while it is switched on and on the page colour otherwise; the
// switch and the texture come back with the options at the next start.
TEST(PageTexture, TheViewShowsThePagesOnTheTextureWhileItIsSwitchedOn)
{
    QTemporaryDir dir;
    window::ScriptedPrompts prompts;
    // Three clearly different plain colours, so one pixel is enough to tell which surface was
    // painted there.
    const QColor screen(40, 60, 80), paper(250, 240, 200), texture(120, 160, 90);
    // The colours are written before an application is made, so that it finds them in the profile
    // when it starts.
    Profile::WriteInt(Profile::kSection, "ScreenBkColor", static_cast<int>(RGB(40, 60, 80)));
    Profile::WriteInt(Profile::kSection, "PageBkColor", static_cast<int>(RGB(250, 240, 200)));
    const QString bmp = dir.path() + "/paper.bmp";
    QImage tile(24, 16, QImage::Format_RGB32);
    tile.fill(texture);
    ASSERT_TRUE(tile.save(bmp, "BMP"));
    const QString document = QString::fromStdString(window::SaveDocument(dir, "paper.plk", {2}));

    // Above the page, and in the page's margin above the sheet.
    auto shown = [](CCorvinTabApp& app) {
        CPellarkView* view = app.MainFrame()->ActiveView();
        // Without a view both colours are invalid, so the comparison fails with a message instead
        // of the test crashing.
        if (!view) return std::pair<QColor, QColor>();
        QImage image(view->viewport()->size(), QImage::Format_RGB32);
        view->viewport()->render(&image);
        const CRect& sheet = view->Sheet().sheetRect;
        // Row 2 lies above the page, in the screen area. Three pixels above the sheet's top edge
        // is still on the page, in its margin, where the texture or the page colour shows.
        return std::pair(image.pixelColor(sheet.left + 50, 2), image.pixelColor(sheet.left + 20, sheet.top - 3));
    };
    auto checked = [](CCorvinTabApp& app) {
        // An action's check mark is brought up to date only by this call, so it comes before the
        // reading.
        app.Router().UpdateActions();
        return app.Router().Action(cmd::kViewPaperTexture)->isChecked();
    };
    {
        CCorvinTabApp app;
        ASSERT_TRUE(app.InitInstance({"corvintab", "--no-splash", document}));
        EXPECT_EQ(shown(app), std::pair(screen, paper));
        EXPECT_FALSE(checked(app));
        prompts.files = {bmp};
        // Choosing the picture is enough to show it; the separate switch has not been used yet.
        app.Router().Execute(cmd::kPageTexture);
        EXPECT_EQ(shown(app), std::pair(screen, texture));
        EXPECT_TRUE(checked(app));
        app.Router().Execute(cmd::kViewPaperTexture);
        EXPECT_EQ(shown(app).second, paper);
        EXPECT_FALSE(checked(app));
        app.Router().Execute(cmd::kViewPaperTexture);
        EXPECT_EQ(shown(app).second, texture);
        // Saved with the texture switched on, which is the state the second application must come
        // back with.
        app.SaveOptions();
        // No unsaved changes are left on the document when the application ends with this block.
        app.Documents()[0]->SetModifiedFlag(false);
    }
    // Made only after the block has ended the first application, so what it shows comes from the
    // saved options and not from shared memory.
    CCorvinTabApp again;
    ASSERT_TRUE(again.InitInstance({"corvintab", "--no-splash", document}));
    EXPECT_EQ(shown(again), std::pair(screen, texture));
    EXPECT_TRUE(checked(again));
}

TEST(FileDatabase, GroupsListedFromTheXmlFolderAndNamesEndInCvdb)
{
    QTemporaryDir dir;
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    app.m_xmlFolder = dir.path() + "/XML";
    // A marker entry: a failed listing must leave the caller's list as it was, while a successful
    // one replaces it.
    QStringList names = {"kept"};
    EXPECT_FALSE(app.LoadDocumentGroups(names));
    EXPECT_EQ(names, QStringList{"kept"});
    EXPECT_EQ(prompts.messages.back(),
              "Cannot navigate to the Corvin XML directory: please check your Preferences settings");
    WriteFile(app.m_xmlFolder + "/Lute.cvdb", "g");
    WriteFile(app.m_xmlFolder + "/baroque.cvdb", "g");
    WriteFile(app.m_xmlFolder + "/index.xml", "x");
    ASSERT_TRUE(app.LoadDocumentGroups(names));
    // Sorted without regard to case, since by character code the capital L would come before the
    // small b. index.xml is left out for its extension.
    EXPECT_EQ(names, QStringList({"baroque.cvdb", "Lute.cvdb"}));

    // Only the last part of the path is returned. The ending is added unless already there, and
    // another ending is kept: "a.b" becomes "a.b.cvdb", not "a.cvdb".
    const std::pair<QString, QString> typed[] = {
        {"/groups", "groups.cvdb"}, {"/groups.cvdb", "groups.cvdb"}, {"/sub/a.b", "a.b.cvdb"}};
    for (const auto& [answer, name] : typed) {
        prompts.files = {app.m_xmlFolder + answer};
        QString result;
        ASSERT_TRUE(app.OnOpenFileDatabase(result));
        EXPECT_EQ(result, name);
    }
    QString untouched = "old";
    EXPECT_FALSE(app.OnOpenFileDatabase(untouched));
    EXPECT_EQ(untouched, "old");
}

TEST(Paths, FolderNameAndTitleOfAPath)
{
    struct Case {
        const char* path;
        const char *folder, *name, *title;
    };
    // Both kinds of slash end a folder. The title loses only what follows the last dot, so
    // "piece.tar.gz" gives "piece.tar", and a dot at the very start of a name begins no extension.
    // A path ending in a slash is all folder, with an empty name.
    const Case cases[] = {
        {"/home/lute/Lute book.plk", "/home/lute/", "Lute book.plk", "Lute book"},
        {"C:\\Corvin\\XML\\index.xml", "C:\\Corvin\\XML\\", "index.xml", "index"},
        {"piece.tar.gz", "", "piece.tar.gz", "piece.tar"},
        {"/music/.hidden", "/music/", ".hidden", ".hidden"},
        {"/music/", "/music/", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CCorvinTabApp::GetPathFolder(c.path), c.folder) << c.path;
        EXPECT_EQ(CCorvinTabApp::GetPathFileName(c.path), c.name) << c.path;
        // With true the extension is kept, so the result has to equal the plain file name.
        EXPECT_EQ(CCorvinTabApp::GetPathFileTitle(c.path, true), c.name) << c.path;
        EXPECT_EQ(CCorvinTabApp::GetPathFileTitle(c.path, false), c.title) << c.path;
    }
}

TEST(DesktopFiles, OnlyFilesInsideTheXmlFolderOpenFromIt)
{
    QTemporaryDir dir;
    RecordingShell shell;
    CCorvinTabApp app;
    app.m_xmlFolder = dir.path() + "/XML";
    // The name is taken relative to the XML folder. The file does not exist here, so only where
    // the path leads decides whether it is handed on.
    EXPECT_TRUE(app.OpenInDocumentsFolder("groups/index.html"));
    EXPECT_EQ(shell.opened, std::vector<QString>{dir.path() + "/XML/groups/index.html"});
    // The second name goes into a folder first and then climbs two levels: XML/groups, XML, and
    // out beside it. Checking only for a leading ".." would let it through.
    for (const QString& name : QStringList{"../secret.html", "groups/../../x.html", QString()})
        EXPECT_FALSE(app.OpenInDocumentsFolder(name)) << name.toStdString();
    // Still the one file from above, so the refused names never reached the desktop.
    EXPECT_EQ(shell.opened.size(), 1u);
}

TEST(FilePrompts, OneFilterMadeFromThePatternAndTheResultKeptOnCancel)
{
    // Overrides the prompt to record title, start and filter together, while the answer still
    // comes from the scripted files.
    struct FilterPrompts : window::ScriptedPrompts {
        QString OpenFileName(QWidget*, const QString& title, const QString& start, const QString& filter) override
        {
            asked.push_back({title, start, filter});
            return Next();
        }
        std::vector<QStringList> asked;
    } prompts;
    CCorvinTabApp app;
    QString result = "tune.abc";
    EXPECT_FALSE(app.PromptOpenFileName(result, "Open an abc format file", "/music", "*.abc"));
    EXPECT_EQ(result, "tune.abc");
    // The folder and the name already in the result are joined into the starting path, and the
    // filter's label is the pattern without "*.": "*.abc" becomes "abc (*.abc)".
    EXPECT_EQ(prompts.asked.back(), QStringList({"Open an abc format file", "/music/tune.abc", "abc (*.abc)"}));
    prompts.files = {"/music/other.xml"};
    // Emptied so that the previous name does not turn up as the starting path of the next prompt.
    result.clear();
    // This variant takes the bare extension and builds the same kind of filter from it, with no
    // title and no starting folder.
    EXPECT_TRUE(app.PromptOpenFile(result, "xml"));
    EXPECT_EQ(result, "/music/other.xml");
    EXPECT_EQ(prompts.asked.back(), QStringList({"", "", "xml (*.xml)"}));
}
