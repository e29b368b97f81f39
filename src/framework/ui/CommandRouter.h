#pragma once
// Commands by id: every id of the command table is one QAction; a command
// goes to the first target of the routing chain (active view, its document,
// the frames, the application) that handles it, and update handlers set the
// actions' enabled and checked states when the user interface is idle and
// whenever a document or view says its state changed.
#include "framework/ui/CommandTable.h"

#include <QIcon>
#include <QObject>
#include <QPointer>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <vector>

class QAction;
class QMenu;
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

// The document side of the table's edit commands: the router calls
// BeginEdit before the handler and EndEdit after it.
class CEditableDocument {
public:
    virtual ~CEditableDocument() = default;
    // edit: the row's kind, which says what the undo snapshot keeps (the
    // current section, the whole document, nothing).
    virtual void BeginEdit(CommandEdit edit) = 0;
    // changed false: the handler did nothing (a cancelled dialog); the
    // snapshot is dropped and the modified flag left as it was.
    virtual void EndEdit(bool changed) = 0;
};

// Anything that handles commands: a controller of one scope. Handlers are
// registered by id or id range, as named member functions of the
// controller: a run handler, then an enabled and a checked test, or one
// update handler that sets the state itself. Nothing else registers, so
// each command's code is a function of its controller with a name. The
// first registration of an id wins. A run handler that returns bool says
// whether it changed anything (false: an edit command did nothing and
// leaves no undo step).
class CCmdTarget {
public:
    explicit CCmdTarget(CommandScope scope = CommandScope::kApplication) : m_scope(scope) {}
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    CommandScope Scope() const { return m_scope; }
    // The document this target edits, for the table's edit commands; null
    // for a target that holds none.
    virtual CEditableDocument* EditableDocument() { return nullptr; }

    bool HandlesCommand(int id) const { return m_entries.count(id) != 0; }
    // The ids this target handles, in no order.
    std::vector<int> HandledIds() const;
    // Runs the handler of id; false when this target has none. changed, when
    // given, receives what the handler said it did.
    bool DispatchCommand(int id, bool* changed = nullptr);
    // Runs the update handler of id (a handled id without one is enabled);
    // false when this target does not handle id.
    bool UpdateCommand(CCmdUI& ui);

protected:
    // An enabled or checked test: none, or a const member function with or
    // without the id, answering bool.
    template <class F, class T>
    static constexpr bool kIsTest = std::is_null_pointer_v<F> || (std::is_member_function_pointer_v<F> &&
                                                                  (std::is_invocable_r_v<bool, F, const T*> ||
                                                                   std::is_invocable_r_v<bool, F, const T*, int>));

    // run, then optional enabled and checked tests (none: always enabled,
    // no check mark given).
    template <class T, class R, class E = std::nullptr_t, class C = std::nullptr_t>
    requires kIsTest<E, T> && kIsTest<C, T>
    void Register(int id, R (T::*run)(), E enabled = nullptr, C checked = nullptr)
    {
        T* self = static_cast<T*>(this);
        Add(
            id, id, [self, run](int) { return Result(self, run); }, Tests(self, enabled, checked));
    }
    // run, then an update handler that sets the command's state.
    template <class T, class R> void Register(int id, R (T::*run)(), void (T::*update)(CCmdUI&))
    {
        T* self = static_cast<T*>(this);
        Add(
            id, id, [self, run](int) { return Result(self, run); }, Updater(self, update));
    }
    // One handler for the ids first..last, given the id.
    template <class T, class R, class E = std::nullptr_t, class C = std::nullptr_t>
    requires kIsTest<E, T> && kIsTest<C, T>
    void RegisterRange(int first, int last, R (T::*run)(int), E enabled = nullptr, C checked = nullptr)
    {
        T* self = static_cast<T*>(this);
        Add(
            first, last, [self, run](int id) { return Result(self, run, id); }, Tests(self, enabled, checked));
    }
    template <class T, class R> void RegisterRange(int first, int last, R (T::*run)(int), void (T::*update)(CCmdUI&))
    {
        T* self = static_cast<T*>(this);
        Add(
            first, last, [self, run](int id) { return Result(self, run, id); }, Updater(self, update));
    }

private:
    using Handler = std::function<bool(int id)>;
    using UpdateHandler = std::function<void(CCmdUI&)>;
    struct Entry {
        Handler handler;
        UpdateHandler update;
    };
    void Add(int first, int last, Handler handler, UpdateHandler update);
    template <class T, class F, class... A> static bool Result(T* self, F f, A... a)
    {
        if constexpr (std::is_same_v<decltype((self->*f)(a...)), void>) {
            (self->*f)(a...);
            return true;
        } else {
            return static_cast<bool>((self->*f)(a...));
        }
    }
    template <class T, class F> static bool Ask(const T* self, F test, int id)
    {
        if constexpr (std::is_invocable_v<F, const T*, int>)
            return (self->*test)(id);
        else
            return (self->*test)();
    }
    template <class T, class E, class C> static UpdateHandler Tests(const T* self, E enabled, C checked)
    {
        constexpr bool hasEnabled = !std::is_null_pointer_v<E>;
        constexpr bool hasChecked = !std::is_null_pointer_v<C>;
        if constexpr (!hasEnabled && !hasChecked) {
            return {};
        } else {
            return [self, enabled, checked](CCmdUI& ui) {
                if constexpr (hasEnabled)
                    if (enabled) ui.Enable(Ask(self, enabled, ui.GetID()));
                if constexpr (hasChecked)
                    if (checked) ui.SetCheck(Ask(self, checked, ui.GetID()));
            };
        }
    }
    template <class T> static UpdateHandler Updater(T* self, void (T::*update)(CCmdUI&))
    {
        if (!update) return {};
        return [self, update](CCmdUI& ui) { (self->*update)(ui); };
    }

