// Start-up: the command line, folders and profile values, documents opened
// and refused, the recent-file list, the splash window and the title prompt.
#include "WindowFixtures.h"
#include "document/settings/SessionOptions.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/Profile.h"
#include "framework/ui/TitlePrompt.h"
#include "shell/ChildFrame.h"
#include "shell/CommandLine.h"
#include "shell/CorvinTabApp.h"
#include "shell/InstrumentList.h"
#include "shell/MainFrame.h"
#include "shell/SplashWnd.h"
#include "view/ui/PellarkView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each start begins from an empty profile.
void ClearProfile()
{
    // Clearing removes stored values too, so a test that wants a value such as OptionsFilePath in
    // place writes it after this call and before the application starts.
    Profile::Settings().clear();
    Profile::Flush();
}

// Closed windows go on the next turn of the event loop.
void LetWindowsGo()
{
    // Qt delivers a deferred delete from a running event loop, and a test body has none of its
    // own, so the pending ones are sent here by hand. The null receiver means they are delivered
    // for whichever objects posted them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Builds a command line the way main would pass it, with the program name first. Args({path})
// gives corvintab, --no-splash and the path, so a start in these tests does not put up the splash
// window.
QStringList Args(std::initializer_list<QString> rest)
{
    QStringList a{"corvintab", "--no-splash"};
    for (const QString& s : rest) a << s;
    return a;
}

} // namespace

TEST(CommandLine, DocumentSplashAndPrintSwitches)
{
    // One command line and what the parser should make of it. Where error is true the other
    // expected columns are placeholders, because the loop goes on to the next row before comparing
    // them.
    struct Case {
        QStringList args;
        CCommandLineInfo::Action action;
        QString document, printer;
        bool splash;
        bool error;
    } cases[] = {
        {{"corvintab"}, CCommandLineInfo::kOpen, "", "", true, false},
        {{"corvintab", "a.plk"}, CCommandLineInfo::kOpen, "a.plk", "", true, false},
        {{"corvintab", "--no-splash", "a.plk"}, CCommandLineInfo::kOpen, "a.plk", "", false, false},
        {{"corvintab", "-p", "a.plk"}, CCommandLineInfo::kPrint, "a.plk", "", true, false},
        {{"corvintab", "--print-to", "Office", "a.plk"}, CCommandLineInfo::kPrintTo, "a.plk", "Office", true, false},
        {{"corvintab", "-p"}, CCommandLineInfo::kPrint, "", "", true, true},
        {{"corvintab", "a.plk", "b.plk"}, CCommandLineInfo::kOpen, "", "", true, true},
        {{"corvintab", "--unknown"}, CCommandLineInfo::kOpen, "", "", true, true},
    };
    for (const Case& c : cases) {
        const CCommandLineInfo info = ParseCommandLine(c.args);
        // The joined arguments serve only as the failure text, so that a failing row can be told
        // from the others.
        const QString line = c.args.join(' ');
        EXPECT_EQ(!info.error.isEmpty(), c.error) << line.toStdString();
        // A refused line promises nothing but a non-empty error. The -p row without a document and
        // the row with two documents therefore stop here.
        if (c.error) continue;
        EXPECT_EQ(info.action, c.action) << line.toStdString();
        EXPECT_EQ(info.document, c.document) << line.toStdString();
        EXPECT_EQ(info.printer, c.printer) << line.toStdString();
        EXPECT_EQ(info.showSplash, c.splash) << line.toStdString();
    }
}

TEST(CommandLine, HelpAndVersionAskForNoWindow)
{
    // Help and version are plain flags on the parsed result. The row with -h and a.plk shows that
    // a document beside the switch is no error.
    struct Case {
        QStringList args;
        bool help, version;
    } cases[] = {
        {{"corvintab", "--help"}, true, false},
        {{"corvintab", "-h", "a.plk"}, true, false},
        {{"corvintab", "--version"}, false, true},
        {{"corvintab", "a.plk"}, false, false},
    };
    for (const Case& c : cases) {
        const CCommandLineInfo info = ParseCommandLine(c.args);
        EXPECT_TRUE(info.error.isEmpty()) << c.args.join(' ').toStdString();
        EXPECT_EQ(info.help, c.help) << c.args.join(' ').toStdString();
        EXPECT_EQ(info.version, c.version) << c.args.join(' ').toStdString();
    }
    // The text is searched for each option as a substring, so the layout and the wording around
    // the options may change freely; the whole help text is printed when one is not found.
    const QString help = CommandLineHelp();
    for (const char* option : {"--no-splash", "--print", "--print-to <printer>", "--help", "--version", "document"})
        EXPECT_TRUE(help.contains(option)) << option << "\n" << help.toStdString();
    // An exact comparison, including the closing line break. A new version number has to be
    // entered here as well.
    EXPECT_EQ(CommandLineVersion(), "CorvinTab 9.7.5.4\n");
}

