#pragma once
// Commands by id: every id of the command table is one QAction; a command
// goes to the first target of the routing chain (active view, its document,
// the frames, the application) that handles it, and update handlers set the
// actions' enabled and checked states when the user interface is idle.
#include "framework/ui/CommandTable.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAction;
class QMenuBar;
class QWidget;

// The state an update handler sets for one command.
class CCmdUI {
public:
    explicit CCmdUI(int id) : m_id(id) {}
    int GetID() const { return m_id; }
    void Enable(bool on = true) { m_enabled = on; }
    void SetCheck(int check = 1) { m_check = check != 0 ? 1 : 0; }
    void SetRadio(bool on = true) { m_check = on ? 1 : 0; }
    bool IsEnabled() const { return m_enabled; }
    // Unset when the handler said nothing about the check mark.
    std::optional<bool> Checked() const { return m_check < 0 ? std::nullopt : std::optional<bool>(m_check == 1); }

private:
    int m_id;
    bool m_enabled = true;
    int m_check = -1;
};

// Anything that handles commands: handlers registered by id or id range;
// the first registration that covers an id wins.
class CCmdTarget {
public:
    using Handler = std::function<void(int id)>;
    using UpdateHandler = std::function<void(CCmdUI&)>;
    virtual ~CCmdTarget() = default;

    void OnCommand(int id, std::function<void()> handler, UpdateHandler update = {});
    void OnCommandRange(int first, int last, Handler handler, UpdateHandler update = {});
    bool HandlesCommand(int id) const;
    // Runs the handler of id; false when this target has none.
    bool DispatchCommand(int id);
    // Runs the update handler of id (a handled id without one is enabled);
    // false when this target does not handle id.
    bool UpdateCommand(CCmdUI& ui);

private:
    struct Entry {
        int first, last;
        Handler handler;
        UpdateHandler update;
    };
    const Entry* FindEntry(int id) const;
    std::vector<Entry> m_entries;
};

class CommandRouter : public QObject {
public:
    using Chain = std::function<std::vector<CCmdTarget*>()>;

    explicit CommandRouter(const CommandTable& table = CommandTable::Builtin(), QObject* parent = nullptr);
    ~CommandRouter() override;

    void SetChain(Chain chain) { m_chain = std::move(chain); }
    // Creates one action per command of the table, owned by and active in owner.
    void CreateActions(QWidget* owner);
    // Fills a menu bar with the table's menus.
    void BuildMenus(QMenuBar* bar);
    QAction* Action(int id) const;

    // Routes a command; false when no target handles it. A failure inside a
    // handler is reported as a message and the program goes on.
    bool Execute(int id);
    // The state update handlers give id now (disabled when nothing handles it).
    CCmdUI QueryState(int id);
    // Updates every action now / on the next idle turn of the event loop.
    void UpdateActions();
    void ScheduleUpdate();

private:
    const CommandTable& m_table;
    Chain m_chain;
    std::map<int, QPointer<QAction>> m_actions;
    bool m_updatePending = false;
};
