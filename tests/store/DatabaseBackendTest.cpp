// The database layer on the backend under test (VELTRA_TEST_DB), on a table of the test's own.
#include "platform/Database.h"
#include "platform/Settings.h"
#include "tests/common/TestDatabase.h"

#include <QSqlError>
#include <gtest/gtest.h>
#include <thread>

using namespace TestEnvironment;

namespace {

class DatabaseBackendTest : public TestDatabase {
protected:
    void SetUp() override
    {
        TestDatabase::SetUp();
        if (HasFatalFailure()) return;
        const QString key = Db::DialectOf(db()) == Db::Dialect::PostgreSQL
                                ? QStringLiteral("INTEGER GENERATED ALWAYS AS IDENTITY PRIMARY KEY")
                                : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        Db::Exec(db(), QStringLiteral("CREATE TABLE %1 (ID %2, NAME VARCHAR(255), BODY TEXT)")
                           .arg(Db::QuoteIdentifier("Scratch Rows"), key));
    }

    static qint64 Add(const QSqlDatabase& db, const QString& name)
    {
        return Db::Insert(db, QStringLiteral("INSERT INTO \"Scratch Rows\" (NAME) VALUES (?)"), {name});
    }

    QStringList Names()
    {
        QSqlQuery q = Db::Exec(db(), QStringLiteral("SELECT NAME FROM \"Scratch Rows\" ORDER BY ID"));
        QStringList names;
        while (q.next()) names << q.value(0).toString();
        return names;
    }
};

}  // namespace

TEST_F(DatabaseBackendTest, KnowsItsDialect)
{
    const Db::Dialect expected = backend() == Backend::OdbcPostgreSQL ? Db::Dialect::PostgreSQL : Db::Dialect::SQLite;
    EXPECT_EQ(Db::DialectOf(db()), expected);
    Db::Connection own;
    EXPECT_EQ(Db::DialectOf(own.db()), expected);
}

TEST_F(DatabaseBackendTest, InsertAnswersItsOwnKeyAndKeysAreNeverReused)
{
    EXPECT_EQ(Add(db(), "a"), 1);
    EXPECT_EQ(Add(db(), "b"), 2);
    {
        Db::Connection other;  // another session inserting in between changes nothing
        EXPECT_EQ(Add(other.db(), "c"), 3);
    }
    EXPECT_EQ(Add(db(), "d"), 4);
    Db::Exec(db(), QStringLiteral("DELETE FROM \"Scratch Rows\" WHERE ID >= ?"), {3});
    EXPECT_EQ(Add(db(), "e"), 5);
    EXPECT_EQ(Names(), QStringList({"a", "b", "e"}));
}

TEST_F(DatabaseBackendTest, TransactionKeepsOnlyWhatIsCommitted)
{
    {
        Db::Transaction t(db());
        Add(db(), "dropped");
    }
    {
        Db::Transaction t(db());
        Add(db(), "kept");
        Add(db(), "kept too");
        t.Commit();
    }
    EXPECT_EQ(Names(), QStringList({"kept", "kept too"}));
}

TEST_F(DatabaseBackendTest, SecondThreadGetsAConnectionOfItsOwn)
{
    const QString mine = db().connectionName();
    QString theirs;
    bool sameWithinThread = false;
    std::thread worker([&] {
        theirs = Db::ThreadConnection().connectionName();
        sameWithinThread = Db::ThreadConnection().connectionName() == theirs;
        Add(Db::ThreadConnection(), "from the worker");
    });
    worker.join();
    EXPECT_NE(theirs, mine);
    EXPECT_TRUE(sameWithinThread);
    EXPECT_FALSE(QSqlDatabase::contains(theirs)) << "closed when its thread ended";
    EXPECT_EQ(db().connectionName(), mine);
    EXPECT_EQ(Names(), QStringList({"from the worker"}));
}

TEST_F(DatabaseBackendTest, LongTextsAndQuotedNamesRoundTrip)
{
    EXPECT_EQ(Db::QuoteIdentifier("Gerarchia di Classe"), "\"Gerarchia di Classe\"");
    EXPECT_EQ(Db::QuoteIdentifier("a\"b"), "\"a\"\"b\"");
    QString body;
    for (int i = 0; body.size() < 65535; ++i) body += QStringLiteral("rule(%1). ").arg(i);
    body.truncate(65535);
    const qint64 id = Db::Insert(db(), QStringLiteral("INSERT INTO \"Scratch Rows\" (NAME, BODY) VALUES (?, ?)"),
                                 {QStringLiteral("città"), body});
    QSqlQuery q = Db::Exec(db(), QStringLiteral("SELECT NAME, BODY FROM \"Scratch Rows\" WHERE ID = ?"), {id});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "città");
    EXPECT_EQ(q.value(1).toString(), body);
}

TEST_F(DatabaseBackendTest, ErrorsCarryTheDriversTextButNeverTheCredentials)
{
    EXPECT_THROW(Db::Exec(db(), QStringLiteral("SELECT NOSUCHCOLUMN FROM \"Scratch Rows\"")), DbError);
    if (backend() != Backend::OdbcPostgreSQL) GTEST_SKIP() << "only a server checks the credentials";
    const QString user = Settings::Text(SettingsKey::DbUserName);
    Settings::SetValue(SettingsKey::DbPassword, QStringLiteral("Wr0ng-Pa55word"));
    try {
        Db::Connection refused;
        FAIL() << "a wrong password was accepted";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.text().isEmpty());
        EXPECT_FALSE(e.text().contains("Wr0ng-Pa55word")) << e.text().toStdString();
        EXPECT_FALSE(e.text().contains(user)) << e.text().toStdString();
    }
}
