#include "SpoolerStart.h"

#include <unistd.h>

#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "StoreFile.h"
#include "tesnav/Root.h"
#include "tesnav/Spooler.h"

namespace tesnav::store {

void recoverAtStart() {
  // Once a process (a forked child is a process of its own) and root.
  static std::mutex mutex;
  static std::set<std::pair<pid_t, std::string>> recovered;
  const std::string root = rootFolder();
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!recovered.insert({::getpid(), root}).second) return;
  }
  removeLeftoverTemporaries(rootSubfolder("printers"));
  removeLeftoverTemporaries(rootSubfolder("printers/ports"));
  removeLeftoverTemporaries(spool::spoolFolder());
  removeIncompleteJobs();
}

}  // namespace tesnav::store
