/*
 * Commands are kept by id, each with its Spec and a QAction the table owns, and triggering the
 * action goes through Run. State asks the view provider first and falls back to the Spec's rules.
 * Update copies those states into every action. Run checks the long operation, the administrator
 * query and the state once more, then dispatches to the view or to the Spec's handler, emits
 * CommandRan and refreshes.
 */
#include "shell/CommandTable.h"

#include "platform/PromptService.h"
#include "shell/ProgressWindow.h"

#include <QAction>

CCommandTable::CCommandTable(QObject* parent) : QObject(parent) {}

QAction* CCommandTable::Add(Spec spec)
{
    // Parented to the table, so the action is deleted with it.
    auto* action = new QAction(spec.text, this);
    action->setObjectName(QString::number(spec.id));
    action->setData(spec.id);
    if (!spec.keys.isEmpty()) action->setShortcut(spec.keys);
    if (!spec.prompt.isEmpty()) action->setStatusTip(spec.prompt);
    action->setCheckable(static_cast<bool>(spec.checked));
    const int id = spec.id;
    // The id is copied for the lambda because spec is moved into the hash on the next line.
    connect(action, &QAction::triggered, this, [this, id] { Run(id); });
    // An id added twice keeps only the later entry.
    m_commands.insert(id, Entry{std::move(spec), action});
    return action;
}

QAction* CCommandTable::Action(int id) const
{
    auto it = m_commands.constFind(id);
    return it == m_commands.cend() ? nullptr : it->action;
}

bool CCommandTable::IsAdministratorOnly(int id) const
{
    auto it = m_commands.constFind(id);
    return it != m_commands.cend() && it->spec.administratorOnly;
}

CommandState CCommandTable::State(int id) const
{
    CommandState state;
    if (m_view) {
        // A view that claims the id decides its whole state; the Spec's rules are not read.
        if (IViewCommands* view = m_view(); view && view->UpdateCommand(id, state)) return state;
    }
    auto it = m_commands.constFind(id);
    // An unknown id answers the default: disabled, unchecked, not checkable.
    if (it == m_commands.cend()) return state;
    const Spec& spec = it->spec;
    state.enabled = !spec.enabled || spec.enabled();
    state.checkable = static_cast<bool>(spec.checked);
    state.checked = state.checkable && spec.checked();
    return state;
}

QString CCommandTable::GreyedReason(int id) const
{
    auto it = m_greyedReasons.constFind(id);
    if (it == m_greyedReasons.cend() || !*it || State(id).enabled) return {};
    return (*it)();
}

void CCommandTable::Update()
{
    // Guards against re-entry if a rule or the view leads back into Update.
    if (m_updating) return;
    m_updating = true;
    for (auto it = m_commands.begin(); it != m_commands.end(); ++it) {
        const CommandState state = State(it.key());
        QAction* action = it->action;
        action->setEnabled(state.enabled);
        // A greyed entry says why where the pointer rests on it.
        const auto reason = m_greyedReasons.constFind(it.key());
        if (reason != m_greyedReasons.cend() && *reason) action->setToolTip(state.enabled ? QString() : (*reason)());
        action->setCheckable(state.checkable);
        if (state.checkable) action->setChecked(state.checked);
    }
    m_updating = false;
}

bool CCommandTable::Run(int id)
{
    auto it = m_commands.constFind(id);
    // One command at a time: none starts while another's long work runs.
    if (it == m_commands.cend() || IsLongOperationRunning()) return false;
    // With no administrator query set, every user counts as not an administrator.
    if (it->spec.administratorOnly && !(m_isAdministrator && m_isAdministrator())) {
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
    IViewCommands* view = m_view ? m_view() : nullptr;
    CommandState viewState;
    if (view && view->UpdateCommand(id, viewState))
        view->RunCommand(id);
    else if (it->spec.run)
        it->spec.run();
    emit CommandRan(id);
    Update();
    return true;
}
