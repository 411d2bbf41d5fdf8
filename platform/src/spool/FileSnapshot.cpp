/*
 * Reads a file whole through one descriptor, together with the version of that same open file.
 */
#include "FileSnapshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "tesnav/Root.h"

namespace tesnav::store {

bool readVersionedFile(const std::string& path, std::vector<uint8_t>& out, FileVersion& version) {
  int fd = tesnav::openStoreFile(path, O_RDONLY);
  if (fd < 0) return false;
  // Taken before the first byte, so the bytes can be newer than their version but not older.
  bool ok = tesnav::fileVersion(fd, version);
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
