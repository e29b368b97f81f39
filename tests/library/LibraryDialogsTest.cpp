/*
 * Drives the library's modal dialogs as a user would, with simulated clicks and keystrokes, and
 * checks the result in the dialog, in the objects passed to it and in the files on disk. exec()
 * blocks until its dialog closes, so a test first hands its steps to WhenShown and then calls
 * exec(), which runs them while the dialog is open. Questions, messages and file choosers go
 * through ScriptedPrompts, whose answers must be queued before the dialog needs them. Files live
 * in a TempDir that is deleted when the test ends.
 */
#include "document/doc/PellarkDoc.h"
#include "document/settings/InstrumentTemplates.h"
#include "framework/ui/QtStrings.h"
#include "library/CorvinDatabase.h"
#include "library/ui/FileFinderDlg.h"
#include "library/ui/GroupDlg.h"
#include "library/ui/InstrumentTemplatesDlg.h"
#include "library/ui/XmlTableExportDlg.h"
#include "model/ui/InstrumentListCtrl.h"
#include "shell/WindowFixtures.h"
#include "support/DefaultInstrument.h"
#include "support/ModalDialogs.h"
#include "support/XmlLint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using modal::Control;
using modal::EnsureApp;

CORVIN_INSTALL_DEFAULT_INSTRUMENT();

// Runs act on the next modal dialog of type T, then closes it if act left
// it open (a failed step must not leave the test waiting for ever).
template <class T> void WhenShown(std::function<void(T&)> act)
{
    // act is captured by copy because it runs later, inside exec(), when this function and its
    // parameter are gone.
    modal::WhenShown<T>([act](T& d) {
        act(d);
        // A failed ASSERT in act returns from act alone, so control still gets here. Rejecting the
        // dialog ends exec(), and the test's own check for Accepted then fails. A dialog already
        // closed by OK, Cancel or a double click is left alone.
        if (d.isVisible()) d.reject();
    });
}

