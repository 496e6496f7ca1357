#include "shell/VeltraApp.h"

#include "classifier/TreeCache.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/PromptService.h"
#include "platform/Settings.h"
#include "platform/TextFile.h"
#include "processes/NaxoProcess.h"
#include "processes/dialogs/ProcessDialogs.h"
#include "shell/AcquisitionCommands.h"
#include "shell/MainFrame.h"
#include "shell/StartupDialogs.h"
#include "shell/UserCheck.h"
#include "shell/VeltraManager.h"
#include "store/UserManager.h"
#include "store/dialogs/UserAdminDlgs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <exception>

namespace {
CVeltraApp* g_app = nullptr;

// The user's folder from the home directory stored with the user (drive-relative, as
// ":\Veltra\Users") and the login. The stored default names the installation's users
// folder, built here by the paths module like every other path.
QString UserFolder(const QString& storedHome, const QString& login)
{
    QString home = BackslashToSlash(storedHome);
    if (home.startsWith(QLatin1Char(':'))) home.remove(0, 1);
    while (home.endsWith(QLatin1Char('/'))) home.chop(1);
    if (home.compare(QLatin1String("/Veltra/Users"), Qt::CaseInsensitive) == 0) return Paths::UserDir(login);
    return QDir::cleanPath(GetCurrentDriveLetter() + QLatin1Char('/') + home + QLatin1Char('/') + login);
}
}  // namespace

CVeltraApp* TheApp()
{
    return g_app;
}

CVeltraApp::CVeltraApp()
{
    g_app = this;
    SetProcessHost(this);
    SetSession(this);
    SetProcessTableWriteLock(&m_guard);
}

CVeltraApp::~CVeltraApp()
{
    // Runs still going end here: their workers report to this object, so they are joined
    // before any of it goes.
    {
        std::lock_guard lock(m_processMutex);
        m_activeProcesses.KillAll();
    }
    m_workers.JoinAll();
    SetProcessTableWriteLock(nullptr);
    m_mainFrame.reset();
    m_document.reset();
    if (ProcessHost() == this) SetProcessHost(nullptr);
    if (&Session() == this) SetSession(nullptr);
    if (g_app == this) g_app = nullptr;
}

QString CVeltraApp::GetInstallPath()
{
    return Paths::InstallRoot();
}

bool CVeltraApp::InitInstance(const QStringList& arguments)
{
    m_loginCancelled = false;
    // Settings that cannot be read leave every value at its default: the user is told which
    // file it is before anything runs on them.
    if (const QString problem = Settings::ReadProblem(); !problem.isEmpty())
        ShowMessage(problem, PromptIcon::Exclamation);
    // Every event is offered to the scanner source first, from the first one on.
    m_scanner = std::make_unique<CScannerConnection>();
    const auto buildMainWindow = [this] {
        m_document = std::make_unique<CVeltraManager>(this);
        m_mainFrame = std::make_unique<CMainFrame>(*this, *m_document);
    };
    if (m_hooks.showSplash) {
        m_hooks.showSplash();
    } else {
        // The main window is built while the splash is up, so the login follows its click at
        // once; a click during the building waits for it in the splash's queue.
        CSplashDlg splash;
        std::exception_ptr failure;
        QTimer::singleShot(0, &splash, [&] {
            try {
                buildMainWindow();
            } catch (...) {
                failure = std::current_exception();
            }
        });
        splash.exec();
        if (failure) std::rethrow_exception(failure);
    }
    if (!m_mainFrame) buildMainWindow();

    // A page image named on the command line opens before the login.
    const auto file = std::find_if(arguments.begin(), arguments.end(),
                                   [](const QString& a) { return !a.startsWith(QLatin1Char('-')); });
    if (file != arguments.end()) {
        if (!m_document->OnOpenDocument(*file)) return false;
    } else {
        m_document->OnNewDocument();
    }

    // The whole screen also where no window manager maximises windows.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) m_mainFrame->setGeometry(screen->availableGeometry());
    m_mainFrame->showMaximized();

    std::optional<LoginAnswer> answer;
    if (m_hooks.askLogin) {
        answer = m_hooks.askLogin();
    } else {
        CLoginDlg login(m_mainFrame.get());
        if (login.exec() == QDialog::Accepted) answer = LoginAnswer{login.GetLogin(), login.GetPassword()};
    }
    if (!answer) {
        m_loginCancelled = true;
        return false;
    }

    m_login = answer->login;
    m_document->SetLogin(m_login);
    bool ok = CheckLoginAndFolder(answer->password);
    if (ok && CUserManager::MustChooseRootPassword(m_login)) ok = ChooseRootPassword(answer->password);
    answer->password.fill(QChar());
    if (!ok) return false;
    // The first analysis finds the user's tree read, or waits only for the rest of it.
    PreloadTree(m_document->Training().TreeFileFor(m_login));
    // Learner runs of a workbench that was killed get their rows now.
    RecordAbandonedRuns();
    emit SessionChanged();
    // The login window hands the focus to no one as it closes: the keys go to the workbench.
    m_mainFrame->activateWindow();
    return true;
}

