// The one table of the program's commands. Each command is a QAction with a rule that
// says whether it is enabled (and checked) now; the rules are re-evaluated before a menu
// shows and after every state change, and once more when the command runs, so a command
// reached while its rule says no (a shortcut, a stale toolbar) does nothing.
// The view shown in the main window is asked first, as commands went to the active view
// before the document.
#pragma once

#include <QHash>
#include <QKeySequence>
#include <QObject>
#include <QString>
#include <functional>
#include <utility>

class QAction;

struct CommandState {
    bool enabled = false;
    bool checked = false;
    bool checkable = false;
};

// A view that handles some commands itself.
class IViewCommands {
public:
    virtual ~IViewCommands() = default;
    // Answers whether the view handles `id`; if so fills its state.
    virtual bool UpdateCommand(int id, CommandState& state) = 0;
    virtual void RunCommand(int id) = 0;
};

class CCommandTable : public QObject {
    Q_OBJECT
public:
    using Rule = std::function<bool()>;
    using Handler = std::function<void()>;

    struct Spec {
        Spec() = default;
        // The rules and the administrator mark may be left out: always enabled, not
        // checkable, for every user.
        Spec(int id, QString text, QKeySequence keys, QString prompt, Handler run, Rule enabled = {}, Rule checked = {},
             bool administratorOnly = false)
            : id(id),
              text(std::move(text)),
              keys(std::move(keys)),
              prompt(std::move(prompt)),
              run(std::move(run)),
              enabled(std::move(enabled)),
              checked(std::move(checked)),
              administratorOnly(administratorOnly)
        {
        }
        int id = 0;
        QString text;       // menu text with its "&" marks
        QKeySequence keys;  // shortcut, may be empty
        QString prompt;     // status-bar prompt
        Handler run;
        Rule enabled;  // empty: always enabled
        Rule checked;  // empty: not checkable
        bool administratorOnly = false;
    };

    explicit CCommandTable(QObject* parent = nullptr);

    QAction* Add(Spec spec);
    QAction* Action(int id) const;
    bool Contains(int id) const { return m_commands.contains(id); }
    bool IsAdministratorOnly(int id) const;

    // Why the command is greyed now, in the user's words ("" for no reason given); asked
    // only while its rule says no.
    void SetGreyedReason(int id, std::function<QString()> reason) { m_greyedReasons.insert(id, std::move(reason)); }
    QString GreyedReason(int id) const;

    // Who is an administrator, asked when an administrator-only command runs.
    void SetAdministratorQuery(Rule isAdministrator) { m_isAdministrator = std::move(isAdministrator); }
    // The view asked before the table's own rules; nullptr for none.
    void SetViewProvider(std::function<IViewCommands*()> provider) { m_view = std::move(provider); }

    // The current state of one command (the view's, else the table's rule).
    CommandState State(int id) const;
    // Re-evaluates every rule into its action.
    void Update();
    // Runs the command if it is enabled now; an administrator-only command run by anyone
    // else is refused with a message. Answers whether it ran.
    bool Run(int id);

signals:
    void CommandRan(int id);

private:
    struct Entry {
        Spec spec;
        QAction* action = nullptr;
    };
    QHash<int, Entry> m_commands;
    QHash<int, std::function<QString()>> m_greyedReasons;
    Rule m_isAdministrator;
    std::function<IViewCommands*()> m_view;
    bool m_updating = false;
};
