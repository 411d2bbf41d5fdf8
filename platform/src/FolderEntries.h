// The entries of a folder, as a path's components are matched ignoring case
// (hostPath). A process keeps the names of a folder it read while the folder
// stays as it was then: the same device and inode, the same modification and
// change times to the nanosecond, both older than the reading by more than
// the file system's clock step, on a file system that stamps times finer
// than a second. Any other folder is read again.
#pragma once

#include <sys/stat.h>

#include <string>

namespace tesnav::detail {

// The name of the entry of `folder` equal to `wanted` ignoring case (the
// first in the folder's own order), or "" when there is none. `status` is
// the folder's own status (stat, following a link), taken just before.
std::string entryNoCase(const std::string& folder, const struct stat& status, const std::u16string& wanted);

}  // namespace tesnav::detail