// The first start on an empty profile: folders made under the home folder, an options file
// written, the chosen root stored in the profile and one welcome message shown.
TEST(StartUp, FirstRunMakesTheFoldersAndTheOptionsFile)
{
    ClearProfile();
    // Declared before the application so that it is in place when InitInstance shows its message,
    // and so that it is destroyed after the application.
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    ASSERT_TRUE(app.InitInstance(Args({})));
    // The stored root ends in a slash, and the folder and file names below are appended to it
    // directly.
    const QString root = QDir::homePath() + "/Documents/CorvinFiles/";
    EXPECT_EQ(app.m_documentsRoot, root);
    for (const char* sub : {"XML", "Templates", "Backgrounds", "Images", "Collections", "MIDI"})
        EXPECT_TRUE(QDir(root + sub).exists()) << sub;
    EXPECT_TRUE(QFile::exists(root + "PellarkProfile.ini"));
    EXPECT_EQ(Profile::GetString(Profile::kSection, "ApplicationDataPath"), root);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].find("Please take a minute"), std::string::npos);
    EXPECT_TRUE(app.Documents().empty()); // nothing named: no empty document
    EXPECT_EQ(app.MainFrame()->windowTitle(), "CorvinTab");
    // children() also counts child objects that are no visible panes, such as a layout, so the
    // check is a lower bound of fifteen and not an exact number of panes.
    EXPECT_EQ(app.MainFrame()->statusBar()->children().size() > 14, true);
}

TEST(StartUp, ARootThatCannotBeMadeIsChosenByTheUserOrTheProgramFolderServes)
{
    // A file where the folder should be: it cannot be made there.
    const QString expected = QDir::homePath() + "/Documents/CorvinFiles";
    // An earlier start may have made this folder, and a file cannot be created under the name of
    // an existing folder. The parent is then made sure of, since opening the file does not create
    // it.
    QDir(expected).removeRecursively();
    QDir().mkpath(QDir::homePath() + "/Documents");
    QFile blocker(expected);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QTemporaryDir chosen;
    // The first pass picks a folder in the prompt, the second gives no answer. The profile is
    // cleared in each, because the first stores a root that the second expects to be absent.
    for (const bool pick : {true, false}) {
        ClearProfile();
        window::ScriptedPrompts prompts;
        // The scripted path is what the folder prompt returns. Left empty, the prompt ends as if
        // cancelled and the program folder becomes the root.
        if (pick) prompts.files = {chosen.path()};
        CCorvinTabApp app;
        // Just the folder step of start-up is run here, without InitInstance and its main window.
        app.InitFolders();
        ASSERT_FALSE(prompts.messages.empty());
        EXPECT_EQ(prompts.messages[0], "CorvinFiles directory not found: This may be caused by a falty "
                                       "installation.\nPlease select a folder to store your Corvin documents");
        ASSERT_EQ(prompts.captions.size(), 1u);
        EXPECT_TRUE(prompts.captions[0].startsWith("Please select the root folder to store your Corvin documents"));
        // The prompt starts from the folder that could not be made, already with its closing
        // slash.
        EXPECT_EQ(prompts.shown[0], expected + "/");
        if (pick) {
            EXPECT_EQ(app.m_documentsRoot, chosen.path() + "/");
            EXPECT_EQ(Profile::GetString(Profile::kSection, "ApplicationDataPath"), chosen.path() + "/");
        } else {
            EXPECT_EQ(app.m_documentsRoot, app.m_programFolder);
            // The program folder serves for this run without being written to the profile as the
            // user's choice.
            EXPECT_TRUE(Profile::GetString(Profile::kSection, "ApplicationDataPath").isEmpty());
        }
    }
    // The tests share one home folder. Left behind, this file would keep a later start from making
    // its CorvinFiles folder.
    QFile::remove(expected);
}

