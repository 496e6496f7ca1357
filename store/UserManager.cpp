/*
 * Carries out user administration against the database and the users' folders. It checks logins,
 * stores, removes and renames users, and saves each user's stop words, classes and labels. Each
 * save loads what is stored, applies only the differences, and commits them in one
 * Db::Transaction. Folder work goes through Paths and is refused for logins that IsUsableLogin
 * rejects. Problems go to the Reporter given at construction; without one they collect until
 * TakeProblems. Database errors are thrown as DbError, while folder failures are reported rather
 * than thrown.
 */
#include "store/UserManager.h"

#include "platform/Errors.h"
#include "platform/FileReplace.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "store/ClassLabelHierarchy.h"
#include "store/ClassLabelRecords.h"
#include "store/DocumentRecords.h"
#include "store/PasswordHash.h"
#include "store/ProcessTable.h"
#include "store/Schema.h"
#include "store/SessionContext.h"
#include "store/StopWordSet.h"
#include "store/UtenteSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <utility>

namespace {

const QString kUserNotFound = QStringLiteral("User not found. ERROR! \t   ");

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The pages of a user, for the statements that reach the rows below a page.
const QString kUserPages = QStringLiteral("SELECT IDPAGINA FROM \"Pagina\" WHERE UTENTE = ?");
// Blocks are reached through their page, so this subquery binds the login once. Used twice in one
// statement, it needs two bindings.
const QString kUserBlocks = QStringLiteral(
    "SELECT IDBLOCCO FROM \"Blocco\" WHERE PAGINA IN (SELECT IDPAGINA FROM \"Pagina\" WHERE UTENTE = ?)");
// Labels belong to a user through ComponenteLogica, and GerarchiaComponenti is cleared through
// them.
const QString kUserLabels = QStringLiteral("SELECT IDLABEL FROM \"ComponenteLogica\" WHERE UTENTE = ?");

// Every row a user owns, dependants first; each statement binds the login as often as it
// has markers. The history of processes stays: it records runs, it owns nothing.
struct Deletion {
    QString sql;
    // This is the number of "?" markers in sql. RemoveUser appends the login this many times, for
    // example twice for Composizione Blocco.
    int markers;
};
// Order matters. Rows that point at blocks go before Blocco, and Blocco and OperazioneCorrezione
// go before Pagina. ImmaginePagina also goes before Pagina, because its subquery finds the images
// through the user's pages. An image that another user's page also names is kept.
const QList<Deletion>& UserRowDeletions()
{
    static const QList<Deletion> deletions{
        {QStringLiteral("DELETE FROM \"Associazione Label\" WHERE BLOCCO IN (") + kUserBlocks + QStringLiteral(")"), 1},
        {QStringLiteral("DELETE FROM \"Testo\" WHERE BLOCCO IN (") + kUserBlocks + QStringLiteral(")"), 1},
        {QStringLiteral("DELETE FROM \"Composizione Blocco\" WHERE BLOCCOCOMPOSTO IN (") + kUserBlocks +
             QStringLiteral(") OR BLOCCOCOMPONENTE IN (") + kUserBlocks + QStringLiteral(")"),
         2},
        {QStringLiteral("DELETE FROM \"Blocco\" WHERE PAGINA IN (") + kUserPages + QStringLiteral(")"), 1},
        {QStringLiteral("DELETE FROM \"OperazioneCorrezione\" WHERE PAGINA IN (") + kUserPages + QStringLiteral(")"),
         1},
        {QStringLiteral("DELETE FROM \"ImmaginePagina\" WHERE URLIMGTIFF IN (SELECT URLIMGTIFF FROM \"Pagina\" "
                        "WHERE UTENTE = ?) AND URLIMGTIFF NOT IN (SELECT URLIMGTIFF FROM \"Pagina\" "
                        "WHERE UTENTE <> ? AND URLIMGTIFF IS NOT NULL)"),
         2},
        {QStringLiteral("DELETE FROM \"Pagina\" WHERE UTENTE = ?"), 1},
        {QStringLiteral("DELETE FROM \"Documento\" WHERE UTENTE = ?"), 1},
        {QStringLiteral("DELETE FROM \"Classificazione\" WHERE UTENTE = ?"), 1},
        {QStringLiteral("DELETE FROM \"GerarchiaComponenti\" WHERE IDLABELFIGLIA IN (") + kUserLabels +
             QStringLiteral(") OR IDLABELPADRE IN (") + kUserLabels + QStringLiteral(")"),
         2},
        {QStringLiteral("DELETE FROM \"ComponenteLogica\" WHERE UTENTE = ?"), 1},
        {QStringLiteral("DELETE FROM \"Gerarchia di Classe\" WHERE UTENTESOTTOCLASSE = ?"), 1},
        {QStringLiteral("DELETE FROM \"Classe\" WHERE UTENTE = ?"), 1},
        {QStringLiteral("DELETE FROM \"Stopword\" WHERE UTENTE = ?"), 1},
    };
    return deletions;
}

// The stored page-image paths that lie in the old user's folder move with it.
void MovePageImagePaths(const QSqlDatabase& db, const QString& newLogin, const QString& oldLogin)
{
    // The trailing slash keeps a sibling folder from matching. If UserDir(old) is U/ann, then
    // U/ann/p.tif moves to UserDir(new) + "/p.tif", while U/anna/p.tif stays.
    const QString oldPrefix = Paths::UserDir(oldLogin) + QLatin1Char('/');
    const QString newPrefix = Paths::UserDir(newLogin) + QLatin1Char('/');
    QStringList urls;
    // Pages are looked up under the new login because ApplyUserUpdate has already renamed the
    // Pagina rows when this runs.
    QSqlQuery q =
        Db::Exec(db, QStringLiteral("SELECT DISTINCT URLIMGTIFF FROM \"Pagina\" WHERE UTENTE = ?"), {newLogin});
    while (q.next()) {
        const QString url = q.value(0).toString();
        if (url.startsWith(oldPrefix)) urls.append(url);
    }
    // All matching URLs are read and the query is finished before any update runs on the same
    // table.
    q.finish();
    for (const QString& oldUrl : urls) {
        const QString newUrl = newPrefix + oldUrl.mid(oldPrefix.size());
        Db::Exec(db, QStringLiteral("UPDATE \"Pagina\" SET URLIMGTIFF = ? WHERE UTENTE = ? AND URLIMGTIFF = ?"),
                 {newUrl, newLogin, oldUrl});
        // ImmaginePagina has no user column, so its row is matched by URL alone.
        Db::Exec(db, QStringLiteral("UPDATE \"ImmaginePagina\" SET URLIMGTIFF = ? WHERE URLIMGTIFF = ?"),
                 {newUrl, oldUrl});
    }
}

// The path of class i below Rules/Under ("T/C"), or "" when it has none.
// The class folder below Rules/Under, "" for a class without one.
QString ClassFolderPart(const CClassLabelHierarchy& hierarchy, int i, const QString& login)
{
    // This strips the Under folder and one separator. For example, "U/ann/Rules/Under/T/C" becomes
    // "T/C".
    const QString folder = Paths::UserClassDir(login, hierarchy.ClassPath(i));
    return folder.isEmpty() ? QString() : folder.mid(Paths::UserUnderDir(login).size() + 1);
}

}  // namespace

