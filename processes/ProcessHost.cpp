/*
 * Keeps the installed host in an atomic pointer, so any thread can read it.
 */
#include "processes/ProcessHost.h"

#include <atomic>

namespace {
std::atomic<IProcessHost*> g_host{nullptr};
}

IProcessHost* ProcessHost()
{
    return g_host.load();
}
void SetProcessHost(IProcessHost* host)
{
    g_host.store(host);
}
