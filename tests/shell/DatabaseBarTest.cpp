// The file-database pane: document groups made, filled, re-indexed,
// opened from, emptied and renamed as a user does it.
#include "shell/panes/DatabaseBar.h"
#include "AppFixture.h"
#include "WindowFixtures.h"
#include "document/ui/RichTextDlg.h"
#include "framework/ui/CommandIds.h"
#include "library/DocumentGroup.h"
#include "library/ui/GroupDlg.h"
#include "library/ui/XmlTableExportDlg.h"
#include "shell/CorvinTabApp.h"
#include "shell/LibraryExports.h"
#include "shell/MainFrame.h"
#include "support/ModalDialogs.h"
#include "support/PlktoolRun.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using window::ScriptedPrompts;

// Writes a document that has nothing but a title, making its folder first and replacing a file
// already there. The document is a local object and never joins the program's open ones. EXPECT is
// used because a gtest ASSERT cannot stand in a function that returns a value.
std::string Saved(const QString& path, const char* title)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    CPellarkDoc doc;
    doc.m_settings.m_titleBlock.m_text = title;
    EXPECT_TRUE(doc.OnSaveDocument(path.toStdString()));
    return path.toStdString();
}

// Gives null for a missing group or an index past the end, so that a test can assert on the result
// before it reads the item.
QTreeWidgetItem* Child(QTreeWidgetItem* group, int i)
{
    return group && i < group->childCount() ? group->child(i) : nullptr;
}

// Desktop trash folders keep the files themselves under Trash/files in the user's data folder. The
// search goes by bare file name.
bool InTrash(const QString& name)
{
    return QFile::exists(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files/" +
                         name);
}

// Gives each test its own temporary folder, program and prompt script. SetUp points the program at
// that folder, so a test must build its bar after SetUp has run.
class DatabasePane : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The root ends in a slash because paths are made by appending to it directly, as in
        // "Collections/lute"; the XML folder has none, and its users add one.
        app.m_documentsRoot = dir.path() + "/CorvinFiles/";
        app.m_xmlFolder = app.m_documentsRoot + "XML";
        QDir().mkpath(app.m_xmlFolder);
        // The desktop's trash lives in the user's data folder.
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    }
    // A new group through the tree's "New document group...": its file name
    // in the database prompt, its title in the title prompt.
    void MakeGroup(CDatabaseBar& bar, const QString& file, const QString& title)
    {
        // The prompts take these entries in order, so the file name must come before the title.
        prompts.files = {app.m_xmlFolder + "/" + file, title};
        // A failed ASSERT leaves only this helper and not the calling test, which therefore checks
        // the tree itself.
        ASSERT_TRUE(bar.OnNewGroup());
    }
    // Members are destroyed in reverse order, so the folder is declared first to outlast the
    // program and its files.
    QTemporaryDir dir;
    CCorvinTabApp app;
    ScriptedPrompts prompts;
};

