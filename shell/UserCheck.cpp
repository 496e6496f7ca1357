#include "shell/UserCheck.h"

#include "platform/PromptService.h"
#include "store/UserManager.h"

const CVeltraApp::UserCheck& DefaultUserCheck()
{
    static const CVeltraApp::UserCheck check = [](const QString& password, const QString& login, QString& type,
                                                  QString& home) {
        CUserManager manager(ShowProblem);
        return manager.CheckUser(password, login, type, home);
    };
    return check;
}