// A profile entry that names an options file in another folder makes that folder the root, and the
// values in the file are read at start-up.
TEST(StartUp, OptionsFileElsewhereMovesTheRootThereAndIsKept)
{
    ClearProfile();
    QTemporaryDir other;
    const QString options = other.path() + "/PellarkProfile.ini";
    {
        // The undo depth of 7 marks this file: finding it in the application later proves that
        // this options file was read.
        CSessionOptionsDlg saved;
        saved.m_undoDepth = 7;
        ASSERT_TRUE(saved.SaveOptionsFile(options.toStdString()));
    }
    // Written after ClearProfile, which would have removed it, and before InitInstance, which
    // reads it.
    Profile::WriteString(Profile::kSection, "OptionsFilePath", options);
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    ASSERT_TRUE(app.InitInstance(Args({})));
    EXPECT_EQ(app.m_documentsRoot, other.path() + "/");
    EXPECT_EQ(app.m_undoDepth, 7);
    // With an options file already there, the start shows no message, unlike a first run with its
    // welcome.
    EXPECT_TRUE(prompts.messages.empty());
}

TEST(StartUp, DocumentOnTheCommandLineOpensInATitledWindow)
{
    ClearProfile();
    QTemporaryDir dir;
    // Two sections, of twelve and three systems, each with two parts.
    const std::string path = window::SaveDocument(dir, "Lute book.plk", {12, 3}, 2);
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    ASSERT_TRUE(app.InitInstance(Args({QString::fromStdString(path)})));
    // An assertion and not an expectation, because the next line takes the first element of the
    // list.
    ASSERT_EQ(app.Documents().size(), 1u);
    CPellarkDoc* doc = app.Documents()[0];
    EXPECT_EQ(doc->m_sections.GetSize(), 2);
    EXPECT_EQ(app.MainFrame()->windowTitle(), "Lute book.plk - CorvinTab");
    CPellarkView* view = app.MainFrame()->ActiveView();
    ASSERT_NE(view, nullptr);
    // The first section's twelve systems of two parts take more than one page.
    EXPECT_GE(view->GetPageCount(), 2);
    // The view counts the pages of the section it shows, not those of both sections together.
    EXPECT_EQ(view->GetPageCount(), doc->SectionPageCount());
    // The document is in the recent-file list, and File Close routes to it.
    EXPECT_EQ(app.RecentFiles().value(0), QFileInfo(QString::fromStdString(path)).absoluteFilePath());
    EXPECT_TRUE(app.Router().Execute(cmd::kFileClose));
    // The closed window and its document are still waiting for deletion at this point; the list is
    // empty only once the deferred deletions have been delivered.
    LetWindowsGo();
    EXPECT_TRUE(app.Documents().empty());
    EXPECT_EQ(app.MainFrame()->windowTitle(), "CorvinTab");
}

TEST(StartUp, DocumentOnTheCommandLineIsActiveFromTheStart)
{
    // Before any other window is opened or activated, the commands that need
    // a document answer for it, as they do for one opened with File Open.
    ClearProfile();
    QTemporaryDir dir;
    const std::string path = window::SaveDocument(dir, "Lute book.plk", {12, 3}, 2);
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    ASSERT_TRUE(app.InitInstance(Args({QString::fromStdString(path)})));
    // Lets the events queued during start-up run first, so that the states read below are those a
    // user would meet.
    QCoreApplication::processEvents();
    // The enabled and checked states live in the actions and are brought up to date here; reading
    // them without this call could show older ones.
    app.Router().UpdateActions();
    // The zoom step after 75 is reached as kZoom75 + 1, so the zoom command ids must stay
    // consecutive.
    for (int id : {cmd::kFileSave, cmd::kFileSaveAs, cmd::kFileClose, cmd::kFilePrint, cmd::kPrintPreview,
                   cmd::kExportPdf, cmd::kZoom75, cmd::kZoom75 + 1, cmd::kZoom800, cmd::kFindBar})
        EXPECT_TRUE(app.Router().Action(id)->isEnabled()) << id;
    // This step is the one in force when a document has just been opened.
    EXPECT_TRUE(app.Router().Action(cmd::kZoom75 + 1)->isChecked());
    EXPECT_EQ(app.MainFrame()->ActiveView()->GetDocument(), app.Documents()[0]);
}

