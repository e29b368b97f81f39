// The command layer in the running window: the table against the handlers
// the window registers, edit commands and undo, states that follow the caret,
// and keys from the table.
#include "AppFixture.h"
#include "WindowFixtures.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/CommandRouter.h"
#include "framework/ui/Profile.h"
#include "shell/ChildFrame.h"
#include "shell/CorvinTabApp.h"
#include "shell/DocumentController.h"
#include "shell/MainFrame.h"
#include "shell/TitlePageFrame.h"
#include "view/ui/PLView.h"
#include "view/ui/PellarkView.h"
#include "view/ui/TitlePageView.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

namespace {

using window::OpenApp;

std::vector<BYTE> Bytes(CSystemArray& s)
{
    std::unique_ptr<CSystemArray> read = LoadSectionFromMemory(SaveObjectToMemory(s));
    return read ? SaveObjectToMemory(*read) : std::vector<BYTE>();
}

const char* ScopeName(CommandScope s)
{
    switch (s) {
    case CommandScope::kApplication: return "application";
    case CommandScope::kFrame: return "frame";
    case CommandScope::kDocument: return "document";
    case CommandScope::kView: return "view";
    case CommandScope::kPane: return "pane";
    }
    return "?";
}

} // namespace

TEST(CommandLayer, TableAndRegisteredHandlersMatchOneToOne)
{
    OpenApp a;
    ASSERT_TRUE(a.ok);
    CChildFrame* child = a.app.MainFrame()->ActiveChild();
    ASSERT_NE(child, nullptr);
    std::vector<CCmdTarget*> controllers = a.app.MainFrame()->RoutingChain();
    controllers.push_back(child->FacsimileView());
    // The title page's window and view.
    ASSERT_TRUE(a.app.Router().Execute(cmd::kEditTitlePage));
    const auto titles = a.app.MainFrame()->TitlePageFrames(a.doc);
    ASSERT_EQ(titles.size(), 1u);
    controllers.push_back(titles.front());
    controllers.push_back(titles.front()->View());
    const CommandTable& table = CommandTable::Builtin();

    std::set<std::pair<int, CommandScope>> handled;
    for (CCmdTarget* c : controllers) {
        ASSERT_NE(c, nullptr);
        for (int id : c->HandledIds()) {
            EXPECT_NE(table.Find(id), nullptr) << "handler without a row: " << id;
            handled.insert({id, c->Scope()});
        }
    }
    // Shown in the facsimile view's menu, run by a dialog still to come; and
    // four items of the editing view's context menus that no behaviour is
    // given for ("Clear ", "Transform pattern", "Format system", "Change flag
    // direction"), which show disabled.
    const std::set<int> laterDialogs = {cmd::kEditImageCaption, 57632, 33251, 33424, 33170};
    for (const CommandInfo& row : table.Entries()) {
        if (row.id == 0 || !row.Shown() || laterDialogs.count(row.id)) continue;
        EXPECT_TRUE(handled.count({row.id, row.scope}))
            << "row " << row.id << " (" << row.name << ") has no handler of scope " << ScopeName(row.scope);
    }
}

namespace {

// A view-scope controller whose edit does whatever it likes to the section.
struct Editor : CCmdTarget {
    explicit Editor(CPellarkDoc& d) : CCmdTarget(CommandScope::kView), doc(d)
    {
        Register(1, &Editor::Mangle);
        Register(3, &Editor::FailHalfWay);
        Register(4, &Editor::Look);
    }
    void Mangle()
    {
        CSystemArray* s = doc.GetCurrentSection();
        s->m_stavesPerPage = 2;
        CInstrument* part = s->GetAt(1)->GetAt(0);
        part->m_voice1.DeleteChords(0, 2, true);
        s->GetAt(0)->GetAt(0)->m_voice1.GetAt(2)->text = CString("changed");
    }
    void FailHalfWay()
    {
        Mangle();
        throw std::runtime_error("half done");
    }
    void Look() {}
    CPellarkDoc& doc;
};

} // namespace

