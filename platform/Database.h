// Connections to the installation's database and the small query helpers every record
// set uses. Values always travel as bound parameters; statement texts are constants.
#pragma once

#include "platform/Errors.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

// A database error; its text is the driver's message and never holds credentials.
class DbError : public VeltraError {
public:
    using VeltraError::VeltraError;
};

namespace Db {

enum class Dialect { SQLite, PostgreSQL };

// The calling thread's shared connection, opened from the settings on first use.
// A connection belongs to the thread that opened it. Throws DbError.
QSqlDatabase ThreadConnection();

// A connection of the holder's own for its lifetime (a layout, a user manager, an import).
class Connection {
public:
    Connection();  // throws DbError
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }

private:
    QString name_;
};

Dialect DialectOf(const QSqlDatabase& db);

// Prepares the statement, binds exactly the given values in order and runs it.
// Throws DbError with the driver's text on any failure.
QSqlQuery Exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// The first column of the first row, or the fallback when there is no row.
QVariant Scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                const QVariant& fallback = {});

// The key the database gave the row just inserted by `query`.
qint64 LastInsertId(const QSqlDatabase& db, QSqlQuery& query, const QString& table,
                    const QString& keyColumn);

// Rolls back unless committed. A transaction begun while another is open on the same
// connection joins it: only the outermost one commits, and an inner one left without
// Commit makes the outer Commit fail (throw) and roll everything back.
class Transaction {
public:
    explicit Transaction(const QSqlDatabase& db);  // throws DbError
    ~Transaction();
    void Commit();  // throws DbError
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    QSqlDatabase db_;
    bool open_ = false;
    bool outer_ = false;
};

// Closes every connection of this thread (used when a test switches databases).
void CloseThreadConnection();

}  // namespace Db
