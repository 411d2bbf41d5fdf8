/*
 * Runs a command through the shell, waits for it to end and collects its output, with errors mixed
 * in.
 */
#include "tesnav/testing/RunProgram.h"

#include <sys/wait.h>

#include <cstdio>

namespace tesnav::testing {

int runProgram(const std::string& command, std::string& out) {
  out.clear();
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  const int status = pclose(pipe);
  // A shell ended by a signal has no exit code, so it gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ToolRun runTool(const std::string& program, const std::string& args) {
  ToolRun run;
  run.status = runProgram(program + " " + args, run.out);
  return run;
}

}  // namespace tesnav::testing
