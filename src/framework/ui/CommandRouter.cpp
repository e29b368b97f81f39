/*
 * Routes numbered commands from menus, shortcuts and code to the first target in a chain that
 * handles them, and keeps the enabled and checked states of the actions in step. CreateActions()
 * has to run before BuildMenus() and FillContextMenu(), which place only actions that exist. A
 * triggered action enters Execute(), which calls Run(); Run() puts BeginEdit() and EndEdit()
 * around the handler when the table marks the command as an edit, then schedules a state update.
 * Control values and dispatches are reported to watchers, each tied to an owner object.
 */
#include "framework/ui/CommandRouter.h"

#include "framework/core/CString.h"
#include "framework/core/Prompt.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>

// Both ends are included, so 33481 to 33488 stores eight ids that share one entry; the handler
// tells them apart by the id it receives. emplace() does not overwrite what is already stored for
// an id.
void CCmdTarget::Add(int first, int last, Handler handler, UpdateHandler update)
{
    auto entry = std::make_shared<const Entry>(Entry{std::move(handler), std::move(update)});
    for (int id = first; id <= last; ++id) m_entries.emplace(id, entry);
}

std::vector<int> CCmdTarget::HandledIds() const
{
    std::vector<int> ids;
    ids.reserve(m_entries.size());
    for (const auto& [id, entry] : m_entries) ids.push_back(id);
    return ids;
}

bool CCmdTarget::DispatchCommand(int id, bool* changed)
{
    auto it = m_entries.find(id);
    if (it == m_entries.end() || !it->second->handler) return false;
    // The handler may replace this target's entries; keep it alive for the call.
    const std::shared_ptr<const Entry> entry = it->second;
    const bool did = entry->handler(id);
    // Written only after the handler returns; if it throws, the caller's value stays as it was.
    if (changed) *changed = did;
    return true;
}

bool CCmdTarget::UpdateCommand(CCmdUI& ui)
{
    auto it = m_entries.find(ui.GetID());
    if (it == m_entries.end()) return false;
    const std::shared_ptr<const Entry> entry = it->second;
    // An entry without an update function still answers true, which ends the search in
    // QueryState() with the state unaltered.
    if (entry->update) entry->update(ui);
    return true;
}

CommandRouter::CommandRouter(const CommandTable& table, QObject* parent) : QObject(parent), m_table(table) {}

CommandRouter::~CommandRouter() = default;

bool CommandRouter::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends ShortcutOverride before it matches shortcuts. Running a waiting update now keeps a
    // key pressed right after a command from meeting outdated states. The event itself is passed
    // on.
    if (event->type() == QEvent::ShortcutOverride && m_updatePending) UpdateActions();
    return QObject::eventFilter(watched, event);
}

