// The docking panes as a user drives them: the sections and facsimiles of
// the active document, the document and instrument templates, the file
// explorer and the output, docked, floated and found again at the next start.
#include "AppFixture.h"
#include "WindowFixtures.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/Profile.h"
#include "framework/ui/QtStrings.h"
#include "library/ui/FileFinderDlg.h"
#include "library/ui/InstrumentTemplatesDlg.h"
#include "shell/ChildFrame.h"
#include "shell/CorvinTabApp.h"
#include "shell/MainFrame.h"
#include "shell/panes/ExplorerPanes.h"
#include "shell/panes/ListPanes.h"
#include "support/InstrumentDatabase.h"
#include "support/Patience.h"
#include "view/ui/PellarkView.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using window::OpenApp;

QStringList Lines(const QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
    return lines;
}

// Lets the queued refreshes after a command run.
void Settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void DoubleClickRow(QListWidget* list, int row)
{
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    Settle();
}

void PressEnterOn(QListWidget* list, int row)
{
    list->setFocus();
    list->setCurrentRow(row);
    QTest::keyClick(list, Qt::Key_Return);
    Settle();
}

// The button of a toolbar that runs command id, clicked.
void ClickButton(QToolBar* bar, int id)
{
    QAction* action = nullptr;
    for (QAction* a : bar->actions())
        if (a->data().toInt() == id || a == CCorvinTabApp::Instance()->Router().Action(id)) action = a;
    ASSERT_NE(action, nullptr) << id;
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
    ASSERT_NE(button, nullptr) << id;
    CCorvinTabApp::Instance()->Router().UpdateActions();
    ASSERT_TRUE(button->isEnabled()) << id;
    QTest::mouseClick(button, Qt::LeftButton);
    Settle();
}

QString AccessibleName(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// A template file of one section of `parts` parts, titled title.
void WriteTemplate(const QString& path, const char* title, int parts)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    CPellarkDoc doc;
    CSystemArray& s = window::AddCurrentSection(doc, 2, parts);
    s.m_stavesPerPage = 5;
    doc.m_settings.m_titleBlock.m_text = title;
    ASSERT_TRUE(doc.SaveTemplate(false, path.toStdString(), s));
}

} // namespace

TEST(SectionsPane, ListsTheSectionsAndAChosenOneBecomesCurrentAndShown)
{
    OpenApp a("suite.plk", {3, 2, 4});
    ASSERT_TRUE(a.ok);
    CMainFrame* frame = a.app.MainFrame();
    CSectionsPane* pane = frame->SectionsPane();
    ASSERT_NE(pane, nullptr);
    QListWidget* sections = pane->Sections()->List();
    Settle();
    ASSERT_EQ(sections->count(), 3);
    EXPECT_EQ(sections->currentRow(), 0);

    // A double click and Enter each make their section current.
    DoubleClickRow(sections, 2);
    EXPECT_EQ(a.doc->m_sections.m_current, 2);
    EXPECT_EQ(sections->currentRow(), 2);
    PressEnterOn(sections, 1);
    EXPECT_EQ(a.doc->m_sections.m_current, 1);
    // The view shows it: the status bar names the section.
    frame->ActiveView()->PlaceCaret();
    EXPECT_EQ(frame->PaneText(6).left(2), "2 ") << frame->PaneText(6).toStdString();

    // Copied and pasted from the pane's own buttons: one more line.
    ClickButton(pane->Sections()->ToolBar(), cmd::kCopySection);
    ClickButton(pane->Sections()->ToolBar(), cmd::kPasteSection);
    EXPECT_EQ(a.doc->m_sections.GetSize(), 4);
    EXPECT_EQ(sections->count(), 4);
    EXPECT_EQ(sections->currentRow(), a.doc->m_sections.m_current);

    // The pane's delete button asks first: No keeps the section, Yes takes
    // the current one out of the document and the list.
    a.prompts.answers = {kAnswerNo};
    ClickButton(pane->Sections()->ToolBar(), cmd::kDeleteSection);
    EXPECT_EQ(a.doc->m_sections.GetSize(), 4);
    ASSERT_FALSE(a.prompts.messages.empty());
    EXPECT_EQ(a.prompts.messages.back(), "OK to delete this entire section?");
    a.prompts.answers = {kAnswerYes};
    ClickButton(pane->Sections()->ToolBar(), cmd::kDeleteSection);
    ASSERT_EQ(a.doc->m_sections.GetSize(), 3);
    EXPECT_EQ(sections->count(), 3);
    EXPECT_EQ(sections->currentRow(), a.doc->m_sections.m_current);

    // A section moved and one removed elsewhere show at the next command.
    a.doc->m_sections.GetAt(2)->m_titleBlock.m_text = "Gigue";
    a.doc->m_sections.MoveSection(2, 0);
    a.doc->m_sections.m_current = 0;
    ASSERT_TRUE(a.app.Router().Execute(cmd::kViewAllPanes));
    Settle();
    ASSERT_EQ(sections->count(), 3);
    EXPECT_TRUE(sections->item(0)->text().contains("Gigue"));
    EXPECT_EQ(sections->currentRow(), 0);
    ASSERT_TRUE(a.doc->m_sections.DeleteSection(1));
    ASSERT_TRUE(a.app.Router().Execute(cmd::kViewAllPanes));
    Settle();
    EXPECT_EQ(sections->count(), 2);

    // The last document closed: nothing listed.
    a.app.CloseDocument(a.doc);
    Settle();
    EXPECT_EQ(sections->count(), 0);
}

