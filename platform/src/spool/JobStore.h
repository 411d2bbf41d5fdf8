// The jobs of the spool folder, kept with the spooler's job calls.
#pragma once

#include <string>

namespace tesnav::store {

// Deletes every job of the printer with its spool file (the printer is
// being removed).
void removeJobsOf(const std::u16string& printer);

}  // namespace tesnav::store
