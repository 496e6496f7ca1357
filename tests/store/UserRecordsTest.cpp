/*
 * Tests user records and password protection. The PasswordHash tests cover salting, recognising a
 * protected form, and matching old clear values. The fixture's tests drive CUtenteSet against the
 * StoreTest database. The fixture reads the PASSWORD column straight from "Utente" and can insert
 * rows with plain SQL. This lets a test plant a clear legacy value and then check what the set
 * writes back after each call.
 */
#include "store/PasswordHash.h"
#include "store/UtenteSet.h"
#include "tests/store/StoreTestSupport.h"

namespace {

class UserRecordsTest : public StoreTest {
protected:
    // Passwords ordered by ROWKEY, so value(0) is the first row inserted in these tests; used to
    // check whether stored values are protected and whether they change.
    QStringList StoredPasswords() const
    {
        QStringList values;
        QSqlQuery q = Db::Exec(db(), QStringLiteral("SELECT PASSWORD FROM \"Utente\" ORDER BY ROWKEY"));
        while (q.next()) values.append(q.value(0).toString());
        return values;
    }
    // Writes the password exactly as given, with a fixed home folder, so a test can start from a
    // clear value that AddUser would have protected.
    void InsertRaw(const QString& login, const QString& password, const QString& type)
    {
        Db::Exec(
            db(),
            QStringLiteral("INSERT INTO \"Utente\" (LOGIN, PASSWORD, TIPOUTENTE, HOMEDIRECTORY) VALUES (?, ?, ?, ?)"),
            {login, password, type, QStringLiteral(":\\Veltra\\Users")});
    }
};

}  // namespace

TEST(PasswordHashTest, ProtectedFormsAreSaltedAndMatchOnlyTheirPassword)
{
    // Protecting the same password twice must give two different forms, since each draws a fresh
    // salt; each form must fit in 255 characters and must not contain the clear text.
    const QString a = PasswordHash::Protect(QStringLiteral("kvat"));
    const QString b = PasswordHash::Protect(QStringLiteral("kvat"));
    EXPECT_NE(a, b);  // fresh salt each time
    EXPECT_LE(a.size(), 255);
    EXPECT_TRUE(PasswordHash::IsProtected(a));
    EXPECT_FALSE(a.contains(QStringLiteral("kvat")));
    EXPECT_TRUE(PasswordHash::Matches(QStringLiteral("kvat"), a));
    EXPECT_FALSE(PasswordHash::Matches(QStringLiteral("KVAT"), a));
    EXPECT_FALSE(PasswordHash::Matches(a, a));  // the stored form is not itself a password
    // Anything that is not a well-formed protected form is an old clear value.
    for (const char* clear : {"kvat", "", "$pbkdf2-sha256$0$AAAA$AAAA", "$pbkdf2-sha256$10$!!$??", "NULL"}) {
        // Each of these only resembles a protected form or is plainly clear, so it is treated as a
        // clear value that matches only itself, the empty string included.
        EXPECT_FALSE(PasswordHash::IsProtected(QString::fromLatin1(clear))) << clear;
        EXPECT_TRUE(PasswordHash::Matches(QString::fromLatin1(clear), QString::fromLatin1(clear))) << clear;
    }
    // Clear matching is exact: a prefix of the stored clear value does not match.
    EXPECT_FALSE(PasswordHash::Matches(QStringLiteral("kva"), QStringLiteral("kvat")));
    // A form is checked with the count it names, whatever the count of new forms is.
    const int production = PasswordHash::SetIterationsForTests(1000);
    const QString lighter = PasswordHash::Protect(QStringLiteral("kvat"));
    PasswordHash::SetIterationsForTests(production);
    EXPECT_TRUE(PasswordHash::Matches(QStringLiteral("kvat"), lighter));
    EXPECT_FALSE(PasswordHash::Matches(QStringLiteral("kvaT"), lighter));
}

