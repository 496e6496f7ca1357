// The user administration commands of CUserManager: the steps that show dialogs.
#include "store/UserManager.h"

#include "platform/Paths.h"
#include "platform/PromptService.h"
#include "store/ClassLabelHierarchy.h"
#include "store/PasswordHash.h"
#include "store/SessionContext.h"
#include "store/UtenteSet.h"
#include "store/dialogs/ClassesAndLabelsDlg.h"
#include "store/dialogs/StopWordDlgs.h"
#include "store/dialogs/UserAdminDlgs.h"

#include <QDir>

namespace {

// True only for Yes; No counts as no.
bool AskYesNo(const QString& question)
{
    return ShowMessage(question, PromptIcon::Question, PromptButtons::YesNo) == PromptAnswer::Yes;
}

// A database or settings error ends the command with its text, as every command's errors do.
template <typename Body> void RunCommand(Body body)
{
    // Errors derived from VeltraError are shown and end the command; other exceptions pass
    // through.
    try {
        body();
    } catch (const VeltraError& error) {
        ShowMessage(error.text(), PromptIcon::Stop);
    }
}

QString UsersFolderShown()
{
    // The users folder in native separators, as shown in the read-only home field.
    return QDir::toNativeSeparators(Paths::UsersDir());
}

QString TypeOf(int userClass)
{
    // Any class other than Administrator, NoClass included, is stored as "U".
    return userClass == CUpdateUsersDlg::Administrator ? QStringLiteral("A") : QStringLiteral("U");
}

}  // namespace

void CUserManager::AddUser()
{
    // Each command checks administrator rights before it shows anything.
    if (!RequireAdministrator()) return;
    RunCommand([this] {
        // Opens with an empty login and password, class User, and the users folder as home.
        CUpdateUsersDlg dialog(CUpdateUsersDlg::Mode::Add, {{}, {}, CUpdateUsersDlg::User, UsersFolderShown()});
        if (dialog.exec() != QDialog::Accepted) return;
        const CUpdateUsersDlg::Fields& user = dialog.GetFields();
        const QString login = user.login;
        // The folders come first: a user whose folder cannot be made is not stored.
        if (!CreateUserDirectory(login)) return;
        // The stored home is kHomeDirectory, not the folder text from the dialog.
        StoreUser(user.password, login, TypeOf(user.userClass), kHomeDirectory);
        CopyDefaultTree(login);

        // ModifyStopWords runs its own RunCommand, so an error there is shown without ending
        // AddUser.
        if (AskYesNo(QStringLiteral("Do you want to add user's StopWords now?"))) ModifyStopWords(login);
        if (AskYesNo(QStringLiteral("Do you want to add user's Classes and Labels now?"))) {
            CClassesAndLabelsDlg classes(login);
            // Cancelling the classes dialog ends the command; the user, folders and stop words
            // already made remain.
            if (classes.exec() != QDialog::Accepted) return;
            CClassLabelHierarchy hierarchy = classes.Hierarchy();
            SaveClassesAndLabels(hierarchy, login);
            // The hierarchy is saved first, then its folders are created, then entered.
            CreateClassDirectories(hierarchy, login);
            EnterClassDirectories(hierarchy, login);
        }
    });
}

void CUserManager::DeleteUser()
{
    if (!RequireAdministrator()) return;
    RunCommand([this] {
        CDeleteUserDlg dialog;
        if (dialog.exec() != QDialog::Accepted) return;
        const QString login = dialog.GetLogin();
        // The delete dialog refuses only an empty login, so the folder-name check is made here.
        if (!IsUsableLogin(login)) {
            ShowMessage(QStringLiteral("The login '%1' can't name a folder.").arg(login), PromptIcon::Stop);
            return;
        }
        QString stored;
        QString type;
        QString home;
        // The stored password read by this lookup is passed to RemoveUser.
        if (CUtenteSet(Database()).FindUser(login, stored, type, home, true) != 0) {
            ShowMessage(QStringLiteral("Login doesn't exist     "), PromptIcon::Stop);
            return;
        }
        // Existence is checked first, so a missing root login reports that it does not exist.
        if (IsRootLogin(login)) {
            ShowMessage(QStringLiteral("Root user can't be deleted."), PromptIcon::Stop);
            return;
        }
        // Deleting the logged-in user needs a Yes; any other answer leaves the user in place.
        const bool self = login == Session().GetLogin();
        if (self && ShowMessage(QStringLiteral("This operation will delete the user's data and terminate the "
                                               "application.\nDo you want to continue?"),
                                PromptIcon::Stop, PromptButtons::YesNo) != PromptAnswer::Yes)
            return;
        // The main window closes only when the removal succeeds and the deleted user is the
        // logged-in one.
        if (RemoveUser(login, stored) && self) Session().CloseMainWindow();
    });
}

