// Runs a command line through the shell, as a user runs a tool.
#pragma once
#include <string>

namespace tesnav::testing {

// The command's exit status (-1 when it could not be started); its standard
// output and error, together, in `out`.
int runProgram(const std::string& command, std::string& out);

}  // namespace tesnav::testing
