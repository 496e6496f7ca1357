#include "shell/UserCheck.h"

#include "platform/PromptService.h"

// The users table's check arrives with the user manager; until then no login passes.
const CVeltraApp::UserCheck& DefaultUserCheck()
{
    static const CVeltraApp::UserCheck check = [](const QString&, const QString&, QString&, QString&) {
        ShowMessage(QStringLiteral("User not found. ERROR! \t   "), PromptIcon::Stop);
        return 1;
    };
    return check;
}
