// A fresh, empty database of the backend under test for each test, with the schema.
// VELTRA_TEST_DB chooses the backend: "sqlite" (default, the embedded file), "odbc-sqlite"
// (a SQLite file through the ODBC data source "VeltraDataBase", configured by the test in its
// own folder) or "odbc-pg" (a new PostgreSQL database on the server that
// VELTRA_TEST_PG_{HOST,PORT,USER,PASSWORD} name, reached through the same data source).
// Driver libraries: VELTRA_ODBC_SQLITE_DRIVER, VELTRA_ODBC_PG_DRIVER (Debian's paths if unset).
#pragma once

#include "platform/Database.h"
#include "tests/common/LightPasswordHashes.h"
#include "tests/common/TestEnvironment.h"

#include <QSqlRecord>
#include <QStringList>
#include <algorithm>

namespace TestEnvironment {

enum class Backend {
    SQLite,
    OdbcSQLite,
    OdbcPostgreSQL
};

// The backend VELTRA_TEST_DB names; an unknown name fails the test that asks.
Backend BackendUnderTest();
const char* BackendName(Backend backend);

class TestDatabase : public FreshInstall {
protected:
    void SetUp() override;
    void TearDown() override;

    Backend backend() const { return m_backend; }
    // The test thread's shared connection to the fresh database.
    QSqlDatabase db() const { return Db::ThreadConnection(); }

private:
    void ConfigureSqlite();
    void ConfigureOdbcSqlite();
    void ConfigureOdbcPostgreSQL();
    void WriteOdbcFiles(const QString& dataSourceLines);

    Backend m_backend = Backend::SQLite;
    QString m_pgDatabase;  // dropped again in TearDown
    LightPasswordHashes m_lightHashes;
};

// Every row of the tables, each as "<table>: <value>|<value>|...", sorted: two dumps are equal
// when the tables hold the same rows, whatever order the database keeps them in.
inline QStringList TableRows(const QSqlDatabase& db, const QStringList& quotedTables)
{
    QStringList rows;
    for (const QString& table : quotedTables) {
        QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT * FROM ") + table);
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            rows << table + QStringLiteral(": ") + values.join(QLatin1Char('|'));
        }
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The tables a page's stored layout lives in.
inline const QStringList kLayoutTables{
    QStringLiteral("\"Documento\""),     QStringLiteral("\"Pagina\""),
    QStringLiteral("\"ImmaginePagina\""), QStringLiteral("\"Classificazione\""),
    QStringLiteral("\"Blocco\""),        QStringLiteral("\"Composizione Blocco\""),
    QStringLiteral("\"Testo\""),         QStringLiteral("\"Associazione Label\""),
    QStringLiteral("\"OperazioneCorrezione\"")};

}  // namespace TestEnvironment