TEST(CommandLayer, AnEditCommandIsUndoneByOneUndoWhateverItsHandlerDoes)
{
    window::ScriptedPrompts prompts;
    CPellarkDoc doc(8);
    window::AddCurrentSection(doc, 3, 2);
    CDocumentController controller(nullptr, doc);
    const CommandTable table = CommandTable::Parse("1\t\tMangle\t\tm\tkMangle\t\taction\tview\tedit\n"
                                                   "2\t\tCancel\t\tc\tkCancel\t\taction\tview\tedit\n"
                                                   "3\t\tFail\t\tf\tkFail\t\taction\tview\tedit\n"
                                                   "4\t\tLook\t\tl\tkLook\t\taction\tview\n");
    Editor editor(doc);
    CommandRouter router(table);
    router.SetChain([&] { return std::vector<CCmdTarget*>{&editor, &controller}; });

    // The handler takes no snapshot; the router does, and marks the document.
    const std::vector<BYTE> before = Bytes(*doc.GetCurrentSection());
    ASSERT_TRUE(router.Execute(1));
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_NE(Bytes(*doc.GetCurrentSection()), before);
    ASSERT_TRUE(doc.CanUndo());
    doc.OnEditUndo();
    EXPECT_EQ(Bytes(*doc.GetCurrentSection()), before);
    EXPECT_FALSE(doc.CanUndo());

    // A failing edit can be undone as far as it went.
    doc.SetModifiedFlag(false);
    EXPECT_TRUE(router.Execute(3));
    EXPECT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(doc.IsModified());
    doc.OnEditUndo();
    EXPECT_EQ(Bytes(*doc.GetCurrentSection()), before);

    // A command that is no edit leaves neither a step nor the flag.
    doc.m_undo.RemoveAll();
    doc.SetModifiedFlag(false);
    router.Execute(4);
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(doc.IsModified());
}

namespace {

// An edit whose handler finds nothing to do says so.
struct Canceller : CCmdTarget {
    Canceller() : CCmdTarget(CommandScope::kView) { Register(2, &Canceller::OnCancel); }
    bool OnCancel() { return false; }
};

} // namespace

TEST(CommandLayer, AnEditThatDidNothingLeavesNoUndoStep)
{
    CPellarkDoc doc(8);
    window::AddCurrentSection(doc, 2, 1);
    doc.PushUndo();
    doc.OnEditUndo(); // one redo step waiting
    doc.SetModifiedFlag(false);
    CDocumentController controller(nullptr, doc);
    Canceller canceller;
    const CommandTable table = CommandTable::Parse("2\t\tCancel\t\tc\tkCancel\t\taction\tview\tedit\n");
    CommandRouter router(table);
    router.SetChain([&] { return std::vector<CCmdTarget*>{&canceller, &controller}; });
    ASSERT_TRUE(router.Execute(2));
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_TRUE(doc.CanRedo());
    EXPECT_FALSE(doc.IsModified());
}

namespace {

// A controller whose commands change every section and the settings (1),
// and type into the current section through the document and change it
// beside (2).
struct WholeEditor : CCmdTarget {
    explicit WholeEditor(CPellarkDoc& d) : CCmdTarget(CommandScope::kView), doc(d)
    {
        Register(1, &WholeEditor::ChangeAll);
        Register(2, &WholeEditor::TypeAndChange);
    }
    void ChangeAll()
    {
        for (CSystemArray* s : doc.m_sections) s->GetAt(0)->GetAt(0)->m_voice1.GetAt(0)->text = CString("changed");
        doc.m_sections.GetAt(0)->m_stavesPerPage = 3;
        doc.m_settings.m_pageSettings.m_scale = 55;
    }
    void TypeAndChange()
    {
        doc.InsertChordAtCursor(nullptr);
        doc.GetCurrentSection()->m_stavesPerPage = 4;
    }
    CPellarkDoc& doc;
};

} // namespace