void CVeltraApp::SetAdministrator(int administrator)
{
    if (administrator == m_administrator) return;
    m_administrator = administrator;
    emit SessionChanged();
}

bool CVeltraApp::CheckLoginAndFolder(const QString& password)
{
    QString type;
    QString home;
    const UserCheck& check = m_hooks.checkUser ? m_hooks.checkUser : DefaultUserCheck();
    const int answer = check(password, m_login, type, home);
    // Without the users there is no folder to look for: the check has said why.
    if (answer == kUsersUnreadable) return false;
    if (answer == 0) {
        if (type == QLatin1String("A") || type == QLatin1String("a")) SetAdministrator(1);
        // A login is a folder name: one that could leave the users' folder has none.
        if (Paths::IsValidNamePart(m_login, false)) m_userFolder = UserFolder(home, m_login);
    }
    if (m_userFolder.isEmpty() || !QFileInfo(m_userFolder).isDir()) {
        m_userFolder.clear();
        ShowMessage(QStringLiteral("User's directory not found.ERROR!"), PromptIcon::Stop);
        return false;
    }
    return true;
}

bool CVeltraApp::ChooseRootPassword(const QString& current)
{
    std::optional<QString> chosen;
    if (m_hooks.chooseNewPassword) {
        chosen = m_hooks.chooseNewPassword(m_login, current);
    } else {
        CNewPasswordDlg dialog(m_login, current, m_mainFrame.get());
        if (dialog.exec() == QDialog::Accepted) chosen = dialog.Password();
    }
    if (!chosen) {
        ShowMessage(QStringLiteral("The installation's default password can't be kept: log in again and choose a "
                                   "new password."),
                    PromptIcon::Stop);
        return false;
    }
    try {
        CUserManager::SetRootPassword(*chosen);
    } catch (const VeltraError& error) {
        ShowMessage(error.text(), PromptIcon::Stop);
        return false;
    }
    return true;
}

void CVeltraApp::RecordProcessEnd(CNaxoProcess* process)
{
    std::lock_guard lock(m_processMutex);
    const QString state = process->GetState() == QLatin1String("TERMINATED") ? QStringLiteral("TERMINATED")
                                                                             : QStringLiteral("INTERRUPTED");
    m_guard.AddProcessRow(process->GetUserName(), process->GetProcessType(), state, process->GetProblem());
    // The table says only that the run was interrupted; the learner's report says why.
    if (const QString cause = process->GetEndCause(); state == QLatin1String("INTERRUPTED") && !cause.isEmpty()) {
        const QString text =
            QStringLiteral("The learning process of %1 was interrupted: %2.").arg(process->GetUserName(), cause);
        QMetaObject::invokeMethod(
            this, [text] { ShowMessage(text, PromptIcon::Exclamation); }, Qt::QueuedConnection);
    }
    m_activeProcesses.Remove(process);
}

bool CVeltraApp::OnAppExit()
{
    // Nothing unsaved is lost silently: the document's questions come first.
    if (m_document && !m_document->SaveModified()) return false;

    if (m_activeProcesses.GetCount() > 0) {
        const QString question =
            QStringLiteral("There exist %1 processes still active. Exit?").arg(m_activeProcesses.GetCount());
        if (Prompt().MessageBox(question, kAppCaption, PromptIcon::None, PromptButtons::OkCancel) != PromptAnswer::Ok)
            return false;
        {
            // Runs may have ended while the question was open: count again under the mutex.
            std::lock_guard lock(m_processMutex);
            m_guard.SetPendingRows(m_activeProcesses.GetCount());
            m_activeProcesses.KillAll();
        }
        // Each killed run's worker stores its row meanwhile; a worker that never reports
        // does not keep the program from ending.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_exitWaitMs);
        while (!(m_activeProcesses.IsDone() && m_guard.AllRowsRecorded())) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            m_guard.WaitAllRowsRecorded(static_cast<int>(std::min<long long>(left.count(), 50)));
        }
        // Every killed learner is gone, so its worker ends as soon as its row is stored.
        m_workers.JoinAll();
    }
    m_quitRequested = true;
    QCoreApplication::exit(0);
    return true;
}

void CVeltraApp::Beep()
{
    QMetaObject::invokeMethod(
        this, [] { Prompt().Beep(); }, Qt::QueuedConnection);
}

void CVeltraApp::OnDisplayProcesses()
{
    if (!m_administrator) return;
    CDisplayProcessesDlg dialog(m_mainFrame.get());
    if (dialog.exec() != QDialog::Accepted) return;
    if (dialog.Terminated() == 1) {
        m_guard.ShowTerminatedProcesses();
    } else if (dialog.Active() == 1) {
        m_activeProcesses.ShowActiveProcesses();
    }
}

void CVeltraApp::CloseMainWindow()
{
    if (m_mainFrame) QMetaObject::invokeMethod(m_mainFrame.get(), &QWidget::close, Qt::QueuedConnection);
}

void CVeltraApp::OnAppAbout()
{
    CAboutDlg about(m_mainFrame.get());
    about.exec();
}
