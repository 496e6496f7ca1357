// The command line of the programs built on the rules engine: "--help", limits given as
// "--name N" within a range, and at most one operand.
#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace Rules {

struct CountOption {
    const char* name;  // "--max-seconds"
    long long minimum;
    long long maximum;
    long long* value;  // set when the option is given
};

// Reads the options and the operand. On "--help" prints `usage` to the standard output and
// answers exit status 0; on a wrong command line prints it to the standard error and answers 2;
// answers nothing when the program is to run.
std::optional<int> ReadCommandLine(int argc, char* argv[], const std::vector<CountOption>& options, QString& operand,
                                   const char* usage);

}  // namespace Rules
