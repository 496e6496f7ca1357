/*
 * Exercises the user manager against the fixture's database and a test folder tree, covering login
 * checks, stop words, saving and reading classes with their labels, class folders, deleting and
 * renaming a user, and copying the default decision tree. StoreUserRows fills every login-keyed
 * table for one user. RowsOf and ImageRowsAt count those rows, so a test can compare a user's
 * counts before and after an operation, with bob's rows as a control. Hierarchy builds a class
 * hierarchy from flat string lists, and LabelRows reads the stored label names back. Each test
 * records prompts with ScopedScriptedPrompt, so an expected message, or none at all, is part of
 * each check. Several tests inject a failure (a dropped table, a kill point, a symbolic link) and
 * check that rows and folders are left as they were.
 */
#include "store/UserManager.h"
#include "platform/ClassLabelName.h"
#include "platform/Paths.h"
#include "platform/PromptService.h"
#include "platform/TextFile.h"
#include "store/ClassLabelHierarchy.h"
#include "store/ClassLabelRecords.h"
#include "store/DocumentRecords.h"
#include "store/ProcessTable.h"
#include "store/SessionContext.h"
#include "store/StopWordSet.h"
#include "store/UtenteSet.h"
#include "tests/common/FaultInjection.h"
#include "tests/common/StoredNames.h"
#include "tests/store/StoreTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

namespace {

// The two logins used throughout; operations on anna are checked against bob's rows, which must
// never change.
const QString kAnna = QStringLiteral("anna");
const QString kBob = QStringLiteral("bob");

// Rows of every table keyed by a login, for one user: a document of one page with a block,
// its text, label and composition, a classification, a class with one label, a stop word
// and a process row.
void StoreUserRows(const QSqlDatabase& db, const QString& login)
{
    // The page image lives under the user's document folder, so a rename must rewrite this path in
    // both Pagina and ImmaginePagina, and a deletion must drop both rows.
    const QString url = Paths::UserDocDir(login) + QStringLiteral("/page1.tif");
    CUtenteSet(db).AddUser(login, QStringLiteral("pw"), QStringLiteral("U"), CUserManager::kHomeDirectory);
    CDocumentoSet(db).AddDocument(login, QStringLiteral("doc"), 1);
    const qint64 page = CPaginaSet(db).AddPage(login, QStringLiteral("doc"), url, 1);
    // ImmaginePagina has no login or page column; it is tied to the user only through the shared
    // URLIMGTIFF value, which is why ImageRowsAt counts it by path.
    Db::Exec(db, QStringLiteral("INSERT INTO \"ImmaginePagina\" (URLIMGTIFF, RISOLUZIONEIMG) VALUES (?, ?)"),
             {url, 300});
    // Two blocks on the one page, a "BB" block and an "L" block, so Blocco holds two rows for the
    // user. The composition row links them, the text hangs on the first block and the label
    // association on the second.
    const qint64 block = Db::Insert(db, QStringLiteral("INSERT INTO \"Blocco\" (PAGINA, TIPOBLOCCO) VALUES (?, ?)"),
                                    {page, QStringLiteral("BB")});
    const qint64 line = Db::Insert(db, QStringLiteral("INSERT INTO \"Blocco\" (PAGINA, TIPOBLOCCO) VALUES (?, ?)"),
                                   {page, QStringLiteral("L")});
    Db::Exec(db, QStringLiteral("INSERT INTO \"Composizione Blocco\" (BLOCCOCOMPONENTE, BLOCCOCOMPOSTO) VALUES (?, ?)"),
             {block, line});
    Db::Exec(db, QStringLiteral("INSERT INTO \"Testo\" (BLOCCO, TESTOBLOCCO) VALUES (?, ?)"),
             {block, QStringLiteral("t")});
    Db::Exec(db, QStringLiteral("INSERT INTO \"OperazioneCorrezione\" (PAGINA, OPERAZIONE, STEP) VALUES (?, ?, ?)"),
             {page, QStringLiteral("op"), 1});
    CClassificazioneSet(db).SetDocumentClass(login, QStringLiteral("doc"), StoredName(QStringLiteral("letter")));
    CClassesSet(db).AddClass(login, StoredName(QStringLiteral("letter")));
    CGerarchiaClassiSet(db).AddClass(login, StoredName(QStringLiteral("letter")), StoredName(QStringLiteral("ROOT")));
    CLabelSet labels(db);
    // The class gets a ROOT label and a "date" label, and the link below makes "date" the child.
    // GerarchiaComponenti is then reachable from the user through the child label's
    // ComponenteLogica row.
    const qint64 root =
        labels.AddLabel(login, StoredName(QStringLiteral("letter")), StoredName(QStringLiteral("ROOT")));
    const qint64 label =
        labels.AddLabel(login, StoredName(QStringLiteral("letter")), StoredName(QStringLiteral("date")));
    CGerarchiaLabelSet(db).AddLink(root, label);
    Db::Exec(db, QStringLiteral("INSERT INTO \"Associazione Label\" (LABEL, BLOCCO) VALUES (?, ?)"), {label, line});
    CStopWordSet(db).AddWord(login, QStringLiteral("the"));
    // The process row is the one the deletion test expects to outlive the user.
    CProcessTable(db).AddRow(login, QDateTime::currentDateTime(), QStringLiteral("TERMINATED"),
                             QStringLiteral("Classification Problem"), QStringLiteral("LEARNING"));
}

// How many rows of each table belong to the login (through its pages, blocks and labels
// where the table has no login column).
QMap<QString, int> RowsOf(const QSqlDatabase& db, const QString& login)
{
    // Subquery for the ids of every block on the user's pages. Every query in the map below binds
    // exactly one "?", so the same one-element list {login} serves them all.
    const QString blocks = QStringLiteral("(SELECT IDBLOCCO FROM \"Blocco\" WHERE PAGINA IN "
                                          "(SELECT IDPAGINA FROM \"Pagina\" WHERE UTENTE = ?))");
    // Keyed by table name, so two snapshots compare equal only when every table has the same
    // count; after one StoreUserRows call, Blocco for that user counts 2.
    const QMap<QString, QString> counts{
        {"Utente", "SELECT COUNT(*) FROM \"Utente\" WHERE LOGIN = ?"},
        {"Documento", "SELECT COUNT(*) FROM \"Documento\" WHERE UTENTE = ?"},
        {"Pagina", "SELECT COUNT(*) FROM \"Pagina\" WHERE UTENTE = ?"},
        {"Blocco", "SELECT COUNT(*) FROM \"Blocco\" WHERE IDBLOCCO IN " + blocks},
        {"Testo", "SELECT COUNT(*) FROM \"Testo\" WHERE BLOCCO IN " + blocks},
        {"Associazione Label", "SELECT COUNT(*) FROM \"Associazione Label\" WHERE BLOCCO IN " + blocks},
        {"Composizione Blocco", "SELECT COUNT(*) FROM \"Composizione Blocco\" WHERE BLOCCOCOMPONENTE IN " + blocks},
        {"OperazioneCorrezione", "SELECT COUNT(*) FROM \"OperazioneCorrezione\" WHERE PAGINA IN "
                                 "(SELECT IDPAGINA FROM \"Pagina\" WHERE UTENTE = ?)"},
        {"Classificazione", "SELECT COUNT(*) FROM \"Classificazione\" WHERE UTENTE = ?"},
        {"Classe", "SELECT COUNT(*) FROM \"Classe\" WHERE UTENTE = ?"},
        {"Gerarchia di Classe", "SELECT COUNT(*) FROM \"Gerarchia di Classe\" WHERE UTENTESOTTOCLASSE = ?"},
        {"ComponenteLogica", "SELECT COUNT(*) FROM \"ComponenteLogica\" WHERE UTENTE = ?"},
        {"GerarchiaComponenti", "SELECT COUNT(*) FROM \"GerarchiaComponenti\" WHERE IDLABELFIGLIA IN "
                                "(SELECT IDLABEL FROM \"ComponenteLogica\" WHERE UTENTE = ?)"},
        {"Stopword", "SELECT COUNT(*) FROM \"Stopword\" WHERE UTENTE = ?"},
        {"Processes", "SELECT COUNT(*) FROM \"Processes\" WHERE USERNAME = ?"},
    };
    QMap<QString, int> rows;
    // A failing count becomes -1 rather than throwing, so a test that dropped a table can still
    // take and compare whole snapshots.
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        try {
            rows[it.key()] = Db::Scalar(db, it.value(), {login}, 0).toInt();
        } catch (const DbError&) {
            rows[it.key()] = -1;  // a table a test dropped
        }
    }
    return rows;
}

