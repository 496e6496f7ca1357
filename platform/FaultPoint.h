// Named points inside operations that write files or rows. A test installs a hook to stop
// an operation at one of them, as a killed process would stop there, or to act at that
// moment (another connection writing, say). Without a hook a point does nothing.
#pragma once

#include <functional>

namespace FaultPoint {

// Called at every fault point with its name. Returns the hook in force before.
using Hook = std::function<void(const char* name)>;
Hook SetHook(Hook hook);
// Calls the hook, if one is installed.
void Reach(const char* name);

}  // namespace FaultPoint