TEST_F(DatabasePane, AGroupIsMadeFilledOpenedFromEmptiedAndRenamed)
{
    CDatabaseBar bar(app);
    MakeGroup(bar, "lute", "Lute books");
    // The name was given as "lute"; the extension is supplied by the command.
    ASSERT_EQ(bar.Groups(), QStringList{"lute.cvdb"});
    QTreeWidgetItem* group = bar.Tree()->topLevelItem(0);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->text(0), "Lute books");

    // Three documents added: the first two keep their originals, the third
    // sends its original to the trash.
    const QString groupFolder = app.m_documentsRoot + "Collections/lute";
    QStringList sources;
    for (const char* name : {"a", "b", "c"})
        sources << QString::fromStdString(Saved(dir.path() + "/src/" + name + ".plk", name));
    for (int i = 0; i < 3; ++i) {
        CPellarkDoc* doc = app.OpenDocumentFile(sources[i]);
        ASSERT_NE(doc, nullptr);
        // OnAddToGroup adds to the group that is current in the tree, so the group is selected
        // before each call.
        bar.Tree()->setCurrentItem(bar.Tree()->topLevelItem(0));
        prompts.messages.clear();
        // The first answer agrees to the adding, the second decides about the original: Cancel
        // leaves it in place for a and b, OK sends c to the trash.
        prompts.answers = {kAnswerOk, i < 2 ? kAnswerCancel : kAnswerOk};
        bar.OnAddToGroup(doc);
        ASSERT_EQ(prompts.messages.size(), 2u) << i;
        // Adding i to 'a' gives the file's name: i = 2 makes 'c'. The message names the file
        // without its extension.
        EXPECT_EQ(prompts.messages[0], "This operation will add the file " + std::string(1, char('a' + i)) +
                                           " to the document group Lute books");
        // After the adding, the open document points to the copy in the group's folder, so later
        // saves go there. That folder is named after the group file and not after its title.
        EXPECT_EQ(QString::fromStdString(doc->GetPathName()), groupFolder + "/" + QFileInfo(sources[i]).fileName());
        EXPECT_EQ(QFile::exists(sources[i]), i < 2);
    }
    EXPECT_TRUE(InTrash("c.plk"));
    ASSERT_EQ(bar.Tree()->topLevelItem(0)->childCount(), 3);

    // A fourth that is already there is refused.
    prompts.messages.clear();
    prompts.answers = {kAnswerOk};
    bar.Tree()->setCurrentItem(bar.Tree()->topLevelItem(0));
    // This opens the group's own copy, whose path the group already lists.
    bar.OnAddToGroup(app.OpenDocumentFile(groupFolder + "/a.plk"));
    ASSERT_FALSE(prompts.messages.empty());
    // Reads the last message, as the refusal may follow others.
    EXPECT_EQ(prompts.messages.back(), "This document is already in the group. Cannot proceed.");
    EXPECT_EQ(bar.Tree()->topLevelItem(0)->childCount(), 3);

    // Re-indexed after a document changed on disk.
    Saved(groupFolder + "/b.plk", "b, second edition");
    // The file was rewritten behind the pane's back. Indexing again has to read the title from
    // disk.
    bar.OnReindex();
    // The item is fetched again, so the test does not rely on the old node outliving the new
    // index.
    group = bar.Tree()->topLevelItem(0);
    ASSERT_NE(Child(group, 1), nullptr);
    // An entry shows the document's title, then the file name without extension in brackets.
    EXPECT_EQ(Child(group, 1)->text(0), "b, second edition (b)");

    // Opened from the pane with a double click.
    const size_t before = app.Documents().size();
    for (CPellarkDoc* d : app.Documents()) app.CloseDocument(d);
    ASSERT_LT(app.Documents().size(), before);
    bar.show();
    // The mouse events below need real item positions, which the tree has only once it is shown
    // and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // Scrolling also opens the parent group; an item in a closed group has no visible rectangle to
    // click on.
    bar.Tree()->scrollToItem(Child(group, 2));
    const QRect r = bar.Tree()->visualItemRect(Child(group, 2));
    // A double click, as the item views take it: a click, then the second press.
    QTest::mouseClick(bar.Tree()->viewport(), Qt::LeftButton, {}, r.center());
    // visualItemRect gives viewport coordinates, so the events go to the viewport and not to the
    // tree.
    QTest::mouseDClick(bar.Tree()->viewport(), Qt::LeftButton, {}, r.center());

    // One open document, found at c.plk, shows that the double click opened the third entry.
    ASSERT_EQ(app.Documents().size(), 1u);
    EXPECT_EQ(QString::fromStdString(app.Documents()[0]->GetPathName()), groupFolder + "/c.plk");

    // One removed, offered to the trash and sent there.
    bar.Tree()->setCurrentItem(Child(bar.Tree()->topLevelItem(0), 0));
    prompts.messages.clear();
    // The first OK confirms the removal, the second sends the file to the trash.
    prompts.answers = {kAnswerOk, kAnswerOk};
    // The result is the number of documents removed.
    EXPECT_EQ(bar.OnRemoveFromGroup(), 1);
    EXPECT_EQ(prompts.messages[0], "Are you sure you want to remove a (a) from the document group: Lute books");
    EXPECT_FALSE(QFile::exists(groupFolder + "/a.plk"));
    EXPECT_EQ(bar.Tree()->topLevelItem(0)->childCount(), 2);

    // Renamed through its dialog.
    bar.Tree()->setCurrentItem(bar.Tree()->topLevelItem(0));
    // Has to be set up before OnRenameGroup, which does not return until the dialog is closed. The
    // function then works the dialog from inside that call.
    modal::WhenShown<CGroupDlg>([](CGroupDlg& d) {
        QLineEdit* title = modal::Control<QLineEdit>(d, "Group title");
        // With the old title selected, the typed text replaces it instead of being added to it.
        title->selectAll();
        QTest::keyClicks(title, "Lute books, revised");
        QTest::mouseClick(modal::Control<QPushButton>(d, "OK"), Qt::LeftButton);
    });
    bar.OnRenameGroup();
    EXPECT_EQ(bar.Tree()->topLevelItem(0)->text(0), "Lute books, revised");

    // The group file reloads at the next start.
    CDatabaseBar next(app);
    // A second bar on the same program has only the files in the XML folder to read, so what it
    // shows was really stored.
    ASSERT_EQ(next.Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(next.Tree()->topLevelItem(0)->text(0), "Lute books, revised");
    EXPECT_EQ(next.Tree()->topLevelItem(0)->childCount(), 2);
    library::DocumentGroup stored;
    ASSERT_TRUE(library::ReadGroupFile((app.m_xmlFolder + "/lute.cvdb").toStdString(), stored, nullptr));
    // The stored path starts with ROAMINGDIR in place of the documents root, so the group file
    // holds no absolute path. With a removed, b is the first document.
    EXPECT_EQ(stored.documents[0].path, "ROAMINGDIR/Collections/lute/b.plk");
}