// Three documents that cannot be opened: one not there, one from a later release, one damaged.
// Each leaves its own message and a fresh untitled document, and the refused file keeps its bytes.
TEST(StartUp, MissingOrRefusedDocumentGivesItsMessageAndAnEmptyDocument)
{
    QTemporaryDir dir;
    const QString newer = dir.path() + "/newer.plk";
    {
        // A document of a later release than this program.
        CPellarkDoc doc;
        doc.m_sections.Add(new CSystemArray);
        doc.m_version = "9.9";
        ASSERT_TRUE(doc.OnSaveDocument(newer.toStdString()));
    }
    QFile damaged(dir.path() + "/damaged.plk");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The file ends after these nine bytes, so reading it as a document cannot succeed.
    damaged.write("\x07Pellark\x03");
    damaged.close();
    // The bytes are taken before any start and compared after the last one, which would show a
    // refused document being written over.
    const QByteArray before = [&] {
        QFile f(newer);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    struct Case {
        QString path;
        const char* message;
    } cases[] = {
        {dir.path() + "/missing.plk", "cannot be found"},
        {newer, "more recent version"},
        {damaged.fileName(), "Cannot read the document"},
    };
    for (const Case& c : cases) {
        ClearProfile();
        window::ScriptedPrompts prompts;
        CCorvinTabApp app;
        ASSERT_TRUE(app.InitInstance(Args({c.path})));
        // The message is looked for in the whole list, since a start on a cleared profile can show
        // its welcome as well.
        bool said = false;
        for (const std::string& m : prompts.messages) said = said || m.find(c.message) != std::string::npos;
        EXPECT_TRUE(said) << c.path.toStdString();
        ASSERT_EQ(app.Documents().size(), 1u);
        CPellarkDoc* doc = app.Documents()[0];
        EXPECT_TRUE(doc->GetPathName().empty()); // never bound to the refused file
        // The replacement is the usual empty document with one section.
        EXPECT_EQ(doc->m_sections.GetSize(), 1);
        EXPECT_EQ(app.MainFrame()->windowTitle(), "Untitled - CorvinTab");
        // A path that was refused does not enter the list, so it is not offered again from there.
        EXPECT_TRUE(app.RecentFiles().isEmpty());
    }
    QFile f(newer);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before);
}

TEST(StartUp, SecondStartOpensItsOwnWindow)
{
    // Every start is a program of its own with its own main window: two
    // starts with two documents give two windows, one document each.
    ClearProfile();
    QTemporaryDir dir;
    const std::string a = window::SaveDocument(dir, "a.plk", {2});
    const std::string b = window::SaveDocument(dir, "b.plk", {2});
    window::ScriptedPrompts prompts;
    // The first application stays alive while the second is made and destroyed in the block below.
    // Its document must still be there afterwards.
    CCorvinTabApp first;
    ASSERT_TRUE(first.InitInstance(Args({QString::fromStdString(a)})));
    CMainFrame* firstFrame = first.MainFrame();
    {
        CCorvinTabApp second;
        ASSERT_TRUE(second.InitInstance(Args({QString::fromStdString(b)})));
        EXPECT_NE(second.MainFrame(), firstFrame);
        EXPECT_EQ(second.MainFrame()->windowTitle(), "b.plk - CorvinTab");
    }
    EXPECT_EQ(first.Documents().size(), 1u);
    // Opening the same file again shows the window it already has.
    first.OpenDocumentFile(QString::fromStdString(a));
    // Still one, because the path was matched with the open document and no second copy was
    // loaded.
    EXPECT_EQ(first.Documents().size(), 1u);
}

