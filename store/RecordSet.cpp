/*
 * Builds the SQL text of each record-set operation from the table name, the order key and a
 * caller's filter, then runs it through Db with the values bound. Every statement gets its
 * connection from Database at call time, so a set built without one uses the calling thread's
 * connection. Table order comes from adding the order key to every ORDER BY. The First variants
 * pick their row through a subquery that takes the smallest order key among the matches.
 */
#include "store/RecordSet.h"

RecordSet::RecordSet(QString table, QString orderKey, const QSqlDatabase& db)
    : m_table(std::move(table)),
      m_orderKey(std::move(orderKey)),
      m_db(db)
{
}

QSqlDatabase RecordSet::Database() const
{
    // This is evaluated on each call rather than stored, so an unset connection follows whichever
    // thread calls.
    return m_db.isValid() ? m_db : Db::ThreadConnection();
}

QString RecordSet::Where(const QString& filter) const
{
    // An empty filter yields no WHERE clause, so the statement covers every row.
    return filter.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter;
}

QString RecordSet::FirstKeySubquery(const QString& filter) const
{
    // For the filter "LOGIN = ?" and order key ROWKEY on table T, this gives (SELECT ROWKEY FROM T
    // WHERE LOGIN = ? ORDER BY ROWKEY LIMIT 1), the key of the first match in table order.
    return QStringLiteral("(SELECT %1 FROM %2%3 ORDER BY %1 LIMIT 1)").arg(m_orderKey, m_table, Where(filter));
}

QSqlQuery RecordSet::Read(const QString& columns, const QString& filter, const QVariantList& values,
                          const QString& sort) const
{
    // The order key follows any sort, so rows with equal sort values still come back in table
    // order: the sort PROCESSDATE becomes ORDER BY PROCESSDATE, ROWKEY.
    const QString sql = QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
                            .arg(columns, m_table, Where(filter),
                                 sort.isEmpty() ? m_orderKey : sort + QStringLiteral(", ") + m_orderKey);
    return Db::Exec(Database(), sql, values);
}

QVariant RecordSet::ReadFirst(const QString& column, const QString& filter, const QVariantList& values,
                              const QVariant& fallback) const
{
    QSqlQuery q = Read(column, filter, values);
    // Only the first row of the ordered result is read.
    return q.next() ? q.value(0) : fallback;
}

QStringList RecordSet::ReadTexts(const QString& column, const QString& filter, const QVariantList& values) const
{
    QStringList texts;
    QSqlQuery q = Read(column, filter, values);
    while (q.next()) texts.append(q.value(0).toString());
    return texts;
}

int RecordSet::Count(const QString& filter, const QVariantList& values) const
{
    return Db::Scalar(Database(), QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(m_table, Where(filter)), values, 0)
        .toInt();
}

qint64 RecordSet::Insert(const QStringList& columns, const QVariantList& values)
{
    const QSqlDatabase db = Database();
    QStringList markers;
    // There is one marker per column, so values must match the columns in count and order.
    for (qsizetype i = 0; i < columns.size(); ++i) markers.append(QStringLiteral("?"));
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(m_table, columns.join(QStringLiteral(", ")), markers.join(QStringLiteral(", ")));
    return Db::Insert(db, sql, values);
}

bool RecordSet::InsertWhenAbsent(const QString& filter, const QVariantList& filterValues, const QStringList& columns,
                                 const QVariantList& values)
{
    // The count and the insert run in one transaction, so the check and the write form one unit of
    // work.
    Db::Transaction transaction(Database());
    if (Count(filter, filterValues) > 0) {
        transaction.Commit();  // left open, it would doom a caller's enclosing transaction
        return false;
    }
    Insert(columns, values);
    transaction.Commit();
    return true;
}

bool RecordSet::UpdateFirst(const QString& assignments, const QVariantList& assignmentValues, const QString& filter,
                            const QVariantList& filterValues)
{
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = %4")
                            .arg(m_table, assignments, m_orderKey, FirstKeySubquery(filter));
    // Assignment values are bound before filter values because the SET markers come before the
    // markers in the subquery's WHERE.
    return Db::Exec(Database(), sql, assignmentValues + filterValues).numRowsAffected() > 0;
}

int RecordSet::UpdateEach(const QString& assignments, const QVariantList& assignmentValues, const QString& filter,
                          const QVariantList& filterValues)
{
    const QString sql = QStringLiteral("UPDATE %1 SET %2%3").arg(m_table, assignments, Where(filter));
    // numRowsAffected gives how many rows the UPDATE changed; zero when nothing matched.
    return Db::Exec(Database(), sql, assignmentValues + filterValues).numRowsAffected();
}

bool RecordSet::DeleteFirst(const QString& filter, const QVariantList& values)
{
    const QString sql =
        QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(m_table, m_orderKey, FirstKeySubquery(filter));
    // The subquery yields at most one key, so at most one row is deleted.
    return Db::Exec(Database(), sql, values).numRowsAffected() > 0;
}

int RecordSet::DeleteEach(const QString& filter, const QVariantList& values)
{
    return Db::Exec(Database(), QStringLiteral("DELETE FROM %1%2").arg(m_table, Where(filter)), values)
        .numRowsAffected();
}

QSqlQuery RecordSet::JoinRead(const QString& select, const QString& filter, const QVariantList& values,
                              const QString& order) const
{
    const QString orderBy = order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order;
    // The select is used as written, with only WHERE and ORDER BY appended. An empty order adds no
    // ORDER BY at all.
    return Db::Exec(Database(), select + Where(filter) + orderBy, values);
}
