// Every message box, question and file chooser of the program goes through here, so
// tests can answer them and read their texts. The shell installs the Qt service at
// start-up; until then (and in tests) a scripted service answers.
#pragma once

#include "platform/Problem.h"
#include "platform/PromptTypes.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

class IPromptService {
public:
    virtual ~IPromptService() = default;

    virtual PromptAnswer MessageBox(const QString& text, const QString& caption, PromptIcon icon,
                                    PromptButtons buttons) = 0;
    // File choosers answer nothing when the user cancels.
    virtual std::optional<QString> OpenFileName(const QString& caption, const QString& folder,
                                                const QString& filter) = 0;
    virtual std::optional<QStringList> OpenFileNames(const QString& caption, const QString& folder,
                                                     const QString& filter) = 0;
    virtual std::optional<QString> SaveFileName(const QString& caption, const QString& folder,
                                                const QString& filter) = 0;
    virtual std::optional<QString> ExistingFolder(const QString& caption, const QString& folder) = 0;
    // A one-line text question; nothing when cancelled.
    virtual std::optional<QString> Text(const QString& caption, const QString& label, const QString& initial) = 0;
    virtual void Beep() = 0;
};

// The service in force. Never null: a ScriptedPromptService stands in until one is set.
IPromptService& Prompt();
// Installs a service (not owned); nullptr restores the stand-in.
void SetPromptService(IPromptService* service);

// The program's caption for message boxes that name none.
inline const QString kAppCaption = QStringLiteral("Veltra++");

// The common message box: the program's caption, an icon and buttons.
PromptAnswer ShowMessage(const QString& text, PromptIcon icon = PromptIcon::Exclamation,
                         PromptButtons buttons = PromptButtons::Ok);
// Shows a problem a model operation handed back, or each of several in order.
void ShowProblem(const Problem& problem);
void ShowProblems(const Problems& problems);
// Shows the failure of a status; nothing for success. Answers the status's ok().
bool ShowIfFailed(const Status& status);

// Records every prompt and returns queued answers; with no answer queued it takes the
// first button (Ok, Yes, Retry or Abort) and cancels file choosers and text questions.
class ScriptedPromptService : public IPromptService {
public:
    enum class Kind {
        Message,
        OpenFile,
        OpenFiles,
        SaveFile,
        Folder,
        Text,
        Beep
    };
    struct Shown {
        Kind kind;
        QString text;  // message text, or the chooser's caption
        QString caption;
        PromptIcon icon = PromptIcon::None;
        PromptButtons buttons = PromptButtons::Ok;
        QString folder;  // the folder a chooser starts in
    };
    using Answer = std::variant<PromptAnswer, QString, QStringList, std::nullopt_t>;

    void Queue(Answer answer);
    std::vector<Shown> shown() const;
    QStringList texts() const;  // message texts only, in order
    void Clear();

    PromptAnswer MessageBox(const QString& text, const QString& caption, PromptIcon icon,
                            PromptButtons buttons) override;
    std::optional<QString> OpenFileName(const QString& caption, const QString& folder, const QString& filter) override;
    std::optional<QStringList> OpenFileNames(const QString& caption, const QString& folder,
                                             const QString& filter) override;
    std::optional<QString> SaveFileName(const QString& caption, const QString& folder, const QString& filter) override;
    std::optional<QString> ExistingFolder(const QString& caption, const QString& folder) override;
    std::optional<QString> Text(const QString& caption, const QString& label, const QString& initial) override;
    void Beep() override;

private:
    std::optional<Answer> Next();
    std::optional<QString> NextText(Kind kind, const QString& caption, const QString& folder = {});

    mutable std::mutex m_mutex;
    std::deque<Answer> m_answers;
    std::vector<Shown> m_shown;
};

// Installs a scripted service for the lifetime of a test scope.
class ScopedScriptedPrompt : public ScriptedPromptService {
public:
    ScopedScriptedPrompt() { SetPromptService(this); }
    ~ScopedScriptedPrompt() override { SetPromptService(nullptr); }
};