// Closing the main window with a modified document asks first. Cancel leaves the document and the
// temporary file as they were; No drops the changes and lets the clean-up run.
TEST(StartUp, CloseAsksToSaveAndCancelKeepsEverything)
{
    ClearProfile();
    QTemporaryDir dir;
    const std::string path = window::SaveDocument(dir, "edit.plk", {2});
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    ASSERT_TRUE(app.InitInstance(Args({QString::fromStdString(path)})));
    CPellarkDoc* doc = app.Documents()[0];
    // Without the flag the close would have nothing to ask and the scripted Cancel would not be
    // used.
    doc->SetModifiedFlag(true);
    const QString scratch = app.m_scratchFile;
    // The file has to exist now, or its absence at the end would prove nothing.
    ASSERT_TRUE(QFile::exists(scratch));
    prompts.answers = {kAnswerCancel};
    // close() returns false when the window refuses to close, which here means that Cancel reached
    // it.
    EXPECT_FALSE(app.MainFrame()->close());
    EXPECT_EQ(app.Documents().size(), 1u);
    EXPECT_TRUE(QFile::exists(scratch)); // no clean-up before every document agreed
    prompts.answers = {kAnswerNo};
    EXPECT_TRUE(app.MainFrame()->close());
    LetWindowsGo();
    EXPECT_TRUE(app.Documents().empty());
    EXPECT_FALSE(QFile::exists(scratch));
}

// A run that ends without its window closing (a print job from the command
// line) leaves no temporary file behind either.
TEST(StartUp, TheTemporaryFilesGoAlsoWhenTheWindowNeverCloses)
{
    ClearProfile();
    QTemporaryDir dir;
    const std::string path = window::SaveDocument(dir, "kept.plk", {2});
    window::ScriptedPrompts prompts;
    // Kept outside the block so that the names outlive the application, whose destructor runs at
    // the closing brace without the window having been closed.
    QStringList temporary;
    {
        CCorvinTabApp app;
        ASSERT_TRUE(app.InitInstance(Args({QString::fromStdString(path)})));
        temporary = {app.m_scratchFile, app.m_sectionSnapshotFile};
        for (const QString& f : temporary) ASSERT_TRUE(QFile::exists(f)) << f.toStdString();
    }
    for (const QString& f : temporary) EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
}

TEST(StartUp, RecentFilesTakeDocumentsOnly)
{
    ClearProfile();
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    // No start is needed and the paths need not exist: the list judges a name by its ending, where
    // upper and lower case count, so b.PLK is left out as a.txt is. The newest name comes first.
    for (const char* p : {"/m/a.txt", "/m/b.PLK", "/m/c.plkbak", "/m/d.plk"}) app.AddToRecentFileList(p);
    EXPECT_EQ(app.RecentFiles(), (QStringList{"/m/d.plk", "/m/c.plkbak"}));
}

TEST(StartUp, FileNewRunsTheWizardAndCancelMakesNoDocument)
{
    ClearProfile();
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    ASSERT_TRUE(app.InitInstance(Args({})));
    prompts.messages.clear(); // the first run's welcome
    // The wizard is cancelled once on its first page and once after Next on its second.
    for (int page : {0, 1}) {
        // The handler has to be registered before the command runs, because the wizard is modal
        // and Execute returns only when it has closed.
        modal::WhenShown<CDocumentWizard>([page](CDocumentWizard& w) {
            EXPECT_EQ(w.windowTitle(), "New Corvin document wizard");
            if (page == 1) QTest::mouseClick(modal::Control<QPushButton>(w, "Next"), Qt::LeftButton);
            QTest::mouseClick(modal::Control<QPushButton>(w, "Cancel"), Qt::LeftButton);
        });
        app.Router().Execute(cmd::kFileNew);
        EXPECT_TRUE(app.Documents().empty());
    }
    window::FinishNextWizard();
    app.Router().Execute(cmd::kFileNew);
    ASSERT_EQ(app.Documents().size(), 1u);
    EXPECT_EQ(app.Documents()[0]->m_sections.GetSize(), 1);
    // A document just made by the wizard counts as unchanged, so closing it straight away would
    // lose no edits.
    EXPECT_FALSE(app.Documents()[0]->IsModified());
    // One window in all, so the two cancelled runs left none behind.
    EXPECT_EQ(app.MainFrame()->ChildFrames().size(), 1u);
    EXPECT_TRUE(prompts.messages.empty());
}

