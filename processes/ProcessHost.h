// What learner runs need of the application object: its process mutex, the list of
// running runs, the process-table guard, the workers and the recording of a run's end. The
// shell's application object installs itself here; code below the shell reaches it this way.
#pragma once

#include <mutex>

class CActiveProcessList;
class CLearnerWorkers;
class CProcessTableGuard;
class CNaxoProcess;

class IProcessHost {
public:
    virtual ~IProcessHost() = default;
    virtual std::recursive_mutex& ProcessMutex() = 0;
    virtual CActiveProcessList& ActiveProcesses() = 0;
    virtual CProcessTableGuard& ProcessTableGuard() = 0;
    virtual CLearnerWorkers& LearnerWorkers() = 0;
    // Stores the run's row and drops it from the list (deleting a listed run).
    virtual void RecordProcessEnd(CNaxoProcess* process) = 0;
    // Sounds the default beep on the interface thread; callable from any thread.
    virtual void Beep() = 0;
};

// The host in force, or nullptr before the application exists.
IProcessHost* ProcessHost();
void SetProcessHost(IProcessHost* host);
