/*
 * Creates, inspects and upgrades the program's tables. A new database gets the whole script for
 * its dialect, read from a built-in resource, split into statements and run in one transaction. A
 * database counts as made once it has a SchemaVersion table, and its highest VERSION is its schema
 * version. UpgradeSchema adds what version 2 needs and records it, and MissingSchemaText names a
 * database that has none of the tables.
 */
#include "store/Schema.h"

#include "platform/Database.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace {

// The comparison ignores case, so a driver that reports "schemaversion" still matches
// "SchemaVersion".
bool HasTable(const QStringList& tables, QLatin1String name)
{
    for (const QString& t : tables)
        if (t.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool HasVersionTable(const QSqlDatabase& db)
{
    return HasTable(db.tables(QSql::Tables), QLatin1String("SchemaVersion"));
}

// The PostgreSQL dialect gets its own script and every other dialect gets the SQLite one. A script
// that cannot be opened throws DbError.
QString SchemaText(Db::Dialect dialect)
{
    const QString path = dialect == Db::Dialect::PostgreSQL ? QStringLiteral(":/store/schema/postgresql.sql")
                                                            : QStringLiteral(":/store/schema/sqlite.sql");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("The schema %1 is missing.").arg(path));
    return QString::fromUtf8(file.readAll());
}

// Statements end with ";" at the end of a line; "--" lines are comments.
QStringList Statements(const QString& text)
{
    QStringList statements;
    QString current;
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--"))) continue;
        current += line + QLatin1Char('\n');
        if (line.endsWith(QLatin1Char(';'))) {
            // This drops the semicolon and the newline added above, so "CREATE TABLE t (x INT);"
            // becomes "CREATE TABLE t (x INT)". A statement spread over several lines keeps its
            // inner newlines.
            current.chop(2);  // ";\n"
            statements.append(current);
            current.clear();
        }
    }
    // Text after the last semicolon is still run as one more statement.
    if (!current.trimmed().isEmpty()) statements.append(current);
    return statements;
}

}  // namespace

// Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in a file-level function outside
// the anonymous one.
static void InitSchemaResource()
{
    Q_INIT_RESOURCE(schema);
}

void EnsureSchema(const QSqlDatabase& db)
{
    if (HasVersionTable(db)) return;
    InitSchemaResource();
    const QStringList statements = Statements(SchemaText(Db::DialectOf(db)));
    Db::Transaction transaction(db);
    for (const QString& statement : statements) Db::Exec(db, statement);
    transaction.Commit();
}

QString MissingSchemaText(const QSqlDatabase& db)
{
    if (!db.isOpen()) return QString();
    const QStringList tables = db.tables(QSql::Tables);
    // A database that has the Utente table but no SchemaVersion also counts as holding the
    // program's tables.
    if (HasTable(tables, QLatin1String("SchemaVersion")) || HasTable(tables, QLatin1String("Utente"))) return QString();
    const QString settings = QDir::toNativeSeparators(Settings::FilePath());
    if (db.driverName() == QLatin1String("QSQLITE"))
        return QStringLiteral("The database file %1 holds none of this program's tables. Run veltra-setup to make "
                              "them there, or name the program's database as File under [Database] in the settings "
                              "file %2.")
            .arg(QDir::toNativeSeparators(db.databaseName()), settings);
    return QStringLiteral("The ODBC data source %1 holds none of this program's tables. Run veltra-setup to make them "
                          "there, or name the program's data source as DataSource under [Database] in the settings "
                          "file %2.")
        .arg(db.databaseName(), settings);
}

int SchemaVersionOf(const QSqlDatabase& db)
{
    if (!HasVersionTable(db)) return 0;
    // With VERSION rows 1 and 2, the result is 2.
    return Db::Scalar(db, QStringLiteral("SELECT MAX(VERSION) FROM \"SchemaVersion\""), {}, 0).toInt();
}

bool HasRegionCutsColumn(const QSqlDatabase& db)
{
    // Made with version 2, or added in the transaction that records it.
    return SchemaVersionOf(db) >= 2;
}

void UpgradeSchema(const QSqlDatabase& db)
{
    // A database without SchemaVersion is left for EnsureSchema. A database already at
    // kSchemaVersion or higher is not touched.
    if (!HasVersionTable(db) || SchemaVersionOf(db) >= kSchemaVersion) return;
    // Two programs may upgrade at once: a server skips a column another one added.
    const bool server = Db::DialectOf(db) == Db::Dialect::PostgreSQL;
    // SQLite has no IF NOT EXISTS for ADD COLUMN, so there this throws DbError when the column
    // already exists.
    Db::Exec(db, server ? QStringLiteral("ALTER TABLE \"Pagina\" ADD COLUMN IF NOT EXISTS REGIONCUTS INTEGER")
                        : QStringLiteral("ALTER TABLE \"Pagina\" ADD COLUMN REGIONCUTS INTEGER"));
    // This row makes SchemaVersionOf return 2, which is what HasRegionCutsColumn tests.
    Db::Exec(db, QStringLiteral("INSERT INTO \"SchemaVersion\" (VERSION) VALUES (?)"), {kSchemaVersion});
}
