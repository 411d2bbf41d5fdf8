/*
 * Wraps the system calls for scratch files: making them without a lasting name, writing at
 * explicit offsets, sizing by free space.
 */
#include "KeptFile.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

int unlinkedFile(const std::string& folder, const char* name) {
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  // A file system without nameless files: a named one, unlinked at once.
  std::string path = folder + "/" + name + "-XXXXXX";
  // mkostemp fills in the X's within `path`, so the unlink removes the name really made.
  fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(path.c_str());
  return fd;
}

bool writeAll(int fd, const uint8_t* bytes, size_t n, uint64_t offset) {
  while (n > 0) {
    const ssize_t done = ::pwrite(fd, bytes, n, off_t(offset));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    // After 10 of 30 bytes at offset 100, 20 remain for 110.
    bytes += done, n -= size_t(done), offset += uint64_t(done);
  }
  return true;
}

uint64_t keptRoom(const std::string& folder, uint64_t most) {
  struct statvfs fs;
  if (::statvfs(folder.c_str(), &fs) != 0) return most;
  // 1000 available blocks of 4096 bytes allow 2048000.
  return std::min<uint64_t>(most, uint64_t(fs.f_bavail) * fs.f_frsize / 2);
}
