/*
 * Warns on standard error of the registry hives set aside as damaged, naming for each the root
 * folder, the name it is kept under and what has to be given again.
 */
#include "DamagedHives.h"

#include <cstdio>

#include "tesnav/RegistryHives.h"
#include "tesnav/Root.h"

namespace tesnav::host {

void WarnOfSetAsideHives(const char* tool) {
  for (const auto& hive : tesnav::registry::takeSetAsideHives())
    std::fprintf(stderr,
                 "%s: warning: the registry hive %s under %s was damaged: it is kept as %s and made again; "
                 "what it held (the job codes of every printer: user code, user name, user IDs) is to be given "
                 "again\n",
                 tool, hive.hive.c_str(), tesnav::rootFolder().c_str(), hive.keptAs.c_str());
}

}  // namespace tesnav::host
