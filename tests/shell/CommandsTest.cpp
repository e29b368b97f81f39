// The command table and the routing of commands and their states.
#include "WindowFixtures.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/CommandRouter.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// Checks how rows of tab-separated text become commands, and how a router runs them and shows
// their states. The tests parse small tables, or take the built-in one, and hand them to a
// CommandRouter that makes Qt actions, menu bars and context menus from the rows. A callback gives
// the router its chain of command targets; Execute runs a command through that chain, and
// UpdateActions copies the targets' answers into the actions. The tests create the actions before
// they build a menu from them. Static assertions in between pin down at compile time which
// callables a target may register.
TEST(CommandTable, BuiltinTableHoldsTheWindowsCommands)
{
    const CommandTable& t = CommandTable::Builtin();
    for (int id : {cmd::kFileNew, cmd::kFileOpen, cmd::kFileSave, cmd::kFilePrint, cmd::kPrintPreview, cmd::kExportPdf,
                   cmd::kPageUp, cmd::kNextSystem, cmd::kSectionBeginning, cmd::kZoom75, cmd::kZoom800})
        EXPECT_NE(t.Find(id), nullptr) << id;
    const CommandInfo* open = t.Find(cmd::kFileOpen);
    // Status text and tooltip share one column of the table, parted by a backslash and an n
    // written as two characters.
    EXPECT_EQ(open->status, "Open an existing document");
    EXPECT_EQ(open->tooltip, "Open");
    EXPECT_EQ(t.Menus().front(), "&File");
}

TEST(CommandTable, MalformedLinesNameTheirLine)
{
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"# c\n12x\t&File\tA\t\tp\n", "line 2: bad id"},
        {"5\t&File\tA\t\tp\n5\t&File\tB\t\tq\n", "line 2: id 5 twice"},
        {"5\t&File\tA\n", "line 1: five columns"},
        {"-\n", "line 1: separator without a menu"},
        {"70000\t\tA\t\tp\n", "line 1: bad id"},
        {"5\t&File\tA\t\tp\t\t\ttoggle\n", "line 1: unknown kind 'toggle'"},
        {"5\t&File\tA\t\tp\t\t\t\twindow\n", "line 1: unknown scope 'window'"},
        {"5\t&File\tA\t\tp\t\t\t\t\tundo\n", "line 1: unknown edit 'undo'"},
        {"5\t\tA\t\tp\t\t\t\t\t\t\t\t\t\t\t\tmenu:x\n", "line 1: bad place 'menu:x'"},
        {"5\t\tA\t\tp\t\t\t\t\t\t\t\t\t\t\t\tm\tx\n", "line 1: more than 17 columns"},
    };
    for (const Case& c : cases) {
        try {
            CommandTable::Parse(c.text);
            // Reached only when Parse accepts the bad text. Without it, a case that no longer
            // throws would pass unnoticed.
            ADD_FAILURE() << c.text;
        } catch (const std::runtime_error& e) {
            // Searches for the fragment, so that Parse may put other words around it.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

namespace {

// A controller that logs the commands it runs under its name and gives the
// states it is told to.
struct Logger : CCmdTarget {
    // The log is held by reference: several loggers write into one vector, which thus records the
    // order of runs across all of them. It must outlive the loggers.
    Logger(std::string n, std::vector<std::string>& l) : name(std::move(n)), log(l) {}
    void Handle(int first, int last) { RegisterRange(first, last, &Logger::Run, &Logger::Update); }
    void Run(int id) { log.push_back(name + " " + std::to_string(id)); }
    // Enable is called on each update, so an id outside the disabled set is switched on
    // explicitly. SetCheck is called only for ids in the map; for others the check state is left
    // alone, which is not the same as unchecked.
    void Update(CCmdUI& ui)
    {
        ui.Enable(!disabled.count(ui.GetID()));
        if (auto it = checked.find(ui.GetID()); it != checked.end()) ui.SetCheck(it->second);
    }
    std::string name;
    std::vector<std::string>& log;
    std::set<int> disabled;
    std::map<int, bool> checked;
};

} // namespace

TEST(CommandRouter, FirstTargetOfTheChainWinsAndUnhandledCommandsAreDisabled)
{
    // Command 3 has an empty menu column: it gets an action but no menu entry, so the bar ends up
    // with the File menu alone.
    const CommandTable table = CommandTable::Parse("1\t&File\tOne\t\ta\\nA\n2\t&File\tTwo\t\tb\\nB\n3\t\tThree\t\tc\n");
    std::vector<std::string> ran;
    Logger view("view", ran), doc("doc", ran), app("app", ran);
    view.Handle(1, 1);
    // The document handles command 1 as well and would enable it. That makes the later check on
    // action 1 prove that the first target's answer stands and the chain is not asked further.
    view.disabled = {1};
    doc.Handle(1, 3);
    doc.checked = {{2, true}, {3, false}};
    app.Handle(2, 2);

    CommandRouter router(table);
    // The callback builds the list afresh at each call and captures by reference, so the three
    // loggers must live as long as the router may ask for the chain.
    router.SetChain([&] { return std::vector<CCmdTarget*>{&view, &doc, &app}; });
    QWidget owner;
    router.CreateActions(&owner);
    QMenuBar bar;
    router.BuildMenus(&bar);
    // The view's handler runs although its update handler reports command 1 as disabled: Execute
    // is expected to go by who handles the command, not by its state.
    EXPECT_TRUE(router.Execute(1));
    EXPECT_TRUE(router.Execute(2));
    // One entry per command: the document also covers 1 and the application also covers 2, but
    // neither runs once an earlier target has taken the command.
    EXPECT_EQ(ran, (std::vector<std::string>{"view 1", "doc 2"}));

    router.UpdateActions();
    EXPECT_FALSE(router.Action(1)->isEnabled()); // the view's own handler says no
    EXPECT_TRUE(router.Action(2)->isChecked());
    EXPECT_FALSE(router.Action(3)->isChecked());
    EXPECT_EQ(router.Action(2)->statusTip(), "b");

    // Without the document nothing handles command 3: it is disabled.
    router.SetChain([&] { return std::vector<CCmdTarget*>{&view, &app}; });
    router.UpdateActions();
    EXPECT_FALSE(router.Action(3)->isEnabled());
    // False tells the caller that no target took the command; neither remaining logger covers id
    // 3.
    EXPECT_FALSE(router.Execute(3));
    EXPECT_EQ(bar.actions().size(), 1);
}

TEST(CommandRouter, AFailingHandlerIsReportedAndTheProgramGoesOn)
{
    // Collects the messages that would otherwise go to the user, so the error report can be read
    // below.
    window::ScriptedPrompts prompts;
    const CommandTable table = CommandTable::Parse("1\t\tOne\t\ta\n");
    struct Failing : CCmdTarget {
        Failing() { Register(1, &Failing::Run); }
        void Run() { throw std::out_of_range("index 7 outside 3 systems"); }
    } target;
    CommandRouter router(table);
    router.SetChain([&] { return std::vector<CCmdTarget*>{&target}; });
    // Still true: a handler that throws counts as having handled the command, and the exception
    // must not leave Execute.
    EXPECT_TRUE(router.Execute(1));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].find("index 7 outside 3 systems"), std::string::npos);
}