// Gives "pages/images" for one image path, for example "1/1" while the page and its image row both
// exist and "0/0" once both are gone.
QString ImageRowsAt(const QSqlDatabase& db, const QString& url)
{
    return QStringLiteral("%1/%2")
        .arg(Db::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM \"Pagina\" WHERE URLIMGTIFF = ?"), {url}, 0).toInt())
        .arg(Db::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM \"ImmaginePagina\" WHERE URLIMGTIFF = ?"), {url}, 0)
                 .toInt());
}

// Builds a hierarchy from entries such as {"ROOT", "A", "ROOT", "undefined", "title", "author"},
// which is class A under ROOT with "undefined" under ROOT and "author" under "title".
CClassLabelHierarchy Hierarchy(const QList<QStringList>& classes)
{
    // Each entry: superclass, class, then (parent, label) pairs.
    CClassLabelHierarchy h;
    for (const QStringList& entry : classes) {
        h.AppendClass(StoredName(entry[0]), StoredName(entry[1]));
        // Labels go to the class just appended (index GetClassCount() - 1). For an entry of 8
        // items k takes 2, 4 and 6. An entry of 2, such as {"ROOT", "B"}, gives a class with no
        // labels, and a trailing odd item is never read.
        for (qsizetype k = 2; k + 1 < entry.size(); k += 2)
            h.AppendLabel(h.GetClassCount() - 1, StoredName(entry[k]), StoredName(entry[k + 1]));
    }
    return h;
}

