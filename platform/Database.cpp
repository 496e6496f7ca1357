#include "platform/Database.h"

#include "platform/FaultPoint.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

#include <QAtomicInteger>
#include <QDir>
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

// PostgreSQL's lock_not_available: a statement waited its lock_timeout for rows another
// transaction holds.
bool IsLockTimeout(const QSqlError& error)
{
    return error.nativeErrorCode().contains(QLatin1String("55P03")) ||
           error.databaseText().contains(QLatin1String("lock timeout"), Qt::CaseInsensitive) ||
           error.driverText().contains(QLatin1String("lock timeout"), Qt::CaseInsensitive);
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

// SQLite's own codes for a file it cannot use as this program's database.
bool IsNotADatabase(const QSqlError& error)
{
    return error.nativeErrorCode() == QLatin1String("26") ||
           error.databaseText().contains(QLatin1String("file is not a database"), Qt::CaseInsensitive);
}

bool IsReadOnlyOrUnopenable(const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("8") || code == QLatin1String("14") ||
           error.databaseText().contains(QLatin1String("readonly database"), Qt::CaseInsensitive) ||
           error.databaseText().contains(QLatin1String("unable to open database file"), Qt::CaseInsensitive);
}

// The driver manager's "Data source name not found" (SQLSTATE IM002).
bool IsUnknownDataSource(const QSqlError& error)
{
    return error.nativeErrorCode().contains(QLatin1String("IM002")) ||
           error.databaseText().contains(QLatin1String("Data source name not found"), Qt::CaseInsensitive) ||
           error.driverText().contains(QLatin1String("Data source name not found"), Qt::CaseInsensitive);
}

// An ODBC data source the driver manager does not know, named with what to do about it;
// any other error as the driver gives it.
[[noreturn]] void FailOpeningDataSource(const QSqlError& error, const QString& source)
{
    if (IsUnknownDataSource(error))
        throw DbError(QStringLiteral("The ODBC data source %1 is not defined. Define it among the ODBC data sources "
                                     "(odbc.ini), or name the right one as DataSource under [Database] in the "
                                     "settings file %2.")
                          .arg(WithoutCredentials(source), QDir::toNativeSeparators(Settings::FilePath())));
    Fail(error);
}

// A database file that cannot be opened, named with what to do about it; any other error
// as the driver gives it.
[[noreturn]] void FailOpeningFile(const QSqlError& error, const QString& file)
{
    if (file.isEmpty()) Fail(error);
    const QString settings = Settings::FilePath();
    if (IsNotADatabase(error))
        throw DbError(QStringLiteral("The database file %1 is not a database of this program (another kind of file, or "
                                     "a damaged one). Name the right file as File under [Database] in the settings "
                                     "file %2, or move this file away and run veltra-setup to make a new database.")
                          .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(settings)));
    const QString folder = QFileInfo(file).absolutePath();
    if (IsReadOnlyOrUnopenable(error) && !QFileInfo(folder).isDir())
        throw DbError(QStringLiteral("The database file %1 cannot be opened: its folder %2 does not exist. Name the "
                                     "right file as File under [Database] in the settings file %3, or run "
                                     "veltra-setup to install the program there.")
                          .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(folder),
                               QDir::toNativeSeparators(settings)));
    if (IsReadOnlyOrUnopenable(error))
        throw DbError(QStringLiteral("The database file %1 cannot be opened for writing: the file or its folder %2 is "
                                     "read-only for this user. Give this user write access to that folder, or copy "
                                     "the database to a writable folder and name it as File under [Database] in the "
                                     "settings file %3.")
                          .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(folder),
                               QDir::toNativeSeparators(settings)));
    Fail(error);
}

void RunPragma(const QSqlDatabase& db, const QString& pragma, const QString& file)
{
    QSqlQuery q(db);
    if (!q.exec(pragma)) FailOpeningFile(q.lastError(), file);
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
                    const QString file = driver == kSqliteDriver ? db.databaseName() : QString();
                    RunPragma(db, QStringLiteral("PRAGMA busy_timeout=%1").arg(kBusyTimeoutMs), file);
                    RunPragma(db, QStringLiteral("PRAGMA journal_mode=WAL"), file);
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
        const QString databaseName = db.databaseName();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        if (driver != kSqliteDriver) FailOpeningDataSource(error, databaseName);
        FailOpeningFile(error, databaseName);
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

void LockRows(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    if (DialectOf(db) != Dialect::PostgreSQL) {
        Exec(db, sql, values);
        return;
    }
    // A server makes the statement wait inside itself, for as long as the holder keeps the
    // rows (a stalled program, for ever): each try waits one busy timeout, and a try that
    // gives up is undone to its savepoint so the transaction goes on with the next.
    const auto direct = [&db](const QString& sql) {
        QSqlQuery q(db);
        if (!q.exec(sql)) Fail(q.lastError());
    };
    direct(QStringLiteral("SET LOCAL lock_timeout = %1").arg(kBusyTimeoutMs));
    for (int waited = kBusyTimeoutMs;; waited += kBusyTimeoutMs) {
        direct(QStringLiteral("SAVEPOINT veltra_lock_wait"));
        QSqlQuery lock(db);
        bool locked = lock.prepare(sql);
        for (qsizetype i = 0; locked && i < values.size(); ++i) lock.bindValue(int(i), values[i]);
        locked = locked && lock.exec();
        if (locked) {
            direct(QStringLiteral("RELEASE SAVEPOINT veltra_lock_wait"));
            direct(QStringLiteral("SET LOCAL lock_timeout = 0"));
            return;
        }
        const QSqlError error = lock.lastError();
        direct(QStringLiteral("ROLLBACK TO SAVEPOINT veltra_lock_wait"));
        if (!IsLockTimeout(error)) Fail(error);
        FaultPoint::Reach("db-busy");
        if (!t_busyWait || !t_busyWait(waited)) throw DbError(BusyText());
    }
}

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
