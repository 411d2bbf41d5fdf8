// The bytes of the driver's archives, read once per process and kept while
// the archive file is unchanged: every step of a job opens the archive again,
// and a ZIP reader seeks and reads its directory each time.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace storage_bridge {

using ArchiveBytesPtr = std::shared_ptr<const std::vector<uint8_t>>;

// The archive at a native path; null when it is missing, too large to keep
// or changing (the caller then reads the file itself).
ArchiveBytesPtr archiveBytes(const std::string& nativePath);

}  // namespace storage_bridge
