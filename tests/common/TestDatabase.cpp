/*
 * Gives each test a fresh, empty database of the backend named by an environment variable, with
 * the schema in place. SetUp first takes FreshInstall's own folder and settings file, then writes
 * the driver choice into those settings: the embedded SQLite driver, or QODBC with driver and
 * data-source files written into the test's folder. For PostgreSQL it also creates a uniquely
 * named database through an administrative connection. EnsureSchema then runs on the thread's
 * connection. TearDown closes that connection, drops any PostgreSQL database it made, and only
 * then hands back to FreshInstall.
 */
#include "tests/common/TestDatabase.h"

#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/TextFile.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <dlfcn.h>

namespace TestEnvironment {

namespace {

const QString kDataSource = QStringLiteral("VeltraDataBase");

QString Env(const char* name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

// The variable's value wins. Otherwise the first multiarch or plain ODBC folder holding the file
// is used, and failing all of them the bare file name goes to the dynamic loader's search.
// Example: with the variable unset and psqlodbcw.so only in /usr/lib/odbc, the result is
// "/usr/lib/odbc/psqlodbcw.so".
QString DriverLibrary(const char* variable, const QString& fileName)
{
    const QString configured = Env(variable);
    if (!configured.isEmpty()) return configured;
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc", "/usr/lib/odbc"}) {
        const QString path = QString::fromLatin1(dir) + QLatin1Char('/') + fileName;
        if (QFileInfo::exists(path)) return path;
    }
    return fileName;
}

// Runs administrative statements on the test server's maintenance database. Throws DbError.
void PostgresAdmin(const QStringList& statements)
{
    const QString name = QStringLiteral("veltra-test-admin");
    // The error is carried out of the inner block and thrown only after removeDatabase. Qt removes
    // a named connection cleanly only once every QSqlDatabase copy is gone, and throwing earlier
    // would leave "veltra-test-admin" registered for the next call.
    QString error;
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        admin.setDatabaseName(QStringLiteral("DRIVER={VeltraPostgreSQL};SERVER=%1;PORT=%2;DATABASE=postgres")
                                  .arg(Env("VELTRA_TEST_PG_HOST"), Env("VELTRA_TEST_PG_PORT")));
        admin.setUserName(Env("VELTRA_TEST_PG_USER"));
        admin.setPassword(Env("VELTRA_TEST_PG_PASSWORD"));
        if (!admin.open()) {
            error = QStringLiteral("Cannot reach the test server: ") + admin.lastError().text();
        } else {
            try {
                // Statements run in order, and the first DbError skips the rest; the connection is
                // still closed.
                for (const QString& statement : statements) Db::Exec(admin, statement);
            } catch (const DbError& e) {
                error = e.text();
            }
            admin.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!error.isEmpty()) throw DbError(error);
}

}  // namespace

Backend BackendUnderTest()
{
    const QString name = Env("VELTRA_TEST_DB");
    // An unset or empty variable means the embedded SQLite file.
    if (name.isEmpty() || name == QLatin1String("sqlite")) return Backend::SQLite;
    if (name == QLatin1String("odbc-sqlite")) return Backend::OdbcSQLite;
    if (name == QLatin1String("odbc-pg")) return Backend::OdbcPostgreSQL;
    // The failure is non-fatal and SQLite is returned, so setup still produces a usable database.
    ADD_FAILURE() << "VELTRA_TEST_DB must be sqlite, odbc-sqlite or odbc-pg, not " << name.toStdString();
    return Backend::SQLite;
}

const char* BackendName(Backend backend)
{
    switch (backend) {
    case Backend::SQLite: return "sqlite";
    case Backend::OdbcSQLite: return "odbc-sqlite";
    case Backend::OdbcPostgreSQL: return "odbc-pg";
    }
    return "?";
}

void TestDatabase::SetUp()
{
    FreshInstall::SetUp();
    ASSERT_TRUE(QDir().mkpath(Paths::InstallRoot()));
    m_backend = BackendUnderTest();
    switch (m_backend) {
    case Backend::SQLite: ConfigureSqlite(); break;
    case Backend::OdbcSQLite: ConfigureOdbcSqlite(); break;
    case Backend::OdbcPostgreSQL: ConfigureOdbcPostgreSQL(); break;
    }
    // FAIL and ASSERT in the Configure methods return only from those methods. Without this check,
    // EnsureSchema would run against settings that name no reachable database.
    if (HasFatalFailure()) return;
    try {
        EnsureSchema(db());
    } catch (const DbError& e) {
        FAIL() << "backend " << BackendName(m_backend) << ": " << e.text().toStdString();
    }
}

void TestDatabase::TearDown()
{
    // The connection is closed before the database is dropped. It is also closed before
    // FreshInstall::TearDown deletes the folder that holds the SQLite file.
    Db::CloseThreadConnection();
    if (!m_pgDatabase.isEmpty()) {
        try {
            PostgresAdmin({QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgDatabase)});
        } catch (const DbError& e) {
            ADD_FAILURE() << e.text().toStdString();
        }
        // Cleared so that a later TearDown does not drop the database a second time.
        m_pgDatabase.clear();
    }
    FreshInstall::TearDown();
}

