// The one way to the process table: a readers/writer lock in which waiting writers go
// before arriving readers and a finishing writer lets every waiting reader in before the
// next writer; plus the count of rows the exit still awaits.
#pragma once

#include "store/ProcessTable.h"

#include <QDateTime>
#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// First-in first-out queue of threads waiting for the lock, each on its own auto-reset event.
class CWaitQueue {
public:
    CWaitQueue() = default;
    virtual ~CWaitQueue() = default;
    CWaitQueue(const CWaitQueue&) = delete;
    CWaitQueue& operator=(const CWaitQueue&) = delete;

    bool IsEmpty() const;
    int Size() const;
    // Registers the calling thread, releases the caller's lock and sleeps until signalled.
    // Returns without the lock.
    void Wait(std::unique_lock<std::mutex>& callerLock);
    // Wakes the oldest waiter, if any.
    void Signal();

private:
    struct Event {
        std::mutex mutex;
        std::condition_variable cv;
        bool set = false;
    };
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Event>> m_events;
};

// One row of [Processes] as the guard writes it.
struct ProcessRow {
    QString user;
    QDateTime date;
    QString state;
    QString type;
    QString problem;
};

class CProcessTableGuard : public IProcessTableWriteLock {
public:
    // Stores one row; throws on failure. Runs on the calling thread with its own connection.
    using RowStore = std::function<void(const ProcessRow&)>;

    CProcessTableGuard();
    ~CProcessTableGuard() override = default;
    CProcessTableGuard(const CProcessTableGuard&) = delete;
    CProcessTableGuard& operator=(const CProcessTableGuard&) = delete;

    void BeginRead();
    void EndRead();
    void BeginWrite() override;
    void EndWrite() override;

    // Stores one row under the write lock with the current time and counts one awaited row
    // off, also when storing failed. Answers whether the row was stored.
    bool AddProcessRow(QString user, QString type, QString state, QString problem);

    // Shows the stored rows in the Terminated Processes dialog, where the user deletes one
    // row or all of them, holding the read lock while the dialog is open: a run that ends
    // meanwhile stores its row after the dialog closes. Defined with the dialogs.
    void ShowTerminatedProcesses();

    void SetPendingRows(int count);
    int AllRowsRecorded() const;
    // Waits until no awaited row remains, at most `timeoutMs`; answers AllRowsRecorded.
    int WaitAllRowsRecorded(int timeoutMs) const;

    // Replaces how rows are stored (tests; the default writes the database table).
    void SetRowStore(RowStore store);

    int WaitingReaderCount() const { return m_waitingReaders.Size(); }
    int WaitingWriterCount() const { return m_waitingWriters.Size(); }

private:
    RowStore m_store;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_rowsChanged;
    int m_awaitedRows = 0;
    int m_readers = 0;
    int m_writer = 0;
    CWaitQueue m_waitingReaders;
    CWaitQueue m_waitingWriters;
};

// Holds the read or write lock for a scope.
class ProcessTableReadLock {
public:
    explicit ProcessTableReadLock(CProcessTableGuard& g) : m_g(g) { m_g.BeginRead(); }
    ~ProcessTableReadLock() { m_g.EndRead(); }
    ProcessTableReadLock(const ProcessTableReadLock&) = delete;
    ProcessTableReadLock& operator=(const ProcessTableReadLock&) = delete;

private:
    CProcessTableGuard& m_g;
};

// The default row store: one row of the process table, on the calling thread's connection.
void StoreProcessRowInDatabase(const ProcessRow& row);
