// The command line of the programs built on the rules engine: "--help", limits given as
// "--name N" within a range, and at most one operand.
#pragma once

#include <QString>
#include <vector>

namespace Rules {

struct CountOption {
    const char* name;  // "--max-seconds"
    long long minimum;
    long long maximum;
    long long* value;  // set when the option is given
};

enum class CommandLine {
    Run,
    Help,  // print the usage to the standard output, exit 0
    Wrong  // print the usage to the standard error, exit 2
};

CommandLine ReadCommandLine(int argc, char* argv[], const std::vector<CountOption>& options, QString& operand);

}  // namespace Rules
