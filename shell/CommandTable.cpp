#include "shell/CommandTable.h"

#include "platform/PromptService.h"

#include <QAction>

CCommandTable::CCommandTable(QObject* parent) : QObject(parent) {}

QAction* CCommandTable::Add(Spec spec)
{
    auto* action = new QAction(spec.text, this);
    action->setObjectName(QString::number(spec.id));
    action->setData(spec.id);
    if (!spec.keys.isEmpty()) action->setShortcut(spec.keys);
    if (!spec.prompt.isEmpty()) action->setStatusTip(spec.prompt);
    action->setCheckable(static_cast<bool>(spec.checked));
    const int id = spec.id;
    connect(action, &QAction::triggered, this, [this, id] { Run(id); });
    commands_.insert(id, Entry{std::move(spec), action});
    return action;
}

QAction* CCommandTable::Action(int id) const
{
    auto it = commands_.constFind(id);
    return it == commands_.cend() ? nullptr : it->action;
}

bool CCommandTable::IsAdministratorOnly(int id) const
{
    auto it = commands_.constFind(id);
    return it != commands_.cend() && it->spec.administratorOnly;
}

CommandState CCommandTable::State(int id) const
{
    CommandState state;
    if (view_) {
        if (IViewCommands* view = view_(); view && view->UpdateCommand(id, state)) return state;
    }
    auto it = commands_.constFind(id);
    if (it == commands_.cend()) return state;
    const Spec& spec = it->spec;
    state.enabled = !spec.enabled || spec.enabled();
    state.checkable = static_cast<bool>(spec.checked);
    state.checked = state.checkable && spec.checked();
    return state;
}

void CCommandTable::Update()
{
    if (updating_) return;
    updating_ = true;
    for (auto it = commands_.begin(); it != commands_.end(); ++it) {
        const CommandState state = State(it.key());
        QAction* action = it->action;
        action->setEnabled(state.enabled);
        action->setCheckable(state.checkable);
        if (state.checkable) action->setChecked(state.checked);
    }
    updating_ = false;
}

bool CCommandTable::Run(int id)
{
    auto it = commands_.constFind(id);
    if (it == commands_.cend()) return false;
    if (it->spec.administratorOnly && !(isAdministrator_ && isAdministrator_())) {
        // The menu hides nothing from a stale toolbar or a shortcut: ask again here.
        ShowMessage(QStringLiteral("This command is reserved to administrators."), PromptIcon::Stop);
        Update();
        return false;
    }
    const CommandState state = State(id);
    if (!state.enabled) {
        Update();
        return false;
    }
    IViewCommands* view = view_ ? view_() : nullptr;
    CommandState viewState;
    if (view && view->UpdateCommand(id, viewState))
        view->RunCommand(id);
    else if (it->spec.run)
        it->spec.run();
    emit CommandRan(id);
    Update();
    return true;
}
