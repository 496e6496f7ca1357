/*
 * Keeps the installed session in an atomic pointer. Session() falls back to a function-local
 * SessionState while none is installed.
 */
#include "store/SessionContext.h"

#include <atomic>

namespace {
SessionState& StandIn()
{
    static SessionState standIn;
    return standIn;
}
std::atomic<ISessionContext*> g_session{nullptr};
}  // namespace

ISessionContext& Session()
{
    ISessionContext* session = g_session.load();
    return session ? *session : StandIn();
}

void SetSession(ISessionContext* session)
{
    g_session.store(session);
}
