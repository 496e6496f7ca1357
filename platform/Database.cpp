#include "platform/Database.h"

#include "platform/Paths.h"
#include "platform/Settings.h"

#include <QAtomicInteger>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <mutex>

namespace {

const QString kSqliteDriver = QStringLiteral("QSQLITE");
constexpr int kBusyTimeoutMs = 5000;

QAtomicInteger<quint64> g_connectionCounter;

// Dialect of each connection this module opened, decided once when it opens.
std::mutex g_dialectMutex;
QHash<QString, Db::Dialect> g_dialects;

// The driver's text without the data source's user name and password.
QString WithoutCredentials(QString text)
{
    const QString password = Settings::Text(SettingsKey::DbPassword);
    if (!password.isEmpty()) text.replace(password, QStringLiteral("***"));
    const QString user = Settings::Text(SettingsKey::DbUserName);
    if (!user.isEmpty()) {
        const QRegularExpression word(QStringLiteral("(?<![\\w])%1(?![\\w])").arg(QRegularExpression::escape(user)));
        text.replace(word, QStringLiteral("***"));
    }
    return text.trimmed();
}

[[noreturn]] void Fail(const QSqlError& error)
{
    throw DbError(WithoutCredentials(error.text()));
}

Db::Dialect DetectDialect(const QSqlDatabase& db)
{
    if (db.driverName() == kSqliteDriver) return Db::Dialect::SQLite;
    const QString configured = Settings::Text(SettingsKey::DbDialect).trimmed();
    if (configured.compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0) return Db::Dialect::PostgreSQL;
    if (configured.compare(QLatin1String("sqlite"), Qt::CaseInsensitive) == 0) return Db::Dialect::SQLite;
    // The ODBC driver asks the server for its name when it connects.
    const QSqlDriver* driver = db.driver();
    if (driver && driver->dbmsType() == QSqlDriver::PostgreSQL) return Db::Dialect::PostgreSQL;
    return Db::Dialect::SQLite;
}

void RunPragma(const QSqlDatabase& db, const QString& pragma)
{
    QSqlQuery q(db);
    if (!q.exec(pragma)) Fail(q.lastError());
}

// Opens a new named connection from the settings. Throws DbError.
void OpenNamed(const QString& name)
{
    const QString driver = Settings::Text(SettingsKey::DbDriver, kSqliteDriver);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
        if (!db.isValid()) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw DbError(QStringLiteral("The database driver %1 is not available.").arg(driver));
        }
        if (driver == kSqliteDriver) {
            db.setDatabaseName(Settings::Text(SettingsKey::DbFile, Paths::DatabaseFile()));
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        } else {
            db.setDatabaseName(Settings::Text(SettingsKey::DbDataSource, QStringLiteral("VeltraDataBase")));
            db.setUserName(Settings::Text(SettingsKey::DbUserName));
            db.setPassword(Settings::Text(SettingsKey::DbPassword));
        }
        if (db.open()) {
            try {
                const Db::Dialect dialect = DetectDialect(db);
                if (dialect == Db::Dialect::SQLite) {
                    // Readers and the one writer do not block each other, and a busy file is
                    // waited for instead of failing at once.
                    RunPragma(db, QStringLiteral("PRAGMA busy_timeout=%1").arg(kBusyTimeoutMs));
                    RunPragma(db, QStringLiteral("PRAGMA journal_mode=WAL"));
                }
                std::lock_guard lock(g_dialectMutex);
                g_dialects.insert(name, dialect);
                return;
            } catch (const DbError&) {
                db.close();
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(name);
                throw;
            }
        }
        const QSqlError error = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        Fail(error);
    }
}

void CloseNamed(const QString& name)
{
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    std::lock_guard lock(g_dialectMutex);
    g_dialects.remove(name);
}

QString NewName(const char* kind)
{
    return QStringLiteral("veltra-%1-%2").arg(QLatin1String(kind)).arg(++g_connectionCounter);
}

// The thread's shared connection, closed when the thread ends.
struct ThreadSlot {
    QString name;
    ~ThreadSlot()
    {
        if (!name.isEmpty()) CloseNamed(name);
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
    CloseNamed(t_slot.name);
    t_slot.name.clear();
}

Connection::Connection() : name_(NewName("own"))
{
    OpenNamed(name_);
}

Connection::~Connection()
{
    CloseNamed(name_);
}

Dialect DialectOf(const QSqlDatabase& db)
{
    {
        std::lock_guard lock(g_dialectMutex);
        const auto it = g_dialects.constFind(db.connectionName());
        if (it != g_dialects.constEnd()) return *it;
    }
    return DetectDialect(db);
}

QString QuoteIdentifier(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QSqlQuery Exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql)) Fail(query.lastError());
    for (const QVariant& v : values) query.addBindValue(v);
    if (!query.exec()) Fail(query.lastError());
    return query;
}

QVariant Scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& values, const QVariant& fallback)
{
    QSqlQuery q = Exec(db, sql, values);
    return q.next() ? q.value(0) : fallback;
}

qint64 LastInsertId(const QSqlDatabase& db, const QSqlQuery& query)
{
    if (db.driverName() == kSqliteDriver) {
        const QVariant id = query.lastInsertId();
        if (id.isValid() && !id.isNull()) return id.toLongLong();
    }
    // Both answers belong to this connection's session, whatever other connections insert.
    const QString sql = DialectOf(db) == Dialect::PostgreSQL ? QStringLiteral("SELECT lastval()")
                                                             : QStringLiteral("SELECT last_insert_rowid()");
    const QVariant id = Scalar(db, sql, {});
    if (!id.isValid() || id.isNull()) throw DbError(QStringLiteral("The database gave the new row no key."));
    return id.toLongLong();
}

qint64 Insert(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    const QSqlQuery query = Exec(db, sql, values);
    return LastInsertId(db, query);
}

namespace {
void Begin(QSqlDatabase db)
{
    if (db.driverName() == kSqliteDriver) {
        // Take the write lock at once: a deferred transaction that later needs it can fail
        // while another connection writes, instead of waiting for it.
        QSqlQuery begin(db);
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) Fail(begin.lastError());
    } else if (!db.transaction()) {
        Fail(db.lastError());
    }
}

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
        try {
            Begin(db_);
        } catch (const DbError&) {
            t_transactions.remove(db_.connectionName());
            throw;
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
    if (!db_.commit()) Fail(db_.lastError());
    t_transactions.remove(db_.connectionName());
    open_ = false;
}

}  // namespace Db
