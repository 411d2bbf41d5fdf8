// The files a job keeps what it made once in: unlinked files of the job's
// temporary folder, readable by their owner alone, gone with their last
// descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// An unlinked file of the folder; -1 when none can be made. `name` begins
// the file's name where the file system has no nameless files and it is
// named for a moment.
int unlinkedFile(const std::string& folder, const char* name);

// The bytes written at the offset, all of them; false when they cannot be.
bool writeAll(int fd, const uint8_t* bytes, size_t n, uint64_t offset);

// At most `most` bytes, and at most half the free room of the folder's file
// system, which the job's other files need too.
uint64_t keptRoom(const std::string& folder, uint64_t most);