void CommandRouter::CreateActions(QWidget* owner)
{
    // Shortcuts are matched against the actions' states as the key arrives.
    if (m_actions.empty() && QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
    QActionGroup* group = nullptr;
    const CommandInfo* previous = nullptr;
    for (const CommandInfo& info : m_table.Entries()) {
        // Id 0 marks a separator. It gets no action, and clearing previous ends a run of radio
        // rows, so rows on either side of it fall into separate groups.
        if (info.id == 0) {
            previous = nullptr;
            continue;
        }
        auto* action = new QAction(QString::fromStdString(info.text), owner);
        QList<QKeySequence> keys;
        for (const std::string& k : info.keys) keys << QKeySequence(QString::fromStdString(k));
        action->setShortcuts(keys);
        action->setStatusTip(QString::fromStdString(info.status));
        action->setToolTip(QString::fromStdString(info.tooltip.empty() ? info.status : info.tooltip));
        action->setWhatsThis(QString::fromStdString(info.Description()));
        if (!info.icon.empty()) {
            QIcon icon = m_iconSource ? m_iconSource(info.icon) : QIcon();
            action->setIcon(icon.isNull() ? QIcon::fromTheme(QString::fromStdString(info.icon)) : icon);
        }
        action->setShortcutContext(Qt::WindowShortcut);
        action->setCheckable(info.Checkable());
        // Radio rows that follow each other in one menu are one group.
        if (info.kind == CommandKind::kRadio) {
            const bool sameGroup = previous && previous->kind == CommandKind::kRadio && previous->menu == info.menu &&
                                   previous->submenu == info.submenu;
            if (!sameGroup) group = new QActionGroup(owner);
            group->addAction(action);
        }
        previous = &info;
        const int id = info.id;
        connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
        // Adding the action to the owner lets its window shortcut work even when the action is in
        // no menu.
        owner->addAction(action);
        m_actions[id] = action;
    }
}

// Walks a path such as "Zoom/Fine", making what is missing: first key "Zoom", then key "Zoom/Fine"
// with the title "Fine". Keys are whole prefixes, so equal titles under different parents stay
// apart. An empty path returns the top menu.
QMenu* CommandRouter::SubmenuOf(QMenu& top, std::map<std::string, QMenu*>& made, const std::string& path)
{
    QMenu* at = &top;
    for (size_t start = 0; start < path.size();) {
        const size_t slash = std::min(path.find('/', start), path.size());
        QMenu*& sub = made[path.substr(0, slash)];
        if (!sub) {
            sub = at->addMenu(QString::fromStdString(path.substr(start, slash - start)));
            connect(sub, &QMenu::aboutToShow, this, &CommandRouter::UpdateActions);
        }
        at = sub;
        start = slash + 1;
    }
    return at;
}

void CommandRouter::BuildMenus(QMenuBar* bar)
{
    for (const std::string& name : m_table.Menus()) {
        QMenu* menu = bar->addMenu(QString::fromStdString(name));
        // A fresh map for each top menu, so that the same path in two menus gives two submenus.
        std::map<std::string, QMenu*> submenus;
        const auto menuOf = [&](const std::string& path) { return SubmenuOf(*menu, submenus, path); };
        for (const CommandInfo& info : m_table.Entries()) {
            if (info.menu != name) continue;
            QMenu* at = menuOf(info.submenu);
            if (info.id == 0) {
                at->addSeparator();
            } else if (QAction* a = Action(info.id)) {
                at->addAction(a);
            }
        }
        // A menu shows the states of the moment.
        connect(menu, &QMenu::aboutToShow, this, &CommandRouter::UpdateActions);
    }
}

void CommandRouter::FillContextMenu(QMenu& menu, const std::string& name)
{
    std::map<std::string, QMenu*> submenus;
    const auto menuOf = [&](const std::string& path) { return SubmenuOf(menu, submenus, path); };
    for (const CommandTable::PlacedItem& item : m_table.ItemsUnder(&CommandInfo::contexts, name)) {
        QMenu* at = menuOf(item.path);
        if (item.info->id == 0)
            at->addSeparator();
        else if (QAction* a = Action(item.info->id))
            at->addAction(a);
    }
    connect(&menu, &QMenu::aboutToShow, this, &CommandRouter::UpdateActions);
}

QAction* CommandRouter::Action(int id) const
{
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second.data();
}

// Runs the command at once when none is running, otherwise after the outermost one has ended.
// Execute(), by contrast, runs nested inside the current command.
void CommandRouter::Post(int id)
{
    if (m_running > 0)
        m_posted.push_back(id);
    else
        Execute(id);
}

bool CommandRouter::Execute(int id)
{
    ++m_running;
    const bool handled = Run(id);
    if (--m_running == 0)
        while (!m_posted.empty()) {
            const int next = m_posted.front();
            // Removed before it runs, since the nested Execute() drains the same queue. If A posts
            // B and C, and B posts D, the order is B, C, D. The result returned is that of the
            // first command alone.
            m_posted.erase(m_posted.begin());
            Execute(next);
        }
    return handled;
}

bool CommandRouter::Run(int id)
{
    bool handled = false;
    CEditableDocument* document = nullptr;
    bool changed = true;
    try {
        const std::vector<CCmdTarget*> chain = m_chain ? m_chain() : std::vector<CCmdTarget*>{};
        const CommandInfo* info = m_table.Find(id);
        // The document comes from the first target that offers one, which need not be the target
        // that handles the command. It stays null for commands not marked as edits, and then no
        // edit is opened.
        if (info && info->edit != CommandEdit::kNone)
            for (CCmdTarget* target : chain)
                if (target && (document = target->EditableDocument())) break;
        for (CCmdTarget* target : chain) {
            if (!target || !target->HandlesCommand(id)) continue;
            handled = true;
            if (document) document->BeginEdit(info->edit);
            // Watchers run before the handler. The list itself is walked, so a dispatch watcher
            // must not register further ones.
            for (const auto& [owner, watcher] : m_dispatchWatchers)
                if (owner) watcher(id, *target);
            target->DispatchCommand(id, &changed);
            break;
        }
    } catch (const std::exception& e) {
        // An exception must not leave the event loop; the command stops
        // here. What it changed before can be undone.
        ShowMessage(CString("The command could not be completed: ") + CString(e.what()));
        handled = true;
        changed = true;
    }
    // EndEdit() has its own try block, so that a failure in it is shown and the state update below
    // is still scheduled.
    if (handled && document) {
        try {
            document->EndEdit(changed);
        } catch (const std::exception& e) {
            ShowMessage(CString("The command could not be completed: ") + CString(e.what()));
        }
    }
    ScheduleUpdate();
    return handled;
}

// The first target that knows the id decides, even if a later one would answer differently. An id
// that no target knows is disabled.
CCmdUI CommandRouter::QueryState(const std::vector<CCmdTarget*>& chain, int id)
{
    CCmdUI ui(id);
    for (CCmdTarget* target : chain)
        if (target && target->UpdateCommand(ui)) return ui;
    ui.Enable(false);
    return ui;
}

CCmdUI CommandRouter::QueryState(int id)
{
    return QueryState(m_chain ? m_chain() : std::vector<CCmdTarget*>{}, id);
}

void CommandRouter::UpdateActions()
{
    // Cleared first, so that a request made during this pass schedules another one.
    m_updatePending = false;
    // One chain for the whole pass; each id is then a few table lookups.
    const std::vector<CCmdTarget*> chain = m_chain ? m_chain() : std::vector<CCmdTarget*>{};
    for (auto& [id, action] : m_actions) {
        if (!action) continue;
        CCmdUI ui(id);
        try {
            ui = QueryState(chain, id);
        } catch (const std::exception&) {
            ui = CCmdUI(id);
            ui.Enable(false);
        }
        action->setEnabled(ui.IsEnabled());
        // setCheckable() comes first because Qt ignores setChecked() on an action that is not
        // checkable. Setting the mark emits toggled, not triggered, so no command runs from here.
        if (ui.Checked()) {
            action->setCheckable(true);
            action->setChecked(*ui.Checked());
        } else if (action->isCheckable()) {
            action->setChecked(false);
        }
    }
}

void CommandRouter::ScheduleUpdate()
{
    // Requests made before the event loop turns again share one pass.
    if (m_updatePending) return;
    m_updatePending = true;
    QTimer::singleShot(0, this, &CommandRouter::UpdateActions);
}

void CommandRouter::SetControlValue(int id, int value)
{
    // Stored before the watchers are told, so that one reading the value back gets the new one.
    m_values[id] = value;
    ShowControlValue(id, value);
}

// Hands a value out once: after SetControlValue(5, 80) the first call for 5 returns 80 and the
// next returns nothing. ControlValue() reads without removing.
std::optional<int> CommandRouter::TakeControlValue(int id)
{
    auto it = m_values.find(id);
    if (it == m_values.end()) return std::nullopt;
    const int value = it->second;
    m_values.erase(it);
    return value;
}

void CommandRouter::ShowControlValue(int id, int value)
{
    // A watcher may add watchers; walk a copy.
    const auto watchers = m_valueWatchers;
    for (const auto& [owner, watcher] : watchers)
        if (owner) watcher(id, value);
}

int CommandRouter::ControlValue(int id, int fallback) const
{
    auto it = m_values.find(id);
    return it == m_values.end() ? fallback : it->second;
}

void CommandRouter::WatchControlValues(QObject* owner, ValueWatcher watcher)
{
    // Registering is also when entries whose owner has become null are dropped; until then the
    // calling loop skips them. A watcher registered with a null owner is therefore not called.
    std::erase_if(m_valueWatchers, [](const auto& w) { return !w.first; });
    m_valueWatchers.emplace_back(owner, std::move(watcher));
}

void CommandRouter::WatchDispatches(QObject* owner, DispatchWatcher watcher)
{
    std::erase_if(m_dispatchWatchers, [](const auto& w) { return !w.first; });
    m_dispatchWatchers.emplace_back(owner, std::move(watcher));
}
