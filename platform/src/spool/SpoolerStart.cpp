#include "SpoolerStart.h"

#include <mutex>
#include <set>
#include <string>

#include "StoreFile.h"
#include "tesnav/Root.h"
#include "tesnav/Spooler.h"

namespace tesnav::store {

void recoverAtStart() {
  static std::mutex mutex;
  static std::set<std::string> recovered;
  const std::string root = rootFolder();
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!recovered.insert(root).second) return;
  }
  removeLeftoverTemporaries(rootSubfolder("printers"));
  removeLeftoverTemporaries(rootSubfolder("printers/ports"));
  removeLeftoverTemporaries(spool::spoolFolder());
  removeIncompleteJobs();
}

}  // namespace tesnav::store