// A folder per process and test name, so test processes running side by side do not share files.
// The name comes from the running test, so an object may only be made inside a test or as a member
// of a fixture, never as a global.
struct TempDir {
    fs::path path = fs::temp_directory_path() / ("corvin-libui-" + std::to_string(::getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempDir()
    {
        // Starts from an empty folder even if an earlier run with the same process id and test
        // name left files behind. Several tests rely on a file not being there at first.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    // Only builds the path; nothing is created on disk.
    std::string File(const std::string& name) const { return (path / name).string(); }
    QString Q(const std::string& name) const { return QString::fromStdString(File(name)); }
};

// Finds the button by its name and clicks it. The ASSERT leaves this helper only, so after a
// missing button the caller's next steps still run.
void Click(QWidget& dialog, const QString& button)
{
    QPushButton* b = Control<QPushButton>(dialog, button);
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Replaces the field's text by key events, so the dialog sees the same editing signals as from a
// user, which setText would not all send.
void Type(QWidget& dialog, const QString& field, const QString& text)
{
    QLineEdit* e = Control<QLineEdit>(dialog, field);
    ASSERT_NE(e, nullptr);
    e->setFocus();
    e->selectAll();
    // The old text is deleted explicitly because typing an empty string sends no keys and would
    // otherwise leave it in place.
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
}

// Writes a document with one title per section to path and returns path for use in an expression.
// The folder is created if needed. A failed save is recorded but does not stop the caller, and the
// document is gone on return, so tests open it again from disk.
std::string SaveDocument(const std::string& path, const char* title, const std::vector<const char*>& sections)
{
    CPellarkDoc doc;
    doc.m_settings.m_title = title;
    doc.m_settings.m_titleBlock.m_text = title;
    for (size_t i = 0; i < sections.size(); ++i) {
        // Sections a new document already has are filled first; one is added only when the index
        // passes the end.
        if (i >= static_cast<size_t>(doc.m_sections.GetSize())) doc.m_sections.Add(new CSystemArray);
        doc.m_sections.GetAt(static_cast<int>(i))->m_titleBlock.m_text = sections[i];
    }
    fs::create_directories(fs::path(path).parent_path());
    EXPECT_TRUE(doc.OnSaveDocument(path));
    return path;
}

// dir must stay declared before path, since members are initialised in that order and path is
// built from dir. The database file does not exist when a test starts.
class InstrumentDatabaseDialog : public ::testing::Test {
protected:
    void SetUp() override { EnsureApp(); }
    TempDir dir;
    window::ScriptedPrompts prompts;
    std::string path = dir.File("CorvinDatabase.plki");
};

TEST_F(InstrumentDatabaseDialog, ChoosingAnEntryCopiesItIntoThePart)
{
    CInstrumentTemplates db;
    // With no file at path, Load falls back on the presets. The size check after it makes sure
    // that row 2 exists.
    ASSERT_EQ(db.Load(path), CInstrumentTemplates::LoadResult::kPresets);
    ASSERT_GT(db.GetSize(), 3);
    CInstrumentDlg part;
    part.AddStaff();
    CInstrumentTemplatesDlg dialog(db, path, &part);
    WhenShown<CInstrumentTemplatesDlg>([&](CInstrumentTemplatesDlg& d) {
        // The instrument list: a row per definition, in database order,
        // with its tuning and flag style beside the name.
        auto* list = Control<QTreeWidget>(d, "Instruments");
        ASSERT_NE(dynamic_cast<CInstrumentListCtrl*>(list), nullptr);
        ASSERT_EQ(list->topLevelItemCount(), db.GetSize());
        EXPECT_EQ(list->columnCount(), 8);
        for (int i = 0; i < db.GetSize(); ++i) {
            EXPECT_EQ(list->topLevelItem(i)->text(0).toStdString(), db.GetAt(i)->GetName().ToUtf8());
            EXPECT_EQ(list->topLevelItem(i)->text(1).toStdString(), db.GetAt(i)->m_tab.m_tuningText.ToUtf8());
            EXPECT_EQ(list->topLevelItem(i)->text(6).toStdString(), db.GetAt(i)->FlagStyleName().ToUtf8());
        }
        // Rows follow database order, so row 2 must give the part the values of db.GetAt(2), which
        // the checks after exec() compare.
        modal::ClickRow(list->topLevelItem(2));
        Click(d, "OK");
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(part.GetName(), db.GetAt(2)->GetName());
    EXPECT_EQ(part.m_family, db.GetAt(2)->m_family);
    EXPECT_TRUE(prompts.messages.empty()); // nothing changed: nothing to save
    EXPECT_FALSE(fs::exists(path));

    // A double click chooses the row and closes the dialog.
    CInstrumentDlg other;
    other.AddStaff();
    CInstrumentTemplatesDlg again(db, path, &other);
    // With more than 3 entries this index is at least 3, so it is a different entry from the one
    // chosen above.
    const int last = db.GetSize() - 1;
    WhenShown<CInstrumentTemplatesDlg>([&](CInstrumentTemplatesDlg& d) {
        modal::ClickRow(Control<QTreeWidget>(d, "Instruments")->topLevelItem(last), true);
    });
    ASSERT_EQ(again.exec(), QDialog::Accepted);
    EXPECT_EQ(other.GetName(), db.GetAt(last)->GetName());
    EXPECT_EQ(other.m_tab.m_tuningText, db.GetAt(last)->m_tab.m_tuningText);
}

TEST_F(InstrumentDatabaseDialog, AddedAndRemovedEntriesAreSavedWhenTheUserSaysYes)
{
    CInstrumentTemplates db;
    db.Load(path);
    const int before = db.GetSize();
    // Copied before the dialog runs, because the entry itself is about to be removed.
    const CString removedName = db.GetAt(0)->GetName();
    CInstrumentDlg mine;
    mine.AddStaff();
    mine.SetName(u"My theorbo");
    // The family decides where the new entry is placed, which the end of the test checks.
    mine.m_family = 3;
    prompts.answers = {kAnswerYes};
    CInstrumentTemplatesDlg dialog(db, path, &mine);
    WhenShown<CInstrumentTemplatesDlg>([&](CInstrumentTemplatesDlg& d) {
        Click(d, "Add to database");
        auto* list = Control<QTreeWidget>(d, "Instruments");
        ASSERT_NE(list->currentItem(), nullptr);
        EXPECT_EQ(list->currentItem()->text(0), "My theorbo");
        // Adding made the new row current, so another row has to be chosen or Remove would take
        // the entry just added.
        modal::ClickRow(list->topLevelItem(0));
        Click(d, "Remove");
        // One added and one removed gives the old count again.
        EXPECT_EQ(list->topLevelItemCount(), before);
        EXPECT_EQ(modal::RowNamed(list, ToQString(removedName)), nullptr);
        // Cancel does not drop the changes by itself: the question is still asked, and the Yes
        // queued above gets them written.
        Click(d, "Cancel");
    });
    dialog.exec();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0], "Save your changes to the instrument database?");
    CInstrumentTemplates again;
    // A fresh object that reports kRead shows that the entries came from the saved file and not
    // from the presets.
    ASSERT_EQ(again.Load(path), CInstrumentTemplates::LoadResult::kRead);
    EXPECT_EQ(again.GetSize(), before);
    const std::vector<CString> names = again.Names();
    EXPECT_NE(std::find(names.begin(), names.end(), CString(u"My theorbo")), names.end());
    EXPECT_NE(names[0], removedName);
    // After the definitions of its family and those before it.
    const int at = int(std::find(names.begin(), names.end(), CString(u"My theorbo")) - names.begin());
    // For families 1, 3, 3, 5 the new entry of family 3 belongs at index 3: the one before it is 3
    // and all after it are greater. At index 0 there is no entry before it to look at.
    if (at > 0) EXPECT_LE(again.GetAt(at - 1)->m_family, 3);
    for (int i = at + 1; i < again.GetSize(); ++i) EXPECT_GT(again.GetAt(i)->m_family, 3);
}

TEST_F(InstrumentDatabaseDialog, ChangesAreNotWrittenWhenTheUserSaysNo)
{
    CInstrumentTemplates db;
    db.Load(path);
    prompts.answers = {kAnswerNo};
    // Without a part there is nothing to add, so the Add button must be disabled, while Remove
    // still works.
    CInstrumentTemplatesDlg dialog(db, path, nullptr);
    WhenShown<CInstrumentTemplatesDlg>([&](CInstrumentTemplatesDlg& d) {
        EXPECT_FALSE(Control<QPushButton>(d, "Add to database")->isEnabled());
        Click(d, "Remove");
        Click(d, "OK");
    });
    dialog.exec();
    EXPECT_EQ(prompts.messages.size(), 1u);
    EXPECT_FALSE(fs::exists(path));
}

TEST(FileFinderDialog, ListsTheDocumentsUnderTheChosenRoot)
{
    EnsureApp();
    TempDir dir;
    // One match at the top, one in a subfolder and one file with another extension, so both the
    // descent and the filter are tested.
    for (const char* f : {"a.plk", "x/b.plk", "x/c.txt"}) {
        fs::create_directories((dir.path / f).parent_path());
        std::ofstream(dir.path / f) << "x";
    }
    window::ScriptedPrompts prompts;
    prompts.files = {QString::fromStdString(dir.path.string())};
    CFileFinderDlg dialog;
    WhenShown<CFileFinderDlg>([&](CFileFinderDlg& d) {
        Click(d, "Browse for root folder");
        QListWidget* list = Control<QListWidget>(d, "Files found");
        ASSERT_EQ(list->count(), 2);
        list->setCurrentRow(1);
        // Making a row current does not select it in every selection mode, so it is selected
        // explicitly.
        list->currentItem()->setSelected(true);
        Click(d, "OK");
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(prompts.captions.front(), "Set root path");
    EXPECT_EQ(dialog.Selected(), QStringList{dir.Q("x/b.plk")});

    QStringList paths;
    // The dialog used up the first answer, so another is queued. The ChooseRootPath call below
    // takes it, and the second call finds none left, which counts as cancelling.
    prompts.files = {QString::fromStdString(dir.path.string())};
    EXPECT_TRUE(CFileFinderDlg::ChooseRootPath("*.plk", paths));
    EXPECT_EQ(paths, (QStringList{dir.Q("a.plk"), dir.Q("x/b.plk")}));
    EXPECT_FALSE(CFileFinderDlg::ChooseRootPath("*.plk", paths)); // cancelled
}

TEST(XmlTableDialogs, ADocumentsTableIsWrittenOnOkOnly)
{
    EnsureApp();
    TempDir dir;
    window::ScriptedPrompts prompts;
    const std::string source = SaveDocument(dir.File("book.plk"), "Lute book", {"Fantasia", "Pavan"});
    CPellarkDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(source));
    {
        XMLTableExport dialog(doc, dir.Q("book.plk"), dir.Q(""), QString());
        WhenShown<XMLTableExport>([&](XMLTableExport& d) {
            // The suggested name is the document's with its extension changed: book.plk gives
            // book.xml.
            EXPECT_EQ(Control<QLineEdit>(d, "Table file")->text(), dir.Q("book.xml"));
            Click(d, "Cancel");
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_FALSE(fs::exists(dir.File("book.xml")));
    }
    XMLTableExport dialog(doc, dir.Q("book.plk"), dir.Q(""), QString());
    WhenShown<XMLTableExport>([&](XMLTableExport& d) {
        Type(d, "Table file", dir.Q("out/contents.xml"));
        Type(d, "PDF rendition", "book.pdf");
        Control<QSpinBox>(d, "Detail level")->setValue(2);
        Click(d, "OK");
    });
    // This runs before the steps above, which wait for exec(). The export needs the folder to
    // exist; the next test covers the case where it does not.
    fs::create_directories(dir.path / "out");
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    ASSERT_TRUE(dialog.Written());
    EXPECT_TRUE(XmlLintAccepts(dir.File("out/contents.xml"))) << XmlLintMessage();
    EXPECT_TRUE(fs::exists(dir.File("out/corvindatabase.xsl")));
    const auto pdf = fixtures::RunCommand("xmllint --xpath 'string(//Document/@pdf)' " + dir.File("out/contents.xml"));
    // Compares just the 8 characters of the name, so a line end after it in the tool's output does
    // not matter.
    EXPECT_EQ(pdf.out.substr(0, 8), "book.pdf");
    EXPECT_TRUE(doc.m_settings.m_pdfFile.IsEmpty()); // the document itself is not changed
}

TEST(XmlTableDialogs, AFailedExportSaysWhyAndStaysOpen)
{
    EnsureApp();
    TempDir dir;
    window::ScriptedPrompts prompts;
    CPellarkDoc doc;
    XMLTableExport dialog(doc, dir.Q("book.plk"), dir.Q(""), QString());
    WhenShown<XMLTableExport>([&](XMLTableExport& d) {
        Type(d, "Table file", dir.Q("no/such/folder/t.xml"));
        Click(d, "OK");
        // The failed export must leave the dialog open for another try, so Cancel is needed to end
        // exec().
        EXPECT_TRUE(d.isVisible());
        Click(d, "Cancel");
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].find("no/such/folder"), std::string::npos);
}

TEST(XmlTableDialogs, TheWebExportWritesAPackageAndItsZip)
{
    EnsureApp();
    TempDir dir;
    window::ScriptedPrompts prompts;
    const std::string source = SaveDocument(dir.File("book.plk"), "Lute book", {"Fantasia"});
    CPellarkDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(source));
    XMLWEB_ExportDlg dialog(doc, dir.Q("book.plk"), dir.Q(""));
    // These appear in the dialog as detail level 3 and a ticked "Single document" box, as checked
    // below.
    dialog.SetPresets(3, 1);
    int rendered = 0;
    // Stands in for the real PDF output: it writes a tiny file where the export asks for it,
    // reports success and counts its calls, so the test can tell that one rendition was made.
    dialog.SetPdfRenderer([&](CPellarkDoc&, const std::string& path, std::string*) {
        ++rendered;
        std::ofstream(path) << "%PDF-1.4\n%%EOF\n";
        return true;
    });
    WhenShown<XMLWEB_ExportDlg>([&](XMLWEB_ExportDlg& d) {
        EXPECT_EQ(Control<QSpinBox>(d, "Detail level")->value(), 3);
        EXPECT_TRUE(Control<QCheckBox>(d, "Single document")->isChecked());
        Type(d, "Web folder", dir.Q("site"));
        QCheckBox* zip = Control<QCheckBox>(d, "Pack as a zip file");
        zip->setFocus();
        // Space toggles the box that has the focus, as it does for a user.
        QTest::keyClick(zip, Qt::Key_Space);
        Click(d, "OK");
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(rendered, 1);
    for (const char* f : {"site/index.html", "site/book.html", "site/book.plk", "site/book.pdf", "site/contents.xml"})
        EXPECT_TRUE(fs::exists(dir.File(f))) << f;
    // The zip is placed beside the web folder and named after it: site gives site.zip.
    EXPECT_EQ(dialog.Result().zipPath, dir.File("site.zip"));
    EXPECT_EQ(fixtures::RunCommand("unzip -tq " + dir.File("site.zip")).status, 0);
}

TEST(XmlTableDialogs, AGroupsTableFromTheChosenGroup)
{
    EnsureApp();
    TempDir dir;
    window::ScriptedPrompts prompts;
    const std::string root = dir.File("root");
    library::CCorvinDatabase db(root, root + "/XML");
    ASSERT_TRUE(db.CreateGroup("a", "First"));
    ASSERT_TRUE(db.CreateGroup("b", "Second"));
    const std::string doc = SaveDocument(root + "/Collections/b/x.plk", "X", {"One", "Two"});
    ASSERT_EQ(db.AddDocument({doc, "X", "", {}}), 1);
    // The last argument is the zero-based index of the group shown first, so 1 means b.cvdb.
    XMLTableGroup dialog(db, {"a.cvdb", "b.cvdb"}, 1);
    WhenShown<XMLTableGroup>([&](XMLTableGroup& d) {
        EXPECT_EQ(Control<QComboBox>(d, "Document group")->currentText(), "b.cvdb");
        Type(d, "Table file", QString::fromStdString(root + "/b.xml"));
        Click(d, "OK");
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(XmlLintAccepts(root + "/b.xml")) << XmlLintMessage();
    // The 2 are the sections One and Two of the document in group b. Group a has no documents, so
    // a table of the wrong group would not give this count.
    EXPECT_EQ(fixtures::RunCommand("xmllint --xpath 'count(//Section)' " + root + "/b.xml").out, "2\n");
}

TEST(GroupDialog, AnEmptyTitleIsRefused)
{
    EnsureApp();
    window::ScriptedPrompts prompts;
    CGroupDlg dialog("Old");
    WhenShown<CGroupDlg>([&](CGroupDlg& d) {
        Type(d, "Group title", "");
        Click(d, "OK");
        EXPECT_TRUE(d.isVisible());
        Type(d, "Group title", "New title");
        Click(d, "OK");
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.Title(), "New title");
    // Only the refused empty title gives a message; the second OK closes the dialog without one.
    EXPECT_EQ(prompts.messages.size(), 1u);
}

// Builds the dialogs without showing them. The names matter because the other tests find controls
// by them. A new dialog is covered only once it is added to this list.
TEST(LibraryDialogs, EveryControlHasAName)
{
    EnsureApp();
    TempDir dir;
    CPellarkDoc doc;
    CInstrumentTemplates db;
    db.Load(dir.File("none.plki"));
    library::CCorvinDatabase database(dir.File("r"), dir.File("r/XML"));
    // Declared after the document and databases that the dialogs are given, so the dialogs are
    // destroyed first.
    std::vector<std::unique_ptr<CDialogBg>> dialogs;
    dialogs.push_back(std::make_unique<CFileFinderDlg>());
    dialogs.push_back(std::make_unique<CInstrumentTemplatesDlg>(db, dir.File("x.plki"), nullptr));
    dialogs.push_back(std::make_unique<XMLTableExport>(doc, dir.Q("a.plk"), dir.Q(""), QString()));
    dialogs.push_back(std::make_unique<XMLWEB_ExportDlg>(doc, dir.Q("a.plk"), dir.Q("")));
    dialogs.push_back(std::make_unique<XMLTableGroup>(database, QStringList{"g.cvdb"}, 0));
    dialogs.push_back(std::make_unique<CGroupDlg>("T"));
    for (auto& d : dialogs) modal::ExpectEveryControlNamed(*d);
}

} // namespace
