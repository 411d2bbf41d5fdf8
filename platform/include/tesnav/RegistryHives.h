// Hives of the stand-in's registry found damaged: a hive file that is there
// but does not read as a hive is kept aside beside itself under a name of
// its own ("HKEY_CURRENT_USER-root.hive.damaged", then ".damaged2", ...)
// and read as a hive never written, so that the next change makes it again
// and is kept. The programs that play the print system tell the user.
#pragma once
#include <string>
#include <vector>

namespace tesnav::registry {

// Paths below the root ("registry/HKEY_CURRENT_USER-root.hive").
struct SetAsideHive {
  std::string hive;
  std::string keptAs;
};

// Reads the current user's hive and the machine's hive now, setting aside
// what is damaged, and answers every hive this process set aside since the
// last call, oldest first.
__attribute__((visibility("default"))) std::vector<SetAsideHive> takeSetAsideHives();

}  // namespace tesnav::registry
