#include "tesnav/FileVersion.h"

#include <sys/stat.h>

#include <ctime>

namespace tesnav {
namespace {

// Well beyond the clock tick that stamps file times on local file systems,
// and the two seconds of the coarsest ones.
constexpr int64_t kSettleNanoseconds = 2'000'000'000;
// A file system's clock step where it stamps times finer than a second: one
// tick of the kernel's coarse clock (a few milliseconds at most), and room.
constexpr int64_t kFineSettleNanoseconds = 50'000'000;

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

bool settledBefore(const FileVersion& version, int64_t readingStart) {
  constexpr int64_t kSecond = 1'000'000'000;
  const bool wholeSeconds = version.modified % kSecond == 0 && version.changed % kSecond == 0;
  const int64_t step = wholeSeconds ? kSettleNanoseconds : kFineSettleNanoseconds;
  return readingStart - version.modified > step && readingStart - version.changed > step;
}

}  // namespace tesnav
