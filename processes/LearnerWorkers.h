// The worker threads of learner runs. A worker ends by itself once its run is recorded;
// the application joins them all before it ends, so none outlives what it reports to.
#pragma once

#include <QThread>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CLearnerWorkers {
public:
    CLearnerWorkers() = default;
    ~CLearnerWorkers() { JoinAll(); }
    CLearnerWorkers(const CLearnerWorkers&) = delete;
    CLearnerWorkers& operator=(const CLearnerWorkers&) = delete;

    // Starts the work on a new thread at the given priority (best effort on this system).
    void Launch(std::function<void()> work, QThread::Priority priority);
    // Waits for every worker to end.
    void JoinAll();
    // Workers that have not ended yet.
    int Running() const;
    // The priority the latest worker was started with.
    QThread::Priority LastPriority() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<QThread>> m_threads;
};