TEST(SectionsPane, FacsimilesOfTheSectionOpenAndAreRemovedWhenConfirmed)
{
    QTemporaryDir dir;
    CPellarkDoc doc;
    window::AddCurrentSection(doc, 2, 1).m_facsimiles.AddLink(ToCString(dir.path() + "/scan one.png"));
    doc.GetCurrentSection()->m_facsimiles.AddLink(ToCString(dir.path() + "/scan two.png"));
    const std::string path = (dir.path() + "/facs.plk").toStdString();
    ASSERT_TRUE(doc.OnSaveDocument(path));
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    ASSERT_TRUE(app.InitInstance(window::StartArgs({QString::fromStdString(path)})));
    CSectionsPane* pane = app.MainFrame()->SectionsPane();
    QListWidget* list = pane->Facsimiles()->List();
    Settle();
    EXPECT_EQ(Lines(list), QStringList({"scan one.png", "scan two.png"}));

    // Opening a picture that is not there says so and changes nothing.
    DoubleClickRow(list, 0);
    ASSERT_FALSE(prompts.messages.empty());
    EXPECT_EQ(prompts.messages.back().rfind("Cannot", 0), 0u) << prompts.messages.back();

    // Declined, then agreed.
    CPellarkDoc* opened = app.Documents().at(0);
    list->setCurrentRow(1);
    prompts.answers = {kAnswerNo};
    ClickButton(pane->Facsimiles()->ToolBar(), cmd::kRemoveListedFacsimile);
    EXPECT_EQ(opened->GetCurrentSection()->m_facsimiles.GetCount(), 2);
    EXPECT_EQ(prompts.messages.back(), "OK to remove this facsimile: scan two.png");
    list->setCurrentRow(1);
    prompts.answers = {kAnswerYes};
    ClickButton(pane->Facsimiles()->ToolBar(), cmd::kRemoveListedFacsimile);
    EXPECT_EQ(opened->GetCurrentSection()->m_facsimiles.GetCount(), 1);
    EXPECT_EQ(Lines(list), QStringList({"scan one.png"}));
    EXPECT_TRUE(opened->IsModified());
}

