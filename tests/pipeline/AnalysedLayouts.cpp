/*
 * Runs each distinct analysis job once per process and keeps its layout and status in a
 * process-wide map keyed by the job's key. Ensure chooses the keys not yet stored while holding
 * the mutex, runs them on a small pool without the lock, then stores the results. Get looks
 * results up. Entries are never removed, so the references Get returns stay valid.
 */
#include "tests/pipeline/AnalysedLayouts.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace AnalysedLayouts {

namespace {

struct Entry {
    CLayout layout;
    Status status;
};

std::mutex& StoreMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<QString, std::unique_ptr<Entry>>& Store()
{
    static std::map<QString, std::unique_ptr<Entry>> store;
    return store;
}

}  // namespace

void Ensure(const std::vector<Job>& jobs)
{
    std::vector<const Job*> pending;
    {
        const std::lock_guard<std::mutex> lock(StoreMutex());
        for (const Job& job : jobs) {
            // A key repeated within one call is analysed once, by its first job.
            const bool planned = std::any_of(pending.begin(), pending.end(),
                                             [&job](const Job* p) { return p->key == job.key; });
            if (!planned && !Store().count(job.key)) pending.push_back(&job);
        }
    }
    if (pending.empty()) return;

    std::vector<std::unique_ptr<Entry>> done(pending.size());
    std::atomic<size_t> next{0};
    const auto work = [&] {
        // The atomic counter hands each index to exactly one thread, and a thread stops once its
        // index passes the end.
        for (size_t i = next++; i < pending.size(); i = next++) {
            auto entry = std::make_unique<Entry>();
            try {
                entry->status = pending[i]->analyse(entry->layout);
            } catch (const std::exception& error) {
                entry->status = Status::Failed(QString::fromLocal8Bit(error.what()));
            } catch (...) {
                entry->status = Status::Failed(QStringLiteral("the analysis threw"));
            }
            done[i] = std::move(entry);
        }
    };
    // The calling thread is itself a worker. For example, 3 pending jobs with kThreads 8 start 2
    // extra threads.
    const size_t threads = std::min(pending.size(), static_cast<size_t>(kThreads));
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& thread : pool) thread.join();

    const std::lock_guard<std::mutex> lock(StoreMutex());
    // emplace keeps an entry another Ensure stored meanwhile, and drops this result.
    for (size_t i = 0; i < pending.size(); ++i) Store().emplace(pending[i]->key, std::move(done[i]));
}

const CLayout& Get(const QString& key, Status& status)
{
    const std::lock_guard<std::mutex> lock(StoreMutex());
    const auto found = Store().find(key);
    // A key that was never ensured is an error, not an empty layout.
    if (found == Store().end()) throw std::logic_error("no analysis of " + key.toStdString());
    status = found->second->status;
    return found->second->layout;
}

}  // namespace AnalysedLayouts
