// Runs a command line through the shell, as a user runs a tool.
#pragma once
#include <string>

namespace tesnav::testing {

// The command's exit status (-1 when it could not be started); its standard
// output and error, together, in `out`.
int runProgram(const std::string& command, std::string& out);

// A tool run with its arguments: its exit status and what it printed.
struct ToolRun {
  int status = -1;
  std::string out;
};
ToolRun runTool(const std::string& program, const std::string& args);

}  // namespace tesnav::testing