TEST(TemplatesPane, ATemplateMakesANewDocumentIsAppliedAndIsDeletedWhenConfirmed)
{
    OpenApp a("suite.plk", {2, 2});
    ASSERT_TRUE(a.ok);
    CTemplatesPane* pane = a.app.MainFrame()->TemplatesPane();
    ASSERT_NE(pane, nullptr);
    WriteTemplate(a.app.m_templatesFolder + "/Lute duets.pkt", "Duets", 2);
    WriteTemplate(a.app.m_templatesFolder + "/Solo.pkt", "Solo", 1);
    pane->RefillTemplates();
    QListWidget* list = pane->Templates()->List();
    ASSERT_EQ(Lines(list), QStringList({"Lute duets.pkt", "Solo.pkt"}));

    // Enter on a template: a new document of its instruments.
    const size_t before = a.app.Documents().size();
    PressEnterOn(list, 0);
    ASSERT_EQ(a.app.Documents().size(), before + 1);
    CPellarkDoc* made = a.app.Documents().back();
    ASSERT_FALSE(made->m_sections.IsEmpty());
    EXPECT_EQ(made->m_sections.GetAt(made->m_sections.GetSize() - 1)->m_definitions.GetSize(), 2);

    // Applied to the open document after agreeing: every section takes the
    // template's layout; Cancel leaves it alone.
    a.app.CloseDocument(made);
    Settle();
    ASSERT_EQ(a.app.MainFrame()->ActiveView()->GetDocument(), a.doc);
    list->setCurrentRow(1);
    a.prompts.answers = {kAnswerCancel};
    ClickButton(pane->Templates()->ToolBar(), cmd::kApplyTemplateFromList);
    EXPECT_NE(a.doc->m_sections.GetAt(1)->m_stavesPerPage, 5);
    a.prompts.answers = {kAnswerOk};
    ClickButton(pane->Templates()->ToolBar(), cmd::kApplyTemplateFromList);
    EXPECT_EQ(a.doc->m_sections.GetAt(0)->m_stavesPerPage, 5);
    EXPECT_EQ(a.doc->m_sections.GetAt(1)->m_stavesPerPage, 5);
    EXPECT_TRUE(a.doc->IsModified());

    // Deleting: declined keeps the file; agreed deletes it and the line.
    list->setCurrentRow(1);
    a.prompts.answers = {kAnswerNo};
    ClickButton(pane->Templates()->ToolBar(), cmd::kDeleteTemplateFile);
    EXPECT_TRUE(QFile::exists(a.app.m_templatesFolder + "/Solo.pkt"));
    EXPECT_EQ(a.prompts.messages.back(),
              "This operation will completely delete the template file Solo.pkt from your system.\nOK to proceed?");
    a.prompts.answers = {kAnswerYes};
    ClickButton(pane->Templates()->ToolBar(), cmd::kDeleteTemplateFile);
    EXPECT_FALSE(QFile::exists(a.app.m_templatesFolder + "/Solo.pkt"));
    EXPECT_EQ(a.prompts.messages.back(), "This template has been succesfully deleted.");
    EXPECT_EQ(Lines(list), QStringList({"Lute duets.pkt"}));

    // A file that cannot be deleted still leaves the list.
    QFile::remove(a.app.m_templatesFolder + "/Lute duets.pkt");
    list->setCurrentRow(0);
    a.prompts.answers = {kAnswerYes};
    ClickButton(pane->Templates()->ToolBar(), cmd::kDeleteTemplateFile);
    EXPECT_EQ(a.prompts.messages.back(), "Operation failed: unable to delete template");
    EXPECT_EQ(list->count(), 0);
}