// Anna's stored label names for one class, ROOT row included, ordered by name so the checks don't
// depend on insertion order.
QStringList LabelRows(const QSqlDatabase& db, const QString& className)
{
    QStringList names;
    QSqlQuery q = Db::Exec(db,
                           QStringLiteral("SELECT NOMELABEL FROM \"ComponenteLogica\" WHERE UTENTE = ? AND CLASSE = ? "
                                          "ORDER BY NOMELABEL"),
                           {kAnna, className});
    while (q.next()) names.append(q.value(0).toString());
    return names;
}

// Parent folders are made first; the result is whether the file now exists, so a test can ASSERT
// that its setup worked.
bool MakeFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    WriteWholeFile(path, QStringLiteral("kept"));
    return QFileInfo::exists(path);
}

using UserManagerTest = StoreTest;

}  // namespace

// Anna has type "a" and bob type "u". Bob's password is the literal text "NULL", to show that it
// is matched like any other password.
TEST_F(UserManagerTest, LoginCheckMatchesThePasswordAndSetsOnlyAnAdministratorsFlag)
{
    CUtenteSet users;
    users.AddUser(kAnna, QStringLiteral("pw"), QStringLiteral("a"), CUserManager::kHomeDirectory);
    users.AddUser(kBob, QStringLiteral("NULL"), QStringLiteral("u"), CUserManager::kHomeDirectory);
    ScopedSession session;
    ScopedScriptedPrompt prompt;
    CUserManager manager(ShowProblem);
    QString type;
    QString home;

    // A match returns 0 and fills type and home. Bob's match leaves the administrator flag at 0,
    // and anna's sets it to 1, all without a prompt.
    EXPECT_EQ(manager.CheckUser(QStringLiteral("NULL"), kBob, type, home), 0);
    EXPECT_EQ(type, "u");
    EXPECT_EQ(home, CUserManager::kHomeDirectory);
    EXPECT_EQ(session.administrator, 0);
    EXPECT_EQ(manager.CheckUser(QStringLiteral("pw"), kAnna, type, home), 0);
    EXPECT_EQ(session.administrator, 1);
    EXPECT_TRUE(prompt.texts().isEmpty());

    // Three misses: anna with bob's password, an unknown login, and bob with an empty password.
    // Each returns 1, sets type and home to "NULL" and shows one stop-icon prompt.
    for (const auto& [password, login] : {std::pair{"NULL", "anna"}, std::pair{"pw", "nobody"}, std::pair{"", "bob"}}) {
        prompt.Clear();
        EXPECT_EQ(manager.CheckUser(QLatin1String(password), QLatin1String(login), type, home), 1) << login;
        EXPECT_EQ(type, "NULL");
        EXPECT_EQ(home, "NULL");
        EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("User not found. ERROR! \t   ")});
        EXPECT_EQ(prompt.shown().back().icon, PromptIcon::Stop);
    }
    EXPECT_EQ(session.administrator, 1) << "a failed check never clears the flag";
}

// The saved list replaces anna's words. "il" is deleted because it is not in the new list, "la"
// stays, and "Le", given twice, is stored once. Bob's "il" shows that the deletion is limited to
// the login.
TEST_F(UserManagerTest, StopWordsAreSavedOnceEachAndRemovedOnesDeleted)
{
    CStopWordSet words;
    words.AddWord(kAnna, QStringLiteral("il"));
    words.AddWord(kAnna, QStringLiteral("la"));
    words.AddWord(kBob, QStringLiteral("il"));
    CUserManager(ShowProblem).SaveStopWords(kAnna, {QStringLiteral("la"), QStringLiteral("Le"), QStringLiteral("Le")});
    QStringList stored;
    words.ListWords(kAnna, stored);
    EXPECT_EQ(stored, (QStringList{"la", "Le"}));
    stored.clear();
    words.ListWords(kBob, stored);
    EXPECT_EQ(stored, QStringList{"il"});
}

