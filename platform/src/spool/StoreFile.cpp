/*
 * Reads, replaces and locks the files that hold the spooler's records. A write goes to a temporary
 * beside the record, which is then renamed over it, so a reader finds the old content or the new.
 * The writer's flock on that temporary is what clean-up tests to tell a write in progress from a
 * leftover. FileLock gives separate processes exclusion through a lock file, and the last
 * functions turn names into file names and list a folder's files.
 */
#include "StoreFile.h"

#include "FileSnapshot.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "tesnav/Paths.h"
#include "tesnav/Root.h"

namespace tesnav::store {

bool readWholeFile(const std::string& path, std::vector<uint8_t>& out) {
  FileVersion version;
  return readVersionedFile(path, out, version);
}

namespace {

constexpr char kTemporaryMark[] = ".tmp-";

bool writeOnce(const std::string& path, const std::vector<uint8_t>& data, Keep keep, unsigned mode, bool& vanished) {
  // Neither the temporary nor the rename go through a link planted at the
  // record or one of its folders.
  if (!tesnav::ownStorePath(path)) return false;
  std::string pattern = path + kTemporaryMark + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  // mkstemp fills in the X characters in place, so it needs a writable, terminated buffer;
  // afterwards this holds the real name.
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  // Locked while written: a file without its lock is left over (see
  // removeLeftoverTemporaries).
  ::flock(fd, LOCK_EX | LOCK_NB);
  size_t done = 0;
  // Mode 0 keeps the owner-only permissions mkstemp gives.
  bool ok = mode == 0 || ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
  while (ok && done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // Flushed before the rename, so that after a crash the record's name does not lead to content
  // that never reached the disk.
  if (ok && keep == Keep::Flushed && ::fsync(fd) != 0) ok = false;
  if (ok && ::rename(name.data(), path.c_str()) != 0) {
    // Another process's clean-up took the file in the moment before it was
    // locked: the write is made again.
    vanished = errno == ENOENT;
    ok = false;
  }
  if (::close(fd) != 0) ok = false;
  if (!ok) ::unlink(name.data());
  return ok;
}

}  // namespace

// Only a vanished temporary is worth another attempt, three in all; any other failure is returned
// at once.
bool writeAtomically(const std::string& path, const std::vector<uint8_t>& data, Keep keep, unsigned mode) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    bool vanished = false;
    if (writeOnce(path, data, keep, mode, vanished)) return true;
    if (!vanished) return false;
  }
  return false;
}

// Tests by taking the lock itself without waiting; closing the descriptor gives it back. A file
// that can't be opened counts as locked, so clean-up leaves it alone.
bool unlockedFile(const std::string& path) {
  int fd = tesnav::openStoreFile(path, O_RDONLY);
  if (fd < 0) return false;
  const bool unlocked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return unlocked;
}

void removeLeftoverTemporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> leftovers;
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    const size_t mark = name.rfind(kTemporaryMark);
    // The mark must be followed by exactly mkstemp's six characters and preceded by a record name:
    // in "a.rec.tmp-Ab12Cd" the mark is at 5 and 16 - 5 = 11 = 5 + 6.
    if (mark == std::string::npos || mark == 0 || name.size() - mark != sizeof kTemporaryMark - 1 + 6) continue;
    if (unlockedFile(folder + "/" + name)) leftovers.push_back(folder + "/" + name);
  }
  ::closedir(dir);
  for (const auto& path : leftovers) ::unlink(path.c_str());
}

namespace {

// True when fd is still the file the path names: a holder that removed the
// lock file leaves waiters a lock on a file nobody else can find.
bool stillNamed(int fd, const std::string& path) {
  struct stat held {}, named {};
  return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
         held.st_dev == named.st_dev;
}

}  // namespace

FileLock::FileLock(const std::string& lockPath) : path_(lockPath) {
  // One deadline covers all rounds, including those that reopen the file.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    int fd = tesnav::openStoreFile(lockPath, O_RDWR | O_CREAT);
    if (fd < 0) return;
    bool timedOut = false;
    for (;;) {
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
      if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > deadline) {
        timedOut = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // A lock on a file since removed excludes nobody who opens the path now, so the path is opened
    // again.
    if (!timedOut && stillNamed(fd, lockPath)) {
      fd_ = fd;
      return;
    }
    ::close(fd);
    if (timedOut) return;
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }
}

// Must be called while the lock is held; without it nothing is removed.
void FileLock::removeFile() {
  if (fd_ >= 0) ::unlink(path_.c_str());
}

// ASCII letters are lowered, so names differing only in their case share a file; other bytes are
// escaped: "Ab 1" becomes "ab%201".
std::string fileNameFor(const std::u16string& name) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : utf8FromUtf16(name)) {
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  if (out.size() > 160) {  // keep within a file name's limit: a prefix and a hash of the rest
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : out.substr(120)) hash = (hash ^ c) * 1099511628211ull;
    char tail[20];
    // The result has 120 + 1 + 16 = 137 characters. An unshortened name holds no '~', which is
    // escaped above, so the two kinds can't coincide.
    std::snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(hash));
    out = out.substr(0, 120) + tail;
  }
  return out;
}

std::vector<std::string> filesWithSuffix(const std::string& folder, const std::string& suffix) {
  std::vector<std::string> out;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return out;
  while (dirent* e = ::readdir(dir)) {
    std::string n = e->d_name;
    if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
      out.push_back(folder + "/" + n);
  }
  ::closedir(dir);
  // readdir gives no particular order; sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace tesnav::store
