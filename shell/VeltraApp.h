// The program's application object: the start-up (splash, settings, document and main
// window, command line, login and user check, the user's folder), what every part asks
// about the logged-in user, the learner-process bookkeeping, and the orderly exit.
#pragma once

#include "processes/ActiveProcessList.h"
#include "processes/LearnerWorkers.h"
#include "processes/ProcessHost.h"
#include "processes/ProcessTableGuard.h"
#include "store/SessionContext.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class CMainFrame;
class CScannerConnection;
class CVeltraManager;
class CNaxoProcess;

class CVeltraApp : public QObject, public IProcessHost, public ISessionContext {
    Q_OBJECT
public:
    struct LoginAnswer {
        QString login;
        QString password;
    };
    // 0 when the login exists and the password matches its stored salted hash; then
    // `type` and `home` are filled. Otherwise 1, after the check showed its message, or
    // kUsersUnreadable when the users could not be read (also after its message).
    static constexpr int kUsersUnreadable = 2;
    using UserCheck = std::function<int(const QString& password, const QString& login, QString& type, QString& home)>;
    // The steps of the start-up that talk to the user, replaceable by tests.
    struct StartupHooks {
        std::function<void()> showSplash;
        std::function<std::optional<LoginAnswer>()> askLogin;  // nothing: Cancel
        UserCheck checkUser;
        // The new password of a root user still on the installation's default (the one just
        // typed is `current`); nothing: Cancel.
        std::function<std::optional<QString>(const QString& login, const QString& current)> chooseNewPassword;
    };

    CVeltraApp();
    ~CVeltraApp() override;

    void SetStartupHooks(StartupHooks hooks) { m_hooks = std::move(hooks); }
    // Start-up; false when the program is to end (after the message that says why).
    // `arguments` are the command-line arguments without the program name.
    bool InitInstance(const QStringList& arguments);
    // The status a program whose start-up answered false ends with: 0 after the login's
    // Cancel, 1 after a message.
    int StartupExitStatus() const { return m_loginCancelled ? 0 : 1; }

    QString GetLogin() const override { return m_login; }
    bool IsAdministrator() const override { return m_administrator; }
    void SetAdministrator(int administrator) override;
    // Closes the main window once the running command has returned; that runs the Exit.
    void CloseMainWindow() override;
    // The folder of the logged-in user, the program's working folder (an absolute path;
    // the process's current directory never changes).
    QString GetUserFolder() const { return m_userFolder; }
    // The installation root, read from the settings on every call.
    static QString GetInstallPath();

    CMainFrame* GetMainFrame() const { return m_mainFrame.get(); }
    CVeltraManager* GetDocument() const { return m_document.get(); }

    // ---- Process bookkeeping --------------------------------------------------------
    std::recursive_mutex& ProcessMutex() override { return m_processMutex; }
    CActiveProcessList& ActiveProcesses() override { return m_activeProcesses; }
    CProcessTableGuard& ProcessTableGuard() override { return m_guard; }
    CLearnerWorkers& LearnerWorkers() override { return m_workers; }
    // Stores the run's row and drops it from the list, holding the process mutex for both
    // so the exit never counts a run whose row is already stored nor misses one to come.
    void RecordProcessEnd(CNaxoProcess* process) override;
    // Posts the beep to the interface thread.
    void Beep() override;

    // ---- Exit -----------------------------------------------------------------------
    // The orderly exit; true when the program ends. The wait for the rows of killed
    // runs gives up after this many milliseconds; the workers are joined after it.
    bool OnAppExit();
    void SetExitWaitLimit(int milliseconds) { m_exitWaitMs = milliseconds; }
    bool IsQuitRequested() const { return m_quitRequested; }

signals:
    // The logged-in user or the administrator flag changed: whatever depends on who works
    // (the commands' rules, the recent-file list) follows.
    void SessionChanged();

public slots:
    void OnAppAbout();
    // The learning and recognition wizards, for an administrator (LearningWizardCommands.cpp).
    void OnStartLearningProcess();
    void OnStartRecognitionProcess();
    // Asks whether to show the running or the ended runs, and shows them.
    void OnDisplayProcesses();

private:
    bool CheckLoginAndFolder(const QString& password);
    // The root user's first login with the installation's default password chooses another;
    // false (after the message) when the user cancels or the new one cannot be stored.
    bool ChooseRootPassword(const QString& current);

    QString m_login;
    int m_administrator = 0;
    CProcessTableGuard m_guard;
    std::recursive_mutex m_processMutex;
    CActiveProcessList m_activeProcesses{m_processMutex};
    // Declared last of the bookkeeping, so it is destroyed first: its workers still use the rest.
    CLearnerWorkers m_workers;

    StartupHooks m_hooks;
    QString m_userFolder;
    std::unique_ptr<CScannerConnection> m_scanner;
    std::unique_ptr<CVeltraManager> m_document;
    std::unique_ptr<CMainFrame> m_mainFrame;
    bool m_loginCancelled = false;
    int m_exitWaitMs = 10000;
    bool m_quitRequested = false;
};

// The program's application object while it exists, else nullptr.
CVeltraApp* TheApp();