TEST(CommandTable, ColumnsGiveNamesKindsScopesEditsIconsAndPlaces)
{
    // Columns in order: id, menu, label, keys, status and tooltip, name, submenu, kind, scope,
    // edit, icon, accessible name, description, ribbon, toolbars, one that is not checked here,
    // and context places. Row 7 leaves only column 12 empty. A row may stop early, as row 8 does
    // after five columns.
    const CommandTable t = CommandTable::Parse(
        "# header\n"
        "7\t&View\tZoom &in...\tNum++;Ctrl+=\tEnlarge\\nZoom in\tkZoomIn\tZoom/More\tradio\tview\tedit\tzoom-in\t\tThe "
        "page grows\tHome/Zoom:5\tMain;Extra:2\tSigns\tscore:30;facsimile\n"
        "8\t\tPlain\t\tp\n"
        "-\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\tscore:20\n"
        "9\t\tTwo && three\t\tq\t\t\tcheck\tpane\tmodify\t\tCount\t\t\t\t\tscore:20\n");
    const CommandInfo* zoom = t.Find(7);
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->name, "kZoomIn");
    EXPECT_EQ(zoom->submenu, "Zoom/More");
    EXPECT_EQ(zoom->kind, CommandKind::kRadio);
    EXPECT_EQ(zoom->scope, CommandScope::kView);
    EXPECT_EQ(zoom->edit, CommandEdit::kEdit);
    EXPECT_EQ(zoom->icon, "zoom-in");
    // The semicolon parts the keys; the plus signs belong to the keys themselves.
    EXPECT_EQ(zoom->keys, (std::vector<std::string>{"Num++", "Ctrl+="}));
    EXPECT_EQ(zoom->AccessibleName(), "Zoom in");
    EXPECT_EQ(zoom->Description(), "The page grows");
    ASSERT_EQ(zoom->toolbars.size(), 2u);
    EXPECT_EQ(zoom->toolbars[1].name, "Extra");
    // "Extra:2" splits at the colon into name and order; "Main" before it carries no order.
    EXPECT_EQ(zoom->toolbars[1].order, 2);
    // The slash stays in the name and only ":5" is cut off as the order.
    EXPECT_EQ(zoom->ribbon[0].name, "Home/Zoom");

    // Defaults of the columns left out: an application action changing nothing.
    const CommandInfo* plain = t.Find(8);
    EXPECT_EQ(plain->kind, CommandKind::kAction);
    EXPECT_FALSE(plain->Checkable());
    EXPECT_EQ(plain->scope, CommandScope::kApplication);
    EXPECT_EQ(plain->edit, CommandEdit::kNone);
    // Row 8 has no description column, so its status text "p" takes that part.
    EXPECT_EQ(plain->Description(), "p");
    // Row 8 names no menu, toolbar, ribbon or context place.
    EXPECT_FALSE(plain->Shown());
    EXPECT_EQ(t.Find(9)->AccessibleName(), "Count");
    EXPECT_EQ(t.Find(9)->edit, CommandEdit::kModify);

    // A place's items by order, equal orders in table order, separators kept.
    std::vector<int> score;
    // The member pointer chooses which of a row's place lists is searched. Here row 7 has order
    // 30, the separator and row 9 both have 20. The separator comes first in the table and has id
    // 0, which gives 0, 9, 7.
    for (const CommandInfo* e : t.ItemsOf(&CommandInfo::contexts, "score")) score.push_back(e->id);
    EXPECT_EQ(score, (std::vector<int>{0, 9, 7}));
}

