#include "tools/common/RunLimits.h"

#include "relational/language/DescriptionLanguage.h"

#include <QFile>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <new>
#include <thread>
#include <unistd.h>

namespace RunLimits {

namespace {

using Clock = std::chrono::steady_clock;
// How often the resident memory is looked at besides the reads' own looks: what grows
// between two looks passes the limit by what it takes meanwhile.
constexpr std::chrono::milliseconds kMemoryLook{5};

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

void NoMemoryLeft()
{
    OutOfMemory();
}

}  // namespace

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
        // The limit is on resident memory, which the watch below reads; an address-space bound
        // would end runs far below it (libraries, thread stacks and allocator arenas reserve
        // address space they never fill). What the system itself cannot give still ends the
        // run with the same message.
        if (ResidentBytes() == 0) {
            if (error) *error = QStringLiteral("cannot read the memory the run holds");
            return false;
        }
        std::set_new_handler(NoMemoryLeft);
        // Reads look as they grow, between the watch's looks.
        Description::SetReadGrowthCheck([megabytes] {
            if (ResidentBytes() > megabytes * 1024 * 1024) EndRun(MemoryLimitText(megabytes));
        });
    }
    std::thread([deadline, seconds, megabytes] {
        const long long limitBytes = megabytes * 1024 * 1024;
        for (;;) {
            const Clock::time_point now = Clock::now();
            if (now >= deadline) EndRun(TimeLimitText(seconds));
            if (megabytes > 0 && ResidentBytes() > limitBytes) EndRun(MemoryLimitText(megabytes));
            std::this_thread::sleep_for(std::min<Clock::duration>(deadline - now, kMemoryLook));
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
