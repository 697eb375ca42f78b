// Runs the command-line tools that serve the benchmarks as yardsticks (cat, cp, xmllint).
#pragma once

#include <string>
#include <vector>

namespace bench {

// Runs a tool found on the PATH with its standard output going to `output` (made or emptied first) and waits for
// it; false when it cannot start or does not exit with 0.
bool RunTool(std::vector<std::string> arguments, const std::string& output = "/dev/null");

}  // namespace bench