TEST_F(UserManagerTest, SavingAfterMixedAddsAndRemovesStoresEachLabelOnceWithItsRootRow)
{
    CUserManager manager(ShowProblem);
    const QSqlDatabase database = db();
    // First save: A with "author" under "title", B, and C under A. Each label row is written with
    // the class's ROOT row.
    manager.SaveClassesAndLabels(Hierarchy({{"ROOT", "A", "ROOT", "undefined", "ROOT", "title", "title", "author"},
                                            {"ROOT", "B", "ROOT", "undefined"},
                                            {"A", "C", "ROOT", "undefined", "ROOT", "x"}}),
                                 kAnna);
    EXPECT_EQ(LabelRows(database, "C"), (QStringList{"ROOT", "undefined", "x"}));

    // B and C go, D comes; A loses "author" and gains "date".
    const CClassLabelHierarchy edited = Hierarchy({{"ROOT", "A", "ROOT", "undefined", "ROOT", "date", "ROOT", "title"},
                                                   {"ROOT", "D", "ROOT", "undefined", "undefined", "y"}});
    manager.SaveClassesAndLabels(edited, kAnna);
    manager.SaveClassesAndLabels(edited, kAnna);  // nothing new the second time

    // After two saves of the same hierarchy each name appears once, so a repeated save adds no
    // duplicate label rows.
    EXPECT_EQ(LabelRows(database, "A"), (QStringList{"ROOT", "date", "title", "undefined"}));
    EXPECT_EQ(LabelRows(database, "D"), (QStringList{"ROOT", "undefined", "y"}));
    EXPECT_TRUE(LabelRows(database, "B").isEmpty());
    EXPECT_TRUE(LabelRows(database, "C").isEmpty());
    // A removed class keeps its [Classe] row (and its understanding rules).
    EXPECT_EQ(RowCount(QStringLiteral("\"Classe\"")), 4);

    // Loading back yields only A and D, in that order. Label lists omit ROOT and come in an order
    // other than LabelRows' alphabetical one. ParentLabelNames pairs index by index with
    // LabelNames, so D gives ROOT for "undefined" and "undefined" for "y".
    CClassLabelHierarchy loaded;
    loaded.LoadHierarchy(kAnna);
    ASSERT_EQ(loaded.GetClassCount(), 2);
    EXPECT_EQ(loaded.ClassName(0).Stored(), "A");
    EXPECT_EQ(loaded.ClassName(1).Stored(), "D");
    EXPECT_EQ(ClassLabelName::StoredOf(loaded.LabelNames(0)), (QStringList{"undefined", "title", "date"}));
    EXPECT_EQ(ClassLabelName::StoredOf(loaded.LabelNames(1)), (QStringList{"undefined", "y"}));
    EXPECT_EQ(ClassLabelName::StoredOf(loaded.ParentLabelNames(1)), (QStringList{"ROOT", "undefined"}));
}

TEST_F(UserManagerTest, StoredNamesTravelAsValuesInTheirOwnSpellingAndSaveBackByteForByte)
{
    // Mixed case, an accent, "_" and "-" alike in markup, and spellings stored before the
    // checks refused them (a page element, a digit first): each comes back as stored.
    const QStringList labels{"Sub_Title", "Sub-Title", QString::fromUtf8("\u00c9crit"), "frame1", "2nd"};
    CUserManager manager(ShowProblem);
    // Pairs: "Sub_Title" under ROOT, "Sub-Title" under "Sub_Title", the accented name under ROOT,
    // "frame1" under ROOT and "2nd" under the accented name. Both "_" and "-" spellings must
    // survive as distinct rows.
    manager.SaveClassesAndLabels(Hierarchy({{"ROOT", "Fattura_A", "ROOT", labels[0], labels[0], labels[1], "ROOT",
                                             labels[2], "ROOT", labels[3], labels[2], labels[4]}}),
                                 kAnna);
    const QSqlDatabase database = db();
    // Snapshot of the stored rows, compared after the hierarchy is rebuilt from loaded values and
    // saved again.
    const QStringList rows = LabelRows(database, "Fattura_A");

    CClassLabelHierarchy loaded;
    loaded.LoadHierarchy(kAnna);
    ASSERT_EQ(loaded.GetClassCount(), 1);
    const ClassLabelName className = loaded.ClassName(0);
    const QList<ClassLabelName> names = loaded.LabelNames(0);
    EXPECT_EQ(className.Stored().toUtf8(), QByteArray("Fattura_A"));
    QStringList read = ClassLabelName::StoredOf(names);
    // Both sides are sorted, so only the set of names is compared, not the order the loader
    // returns them in.
    read.sort();
    QStringList written = labels;
    written.sort();
    EXPECT_EQ(read, written);

    // A hierarchy made from the values alone saves to the very rows it was read from.
    CClassLabelHierarchy fromValues;
    // Rebuilt from the loaded ClassLabelName values with no string round trip. Saving it must
    // leave the label rows as they were, and a reload must give the same labels and parents.
    fromValues.AppendClass(loaded.SuperClassName(0), className, loaded.ParentLabelNames(0), names);
    manager.SaveClassesAndLabels(fromValues, kAnna);
    EXPECT_EQ(LabelRows(database, "Fattura_A"), rows);
    CClassLabelHierarchy again;
    again.LoadHierarchy(kAnna);
    EXPECT_EQ(ClassLabelName::StoredOf(again.LabelNames(0)), ClassLabelName::StoredOf(loaded.LabelNames(0)));
    EXPECT_EQ(ClassLabelName::StoredOf(again.ParentLabelNames(0)),
              ClassLabelName::StoredOf(loaded.ParentLabelNames(0)));
}

