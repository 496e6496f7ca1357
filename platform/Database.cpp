#include "platform/Database.h"

#include "platform/FaultPoint.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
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

// SQLite's "database is locked" (SQLITE_BUSY, also through its ODBC driver): another
// connection holds the write lock for longer than the busy timeout.
bool IsBusy(const QSqlError& error)
{
    return error.nativeErrorCode() == QLatin1String("5") ||
           error.databaseText().contains(QLatin1String("database is locked"), Qt::CaseInsensitive) ||
           error.driverText().contains(QLatin1String("database is locked"), Qt::CaseInsensitive);
}

[[noreturn]] void Fail(const QSqlError& error)
{
    if (IsBusy(error)) throw DbError(Db::BusyText());
    throw DbError(WithoutCredentials(error.text()));
}

thread_local Db::BusyWait t_busyWait;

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

// The database file holds the users' password hashes: a new one is made owner-only before
// SQLite writes to it (an empty file is a new database; its journals take its mode).
void CreateOwnerOnly(const QString& file)
{
    if (file.isEmpty() || file.startsWith(QLatin1Char(':')) || file.startsWith(QLatin1String("file:")) ||
        QFileInfo::exists(file))
        return;
    QFile created(file);
    created.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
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
            const QString file = Settings::Text(SettingsKey::DbFile, Paths::DatabaseFile());
            CreateOwnerOnly(file);
            db.setDatabaseName(file);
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

Connection::Connection() : m_name(NewName("own"))
{
    OpenNamed(m_name);
}

Connection::~Connection()
{
    CloseNamed(m_name);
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
void Begin(QSqlDatabase db, Db::TransactionKind kind)
{
    if (db.driverName() == kSqliteDriver) {
        // A writer takes the write lock at once: a deferred transaction that later needs it
        // can fail while another connection writes, instead of waiting for it. A reader's
        // deferred transaction keeps the snapshot of its first read.
        const QString sql =
            kind == Db::TransactionKind::Write ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
        for (int waited = kBusyTimeoutMs;; waited += kBusyTimeoutMs) {
            QSqlQuery begin(db);
            if (begin.exec(sql)) return;
            const QSqlError error = begin.lastError();
            if (!IsBusy(error)) Fail(error);
            FaultPoint::Reach("db-busy");
            if (!t_busyWait || !t_busyWait(waited)) Fail(error);
        }
    }
    if (!db.transaction()) Fail(db.lastError());
    if (kind == Db::TransactionKind::Snapshot && Db::DialectOf(db) == Db::Dialect::PostgreSQL) {
        // Read committed would give every statement a snapshot of its own.
        QSqlQuery level(db);
        if (!level.exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"))) {
            const QSqlError error = level.lastError();
            db.rollback();
            Fail(error);
        }
    }
}

// Open transactions per connection of this thread (a connection belongs to one thread).
struct TransactionState {
    int depth = 0;
    bool doomed = false;  // an inner transaction ended without Commit
};
thread_local QHash<QString, TransactionState> t_transactions;
}  // namespace

QString BusyText()
{
    return QStringLiteral("The database is busy: another program is writing to it. Try again when it has finished.");
}

ScopedBusyWait::ScopedBusyWait(BusyWait wait) : m_previous(std::move(t_busyWait))
{
    t_busyWait = std::move(wait);
}

ScopedBusyWait::~ScopedBusyWait()
{
    t_busyWait = std::move(m_previous);
}

Statement::Statement(const QSqlDatabase& db, const QString& sql) : m_db(db), m_query(db)
{
    m_query.setForwardOnly(true);
    if (!m_query.prepare(sql)) Fail(m_query.lastError());
}

QSqlQuery& Statement::Run(const QVariantList& values)
{
    for (qsizetype i = 0; i < values.size(); ++i) m_query.bindValue(static_cast<int>(i), values[i]);
    if (!m_query.exec()) Fail(m_query.lastError());
    return m_query;
}

qint64 Statement::Insert(const QVariantList& values)
{
    return LastInsertId(m_db, Run(values));
}

Transaction::Transaction(const QSqlDatabase& db, TransactionKind kind) : m_db(db)
{
    TransactionState& state = t_transactions[m_db.connectionName()];
    if (state.depth == 0) {
        try {
            Begin(m_db, kind);
        } catch (const DbError&) {
            t_transactions.remove(m_db.connectionName());
            throw;
        }
        state.doomed = false;
        m_outer = true;
    }
    ++state.depth;
    m_open = true;
}

Transaction::~Transaction()
{
    if (!m_open) return;
    TransactionState& state = t_transactions[m_db.connectionName()];
    if (m_outer) {
        m_db.rollback();
        t_transactions.remove(m_db.connectionName());
    } else {
        state.doomed = true;
        --state.depth;
    }
}

void Transaction::Commit()
{
    if (!m_open) return;
    TransactionState& state = t_transactions[m_db.connectionName()];
    if (!m_outer) {
        --state.depth;
        m_open = false;
        return;
    }
    if (state.doomed) throw DbError(QStringLiteral("A part of the transaction failed; nothing was stored."));
    if (!m_db.commit()) Fail(m_db.lastError());
    t_transactions.remove(m_db.connectionName());
    m_open = false;
}

}  // namespace Db
