#include "FileSnapshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace tesnav::store {
namespace {

// Well beyond the clock tick that stamps file times on local file systems,
// and the two seconds of the coarsest ones.
constexpr int64_t kSettleNanoseconds = 2'000'000'000;

int64_t nanoseconds(const timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

FileVersion versionFrom(const struct stat& st) {
  FileVersion v;
  v.device = st.st_dev;
  v.inode = st.st_ino;
  v.size = st.st_size;
  v.modified = nanoseconds(st.st_mtim);
  v.changed = nanoseconds(st.st_ctim);
  return v;
}

}  // namespace

bool FileVersion::operator==(const FileVersion& o) const {
  return device == o.device && inode == o.inode && size == o.size && modified == o.modified && changed == o.changed;
}

bool versionOf(const std::string& path, FileVersion& out) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  out = versionFrom(st);
  return true;
}

bool settled(const FileVersion& version) {
  timespec now;
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  return nanoseconds(now) - version.modified > kSettleNanoseconds;
}

bool readVersionedFile(const std::string& path, std::vector<uint8_t>& out, FileVersion& version) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0;
  if (ok) version = versionFrom(st);
  out.clear();
  uint8_t buf[65536];
  while (ok) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  ::close(fd);
  return ok;
}

}  // namespace tesnav::store