TEST_F(UserManagerTest, ClassReadersGiveTheClassesReversedOrOneClassWithItsLabels)
{
    CUserManager manager(ShowProblem);
    // GetClasses gives classes in the reverse of their save order: C, whose superclass is A, comes
    // first and A comes last. It loads no labels, so A reports 0 although "undefined" was saved
    // for it.
    manager.SaveClassesAndLabels(Hierarchy({{"ROOT", "A", "ROOT", "undefined"}, {"ROOT", "B"}, {"A", "C"}}), kAnna);
    CClassLabelHierarchy classes;
    manager.GetClasses(kAnna, classes);
    ASSERT_EQ(classes.GetClassCount(), 3);
    EXPECT_EQ(classes.ClassName(0).Stored(), "C");
    EXPECT_EQ(classes.SuperClassName(0).Stored(), "A");
    EXPECT_EQ(classes.ClassName(2).Stored(), "A");
    EXPECT_EQ(classes.GetLabelCount(2), 0);

    CClassLabelHierarchy one;
    // GetClassLabels fills one class with its labels, or leaves the hierarchy empty for a class
    // name that has no rows, as "Z" shows.
    manager.GetClassLabels(kAnna, StoredName(QStringLiteral("A")), one);
    ASSERT_EQ(one.GetClassCount(), 1);
    EXPECT_EQ(ClassLabelName::StoredOf(one.LabelNames(0)), QStringList{"undefined"});
    CClassLabelHierarchy none;
    manager.GetClassLabels(kAnna, StoredName(QStringLiteral("Z")), none);
    EXPECT_EQ(none.GetClassCount(), 0);
}

TEST_F(UserManagerTest, ClassFoldersNestAndRemovedClassesLoseOnlyTheirOwnFolders)
{
    ScopedScriptedPrompt prompt;
    CUserManager manager(ShowProblem);
    ASSERT_TRUE(manager.CreateUserDirectory(kAnna));
    const QString under = Paths::UserUnderDir(kAnna);
    CClassLabelHierarchy first = Hierarchy({{"ROOT", "T", "ROOT", "undefined"}, {"ROOT", "U"}, {"T", "C"}});
    // Each class gets a folder under the user's Under folder, nested in its superclass's folder
    // (T/C). The call also empties the label lists of the hierarchy passed in.
    manager.CreateClassDirectories(first, kAnna);
    EXPECT_EQ(first.GetLabelCount(0), 0) << "the label lists are released";
    for (const char* folder : {"/T", "/U", "/T/C"}) EXPECT_TRUE(QFileInfo(under + folder).isDir()) << folder;
    // Files inside the kept classes T and C must survive the pruning, while U.dat should vanish
    // with U's folder.
    ASSERT_TRUE(MakeFile(under + "/T/C/Classif.rul"));
    ASSERT_TRUE(MakeFile(under + "/T/rules.rul"));
    ASSERT_TRUE(MakeFile(under + "/U/U.dat"));
    ASSERT_TRUE(MakeFile(under + "/T/C/old/x.dat"));  // below a kept class, but no class of its own

    // U goes; an orphan, a cycle and unusable names get no folder.
    CClassLabelHierarchy second = Hierarchy({{"ROOT", "T"},
                                             {"T", "C"},
                                             {"lost", "O"},
                                             {"P", "Q"},
                                             {"Q", "P"},
                                             {"T", ".."},
                                             {"T", "NULL"},
                                             {"T", "a/b"},
                                             {"ROOT", "V"}});
    // Pruning runs before creating, so U's folder and the unlisted T/C/old go while files directly
    // in kept class folders stay.
    manager.RemoveStaleClassFolders(second, kAnna);
    manager.CreateClassDirectories(second, kAnna);
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join("|").toStdString();
    EXPECT_TRUE(QFileInfo::exists(under + "/T/C/Classif.rul"));
    EXPECT_TRUE(QFileInfo::exists(under + "/T/rules.rul"));
    EXPECT_FALSE(QFileInfo::exists(under + "/U"));
    EXPECT_FALSE(QFileInfo::exists(under + "/T/C/old"));
    EXPECT_TRUE(QFileInfo(under + "/V").isDir());
    EXPECT_EQ(QDir(under).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{"T", "V"}));
    EXPECT_EQ(QDir(under + "/T").entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"C"});
    EXPECT_TRUE(QFileInfo(Paths::UserRulesDir(kAnna)).isDir()) << "nothing above Rules/Under is touched";

    // With the Under folder itself gone, pruning reports "Directory not found" once through the
    // prompt.
    QDir(under).removeRecursively();
    manager.RemoveStaleClassFolders(second, kAnna);
    EXPECT_EQ(prompt.texts(), QStringList{"Directory not found"});
}

