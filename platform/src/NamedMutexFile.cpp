#include "NamedMutexFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "Internal.h"
#include "tesnav/Root.h"

namespace tesnav::detail {

namespace {

// Lock bytes; locks do not touch the content, so they may overlap the mark.
constexpr off_t kGuardByte = 0;
constexpr off_t kOpenByte = 1;
constexpr off_t kOwnerByte = 2;

// The first byte of a free mutex's file.
constexpr char kFreeMark = '-';

// "pid tid", padded to one width so that it covers any earlier mark.
std::string ownerMark(DWORD thread) {
  std::string mark = std::to_string(getpid()) + " " + std::to_string(thread);
  mark.resize(23, ' ');
  return mark + "\n";
}

// Sets (F_RDLCK, F_WRLCK) or clears (F_UNLCK) the lock of one byte; a lock
// of another type this description holds there is converted in one step.
bool lockByte(int fd, off_t byte, short type, bool wait) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  for (;;) {
    if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) return true;
    if (errno != EINTR || !wait) return false;
  }
}

// Opens a name's file. Reading the mark at every wait leaves the file's
// access time alone: that would make every wait write the file's inode
// after each mark written. Only the file's owner may ask for that, so the
// file of another user's process is opened without.
int openMarked(const std::string& path, int flags) {
  int fd = tesnav::openStoreFile(path, flags | O_NOATIME);
  if (fd < 0 && errno == EPERM) fd = tesnav::openStoreFile(path, flags);
  return fd;
}

// Opens the file of a name, made when `create`; the folder is made with the
// first file.
int openFile(const std::string& path, bool create) {
  const int flags = O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0);
  int fd = openMarked(path, flags);
  if (fd >= 0 || !create || errno != ENOENT) return fd;
  tesnav::rootSubfolder("mutex");
  return openMarked(path, flags);
}

// A file made here is its owner's alone, whatever the umask, so that no other
// user can hold or change the lock.
void keepPrivate(int fd, const struct stat& info) {
  if ((info.st_mode & 07777) != 0600 && info.st_uid == geteuid()) fchmod(fd, 0600);
}

// True for the file of a named mutex (not a settings file's lock, which is
// locked as a whole file and kept).
bool isMutexFile(const std::string& name) {
  const std::string suffix = ".lock";
  return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
         name.rfind("profile-", 0) != 0;
}

// Removes the file of a name nobody has open any more, left by a process
// that ended without closing it (killed). A file a process has open, or is
// deciding about, stays; an opener that took it in the meantime finds it
// removed and makes the name's file again.
void removeIfLeftOver(const std::string& path) {
  const int fd = tesnav::openStoreFile(path, O_RDWR);
  if (fd < 0) return;
  if (lockByte(fd, kGuardByte, F_WRLCK, false)) {
    if (lockByte(fd, kOpenByte, F_WRLCK, false)) unlink(path.c_str());
  }
  close(fd);
}

// The first name a process opens under a root clears what ended processes
// left in the root's mutex folder.
void removeLeftoversOnce(const std::string& folder) {
  static std::mutex lock;
  static std::set<std::pair<pid_t, std::string>> cleared;  // a forked child is a process of its own
  {
    std::lock_guard<std::mutex> guard(lock);
    if (!cleared.insert({getpid(), folder}).second) return;
  }
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir))
    if (isMutexFile(entry->d_name)) names.push_back(entry->d_name);
  closedir(dir);
  for (const std::string& name : names) removeIfLeftOver(folder + "/" + name);
}

}  // namespace

NamedMutexFile::~NamedMutexFile() {
  if (fd_ < 0) return;
  // Only when no other process has the name open: its read lock on the open
  // byte keeps this description from taking the write lock. An owner lock
  // still held goes with the descriptor and leaves the mark (abandoned).
  if (lockByte(fd_, kGuardByte, F_WRLCK, true) && lockByte(fd_, kOpenByte, F_WRLCK, false)) unlink(path_.c_str());
  close(fd_);
}

bool NamedMutexFile::attach(const std::string& stem, bool create, bool& existed) {
  removeLeftoversOnce(tesnav::rootFolder() + "/mutex");
  path_ = tesnav::rootFolder() + "/mutex/" + stem + ".lock";
  for (;;) {
    fd_ = openFile(path_, create);
    if (fd_ < 0) {
      SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : win32FromErrno(errno));
      return false;
    }
    if (!lockByte(fd_, kGuardByte, F_WRLCK, true)) {
      SetLastError(win32FromErrno(errno));
      close(fd_);
      fd_ = -1;
      return false;
    }
    // A file removed by the process that held the guard before this one is
    // no longer the name's: the next round opens (or makes) the name's file.
    struct stat info {};
    if (fstat(fd_, &info) == 0 && info.st_nlink > 0) {
      keepPrivate(fd_, info);
      break;
    }
    close(fd_);
  }
  existed = !lockByte(fd_, kOpenByte, F_WRLCK, false);
  if (!existed && !create) {
    close(fd_);
    fd_ = -1;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  lockByte(fd_, kOpenByte, F_RDLCK, false);
  if (!existed) {
    // Nobody has the name open: a new mutex, whatever an ended owner left.
    if (pwrite(fd_, &kFreeMark, 1, 0) != 1) {
      // An unreadable mark only makes the first wait report abandonment.
    }
  }
  lockByte(fd_, kGuardByte, F_UNLCK, false);
  return true;
}

bool NamedMutexFile::tryOwn(DWORD thread, bool& abandoned) {
  if (!lockByte(fd_, kOwnerByte, F_WRLCK, false)) return false;
  char c;
  abandoned = pread(fd_, &c, 1, 0) == 1 && c != kFreeMark;
  const std::string mark = ownerMark(thread);
  if (pwrite(fd_, mark.data(), mark.size(), 0) < 0) {
    // The mark only serves abandonment detection; ownership stands.
  }
  return true;
}

void NamedMutexFile::release() {
  if (pwrite(fd_, &kFreeMark, 1, 0) != 1) {
    // Keep going: unlocking matters more than the mark.
  }
  lockByte(fd_, kOwnerByte, F_UNLCK, false);
}

void NamedMutexFile::abandon() { lockByte(fd_, kOwnerByte, F_UNLCK, false); }

void NamedMutexFile::reopenInChild() {
  close(fd_);  // the parent's description, and its locks, stay the parent's
  fd_ = openFile(path_, true);
  if (fd_ >= 0) lockByte(fd_, kOpenByte, F_RDLCK, false);
}

}  // namespace tesnav::detail
