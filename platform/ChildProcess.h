// Starting another program as a process of its own and waiting for it, without a shell.
// The child leads a new process group, works in the folder it is given, reads and writes
// /dev/null on its standard streams (unless given others) and inherits no other descriptor.
// Asked to, it is killed when the thread that started it ends, also when this program is
// killed, so it never runs on for a program that is gone. Waiting does not reap it: until
// Reap its id stays the child's, so a signal sent meanwhile cannot reach a stranger that was
// given a recycled id.
#pragma once

#include <QString>
#include <QStringList>

namespace ChildProcess {

// Descriptors the child gets as its standard input and output in place of /dev/null (-1
// keeps /dev/null). They may be one descriptor, such as one end of a socket pair.
struct Streams {
    int input = -1;
    int output = -1;
};

// Starts the program with the arguments after its own path. With `dieWithStarter` the child
// is killed when the calling thread ends. Answers the child's process id, or 0 with the
// reason in `error`.
qint64 Spawn(const QString& program, const QString& workingFolder, QString* error = nullptr, Streams streams = {},
             const QStringList& arguments = {}, bool dieWithStarter = false);

// The memory in megabytes a run of the learner or the recogniser may hold (the setting
// SettingsKey::ChildMemoryMegabytes, 4096 when unset), handed to it as "--max-memory".
long long ChildMemoryMegabytes();

// Blocks until the child has ended, leaving it unreaped. Answers false when there is no such
// child of this process (then there is nothing to reap either).
bool WaitEnded(qint64 pid);

// Collects an ended child's exit status, freeing its id.
void Reap(qint64 pid);

// Kills every process of the group the child leads. Only for a child that is not reaped yet.
bool KillGroup(qint64 pid);

}  // namespace ChildProcess
