#include "platform/ChildProcess.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ChildProcess {

namespace {

// Frees the spawn settings on every way out.
struct SpawnSettings {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    bool actionsMade = false;
    bool attributesMade = false;
    ~SpawnSettings()
    {
        if (actionsMade) posix_spawn_file_actions_destroy(&actions);
        if (attributesMade) posix_spawnattr_destroy(&attributes);
    }
};

QString Reason(const char* step, int code)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(code)));
}

}  // namespace

qint64 Spawn(const QString& program, const QString& workingFolder, QString* error, Streams streams)
{
    const QByteArray path = QFile::encodeName(program);
    const QByteArray folder = QFile::encodeName(workingFolder);
    SpawnSettings settings;
    int code = posix_spawn_file_actions_init(&settings.actions);
    if (code == 0) {
        settings.actionsMade = true;
        code = posix_spawn_file_actions_addchdir_np(&settings.actions, folder.constData());
    }
    if (code == 0)
        code = streams.input >= 0 ? posix_spawn_file_actions_adddup2(&settings.actions, streams.input, 0)
                                  : posix_spawn_file_actions_addopen(&settings.actions, 0, "/dev/null", O_RDONLY, 0);
    if (code == 0)
        code = streams.output >= 0 ? posix_spawn_file_actions_adddup2(&settings.actions, streams.output, 1)
                                   : posix_spawn_file_actions_addopen(&settings.actions, 1, "/dev/null", O_WRONLY, 0);
    if (code == 0) code = posix_spawn_file_actions_addopen(&settings.actions, 2, "/dev/null", O_WRONLY, 0);
    if (code == 0) code = posix_spawn_file_actions_addclosefrom_np(&settings.actions, 3);
    if (code == 0) {
        code = posix_spawnattr_init(&settings.attributes);
        if (code == 0) settings.attributesMade = true;
    }
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    // A group of its own, so a kill reaches whatever the program started; signals as a
    // freshly started program expects them, whatever this thread blocks or ignores.
    if (code == 0) code = posix_spawnattr_setpgroup(&settings.attributes, 0);
    if (code == 0) code = posix_spawnattr_setsigmask(&settings.attributes, &none);
    if (code == 0) code = posix_spawnattr_setsigdefault(&settings.attributes, &all);
    if (code == 0)
        code = posix_spawnattr_setflags(&settings.attributes,
                                        POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (code != 0) {
        if (error) *error = Reason("preparing the start", code);
        return 0;
    }
    char* argv[] = {const_cast<char*>(path.constData()), nullptr};
    pid_t pid = 0;
    code = posix_spawn(&pid, path.constData(), &settings.actions, &settings.attributes, argv, environ);
    if (code != 0) {
        if (error) *error = Reason(path.constData(), code);
        return 0;
    }
    return pid;
}

bool WaitEnded(qint64 pid)
{
    siginfo_t info;
    for (;;) {
        std::memset(&info, 0, sizeof info);
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) == 0) return true;
        if (errno != EINTR) return false;
    }
}

void Reap(qint64 pid)
{
    int status = 0;
    while (waitpid(static_cast<pid_t>(pid), &status, 0) == -1 && errno == EINTR) {}
}

bool KillGroup(qint64 pid)
{
    return pid > 0 && ::kill(-static_cast<pid_t>(pid), SIGKILL) == 0;
}

}  // namespace ChildProcess
