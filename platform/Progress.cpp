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
    t_work = m_outer;
}

bool ThreadWorkCancelled()
{
    return t_work && t_work->CancelRequested();
}