// If the connection fails, the failure is reported and m_database stays null. Database() then
// returns a default QSqlDatabase.
CUserManager::CUserManager(Reporter report) : m_report(std::move(report))
{
    try {
        m_database = std::make_unique<Db::Connection>();
    } catch (const DbError& e) {
        // m_report is already set by the initializer list, so the problem reaches the caller's
        // Reporter.
        Report(e.text(), PromptIcon::None);
    }
}

void CUserManager::Report(const QString& text, PromptIcon icon)
{
    const Problem problem{text, icon};
    if (m_report)
        m_report(problem);
    else
        m_problems.push_back(problem);
}

Problems CUserManager::TakeProblems()
{
    // The list is left empty, so each problem is handed over only once.
    return std::exchange(m_problems, {});
}

CUserManager::~CUserManager() = default;

QSqlDatabase CUserManager::Database() const
{
    return m_database ? m_database->db() : QSqlDatabase();
}

// Returns 0 when FindUser answers 0 and 1 otherwise. This call uses the thread's own connection
// rather than m_database.
int CUserManager::CheckUser(const QString& password, const QString& login, QString& type, QString& home)
{
    // FindUser takes the password by non-const reference, so a copy is passed.
    QString typed = password;
    const QSqlDatabase db = Db::ThreadConnection();
    int answer = -1;
    try {
        answer = CUtenteSet(db).FindUser(login, typed, type, home, false);
    } catch (const DbError&) {
        // A database no setup has prepared fails on its first table: it is named as such.
        if (QString text = MissingSchemaText(db); !text.isEmpty()) throw DbError(text);
        throw;
    }
    if (answer != 0) {
        Report(kUserNotFound);
        return 1;
    }
    // Only type "A" or "a" sets the administrator flag; this function never clears it.
    if (type == QLatin1String("A") || type == QLatin1String("a")) Session().SetAdministrator(1);
    return 0;
}

