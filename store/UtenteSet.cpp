/*
 * Reads and writes the [Utente] rows through the RecordSet helpers, keyed by login, and sends rule
 * texts either to the user's row or to a class row. Most lookups match the login together with a
 * password other than the text NULL, and they read or change only the first matching row.
 * Passwords are stored through PasswordHash::Protect. A login check that matches a clear stored
 * password rewrites it in protected form, so the row is upgraded the first time its user logs in.
 */
#include "store/UtenteSet.h"

#include "store/ClassLabelRecords.h"
#include "store/PasswordHash.h"

namespace {
const QString kNull = QStringLiteral("NULL");
// Picks the row that holds one exact stored password, so a delete or a clear-value upgrade leaves
// the login's other rows alone.
const QString kLoginAndPassword = QStringLiteral("Login = ? AND Password = ?");
// Matches the rows of a login whose PASSWORD differs from the text NULL, which is bound as kNull;
// every lookup or update keyed by login alone uses it.
const QString kLoginAlone = QStringLiteral("Login = ? AND Password <> ?");
}  // namespace

CUtenteSet::CUtenteSet(const QSqlDatabase& db) : RecordSet(QStringLiteral("\"Utente\""), QStringLiteral("ROWKEY"), db)
{
}

int CUtenteSet::FindUser(const QString& login, QString& password, QString& type, QString& homeDir, bool byLoginAlone)
{
    QSqlQuery q = Read(QStringLiteral("PASSWORD, TIPOUTENTE, HOMEDIRECTORY"), kLoginAlone, {login, kNull});
    bool found = q.next();
    const QString stored = found ? q.value(0).toString() : QString();
    const QString storedType = found ? q.value(1).toString() : QString();
    const QString storedHome = found ? q.value(2).toString() : QString();
    // The three values are copied out and the read is finished before UpdateFirst below runs on
    // the same set.
    q.finish();
    if (found && !byLoginAlone) {
        found = PasswordHash::Matches(password, stored);
        // Matches compares the typed password with the stored value; when that stored value is
        // still clear, only the row that holds it gets the protected form.
        if (found && !PasswordHash::IsProtected(stored))
            UpdateFirst(QStringLiteral("PASSWORD = ?"), {PasswordHash::Protect(password)}, kLoginAndPassword,
                        {login, stored});
    }
    if (!found) {
        type = kNull;
        homeDir = kNull;
        return -1;
    }
    // Only a lookup by login alone hands back the stored form; a login check leaves the caller's
    // typed password untouched.
    if (byLoginAlone) password = stored;
    type = storedType;
    homeDir = storedHome;
    return 0;
}

void CUtenteSet::AddUser(const QString& login, const QString& password, const QString& type, const QString& homeDir)
{
    Insert({QStringLiteral("LOGIN"), QStringLiteral("PASSWORD"), QStringLiteral("TIPOUTENTE"),
            QStringLiteral("HOMEDIRECTORY")},
           {login, PasswordHash::Protect(password), type, homeDir});
}

void CUtenteSet::UpdateUser(const QString& oldLogin, const QString& newLogin, const QString& password,
                            const QString& type)
{
    UpdateFirst(QStringLiteral("LOGIN = ?, PASSWORD = ?, TIPOUTENTE = ?"),
                {newLogin, PasswordHash::Protect(password), type}, kLoginAlone, {oldLogin, kNull});
}

void CUtenteSet::DeleteUser(const QString& login, const QString& storedPassword)
{
    DeleteFirst(kLoginAndPassword, {login, storedPassword});
}

void CUtenteSet::ListUsers(QStringList& list, const QString& loggedInLogin)
{
    QSqlQuery q = Read(QStringLiteral("LOGIN, TIPOUTENTE"), {}, {});
    while (q.next()) {
        const QString login = q.value(0).toString();
        const QString type = q.value(1).toString();
        // The list is never cleared, so rows are added after what it already holds; a row of any
        // other type shows up only when its login is the logged-in one.
        if (type == QLatin1String("U") || type == QLatin1String("u") || login == loggedInLogin) list.append(login);
    }
}

void CUtenteSet::SetRules(const LearningTask& task, const QString& login, const QString& text)
{
    UpdateFirst(QLatin1String(task.ruleColumn) + QStringLiteral(" = ?"), {text}, kLoginAlone, {login, kNull});
}

QString CUtenteSet::GetRules(const LearningTask& task, const QString& login)
{
    return ReadFirst(QLatin1String(task.ruleColumn), kLoginAlone, {login, kNull}).toString();
}

void CUtenteSet::SetClassifRules(const QString& login, const QString& text)
{
    SetRules(LearningTask::Classification(), login, text);
}

void CUtenteSet::SetCorrectGlobalRules(const QString& login, const QString& text)
{
    SetRules(LearningTask::CorrectGlobalAnalysis(), login, text);
}

QString CUtenteSet::GetClassifRules(const QString& login)
{
    return GetRules(LearningTask::Classification(), login);
}

QString CUtenteSet::GetCorrectGlobalRules(const QString& login)
{
    return GetRules(LearningTask::CorrectGlobalAnalysis(), login);
}

QString StoredRules(const LearningTask& task, const QString& login, const std::optional<ClassLabelName>& className,
                    const QSqlDatabase& db)
{
    // A per-class task with no class name answers an empty text, and a per-user task never reads
    // className.
    if (task.perClass) return className ? CClassesSet(db).GetUnderRules(login, *className) : QString();
    return CUtenteSet(db).GetRules(task, login);
}

void StoreRules(const LearningTask& task, const QString& login, const std::optional<ClassLabelName>& className,
                const QString& text, const QSqlDatabase& db)
{
    if (task.perClass) {
        if (className) CClassesSet(db).SetUnderRules(login, *className, text);
    } else {
        CUtenteSet(db).SetRules(task, login, text);
    }
}