TEST_F(UserRecordsTest, LoginCheckMatchesTheProtectedFormNeverTheClearText)
{
    // Both rows go through AddUser, so both must be stored protected, including the one whose
    // password is the literal text NULL.
    CUtenteSet set;
    set.AddUser(QStringLiteral("anna"), QStringLiteral("secret"), QStringLiteral("U"),
                QStringLiteral(":\\Veltra\\Users"));
    set.AddUser(QStringLiteral("nul"), QStringLiteral("NULL"), QStringLiteral("a"), QStringLiteral(":\\Veltra\\Users"));
    for (const QString& stored : StoredPasswords()) {
        EXPECT_TRUE(PasswordHash::IsProtected(stored));
        EXPECT_FALSE(stored.contains(QStringLiteral("secret")));
    }

    // Each case gives FindUser's expected result and the type it should leave behind; on failure
    // type and home become the text NULL, on success they take the row's values.
    struct Case {
        const char* login;
        const char* password;
        int result;
        const char* type;
    };
    // bruno has no row and fails like a wrong password; nul with an empty password fails because
    // its stored form protects the text NULL.
    for (const Case& c :
         {Case{"anna", "secret", 0, "U"}, Case{"anna", "Secret", -1, "NULL"}, Case{"anna", "NULL", -1, "NULL"},
          Case{"bruno", "secret", -1, "NULL"}, Case{"nul", "NULL", 0, "a"}, Case{"nul", "", -1, "NULL"}}) {
        // type and home start as x, so the checks show that FindUser overwrites them on success
        // and on failure alike.
        QString password = QString::fromLatin1(c.password);
        QString type = QStringLiteral("x");
        QString home = QStringLiteral("x");
        EXPECT_EQ(set.FindUser(QString::fromLatin1(c.login), password, type, home, false), c.result)
            << c.login << c.password;
        EXPECT_EQ(type, QString::fromLatin1(c.type)) << c.login << c.password;
        EXPECT_EQ(home, c.result == 0 ? QStringLiteral(":\\Veltra\\Users") : QStringLiteral("NULL"));
        EXPECT_EQ(password, QString::fromLatin1(c.password));  // the check never hands out the stored value
    }
}

TEST_F(UserRecordsTest, ClearLegacyValueIsProtectedAtTheNextSuccessfulLogin)
{
    // The row starts with the clear value kvat, as older data holds it.
    InsertRaw(QStringLiteral("old"), QStringLiteral("kvat"), QStringLiteral("A"));
    CUtenteSet set;
    QString password = QStringLiteral("wrong"), type, home;
    // A failed check must leave the clear value in place, as the next line confirms.
    EXPECT_EQ(set.FindUser(QStringLiteral("old"), password, type, home, false), -1);
    EXPECT_EQ(StoredPasswords(), QStringList{QStringLiteral("kvat")});

    password = QStringLiteral("kvat");
    // A successful check against the clear value rewrites it into a protected form.
    EXPECT_EQ(set.FindUser(QStringLiteral("old"), password, type, home, false), 0);
    EXPECT_EQ(type, QStringLiteral("A"));
    const QString stored = StoredPasswords().value(0);
    EXPECT_TRUE(PasswordHash::IsProtected(stored));
    EXPECT_EQ(set.FindUser(QStringLiteral("old"), password, type, home, false), 0);
    EXPECT_EQ(StoredPasswords().value(0), stored);  // protected values are not rewritten
}

TEST_F(UserRecordsTest, LookupByLoginAloneUpdateAndDeleteActOnTheFirstRow)
{
    CUtenteSet set;
    // Two rows share the login anna; lookups, updates and rule settings by login alone act only on
    // the first, which holds one with type U.
    set.AddUser(QStringLiteral("anna"), QStringLiteral("one"), QStringLiteral("U"), QStringLiteral(":\\Veltra\\Users"));
    set.AddUser(QStringLiteral("anna"), QStringLiteral("two"), QStringLiteral("A"), QStringLiteral(":\\Elsewhere"));
    set.SetClassifRules(QStringLiteral("anna"), QStringLiteral("rules"));

    // With true, FindUser looks up by login alone and copies the stored form into password; on a
    // miss password keeps its value.
    QString password = QStringLiteral("unchanged"), type, home;
    EXPECT_EQ(set.FindUser(QStringLiteral("nobody"), password, type, home, true), -1);
    EXPECT_EQ(password, QStringLiteral("unchanged"));
    EXPECT_EQ(set.FindUser(QStringLiteral("anna"), password, type, home, true), 0);
    EXPECT_EQ(password, StoredPasswords().value(0));
    EXPECT_EQ(type, QStringLiteral("U"));

    // UpdateUser renames the first anna row to anne with a new password and type; the update of a
    // missing login adds no row, as the later count of 2 shows.
    set.UpdateUser(QStringLiteral("anna"), QStringLiteral("anne"), QStringLiteral("three"), QStringLiteral("A"));
    set.UpdateUser(QStringLiteral("nobody"), QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("A"));
    QString check = QStringLiteral("three");
    EXPECT_EQ(set.FindUser(QStringLiteral("anne"), check, type, home, false), 0);
    EXPECT_EQ(type, QStringLiteral("A"));
    EXPECT_EQ(home, QStringLiteral(":\\Veltra\\Users"));  // home folder and rules keep their values
    EXPECT_EQ(set.GetClassifRules(QStringLiteral("anne")), QStringLiteral("rules"));
    check = QStringLiteral("two");
    EXPECT_EQ(set.FindUser(QStringLiteral("anna"), check, type, home, false), 0);  // the second row is untouched

    QString stored;
    // The login-only lookup fills stored with anne's protected form, the exact value DeleteUser
    // compares against.
    set.FindUser(QStringLiteral("anne"), stored, type, home, true);
    set.DeleteUser(QStringLiteral("anne"), QStringLiteral("three"));  // a clear value is not the stored one
    EXPECT_EQ(StoredPasswords().size(), 2);
    set.DeleteUser(QStringLiteral("anne"), stored);
    EXPECT_EQ(StoredPasswords().size(), 1);
    EXPECT_EQ(set.FindUser(QStringLiteral("anne"), stored, type, home, true), -1);
}