void CUserManager::StoreUser(const QString& password, const QString& login, const QString& type, const QString& home)
{
    CUtenteSet(Database()).AddUser(login, password, type, home);
}

// For example, with stored {a, b} and words {b, c}, "a" is deleted, "c" is added and "b" is left
// untouched.
void CUserManager::SaveStopWords(const QString& login, const QStringList& words)
{
    CStopWordSet set(Database());
    Db::Transaction transaction(set.Database());
    QStringList stored;
    set.ListWords(login, stored);
    // i advances only past kept words, because removeAt shifts the next word into place i.
    for (qsizetype i = 0; i < stored.size();) {
        if (words.contains(stored[i])) {
            ++i;
            continue;
        }
        set.DeleteWord(login, stored[i]);
        stored.removeAt(i);
    }
    for (const QString& word : words) {
        if (stored.contains(word)) continue;
        set.AddWord(login, word);
        // Appending here keeps a word that appears twice in words from being added twice.
        stored.append(word);
    }
    transaction.Commit();
}

void CUserManager::SaveClassesAndLabels(const CClassLabelHierarchy& edited, const QString& login)
{
    // Every set shares classTree's connection, so all changes fall inside the one transaction
    // below.
    const QSqlDatabase db = Database();
    CGerarchiaClassiSet classTree(db);
    CClassesSet classes(classTree.Database());
    CLabelSet labels(classTree.Database());
    CGerarchiaLabelSet labelTree(classTree.Database());
    Db::Transaction transaction(classTree.Database());

    CClassLabelHierarchy stored;
    // stored mirrors the database and is changed in step with it, so later FindClass and FindLabel
    // calls see the rows already added or removed.
    stored.LoadHierarchy(login, classTree.Database());

    for (int i = 0; i < edited.GetClassCount(); ++i) {
        const ClassLabelName& name = edited.ClassName(i);
        if (stored.FindClass(name) >= 0) continue;
        classes.AddClass(login, name);
        classTree.AddClass(login, name, edited.SuperClassName(i));
        // min keeps the insertion index within stored's current class count.
        stored.InsertClass(std::min(i, stored.GetClassCount()), edited.SuperClassName(i), name);
    }
    for (int i = 0; i < stored.GetClassCount();) {
        const ClassLabelName name = stored.ClassName(i);
        if (edited.FindClass(name) >= 0) {
            ++i;
            continue;
        }
        // When a class is removed, its hierarchy entry and its labels are deleted.
        classTree.DeleteClass(login, name);
        labels.DeleteClassLabels(login, name);
        stored.RemoveClass(i);
    }

    for (int i = 0; i < edited.GetClassCount(); ++i) {
        const ClassLabelName& name = edited.ClassName(i);
        // s is always found, because the first loop added every edited class that was missing from
        // stored.
        const int s = stored.FindClass(name);
        for (int j = 0; j < edited.GetLabelCount(i); ++j) {
            const ClassLabelName& label = edited.LabelName(i, j);
            if (stored.FindLabel(s, label) >= 0) continue;
            const ClassLabelName& parent = edited.ParentLabelName(i, j);
            const qint64 labelId = labels.AddLabel(login, name, label);
            qint64 parentId = labels.GetLabelId(login, name, parent);
            // A parent label that is not yet stored is created so that the link has both ends.
            if (parentId < 0) parentId = labels.AddLabel(login, name, parent);
            labelTree.AddLink(parentId, labelId);
            stored.InsertLabel(s, std::min(j, stored.GetLabelCount(s)), parent, label);
        }
        for (int j = 0; j < stored.GetLabelCount(s);) {
            const ClassLabelName label = stored.LabelName(s, j);
            if (edited.FindLabel(i, label) >= 0) {
                ++j;
                continue;
            }
            labels.DeleteLabel(login, label, name);
            stored.RemoveLabel(s, j);
        }
    }
    transaction.Commit();
}

