#include "tesnav/FileVersion.h"

#include <sys/stat.h>
#include <sys/statfs.h>

#include <ctime>

namespace tesnav {
namespace {

// Well beyond the clock tick that stamps file times on local file systems,
// and the two seconds of the coarsest ones.
constexpr int64_t kSettleNanoseconds = 2'000'000'000;
// A local file system's clock step where it stamps times finer than a
// second: one tick of the kernel's coarse clock (a few milliseconds at most),
// and room.
constexpr int64_t kFineSettleNanoseconds = 50'000'000;

// The file systems (statfs's f_type) that stamp file times with this
// machine's own clock. A network or user-space file system stamps them with
// its server's, which may run behind.
constexpr int64_t kLocalFileSystems[] = {
    0xEF53,      // ext2, ext3, ext4
    0x58465342,  // xfs
    0x9123683E,  // btrfs
    0x01021994,  // tmpfs
    0x858458F6,  // ramfs
    0xF2F52010,  // f2fs
    0x794C7630,  // overlayfs (its upper layer is local)
    0x2FC12FC1,  // zfs
    0xCA451A4E,  // bcachefs
    0x3153464A,  // jfs
    0x52654973,  // reiserfs
};

int64_t nanoseconds(const timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

}  // namespace

FileVersion fileVersion(const struct stat& st) {
  FileVersion v;
  v.device = st.st_dev;
  v.inode = st.st_ino;
  v.size = st.st_size;
  v.modified = nanoseconds(st.st_mtim);
  v.changed = nanoseconds(st.st_ctim);
  return v;
}

bool fileVersion(const std::string& path, FileVersion& out) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  out = fileVersion(st);
  return true;
}

bool fileVersion(int fd, FileVersion& out) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  out = fileVersion(st);
  return true;
}

bool settledVersion(const FileVersion& version) {
  timespec now;
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  return nanoseconds(now) - version.modified > kSettleNanoseconds;
}

int64_t fileClockNow() {
  timespec now;
  return ::clock_gettime(CLOCK_REALTIME, &now) == 0 ? nanoseconds(now) : 0;
}

int64_t fileSystemClockStep(int64_t type) {
  for (int64_t local : kLocalFileSystems)
    if (type == local) return kFineSettleNanoseconds;
  return kSettleNanoseconds;
}

int64_t clockStepOf(const std::string& path, const FileVersion& version) {
  constexpr int64_t kSecond = 1'000'000'000;
  if (version.modified % kSecond == 0 && version.changed % kSecond == 0) return kSettleNanoseconds;
  // Asked at every fresh reading: a device number is reused by the next
  // mount, of whatever type.
  struct statfs fs;
  if (::statfs(path.c_str(), &fs) != 0) return kSettleNanoseconds;
  return fileSystemClockStep(static_cast<uint32_t>(fs.f_type));  // the magic numbers are 32 bits
}

bool settledBefore(const FileVersion& version, int64_t readingStart, int64_t step) {
  return readingStart - version.modified > step && readingStart - version.changed > step;
}

}  // namespace tesnav