TEST(CommandTable, GeneratedIdsNameTheirRows)
{
    const CommandTable& t = CommandTable::Builtin();
    const std::pair<int, const char*> named[] = {{cmd::kFileNew, "kFileNew"},     {cmd::kFitFrame, "kFitFrame"},
                                                 {cmd::kFilePrint, "kFilePrint"}, {cmd::kZoomIn, "kZoomIn"},
                                                 {cmd::kZoomOut, "kZoomOut"},     {cmd::kZoom800, "kZoom800"}};
    for (const auto& [id, name] : named) {
        ASSERT_NE(t.Find(id), nullptr) << name;
        // Compares the constant from the header with the name in the row it finds, so ids and
        // table cannot drift apart for these commands.
        EXPECT_EQ(t.Find(id)->name, name);
    }
    EXPECT_EQ(t.Find(cmd::kZoomIn)->keys, std::vector<std::string>{"Num++"});
    EXPECT_EQ(t.Find(cmd::kZoomOut)->keys, std::vector<std::string>{"Num+-"});
}

namespace {

// A controller of the kind the window's are: member functions by id.
class Counter : public CCmdTarget {
public:
    Counter() : CCmdTarget(CommandScope::kView)
    {
        // With Register the third argument answers whether the command is enabled and the fourth
        // whether it is checked; nullptr leaves a question unanswered.
        Register(1, &Counter::OnAdd, &Counter::CanAdd);
        Register(2, &Counter::OnToggle, nullptr, &Counter::IsOn);
        // One handler and one check serve ids 10 to 12, both ends included; they are told the id
        // to know which one is meant.
        RegisterRange(10, 12, &Counter::OnPick, nullptr, &Counter::IsPicked);
    }
    void OnAdd() { ++count; }
    bool CanAdd() const { return count < 2; }
    void OnToggle() { on = !on; }
    bool IsOn() const { return on; }
    void OnPick(int id) { picked = id; }
    bool IsPicked(int id) const { return picked == id; }
    // Starting at 10 makes command 10 the picked one until another of the range runs.
    int count = 0, picked = 10;
    bool on = false;
};

// Nothing but member functions of the controller registers: a lambda, a
// function or a std::function as handler or test does not compile.
struct Probe : CCmdTarget {
    using CCmdTarget::Register;
    using CCmdTarget::RegisterRange;
    void Run() {}
    void RunFor(int) {}
    bool Can() const { return true; }
    bool CanFor(int) const { return true; }
    void Update(CCmdUI&) {}
};
// Because F is a template parameter, a call that does not compile makes the value false instead of
// stopping the build. The using declarations make Register public in Probe, so a false comes from
// the argument's type and not from access.
template <class F> constexpr bool kRuns = requires(Probe& p, F f)
{
    p.Register(1, f);
};
template <class F> constexpr bool kTests = requires(Probe& p, F f)
{
    p.Register(1, &Probe::Run, f);
};
template <class F> constexpr bool kRangeChecks = requires(Probe& p, F f)
{
    p.RegisterRange(1, 2, &Probe::RunFor, nullptr, f);
};
template <class F> constexpr bool kRangeUpdates = requires(Probe& p, F f)
{
    p.RegisterRange(1, 2, &Probe::RunFor, f);
};
const auto kLambda = [] {};
const auto kLambdaTest = [] { return true; };
const auto kLambdaUpdate = [](CCmdUI&) {};
static_assert(kRuns<decltype(&Probe::Run)>);
static_assert(!kRuns<decltype(kLambda)> && !kRuns<void (*)()> && !kRuns<std::function<void()>>);
// A test may take nothing, the id, or a CCmdUI to fill in.
static_assert(kTests<decltype(&Probe::Can)> && kTests<decltype(&Probe::CanFor)> && kTests<decltype(&Probe::Update)>);
static_assert(!kTests<decltype(kLambdaTest)> && !kTests<bool (*)()> && !kTests<std::function<bool()>>);
static_assert(!kTests<decltype(kLambdaUpdate)> && !kTests<std::function<void(CCmdUI&)>>);
static_assert(kRangeChecks<decltype(&Probe::Can)> && kRangeChecks<decltype(&Probe::CanFor)>);
static_assert(!kRangeChecks<decltype(kLambdaTest)> && !kRangeChecks<std::function<bool(int)>>);
static_assert(kRangeUpdates<decltype(&Probe::Update)> && !kRangeUpdates<decltype(kLambdaUpdate)>);

} // namespace

