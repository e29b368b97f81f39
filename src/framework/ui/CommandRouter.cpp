#include "framework/ui/CommandRouter.h"

#include "framework/core/CString.h"
#include "framework/core/Prompt.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>

void CCmdTarget::OnCommand(int id, std::function<void()> handler, UpdateHandler update)
{
    m_entries.push_back({id, id, [h = std::move(handler)](int) { h(); }, std::move(update)});
}

void CCmdTarget::OnCommandRange(int first, int last, Handler handler, UpdateHandler update)
{
    m_entries.push_back({first, last, std::move(handler), std::move(update)});
}

const CCmdTarget::Entry* CCmdTarget::FindEntry(int id) const
{
    for (const Entry& e : m_entries)
        if (id >= e.first && id <= e.last) return &e;
    return nullptr;
}

bool CCmdTarget::HandlesCommand(int id) const
{
    return FindEntry(id) != nullptr;
}

bool CCmdTarget::DispatchCommand(int id)
{
    const Entry* e = FindEntry(id);
    if (!e || !e->handler) return false;
    // The handler may replace this target's entries; keep it alive for the call.
    Handler h = e->handler;
    h(id);
    return true;
}

bool CCmdTarget::UpdateCommand(CCmdUI& ui)
{
    const Entry* e = FindEntry(ui.GetID());
    if (!e) return false;
    if (e->update) e->update(ui);
    return true;
}

CommandRouter::CommandRouter(const CommandTable& table, QObject* parent) : QObject(parent), m_table(table) {}

CommandRouter::~CommandRouter() = default;

void CommandRouter::CreateActions(QWidget* owner)
{
    for (const CommandInfo& info : m_table.Entries()) {
        if (info.id == 0) continue;
        auto* action = new QAction(QString::fromStdString(info.text), owner);
        QList<QKeySequence> keys;
        for (const std::string& k : info.keys) keys << QKeySequence(QString::fromStdString(k));
        action->setShortcuts(keys);
        action->setStatusTip(QString::fromStdString(info.status));
        action->setToolTip(QString::fromStdString(info.tooltip.empty() ? info.status : info.tooltip));
        action->setShortcutContext(Qt::WindowShortcut);
        const int id = info.id;
        connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
        owner->addAction(action);
        m_actions[id] = action;
    }
}

void CommandRouter::BuildMenus(QMenuBar* bar)
{
    for (const std::string& name : m_table.Menus()) {
        QMenu* menu = bar->addMenu(QString::fromStdString(name));
        for (const CommandInfo& info : m_table.Entries()) {
            if (info.menu != name) continue;
            if (info.id == 0) {
                menu->addSeparator();
            } else if (QAction* a = Action(info.id)) {
                menu->addAction(a);
            }
        }
        // A menu shows the states of the moment.
        connect(menu, &QMenu::aboutToShow, this, &CommandRouter::UpdateActions);
    }
}

QAction* CommandRouter::Action(int id) const
{
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second.data();
}

bool CommandRouter::Execute(int id)
{
    bool handled = false;
    try {
        if (m_chain)
            for (CCmdTarget* target : m_chain())
                if (target && target->DispatchCommand(id)) {
                    handled = true;
                    break;
                }
    } catch (const std::exception& e) {
        // An exception must not leave the event loop; the command stops here.
        ShowMessage(CString("The command could not be completed: ") + CString(e.what()));
        handled = true;
    }
    ScheduleUpdate();
    return handled;
}

CCmdUI CommandRouter::QueryState(int id)
{
    CCmdUI ui(id);
    if (m_chain)
        for (CCmdTarget* target : m_chain())
            if (target && target->UpdateCommand(ui)) return ui;
    ui.Enable(false);
    return ui;
}

void CommandRouter::UpdateActions()
{
    m_updatePending = false;
    for (auto& [id, action] : m_actions) {
        if (!action) continue;
        CCmdUI ui(id);
        try {
            ui = QueryState(id);
        } catch (const std::exception&) {
            ui = CCmdUI(id);
            ui.Enable(false);
        }
        action->setEnabled(ui.IsEnabled());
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
    if (m_updatePending) return;
    m_updatePending = true;
    QTimer::singleShot(0, this, &CommandRouter::UpdateActions);
}
