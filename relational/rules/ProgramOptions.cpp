/*
 * Parses a command line into count limits and at most one operand. Read walks the arguments in
 * order and stops at the first help flag or fault, and ReadCommandLine turns its verdict into the
 * usage text on the right stream and an exit status.
 */
#include "relational/rules/ProgramOptions.h"

#include <cstdio>

namespace Rules {

namespace {

enum class CommandLine {
    Run,
    Help,
    Wrong
};

CommandLine Read(int argc, char* argv[], const std::vector<CountOption>& options, QString& operand)
{
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // Help wins only when it comes before any fault, since an unknown argument met earlier
        // already answers Wrong.
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) return CommandLine::Help;
        const CountOption* option = nullptr;
        for (const CountOption& candidate : options)
            if (arg == QLatin1String(candidate.name)) option = &candidate;
        if (option) {
            if (i + 1 >= argc) return CommandLine::Wrong;
            bool ok = false;
            // The value is the next argument, so "--max-seconds --help" fails here as a number,
            // and a value outside minimum to maximum is wrong; an option given twice keeps its
            // last value.
            const long long value = QString::fromLocal8Bit(argv[++i]).toLongLong(&ok);
            if (!ok || value < option->minimum || value > option->maximum) return CommandLine::Wrong;
            *option->value = value;
        } else if (!arg.startsWith(QLatin1Char('-')) && operand.isEmpty()) {
            operand = arg;
        } else {
            return CommandLine::Wrong;
        }
    }
    return CommandLine::Run;
}

}  // namespace

std::optional<int> ReadCommandLine(int argc, char* argv[], const std::vector<CountOption>& options, QString& operand,
                                   const char* usage)
{
    switch (Read(argc, argv, options, operand)) {
    case CommandLine::Help: std::fputs(usage, stdout); return 0;
    case CommandLine::Wrong: std::fputs(usage, stderr); return 2;
    case CommandLine::Run: break;
    }
    return std::nullopt;
}

}  // namespace Rules
