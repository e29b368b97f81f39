// The main window's size on the screen, the split editing views of one
// document, the commands of the dialogs in their menus and the context menus.
#include "WindowFixtures.h"
#include "framework/core/Shell.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/Profile.h"
#include "shell/ChildFrame.h"
#include "shell/CorvinTabApp.h"
#include "shell/MainFrame.h"
#include "shell/SessionOptionsDialog.h"
#include "shell/dialogs/WindowListDlg.h"
#include "view/ui/PellarkView.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Puts the program name and the switch against the splash screen before the given arguments, which
// here are paths of documents to open at the start.
QStringList Args(std::initializer_list<QString> rest = {})
{
    QStringList a{"corvintab", "--no-splash"};
    for (const QString& s : rest) a << s;
    return a;
}

// The menu item of id in the top menu titled menu (without "&"), or null.
QAction* MenuItem(CCorvinTabApp& app, const QString& menu, int id)
{
    // The search compares pointers with the router's own action, so a menu entry that merely has
    // the same text is not accepted. Items inside submenus are not looked at.
    QAction* command = app.Router().Action(id);
    for (QAction* top : app.MainFrame()->menuBar()->actions()) {
        // remove changes the string it is called on, hence the copy. A title such as "&File" is
        // compared as "File", and a top entry without a menu is passed over.
        if (QString(top->text()).remove('&') != menu || !top->menu()) continue;
        for (QAction* item : top->menu()->actions())
            if (item == command) return item;
    }
    return nullptr;
}

// Takes the place of the desktop's shell for as long as it lives and records targets instead of
// opening them. Declare it before the application, so that it is removed after the application has
// gone.
struct Opened : IShell {
    Opened() { SetShell(this); }
    ~Opened() override { SetShell(nullptr); }
    bool Open(const CString& target) override
    {
        targets.push_back(target.ToUtf8());
        // Reports success, so that the caller goes on as if the target had been opened.
        return true;
    }
    std::vector<std::string> targets;
};

TEST(MainWindow, OpensOverTheScreensRoomAndKeepsItsMinimum)
{
    // The window's size is remembered in the profile, so whatever an earlier test left there has
    // to go before the start.
    Profile::Settings().clear();
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    ASSERT_TRUE(app.InitInstance(Args()));
    CMainFrame& frame = *app.MainFrame();
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(frame.size(), room.size());
    // boundedTo takes the smaller width and the smaller height, so on a screen smaller than the
    // constant the minimum shrinks to the room there is.
    EXPECT_EQ(frame.minimumSize(), CMainFrame::kMinimumSize.boundedTo(room.size()));
    // Puts the window in its normal state first, so that the resize below acts on an ordinary
    // window. The 100 by 100 asked for must then be held at the minimum.
    frame.showNormal();
    frame.resize(100, 100);
    EXPECT_GE(frame.width(), frame.minimumWidth());
    EXPECT_GE(frame.height(), frame.minimumHeight());
}

// Runs the application three times over one profile, which is cleared just once at the start. The
// first two runs have their own blocks, so that each has ended before the next one reads what it
// left.
TEST(MainWindow, OpensAtTheSizeAndPlaceItWasLeftAt)
{
    Profile::Settings().clear();
    window::ScriptedPrompts prompts;
    const QRect left(40, 30, 800, 600);
    {
        CCorvinTabApp app;
        ASSERT_TRUE(app.InitInstance(Args()));
        CMainFrame& frame = *app.MainFrame();
        frame.showNormal();
        frame.setGeometry(left);
        // Lets the new state and geometry reach the window before it closes; otherwise an older
        // size could be the one remembered.
        QApplication::processEvents();
        ASSERT_TRUE(frame.close());
    }
    {
        CCorvinTabApp app;
        ASSERT_TRUE(app.InitInstance(Args()));
        CMainFrame& frame = *app.MainFrame();
        EXPECT_FALSE(frame.isMaximized());
        // geometry leaves out the window's frame, as setGeometry does, so the two rectangles can
        // be compared directly.
        EXPECT_EQ(frame.geometry(), left);
        // Left maximised, it opens maximised.
        frame.showMaximized();
        QApplication::processEvents();
        ASSERT_TRUE(frame.close());
    }
    CCorvinTabApp app;
    ASSERT_TRUE(app.InitInstance(Args()));
    EXPECT_TRUE(app.MainFrame()->isMaximized());
}