TEST_F(UserRecordsTest, ListUsersShowsOrdinaryUsersAndTheLoggedInOne)
{
    CUtenteSet set;
    // On an empty table ListUsers appends nothing.
    QStringList empty;
    set.ListUsers(empty, QStringLiteral("root"));
    EXPECT_TRUE(empty.isEmpty());
    InsertRaw(QStringLiteral("root"), QStringLiteral("x"), QStringLiteral("A"));
    InsertRaw(QStringLiteral("anna"), QStringLiteral("x"), QStringLiteral("U"));
    InsertRaw(QStringLiteral("boss"), QStringLiteral("x"), QStringLiteral("a"));
    InsertRaw(QStringLiteral("carla"), QStringLiteral("x"), QStringLiteral("u"));
    InsertRaw(QStringLiteral("anna"), QStringLiteral("y"), QStringLiteral("U"));

    // ListUsers appends to the list and keeps row order and duplicates; U and u users always
    // appear, root (A) appears for neither caller, and boss (a) appears only when boss is the
    // caller.
    QStringList byAdmin{QStringLiteral("kept")};
    set.ListUsers(byAdmin, QStringLiteral("boss"));
    EXPECT_EQ(byAdmin, (QStringList{QStringLiteral("kept"), QStringLiteral("anna"), QStringLiteral("boss"),
                                    QStringLiteral("carla"), QStringLiteral("anna")}));
    QStringList byUser;
    set.ListUsers(byUser, QStringLiteral("carla"));
    EXPECT_EQ(byUser, (QStringList{QStringLiteral("anna"), QStringLiteral("carla"), QStringLiteral("anna")}));
}

TEST_F(UserRecordsTest, RuleTextsAreStoredWholeAndReadEmptyUntilSet)
{
    CUtenteSet set;
    set.AddUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("U"), QStringLiteral(":\\Veltra\\Users"));
    // Rules read as a null QString before any set, and also for a login with no row.
    EXPECT_EQ(set.GetClassifRules(QStringLiteral("anna")), QString());
    EXPECT_EQ(set.GetCorrectGlobalRules(QStringLiteral("anna")), QString());
    EXPECT_EQ(set.GetClassifRules(QStringLiteral("nobody")), QString());

    QString longRules;
    // The rule text is grown past 70000 characters, so the store must keep a long text whole.
    for (int i = 0; longRules.size() <= 70000; ++i)
        longRules += QStringLiteral("class(X, c%1) :- width(X, W), W > %1.\r\n").arg(i);
    set.SetClassifRules(QStringLiteral("anna"), longRules);
    set.SetCorrectGlobalRules(QStringLiteral("anna"), QStringLiteral("split(c_1_2_3_4) =. true"));
    // Setting rules for a missing login creates no row; the final count of 1 checks this.
    set.SetClassifRules(QStringLiteral("nobody"), QStringLiteral("lost"));
    EXPECT_EQ(set.GetClassifRules(QStringLiteral("anna")), longRules);
    EXPECT_EQ(set.GetCorrectGlobalRules(QStringLiteral("anna")), QStringLiteral("split(c_1_2_3_4) =. true"));
    EXPECT_EQ(Db::Scalar(db(), QStringLiteral("SELECT COUNT(*) FROM \"Utente\""), {}).toInt(), 1);
}
