#include "processes/ProcessTableGuard.h"

#include "store/ProcessTable.h"

#include <chrono>

bool CWaitQueue::IsEmpty() const
{
    std::lock_guard lock(mutex_);
    return events_.empty();
}

int CWaitQueue::Size() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(events_.size());
}

void CWaitQueue::Wait(std::unique_lock<std::mutex>& callerLock)
{
    auto event = std::make_shared<Event>();
    {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
    }
    callerLock.unlock();
    std::unique_lock lock(event->mutex);
    event->cv.wait(lock, [&] { return event->set; });
}

void CWaitQueue::Signal()
{
    std::shared_ptr<Event> event;
    {
        std::lock_guard lock(mutex_);
        if (events_.empty()) return;
        event = events_.front();
        events_.erase(events_.begin());
    }
    std::lock_guard lock(event->mutex);
    event->set = true;
    event->cv.notify_one();
}

CProcessTableGuard::CProcessTableGuard() : store_(StoreProcessRowInDatabase) {}

// Every decision below is taken under the guard's mutex; a thread let in by another is
// counted by that other before it wakes, so no wake-up is lost.
void CProcessTableGuard::BeginRead()
{
    std::unique_lock lock(mutex_);
    if (writer_ || !waitingWriters_.IsEmpty()) {
        waitingReaders_.Wait(lock);
        return;
    }
    ++readers_;
}

void CProcessTableGuard::EndRead()
{
    std::lock_guard lock(mutex_);
    --readers_;
    if (readers_ == 0 && !waitingWriters_.IsEmpty()) {
        writer_ = 1;
        waitingWriters_.Signal();
    }
}

void CProcessTableGuard::BeginWrite()
{
    std::unique_lock lock(mutex_);
    if (readers_ > 0 || writer_) {
        waitingWriters_.Wait(lock);
        return;
    }
    writer_ = 1;
}

void CProcessTableGuard::EndWrite()
{
    std::lock_guard lock(mutex_);
    writer_ = 0;
    if (!waitingReaders_.IsEmpty()) {
        while (!waitingReaders_.IsEmpty()) {
            ++readers_;
            waitingReaders_.Signal();
        }
    } else if (!waitingWriters_.IsEmpty()) {
        writer_ = 1;
        waitingWriters_.Signal();
    }
}

bool CProcessTableGuard::AddProcessRow(QString user, QString type, QString state, QString problem)
{
    BeginWrite();
    bool stored = false;
    try {
        const QDateTime now = QDateTime::currentDateTime();
        ProcessRow row{std::move(user), now.addMSecs(-now.time().msec()), std::move(state), std::move(type),
                       std::move(problem)};
        store_(row);
        stored = true;
    } catch (...) {
        // The row is lost; the run's end is still counted so the exit does not wait for it.
    }
    {
        std::lock_guard lock(mutex_);
        --awaitedRows_;
    }
    rowsChanged_.notify_all();
    EndWrite();
    return stored;
}

void CProcessTableGuard::SetPendingRows(int count)
{
    {
        std::lock_guard lock(mutex_);
        awaitedRows_ = count;
    }
    rowsChanged_.notify_all();
}

int CProcessTableGuard::AllRowsRecorded() const
{
    std::lock_guard lock(mutex_);
    return awaitedRows_ <= 0 ? 1 : 0;
}

int CProcessTableGuard::WaitAllRowsRecorded(int timeoutMs) const
{
    std::unique_lock lock(mutex_);
    rowsChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return awaitedRows_ <= 0; });
    return awaitedRows_ <= 0 ? 1 : 0;
}

void CProcessTableGuard::SetRowStore(RowStore store)
{
    std::lock_guard lock(mutex_);
    store_ = std::move(store);
}

void StoreProcessRowInDatabase(const ProcessRow& row)
{
    // The record set works on the calling thread's own connection: a worker thread never
    // touches the interface thread's.
    CProcessTable table;
    table.AddRow(row.user, row.date, row.state, row.type, row.problem);
}