// A template carries a part name and a left margin that differ from the defaults. The wizard is
// run twice, with the template list cancelled and then applied, and the two documents are
// compared.
TEST(StartUp, TheWizardLoadsATemplateChosenFromTheTemplateList)
{
    ClearProfile();
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    ASSERT_TRUE(app.InitInstance(Args({})));
    CPellarkDoc source;
    auto* section = new CSystemArray;
    // The name and the margin of 321 are the marks by which the new document shows where its
    // contents came from.
    section->m_definitions.GetAt(0)->SetName(CString("Cittern"));
    source.m_sections.Add(section);
    source.m_settings.m_pageSettings.m_leftMargin = 321;
    // Saved after InitInstance, because the templates folder is known only from then on.
    ASSERT_TRUE(source.SaveTemplate(false, (app.m_templatesFolder + "/Lute.pkt").toStdString(), *section));
    for (bool apply : {false, true}) {
        modal::WhenShown<CDocumentWizard>([apply](CDocumentWizard& w) {
            // Registered inside the wizard's handler and before the click that opens the list,
            // since that click returns only when the list has closed.
            modal::WhenShown<CTemplateList>([apply](CTemplateList& list) {
                EXPECT_EQ(list.windowTitle(), "Template list");
                auto* names = modal::Control<QListWidget>(list, "Templates");
                ASSERT_NE(names, nullptr);
                EXPECT_EQ(names->count(), 1);
                EXPECT_EQ(names->item(0)->text(), "Lute.pkt");
                QTest::mouseClick(modal::Control<QPushButton>(list, apply ? "Apply selected template" : "Cancel"),
                                  Qt::LeftButton);
            });
            QTest::mouseClick(modal::Control<QPushButton>(w, "Load document template"), Qt::LeftButton);
            // The page shows the template's margin as soon as the list closes, before the wizard
            // is finished. After Cancel it still shows the default of 150.
            EXPECT_EQ(modal::Control<QSpinBox>(w, "Left margin")->value(), apply ? 321 : 150);
            w.Next();
            w.Finish();
        });
        app.Router().Execute(cmd::kFileNew);
    }
    ASSERT_EQ(app.Documents().size(), 2u);
    // The document of the cancelled pass comes first in the list and must not have taken anything
    // from the template.
    EXPECT_EQ(app.Documents()[0]->m_settings.m_pageSettings.m_leftMargin, 150);
    const CPellarkDoc& made = *app.Documents()[1];
    EXPECT_EQ(made.m_settings.m_pageSettings.m_leftMargin, 321);
    ASSERT_EQ(made.m_sections.GetSize(), 1);
    EXPECT_EQ(made.m_sections.GetAt(0)->GetDefinition(0)->GetName(), CString("Cittern"));
}

// Follows the splash through its life: switched off it does not appear, a mouse move leaves it up,
// a key press takes it down, and asking for it again brings nothing.
TEST(Splash, OffSwitchKeyPressAndMouseMove)
{
    CSplashWnd::SetEnabled(false);
    CSplashWnd::ShowSplashScreen(nullptr);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);

    QWidget target;
    int keys = 0;
    // Counts the key presses that reach the target. It returns false, so it does not hold back any
    // event itself and cannot be the reason for a count of zero.
    struct Counter : QObject {
        int* n;
        explicit Counter(int* c) : n(c) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress) ++*n;
            return false;
        }
    } counter(&keys);
    target.installEventFilter(&counter);
    CSplashWnd::SetEnabled(true);
    CSplashWnd::ShowSplashScreen(nullptr);
    ASSERT_NE(CSplashWnd::Current(), nullptr);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &move);
    EXPECT_NE(CSplashWnd::Current(), nullptr); // a move does not hide it
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    // sendEvent delivers at once, so the splash has already dealt with the key when the next line
    // looks.
    QApplication::sendEvent(&target, &key);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    // Zero means the event was stopped before it came to the target's own filter.
    EXPECT_EQ(keys, 0); // the key only hid the splash
    // Shown once a run.
    CSplashWnd::ShowSplashScreen(nullptr);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    // The switch is static and outlives this test, so it is put back to off for the tests that
    // follow.
    CSplashWnd::SetEnabled(false);
}

// The title prompt twice: without a scripted answer, which acts as Cancel, and with one. The
// caption is the default one until m_prompt is set.
TEST(TitlePrompt, CaptionAndCancel)
{
    window::ScriptedPrompts prompts;
    TitlePrompt p;
    p.m_answer = "Fantasia";
    EXPECT_FALSE(p.DoModal());
    EXPECT_EQ(prompts.captions.back(), "Please enter a descriptive title:");
    EXPECT_EQ(prompts.shown.back(), "Fantasia");
    // Cancel leaves the text the prompt was opened with, so a caller can go on using m_answer.
    EXPECT_EQ(p.m_answer, "Fantasia");
    prompts.files = {"Galliard"};
    p.m_prompt = "Enter a new chord name:";
    EXPECT_TRUE(p.DoModal());
    EXPECT_EQ(p.m_answer, "Galliard");
    EXPECT_EQ(prompts.captions.back(), "Enter a new chord name:");
}

