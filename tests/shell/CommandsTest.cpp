// The command table and the routing of commands and their states.
#include "WindowFixtures.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/CommandRouter.h"

#include <QAction>
#include <QMenuBar>
#include <QWidget>

#include <gtest/gtest.h>

TEST(CommandTable, BuiltinTableHoldsTheWindowsCommands)
{
    const CommandTable& t = CommandTable::Builtin();
    for (int id : {cmd::kFileNew, cmd::kFileOpen, cmd::kFileSave, cmd::kFilePrint, cmd::kPrintPreview, cmd::kExportPdf,
                   cmd::kPageUp, cmd::kNextSystem, cmd::kSectionBeginning, cmd::kZoom75, cmd::kZoom800})
        EXPECT_NE(t.Find(id), nullptr) << id;
    const CommandInfo* open = t.Find(cmd::kFileOpen);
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
        {"# c\n12x\t&File\tA\t\tp\n", "line 2: bad id"}, {"5\t&File\tA\t\tp\n5\t&File\tB\t\tq\n", "line 2: id 5 twice"},
        {"5\t&File\tA\n", "line 1: five columns"},       {"-\n", "line 1: separator without a menu"},
        {"70000\t\tA\t\tp\n", "line 1: bad id"},
    };
    for (const Case& c : cases) {
        try {
            CommandTable::Parse(c.text);
            ADD_FAILURE() << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(CommandRouter, FirstTargetOfTheChainWinsAndUnhandledCommandsAreDisabled)
{
    const CommandTable table = CommandTable::Parse("1\t&File\tOne\t\ta\\nA\n2\t&File\tTwo\t\tb\\nB\n3\t\tThree\t\tc\n");
    CCmdTarget view, doc, app;
    std::vector<std::string> ran;
    view.OnCommand(
        1, [&] { ran.push_back("view 1"); }, [](CCmdUI& ui) { ui.Enable(false); });
    doc.OnCommand(1, [&] { ran.push_back("doc 1"); });
    doc.OnCommandRange(
        2, 3, [&](int id) { ran.push_back("doc " + std::to_string(id)); },
        [](CCmdUI& ui) { ui.SetCheck(ui.GetID() == 2); });
    app.OnCommand(2, [&] { ran.push_back("app 2"); });

    CommandRouter router(table);
    router.SetChain([&] { return std::vector<CCmdTarget*>{&view, &doc, &app}; });
    QWidget owner;
    router.CreateActions(&owner);
    QMenuBar bar;
    router.BuildMenus(&bar);
    EXPECT_TRUE(router.Execute(1));
    EXPECT_TRUE(router.Execute(2));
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
    EXPECT_FALSE(router.Execute(3));
    EXPECT_EQ(bar.actions().size(), 1);
}

TEST(CommandRouter, AFailingHandlerIsReportedAndTheProgramGoesOn)
{
    window::ScriptedPrompts prompts;
    const CommandTable table = CommandTable::Parse("1\t\tOne\t\ta\n");
    CCmdTarget target;
    target.OnCommand(1, [] { throw std::out_of_range("index 7 outside 3 systems"); });
    CommandRouter router(table);
    router.SetChain([&] { return std::vector<CCmdTarget*>{&target}; });
    EXPECT_TRUE(router.Execute(1));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].find("index 7 outside 3 systems"), std::string::npos);
}