void CUserManager::CreateClassDirectories(CClassLabelHierarchy& hierarchy, const QString& login)
{
    // Label lists are released even when the login is refused just below.
    hierarchy.ReleaseLabelLists();
    if (!IsUsableLogin(login)) return;
    const QString under = Paths::UserUnderDir(login);
    for (int i = 0; i < hierarchy.GetClassCount(); ++i) {
        const QString part = ClassFolderPart(hierarchy, i, login);
        if (part.isEmpty()) continue;
        const QString folder = under + QLatin1Char('/') + part;
        // A folder that fails is reported, and the loop goes on with the next class.
        if (!QDir().mkpath(folder)) Report(QStringLiteral("The folder %1 could not be created.").arg(Native(folder)));
    }
}

// The body is empty.
void CUserManager::EnterClassDirectories(const CClassLabelHierarchy&, const QString&) {}

void CUserManager::GetClasses(const QString& login, CClassLabelHierarchy& hierarchy)
{
    CClassLabelHierarchy loaded;
    loaded.LoadHierarchy(login);
    // Classes are appended in reverse order: if loaded holds [A, B, C], the result gets C, B, A.
    for (int i = loaded.GetClassCount() - 1; i >= 0; --i)
        hierarchy.AppendClass(loaded.SuperClassName(i), loaded.ClassName(i));
}

void CUserManager::GetClassLabels(const QString& login, const ClassLabelName& className,
                                  CClassLabelHierarchy& hierarchy)
{
    CClassLabelHierarchy loaded;
    loaded.LoadHierarchy(login);
    const int i = loaded.FindClass(className);
    // An unknown class leaves hierarchy unchanged.
    if (i < 0) return;
    hierarchy.AppendClass(loaded.SuperClassName(i), loaded.ClassName(i), loaded.ParentLabelNames(i),
                          loaded.LabelNames(i));
}

QList<ClassLabelName> CUserManager::LabelsOfClass(const QString& login, const ClassLabelName& className)
{
    CClassLabelHierarchy hierarchy;
    GetClassLabels(login, className, hierarchy);
    // The hierarchy starts empty, so a found class is at index 0.
    return hierarchy.GetClassCount() > 0 ? hierarchy.LabelNames(0) : QList<ClassLabelName>();
}

QString CUserManager::RootLogin()
{
    // Falls back to "root" when the setting is missing.
    return Settings::Text(SettingsKey::RootLogin, QStringLiteral("root"));
}

bool CUserManager::IsRootLogin(const QString& login)
{
    const QString root = RootLogin();
    // Only an exact match or an all-uppercase match counts: "ROOT" matches "root", but "Root" does
    // not.
    return login == root || login == root.toUpper();
}

bool CUserManager::MustChooseRootPassword(const QString& login)
{
    return IsRootLogin(login) && Settings::Value(CUserManager::kRootPasswordIsDefaultKey, false).toBool();
}

void CUserManager::SetRootPassword(const QString& password)
{
    const QString login = RootLogin();
    CUtenteSet users;
    QString stored;
    QString type;
    QString home;
    // The user's stored type is read so that UpdateUser keeps it.
    if (users.FindUser(login, stored, type, home, true) != 0)
        throw DbError(QStringLiteral("The root user %1 is not in the database.").arg(login));
    // The database is updated first. A failed settings write then throws FileError after the
    // password has already changed there.
    users.UpdateUser(login, login, password, type);
    if (!Settings::SetValue(SettingsKey::RootPassword, PasswordHash::Protect(password)) ||
        !Settings::SetValue(CUserManager::kRootPasswordIsDefaultKey, false))
        throw FileError(QStringLiteral("Cannot write the settings file %1.").arg(Settings::FilePath()));
}

