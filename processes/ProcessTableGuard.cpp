/*
 * Implements the process-table guard and the row store it calls. Each thread blocked by the
 * readers/writer lock sleeps on its own event in a first-in first-out queue. The thread that
 * releases the lock counts the woken threads in before it signals them, so a woken thread returns
 * already holding the lock and checks nothing again. Rows are stored under the write lock through
 * a replaceable store function, and every stored or failed row lowers the awaited-row count that
 * WaitAllRowsRecorded sleeps on.
 */
#include "processes/ProcessTableGuard.h"

#include "store/ProcessTable.h"

#include <chrono>

bool CWaitQueue::IsEmpty() const
{
    std::lock_guard lock(m_mutex);
    return m_events.empty();
}

int CWaitQueue::Size() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_events.size());
}

void CWaitQueue::Wait(std::unique_lock<std::mutex>& callerLock)
{
    auto event = std::make_shared<Event>();
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(event);
    }
    // The caller's lock is dropped only after the event is queued, so a Signal sent under that
    // lock cannot miss this waiter; a Signal that comes before the sleep has already set the flag
    // the wait checks.
    callerLock.unlock();
    std::unique_lock lock(event->mutex);
    event->cv.wait(lock, [&] { return event->set; });
}

void CWaitQueue::Signal()
{
    std::shared_ptr<Event> event;
    {
        std::lock_guard lock(m_mutex);
        if (m_events.empty()) return;
        event = m_events.front();
        // Taking the front keeps the queue first-in first-out; shared ownership keeps the event
        // alive for the waiter after it leaves the queue.
        m_events.erase(m_events.begin());
    }
    std::lock_guard lock(event->mutex);
    event->set = true;
    event->cv.notify_one();
}

CProcessTableGuard::CProcessTableGuard() : m_store(StoreProcessRowInDatabase) {}

// Every decision below is taken under the guard's mutex; a thread let in by another is
// counted by that other before it wakes, so no wake-up is lost.
void CProcessTableGuard::BeginRead()
{
    std::unique_lock lock(m_mutex);
    if (m_writer || !m_waitingWriters.IsEmpty()) {
        // Queued writers also hold back newly arriving readers, so a steady stream of readers
        // cannot starve a writer. The thread wakes already counted in m_readers by EndWrite.
        m_waitingReaders.Wait(lock);
        return;
    }
    ++m_readers;
}

void CProcessTableGuard::EndRead()
{
    std::lock_guard lock(m_mutex);
    --m_readers;
    if (m_readers == 0 && !m_waitingWriters.IsEmpty()) {
        // The flag is set for the woken writer before it runs, so a reader that arrives in between
        // queues instead of entering.
        m_writer = 1;
        m_waitingWriters.Signal();
    }
}

void CProcessTableGuard::BeginWrite()
{
    std::unique_lock lock(m_mutex);
    if (m_readers > 0 || m_writer) {
        m_waitingWriters.Wait(lock);
        return;
    }
    m_writer = 1;
}

void CProcessTableGuard::EndWrite()
{
    std::lock_guard lock(m_mutex);
    m_writer = 0;
    if (!m_waitingReaders.IsEmpty()) {
        // All queued readers enter together, each one counted before its signal; a writer queued
        // meanwhile waits for the last of them in EndRead.
        while (!m_waitingReaders.IsEmpty()) {
            ++m_readers;
            m_waitingReaders.Signal();
        }
    } else if (!m_waitingWriters.IsEmpty()) {
        m_writer = 1;
        m_waitingWriters.Signal();
    }
}

bool CProcessTableGuard::AddProcessRow(QString user, QString type, QString state, QString problem)
{
    // The write lock is taken before the row is built, so rows are stored one at a time and never
    // while a reader holds the table.
    BeginWrite();
    bool stored = false;
    try {
        const QDateTime now = QDateTime::currentDateTime();
        // The milliseconds are cut off, so the stored time is in whole seconds: 12:00:05.734
        // becomes 12:00:05.
        ProcessRow row{std::move(user), now.addMSecs(-now.time().msec()), std::move(state), std::move(type),
                       std::move(problem)};
        m_store(row);
        stored = true;
    } catch (...) {
        // The row is lost; the run's end is still counted so the exit does not wait for it.
    }
    {
        std::lock_guard lock(m_mutex);
        --m_awaitedRows;
    }
    m_rowsChanged.notify_all();
    EndWrite();
    return stored;
}

void CProcessTableGuard::SetPendingRows(int count)
{
    {
        std::lock_guard lock(m_mutex);
        // Setting the count wakes every waiter, so setting zero releases a pending
        // WaitAllRowsRecorded at once.
        m_awaitedRows = count;
    }
    m_rowsChanged.notify_all();
}

int CProcessTableGuard::AllRowsRecorded() const
{
    std::lock_guard lock(m_mutex);
    // A count below zero, left when more rows end than were announced, also counts as all
    // recorded.
    return m_awaitedRows <= 0 ? 1 : 0;
}

int CProcessTableGuard::WaitAllRowsRecorded(int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    // The predicate absorbs spurious wake-ups. The count is read again under the lock after a
    // timeout, so a row that ends exactly at the timeout is still reported.
    m_rowsChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_awaitedRows <= 0; });
    return m_awaitedRows <= 0 ? 1 : 0;
}

void CProcessTableGuard::SetRowStore(RowStore store)
{
    std::lock_guard lock(m_mutex);
    m_store = std::move(store);
}

void StoreProcessRowInDatabase(const ProcessRow& row)
{
    // The record set works on the calling thread's own connection: a worker thread never
    // touches the interface thread's.
    CProcessTable table;
    table.AddRow(row.user, row.date, row.state, row.type, row.problem);
}