void TestDatabase::ConfigureSqlite()
{
    Settings::SetValue(SettingsKey::DbDriver, QStringLiteral("QSQLITE"));
}

// The driver manager reads its driver list from $ODBCSYSINI/odbcinst.ini and the data source
// from $ODBCINI: both live in this test's own folder, nothing outside it is touched.
void TestDatabase::WriteOdbcFiles(const QString& dataSourceLines)
{
    const QString dir = driveRoot() + QStringLiteral("/odbc");
    ASSERT_TRUE(QDir().mkpath(dir));
    // Both drivers are always registered, whatever the backend; the data source's Driver line
    // picks one of them.
    const QString drivers = QStringLiteral("[VeltraSQLite]\nDriver=%1\nDontDLClose=1\n\n"
                                           "[VeltraPostgreSQL]\nDriver=%2\nDontDLClose=1\n")
                                .arg(DriverLibrary("VELTRA_ODBC_SQLITE_DRIVER", QStringLiteral("libsqlite3odbc.so")),
                                     DriverLibrary("VELTRA_ODBC_PG_DRIVER", QStringLiteral("psqlodbcw.so")));
    WriteWholeFile(dir + QStringLiteral("/odbcinst.ini"), drivers);
    WriteWholeFile(dir + QStringLiteral("/odbc.ini"), QStringLiteral("[%1]\n").arg(kDataSource) + dataSourceLines);
    // The drivers load the driver manager's ini library and unload it again; kept resident,
    // what it caches at exit is still attributed to it (the leak checker needs the frames).
    static void* const keepIniLibrary = dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
    (void)keepIniLibrary;
    // The files are complete before these variables point at them; the driver manager reads them
    // when a connection opens.
    qputenv("ODBCSYSINI", QFile::encodeName(dir));
    qputenv("ODBCINI", QFile::encodeName(dir + QStringLiteral("/odbc.ini")));
    Settings::SetValue(SettingsKey::DbDriver, QStringLiteral("QODBC"));
    Settings::SetValue(SettingsKey::DbDataSource, kDataSource);
}

void TestDatabase::ConfigureOdbcSqlite()
{
    // The database path comes from the settings FreshInstall has just pointed at this test's
    // folder.
    WriteOdbcFiles(QStringLiteral("Driver=VeltraSQLite\nDatabase=%1\n").arg(Paths::DatabaseFile()));
    // The SQLite driver ignores them; they still travel as a real installation's would.
    Settings::SetValue(SettingsKey::DbUserName, QStringLiteral("tester"));
    Settings::SetValue(SettingsKey::DbPassword, QStringLiteral("not-needed"));
}

void TestDatabase::ConfigureOdbcPostgreSQL()
{
    // FAIL leaves only this method; SetUp's HasFatalFailure check stops the rest of setup.
    if (Env("VELTRA_TEST_PG_PORT").isEmpty())
        FAIL() << "odbc-pg needs a server: run scripts/test.sh, or set VELTRA_TEST_PG_{HOST,PORT,USER,PASSWORD}";
    // The process id separates test processes running at once, and the counter separates tests
    // within one process. Example: process 4321's third test gets veltra_test_4321_3.
    static int counter = 0;
    m_pgDatabase = QStringLiteral("veltra_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    WriteOdbcFiles(QStringLiteral("Driver=VeltraPostgreSQL\nServername=%1\nPort=%2\nDatabase=%3\n")
                       .arg(Env("VELTRA_TEST_PG_HOST"), Env("VELTRA_TEST_PG_PORT"), m_pgDatabase));
    Settings::SetValue(SettingsKey::DbUserName, Env("VELTRA_TEST_PG_USER"));
    Settings::SetValue(SettingsKey::DbPassword, Env("VELTRA_TEST_PG_PASSWORD"));
    try {
        // The drop comes first, so that a leftover database from an earlier process with the same
        // id cannot make CREATE fail.
        PostgresAdmin({QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgDatabase),
                       QStringLiteral("CREATE DATABASE %1").arg(m_pgDatabase)});
    } catch (const DbError& e) {
        // Cleared so that TearDown does not try to drop a database this test never created.
        m_pgDatabase.clear();
        FAIL() << e.text().toStdString();
    }
}

}  // namespace TestEnvironment