TEST_F(UserManagerTest, DeletingAUserRemovesEveryRowButTheProcessHistoryAndTheFolder)
{
    ScopedScriptedPrompt prompt;
    CUserManager manager(ShowProblem);
    // The rows are written through the manager's own connection when it has a valid one, so
    // RemoveUser sees them. Otherwise the fixture's connection is used.
    const QSqlDatabase database = manager.Database().isValid() ? manager.Database() : db();
    StoreUserRows(database, kAnna);
    StoreUserRows(database, kBob);
    ASSERT_TRUE(manager.CreateUserDirectory(kAnna));
    ASSERT_TRUE(MakeFile(Paths::UserDocDir(kAnna) + "/page1.tif"));
    const QMap<QString, int> bobBefore = RowsOf(database, kBob);

    QString stored;
    QString type;
    QString home;
    // FindUser with its last argument true fills stored, which RemoveUser takes as its second
    // argument.
    ASSERT_EQ(CUtenteSet(database).FindUser(kAnna, stored, type, home, true), 0);
    EXPECT_TRUE(manager.RemoveUser(kAnna, stored));
    QMap<QString, int> annaAfter = RowsOf(database, kAnna);
    // take removes the process count from the map, so the loop can demand 0 for every other table
    // while the process row is required to survive.
    EXPECT_EQ(annaAfter.take("Processes"), 1);
    for (auto it = annaAfter.begin(); it != annaAfter.end(); ++it) EXPECT_EQ(it.value(), 0) << it.key().toStdString();
    // The page row and the image row are both gone, looked up by the old image path.
    EXPECT_EQ(ImageRowsAt(database, Paths::UserDocDir(kAnna) + "/page1.tif"), "0/0");
    EXPECT_EQ(RowsOf(database, kBob), bobBefore);
    // The user's folder is removed, but the Users folder above it is kept.
    EXPECT_FALSE(QFileInfo::exists(Paths::UserDir(kAnna)));
    EXPECT_TRUE(QFileInfo(Paths::UsersDir()).isDir());
    EXPECT_TRUE(prompt.texts().isEmpty());

    // Bob has rows but no folder: the rows go, the missing folder is reported.
    ASSERT_EQ(CUtenteSet(database).FindUser(kBob, stored, type, home, true), 0);
    EXPECT_TRUE(manager.RemoveUser(kBob, stored));
    EXPECT_EQ(RowsOf(database, kBob)["Documento"], 0);
    EXPECT_EQ(prompt.texts(),
              QStringList{"The user's directory not exist" + QDir::toNativeSeparators(Paths::UserDir(kBob))});
}

// Learner runs store their rows under the process table's write lock: the renaming takes
// it too, and holds it until its change is committed.
TEST_F(UserManagerTest, RenamingHoldsTheProcessTablesWriteLockUntilItsRowsAreCommitted)
{
    // A fake lock that counts BeginWrite and EndWrite calls. At EndWrite it counts, through the
    // fixture's connection, the process rows already under the new login; a count of 1 shows that
    // the rename was committed before the lock was released.
    struct RecordingLock : IProcessTableWriteLock {
        QSqlDatabase reader;
        int begins = 0;
        int ends = 0;
        int renamedWhenReleased = -1;
        void BeginWrite() override { ++begins; }
        void EndWrite() override
        {
            ++ends;
            renamedWhenReleased =
                Db::Scalar(reader, QStringLiteral("SELECT COUNT(*) FROM \"Processes\" WHERE USERNAME = ?"),
                           {QStringLiteral("anne")})
                    .toInt();
        }
    } lock;
    lock.reader = db();
    ScopedScriptedPrompt prompt;
    CUserManager manager;
    const QSqlDatabase database = manager.Database().isValid() ? manager.Database() : db();
    StoreUserRows(database, kAnna);
    ASSERT_TRUE(manager.CreateUserDirectory(kAnna));
    // The lock is cleared right after the call, before the local lock object goes out of scope.
    SetProcessTableWriteLock(&lock);
    const bool renamed =
        manager.ApplyUserUpdate(kAnna, QStringLiteral("anne"), QStringLiteral("new"), QStringLiteral("A"));
    SetProcessTableWriteLock(nullptr);
    ASSERT_TRUE(renamed);
    EXPECT_EQ(lock.begins, 1);
    EXPECT_EQ(lock.ends, 1);
    EXPECT_EQ(lock.renamedWhenReleased, 1);
}

TEST_F(UserManagerTest, RenamingMovesTheFolderEveryRowAndThePageImagePaths)
{
    ScopedScriptedPrompt prompt;
    CUserManager manager(ShowProblem);
    const QSqlDatabase database = manager.Database().isValid() ? manager.Database() : db();
    StoreUserRows(database, kAnna);
    StoreUserRows(database, kBob);
    ASSERT_TRUE(manager.CreateUserDirectory(kAnna));
    ASSERT_TRUE(MakeFile(Paths::UserDocDir(kAnna) + "/page1.tif"));
    const QMap<QString, int> annaBefore = RowsOf(database, kAnna);
    const QMap<QString, int> bobBefore = RowsOf(database, kBob);

    // Arguments are old login, new login, password and type; the new login is "anne".
    ASSERT_TRUE(manager.ApplyUserUpdate(kAnna, QStringLiteral("anne"), QStringLiteral("new"), QStringLiteral("A")));
    EXPECT_TRUE(prompt.texts().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Paths::UserDir(kAnna)));
    EXPECT_TRUE(QFileInfo::exists(Paths::UserDocDir("anne") + "/page1.tif"));
    // Every table's count under "anne" equals anna's earlier count, anna's counts all drop to 0,
    // and bob's are untouched.
    EXPECT_EQ(RowsOf(database, QStringLiteral("anne")), annaBefore);
    QMap<QString, int> annaAfter = RowsOf(database, kAnna);
    for (auto it = annaAfter.begin(); it != annaAfter.end(); ++it) EXPECT_EQ(it.value(), 0) << it.key().toStdString();
    EXPECT_EQ(RowsOf(database, kBob), bobBefore);
    // The image path now points into anne's folder in both Pagina and ImmaginePagina, and bob's
    // own page and image rows are still in place.
    EXPECT_EQ(ImageRowsAt(database, Paths::UserDocDir("anne") + "/page1.tif"), "1/1");
    EXPECT_EQ(ImageRowsAt(database, Paths::UserDocDir(kBob) + "/page1.tif"), "1/1");
    QString type;
    QString home;
    // FindUser with false checks the typed password. Its success with "new" and the type "A" shows
    // the password and type were stored under the new login.
    QString typed = QStringLiteral("new");
    EXPECT_EQ(CUtenteSet(database).FindUser(QStringLiteral("anne"), typed, type, home, false), 0);
    EXPECT_EQ(type, "A");
}