    CommandScope m_scope;
    std::unordered_map<int, std::shared_ptr<const Entry>> m_entries;
};

class CommandRouter : public QObject {
public:
    using Chain = std::function<std::vector<CCmdTarget*>()>;

    explicit CommandRouter(const CommandTable& table = CommandTable::Builtin(), QObject* parent = nullptr);
    ~CommandRouter() override;

    const CommandTable& Table() const { return m_table; }
    void SetChain(Chain chain) { m_chain = std::move(chain); }
    // What draws a row's icon from the table's icon column (signs of the
    // music font); without one, and where it gives none, the theme's icon.
    using IconSource = std::function<QIcon(const std::string& name)>;
    void SetIconSource(IconSource source) { m_iconSource = std::move(source); }
    // Creates one action per command of the table, owned by and active in
    // owner: text, keys, prompts, icon, checkable from the kind, radio rows
    // of one menu in one exclusive group.
    void CreateActions(QWidget* owner);
    // Fills a menu bar with the table's menus and submenus.
    void BuildMenus(QMenuBar* bar);
    // Fills menu with the items of the table's context menu name.
    void FillContextMenu(QMenu& menu, const std::string& name);
    QAction* Action(int id) const;

    // Routes a command; false when no target handles it. A command the
    // table marks as an edit is bracketed by the chain's document
    // (BeginEdit, EndEdit). A failure inside a handler is reported as a
    // message and the program goes on.
    bool Execute(int id);
    // A command sent while another runs (from its dialog) runs once that
    // one has ended, so that each keeps its own undo step; sent at any
    // other time it runs now.
    void Post(int id);
    // The state update handlers give id now (disabled when nothing handles it).
    CCmdUI QueryState(int id);
    // Updates every action now / on the next idle turn of the event loop.
    void UpdateActions();
    void ScheduleUpdate();
    // The one notice of a document or view that command states may have
    // changed (an edit, the caret moved): every surface is refreshed on
    // the next idle turn.
    void StateChanged() { ScheduleUpdate(); }

    // The value of a command's control (a slider's position, a gallery's or
    // drop-down's chosen index): the control sets it before it runs the
    // command, whose handler reads it; a handler or a refresh that sets it
    // moves every control of that command.
    void SetControlValue(int id, int value);
    int ControlValue(int id, int fallback = 0) const;
    // The value a control set for its command, once: none when the command
    // came from elsewhere (a menu item, a key).
    std::optional<int> TakeControlValue(int id);
    // Moves every control of the command to value, as a display of the
    // document's state: no handler will take it as set by the user.
    void ShowControlValue(int id, int value);
    using ValueWatcher = std::function<void(int id, int value)>;
    // watcher is called while owner lives.
    void WatchControlValues(QObject* owner, ValueWatcher watcher);

    // Called once for every command that reached a handler, with the target
    // that ran it.
    using DispatchWatcher = std::function<void(int id, const CCmdTarget& target)>;
    void WatchDispatches(QObject* owner, DispatchWatcher watcher);

protected:
    // A key pressed before the pending update ran would meet the states of
    // before the last command: the update runs first.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static CCmdUI QueryState(const std::vector<CCmdTarget*>& chain, int id);
    bool Run(int id);
    // The menu a row goes in: top or a submenu ("A/B") under it, made where
    // its first row stands and kept in made.
    QMenu* SubmenuOf(QMenu& top, std::map<std::string, QMenu*>& made, const std::string& path);

    const CommandTable& m_table;
    Chain m_chain;
    IconSource m_iconSource;
    std::map<int, QPointer<QAction>> m_actions;
    bool m_updatePending = false;
    int m_running = 0;
    std::vector<int> m_posted;
    std::map<int, int> m_values;
    std::vector<std::pair<QPointer<QObject>, ValueWatcher>> m_valueWatchers;
    std::vector<std::pair<QPointer<QObject>, DispatchWatcher>> m_dispatchWatchers;
};
