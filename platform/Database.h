// Connections to the installation's database and the small query helpers every record
// set uses. Values always travel as bound parameters; statement texts are constants.
//
// Backends: the embedded SQLite file (driver QSQLITE, the default), or the ODBC data source
// "VeltraDataBase" (driver QODBC) served by SQLite or PostgreSQL. Statements are written in
// the SQL both dialects share; table names with blanks are double-quoted.
#pragma once

#include "platform/Errors.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

// A database error; its text is the driver's message with the data source's user name and
// password taken out, so it may be shown as it is.
class DbError : public VeltraError {
public:
    using VeltraError::VeltraError;
};

namespace Db {

enum class Dialect {
    SQLite,
    PostgreSQL
};

// The calling thread's shared connection, opened from the settings on first use and closed
// when the thread ends. A connection belongs to the thread that opened it. Throws DbError.
QSqlDatabase ThreadConnection();

// Closes the calling thread's shared connection (used when a test switches databases).
void CloseThreadConnection();

// A connection of the holder's own for its lifetime (a layout, a user manager, an import).
// Closed by the thread that opened it.
class Connection {
public:
    Connection();  // throws DbError
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

// The SQL dialect behind the connection: QSQLITE is SQLite; for ODBC the setting
// "Database/Dialect" ("sqlite" or "postgresql") decides when present, else the server's
// own name as the driver reports it.
Dialect DialectOf(const QSqlDatabase& db);

// An identifier in double quotes (inner quotes doubled), as SQLite and PostgreSQL read it:
// QuoteIdentifier("Composizione Blocco") == "\"Composizione Blocco\"".
QString QuoteIdentifier(const QString& name);

// Prepares the statement, binds exactly the given values in order and runs it.
// Throws DbError with the driver's text on any failure.
QSqlQuery Exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// The first column of the first row, or the fallback when there is no row.
QVariant Scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& values, const QVariant& fallback = {});

// The key the database gave the row just inserted by `query` on this connection (the
// table's integer primary key, numbered by the database). Throws DbError.
qint64 LastInsertId(const QSqlDatabase& db, const QSqlQuery& query);

// Runs one INSERT statement and answers the key the database gave the new row.
qint64 Insert(const QSqlDatabase& db, const QString& sql, const QVariantList& values);

// A statement prepared once and run again and again with new values, for the saves that
// write many rows. Throws DbError on any failure.
class Statement {
public:
    Statement(const QSqlDatabase& db, const QString& sql);
    // Binds exactly the given values in order and runs the statement.
    QSqlQuery& Run(const QVariantList& values);
    // Runs an INSERT and answers the key the database gave the new row.
    qint64 Insert(const QVariantList& values);

private:
    QSqlDatabase m_db;
    QSqlQuery m_query;
};

// Called on the waiting thread each time a write has waited one busy timeout for another
// connection's write to end, with the milliseconds waited so far; true waits another round,
// false gives up. Without one, a write gives up after the first round. Either way the error
// then says that the database is busy.
using BusyWait = std::function<bool(int waitedMs)>;
class ScopedBusyWait {
public:
    explicit ScopedBusyWait(BusyWait wait);
    ~ScopedBusyWait();
    ScopedBusyWait(const ScopedBusyWait&) = delete;
    ScopedBusyWait& operator=(const ScopedBusyWait&) = delete;

private:
    BusyWait m_previous;
};

// Runs a SELECT ... FOR UPDATE inside the open write transaction. On a server, where the
// statement would wait inside it for as long as another transaction holds the rows, each
// try waits one busy timeout and the busy wait decides whether to try again; giving up
// throws DbError with BusyText(), the transaction still usable for rolling back.
void LockRows(const QSqlDatabase& db, const QString& sql, const QVariantList& values);

// The text of the error a write gets when another connection kept the database locked.
QString BusyText();

// What a transaction is for. A write transaction takes the write lock at once on SQLite; a
// snapshot reads the rows as they stood when it first read, whatever other connections
// commit meanwhile (SQLite's WAL read transaction, PostgreSQL's repeatable read).
enum class TransactionKind {
    Write,
    Snapshot
};

// Rolls back unless committed. A transaction begun while another is open on the same
// connection joins it: only the outermost one commits, and an inner one left without
// Commit makes the outer Commit fail (throw) and roll everything back.
class Transaction {
public:
    explicit Transaction(const QSqlDatabase& db, TransactionKind kind = TransactionKind::Write);  // throws DbError
    ~Transaction();
    void Commit();  // throws DbError
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    QSqlDatabase m_db;
    bool m_open = false;
    bool m_outer = false;
};

}  // namespace Db
