#include "shell/UserCheck.h"

#include "platform/Database.h"
#include "platform/PromptService.h"
#include "store/UtenteSet.h"

// The users table's check: the typed password against the stored salted hash.
const CVeltraApp::UserCheck& DefaultUserCheck()
{
    static const CVeltraApp::UserCheck check = [](const QString& password, const QString& login, QString& type,
                                                  QString& home) {
        try {
            Db::Connection connection;
            QString typed = password;
            if (CUtenteSet(connection.db()).FindUser(login, typed, type, home, false) == 0) return 0;
        } catch (const DbError& error) {
            ShowMessage(error.text(), PromptIcon::Stop);
        }
        type.clear();
        home.clear();
        ShowMessage(QStringLiteral("User not found. ERROR! \t   "), PromptIcon::Stop);
        return 1;
    };
    return check;
}
