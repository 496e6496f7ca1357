/*
 * Tests CProcessTableGuard as a reader/writer lock in which a waiting writer goes ahead of readers
 * who arrive later, and tests how it records process rows. Each Holder thread takes the lock in
 * read or write mode and keeps it until released. The tests line up these waiters and read
 * WaitingReaderCount and WaitingWriterCount to see who enters next. The row tests set a store with
 * SetRowStore and a count of expected rows with SetPendingRows. They check that AddProcessRow
 * waits for open readers, that a failed store still counts its row off, and that the default store
 * writes to the database.
 */
#include "processes/ProcessTableGuard.h"

#include "platform/Database.h"
#include "platform/Paths.h"
#include "store/ProcessTable.h"
#include "store/Schema.h"
#include "tests/common/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Polls once a millisecond for up to five seconds. It returns false on timeout, so the ASSERT_TRUE
// around it fails instead of the test hanging.
bool WaitUntil(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A thread that takes the lock, says so, and keeps it until released.
class Holder {
public:
    // The thread starts in the constructor, so a Holder begins asking for the lock where it is
    // declared, and the order of declarations sets the order of arrival.
    Holder(CProcessTableGuard& guard, bool writer) : m_guard(guard), m_writer(writer)
    {
        m_thread = std::thread([this] {
            m_writer ? m_guard.BeginWrite() : m_guard.BeginRead();
            // m_in is atomic because the test thread reads it through in() while this thread sets
            // it.
            m_in = true;
            // Blocks until Release fulfils the promise, so the lock stays held for as long as the
            // test wants.
            m_release.get_future().wait();
            m_writer ? m_guard.EndWrite() : m_guard.EndRead();
        });
    }
    // Locals are destroyed in reverse order of declaration. A holder still blocked in BeginRead or
    // BeginWrite behind an earlier holder would never finish its join, so each test lets its last
    // holders enter before it ends.
    ~Holder()
    {
        if (!m_released) Release();
        m_thread.join();
    }
    bool in() const { return m_in; }
    void Release()
    {
        // m_released makes a second Release impossible; calling set_value twice on a promise
        // throws std::future_error.
        m_released = true;
        m_release.set_value();
    }

private:
    CProcessTableGuard& m_guard;
    bool m_writer;
    std::atomic<bool> m_in{false};
    bool m_released = false;
    std::promise<void> m_release;
    std::thread m_thread;
};

// Trace: reader1 holds the lock, writer1 waits, and reader2 queues behind writer1. Releasing
// reader1 admits writer1 only. reader3 and writer2 then queue, and releasing writer1 admits both
// readers while writer2 waits for both of them to leave.
TEST(ProcessTableGuard, WaitingWriterGoesBeforeLaterReadersWhoThenEnterTogether)
{
    CProcessTableGuard guard;
    Holder reader1(guard, false);
    ASSERT_TRUE(WaitUntil([&] { return reader1.in(); }));

    Holder writer1(guard, true);
    ASSERT_TRUE(WaitUntil([&] { return guard.WaitingWriterCount() == 1; }));
    // A reader arriving while a writer waits queues behind it.
    Holder reader2(guard, false);
    ASSERT_TRUE(WaitUntil([&] { return guard.WaitingReaderCount() == 1; }));

    reader1.Release();
    ASSERT_TRUE(WaitUntil([&] { return writer1.in(); }));
    EXPECT_FALSE(reader2.in());

    Holder reader3(guard, false);
    ASSERT_TRUE(WaitUntil([&] { return guard.WaitingReaderCount() == 2; }));
    Holder writer2(guard, true);
    ASSERT_TRUE(WaitUntil([&] { return guard.WaitingWriterCount() == 1; }));

    // The finishing writer lets every waiting reader in before the next writer.
    writer1.Release();
    ASSERT_TRUE(WaitUntil([&] { return reader2.in() && reader3.in(); }));
    // A fixed pause gives writer2 time to enter wrongly, since the absence of an event cannot be
    // waited for.
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(writer2.in());
    EXPECT_EQ(guard.WaitingWriterCount(), 1);

    reader2.Release();
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(writer2.in());
    reader3.Release();
    ASSERT_TRUE(WaitUntil([&] { return writer2.in(); }));
}

TEST(ProcessTableGuard, ReadersShareTheLockAndWritersExcludeEachOther)
{
    CProcessTableGuard guard;
    Holder reader1(guard, false);
    Holder reader2(guard, false);
    ASSERT_TRUE(WaitUntil([&] { return reader1.in() && reader2.in(); }));
    reader1.Release();
    reader2.Release();

    Holder writer1(guard, true);
    ASSERT_TRUE(WaitUntil([&] { return writer1.in(); }));
    Holder writer2(guard, true);
    ASSERT_TRUE(WaitUntil([&] { return guard.WaitingWriterCount() == 1; }));
    EXPECT_FALSE(writer2.in());
    writer1.Release();
    ASSERT_TRUE(WaitUntil([&] { return writer2.in(); }));
}

// One pending row is announced, so AllRowsRecorded goes from 0 to 1 only once the worker's row has
// been stored.
TEST(ProcessTableGuard, RowOfAnEndingRunIsStoredOnlyAfterTheReaderLeaves)
{
    CProcessTableGuard guard;
    std::mutex rowsMutex;
    std::vector<ProcessRow> rows;
    guard.SetRowStore([&](const ProcessRow& row) {
        std::lock_guard lock(rowsMutex);
        rows.push_back(row);
    });
    guard.SetPendingRows(1);

    guard.BeginRead();  // the terminated-processes display is open
    // The worker's AddProcessRow must write, so it waits as a writer while the main thread holds
    // the read lock taken above.
    std::thread worker([&] { guard.AddProcessRow("user1", "Classification Problem", "TERMINATED", "LEARNING"); });
    ASSERT_TRUE(WaitUntil([&] { return guard.WaitingWriterCount() == 1; }));
    {
        std::lock_guard lock(rowsMutex);
        EXPECT_TRUE(rows.empty());
    }
    EXPECT_EQ(guard.AllRowsRecorded(), 0);
    guard.EndRead();
    worker.join();

    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].user, "user1");
    EXPECT_EQ(rows[0].type, "Classification Problem");
    EXPECT_EQ(rows[0].state, "TERMINATED");
    EXPECT_EQ(rows[0].problem, "LEARNING");
    // The stored date has no milliseconds and lies within five seconds of now.
    EXPECT_EQ(rows[0].date.time().msec(), 0);
    EXPECT_LE(std::abs(rows[0].date.secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_EQ(guard.AllRowsRecorded(), 1);
}

// With two pending rows and a store that always throws, each AddProcessRow returns false yet is
// counted off. WaitAllRowsRecorded gives 0 after the first row and 1 after the second.
TEST(ProcessTableGuard, FailedStoreStillCountsTheRowOffAndReleasesTheLock)
{
    CProcessTableGuard guard;
    guard.SetRowStore([](const ProcessRow&) { throw DbError("disk full"); });
    guard.SetPendingRows(2);
    EXPECT_FALSE(guard.AddProcessRow("u", "t", "INTERRUPTED", "LEARNING"));
    EXPECT_EQ(guard.AllRowsRecorded(), 0);
    EXPECT_EQ(guard.WaitAllRowsRecorded(10), 0);
    EXPECT_FALSE(guard.AddProcessRow("u", "t", "INTERRUPTED", "LEARNING"));
    EXPECT_EQ(guard.WaitAllRowsRecorded(10), 1);
    // Still free for a writer.
    guard.BeginWrite();
    guard.EndWrite();
}

class ProcessTableGuardDb : public TestEnvironment::FreshInstall {};

TEST_F(ProcessTableGuardDb, DefaultStoreWritesTheRowFromAWorkerThread)
{
    ASSERT_TRUE(QDir().mkpath(Paths::InstallRoot()));
    const QSqlDatabase db = Db::ThreadConnection();
    EnsureSchema(db);
    CProcessTableGuard guard;
    bool stored = false;
    std::thread worker(
        [&] { stored = guard.AddProcessRow("o'brien", "Understanding Problem", "INTERRUPTED", "LEARNING"); });
    worker.join();
    EXPECT_TRUE(stored);
    const QList<CProcessTable::Row> rows = CProcessTable(db).Rows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].userName, "o'brien");
    EXPECT_EQ(rows[0].processState, "INTERRUPTED");
    EXPECT_EQ(rows[0].processType, "Understanding Problem");
    EXPECT_EQ(rows[0].processProblem, "LEARNING");
    EXPECT_TRUE(rows[0].processDate.isValid());
}

}  // namespace
