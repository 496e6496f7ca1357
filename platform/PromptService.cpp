/*
 * Holds the prompt service in force and routes every message through it, falling back to a
 * built-in ScriptedPromptService when none is installed. The scripted service records each prompt
 * in m_shown and takes answers from a queue, oldest first. Every public member locks m_mutex, and
 * Next relies on that lock being held. A queued answer of the wrong kind for a prompt is used up
 * but ignored, so the prompt gets its default answer.
 */
#include "platform/PromptService.h"

#include <atomic>

namespace {
ScriptedPromptService& StandIn()
{
    // Built on first use and lives until program exit, so Prompt() can always hand back a valid
    // reference.
    static ScriptedPromptService service;
    return service;
}
// Atomic, so one thread can install the service while another reads it without a data race on the
// pointer.
std::atomic<IPromptService*> g_service{nullptr};

// The default answer when nothing usable is queued; for example, YesNoCancel gives Yes.
PromptAnswer FirstButton(PromptButtons buttons)
{
    switch (buttons) {
    case PromptButtons::Ok:
    case PromptButtons::OkCancel: return PromptAnswer::Ok;
    case PromptButtons::YesNo:
    case PromptButtons::YesNoCancel: return PromptAnswer::Yes;
    case PromptButtons::RetryCancel: return PromptAnswer::Retry;
    case PromptButtons::AbortRetryIgnore: return PromptAnswer::Abort;
    }
    // Only a value outside the listed enumerators reaches here.
    return PromptAnswer::Ok;
}
}  // namespace

IPromptService& Prompt()
{
    IPromptService* service = g_service.load();
    return service ? *service : StandIn();
}

void SetPromptService(IPromptService* service)
{
    g_service.store(service);
}

PromptAnswer ShowMessage(const QString& text, PromptIcon icon, PromptButtons buttons)
{
    return Prompt().MessageBox(text, kAppCaption, icon, buttons);
}

void ShowProblem(const Problem& problem)
{
    ShowMessage(problem.text, problem.icon);
}

void ShowProblems(const Problems& problems)
{
    for (const Problem& problem : problems) ShowProblem(problem);
}

bool ShowIfFailed(const Status& status)
{
    if (!status) ShowProblem(status.problem());
    return status.ok();
}

void ScriptedPromptService::Queue(Answer answer)
{
    std::lock_guard lock(m_mutex);
    // Answers are used in the order they were queued, one per prompt that takes an answer.
    m_answers.push_back(std::move(answer));
}

std::vector<ScriptedPromptService::Shown> ScriptedPromptService::shown() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy made under the lock, so the caller can read it while other threads keep
    // prompting.
    return m_shown;
}

QStringList ScriptedPromptService::texts() const
{
    std::lock_guard lock(m_mutex);
    QStringList result;
    for (const Shown& s : m_shown)
        if (s.kind == Kind::Message) result << s.text;
    return result;
}

void ScriptedPromptService::Clear()
{
    std::lock_guard lock(m_mutex);
    m_shown.clear();
    // Also drops any answers not yet used, so a later script starts with an empty queue.
    m_answers.clear();
}

std::optional<ScriptedPromptService::Answer> ScriptedPromptService::Next()
{
    // Takes no lock of its own; every caller already holds m_mutex.
    if (m_answers.empty()) return std::nullopt;
    // A copy, not a move: the answers are shared Qt values, and moving out of the variant
    // makes GCC warn of a read before initialisation in optimised builds.
    const Answer next = m_answers.front();
    m_answers.pop_front();
    return next;
}

PromptAnswer ScriptedPromptService::MessageBox(const QString& text, const QString& caption, PromptIcon icon,
                                               PromptButtons buttons)
{
    std::lock_guard lock(m_mutex);
    m_shown.push_back({Kind::Message, text, caption, icon, buttons, {}});
    if (auto a = Next()) {
        // A string or list answer is used up here, but the message falls back to its first button.
        if (auto* answer = std::get_if<PromptAnswer>(&*a)) return *answer;
    }
    return FirstButton(buttons);
}

std::optional<QString> ScriptedPromptService::NextText(Kind kind, const QString& caption, const QString& folder)
{
    std::lock_guard lock(m_mutex);
    // The chooser's caption goes into both text and caption; icon and buttons are placeholders.
    m_shown.push_back({kind, caption, caption, PromptIcon::None, PromptButtons::Ok, folder});
    if (auto a = Next()) {
        if (auto* s = std::get_if<QString>(&*a)) return *s;
        // A list gives its first entry; an empty list or std::nullopt counts as Cancel.
        if (auto* l = std::get_if<QStringList>(&*a)) return l->isEmpty() ? std::nullopt : std::optional(l->first());
    }
    return std::nullopt;
}

std::optional<QString> ScriptedPromptService::OpenFileName(const QString& caption, const QString& folder,
                                                           const QString&)
{
    return NextText(Kind::OpenFile, caption, folder);
}

std::optional<QStringList> ScriptedPromptService::OpenFileNames(const QString& caption, const QString& folder,
                                                                const QString&)
{
    std::lock_guard lock(m_mutex);
    m_shown.push_back({Kind::OpenFiles, caption, caption, PromptIcon::None, PromptButtons::Ok, folder});
    if (auto a = Next()) {
        if (auto* l = std::get_if<QStringList>(&*a)) return *l;
        // A single string answers as a one-entry list.
        if (auto* s = std::get_if<QString>(&*a)) return QStringList{*s};
    }
    return std::nullopt;
}

std::optional<QString> ScriptedPromptService::SaveFileName(const QString& caption, const QString& folder,
                                                           const QString&)
{
    return NextText(Kind::SaveFile, caption, folder);
}

std::optional<QString> ScriptedPromptService::ExistingFolder(const QString& caption, const QString& folder)
{
    return NextText(Kind::Folder, caption, folder);
}

std::optional<QString> ScriptedPromptService::Text(const QString& caption, const QString& label, const QString&)
{
    // A non-empty label is recorded in place of the caption; no start folder applies.
    return NextText(Kind::Text, label.isEmpty() ? caption : label);
}

void ScriptedPromptService::Beep()
{
    std::lock_guard lock(m_mutex);
    // A beep is recorded but uses up no queued answer.
    m_shown.push_back({Kind::Beep, {}, {}, PromptIcon::None, PromptButtons::Ok, {}});
}
