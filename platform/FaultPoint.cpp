/*
 * Keeps one hook for the whole process in a function-local static; SetHook swaps it and Reach
 * calls it only when set.
 */
#include "platform/FaultPoint.h"

namespace FaultPoint {

namespace {
Hook& Installed()
{
    static Hook hook;
    return hook;
}
}  // namespace

Hook SetHook(Hook hook)
{
    Hook before = std::move(Installed());
    Installed() = std::move(hook);
    return before;
}

void Reach(const char* name)
{
    if (Installed()) Installed()(name);
}

}  // namespace FaultPoint