TEST_F(UserManagerTest, AFailedRenameChangesNothing)
{
    ScopedScriptedPrompt prompt;
    CUserManager manager(ShowProblem);
    const QSqlDatabase database = manager.Database().isValid() ? manager.Database() : db();
    StoreUserRows(database, kAnna);
    ASSERT_TRUE(manager.CreateUserDirectory(kAnna));
    const QMap<QString, int> before = RowsOf(database, kAnna);

    // The new login's folder exists already: it is not merged into.
    ASSERT_TRUE(MakeFile(Paths::UserDir(kBob) + "/mine.txt"));
    EXPECT_FALSE(manager.ApplyUserUpdate(kAnna, kBob, QStringLiteral("pw"), QStringLiteral("U")));
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("The user's directory %1 could not be renamed to %2.")
                                              .arg(QDir::toNativeSeparators(Paths::UserDir(kAnna)),
                                                   QDir::toNativeSeparators(Paths::UserDir(kBob)))});
    EXPECT_EQ(RowsOf(database, kAnna), before);
    EXPECT_TRUE(QFileInfo(Paths::UserDocDir(kAnna)).isDir());

    // A login that cannot be a folder is refused before anything moves.
    for (const char* bad : {"..", "a/../../x", ""}) {
        prompt.Clear();
        EXPECT_FALSE(manager.ApplyUserUpdate(kAnna, QLatin1String(bad), QStringLiteral("pw"), QStringLiteral("U")));
        EXPECT_EQ(prompt.texts().size(), 1) << bad;
    }

    // The rows cannot be moved: the folder goes back and the rows stay.
    Db::Exec(database, QStringLiteral("DROP TABLE \"Classificazione\""));
    prompt.Clear();
    EXPECT_THROW(manager.ApplyUserUpdate(kAnna, QStringLiteral("anne"), QStringLiteral("pw"), QStringLiteral("U")),
                 DbError);
    EXPECT_TRUE(QFileInfo(Paths::UserDocDir(kAnna)).isDir());
    EXPECT_FALSE(QFileInfo::exists(Paths::UserDir("anne")));
    EXPECT_EQ(Db::Scalar(database, QStringLiteral("SELECT COUNT(*) FROM \"Utente\" WHERE LOGIN = ?"), {kAnna}).toInt(),
              1);
    EXPECT_EQ(
        Db::Scalar(database, QStringLiteral("SELECT COUNT(*) FROM \"Documento\" WHERE UTENTE = ?"), {kAnna}).toInt(),
        1);
}

TEST_F(UserManagerTest, TheDefaultTreeIsCopiedOverTheUsersTreeOrItsAbsenceReported)
{
    ScopedScriptedPrompt prompt;
    CUserManager manager(ShowProblem);
    ASSERT_TRUE(manager.CreateUserDirectory(kAnna));
    // No default tree exists yet, so the copy gives one prompt naming the login and creates no
    // tree file for the user.
    manager.CopyDefaultTree(kAnna);
    EXPECT_EQ(prompt.texts(), QStringList{"Decision Tree could not be copied to the user's directory 'anna'"});
    EXPECT_FALSE(QFileInfo::exists(Paths::UserTreeFile(kAnna)));

    prompt.Clear();
    // The user's tree starts as "kept" and the default as "tree"; the copy overwrites the user's
    // file without a prompt.
    ASSERT_TRUE(MakeFile(Paths::UserTreeFile(kAnna)));
    QDir().mkpath(Paths::BlocksDir());
    WriteWholeFile(Paths::DefaultTreeFile(), QStringLiteral("tree"));
    manager.CopyDefaultTree(kAnna);
    EXPECT_TRUE(prompt.texts().isEmpty());
    EXPECT_EQ(ReadWholeFile(Paths::UserTreeFile(kAnna)), "tree");
    EXPECT_TRUE(Paths::UserTreeFile(kAnna).endsWith("/Rules/Blocks.dtr"));

    // Killed before the copy went into place: the user's tree is the one before.
    WriteWholeFile(Paths::DefaultTreeFile(), QStringLiteral("newer tree"));
    {
        // The kill point throws KilledAt partway through the copy. Leaving the block removes it,
        // so the next call completes and brings in "newer tree".
        ScopedKillPoint kill("copy-over:written");
        EXPECT_THROW(manager.CopyDefaultTree(kAnna), KilledAt);
    }
    EXPECT_EQ(ReadWholeFile(Paths::UserTreeFile(kAnna)), "tree");
    manager.CopyDefaultTree(kAnna);
    EXPECT_EQ(ReadWholeFile(Paths::UserTreeFile(kAnna)), "newer tree");
}

