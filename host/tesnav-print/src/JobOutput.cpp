#include "JobOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// A file descriptor closed on the way out.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes it now; false when the last writes fail.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// The rest of the bytes through a buffer, where the kernel cannot copy
// between the two files.
bool copyThroughBuffer(int from, int to) {
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    for (ssize_t put = 0; put < got;) {
      const ssize_t n = ::write(to, buffer.data() + put, size_t(got - put));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      put += n;
    }
  }
}

bool copyAll(int from, int to) {
  struct stat st {};
  if (::fstat(from, &st) != 0) return false;
  off_t left = st.st_size;
  while (left > 0) {
    const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, size_t(left), 0);
    if (n < 0 && errno == EINTR) continue;
    // Not between these files: the rest the plain way (both offsets are
    // where the copy stopped).
    if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF))
      return copyThroughBuffer(from, to);
    if (n < 0) return false;
    // The file ended sooner than it said: whatever grew is read the plain way.
    if (n == 0) break;
    left -= n;
  }
  return copyThroughBuffer(from, to);
}

}  // namespace

bool copyJobOutput(const std::string& spoolFile, const std::string& output, std::string& reason) {
  reason.clear();
  Fd to(::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (to.get() < 0) {
    reason = std::strerror(errno);
    return false;
  }
  Fd from(::open(spoolFile.c_str(), O_RDONLY | O_CLOEXEC));
  const bool copied = from.get() >= 0 && copyAll(from.get(), to.get());
  if (!copied) reason = std::strerror(errno);
  return to.close() && copied;
}
