/*
 * Keeps the process-run table and a process-wide slot for the write lock that guards it.
 * CProcessTable maps rows to and from ROWKEY and the five named columns through the RecordSet
 * operations. ProcessTableWriteScope reads the lent lock once when it is built and releases that
 * same lock when destroyed, so a later SetProcessTableWriteLock call cannot unbalance a scope that
 * is already open.
 */
#include "store/ProcessTable.h"

#include <atomic>

namespace {
std::atomic<IProcessTableWriteLock*> g_writeLock{nullptr};
}

void SetProcessTableWriteLock(IProcessTableWriteLock* lock)
{
    g_writeLock.store(lock);
}

ProcessTableWriteScope::ProcessTableWriteScope() : m_lock(g_writeLock.load())
{
    if (m_lock) m_lock->BeginWrite();
}

ProcessTableWriteScope::~ProcessTableWriteScope()
{
    if (m_lock) m_lock->EndWrite();
}

CProcessTable::CProcessTable(const QSqlDatabase& db)
    : RecordSet(QStringLiteral("\"Processes\""), QStringLiteral("ROWKEY"), db)
{
}

QStringList CProcessTable::ColumnNames()
{
    return {QStringLiteral("USERNAME"), QStringLiteral("PROCESSDATE"), QStringLiteral("PROCESSSTATE"),
            QStringLiteral("PROCESSTYPE"), QStringLiteral("PROCESSPROBLEM")};
}

void CProcessTable::AddRow(const QString& userName, const QDateTime& processDate, const QString& state,
                           const QString& type, const QString& problem)
{
    QDateTime date = processDate;
    // Rebuilding the time from hour, minute and second drops the milliseconds: 10:15:30.742 is
    // stored as 10:15:30.
    date.setTime(QTime(date.time().hour(), date.time().minute(), date.time().second()));
    Insert(ColumnNames(), {userName, date, state, type, problem});
}

QList<CProcessTable::Row> CProcessTable::Rows(bool sortedByDate)
{
    QList<Row> rows;
    // ROWKEY is read first so the Row fields follow column indexes 0 to 5. An empty sort leaves
    // the order to the order key alone.
    QSqlQuery q = Read(QStringLiteral("ROWKEY, ") + ColumnNames().join(QStringLiteral(", ")), {}, {},
                       sortedByDate ? QStringLiteral("PROCESSDATE") : QString());
    while (q.next()) {
        Row row;
        row.key = q.value(0).toLongLong();
        row.userName = q.value(1).toString();
        row.processDate = q.value(2).toDateTime();
        row.processState = q.value(3).toString();
        row.processType = q.value(4).toString();
        row.processProblem = q.value(5).toString();
        rows.append(row);
    }
    return rows;
}

bool CProcessTable::DeleteRow(qint64 key)
{
    // A count above zero means that a row with this key was there to delete.
    return DeleteEach(QStringLiteral("ROWKEY = ?"), {key}) > 0;
}

void CProcessTable::DeleteAll()
{
    // An empty filter gives a DELETE with no WHERE clause, which removes every row.
    DeleteEach({}, {});
}

void CProcessTable::RenameUser(const QString& newLogin, const QString& oldLogin)
{
    // One statement, so a row is either renamed or not; no half-renamed table.
    Db::Transaction transaction(Database());
    UpdateEach(QStringLiteral("USERNAME = ?"), {newLogin}, QStringLiteral("USERNAME = ?"), {oldLogin});
    transaction.Commit();
}
