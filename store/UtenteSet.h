// Records of [Utente]: one row per user, with the protected password, the user type,
// the home folder and the user's classification and correct-global-analysis rule texts.
#pragma once

#include "platform/ClassLabelName.h"
#include "platform/LearningTask.h"
#include "store/RecordSet.h"

class CUtenteSet : public RecordSet {
public:
    // Without a connection the set works on the calling thread's own.
    explicit CUtenteSet(const QSqlDatabase& db = {});

    // 0 when found, -1 when not. Login check (byLoginAlone false): found only when the typed
    // password matches the stored protected form; an old clear value that matches is
    // replaced by its protected form. Lookup by login alone: also sets password to the
    // stored value. When found, type and homeDir receive the row's values; when not, both
    // receive "NULL" and password is left as it was.
    int FindUser(const QString& login, QString& password, QString& type, QString& homeDir, bool byLoginAlone);
    // Inserts a row with the protected form of the password; does not test for the login.
    void AddUser(const QString& login, const QString& password, const QString& type, const QString& homeDir);
    // The first row of oldLogin: new login, protected password and type; nothing when absent.
    void UpdateUser(const QString& oldLogin, const QString& newLogin, const QString& password, const QString& type);
    // Deletes the first row of the login whose PASSWORD equals the stored value given.
    void DeleteUser(const QString& login, const QString& storedPassword);
    // Appends, in table order, every ordinary user ("U"/"u") and every row of the logged-in login.
    void ListUsers(QStringList& list, const QString& loggedInLogin);

    // Rule texts of the first row of the login, in the column of a task whose rules are kept
    // per user; setting does nothing when the login is absent, getting answers "" then or
    // when no rules are stored.
    void SetRules(const LearningTask& task, const QString& login, const QString& text);
    QString GetRules(const LearningTask& task, const QString& login);
    void SetClassifRules(const QString& login, const QString& text);
    void SetCorrectGlobalRules(const QString& login, const QString& text);
    QString GetClassifRules(const QString& login);
    QString GetCorrectGlobalRules(const QString& login);
};

// The rule text of a task where its row says it is kept: the user's row, or the row of the
// class `className` for a per-class task (className is ignored otherwise). Getting answers ""
// when nothing is stored; setting does nothing when the row is absent (no class has none).
// Throw DbError.
QString StoredRules(const LearningTask& task, const QString& login, const std::optional<ClassLabelName>& className,
                    const QSqlDatabase& db = {});
void StoreRules(const LearningTask& task, const QString& login, const std::optional<ClassLabelName>& className,
                const QString& text, const QSqlDatabase& db = {});