bool CUserManager::IsUsableLogin(const QString& login)
{
    // Both conditions are needed: the login must be a valid name part, and its folder must lie
    // strictly inside the users' folder.
    return Paths::IsValidNamePart(login, false) && Paths::IsStrictlyInsideUsersDir(Paths::UserDir(login));
}

bool CUserManager::RequireAdministrator()
{
    if (Session().IsAdministrator()) return true;
    Report(QStringLiteral("Only an administrator can manage users."));
    return false;
}

bool CUserManager::CreateUserDirectory(const QString& login)
{
    if (!IsUsableLogin(login)) {
        Report(QStringLiteral("The login '%1' can't name a folder.").arg(login));
        return false;
    }
    // The users' folder and the user's own are owner-only from the start; what lies below
    // them cannot be reached by others.
    constexpr QFile::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // Only folders that do not exist yet get owner-only rights. An existing folder keeps its
    // permissions.
    for (const QString& folder : {Paths::UsersDir(), Paths::UserDir(login)}) {
        if (QFileInfo(folder).isDir()) continue;
        if (QDir().mkpath(QFileInfo(folder).absolutePath()) && QDir().mkdir(folder, kOwnerOnly)) continue;
        Report(QStringLiteral("The folder %1 could not be created.").arg(Native(folder)));
        return false;
    }
    // These subfolders use mkpath's default rights; they sit inside the owner-only user folder.
    for (const QString& folder : {Paths::UserDocDir(login), Paths::UserClassifDir(login), Paths::UserUnderDir(login),
                                  Paths::UserLayoutDir(login), Paths::UserXmlHtmlDir(login)}) {
        if (QDir().mkpath(folder)) continue;
        Report(QStringLiteral("The folder %1 could not be created.").arg(Native(folder)));
        return false;
    }
    return true;
}

void CUserManager::CopyDefaultTree(const QString& login)
{
    // Copied beside the old tree, then renamed over it: the user's tree is never missing.
    const bool copied =
        IsUsableLogin(login) && FileReplace::CopyOver(Paths::DefaultTreeFile(), Paths::UserTreeFile(login));
    // A refused login and a failed copy give the same message.
    if (!copied)
        Report(QStringLiteral("Decision Tree could not be copied to the user's directory '") + login +
                   QStringLiteral("'"),
               PromptIcon::None);
}

bool CUserManager::RemoveUser(const QString& login, const QString& storedPassword)
{
    // A user folder that is a link to elsewhere still goes: only the link is removed below.
    if (!Paths::IsValidNamePart(login, false)) {
        Report(QStringLiteral("The login '%1' can't name a folder.").arg(login));
        return false;
    }
    const QString folder = Paths::UserDir(login);
    CUtenteSet users(Database());
    const QSqlDatabase db = users.Database();
    {
        // All rows go in one transaction before any folder is touched. A DbError leaves the folder
        // in place.
        Db::Transaction transaction(db);
        for (const Deletion& deletion : UserRowDeletions()) {
            QVariantList values;
            for (int i = 0; i < deletion.markers; ++i) values.append(login);
            Db::Exec(db, deletion.sql, values);
        }
        // The Utente row goes last, after every row that belongs to it.
        users.DeleteUser(login, storedPassword);
        transaction.Commit();
    }
    if (QFileInfo(folder).isSymLink()) {
        // Only the link goes: what it points at is not the user's.
        if (!QFile::remove(folder))
            Report(QStringLiteral("The user's directory %1 could not be deleted completely.").arg(Native(folder)));
        return true;
    }
    if (!QFileInfo(folder).isDir()) {
        Report(QStringLiteral("The user's directory not exist") + Native(folder));
        // The result is still true: the rows are gone even when the folder is missing or only
        // partly removed.
        return true;
    }
    if (!QDir(folder).removeRecursively())
        Report(QStringLiteral("The user's directory %1 could not be deleted completely.").arg(Native(folder)));
    return true;
}

