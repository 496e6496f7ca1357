#include "processes/NaxoProcess.h"

#include <csignal>
#include <sys/types.h>

int CNaxoProcess::Kill()
{
    int result = 1;
    if (pid_ > 0) result = ::kill(static_cast<pid_t>(pid_), SIGKILL) == 0 ? 1 : 0;
    state_ = QStringLiteral("KILLED");
    return result;
}