TEST(TemplatesPane, AnInstrumentGoesIntoTheCurrentSectionUndoablyAndWithoutADocumentNothingRuns)
{
    OpenApp a("suite.plk", {2}, 1);
    ASSERT_TRUE(a.ok);
    CTemplatesPane* pane = a.app.MainFrame()->TemplatesPane();
    QListWidget* list = pane->Instruments()->List();
    ASSERT_GT(list->count(), 2);
    const QString name = list->item(2)->text();
    CSystemArray* section = a.doc->GetCurrentSection();
    const CString before = section->GetDefinition(0)->GetName();
    ASSERT_NE(ToQString(before), name);

    // A double click puts the template in place of the current instrument.
    DoubleClickRow(list, 2);
    EXPECT_EQ(ToQString(section->GetDefinition(0)->GetName()), name);
    EXPECT_TRUE(a.doc->IsModified());
    ASSERT_TRUE(a.app.Router().Execute(cmd::kEditUndo));
    section = a.doc->GetCurrentSection();
    EXPECT_EQ(section->GetDefinition(0)->GetName(), before);

    // "Import selected instrument" adds a part to every system.
    list->setCurrentRow(2);
    ClickButton(pane->Instruments()->ToolBar(), cmd::kImportInstrumentTemplate);
    section = a.doc->GetCurrentSection();
    ASSERT_EQ(section->m_definitions.GetSize(), 2);
    EXPECT_EQ(ToQString(section->GetDefinition(1)->GetName()), name);
    for (CStaveArray* system : *section) EXPECT_EQ(system->GetSize(), 2);

    // "to active instrument" asks first.
    list->setCurrentRow(0);
    a.prompts.answers = {kAnswerNo};
    ClickButton(pane->Instruments()->ToolBar(), cmd::kReplaceInstrumentTemplate);
    EXPECT_EQ(a.prompts.messages.back(), "Replace current instrument definition?");
    EXPECT_EQ(section->GetDefinition(0)->GetName(), before);

    // A declined deletion still refills the list.
    list->setCurrentRow(0);
    list->item(1)->setText("stale");
    a.prompts.answers = {kAnswerCancel};
    ClickButton(pane->Instruments()->ToolBar(), cmd::kDeleteInstrumentTemplate);
    EXPECT_EQ(a.prompts.messages.back(), "Do you really want to delete this instrument?");
    EXPECT_NE(list->item(1)->text(), "stale");

    // With no document the buttons are off and activation does nothing.
    a.app.CloseDocument(a.doc);
    Settle();
    a.app.Router().UpdateActions();
    for (int id : {cmd::kImportInstrumentTemplate, cmd::kEditInstrumentTemplate, cmd::kApplyTemplateFromList,
                   cmd::kCreateFromTemplate})
        EXPECT_FALSE(a.app.Router().Action(id)->isEnabled()) << id;
    const size_t messages = a.prompts.messages.size();
    DoubleClickRow(list, 0);
    EXPECT_EQ(a.prompts.messages.size(), messages);
}

