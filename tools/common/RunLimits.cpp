#include "tools/common/RunLimits.h"

#include <QFile>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <new>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define VELTRA_RUN_LIMITS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELTRA_RUN_LIMITS_ASAN 1
#endif
#endif

namespace RunLimits {

namespace {

using Clock = std::chrono::steady_clock;

struct Watch {
    std::recursive_mutex finishing;  // held by the program while it writes its results
    std::mutex wordsMutex;
    std::function<void(const QString&)> lastWords;
    const char* program = "";
    long long megabytes = 0;
};

Watch& TheWatch()
{
    static Watch* watch = new Watch;  // lives until _exit: the watching thread never ends
    return *watch;
}

[[noreturn]] void EndRun(const QString& message)
{
    Watch& watch = TheWatch();
    std::lock_guard finished(watch.finishing);
    std::function<void(const QString&)> words;
    {
        std::lock_guard lock(watch.wordsMutex);
        words = watch.lastWords;
    }
    std::fprintf(stderr, "%s: %s\n", watch.program, message.toLocal8Bit().constData());
    std::fflush(stderr);
    if (words) {
        try {
            words(message);
        } catch (...) {
        }
    }
    std::_Exit(1);
}

// Resident memory in bytes, from /proc; 0 when it cannot be read.
long long ResidentBytes()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    long long size = 0;
    long long resident = 0;
    const int read = std::fscanf(statm, "%lld %lld", &size, &resident);
    std::fclose(statm);
    return read == 2 ? resident * sysconf(_SC_PAGESIZE) : 0;
}

void NoMemoryLeft()
{
    OutOfMemory();
}

}  // namespace

void OutOfMemory()
{
    EndRun(MemoryLimitText(TheWatch().megabytes));
}

QString TimeLimitText(int seconds)
{
    return QStringLiteral("time limit of %1 seconds exceeded").arg(seconds);
}

QString MemoryLimitText(long long megabytes)
{
    return QStringLiteral("memory limit of %1 MB exceeded").arg(megabytes);
}

bool Start(const char* program, int seconds, long long megabytes, QString* error)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
    Watch& watch = TheWatch();
    watch.program = program;
    watch.megabytes = megabytes;
    if (megabytes > 0) {
        std::set_new_handler(NoMemoryLeft);
#ifndef VELTRA_RUN_LIMITS_ASAN
        // A hard bound on the address space; the watch below also ends a run whose resident
        // memory passes the limit (all that bounds it where a sanitizer reserves the space).
        const rlim_t bytes = static_cast<rlim_t>(megabytes) * 1024 * 1024;
        rlimit limit{};
        if (getrlimit(RLIMIT_AS, &limit) == 0) {
            limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? bytes : std::min(bytes, limit.rlim_max);
            if (setrlimit(RLIMIT_AS, &limit) != 0) {
                if (error) *error = QStringLiteral("cannot set the memory limit");
                return false;
            }
        }
#endif
    }
    std::thread([deadline, seconds, megabytes] {
        const long long limitBytes = megabytes * 1024 * 1024;
        for (;;) {
            const Clock::time_point now = Clock::now();
            if (now >= deadline) EndRun(TimeLimitText(seconds));
            if (megabytes > 0 && ResidentBytes() > limitBytes) EndRun(MemoryLimitText(megabytes));
            std::this_thread::sleep_for(std::min<Clock::duration>(deadline - now, std::chrono::milliseconds(50)));
        }
    }).detach();
    return true;
}

void SetLastWords(std::function<void(const QString& message)> lastWords)
{
    Watch& watch = TheWatch();
    std::lock_guard lock(watch.wordsMutex);
    watch.lastWords = std::move(lastWords);
}

std::unique_lock<std::recursive_mutex> HoldWhileFinishing()
{
    return std::unique_lock<std::recursive_mutex>(TheWatch().finishing);
}

std::optional<int> StartFromCommandLine(const char* program, int argc, char* argv[],
                                        std::vector<Rules::CountOption> options, const char* usage,
                                        CommandLine& line)
{
    options.push_back({"--max-seconds", 1, 86400, &line.seconds});
    options.push_back({"--max-memory", kMinMegabytes, kMaxMegabytes, &line.megabytes});
    if (const auto exitStatus = Rules::ReadCommandLine(argc, argv, options, line.operand, usage)) return exitStatus;
    QString error;
    if (!Start(program, int(line.seconds), line.megabytes, &error)) {
        std::fprintf(stderr, "%s: %s\n", program, qPrintable(error));
        return 1;
    }
    return std::nullopt;
}

}  // namespace RunLimits