// Drives the dialog twice through its menu item: first one window is saved and activated, then
// both are closed. The effects are checked on the documents, on the disk and in the main frame.
TEST(WindowList, TheChosenWindowsAreActivatedSavedMinimisedAndClosed)
{
    Profile::Settings().clear();
    QTemporaryDir dir;
    const QString first = QString::fromStdString(window::SaveDocument(dir, "first.plk", {2}));
    const QString second = QString::fromStdString(window::SaveDocument(dir, "second.plk", {2}));
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    ASSERT_TRUE(app.InitInstance(Args({first})));
    CPellarkDoc* firstDoc = app.Documents().at(0);
    ASSERT_NE(app.OpenDocumentFile(second), nullptr);
    CMainFrame& frame = *app.MainFrame();
    ASSERT_EQ(frame.ChildFrames().size(), 2u);
    // The second document was opened last and is in front. Were the first one already active, the
    // later check of Activate would prove nothing.
    ASSERT_NE(frame.ActiveChild()->Document(), firstDoc);
    firstDoc->GetCurrentSection()->m_titleBlock.m_text = "Changed";
    // Writing straight into the section does not mark the document as changed, so the flag is set
    // by hand to give Save something to clear.
    firstDoc->SetModifiedFlag();
    QAction* item = MenuItem(app, "Window", cmd::kWindowList);
    ASSERT_NE(item, nullptr);

    const auto click = [](QWidget& d, const QString& name) {
        auto* b = modal::Control<QPushButton>(d, name);
        if (b) QTest::mouseClick(b, Qt::LeftButton);
    };
    // The text must match exactly one row. The ASSERT leaves this lambda and not the test, so a
    // failed match is reported and the script goes on without the click.
    const auto clickRow = [](QListWidget* list, const QString& part, Qt::KeyboardModifiers keys = {}) {
        const QList<QListWidgetItem*> rows = list->findItems(part, Qt::MatchContains);
        ASSERT_EQ(rows.size(), 1) << part.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, keys, list->visualItemRect(rows[0]).center());
    };
    // The front window is listed first and chosen; Save and Activate act on
    // the window clicked.
    QStringList listed;
    // The script runs inside trigger below and fills listed by reference; the rows are copied
    // because they are examined after the dialog has ended.
    modal::WhenShown<CWindowListDlg>([&](CWindowListDlg& d) {
        for (int i = 0; i < d.List()->count(); ++i) listed << d.List()->item(i)->text();
        EXPECT_TRUE(UnnamedControls(&d).empty());
        clickRow(d.List(), "first");
        click(d, "Save");
        click(d, "Activate");
    });
    item->trigger();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_TRUE(listed[0].contains("second")) << listed.join(',').toStdString();
    EXPECT_EQ(frame.ActiveChild()->Document(), firstDoc);
    EXPECT_FALSE(firstDoc->IsModified());
    // Reads the file into a separate document, which shows that Save wrote the new title to the
    // disk and did not just clear the flag.
    CPellarkDoc reread;
    ASSERT_TRUE(reread.OnOpenDocument(first.toStdString()));
    EXPECT_EQ(reread.m_sections.GetAt(0)->m_titleBlock.m_text, CString("Changed"));

    // Minimise, then close both chosen windows; OK ends the dialog.
    modal::WhenShown<CWindowListDlg>([&](CWindowListDlg& d) {
        clickRow(d.List(), "second");
        click(d, "Minimize");
        // With Ctrl the click adds to the selection made before, so Minimize acts on one window
        // and Close on both.
        clickRow(d.List(), "first", Qt::ControlModifier);
        click(d, "Close Window(s)");
        // The list is read again while the dialog is still open, to show that the rows of closed
        // windows go at once and not at the next opening.
        listed.clear();
        for (int i = 0; i < d.List()->count(); ++i) listed << d.List()->item(i)->text();
        click(d, "OK");
    });
    item->trigger();
    // Carries out deletions still waiting in the event queue, so that the frame's children are
    // counted after them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(listed.isEmpty()) << listed.join(',').toStdString();
    EXPECT_TRUE(frame.ChildFrames().empty());
}

// Goes from one pane to four, then two, then back to one. Focus decides which pane has the caret
// and receives commands, while scrolling belongs to the pane.
TEST(SplitViews, TwoPanesShowOneDocumentEachWithItsOwnCaretAndScrolling)
{
    Profile::Settings().clear();
    QTemporaryDir dir;
    const QString path = QString::fromStdString(window::SaveDocument(dir, "split.plk", {24}));
    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    ASSERT_TRUE(app.InitInstance(Args({path})));
    CChildFrame* child = app.MainFrame()->ChildFrames().at(0);
    CViewSplitter& panes = *child->Panes();
    // The product of rows and columns is the number of panes, so 1 means that the view is not
    // split.
    EXPECT_EQ(panes.Rows() * panes.Columns(), 1);
    QAction* split = MenuItem(app, "Window", cmd::kWindowSplit);
    ASSERT_NE(split, nullptr);
    // The command on an unsplit view makes two rows and two columns; the same command on a split
    // view, at the end of the test, brings back one pane.
    split->trigger();
    ASSERT_EQ(panes.Rows(), 2);
    ASSERT_EQ(panes.Columns(), 2);
    // Two panes, one above the other.
    panes.SetPanes(2, 1);
    ASSERT_EQ(panes.Rows(), 2);
    ASSERT_EQ(panes.Columns(), 1);
    // The arguments are the row and then the column. The pointers are taken after the change to
    // two panes, so they belong to the final arrangement.
    CPellarkView* upper = panes.Pane(0, 0);
    CPellarkView* lower = panes.Pane(1, 0);
    ASSERT_NE(upper, lower);
    EXPECT_EQ(upper->GetDocument(), lower->GetDocument());
    // The panes get their sizes, and with them their scroll ranges, when the layout is applied.
    // The scrolling check below needs a range greater than zero.
    child->resize(900, 900);
    QApplication::processEvents();

    // The caret is where the user works: in the pane with the focus.
    app.MainFrame()->activateWindow();
    lower->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(lower->IsCaretShown());
    EXPECT_FALSE(upper->IsCaretShown());
    EXPECT_EQ(child->ActiveViewTarget(), lower);
    upper->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(upper->IsCaretShown());
    EXPECT_FALSE(lower->IsCaretShown());
    // Each pane scrolls by itself.
    lower->verticalScrollBar()->setValue(lower->verticalScrollBar()->maximum());
    EXPECT_NE(lower->verticalScrollBar()->value(), upper->verticalScrollBar()->value());
    // Split again: one pane.
    split->trigger();
    EXPECT_EQ(panes.Rows() * panes.Columns(), 1);
    // The pane is asked for again instead of using the earlier pointers, since joining the panes
    // may have removed one of them.
    EXPECT_EQ(child->View(), panes.Pane(0, 0));
}