// A row of the whole document: its one undo step keeps every section and
// the settings. A handler that calls the document's own edits inside an edit
// row still leaves one step.
TEST(CommandLayer, ADocumentEditIsOneUndoStepOfEverySectionAndTheSettings)
{
    window::ScriptedPrompts prompts;
    CPellarkDoc doc(8);
    window::AddCurrentSection(doc, 2, 1);
    window::AddCurrentSection(doc, 3, 2); // the second is current
    // Sections as a store reads them back, as a document from a file has them.
    for (int i = 0; i < doc.m_sections.GetSize(); ++i) {
        doc.m_sections.SetAt(i, LoadSectionFromMemory(SaveObjectToMemory(*doc.m_sections.GetAt(i))).release());
        doc.m_sections.GetAt(i)->m_position = i;
    }
    CDocumentController controller(nullptr, doc);
    const CommandTable table = CommandTable::Parse("1\t\tAll\t\ta\tkAll\t\taction\tview\tdocument\n"
                                                   "2\t\tType\t\tt\tkType\t\taction\tview\tedit\n");
    WholeEditor editor(doc);
    CommandRouter router(table);
    router.SetChain([&] { return std::vector<CCmdTarget*>{&editor, &controller}; });

    const std::string before = window::DocumentBytes(doc);
    ASSERT_TRUE(router.Execute(1));
    const std::string after = window::DocumentBytes(doc);
    EXPECT_FALSE(window::SameBytes(after, before));
    EXPECT_TRUE(doc.IsModified());
    ASSERT_EQ(doc.m_undo.GetSize(), 1);
    doc.OnEditUndo();
    EXPECT_TRUE(window::SameBytes(window::DocumentBytes(doc), before));
    EXPECT_EQ(doc.m_sections.m_current, 1);
    EXPECT_FALSE(doc.CanUndo());
    doc.OnEditRedo();
    EXPECT_TRUE(window::SameBytes(window::DocumentBytes(doc), after));
    EXPECT_EQ(doc.m_settings.m_pageSettings.m_scale, 55);
    doc.OnEditUndo();

    doc.m_redo.RemoveAll();
    ASSERT_TRUE(router.Execute(2));
    EXPECT_EQ(doc.m_undo.GetSize(), 1) << "one step for the command and the document's edit in it";
    doc.OnEditUndo();
    EXPECT_TRUE(window::SameBytes(window::DocumentBytes(doc), before));
}

TEST(CommandLayer, MovingTheCaretRefreshesACheckedState)
{
    OpenApp a;
    ASSERT_TRUE(a.ok);
    CPellarkView* view = a.app.MainFrame()->ActiveView();
    ASSERT_NE(view, nullptr);
    CClef* staff = view->GetCurrentStave();
    ASSERT_NE(staff, nullptr);
    // A check mark that follows the caret, at the end of the program's
    // chain; nothing but the caret moves.
    struct CaretWatch : CCmdTarget {
        CaretWatch(CPellarkView& v, int x) : view(v), start(x)
        {
            Register(cmd::kEditImageCaption, &CaretWatch::Run, nullptr, &CaretWatch::Moved);
        }
        void Run() {}
        bool Moved() const { return view.GetCurrentStave()->m_cursor.x != start; }
        CPellarkView& view;
        int start;
    } watch(*view, staff->m_cursor.x);
    const int start = staff->m_cursor.x;
    a.app.Router().SetChain([&] {
        std::vector<CCmdTarget*> chain = a.app.MainFrame()->RoutingChain();
        chain.push_back(&watch);
        return chain;
    });
    a.app.Router().UpdateActions();
    QAction* action = a.app.Router().Action(cmd::kEditImageCaption);
    ASSERT_FALSE(action->isChecked());
    view->setFocus();
    view->grab(); // drawn once, as the user sees it
    QTest::keyClick(view, Qt::Key_Right);
    ASSERT_NE(view->GetCurrentStave()->m_cursor.x, start);
    QApplication::processEvents();
    EXPECT_TRUE(action->isChecked());
}

