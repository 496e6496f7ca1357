/*
 * Supplies the default login check, built once in a function-local static; each call opens its own
 * user manager and returns the manager's answer.
 */
#include "shell/UserCheck.h"

#include "platform/PromptService.h"
#include "store/UserManager.h"

const CVeltraApp::UserCheck& DefaultUserCheck()
{
    static const CVeltraApp::UserCheck check = [](const QString& password, const QString& login, QString& type,
                                                  QString& home) {
        CUserManager manager(ShowProblem);
        // Without a connection the manager has already said why.
        if (!manager.Database().isOpen()) return CVeltraApp::kUsersUnreadable;
        try {
            return manager.CheckUser(password, login, type, home);
        } catch (const DbError& error) {
            // A database error is shown and reported as unreadable users rather than thrown.
            ShowMessage(error.text(), PromptIcon::Stop);
            return CVeltraApp::kUsersUnreadable;
        }
    };
    return check;
}