// The other buttons of the two template lists: each runs its command and
// fills its list again from the folder or the database.
TEST(TemplatesPane, TheToolbarsSaveAndListTemplatesAndSaveListAndSwitchInstrumentDatabases)
{
    OpenApp a("suite.plk", {2}, 1);
    ASSERT_TRUE(a.ok);
    CTemplatesPane* pane = a.app.MainFrame()->TemplatesPane();
    ASSERT_NE(pane, nullptr);
    QListWidget* templates = pane->Templates()->List();
    QListWidget* instruments = pane->Instruments()->List();
    support::WriteInstrumentDatabase(a.app.m_instrumentDatabase.toStdString());
    pane->RefillTemplates();
    pane->RefillInstruments();
    const QStringList names = Lines(instruments);
    ASSERT_EQ(names.back(), support::kBaroqueLute);

    // "Save this document as a template" saves it and lists it.
    a.prompts.files = {a.app.m_templatesFolder + "/Mine"};
    ClickButton(pane->Templates()->ToolBar(), cmd::kSaveAsTemplateFromList);
    EXPECT_TRUE(QFile::exists(a.app.m_templatesFolder + "/Mine.pkt"));
    EXPECT_TRUE(Lines(templates).contains("Mine.pkt"));

    // "List template files" shows the folder; a file put there meanwhile is listed after it.
    WriteTemplate(a.app.m_templatesFolder + "/Later.pkt", "Later", 1);
    a.prompts.files = {};
    ClickButton(pane->Templates()->ToolBar(), cmd::kListTemplateFiles);
    EXPECT_EQ(Lines(templates), QStringList({"Later.pkt", "Mine.pkt"}));

    // "Save section instrument": Cancel keeps the database; OK adds the part's instrument.
    const QString part = ToQString(a.doc->GetCurrentSection()->GetDefinition(0)->GetName());
    a.prompts.answers = {kAnswerCancel};
    ClickButton(pane->Instruments()->ToolBar(), cmd::kSaveSectionInstrument);
    EXPECT_EQ(a.prompts.messages.back(), "Do you want to save the current document's instrument to the database?");
    EXPECT_EQ(Lines(instruments), names);
    a.prompts.answers = {kAnswerOk, kAnswerYes};
    bool shown = false;
    modal::WhenShown<CInstrumentTemplatesDlg>([&](CInstrumentTemplatesDlg& d) {
        shown = true;
        auto* list = modal::Control<QTreeWidget>(d, "Instruments");
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->currentItem(), nullptr);
        EXPECT_EQ(list->currentItem()->text(0), part);
        QTest::mouseClick(modal::Control<QPushButton>(d, "Cancel"), Qt::LeftButton);
    });
    ClickButton(pane->Instruments()->ToolBar(), cmd::kSaveSectionInstrument);
    EXPECT_TRUE(shown);
    EXPECT_EQ(a.prompts.messages.back(), "Save your changes to the instrument database?");
    EXPECT_EQ(instruments->count(), names.size() + 1);
    EXPECT_TRUE(Lines(instruments).contains(part));

    // "List available instruments" opens the database on the current part.
    shown = false;
    modal::WhenShown<CInstrumentTemplatesDlg>([&](CInstrumentTemplatesDlg& d) {
        shown = true;
        EXPECT_EQ(modal::Control<QTreeWidget>(d, "Instruments")->topLevelItemCount(), names.size() + 1);
        QTest::mouseClick(modal::Control<QPushButton>(d, "Cancel"), Qt::LeftButton);
    });
    ClickButton(pane->Instruments()->ToolBar(), cmd::kListInstrumentTemplates);
    EXPECT_TRUE(shown);

    // "Select a different instrument database": its entries are listed, and
    // the choice is kept for the next start.
    const QString other = a.dir.path() + "/other.plki";
    support::WriteInstrumentDatabase(other.toStdString(), [](CInstrumentDlg& d) { d.SetName(u"Other lute"); });
    a.prompts.files = {other};
    ClickButton(pane->Instruments()->ToolBar(), cmd::kSelectInstrumentDatabase);
    EXPECT_EQ(a.app.m_instrumentDatabase, other);
    EXPECT_EQ(Profile::GetString(Profile::kSection, "InstrumentDatabasePath", QString()), other);
    EXPECT_EQ(Lines(instruments).back(), "Other lute");
    EXPECT_FALSE(Lines(instruments).contains(part));
}

TEST(FileExplorer, ShowsTheChosenFolderOpensDocumentsAndSendsTheRestToTheDesktop)
{
    OpenApp a("suite.plk", {2});
    ASSERT_TRUE(a.ok);
    window::RecordingShell shell;
    CSplitPane* pane = a.app.MainFrame()->FileExplorer();
    ASSERT_NE(pane, nullptr);
    const QString folder = a.dir.path();
    QFile notes(folder + "/notes.txt");
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    ASSERT_TRUE(QFile::copy(QString::fromStdString(a.path), folder + "/other.plk"));
    pane->ShowFolder(folder);
    QListView* files = pane->Files();
    auto* model = static_cast<const QFileSystemModel*>(files->model());
    // The folder is read in the background.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return model->index(folder + "/other.plk").isValid() && model->index(folder + "/notes.txt").isValid(); },
        kPatienceMs));
    EXPECT_EQ(QDir::cleanPath(pane->ShownFolder()), QDir::cleanPath(folder));

    const auto activate = [&](const QString& path) {
        const QModelIndex index = model->index(path);
        files->setCurrentIndex(index);
        files->setFocus();
        QTest::keyClick(files, Qt::Key_Return);
        Settle();
    };
    const size_t before = a.app.Documents().size();
    activate(folder + "/other.plk");
    EXPECT_EQ(a.app.Documents().size(), before + 1);
    activate(folder + "/notes.txt");
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(shell.opened[0], folder + "/notes.txt");

    // "Go to database folder" picks the XML folder and shows it.
    const QString xml = folder + "/XML";
    QDir().mkpath(xml);
    a.prompts.files = {xml};
    ClickButton(pane->ToolBar(), cmd::kGoToDatabaseFolder);
    EXPECT_EQ(a.app.m_xmlFolder, xml);
    EXPECT_EQ(QDir::cleanPath(pane->ShownFolder()), QDir::cleanPath(xml));
}

