// The application's services for panes and commands: zip packages, the
// trash, the template and instrument lists and the tablature typesetter.
#include "WindowFixtures.h"
#include "document/settings/InstrumentTemplates.h"
#include "framework/core/Shell.h"
#include "framework/ui/Profile.h"
#include "shell/CorvinTabApp.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString WriteFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.close();
    if (executable) f.setPermissions(f.permissions() | QFile::ExeOwner);
    return path;
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString Unzip(const QStringList& args)
{
    QProcess p;
    p.start("unzip", args);
    p.waitForFinished(20000);
    return p.exitCode() == 0 ? QString::fromUtf8(p.readAllStandardOutput()) : QString("failed");
}

struct RecordingShell : IShell {
    RecordingShell() { SetShell(this); }
    ~RecordingShell() override { SetShell(nullptr); }
    bool Open(const CString& target) override
    {
        opened.push_back(QString::fromStdString(target.ToUtf8()));
        return true;
    }
    std::vector<QString> opened;
};

} // namespace

TEST(Zip, DocumentGoesBesideItselfUnderItsName)
{
    QTemporaryDir dir;
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    const QString file = WriteFile(dir.path() + "/Lute book.plk", QByteArray(5000, 'x') + "end");
    QString path = file;
    ASSERT_TRUE(app.ZipDocument(path));
    EXPECT_EQ(path, dir.path() + "/Lute book.zip");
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
    EXPECT_FALSE(app.ZipGroup(zip, {a, b})); // cancelled
    prompts.files = {dir.path() + "/group"};
    ASSERT_TRUE(app.ZipGroup(zip, {a, b, c, dir.path() + "/"}));
    EXPECT_EQ(zip, dir.path() + "/group.zip");
    EXPECT_EQ(Unzip({"-Z1", zip}).split('\n', Qt::SkipEmptyParts),
              QStringList({"piece.plk", "piece (2).plk", "notes.txt"}));
    EXPECT_EQ(Unzip({"-p", zip, "piece (2).plk"}), "second");
}

TEST(Trash, RecycledFileLeavesItsFolder)
{
    QTemporaryDir dir;
    CCorvinTabApp app;
    const QString file = WriteFile(dir.path() + "/old.plk", "old");
    ASSERT_TRUE(app.RecycleFile(file));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(app.RecycleFile(dir.path() + "/never.plk"));
}

TEST(Templates, ListNamesTheTemplatesAndDeletesOnlyInsideTheFolder)
{
    QTemporaryDir dir;
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    app.m_templatesFolder = dir.path() + "/Templates";
    Profile::WriteString(Profile::kSection, "TemplatesPath", app.m_templatesFolder);
    WriteFile(app.m_templatesFolder + "/Lute.pkt", "t");
    WriteFile(app.m_templatesFolder + "/Guitar.pkt", "t");
    WriteFile(app.m_templatesFolder + "/readme.txt", "t");
    const QString outside = WriteFile(dir.path() + "/keep.pkt", "t");
    QListWidget list;
    app.FillTemplateList(&list);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.item(0)->text(), "Guitar.pkt");
    EXPECT_EQ(list.item(1)->text(), "Lute.pkt");
    for (const QString& name : QStringList{"../keep.pkt", dir.path() + "/keep.pkt", "..", QString()})
        EXPECT_FALSE(app.DeleteTemplateFile(name)) << name.toStdString();
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(app.DeleteTemplateFile("Lute.pkt"));
    EXPECT_FALSE(QFile::exists(app.m_templatesFolder + "/Lute.pkt"));

    // A folder that is gone: said so, and no other folder's files listed.
    Profile::WriteString(Profile::kSection, "TemplatesPath", dir.path() + "/Gone");
    app.FillTemplateList(&list);
    EXPECT_EQ(list.count(), 0);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0], "Cannot change to template directory: " + dir.path().toStdString() + "/Gone");
    Profile::Settings().remove(QString(Profile::kSection) + "/TemplatesPath");
}

TEST(InstrumentDatabase, PresetsWithoutAFileDeletionAskedAndAnUnreadableFileLeftAlone)
{
    QTemporaryDir dir;
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    app.m_instrumentDatabase = dir.path() + "/CorvinDatabase.plki";
    QListWidget list;
    app.FillInstrumentList(&list);
    const int presets = list.count();
    ASSERT_GT(presets, 1);
    const QString second = list.item(1)->text();

    // Declined: nothing written.
    prompts.answers = {kAnswerNo};
    EXPECT_FALSE(app.DeleteInstrumentTemplate(0));
    EXPECT_FALSE(QFile::exists(app.m_instrumentDatabase));
    EXPECT_EQ(prompts.messages.back(), "Save your changes to the instrument database?");
    // Agreed: the file holds the others, read back in order.
    prompts.answers = {kAnswerYes};
    EXPECT_TRUE(app.DeleteInstrumentTemplate(0));
    app.FillInstrumentList(&list);
    EXPECT_EQ(list.count(), presets - 1);
    EXPECT_EQ(list.item(0)->text(), second);
    // Outside the database.
    EXPECT_FALSE(app.DeleteInstrumentTemplate(presets + 5));
    EXPECT_EQ(prompts.messages.back(), "Invalid instrument selection");

    // A file this program cannot read is never written over.
    WriteFile(app.m_instrumentDatabase, "not a database");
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
    app.m_tabTypesetterPath = "./";
    prompts.answers = {kAnswerNo};
    EXPECT_FALSE(app.RunTabProgram(tab));
    EXPECT_EQ(prompts.messages.back(), "Tab program path not found: \nDo you want to search for it now?");
    EXPECT_TRUE(shell.opened.empty());

    // The typesetter writes its arguments into out.ps in its working folder.
    const QString program =
        WriteFile(dir.path() + "/bin/tab", "#!/bin/sh\nprintf '%s\\n' \"$@\" > out.ps\nexit ${TAB_STATUS:-0}\n", true);
    prompts.answers = {kAnswerYes};
    prompts.files = {program};
    ASSERT_TRUE(app.RunTabProgram(tab));
    EXPECT_EQ(app.m_tabTypesetterPath, program);
    EXPECT_EQ(Profile::GetString(Profile::kSection, "TabDosPath"), program);
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(shell.opened[0], dir.path() + "/out.ps");
    EXPECT_EQ(ReadFile(dir.path() + "/out.ps"), ("-P\n" + tab + "\n").toUtf8());
    EXPECT_FALSE(QFile::exists(dir.path() + "/pwned.tab"));
    EXPECT_FALSE(QFile::exists(dir.path() + "/pwned"));

    // A failing run: the old out.ps is gone and nothing is opened.
    qputenv("TAB_STATUS", "3");
    const QString failing = WriteFile(dir.path() + "/bin/fails", "#!/bin/sh\nexit 3\n", true);
    app.m_tabTypesetterPath = failing;
    EXPECT_FALSE(app.RunTabProgram(tab));
    qunsetenv("TAB_STATUS");
    EXPECT_FALSE(QFile::exists(dir.path() + "/out.ps"));
    EXPECT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(prompts.messages.back(), "The tab program failed (exit status 3) and wrote no out.ps.");
    // Something that is not a program is not run.
    app.m_tabTypesetterPath = tab;
    EXPECT_FALSE(app.RunTabProgram(tab));
    Profile::Settings().remove(QString(Profile::kSection) + "/TabDosPath");
}
