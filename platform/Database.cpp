#include "platform/Database.h"

#include "platform/Paths.h"
#include "platform/Settings.h"

#include <QAtomicInteger>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>

namespace {

QAtomicInteger<quint64> g_connectionCounter;

QString DriverName()
{
    return Settings::Text(SettingsKey::DbDriver, QStringLiteral("QSQLITE"));
}

// Opens a new named connection from the settings. Throws DbError.
void OpenNamed(const QString& name)
{
    const QString driver = DriverName();
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
    if (driver == QLatin1String("QSQLITE")) {
        db.setDatabaseName(Settings::Text(SettingsKey::DbFile, Paths::DatabaseFile()));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    } else {
        db.setDatabaseName(Settings::Text(SettingsKey::DbDataSource, QStringLiteral("VeltraDataBase")));
        db.setUserName(Settings::Text(SettingsKey::DbUserName));
        db.setPassword(Settings::Text(SettingsKey::DbPassword));
    }
    if (!db.open()) {
        const QString text = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw DbError(text);
    }
    if (driver == QLatin1String("QSQLITE")) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    }
}

QString NewName(const char* kind)
{
    return QStringLiteral("veltra-%1-%2").arg(QLatin1String(kind)).arg(++g_connectionCounter);
}

// Removes the thread's shared connection when the thread ends.
struct ThreadSlot {
    QString name;
    ~ThreadSlot()
    {
        if (name.isEmpty()) return;
        { QSqlDatabase db = QSqlDatabase::database(name, false); db.close(); }
        QSqlDatabase::removeDatabase(name);
    }
};
thread_local ThreadSlot t_slot;

}  // namespace

namespace Db {

QSqlDatabase ThreadConnection()
{
    if (!t_slot.name.isEmpty()) {
        QSqlDatabase db = QSqlDatabase::database(t_slot.name, false);
        if (db.isOpen()) return db;
        CloseThreadConnection();
    }
    const QString name = NewName("thread");
    OpenNamed(name);
    t_slot.name = name;
    return QSqlDatabase::database(name, false);
}

void CloseThreadConnection()
{
    if (t_slot.name.isEmpty()) return;
    { QSqlDatabase db = QSqlDatabase::database(t_slot.name, false); db.close(); }
    QSqlDatabase::removeDatabase(t_slot.name);
    t_slot.name.clear();
}

Connection::Connection() : name_(NewName("own")) { OpenNamed(name_); }

Connection::~Connection()
{
    { QSqlDatabase db = QSqlDatabase::database(name_, false); db.close(); }
    QSqlDatabase::removeDatabase(name_);
}

Dialect DialectOf(const QSqlDatabase& db)
{
    if (db.driverName() == QLatin1String("QSQLITE")) return Dialect::SQLite;
    const QString dialect = Settings::Text(QStringLiteral("Database/Dialect"), QStringLiteral("sqlite"));
    return dialect.compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0 ? Dialect::PostgreSQL
                                                                                 : Dialect::SQLite;
}

QSqlQuery Exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql)) throw DbError(query.lastError().text());
    for (const QVariant& v : values) query.addBindValue(v);
    if (!query.exec()) throw DbError(query.lastError().text());
    return query;
}

QVariant Scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                const QVariant& fallback)
{
    QSqlQuery q = Exec(db, sql, values);
    return q.next() ? q.value(0) : fallback;
}

qint64 LastInsertId(const QSqlDatabase& db, QSqlQuery& query, const QString& table,
                    const QString& keyColumn)
{
    QVariant id = query.lastInsertId();
    if (id.isValid() && !id.isNull()) return id.toLongLong();
    // Drivers that cannot tell (ODBC): the highest key is the row this connection just made,
    // as every insert runs inside the caller's transaction or alone on this connection.
    return Scalar(db, QStringLiteral("SELECT MAX(%1) FROM %2").arg(keyColumn, table), {}, 0).toLongLong();
}

namespace {
// Open transactions per connection of this thread (a connection belongs to one thread).
struct TransactionState {
    int depth = 0;
    bool doomed = false;  // an inner transaction ended without Commit
};
thread_local QHash<QString, TransactionState> t_transactions;
}  // namespace

Transaction::Transaction(const QSqlDatabase& db) : db_(db)
{
    TransactionState& state = t_transactions[db_.connectionName()];
    if (state.depth == 0) {
        if (!db_.transaction()) {
            t_transactions.remove(db_.connectionName());
            throw DbError(db_.lastError().text());
        }
        state.doomed = false;
        outer_ = true;
    }
    ++state.depth;
    open_ = true;
}

Transaction::~Transaction()
{
    if (!open_) return;
    TransactionState& state = t_transactions[db_.connectionName()];
    if (outer_) {
        db_.rollback();
        t_transactions.remove(db_.connectionName());
    } else {
        state.doomed = true;
        --state.depth;
    }
}

void Transaction::Commit()
{
    if (!open_) return;
    TransactionState& state = t_transactions[db_.connectionName()];
    if (!outer_) {
        --state.depth;
        open_ = false;
        return;
    }
    if (state.doomed) throw DbError(QStringLiteral("A part of the transaction failed; nothing was stored."));
    if (!db_.commit()) throw DbError(db_.lastError().text());
    t_transactions.remove(db_.connectionName());
    open_ = false;
}

}  // namespace Db