TEST_F(UserManagerTest, FolderRemovalsNeverReachThroughALinkedFolder)
{
    ScopedScriptedPrompt prompt;
    CUserManager manager(ShowProblem);
    const QString outside = Paths::InstallRoot() + "/outside";
    ASSERT_TRUE(MakeFile(outside + "/Rules/Under/gone/precious.txt"));
    ASSERT_TRUE(QDir().mkpath(Paths::UsersDir()));
    // Anna's user folder is a symbolic link to a folder outside Users, which holds
    // Rules/Under/gone with a file in it.
    ASSERT_TRUE(QFile::link(outside, Paths::UserDir(kAnna)));
    StoreUserRows(manager.Database().isValid() ? manager.Database() : db(), kAnna);

    // Pruning with an empty hierarchy would treat "gone" as stale, yet the file behind the link
    // must survive.
    manager.RemoveStaleClassFolders(CClassLabelHierarchy(), kAnna);
    EXPECT_TRUE(QFileInfo::exists(outside + "/Rules/Under/gone/precious.txt"));

    QString stored;
    QString type;
    QString home;
    ASSERT_EQ(CUtenteSet().FindUser(kAnna, stored, type, home, true), 0);
    // RemoveUser succeeds and the link no longer exists as a link, but the target's contents are
    // untouched.
    EXPECT_TRUE(manager.RemoveUser(kAnna, stored));
    EXPECT_FALSE(QFileInfo(Paths::UserDir(kAnna)).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + "/Rules/Under/gone/precious.txt"));
}

TEST_F(UserManagerTest, TheUserTreeIsOwnerOnlyFromTheStart)
{
    // Under umask 022 new folders would get group and other read and execute bits. The test
    // expects none of the group or other bits on Users, the user folder or the tree file. The old
    // umask is restored at the end.
    const mode_t umaskBefore = ::umask(022);
    ScopedScriptedPrompt prompt;
    CUserManager manager(ShowProblem);
    ASSERT_TRUE(manager.CreateUserDirectory(kAnna));
    ASSERT_TRUE(QDir().mkpath(Paths::BlocksDir()));
    WriteWholeFile(Paths::DefaultTreeFile(), QStringLiteral("tree"));
    manager.CopyDefaultTree(kAnna);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    for (const QString& path : {Paths::UsersDir(), Paths::UserDir(kAnna), Paths::UserTreeFile(kAnna)})
        EXPECT_FALSE(QFile::permissions(path) & others) << path.toStdString();
    ::umask(umaskBefore);
}

TEST_F(UserManagerTest, AUserFolderLinkedOutsideIsNotWrittenThrough)
{
    ScopedScriptedPrompt prompt;
    CUserManager manager(ShowProblem);
    const QString outside = Paths::InstallRoot() + "/outside";
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(QDir().mkpath(Paths::UsersDir()));
    ASSERT_TRUE(QFile::link(outside, Paths::UserDir(kAnna)));
    ASSERT_TRUE(QDir().mkpath(Paths::BlocksDir()));
    WriteWholeFile(Paths::DefaultTreeFile(), QStringLiteral("tree"));
    // A login whose folder is a link is refused by IsUsableLogin and CreateUserDirectory, and
    // CopyDefaultTree writes nothing into the link's target.
    EXPECT_FALSE(CUserManager::IsUsableLogin(kAnna));
    EXPECT_FALSE(manager.CreateUserDirectory(kAnna));
    manager.CopyDefaultTree(kAnna);
    EXPECT_TRUE(QDir(outside).isEmpty()) << QDir(outside).entryList().join(' ').toStdString();
}

TEST_F(UserManagerTest, ADeletionThatFailsHalfwayLeavesEveryRowAndTheFolder)
{
    ScopedScriptedPrompt prompt;
    CUserManager manager(ShowProblem);
    const QSqlDatabase database = manager.Database().isValid() ? manager.Database() : db();
    StoreUserRows(database, kAnna);
    ASSERT_TRUE(manager.CreateUserDirectory(kAnna));
    // With Stopword dropped, RemoveUser throws DbError only after visiting the other tables, and
    // RowsOf records -1 for the dropped table in both snapshots.
    Db::Exec(database, QStringLiteral("DROP TABLE \"Stopword\""));  // the last table the deletion visits
    QMap<QString, int> before = RowsOf(database, kAnna);

    QString stored;
    QString type;
    QString home;
    ASSERT_EQ(CUtenteSet(database).FindUser(kAnna, stored, type, home, true), 0);
    // The equal snapshots show that every earlier deletion was undone, and the user's document
    // folder is still there.
    EXPECT_THROW(manager.RemoveUser(kAnna, stored), DbError);
    EXPECT_EQ(RowsOf(database, kAnna), before);
    EXPECT_TRUE(QFileInfo(Paths::UserDocDir(kAnna)).isDir());
}