// The explorer's toolbar in its order; its Open and Search buttons run the
// window's own commands.
TEST(FileExplorer, TheToolbarOpensADocumentAndSearchesForDocuments)
{
    OpenApp a("suite.plk", {2});
    ASSERT_TRUE(a.ok);
    CSplitPane* pane = a.app.MainFrame()->FileExplorer();
    ASSERT_NE(pane, nullptr);
    QStringList order;
    for (QAction* action : pane->ToolBar()->actions())
        if (!action->isSeparator()) order << action->text().remove('&');
    EXPECT_EQ(order.mid(0, 4), QStringList({"Open Corvin file on computer", "Save all", "Search Corvin files",
                                            "Go to database folder"}));

    const QString other = a.dir.path() + "/other.plk";
    ASSERT_TRUE(QFile::copy(QString::fromStdString(a.path), other));
    const size_t before = a.app.Documents().size();
    a.prompts.files = {other};
    ClickButton(pane->ToolBar(), cmd::kExplorerOpenFile);
    ASSERT_EQ(a.app.Documents().size(), before + 1);
    EXPECT_EQ(QFileInfo(QString::fromStdString(a.app.Documents().back()->GetPathName())).fileName(), "other.plk");

    bool shown = false;
    modal::WhenShown<CFileFinderDlg>([&](CFileFinderDlg& d) {
        shown = true;
        d.reject();
    });
    ClickButton(pane->ToolBar(), cmd::kExplorerSearch);
    EXPECT_TRUE(shown);
    EXPECT_EQ(a.app.Documents().size(), before + 1) << "a cancelled search opens nothing";
}

namespace {

// Right-clicks the file at path in the explorer's list and, while its menu
// is open, records the entries and their states and presses key there
// (a mnemonic, or Escape).
QStringList ChooseFromFileMenu(CSplitPane* pane, const QString& path, Qt::Key key)
{
    QListView* files = pane->Files();
    auto* model = static_cast<const QFileSystemModel*>(files->model());
    const QRect r = files->visualRect(model->index(path));
    QStringList entries;
    // The menu comes when the event loop of its own runs: wait for it.
    QTimer poll;
    int waited = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) {
            if ((waited += 10) > kPatienceMs) poll.stop();
            return;
        }
        poll.stop();
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) entries << QString(a->text()).remove('&') + (a->isEnabled() ? "" : " (off)");
        QTest::keyClick(menu, key);
    });
    poll.start(10);
    QContextMenuEvent click(QContextMenuEvent::Mouse, r.center(), files->viewport()->mapToGlobal(r.center()));
    QApplication::sendEvent(files->viewport(), &click);
    Settle();
    return entries;
}

} // namespace