bool CUserManager::ApplyUserUpdate(const QString& oldLogin, const QString& newLogin, const QString& password,
                                   const QString& type)
{
    CUtenteSet users(Database());
    const QSqlDatabase db = users.Database();
    // The same login only updates the user row; folders and other tables are left as they are.
    if (oldLogin == newLogin) {
        users.UpdateUser(oldLogin, newLogin, password, type);
        return true;
    }
    for (const QString& login : {oldLogin, newLogin}) {
        if (IsUsableLogin(login)) continue;
        Report(QStringLiteral("The login '%1' can't name a folder.").arg(login));
        return false;
    }
    const QString oldFolder = Paths::UserDir(oldLogin);
    const QString newFolder = Paths::UserDir(newLogin);
    // An existing target folder is refused rather than merged or overwritten.
    if (QFileInfo::exists(newFolder) || !QDir().rename(oldFolder, newFolder)) {
        Report(QStringLiteral("The user's directory %1 could not be renamed to %2.")
                   .arg(Native(oldFolder), Native(newFolder)));
        return false;
    }
    try {
        // Learner runs that end meanwhile store their rows before or after the renaming,
        // never under the old login once it is gone.
        ProcessTableWriteScope processRows;
        Db::Transaction transaction(db);
        users.UpdateUser(oldLogin, newLogin, password, type);
        // CGerarchiaClassiSet and CLabelSet take the old login first, while the calls below take
        // the new login first.
        CGerarchiaClassiSet(db).RenameUser(oldLogin, newLogin);
        CLabelSet(db).RenameUser(oldLogin, newLogin);
        CStopWordSet(db).RenameUser(newLogin, oldLogin);
        CProcessTable(db).RenameUser(newLogin, oldLogin);
        CDocumentoSet(db).RenameUser(newLogin, oldLogin);
        CPaginaSet(db).RenameUser(newLogin, oldLogin);
        Db::Exec(db, QStringLiteral("UPDATE \"Classe\" SET UTENTE = ? WHERE UTENTE = ?"), {newLogin, oldLogin});
        Db::Exec(db, QStringLiteral("UPDATE \"Classificazione\" SET UTENTE = ? WHERE UTENTE = ?"),
                 {newLogin, oldLogin});
        // This must follow CPaginaSet's renaming, because it finds the pages under newLogin.
        MovePageImagePaths(db, newLogin, oldLogin);
        transaction.Commit();
    } catch (const DbError&) {
        // The folder is renamed back so that it matches the logins the rolled-back rows still
        // hold, and then the error is rethrown.
        if (!QDir().rename(newFolder, oldFolder))
            Report(QStringLiteral("The user's directory %1 could not be renamed to %2.")
                       .arg(Native(newFolder), Native(oldFolder)));
        throw;
    }
    return true;
}

void CUserManager::RemoveStaleClassFolders(const CClassLabelHierarchy& hierarchy, const QString& login)
{
    if (!IsUsableLogin(login)) return;
    const QString under = Paths::UserUnderDir(login);
    // Removing through a linked folder would remove what lies elsewhere.
    for (const QString& folder : {Paths::UserDir(login), Paths::UserRulesDir(login), under})
        if (QFileInfo(folder).isSymLink()) return;
    // A missing Under folder is reported, and nothing is removed.
    if (!QFileInfo(under).isDir()) {
        Report(QStringLiteral("Directory not found"));
        return;
    }
    // Each kept entry is a path relative to Under, such as "T" or "T/C".
    QSet<QString> kept;
    for (int i = 0; i < hierarchy.GetClassCount(); ++i) {
        const QString part = ClassFolderPart(hierarchy, i, login);
        if (!part.isEmpty()) kept.insert(part);
    }
    // Walks down the kept folders only; any other folder below Rules/Under belongs to a
    // removed class. Symbolic links are left alone.
    QStringList pending{QString()};
    while (!pending.isEmpty()) {
        const QString relative = pending.takeLast();
        const QString folder = relative.isEmpty() ? under : under + QLatin1Char('/') + relative;
        const QStringList children =
            QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
        for (const QString& child : children) {
            const QString childRelative = relative.isEmpty() ? child : relative + QLatin1Char('/') + child;
            if (kept.contains(childRelative)) {
                pending.append(childRelative);
                continue;
            }
            const QString path = under + QLatin1Char('/') + childRelative;
            // A path that is not strictly inside the users' folder is skipped, not removed.
            if (!Paths::IsStrictlyInsideUsersDir(path)) continue;
            if (!QDir(path).removeRecursively())
                Report(QStringLiteral("The folder %1 could not be deleted completely.").arg(Native(path)));
        }
    }
}