void CUserManager::ModifyUser()
{
    if (!RequireAdministrator()) return;
    RunCommand([this] {
        CModifyUserDlg dialog;
        if (dialog.exec() != QDialog::Accepted) return;
        QString stored;
        QString type;
        QString home;
        // The session's administrator flag is the logged-in user's: looking another user
        // up leaves it alone.
        if (CUtenteSet().FindUser(dialog.GetLogin(), stored, type, home, true) != 0) {
            ShowMessage(QStringLiteral("User not found. ERROR! \t   "), PromptIcon::Stop);
            ShowMessage(QStringLiteral("Login doesn't exist.     "), PromptIcon::Stop);
            return;
        }
        // UpdateUser checks rights and looks the login up again itself.
        UpdateUser(dialog.GetLogin());
    });
}

void CUserManager::UpdateUser(const QString& login)
{
    if (!RequireAdministrator()) return;
    RunCommand([this, login] {
        QString stored;
        QString type;
        QString home;
        // An unknown login ends the command without a message.
        if (CUtenteSet(Database()).FindUser(login, stored, type, home, true) != 0) return;
        // A stored type of "A" or "a" means administrator; any other type means User.
        const int userClass = type == QLatin1String("A") || type == QLatin1String("a") ? CUpdateUsersDlg::Administrator
                                                                                       : CUpdateUsersDlg::User;
        // The stored password is passed for the dialog's comparisons only; its field opens empty.
        CUpdateUsersDlg dialog(CUpdateUsersDlg::Mode::Modify, {login, {}, userClass, UsersFolderShown()}, stored);
        if (dialog.exec() != QDialog::Accepted) return;
        const CUpdateUsersDlg::Fields& user = dialog.GetFields();
        const QString newLogin = user.login;
        // A failed update ends the command before the password notice and the follow-up questions.
        if (!ApplyUserUpdate(login, newLogin, user.password, TypeOf(user.userClass))) return;
        // The root user's new password is the installation's root password from now on.
        const bool passwordChanged = !PasswordHash::Matches(user.password, stored);
        // The test uses the login before any rename.
        if (login == RootLogin() && passwordChanged) SetRootPassword(user.password);
        if (passwordChanged)
            ShowMessage(QStringLiteral("The password of %1 was changed.").arg(newLogin), PromptIcon::Information);

        // The new login is passed, since the rename has already been applied.
        if (AskYesNo(QStringLiteral("Do you want to modify user's StopWords?"))) ModifyStopWords(newLogin);
        if (AskYesNo(QStringLiteral("Do you want to modify user's document classes?"))) ModifyUserClasses(newLogin);
    });
}

void CUserManager::ModifyStopWords(const QString& login)
{
    if (!RequireAdministrator()) return;
    RunCommand([this, login] {
        CUserStopWordsDlg dialog(login);
        if (dialog.exec() != QDialog::Accepted) return;
        // A list dialog that could not read the words closes rejected, so nothing is saved over
        // them.
        SaveStopWords(login, dialog.Words());
    });
}

void CUserManager::ModifyUserClasses(const QString& login)
{
    if (!RequireAdministrator()) return;
    RunCommand([this, login] {
        CClassesAndLabelsDlg dialog(login);
        if (dialog.exec() != QDialog::Accepted) return;
        CClassLabelHierarchy hierarchy = dialog.Hierarchy();
        SaveClassesAndLabels(hierarchy, login);
        // Unlike AddUser, folders of classes no longer in the hierarchy are removed before new
        // ones are made.
        RemoveStaleClassFolders(hierarchy, login);
        CreateClassDirectories(hierarchy, login);
        EnterClassDirectories(hierarchy, login);
    });
}
