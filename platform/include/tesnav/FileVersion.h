// What tells one version of a file from another, for code that keeps what it
// read from a file while the file is unchanged. A file counts as unchanged
// while its device, inode, size and times stay the same: a rewrite through a
// temporary renamed over the file gives a new inode, a rewrite in place a new
// change time. Only a version written longer ago than its file system's
// timestamps can blur is safe to keep, so that a later write always shows a
// later modification time.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace tesnav {

struct FileVersion {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modified = 0;  // nanoseconds
  int64_t changed = 0;   // nanoseconds
  bool operator==(const FileVersion& other) const {
    return device == other.device && inode == other.inode && size == other.size && modified == other.modified &&
           changed == other.changed;
  }
};

// The version of the regular file at a native path now; false when there is none.
__attribute__((visibility("default"))) bool fileVersion(const std::string& path, FileVersion& out);
// The version a file's status gives.
__attribute__((visibility("default"))) FileVersion fileVersion(const struct stat& status);
// The version of an open file (of any kind).
__attribute__((visibility("default"))) bool fileVersion(int fd, FileVersion& out);

// True when the version was written far enough in the past that any later
// write shows a later modification time.
__attribute__((visibility("default"))) bool settledVersion(const FileVersion& version);

// The real-time clock now (nanoseconds), the clock file times come from.
__attribute__((visibility("default"))) int64_t fileClockNow();
// The clock step (nanoseconds) of a file system of the given type (statfs's
// f_type) that stamps times finer than a second: 50 ms on a local one, whose
// times come from this machine's clock; two seconds on any other (a network
// or user-space file system stamps them with its server's clock).
__attribute__((visibility("default"))) int64_t fileSystemClockStep(int64_t type);
// The clock step of the version of the file at path: two seconds where its
// times are whole seconds, else its file system's (asked at each call).
__attribute__((visibility("default"))) int64_t clockStepOf(const std::string& path, const FileVersion& version);
// True when both times of the version are older than `readingStart` (the
// clock taken just before the status) by more than `step` (clockStepOf), so
// that any write after the reading shows later times.
__attribute__((visibility("default"))) bool settledBefore(const FileVersion& version, int64_t readingStart,
                                                          int64_t step);

}  // namespace tesnav