TEST(FileExplorer, TheFileMenuOpensWithAProgramCompilesCopiesCutsRemovesAndShowsProperties)
{
    OpenApp a("suite.plk", {2});
    ASSERT_TRUE(a.ok);
    window::RecordingShell shell;
    CSplitPane* pane = a.app.MainFrame()->FileExplorer();
    const QString folder = a.dir.path();
    const auto write = [&](const QString& name, const QByteArray& bytes, bool program = false) {
        QFile f(folder + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        if (program) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return f.fileName();
    };
    const QString notes = write("notes 'one'.txt", "twelve bytes");
    const QString tab = write("piece.tab", "b\n");
    // A program that writes the argument it was given, and a typesetter
    // that leaves its PostScript.
    const QString seen = folder + "/seen.txt";
    const QString opener = write("opener.sh", "#!/bin/sh\nprintf '%s' \"$1\" > \"" + seen.toUtf8() + "\"\n", true);
    a.app.m_tabTypesetterPath = write("typesetter.sh", "#!/bin/sh\necho ps > out.ps\n", true);
    const QString plain = write("plain.txt", "not a program");
    pane->ShowFolder(folder);
    auto* model = static_cast<const QFileSystemModel*>(pane->Files()->model());
    // The folder is read in the background, its files not all at once.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return model->index(notes).isValid() && model->index(tab).isValid() && model->index(plain).isValid(); },
        kPatienceMs));

    EXPECT_EQ(ChooseFromFileMenu(pane, notes, Qt::Key_Escape),
              QStringList({"Open", "Open With...", "Compile (off)", "Cut", "Copy", "Remove", "Properties"}));

    // Open With: the chosen program gets the file as its one argument, the
    // quotes in its name read by no shell.
    a.prompts.files = {opener};
    ChooseFromFileMenu(pane, notes, Qt::Key_W);
    // The shell makes the file before printf fills it: wait for the words.
    const auto seenText = [&] {
        QFile got(seen);
        return got.open(QIODevice::ReadOnly) ? QString::fromUtf8(got.readAll()) : QString();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return seenText() == notes; }, kPatienceMs));
    EXPECT_EQ(seenText(), notes);
    a.prompts.files = {plain};
    ChooseFromFileMenu(pane, notes, Qt::Key_W);
    ASSERT_FALSE(a.prompts.messages.empty());
    EXPECT_NE(a.prompts.messages.back().find("is not a program that can run."), std::string::npos);

    // Compile typesets a tab file and shows what the typesetter wrote.
    EXPECT_TRUE(ChooseFromFileMenu(pane, tab, Qt::Key_Escape).contains("Compile"));
    ChooseFromFileMenu(pane, tab, Qt::Key_M);
    ASSERT_FALSE(shell.opened.empty());
    EXPECT_EQ(QFileInfo(shell.opened.back()).fileName(), "out.ps");

    // Copy and Cut put the file on the clipboard as file managers take it.
    ChooseFromFileMenu(pane, notes, Qt::Key_C);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(data->urls()[0].toLocalFile(), notes);
    EXPECT_TRUE(data->data("x-special/gnome-copied-files").startsWith("copy\n"));
    ChooseFromFileMenu(pane, notes, Qt::Key_T);
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->data("x-special/gnome-copied-files").startsWith("cut\n"));

    // Properties names the file, its folder and its size.
    ChooseFromFileMenu(pane, notes, Qt::Key_P);
    ASSERT_FALSE(a.prompts.messages.empty());
    const std::string shown = a.prompts.messages.back();
    EXPECT_NE(shown.find("Name: notes 'one'.txt"), std::string::npos) << shown;
    EXPECT_NE(shown.find("(12 bytes)"), std::string::npos) << shown;

    // Remove asks first: No keeps the file, Yes moves it to the trash.
    a.prompts.answers = {kAnswerNo};
    ChooseFromFileMenu(pane, plain, Qt::Key_E);
    EXPECT_TRUE(QFile::exists(plain));
    EXPECT_NE(a.prompts.messages.back().find("to the trash?"), std::string::npos);
    a.prompts.answers = {kAnswerYes};
    ChooseFromFileMenu(pane, plain, Qt::Key_E);
    EXPECT_FALSE(QFile::exists(plain));
}