TEST(CommandLayer, KeypadPlusAndMinusZoomThroughTheTable)
{
    OpenApp a;
    ASSERT_TRUE(a.ok);
    CPellarkView* view = a.app.MainFrame()->ActiveView();
    ASSERT_NE(view, nullptr);
    QAction* in = a.app.Router().Action(cmd::kZoomIn);
    QAction* out = a.app.Router().Action(cmd::kZoomOut);
    // The keypad's keys are the actions' shortcuts, not the view's.
    EXPECT_EQ(in->shortcut(), QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));
    EXPECT_EQ(out->shortcut(), QKeySequence(Qt::KeypadModifier | Qt::Key_Minus));
    view->SetZoom(100);
    QTest::keyClick(view, Qt::Key_Plus, Qt::KeypadModifier); // the view itself ignores it
    EXPECT_EQ(view->GetZoom(), 100);
    in->trigger();
    EXPECT_EQ(view->GetZoom(), 110);
    out->trigger();
    out->trigger();
    EXPECT_EQ(view->GetZoom(), 90);
    // The limits of the keys.
    view->SetZoom(490);
    in->trigger();
    in->trigger();
    EXPECT_EQ(view->GetZoom(), 500);
    view->SetZoom(50);
    out->trigger();
    out->trigger();
    EXPECT_EQ(view->GetZoom(), 40);
}

namespace {

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// The window paints the page at three zooms and the title page: the
// document stays unmodified and saves the bytes it saved before.
TEST(CommandLayer, PaintingTheWindowLeavesTheSavedBytesAndTheModifiedFlag)
{
    OpenApp a("painted.plk", {12, 3}, 2);
    ASSERT_TRUE(a.ok);
    CPellarkView* view = a.app.MainFrame()->ActiveView();
    ASSERT_NE(view, nullptr);
    const std::string saved = a.dir.filePath("saved.plk").toStdString();
    ASSERT_TRUE(a.doc->OnSaveDocument(saved));
    const std::string before = FileBytes(saved);
    a.doc->SetModifiedFlag(false);
    for (const int zoom : {100, 200, 50}) {
        view->SetZoom(zoom);
        view->grab();
    }
    view->SetZoom(100);
    ASSERT_TRUE(a.app.Router().Execute(cmd::kEditTitlePage));
    const auto titles = a.app.MainFrame()->TitlePageFrames(a.doc);
    ASSERT_EQ(titles.size(), 1u);
    titles.front()->View()->grab();
    QApplication::processEvents();
    EXPECT_FALSE(a.doc->IsModified());
    ASSERT_TRUE(a.doc->OnSaveDocument(saved));
    EXPECT_TRUE(FileBytes(saved) == before) << "painting changed the saved bytes";
}

TEST(CommandLayer, UpdatesKeepEveryRowCheckableAsItsKindSays)
{
    // A check mark given for an action row would turn its menu item into a
    // check box: each controller gives check marks only for check and
    // radio rows, wherever the caret stands.
    OpenApp a;
    ASSERT_TRUE(a.ok);
    CPellarkView* view = a.app.MainFrame()->ActiveView();
    ASSERT_NE(view, nullptr);
    view->setFocus();
    for (int step = 0; step < 3; ++step) {
        a.app.Router().UpdateActions();
        for (const CommandInfo& row : CommandTable::Builtin().Entries()) {
            if (row.id == 0) continue;
            const QAction* action = a.app.Router().Action(row.id);
            ASSERT_NE(action, nullptr) << row.id;
            EXPECT_EQ(action->isCheckable(), row.Checkable()) << "row " << row.id << " (" << row.name << ")";
        }
        QTest::keyClick(view, Qt::Key_Right);
        QTest::keyClick(view, Qt::Key_Down);
    }
}
