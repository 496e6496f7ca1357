// Records of [Processes]: one row per learner or recogniser run, always read whole.
// Without a connection every operation works on the calling thread's own, so the one
// table object of the process-table guard can be used from worker threads.
#pragma once

#include "store/RecordSet.h"

#include <QDateTime>
#include <QList>

class CProcessTable : public RecordSet {
public:
    struct Row {
        qint64 key = 0;  // the row's place in the table; identifies it for DeleteRow
        QString userName;
        QDateTime processDate;  // null when none is stored
        QString processState;
        QString processType;
        QString processProblem;
    };

    explicit CProcessTable(const QSqlDatabase& db = {});

    // The result's column names, in column order.
    static QStringList ColumnNames();

    // Stores one row; the date is kept to the second.
    void AddRow(const QString& userName, const QDateTime& processDate, const QString& state, const QString& type,
                const QString& problem);
    // Every row, sorted by PROCESSDATE (rows of one date in table order), or in table order.
    QList<Row> Rows(bool sortedByDate = true);
    // Answers whether the row existed.
    bool DeleteRow(qint64 key);
    void DeleteAll();
    // Every row of oldLogin gets newLogin, in one transaction. The caller holds the table's
    // write lock (ProcessTableWriteScope) until the change is committed.
    void RenameUser(const QString& newLogin, const QString& oldLogin);
};

// The write side of the readers/writer lock under which every row of the table is written.
// Its owner lends it here, so that a change made on another connection (a user's renaming)
// takes its turn with the rows that ending learner runs store.
class IProcessTableWriteLock {
public:
    virtual ~IProcessTableWriteLock() = default;
    virtual void BeginWrite() = 0;
    virtual void EndWrite() = 0;
};

// Lends the lock (not owned); nullptr takes it back.
void SetProcessTableWriteLock(IProcessTableWriteLock* lock);

// Holds the lent write lock for a scope; does nothing while none is lent. Never taken by a
// thread that already holds the lock.
class ProcessTableWriteScope {
public:
    ProcessTableWriteScope();
    ~ProcessTableWriteScope();
    ProcessTableWriteScope(const ProcessTableWriteScope&) = delete;
    ProcessTableWriteScope& operator=(const ProcessTableWriteScope&) = delete;

private:
    IProcessTableWriteLock* m_lock;
};