TEST(CommandRouter, ControllersRegisterMemberFunctionsAndKindsComeFromTheTable)
{
    const CommandTable table = CommandTable::Parse("1\t&Edit\tAdd\t\ta\n"
                                                   "2\t&Edit\tOn\t\tb\t\t\tcheck\tview\n"
                                                   "10\t&View\tTen\t\tc\t\tPick\tradio\tview\n"
                                                   "11\t&View\tEleven\t\tc\t\tPick\tradio\tview\n"
                                                   "-\t&View\t\t\t\t\tPick\n"
                                                   "12\t&View\tTwelve\t\tc\t\tPick\tradio\tview\n");
    Counter counter;
    CommandRouter router(table);
    router.SetChain([&] { return std::vector<CCmdTarget*>{&counter}; });
    QWidget owner;
    router.CreateActions(&owner);
    // Checkable before any update handler has run.
    EXPECT_FALSE(router.Action(1)->isCheckable());
    EXPECT_TRUE(router.Action(2)->isCheckable());
    EXPECT_TRUE(router.Action(10)->isCheckable());
    ASSERT_NE(router.Action(10)->actionGroup(), nullptr);
    EXPECT_EQ(router.Action(10)->actionGroup(), router.Action(11)->actionGroup());
    // Neighbouring radio rows share a group and a separator ends it: 10 and 11 are together, 12
    // stands alone.
    EXPECT_NE(router.Action(12)->actionGroup(), router.Action(10)->actionGroup()); // after a separator

    QMenuBar bar;
    router.BuildMenus(&bar);
    ASSERT_EQ(bar.actions().size(), 2);
    QMenu* view = bar.actions()[1]->menu();
    // One entry only, as each row of the View menu lies in the submenu Pick.
    ASSERT_EQ(view->actions().size(), 1);
    QMenu* pick = view->actions()[0]->menu();
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(view->actions()[0]->text(), "Pick");
    EXPECT_EQ(pick->actions().size(), 4); // three items and the separator

    router.Execute(1);
    router.Execute(1);
    router.Execute(2);
    router.Execute(12);
    // After two runs of command 1 the count is 2 and CanAdd turns false; UpdateActions carries
    // that answer to the action.
    router.UpdateActions();
    EXPECT_EQ(counter.count, 2);
    EXPECT_FALSE(router.Action(1)->isEnabled());
    EXPECT_TRUE(router.Action(2)->isChecked());
    // Action 12 is in another group, so Qt does not uncheck 10 for it. The mark goes because
    // IsPicked(10) is false once OnPick has stored 12.
    EXPECT_FALSE(router.Action(10)->isChecked());
    EXPECT_TRUE(router.Action(12)->isChecked());
}

TEST(CommandRouter, ContextMenusComeFromTheTableInTheirOrder)
{
    // The places deliberately run against the table order: Save has 30, Zoom 10 and the separator
    // 20, so the menu reads Zoom, separator, Save. Row 3 belongs to another place and stays out.
    const CommandTable table = CommandTable::Parse("1\t&File\tSave\t\ta\t\t\t\t\t\t\t\t\t\t\t\tpic:30\n"
                                                   "2\t\tZoom\t\tb\t\t\t\t\t\t\t\t\t\t\t\tpic:10\n"
                                                   "-\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\tpic:20\n"
                                                   "3\t\tOther\t\tc\t\t\t\t\t\t\t\t\t\t\t\tother\n");
    CommandRouter router(table);
    QWidget owner;
    router.CreateActions(&owner);
    QMenu menu;
    // No chain has been set: filling the menu needs only the table and the actions.
    router.FillContextMenu(menu, "pic");
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_EQ(menu.actions()[0]->text(), "Zoom");
    EXPECT_TRUE(menu.actions()[1]->isSeparator());
    EXPECT_EQ(menu.actions()[2]->text(), "Save");
}