// The last document is reopened only if the option is on and the file exists; the other two
// combinations start with no document and say nothing.
TEST(StartUp, OpenLastDocumentOnlyWhenItIsStillThere)
{
    QTemporaryDir dir;
    const QString last = QString::fromStdString(window::SaveDocument(dir, "last.plk", {2}));
    struct Case {
        bool openLast;
        bool fileThere;
        // The number of documents expected after the start.
        size_t documents;
    } cases[] = {{true, true, 1}, {true, false, 0}, {false, true, 0}};
    for (const Case& c : cases) {
        ClearProfile();
        QTemporaryDir root;
        const QString options = root.path() + "/PellarkProfile.ini";
        CSessionOptionsDlg saved;
        saved.m_openLastDocument = c.openLast ? 1 : 0;
        ASSERT_TRUE(saved.SaveOptionsFile(options.toStdString()));
        // Points the start at the options file just saved, which carries the openLastDocument
        // setting of this row.
        Profile::WriteString(Profile::kSection, "OptionsFilePath", options);
        // File1 is the entry the start takes as the last document. The other name lies in the same
        // folder but was never written.
        Profile::WriteString("Recent File List", "File1", c.fileThere ? last : dir.path() + "/gone.plk");
        window::ScriptedPrompts prompts;
        CCorvinTabApp app;
        ASSERT_TRUE(app.InitInstance(Args({})));
        EXPECT_EQ(app.Documents().size(), c.documents) << c.openLast << c.fileThere;
        // A last document that has gone is passed over in silence, while a missing one named on
        // the command line gives a message.
        EXPECT_TRUE(prompts.messages.empty());
    }
}

// Save All is judged by what appears on disk: both files are deleted while their documents are
// open, and just the modified one may come back.
TEST(StartUp, SaveAllSavesTheModifiedDocumentsOnly)
{
    ClearProfile();
    QTemporaryDir dir;
    const QString a = QString::fromStdString(window::SaveDocument(dir, "a.plk", {2}));
    const QString b = QString::fromStdString(window::SaveDocument(dir, "b.plk", {2}));
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    ASSERT_TRUE(app.InitInstance(Args({a})));
    app.OpenDocumentFile(b);
    ASSERT_EQ(app.Documents().size(), 2u);
    // With the files gone, a save shows itself by creating one, and no time stamps have to be
    // compared.
    QFile(a).remove();
    QFile(b).remove();
    // The second document is b, opened after the one from the command line.
    app.Documents()[1]->SetModifiedFlag(true);
    app.Router().Execute(cmd::kSaveAll);
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_TRUE(QFile::exists(b));
    EXPECT_FALSE(app.Documents()[1]->IsModified());
}

// The second splitter row is closed at first, opens on request and closes again, and this must
// hold both with window tabs and without.
TEST(ChildFrame, FacsimileRowCollapsedUntilShownAndSystemMenuByTabMode)
{
    ClearProfile();
    QTemporaryDir dir;
    const QString path = QString::fromStdString(window::SaveDocument(dir, "rows.plk", {2}));
    window::ScriptedPrompts prompts;
    for (int mode : {1, 0}) {
        CCorvinTabApp app;
        // Set before InitInstance, because the child window is made during the start and takes its
        // form from the mode.
        app.m_mdiTabMode = mode;
        ASSERT_TRUE(app.InitInstance(Args({path})));
        ASSERT_EQ(app.MainFrame()->ChildFrames().size(), 1u);
        CChildFrame* child = app.MainFrame()->ChildFrames()[0];
        // A real size gives the splitter room to divide between its rows.
        child->resize(800, 600);
        EXPECT_FALSE(child->FacsimileShown());
        child->SetSplitterRows(true);
        EXPECT_TRUE(child->FacsimileShown());
        child->SetSplitterRows(false);
        EXPECT_FALSE(child->FacsimileShown());
        // Window tabs take the place of the child's own system menu.
        EXPECT_EQ(child->systemMenu() != nullptr, mode == 0) << mode;
    }
}
