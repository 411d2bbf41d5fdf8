// What tests read and set of the shell stand-in.
#pragma once
#include <string>
#include <vector>

#define TESNAV_SHELL_API __attribute__((visibility("default")))

namespace tesnav::shell {

struct Execution {
  std::u16string verb, file, parameters, directory;
  int show = 0;
};
TESNAV_SHELL_API std::vector<Execution> executions();
TESNAV_SHELL_API void clearExecutions();
// CoInitialize calls minus CoUninitialize calls, and the total of each.
TESNAV_SHELL_API int comInitCount();
TESNAV_SHELL_API int comUninitCount();
// When set, CoInitialize fails with E_FAIL.
TESNAV_SHELL_API void failComInit(bool on);

}  // namespace tesnav::shell
