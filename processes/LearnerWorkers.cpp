#include "processes/LearnerWorkers.h"

#include <algorithm>

void CLearnerWorkers::Launch(std::function<void()> work, QThread::Priority priority)
{
    std::lock_guard lock(mutex_);
    // Threads that have ended are done with; keep only the others.
    std::erase_if(threads_, [](const std::unique_ptr<QThread>& t) { return t->isFinished(); });
    threads_.emplace_back(QThread::create(std::move(work)));
    threads_.back()->start(priority);
}

void CLearnerWorkers::JoinAll()
{
    std::vector<std::unique_ptr<QThread>> threads;
    {
        std::lock_guard lock(mutex_);
        threads.swap(threads_);
    }
    for (const auto& t : threads) t->wait();
}

int CLearnerWorkers::Running() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(
        std::count_if(threads_.begin(), threads_.end(), [](const auto& t) { return !t->isFinished(); }));
}

QThread::Priority CLearnerWorkers::LastPriority() const
{
    std::lock_guard lock(mutex_);
    return threads_.empty() ? QThread::InheritPriority : threads_.back()->priority();
}
