/*
 * Drives the shell's startup from end to end through ShellFixture's Start and StartWith, with a
 * scripted prompt that records every message shown. The tests check which messages appear and in
 * what order, the exit status, the administrator flag, the user folder and the state of the main
 * frame after login. Other cases cover a damaged settings file, users stored as salted hashes, a
 * root account that must replace its default password, database settings that cannot work, and the
 * install path. A separate test covers the login dialog's field checks.
 */
#include "tests/shell/ShellFixture.h"

#include "platform/Database.h"
#include "shell/CommandIds.h"
#include "store/PasswordHash.h"
#include "store/Schema.h"
#include "store/SessionContext.h"
#include "store/UserManager.h"
#include "store/UtenteSet.h"

#include <QMenu>
#include <QMenuBar>
#include <QSqlQuery>
#include <unistd.h>
#include <vector>

namespace {

// Adds nothing of its own; the fixture supplies Start, StartWith, m_prompt, m_app, m_users and the
// hooks the tests set.
class Startup : public ShellFixture {};

TEST_F(Startup, WrongPasswordEndsWithBothMessages)
{
    // A wrong password shows two messages in a fixed order, the second with the Stop icon, and
    // ends with status 1.
    EXPECT_FALSE(Start("root", "wrong"));
    EXPECT_EQ(m_prompt.texts(), QStringList({"User not found. ERROR! \t   ", "User's directory not found.ERROR!"}));
    EXPECT_EQ(m_prompt.shown().back().icon, PromptIcon::Stop);
    EXPECT_EQ(m_app->IsAdministrator(), 0);
    EXPECT_EQ(m_app->StartupExitStatus(), 1);
}

TEST_F(Startup, CancelledLoginEndsWithoutAMessage)
{
    // Cancelling the login is not a failure: no message appears and the status is 0, not the 1
    // that a wrong password gives.
    m_cancelLogin = true;
    EXPECT_FALSE(Start("root", "s3cret"));
    EXPECT_TRUE(m_prompt.texts().isEmpty());
    EXPECT_EQ(m_app->StartupExitStatus(), 0);
}

TEST_F(Startup, ASettingsFileThatCannotBeReadIsNamedFirstAndLeftAsItIs)
{
    // A settings file some other program wrote a binary block into.
    QFile file(Settings::FilePath());
    // Four bytes appended in binary mode make the settings file unreadable as text; its contents
    // are saved so they can be compared after startup.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(QByteArray("\0\x01\xff\xfe", 4));
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // The login is cancelled so that the first recorded message can only come from reading the
    // settings.
    m_cancelLogin = true;
    EXPECT_FALSE(Start("root", "s3cret"));
    ASSERT_FALSE(m_prompt.texts().isEmpty());
    EXPECT_TRUE(m_prompt.texts().first().startsWith("The settings file " +
                                                    QDir::toNativeSeparators(Settings::FilePath()) +
                                                    " cannot be read"))
        << m_prompt.texts().first().toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Startup names the file but does not rewrite it: the bytes are unchanged.
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(Startup, RightPasswordReachesTheMainWindow)
{
    ASSERT_TRUE(Start("root", "s3cret"));
    EXPECT_TRUE(m_prompt.texts().isEmpty());
    EXPECT_EQ(m_app->GetLogin(), "root");
    EXPECT_EQ(m_app->IsAdministrator(), 1);
    EXPECT_EQ(Doc().User().Login(), "root");
    EXPECT_EQ(QDir(m_app->GetUserFolder()), QDir(Paths::UserDir("root")));
    EXPECT_TRUE(Frame().isVisible());
    // Nothing open: the document panes are greyed with their names alone.
    EXPECT_EQ(Frame().PaneText(Pane::Document), "Document:");
    // With no document open, the document, page and class panes are disabled and show only their
    // labels.
    EXPECT_FALSE(Frame().IsPaneEnabled(Pane::Document));
    EXPECT_FALSE(Frame().IsPaneEnabled(Pane::Page));
    EXPECT_FALSE(Frame().IsPaneEnabled(Pane::DocClass));
    EXPECT_EQ(Frame().PaneText(Pane::DocClass), "DocClass:");
    EXPECT_EQ(Frame().windowTitle(), "Untitled - Veltra++");
}

TEST_F(Startup, OrdinaryUserIsNoAdministratorAndIsToldWhyTheLearningCommandsAreGreyed)
{
    ASSERT_TRUE(Start("user1", "pw1"));
    EXPECT_EQ(m_app->IsAdministrator(), 0);
    QMenu* learning = nullptr;
    for (QAction* top : Frame().menuBar()->actions())
        if (top->text().remove('&') == "Learning") learning = top->menu();
    ASSERT_NE(learning, nullptr);
    // Emitting aboutToShow by hand runs the menu's enable pass, which both greys the command and
    // sets the status hint.
    emit learning->aboutToShow();
    EXPECT_FALSE(Enabled(Cmd::StartLearningProcess));
    EXPECT_EQ(Frame().StatusMessage(), CMainFrame::AdministratorCommandsHint());

    // An administrator is not told.
    Frame().ShowStatusMessage(QString());
    ASSERT_TRUE(Start("root", "s3cret"));
    for (QAction* top : Frame().menuBar()->actions())
        if (top->text().remove('&') == "Learning") emit top->menu()->aboutToShow();
    EXPECT_TRUE(Frame().StatusMessage().isEmpty());
}

TEST_F(Startup, MissingUserFolderEndsTheProgram)
{
    // With the folder gone, the login itself succeeds, so only the directory message appears.
    ASSERT_TRUE(QDir(Paths::UserDir("user1")).removeRecursively());
    EXPECT_FALSE(Start("user1", "pw1"));
    EXPECT_EQ(m_prompt.texts(), QStringList({"User's directory not found.ERROR!"}));
}

TEST_F(Startup, LoginThatWouldLeaveTheUsersFolderHasNoFolder)
{
    // A login containing "../" would resolve outside the users' folder, so no folder is set and
    // the directory message appears.
    m_users.push_back({"../root", "x", "U"});
    EXPECT_FALSE(Start("../root", "x"));
    EXPECT_EQ(m_prompt.texts(), QStringList({"User's directory not found.ERROR!"}));
    EXPECT_TRUE(m_app->GetUserFolder().isEmpty());
}

TEST_F(Startup, PageOnTheCommandLineIsOpenedBeforeTheLogin)
{
    const QString page = MakePage("page.png");
    bool loadedAtLogin = false;
    // The hook runs at login time, so it records whether the command-line page had already been
    // loaded by then.
    m_beforeLogin = [&] { loadedAtLogin = Doc().Page().IsImageLoaded() == 1; };
    ASSERT_TRUE(Start("root", "s3cret", {page}));
    EXPECT_TRUE(loadedAtLogin);
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::Image);
    EXPECT_FALSE(Doc().IsModified());
    EXPECT_EQ(Frame().windowTitle(), "page.png - Veltra++");
    EXPECT_TRUE(Frame().IsPaneEnabled(Pane::Page));
    EXPECT_EQ(Frame().PaneText(Pane::Page), "Page:1/1");
    // Opening the page records its absolute path first in the recent files.
    EXPECT_EQ(Frame().RecentFiles().value(0), QFileInfo(page).absoluteFilePath());
}

TEST_F(Startup, UnreadableFileOnTheCommandLineEndsTheProgram)
{
    // A file that cannot be opened ends startup with exactly one message.
    EXPECT_FALSE(Start("root", "s3cret", {driveRoot() + "/missing.tif"}));
    EXPECT_EQ(m_prompt.texts().size(), 1);
}

TEST_F(Startup, TheUsersTableDecidesWithTheStoredSaltedHash)
{
    const QSqlDatabase db = Db::ThreadConnection();
    EnsureSchema(db);
    CUtenteSet(db).AddUser("root", "s3cret", "A", ":\\Veltra\\Users");
    CUtenteSet(db).AddUser("user1", "pw1", "U", ":\\Veltra\\Users");
    QSqlQuery stored = Db::Exec(db, "SELECT PASSWORD FROM \"Utente\" WHERE LOGIN = ?", {"root"});
    ASSERT_TRUE(stored.next());
    // The stored value does not contain the plain password.
    EXPECT_FALSE(stored.value(0).toString().contains("s3cret"));

    // The check is case-sensitive: "S3CRET" is refused with the same two messages as any wrong
    // password.
    EXPECT_FALSE(StartWith("root", "S3CRET", {}, false));
    EXPECT_EQ(m_prompt.texts(), QStringList({"User not found. ERROR! \t   ", "User's directory not found.ERROR!"}));
    m_prompt.Clear();
    EXPECT_FALSE(StartWith("nobody", "s3cret", {}, false));
    EXPECT_EQ(m_prompt.texts().value(0), "User not found. ERROR! \t   ");
    m_prompt.Clear();

    ASSERT_TRUE(StartWith("user1", "pw1", {}, false));
    EXPECT_EQ(m_app->IsAdministrator(), 0);
    ASSERT_TRUE(StartWith("root", "s3cret", {}, false));
    EXPECT_EQ(m_app->IsAdministrator(), 1);
    EXPECT_TRUE(m_prompt.texts().isEmpty());
    // The store asks the running program about its user.
    EXPECT_EQ(&Session(), m_app.get());
    EXPECT_EQ(Session().GetLogin(), "root");
}

TEST_F(Startup, TheRootUserStillOnTheDefaultPasswordChoosesANewOneBeforeWorking)
{
    const QSqlDatabase db = Db::ThreadConnection();
    EnsureSchema(db);
    // The root account is stored with the installation's password, and the setting marks it as
    // still the default.
    CUtenteSet(db).AddUser("root", "kvat", "A", ":\\Veltra\\Users");
    CUtenteSet(db).AddUser("user1", "pw1", "U", ":\\Veltra\\Users");
    Settings::SetValue(CUserManager::kRootPasswordIsDefaultKey, true);

    // Other users are not asked.
    ASSERT_TRUE(StartWith("user1", "pw1", {}, false));
    EXPECT_EQ(m_newPasswordRequests, 0);

    // Cancel ends the program, and the default password stays refused.
    EXPECT_FALSE(StartWith("root", "kvat", {}, false));
    // Only root is asked for a new password; cancelling ends startup with the one message below.
    EXPECT_EQ(m_newPasswordRequests, 1);
    EXPECT_EQ(m_prompt.texts(), QStringList{"The installation's default password can't be kept: log in again and "
                                            "choose a new password."});
    m_prompt.Clear();

    m_newPassword = "n3w";
    ASSERT_TRUE(StartWith("root", "kvat", {}, false));
    EXPECT_TRUE(m_prompt.texts().isEmpty());
    // Once a new password is accepted, the flag is cleared and a hash that matches it is kept in
    // the settings.
    EXPECT_FALSE(Settings::Value(CUserManager::kRootPasswordIsDefaultKey).toBool());
    EXPECT_TRUE(PasswordHash::Matches("n3w", Settings::Text(SettingsKey::RootPassword)));
    // The old default password is refused from then on.
    EXPECT_FALSE(StartWith("root", "kvat", {}, false));
    m_prompt.Clear();
    ASSERT_TRUE(StartWith("root", "n3w", {}, false));
    // The count stays at 2: the refused default and the login with the new password cause no
    // further requests.
    EXPECT_EQ(m_newPasswordRequests, 2);
}

// Each database setting that cannot work: the one message that says why, then the end with a
// failure status, nothing thrown.
TEST_F(Startup, ABadDatabaseSettingEndsWithItsMessageAndAFailureStatus)
{
    const QDir folder(driveRoot());
    const QString notes = folder.filePath("notes.txt");
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 200 repeated text lines give a file that exists but is not a database.
    file.write(QByteArray("These are my notes, not a database.\n").repeated(200));
    file.close();
    const QString gone = folder.filePath("gone/veltra.sqlite");
    const QString empty = folder.filePath("empty.sqlite");
    // The driver manager knows the drivers and data sources of the test's folder only: none.
    ASSERT_TRUE(folder.mkpath("odbc"));
    // Creating the two empty ini files leaves the driver manager with no drivers and no data
    // sources.
    for (const char* name : {"odbc/odbc.ini", "odbc/odbcinst.ini"}) {
        QFile ini(folder.filePath(name));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    }
    const TestEnvironment::ScopedEnv drivers("ODBCSYSINI", QFile::encodeName(folder.filePath("odbc")));
    const TestEnvironment::ScopedEnv sources("ODBCINI", QFile::encodeName(folder.filePath("odbc/odbc.ini")));

    struct Case {
        const char* what;
        QString driver;
        QString file;  // the SQLite file, or the ODBC data source
        QStringList says;
    };
    std::vector<Case> cases = {
        {"unknown driver", "QNOSUCH", "", {"The database driver QNOSUCH is not available."}},
        {"missing folder",
         "QSQLITE",
         gone,
         {QDir::toNativeSeparators(gone), QDir::toNativeSeparators(folder.filePath("gone")) + " does not exist"}},
        {"not a database", "QSQLITE", notes, {QDir::toNativeSeparators(notes), "is not a database of this program"}},
        {"missing data source", "QODBC", "NoSuchSource", {"The ODBC data source NoSuchSource is not defined."}},
        {"no schema",
         "QSQLITE",
         empty,
         {"The database file " + QDir::toNativeSeparators(empty) + " holds none of this program's tables.",
          "veltra-setup"}},
    };
    // Only a user other than root meets a folder it cannot write.
    const QString locked = folder.filePath("locked");
    // Root can write despite permission bits, so the read-only case is added only for another
    // user; the folder keeps owner read and execute but not write.
    if (geteuid() != 0) {
        ASSERT_TRUE(folder.mkpath("locked"));
        ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        cases.push_back({"read-only folder",
                         "QSQLITE",
                         locked + "/veltra.sqlite",
                         {QDir::toNativeSeparators(locked), "read-only for this user"}});
    }
    // Each case writes the driver and either the data source or the file, then closes the thread's
    // connection so that StartWith opens a new one with these settings. It expects no exception,
    // status 1, exactly one message containing every listed part, and no raw driver prefix.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings::SetValue(SettingsKey::DbDriver, c.driver);
        Settings::SetValue(c.driver == "QODBC" ? SettingsKey::DbDataSource : SettingsKey::DbFile, c.file);
        Db::CloseThreadConnection();
        m_prompt.Clear();
        bool started = true;
        EXPECT_NO_THROW(started = StartWith("root", "s3cret", {}, false));
        EXPECT_FALSE(started);
        EXPECT_EQ(m_app->StartupExitStatus(), 1);
        ASSERT_EQ(m_prompt.texts().size(), 1) << m_prompt.texts().join(" | ").toStdString();
        const QString shown = m_prompt.texts().front();
        for (const QString& part : c.says) EXPECT_TRUE(shown.contains(part)) << shown.toStdString();
        EXPECT_FALSE(shown.contains("[unixODBC]")) << shown.toStdString();
    }
    Db::CloseThreadConnection();
    // Gives the owner write permission on the locked folder back.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(Startup, InstallPathComesFromTheSettingsEachTime)
{
    // The literal text "NULL" counts as unset and falls back to the Veltra folder under
    // driveRoot(); a later setting is picked up on the next call.
    Settings::SetValue(SettingsKey::InstallPath, "NULL");
    EXPECT_EQ(CVeltraApp::GetInstallPath(), driveRoot() + "/Veltra");
    Settings::SetValue(SettingsKey::InstallPath, driveRoot() + "/elsewhere");
    EXPECT_EQ(CVeltraApp::GetInstallPath(), driveRoot() + "/elsewhere");
}

}  // namespace

#include "shell/StartupDialogs.h"

#include <QLineEdit>

namespace {

TEST(LoginDialog, RefusesEmptyFieldsAndHandsOverLoginAndPassword)
{
    // Records the dialog's messages instead of showing them.
    ScopedScriptedPrompt prompt;
    CLoginDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Veltra++ - User Identification");
    auto* login = dialog.findChild<QLineEdit*>(CLoginDlg::kIdLogin);
    auto* password = dialog.findChild<QLineEdit*>(CLoginDlg::kIdPassword);
    ASSERT_TRUE(login && password);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);

    // With both fields empty only the login is reported; after the login is filled only the
    // password is. The dialog stays unaccepted until both are set.
    dialog.accept();
    login->setText("root");
    dialog.accept();
    EXPECT_EQ(prompt.texts(), QStringList({"Please enter a login.", "Please enter a password"}));
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    password->setText("s3cret");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetLogin(), "root");
    EXPECT_EQ(dialog.GetPassword(), "s3cret");
}

}  // namespace