TEST(OutputPane, ShowsItsThreeTabsAndTheViewMenuShowsAndHidesIt)
{
    OpenApp a("suite.plk", {2});
    ASSERT_TRUE(a.ok);
    COutputWnd* output = a.app.MainFrame()->OutputPane();
    ASSERT_NE(output, nullptr);
    EXPECT_TRUE(output->isHidden());
    ASSERT_EQ(output->Tabs()->count(), 3);
    EXPECT_EQ(output->Tabs()->tabText(0), "Build");
    EXPECT_EQ(output->Tabs()->tabText(1), "Debug");
    EXPECT_EQ(output->Tabs()->tabText(2), "Find");
    EXPECT_EQ(output->Find()->item(0)->text(), "Find output is being displayed here.");

    QAction* item = nullptr;
    for (QAction* top : a.app.MainFrame()->menuBar()->actions())
        if (QString(top->text()).remove('&') == "View") item = window::FindMenuItem(top->menu(), "Output");
    ASSERT_NE(item, nullptr);
    item->trigger();
    Settle();
    EXPECT_FALSE(output->isHidden());
    a.app.Router().UpdateActions();
    EXPECT_TRUE(a.app.Router().Action(cmd::kViewOutput)->isChecked());
    output->Build()->item(1)->setSelected(true);
    output->Build()->Copy();
    EXPECT_EQ(QApplication::clipboard()->text(), "The output is being displayed in rows of a list view");
    item->trigger();
    Settle();
    EXPECT_TRUE(output->isHidden());
}

TEST(Panes, DockFloatAndComeBackAsTheyWereLeftWithEveryControlNamed)
{
    QTemporaryDir dir;
    const QString path = QString::fromStdString(window::SaveDocument(dir, "suite.plk", {2, 2}));
    {
        window::ScriptedPrompts prompts;
        CCorvinTabApp app;
        ASSERT_TRUE(app.InitInstance(window::StartArgs({path})));
        CMainFrame* frame = app.MainFrame();
        // Every pane's controls carry names a screen reader reads.
        for (QDockWidget* pane : frame->findChildren<QDockWidget*>()) {
            EXPECT_FALSE(AccessibleName(pane).isEmpty()) << pane->objectName().toStdString();
            for (QWidget* w : pane->findChildren<QWidget*>()) {
                if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QAbstractItemView*>(w) &&
                    !qobject_cast<QToolBar*>(w))
                    continue;
                if (w->objectName().startsWith("qt_") || !w->isVisibleTo(pane)) continue;
                EXPECT_FALSE(AccessibleName(w).isEmpty())
                    << pane->objectName().toStdString() << " " << w->metaObject()->className();
            }
        }
        // The sections in front of the left group, the rows half and half.
        EXPECT_EQ(frame->dockWidgetArea(frame->SectionsPane()), Qt::LeftDockWidgetArea);
        const QList<QDockWidget*> group = frame->tabifiedDockWidgets(frame->SectionsPane());
        EXPECT_TRUE(group.contains(frame->TemplatesPane()) && group.contains(frame->FileExplorer()));
        frame->resize(1000, 800);
        frame->SectionsPane()->resize(300, 600);
        Settle();
        const QList<int> rows = frame->SectionsPane()->Splitter()->sizes();
        EXPECT_LE(std::abs(rows[0] - rows[1]), 2);

        // Floated, moved to the right and the output shown; then closed.
        frame->TemplatesPane()->setFloating(true);
        frame->removeDockWidget(frame->FileExplorer());
        frame->addDockWidget(Qt::RightDockWidgetArea, frame->FileExplorer());
        frame->FileExplorer()->show();
        ASSERT_TRUE(app.Router().Execute(cmd::kViewOutput));
        Settle();
        frame->close();
    }
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    ASSERT_TRUE(app.InitInstance(window::StartArgs({path})));
    CMainFrame* frame = app.MainFrame();
    Settle();
    EXPECT_TRUE(frame->TemplatesPane()->isFloating());
    EXPECT_EQ(frame->dockWidgetArea(frame->FileExplorer()), Qt::RightDockWidgetArea);
    EXPECT_FALSE(frame->OutputPane()->isHidden());
}