TEST_F(DatabasePane, CommandsWithoutTheirSelectionSayWhatIsMissing)
{
    CDatabaseBar bar(app);
    MakeGroup(bar, "g.cvdb", "G");
    prompts.messages.clear();
    // A group is current here, but removing needs a document below it.
    bar.Tree()->setCurrentItem(bar.Tree()->topLevelItem(0));
    EXPECT_EQ(bar.OnRemoveFromGroup(), 0);
    bar.Tree()->setCurrentItem(nullptr);
    // Qt keeps the current item and the selection apart, so both are cleared to leave the export
    // without a group.
    bar.Tree()->clearSelection();
    EXPECT_EQ(bar.OnExportGroup(), 0);
    // Comparing the whole list also proves that each command gave exactly one message.
    EXPECT_EQ(prompts.messages, (std::vector<std::string>{"You have not selected a document to remove from this group",
                                                          "Please select a document group first"}));
}

TEST_F(DatabasePane, AnAnsweredNoKeepsBothFilesAndCancels)
{
    CDatabaseBar bar(app);
    MakeGroup(bar, "g", "G");
    const QString source = QString::fromStdString(Saved(dir.path() + "/src/x.plk", "new"));
    const QString existing = app.m_documentsRoot + "Collections/g/x.plk";
    Saved(existing, "already there");
    // Keeps the bytes of the file in the way, to show later that it was not touched. The file lies
    // in the group's folder on disk but is not listed in the group, so this is a clash of files
    // and not the refusal of a listed document.
    const QByteArray before = [&] {
        QFile f(existing);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    CPellarkDoc* doc = app.OpenDocumentFile(source);
    bar.Tree()->setCurrentItem(bar.Tree()->topLevelItem(0));
    prompts.messages.clear();
    // OK agrees to the adding, No turns down the question that the existing file raises. The third
    // message only reports the end of the operation.
    prompts.answers = {kAnswerOk, kAnswerNo};
    bar.OnAddToGroup(doc);
    ASSERT_EQ(prompts.messages.size(), 3u);
    EXPECT_EQ(prompts.messages[2], "Operation cancelled");
    EXPECT_TRUE(QFile::exists(source));
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // The open document must not be moved to the group's path when the copy was not made.
    EXPECT_EQ(QString::fromStdString(doc->GetPathName()), source);
}

TEST_F(DatabasePane, DeletingAGroupRemovesItsFileAndNode)
{
    CDatabaseBar bar(app);
    MakeGroup(bar, "one", "One");
    MakeGroup(bar, "two", "Two");
    ASSERT_EQ(bar.Tree()->topLevelItemCount(), 2);
    bar.Tree()->setCurrentItem(bar.Tree()->topLevelItem(0));
    prompts.answers = {kAnswerCancel};
    // Cancelled: the group file must still be there afterwards.
    bar.OnDeleteGroup();
    EXPECT_TRUE(QFile::exists(app.m_xmlFolder + "/one.cvdb"));
    prompts.answers = {kAnswerOk};
    // The group is not selected again, because the cancelled call left it current.
    bar.OnDeleteGroup();
    EXPECT_FALSE(QFile::exists(app.m_xmlFolder + "/one.cvdb"));
    ASSERT_EQ(bar.Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(bar.Tree()->topLevelItem(0)->text(0), "Two");
}

} // namespace

namespace {

TEST(LibraryExports, TheWebPackageOfADocumentHasItsPdfAndItsSectionsPages)
{
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    const std::string path = (dir.path() + "/book.plk").toStdString();
    ASSERT_TRUE(window::SaveDocumentAt(path, {12, 4}, 1, 5));
    CPellarkDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    const std::vector<int> pages = libraryexports::PrintedSectionPages(doc);
    ASSERT_EQ(pages.size(), 2u);
    // Pages are counted from 0, so the first section starts at 0.
    EXPECT_EQ(pages[0], 0);
    EXPECT_GT(pages[1], pages[0]); // twelve systems take more than a page
    modal::WhenShown<XMLWEB_ExportDlg>([&](XMLWEB_ExportDlg& d) {
        QLineEdit* folder = modal::Control<QLineEdit>(d, "Web folder");
        folder->selectAll();
        QTest::keyClicks(folder, dir.path() + "/site");
        QTest::mouseClick(modal::Control<QPushButton>(d, "OK"), Qt::LeftButton);
        // If OK did not close the dialog, it is closed here; otherwise the export would wait for
        // ever and the test would hang instead of failing.
        if (d.isVisible()) d.reject();
    });
    // On failure the first message to the user, if there is one, is printed as the reason.
    ASSERT_TRUE(libraryexports::RunWebExport(doc, nullptr)) << (prompts.messages.empty() ? "" : prompts.messages[0]);
    // An exit status of 0 means pdfinfo could read the file. The PDF takes its name from the
    // document: book.plk gives book.pdf.
    const auto info = fixtures::RunCommand("pdfinfo " + (dir.path() + "/site/book.pdf").toStdString());
    EXPECT_EQ(info.status, 0) << info.out;
    const auto page = fixtures::RunCommand("xmllint --xpath 'string((//Section)[2]/Page)' " +
                                           (dir.path() + "/site/contents.xml").toStdString());
    // The contents file counts pages from 1, so a section at index 2 is listed as page 3. The
    // newline comes from xmllint's output.
    EXPECT_EQ(page.out, std::to_string(pages[1] + 1) + "\n");
}

} // namespace

namespace {

// The program started with one document, as a user starts it.
struct StartedApp : window::OpenApp {
    StartedApp() : window::OpenApp("tunes.plk", {3}, 1) {}
};

TEST(LibraryCommands, ThePaneIsDockedWithTheTablesButtonsAndItsCommandsRunFromTheRouter)
{
    StartedApp s;
    ASSERT_TRUE(s.ok);
    ASSERT_NE(s.doc, nullptr);
    CDatabaseBar* bar = s.app.MainFrame()->DatabaseBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(s.app.MainFrame()->dockWidgetArea(bar), Qt::LeftDockWidgetArea);
    EXPECT_TRUE(bar->isHidden()); // until a group command is given
    QStringList buttons;
    // Separators are written as "-", so one comparison covers the texts, their order and the place
    // of the separator.
    for (QAction* a : bar->ToolBar()->actions()) buttons << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(buttons, (QStringList{"&Search for Corvin files...", "Open group &page", "Reset group &title...",
                                    "Re-&index group", "&Delete document group...", "&Add document to database...",
                                    "&Remove document from database...", "-", "E&xport group to XML..."}));

    // A group made, then the open document added through the command.
    s.prompts.files = {s.app.m_xmlFolder + "/tunes.cvdb", "Tunes"};
    ASSERT_TRUE(bar->OnNewGroup());
    bar->Tree()->setCurrentItem(bar->Tree()->topLevelItem(0));
    // OK agrees to the adding; Cancel keeps the original file where it was.
    s.prompts.answers = {kAnswerOk, kAnswerCancel};
    ASSERT_TRUE(s.app.Router().Execute(cmd::kAddToGroup));
    // The command itself brings up the pane, which was hidden until now.
    EXPECT_FALSE(bar->isHidden());
    ASSERT_EQ(bar->Tree()->topLevelItem(0)->childCount(), 1);
    // The open document now belongs to the copy in the group's folder, below the documents root.
    EXPECT_TRUE(QString::fromStdString(s.doc->GetPathName()).startsWith(s.app.m_documentsRoot));
}

TEST(LibraryCommands, PrefaceAndSectionNotesAreEditedFromTheirCommands)
{
    StartedApp s;
    ASSERT_TRUE(s.ok);
    ASSERT_NE(s.doc, nullptr);
    // Sets up the typing for the next rich text dialog, so it must be called before the command
    // that opens it. The inner function copies the pointer, as it runs after this one has
    // returned; the literals it points to last for the whole program.
    auto type = [](const char* text) {
        modal::WhenShown<CRichTextDlg>([text](CRichTextDlg& d) {
            QTest::keyClicks(modal::Control<QTextEdit>(d, "Rich text"), text);
            QTest::mouseClick(modal::Control<QPushButton>(d, "OK"), Qt::LeftButton);
        });
    };
    type("To the reader");
    ASSERT_TRUE(s.app.Router().Execute(cmd::kEditPreface));
    // The stored text is RTF, with markup around the words, so the test looks for them inside it.
    EXPECT_NE(s.doc->m_settings.m_titlePage.m_preface.m_rtf.ToUtf8().find("To the reader"), std::string::npos);
    EXPECT_TRUE(s.doc->IsModified());

    // The optional tells an unchecked command from one without a check state. The section has no
    // notes yet, so the answer is false and not empty.
    EXPECT_EQ(s.app.Router().QueryState(cmd::kEditSectionNotes).Checked(), std::optional<bool>(false));
    type("Copied from the Dresden manuscript");
    ASSERT_TRUE(s.app.Router().Execute(cmd::kEditSectionNotes));
    EXPECT_NE(s.doc->GetCurrentSection()->m_preface.m_rtf.ToUtf8().find("Dresden"), std::string::npos);
    // The check mark follows the content: it is set as soon as the section has notes.
    EXPECT_EQ(s.app.Router().QueryState(cmd::kEditSectionNotes).Checked(), std::optional<bool>(true));
    // The section's notes are an edit of the section: one Undo takes them back.
    ASSERT_EQ(s.doc->m_undo.GetSize(), 1);
}

} // namespace
