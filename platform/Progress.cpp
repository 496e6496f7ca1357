/*
 * Tracks, per thread, the progress of the running long work for ThreadWorkCancelled, and runs work
 * or questions at once when no runner is set.
 */
#include "platform/Progress.h"

namespace {
thread_local const IProgress* t_work = nullptr;
}

ScopedThreadWork::ScopedThreadWork(const IProgress& work) : m_outer(t_work)
{
    t_work = &work;
}

ScopedThreadWork::~ScopedThreadWork()
{
    // Restores the enclosing work, so nested scopes unwind in order.
    t_work = m_outer;
}

bool ThreadWorkCancelled()
{
    return t_work && t_work->CancelRequested();
}

bool LongWorkRunner::Run(const QString& text, const Work& work) const
{
    if (run) return run(text, work);
    NullProgress quiet;
    work(quiet);
    return true;
}

void LongWorkRunner::Ask(const std::function<void()>& question) const
{
    if (ask)
        ask(question);
    else
        question();
}
