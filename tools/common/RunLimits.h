// The limits a run of the learner or the recogniser holds to from the moment the program
// starts, whatever it is doing (reading its files included): its wall time and its memory.
// A run past either ends with its message on the standard error (and in the last words the
// program left, such as its report) and exit status 1.
#pragma once

#include "relational/rules/ProgramOptions.h"

#include <QString>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace RunLimits {

// The message of a run ended by a limit.
QString TimeLimitText(int seconds);
QString MemoryLimitText(long long megabytes);

// "--max-memory" takes a whole number of megabytes within these bounds.
inline constexpr long long kMinMegabytes = 16;
inline constexpr long long kMaxMegabytes = 1LL << 30;

// The memory the program holds in RAM (its resident set), in bytes; 0 when the system does
// not say. Address space reserved and never written does not count.
long long ResidentBytes();

// Starts the watch: the program ends `seconds` after its start, and, when `megabytes` is
// above 0, as soon as its resident memory is more than that many megabytes (looked at
// every 5 ms, and by the reading of the files as it grows; an allocation the system
// refuses ends it as well). `program` names
// it in front of the message ("recog: ..."). Call once, first thing in main. Answers false
// with the reason when the memory limit cannot be watched.
bool Start(const char* program, int seconds, long long megabytes, QString* error = nullptr);

// What the command line gives besides the program's own options: its one operand, and the
// wall time and memory limits ("--max-seconds", whose default the caller sets, and
// "--max-memory", 0 when not given).
struct CommandLine {
    long long seconds = 0;
    long long megabytes = 0;
    QString operand;
};

// Reads the command line (the program's own options, then "--max-seconds" and "--max-memory")
// into `line` and starts the watch. Answers the exit status when the program is to stop: the
// usage asked for or a wrong command line (see ReadCommandLine), or a memory limit that cannot
// be set (1, the reason said on the standard error).
std::optional<int> StartFromCommandLine(const char* program, int argc, char* argv[],
                                        std::vector<Rules::CountOption> options, const char* usage,
                                        CommandLine& line);

// What the program leaves behind when a limit ends it (its report, a status line); called on
// the watching thread with the message. Replaces the earlier one.
void SetLastWords(std::function<void(const QString& message)> lastWords);

// Held while the program writes its results: a limit that runs out meanwhile waits until the
// results are whole, so a run either ends with all of them or with none.
std::unique_lock<std::recursive_mutex> HoldWhileFinishing();

// Ends the run for want of memory (an allocation the limit refused).
[[noreturn]] void OutOfMemory();

}  // namespace RunLimits
