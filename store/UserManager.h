// The user administration service: the login check, adding, deleting and modifying users
// with their folders, a user's stop words, document classes and labels, and the class
// folders. Constructed for one operation, with a connection of its own.
//
// The three commands and the steps that show dialogs (AddUser, DeleteUser, ModifyUser,
// UpdateUser, ModifyStopWords, ModifyUserClasses) are defined with the dialogs, in
// store/dialogs/UserManagerCommands.cpp; everything else here works without widgets.
// Every command checks the session's administrator flag itself.
#pragma once

#include "platform/Database.h"
#include "platform/Problem.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class CClassLabelHierarchy;
class ClassLabelName;

class CUserManager {
public:
    // The home directory every added user is stored with (the users' folder of the
    // installation, without its drive).
    static inline const QString kHomeDirectory = QStringLiteral(":\\Veltra\\Users");

    // Where the manager's messages go as they arise: the commands' callers pass the prompt
    // service's ShowProblem; without one they are kept for TakeProblems.
    using Reporter = std::function<void(const Problem&)>;

    // Opens the manager's connection; a database error is reported and the manager goes on
    // without one (its record sets then use the thread's connection).
    explicit CUserManager(Reporter report = {});
    virtual ~CUserManager();
    CUserManager(const CUserManager&) = delete;
    CUserManager& operator=(const CUserManager&) = delete;

    // 0 when the login exists and the password matches; then type and home are filled and,
    // for an administrator ("A" or "a"), the session's administrator flag is set (never
    // cleared). Otherwise shows "User not found. ERROR! \t   " and answers 1. Throws DbError when
    // the users cannot be read, naming a database that holds none of the program's tables.
    int CheckUser(const QString& password, const QString& login, QString& type, QString& home);

    // ---- Commands (with dialogs) ----
    void AddUser();
    void DeleteUser();
    void ModifyUser();
    void UpdateUser(const QString& login);
    void ModifyStopWords(const QString& login);
    void ModifyUserClasses(const QString& login);

    // ---- Steps ----
    // Adds the [Utente] row (the password stored in protected form).
    void StoreUser(const QString& password, const QString& login, const QString& type, const QString& home);
    // Makes the user's stored words those of the list (each once; compared exactly).
    void SaveStopWords(const QString& login, const QStringList& words);
    // Writes the edited hierarchy over the stored one, in one transaction: classes and labels
    // added and removed by name; a label keeps the parent it was added with.
    void SaveClassesAndLabels(const CClassLabelHierarchy& hierarchy, const QString& login);
    // Releases the hierarchy's label lists and makes the folder of every class under
    // Rules/Under, nested as the classes nest. A class that no chain of superclasses joins to
    // "ROOT", or whose path would hold an unusable name, gets no folder. Failures are shown.
    void CreateClassDirectories(CClassLabelHierarchy& hierarchy, const QString& login);
    // The program never changes its current directory: this only exists for callers that
    // follow the command's steps; it does nothing.
    void EnterClassDirectories(const CClassLabelHierarchy& hierarchy, const QString& login);
    // Every class of the user with its superclass, in the reverse of the loaded order, with
    // no labels. `hierarchy` must be empty. Both readers use the calling thread's connection
    // and need no manager object; they throw DbError.
    static void GetClasses(const QString& login, CClassLabelHierarchy& hierarchy);
    // The named class with its superclass and labels; nothing when the user has no such class.
    static void GetClassLabels(const QString& login, const ClassLabelName& className, CClassLabelHierarchy& hierarchy);
    // The labels of the named class in the hierarchy's order; empty when the user has no such
    // class. Throws DbError.
    static QList<ClassLabelName> LabelsOfClass(const QString& login, const ClassLabelName& className);

    // ---- Building blocks of the commands (each reports its own failure) ----
    // The root login setting ("root" when unset); the root user is the one with this login,
    // or with it in capitals.
    static QString RootLogin();
    static bool IsRootLogin(const QString& login);
    // True when `login` is the root user's and that user still has the password of the
    // installation's defaults: such a login must choose another password before it goes on.
    static bool MustChooseRootPassword(const QString& login);
    // The setting that is true while the root user still has the defaults' password.
    static inline const QString kRootPasswordIsDefaultKey = QStringLiteral("Users/RootPasswordIsDefault");
    // Gives the root user `password`, which becomes the installation's root password (the
    // setting keeps its protected form), and lifts the demand for a new one. Throws DbError
    // or FileError.
    static void SetRootPassword(const QString& password);
    // A login that can name a folder inside the users' folder.
    static bool IsUsableLogin(const QString& login);
    // Shows a refusal and answers false unless the session is an administrator's.
    bool RequireAdministrator();

    // Makes the user's folder tree (Doc, Rules with Classif, Under, Layout, Xml-html); what
    // exists stays. Answers false, after saying which folder failed, when one cannot be made.
    bool CreateUserDirectory(const QString& login);
    // Copies the installation's default tree to the user's Rules/Blocks.dtr, replacing it.
    void CopyDefaultTree(const QString& login);
    // Deletes every row of the user (but the history of processes) in one transaction, then
    // the user's folder. Answers false when nothing was deleted.
    bool RemoveUser(const QString& login, const QString& storedPassword);
    // Stores the new login, password and type. A changed login renames the user's folder
    // first and, only when that worked, moves every row keyed by the login and the page-image
    // paths inside the folder in one transaction; a failed transaction renames the folder
    // back. Answers false, after saying why, when nothing was changed.
    bool ApplyUserUpdate(const QString& oldLogin, const QString& newLogin, const QString& password,
                         const QString& type);
    // Removes the folders under Rules/Under that are no class folder of the hierarchy, with
    // what they hold; the folders of remaining classes and their files stay. Shows "Directory
    // not found" when Rules/Under is missing.
    void RemoveStaleClassFolders(const CClassLabelHierarchy& hierarchy, const QString& login);

    // The manager's connection, or an invalid one (record sets then use the thread's own).
    QSqlDatabase Database() const;

    // The messages kept since the last call (no reporter given), oldest first.
    Problems TakeProblems();

private:
    // Passes a message (Stop unless said otherwise) to the reporter, or keeps it.
    void Report(const QString& text, PromptIcon icon = PromptIcon::Stop);

    std::unique_ptr<Db::Connection> m_database;
    Reporter m_report;
    Problems m_problems;
};
