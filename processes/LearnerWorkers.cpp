/*
 * Keeps the learner worker threads under one mutex. Launch starts a thread and discards those that
 * have finished, JoinAll waits for all of them, and the queries count or inspect them.
 */
#include "processes/LearnerWorkers.h"

#include <algorithm>

void CLearnerWorkers::Launch(std::function<void()> work, QThread::Priority priority)
{
    std::lock_guard lock(m_mutex);
    // Threads that have ended are done with; keep only the others.
    std::erase_if(m_threads, [](const std::unique_ptr<QThread>& t) { return t->isFinished(); });
    m_threads.emplace_back(QThread::create(std::move(work)));
    m_threads.back()->start(priority);
}

void CLearnerWorkers::JoinAll()
{
    std::vector<std::unique_ptr<QThread>> threads;
    {
        std::lock_guard lock(m_mutex);
        // The threads are taken out under the lock and waited on without it, so a worker calling
        // these methods while it ends does not block on the lock. Each QThread is destroyed only
        // after its wait.
        threads.swap(m_threads);
    }
    for (const auto& t : threads) t->wait();
}

int CLearnerWorkers::Running() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(
        std::count_if(m_threads.begin(), m_threads.end(), [](const auto& t) { return !t->isFinished(); }));
}

QThread::Priority CLearnerWorkers::LastPriority() const
{
    std::lock_guard lock(m_mutex);
    return m_threads.empty() ? QThread::InheritPriority : m_threads.back()->priority();
}
