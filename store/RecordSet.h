// The base of every record set: the connection it works on and the operation patterns
// that every named operation follows (read, insert, insert when absent, update, delete,
// join read). Statement texts are constants of the record sets; values always travel as
// bound parameters. "Table order" is the order of the table's key column.
//
// Filters that mean every row of a user, document, page or class still name the set's other
// columns, bound to values no real row holds (0 for numbered keys and page numbers, the
// text "NULL" for texts), so a row whose text is exactly "NULL" is left out of them.
#pragma once

#include "platform/Database.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class RecordSet {
public:
    virtual ~RecordSet() = default;

    // The connection the set was given, else the calling thread's own (opened on first use).
    QSqlDatabase Database() const;

protected:
    // table: the name as written in statements, quoted ("\"Composizione Blocco\"");
    // orderKey: the column whose order is the table's order.
    RecordSet(QString table, QString orderKey, const QSqlDatabase& db);

    const QString& Table() const { return m_table; }
    const QString& OrderKey() const { return m_orderKey; }

    // Read: the matching rows in table order (or by `sort` when given); an empty filter reads
    // every row. Values bind the filter's markers in order.
    QSqlQuery Read(const QString& columns, const QString& filter, const QVariantList& values,
                   const QString& sort = {}) const;
    // The column of the first matching row, or the fallback when none matches.
    QVariant ReadFirst(const QString& column, const QString& filter, const QVariantList& values,
                       const QVariant& fallback = {}) const;
    // The column of every matching row as text, in table order.
    QStringList ReadTexts(const QString& column, const QString& filter, const QVariantList& values) const;
    int Count(const QString& filter, const QVariantList& values) const;

    // Insert: columns not named are stored as null. Answers the new row's key.
    qint64 Insert(const QStringList& columns, const QVariantList& values);
    // Insert when no row matches the filter; answers whether a row was inserted.
    bool InsertWhenAbsent(const QString& filter, const QVariantList& filterValues, const QStringList& columns,
                          const QVariantList& values);

    // Update: assignments such as "LOGIN = ?, PASSWORD = ?", bound before the filter's values.
    // First: the first matching row only; answers whether there was one. Each: every match.
    bool UpdateFirst(const QString& assignments, const QVariantList& assignmentValues, const QString& filter,
                     const QVariantList& filterValues);
    int UpdateEach(const QString& assignments, const QVariantList& assignmentValues, const QString& filter,
                   const QVariantList& filterValues);

    // Delete the first matching row (answers whether there was one), or every match.
    bool DeleteFirst(const QString& filter, const QVariantList& values);
    int DeleteEach(const QString& filter, const QVariantList& values);

    // Join read: the explicit SELECT statement with the filter as its WHERE clause, then the
    // order (e.g. a link table's key) so rows come back the same way on every engine.
    QSqlQuery JoinRead(const QString& select, const QString& filter, const QVariantList& values,
                       const QString& order = {}) const;

private:
    QString Where(const QString& filter) const;
    QString FirstKeySubquery(const QString& filter) const;

    QString m_table;
    QString m_orderKey;
    QSqlDatabase m_db;
};
