#include "platform/ChildProcess.h"

#include "platform/Settings.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace ChildProcess {

namespace {

QString Reason(const char* step, int code)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(code)));
}

// In the child between fork and exec: only calls that are safe there. On failure the
// error number goes to the parent through the pipe.
[[noreturn]] void BecomeProgram(const char* path, char* const argv[], const char* folder, pid_t parent,
                                int reportFd, Streams streams, bool dieWithStarter)
{
    int code = 0;
    // A group of its own, so a kill reaches whatever the program started; killed when the
    // starting thread ends when asked (a parent that is already gone cannot send it).
    if (setpgid(0, 0) != 0) code = errno;
    if (code == 0 && dieWithStarter) {
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) code = errno;
        if (code == 0 && getppid() != parent) _exit(127);
    }
    // Signals as a freshly started program expects them, whatever this thread blocks or ignores.
    sigset_t none;
    sigemptyset(&none);
    if (code == 0) sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal = 1; code == 0 && signal < NSIG; ++signal) {
        if (signal == SIGKILL || signal == SIGSTOP) continue;
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigaction(signal, &action, nullptr);
    }
    if (code == 0 && chdir(folder) != 0) code = errno;
    if (code == 0) {
        const int null = open("/dev/null", O_RDWR);
        if (null < 0 || dup2(streams.input >= 0 ? streams.input : null, 0) < 0 ||
            dup2(streams.output >= 0 ? streams.output : null, 1) < 0 || dup2(null, 2) < 0)
            code = errno;
    }
    if (code == 0) {
        // Every other descriptor closes, the report pipe at the exec.
        const unsigned report = static_cast<unsigned>(reportFd);
        if ((report > 3 && close_range(3, report - 1, 0) != 0) || close_range(report + 1, ~0U, 0) != 0)
            for (int fd = 3; fd < 65536; ++fd)
                if (fd != reportFd) close(fd);
        execve(path, argv, environ);
        code = errno;
    }
    while (write(reportFd, &code, sizeof code) < 0 && errno == EINTR) {}
    _exit(127);
}

}  // namespace

qint64 Spawn(const QString& program, const QString& workingFolder, QString* error, Streams streams,
             const QStringList& arguments, bool dieWithStarter)
{
    const QByteArray path = QFile::encodeName(program);
    const QByteArray folder = QFile::encodeName(workingFolder);
    std::vector<QByteArray> texts;
    for (const QString& argument : arguments) texts.push_back(argument.toLocal8Bit());
    std::vector<char*> argv{const_cast<char*>(path.constData())};
    for (QByteArray& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        if (error) *error = Reason("preparing the start", errno);
        return 0;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0)
        BecomeProgram(path.constData(), argv.data(), folder.constData(), parent, report[1], streams, dieWithStarter);
    close(report[1]);
    if (pid < 0) {
        const int code = errno;
        close(report[0]);
        if (error) *error = Reason("preparing the start", code);
        return 0;
    }
    // The pipe closes at the exec; an error number before that means the start failed.
    int code = 0;
    ssize_t got = 0;
    while ((got = read(report[0], &code, sizeof code)) < 0 && errno == EINTR) {}
    close(report[0]);
    if (got == sizeof code) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        if (error) *error = Reason(path.constData(), code);
        return 0;
    }
    return pid;
}

long long ChildMemoryMegabytes()
{
    bool ok = false;
    const long long megabytes = Settings::Value(SettingsKey::ChildMemoryMegabytes, 4096).toLongLong(&ok);
    return ok && megabytes >= 16 ? megabytes : 4096;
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
