// What the learning and recognition wizards and their pages need of the program around
// them, handed in by the shell: the running learner runs, the document dialog and work
// document of the prepare-process dialog, the progress display and the question asked when
// the recogniser takes long. Tests replace any of them.
#pragma once

#include "processes/PrepareProcess.h"
#include "relational/RecogniserProcess.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class CActiveProcessList;
class IProgress;
class QWidget;

struct WizardContext {
    QWidget* parent = nullptr;
    // The logged-in login, listed on the user page whatever its type.
    QString loggedIn;
    // The running learner runs: the in-use checks (null: none are checked).
    CActiveProcessList* processes = nullptr;
    // Include of the prepare-process dialog: one of the user's documents, nothing for Cancel;
    // with a class given (understanding), one of the documents of that class.
    std::function<std::optional<QString>(const QString& login, const std::optional<ClassLabelName>& documentClass)>
        chooseDocument;
    // The work document that writes pages for the user; by default the stored pages' examples.
    std::function<std::unique_ptr<IPrepareWorkDocument>(const QString& login)> workDocument = [](const QString& login) {
        return PageWorkDocument(login);
    };
    // The stored documents; by default the database's.
    std::function<std::unique_ptr<IPrepareStore>()> store = [] { return DatabasePrepareStore(); };
    // Runs a long piece of a wizard's work (the recognition run, the writing of a training or
    // test file) with progress and Cancel; false when the user cancelled. Empty: the work
    // runs at once with no progress.
    std::function<bool(const QString& text, const std::function<void(IProgress&)>& work)> runLong;
    // Puts what such a work asks of the user to the user on the interface thread. Empty: at once.
    std::function<void(const std::function<void()>& ask)> onInterfaceThread;
    // Asked each time the recogniser has not ended within one wait (on the work's thread).
    RecogniserProcess::KeepWaiting keepWaiting;
    int recogniserWaitMs = RecogniserProcess::kWaitMs;
    // Runs the prepare-process dialog; true when it ended with OK. Empty: the dialog itself.
    std::function<bool(const PrepareRequest&)> prepare;

    // Runs `prepare`, or the prepare-process dialog over the parent.
    bool Prepare(const PrepareRequest& request) const;
    // Runs `work` through runLong, or at once; false when cancelled.
    bool RunLong(const QString& text, const std::function<void(IProgress&)>& work) const;
    // Runs `ask` through onInterfaceThread, or at once.
    void Ask(const std::function<void()>& ask) const;
};