TEST(DialogCommands, AreInTheirMenusAndRunTheirDialogsAndPages)
{
    Profile::Settings().clear();
    window::ScriptedPrompts prompts;
    Opened opened;
    CCorvinTabApp app;
    ASSERT_TRUE(app.InitInstance(Args()));
    struct Item {
        const char* menu;
        int id;
        const char* name;
    };
    // The first entry names its type so that the compiler can deduce the type of the list; the
    // others are converted to it.
    for (const Item& item : {Item{"File", cmd::kSessionOptions, "Preferences"},
                             {"File", cmd::kNewSection, "New section"},
                             {"Help", cmd::kHelpTopics, "Help Topics"},
                             {"Help", cmd::kWebSite, "Go to the Corvin WEB site"},
                             {"Window", cmd::kWindowSplit, "Split"}}) {
        QAction* a = MenuItem(app, item.menu, item.id);
        ASSERT_NE(a, nullptr) << item.name;
        // Compares the text without the mnemonic mark and the dots, so "&Preferences..." would
        // count as "Preferences".
        EXPECT_EQ(QString(a->text()).remove('&').remove("..."), item.name);
        EXPECT_FALSE(a->statusTip().isEmpty()) << item.name;
    }
    // Help and the web site go to the desktop's browser, over https.
    MenuItem(app, "Help", cmd::kHelpTopics)->trigger();
    MenuItem(app, "Help", cmd::kWebSite)->trigger();
    ASSERT_EQ(opened.targets.size(), 2u);
    // rfind with position 0 can match only at the very start, so the result is 0 exactly when the
    // target begins with https.
    for (const std::string& t : opened.targets) EXPECT_EQ(t.rfind("https://", 0), 0u) << t;
    // The profile may name other addresses.
    Profile::WriteString(Profile::kSection, "HelpAddress", "https://example.org/corvin/help.html");
    Profile::WriteString(Profile::kSection, "WebSiteAddress", "https://example.org/corvin/");
    MenuItem(app, "Help", cmd::kHelpTopics)->trigger();
    MenuItem(app, "Help", cmd::kWebSite)->trigger();
    ASSERT_EQ(opened.targets.size(), 4u);
    // The record keeps growing, so the second pair of targets is at positions 2 and 3, in the
    // order of the two triggers.
    EXPECT_EQ(opened.targets[2], "https://example.org/corvin/help.html");
    EXPECT_EQ(opened.targets[3], "https://example.org/corvin/");
    // Preferences from the menu.
    bool shown = false;
    modal::WhenShown<CSessionOptionsDialog>([&](CSessionOptionsDialog& d) {
        shown = true;
        d.reject();
    });
    MenuItem(app, "File", cmd::kSessionOptions)->trigger();
    EXPECT_TRUE(shown);
    // "New section" runs the wizard's new-section page on the open document.
    window::FinishNextWizard();
    app.Router().Execute(cmd::kFileNew);
    ASSERT_EQ(app.Documents().size(), 1u);
    CPellarkDoc& doc = *app.Documents()[0];
    // A disabled action ignores trigger, so the actions are brought up to date now that a document
    // is open.
    app.Router().UpdateActions();
    modal::WhenShown<CDocumentWizard>([](CDocumentWizard& w) {
        EXPECT_EQ(w.windowTitle(), "Add new section wizard");
        w.Next();
        w.Finish();
    });
    MenuItem(app, "File", cmd::kNewSection)->trigger();
    EXPECT_EQ(doc.m_sections.GetSize(), 2);
    // Sections are counted from 0, so 1 means that the added section has become the current one.
    EXPECT_EQ(doc.m_sections.m_current, 1);
    EXPECT_TRUE(doc.IsModified());
    // The edit context menu holds copy and paste.
    QMenu* edit = app.ContextMenu("Edit");
    ASSERT_NE(edit, nullptr);
    QStringList texts;
    for (QAction* a : edit->actions()) texts << QString(a->text()).remove('&');
    // The comparison is exact in order and number; a separator would appear as an empty text and
    // make it fail.
    EXPECT_EQ(texts, (QStringList{"Copy", "Paste"}));
}

} // namespace
