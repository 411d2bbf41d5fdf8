/*
 * Implements the Win32 file, folder, search, path and mapping calls on POSIX ones. A Windows name
 * is first turned into a host path, matched without regard to case when it is not there as
 * written, and then used with the native calls; errno values become Win32 errors. Attributes,
 * creation time and owner, which the native status lacks, live in a record beside the file. Open
 * files are listed by device and inode so that share modes can be checked inside the process.
 * Handles refer to shared objects whose destructors release descriptors and finish
 * delete-on-close.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <vector>

#include "FolderEntries.h"
#include "Internal.h"
#include "tesnav/Paths.h"
#include "tesnav/Root.h"

using namespace tesnav::detail;

namespace {

// The span from 1601, where FILETIME starts, to 1970, where POSIX time starts, in units of 100
// nanoseconds.
constexpr int64_t kEpochDifference = 116444736000000000LL;

// --- Attributes kept beside the file (extended attribute, or in memory
// where the file system has none) ---------------------------------------------

struct StoredAttributes {
  // These fields are written to the extended attribute as raw bytes, and readStored() accepts a
  // value there only at exactly this size. A change to the layout makes records already on disk
  // unreadable or misread.
  DWORD attributes = 0;  // READONLY | HIDDEN | SYSTEM | ARCHIVE | TEMPORARY | NOT_CONTENT_INDEXED
  // While this is 0, infoOf() reports the last write time as the creation time.
  DWORD hasCreation = 0;
  uint64_t creation = 0;
  // A length of 0 means that no owner is recorded.
  DWORD ownerLength = 0;  // the SID of the account that made the file
  BYTE owner[SECURITY_MAX_SID_SIZE] = {};
};

// Applied both when attributes are stored and when they are read. The directory and link bits are
// left out because they come from the file's real status.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
// On Linux the "user." prefix is the namespace that ordinary processes may write.
const char* const kAttributeName = "user.tesnav.attributes";

std::mutex& fallbackLock() {
  static auto* m = new std::mutex;
  return *m;
}
// Keyed by the text of the path, so an entry does not follow a file that is renamed; MoveFileExW
// has to carry it over.
std::map<std::string, StoredAttributes>& fallback() {
  static auto* m = new std::map<std::string, StoredAttributes>;
  return *m;
}

// Tries the extended attribute first, then the entry in memory. False means that neither holds a
// record, and the caller applies its defaults.
bool readStored(const std::string& path, StoredAttributes& out) {
  ssize_t n = getxattr(path.c_str(), kAttributeName, &out, sizeof out);
  if (n == static_cast<ssize_t>(sizeof out)) return true;
  std::lock_guard<std::mutex> lock(fallbackLock());
  auto it = fallback().find(path);
  if (it == fallback().end()) return false;
  out = it->second;
  return true;
}

bool writeStored(const std::string& path, const StoredAttributes& value) {
  if (setxattr(path.c_str(), kAttributeName, &value, sizeof value, 0) == 0) return true;
  // With no file there is nothing to describe. Other failures, such as a file system without
  // extended attributes, fall back to memory, where the record lasts as long as the process.
  if (errno == ENOENT) return false;
  std::lock_guard<std::mutex> lock(fallbackLock());
  fallback()[path] = value;
  return true;
}

// Drops the entry in memory alone, since an extended attribute goes with its file. Without this, a
// later file of the same name would take on the old record.
void forgetStored(const std::string& path) {
  std::lock_guard<std::mutex> lock(fallbackLock());
  fallback().erase(path);
}

uint64_t ticksOf(const struct timespec& ts) {
  // One second and 250 nanoseconds after the start of 1970 gives kEpochDifference + 10000002; what
  // is below 100 nanoseconds is dropped.
  return static_cast<uint64_t>(static_cast<int64_t>(ts.tv_sec) * 10000000LL + ts.tv_nsec / 100 + kEpochDifference);
}

FILETIME fileTime(uint64_t ticks) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(ticks);
  ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return ft;
}

struct timespec timespecOf(const FILETIME* ft) {
  int64_t ticks =
      static_cast<int64_t>((static_cast<uint64_t>(ft->dwHighDateTime) << 32) | ft->dwLowDateTime) - kEpochDifference;
  struct timespec ts;
  // Rounds down for times before 1970, because tv_nsec must not be negative. One tick before 1970
  // gives -1 second and 999999900 nanoseconds.
  ts.tv_sec = ticks >= 0 ? ticks / 10000000LL : -((-ticks + 9999999) / 10000000LL);
  ts.tv_nsec = static_cast<long>((ticks - static_cast<int64_t>(ts.tv_sec) * 10000000LL) * 100);
  return ts;
}

struct Info {
  // Attributes in Win32 form and times in FILETIME ticks, ready for fillRecord().
  DWORD attributes = 0;
  uint64_t creation = 0, access = 0, write = 0;
  uint64_t size = 0;
};

// What a name leads to (st) and whether the name itself is a link: the
// name's own status first, so that a name that is no link costs one call.
// A link that leads nowhere gives its own status.
bool statusOf(const std::string& path, struct stat& st, bool& link) {
  if (lstat(path.c_str(), &st) != 0) return false;
  link = S_ISLNK(st.st_mode);
  struct stat target;
  // When the target cannot be reached, st keeps the status of the link.
  if (link && stat(path.c_str(), &target) == 0) st = target;
  return true;
}

bool isLink(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

Info infoOf(const std::string& path, const struct stat& st, bool link) {
  Info info;
  StoredAttributes stored;
  bool have = readStored(path, stored);
  bool folder = S_ISDIR(st.st_mode);
  // Without a record a file counts as ARCHIVE and a folder as having no attributes of its own.
  // Once a record exists its bits replace these defaults, so code that creates one has to put the
  // defaults in.
  info.attributes = have ? (stored.attributes & kKeptAttributes) : (folder ? 0 : FILE_ATTRIBUTE_ARCHIVE);
  if (folder) info.attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (link) info.attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  // NORMAL is valid just on its own, so it is used when no other bit is set.
  if (info.attributes == 0) info.attributes = FILE_ATTRIBUTE_NORMAL;
  info.write = ticksOf(st.st_mtim);
  info.access = ticksOf(st.st_atim);
  // Without a stored creation time, the last write time takes its place.
  info.creation = have && stored.hasCreation ? stored.creation : info.write;
  info.size = folder ? 0 : static_cast<uint64_t>(st.st_size);
  return info;
}

// Attributes, times and size into any of the find / attribute records.
template <class Record>
void fillRecord(Record& r, const Info& info) {
  r.dwFileAttributes = info.attributes;
  r.ftCreationTime = fileTime(info.creation);
  r.ftLastAccessTime = fileTime(info.access);
  r.ftLastWriteTime = fileTime(info.write);
  r.nFileSizeHigh = static_cast<DWORD>(info.size >> 32);
  r.nFileSizeLow = static_cast<DWORD>(info.size);
}

// "/a/b/" gives "/a", "/a" gives "/", and a bare "a" gives ".", the current folder.
std::string parentOf(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : p.substr(0, slash);
}

bool isFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The error for a path that does not exist: is it the file or its folder?
DWORD missingError(const std::string& path) {
  // Looks one level up: with the parent folder in place the file is what is missing, otherwise the
  // path to it is.
  return isFolder(parentOf(path)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

DWORD errorFor(const std::string& path, int error) {
  if (error == ENOENT) return missingError(path);
  return win32FromErrno(error);
}

// The native path of an existing file or folder, with its status; false
// with ERROR_PATH_NOT_FOUND / ERROR_FILE_NOT_FOUND (as the folder decides) otherwise.
bool existing(LPCWSTR name, std::string& path, struct stat& st, bool followLink = true) {
  if (!name || !*name) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  if (!tesnav::detail::statHostPath(name, path, st, followLink)) {
    // statHostPath() fills path on failure too and leaves the errno of its last look, so no other
    // system call may come between the two.
    SetLastError(errorFor(path, errno));
    return false;
  }
  return true;
}

// existing() that also tells whether the name itself is a link, from the
// name's own status taken first.
bool existingWithLink(LPCWSTR name, std::string& path, struct stat& st, bool& link) {
  if (!existing(name, path, st, false)) return false;
  link = S_ISLNK(st.st_mode);
  // Replaces the link's status with that of its target. A link that leads nowhere is reported as
  // missing here.
  if (link && stat(path.c_str(), &st) != 0) {
    SetLastError(errorFor(path, errno));
    return false;
  }
  return true;
}

// Goes by the stored attribute alone; the file's permission bits play no part.
bool readOnly(const std::string& path) {
  StoredAttributes stored;
  return readStored(path, stored) && (stored.attributes & FILE_ATTRIBUTE_READONLY);
}

// --- Open files and share modes ------------------------------------------------

struct FileObject : Object {
  int fd = -1;
  std::string path;
  bool canRead = false;
  bool canWrite = false;
  bool folder = false;
  // What this open allows others to do; compared in both directions by shareConflict().
  DWORD share = 0;
  bool deleteOnClose = false;
  bool unlinked = false;  // its name is gone already (see CreateFileW)
  // Together with inode this is the key in OpenFiles. The destructor looks itself up by it, so the
  // pair must not change while the object is listed.
  dev_t device = 0;
  ino_t inode = 0;
  Kind kind() const override { return Kind::File; }
  ~FileObject() override;
};

// Keyed by device and inode, so two names of one file meet in the same entries. The pointers do
// not own their objects. One found under the mutex is still usable, because the destructor needs
// the same mutex before it can go on.
struct OpenFiles {
  std::mutex mutex;
  std::multimap<std::pair<dev_t, ino_t>, FileObject*> files;
};
OpenFiles& openFiles() {
  static auto* o = new OpenFiles;
  return *o;
}

FileObject::~FileObject() {
  {
    // The entry goes before the descriptor is closed. While the descriptor is open the inode
    // number cannot be given to a new file, which would otherwise meet a stale entry.
    auto& o = openFiles();
    std::lock_guard<std::mutex> lock(o.mutex);
    auto range = o.files.equal_range({device, inode});
    for (auto it = range.first; it != range.second; ++it) {
      // Several opens of one file share the key, so the entry is picked by its pointer.
      if (it->second == this) {
        o.files.erase(it);
        break;
      }
    }
  }
  if (fd >= 0) close(fd);
  // If the name went at open time, the path may by now belong to another file, which must stay.
  if (deleteOnClose && !unlinked) {
    unlink(path.c_str());
    forgetStored(path);
  }
}

// Both sides have to agree: each must share what the other does. A file open for writing that
// shares reading still refuses a reader who shares reading alone, because that reader does not
// allow the writer.
bool shareConflict(const FileObject& existing, bool read, bool write, DWORD share) {
  if (read && !(existing.share & FILE_SHARE_READ)) return true;
  if (write && !(existing.share & FILE_SHARE_WRITE)) return true;
  if (existing.canRead && !(share & FILE_SHARE_READ)) return true;
  if (existing.canWrite && !(share & FILE_SHARE_WRITE)) return true;
  return false;
}

// One open that withholds FILE_SHARE_DELETE is enough to stop a delete or a move.
bool openWithoutDeleteShare(const struct stat& st) {
  auto& o = openFiles();
  std::lock_guard<std::mutex> lock(o.mutex);
  auto range = o.files.equal_range({st.st_dev, st.st_ino});
  for (auto it = range.first; it != range.second; ++it)
    if (!(it->second->share & FILE_SHARE_DELETE)) return true;
  return false;
}

// The shared pointer keeps the object and its descriptor alive for the whole call, even if another
// thread closes the handle meanwhile.
std::shared_ptr<FileObject> fileOf(HANDLE handle) { return findAs<FileObject>(handle, Kind::File); }

std::shared_ptr<FileObject> checkedFile(HANDLE handle) {
  auto file = fileOf(handle);
  if (!file) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

bool lockRange(int fd, short type, DWORD offsetLow, DWORD offsetHigh, DWORD lengthLow, DWORD lengthHigh) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  // The two halves form one 64-bit offset: high 1 and low 0 is byte 4294967296.
  lock.l_start = static_cast<off_t>((static_cast<uint64_t>(offsetHigh) << 32) | offsetLow);
  lock.l_len = static_cast<off_t>((static_cast<uint64_t>(lengthHigh) << 32) | lengthLow);
  // F_SETLK does not wait: a range held by another process fails at once.
  return fcntl(fd, F_SETLK, &lock) == 0;
}

// --- Wildcards -------------------------------------------------------------------

bool matchFrom(const char16_t* p, const char16_t* n) {
  for (; *p; ++p) {
    if (*p == u'*') {
      while (p[1] == u'*') ++p;
      // A star at the end takes whatever is left of the name.
      if (!p[1]) return true;
      for (const char16_t* k = n;; ++k) {
        // Tries the rest of the pattern at each tail of the name, the empty one included, which is
        // why the end test comes after the match. For "*b" and "ab" the tail "ab" fails and "b"
        // succeeds.
        if (matchFrom(p + 1, k)) return true;
        if (!*k) return false;
      }
    }
    // The name has run out but the pattern still wants a character; '?' needs one as well.
    if (!*n) return false;
    if (*p != u'?' && foldCase(*p) != foldCase(*n)) return false;
    ++n;
  }
  // The pattern is used up, so the name has to be as well.
  return !*n;
}

// Windows name matching: "*.*" and "*" match every name; a pattern ending in
// ".*" also matches the name without an extension; "*." matches names without a dot.
bool matchName(const std::u16string& pattern, const std::u16string& name) {
  if (pattern == u"*" || pattern == u"*.*") return true;
  if (matchFrom(pattern.c_str(), name.c_str())) return true;
  // For "a.*" and the name "a" the match above fails at the dot; without the last two characters
  // the pattern is "a" and fits.
  if (pattern.size() > 2 && pattern.compare(pattern.size() - 2, 2, u".*") == 0 &&
      name.find(u'.') == std::u16string::npos)
    return matchFrom(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
  // "*." is tried as "*" here, against names that have no dot.
  if (pattern.size() > 1 && pattern.back() == u'.' && name.find(u'.') == std::u16string::npos)
    return matchFrom(pattern.substr(0, pattern.size() - 1).c_str(), name.c_str());
  return false;
}

struct FindObject : Object {
  // Holds the whole result, taken when the search starts, so files added or removed later do not
  // disturb a running search.
  std::vector<WIN32_FIND_DATAW> entries;
  size_t next = 0;
  Kind kind() const override { return Kind::Find; }
};

bool fillFind(const std::string& folder, const std::u16string& name, WIN32_FIND_DATAW& data) {
  std::string path = folder + "/" + tesnav::utf8FromUtf16(name);
  struct stat st;
  bool link = false;
  // An entry that vanished between the listing and this look is left out of the result.
  if (!statusOf(path, st, link)) return false;
  // The name and its terminator have to fit into cFileName; longer names are left out.
  if (name.size() >= MAX_PATH) return false;
  Info info = infoOf(path, st, link);
  // Clearing the record also supplies the terminator after the copied name.
  std::memset(&data, 0, sizeof data);
  fillRecord(data, info);
  std::copy(name.begin(), name.end(), data.cFileName);
  return true;
}

// --- Paths -----------------------------------------------------------------------

std::u16string currentFolder() {
  char buffer[4096];
  if (!getcwd(buffer, sizeof buffer)) return u"\\";
  return tesnav::windowsPath(buffer);
}

bool hasDrive(const std::u16string& p) {
  return p.size() >= 2 && p[1] == u':' && ((p[0] >= u'a' && p[0] <= u'z') || (p[0] >= u'A' && p[0] <= u'Z'));
}

// Works on the text and does not ask whether the path exists. "C:a\..\b/" becomes "C:\b\": slashes
// are turned, ".." removes "a", and the closing separator is kept.
std::u16string fullPath(std::u16string p) {
  for (auto& c : p)
    if (c == u'/') c = u'\\';
  std::u16string prefix;
  if (hasDrive(p)) {
    prefix = p.substr(0, 2);
    p = p.substr(2);
    // A name such as "C:x" is taken from the root of its drive.
    if (p.empty() || p[0] != u'\\') p = u"\\" + p;
  } else if (p.compare(0, 2, u"\\\\") == 0) {
    // One of the two leading backslashes is set aside as the prefix. The split would drop it as an
    // empty piece and turn a network path into an ordinary one.
    prefix.assign(1, u'\\');
    p = p.substr(1);
  } else if (p.empty() || p[0] != u'\\') {
    // Relative names start from the current folder, whose drive, if it has one, becomes the
    // prefix.
    std::u16string base = currentFolder();
    if (hasDrive(base)) {
      prefix = base.substr(0, 2);
      base = base.substr(2);
    }
    p = base + u"\\" + p;
  }
  // Noted now, because the split below loses empty pieces and with them the closing separator.
  bool trailing = p.size() > 1 && p.back() == u'\\';
  std::vector<std::u16string> parts;
  std::u16string piece;
  // Runs one step past the end so that the last piece is handled as well.
  for (size_t i = 0; i <= p.size(); ++i) {
    if (i == p.size() || p[i] == u'\\') {
      if (piece == u"..") {
        // A ".." at the root has nothing to remove and is ignored.
        if (!parts.empty()) parts.pop_back();
      } else if (!piece.empty() && piece != u".") {
        parts.push_back(piece);
      }
      piece.clear();
    } else {
      piece += p[i];
    }
  }
  std::u16string out = prefix;
  for (auto& part : parts) out += u"\\" + part;
  // With no pieces left the path is the root itself, which needs its backslash.
  if (parts.empty() || trailing) out += u"\\";
  return out;
}

bool copyContent(const std::string& from, const std::string& to, DWORD& error) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    error = errorFor(from, errno);
    return false;
  }
  // The copy is built beside the target and renamed over it at the end, so a failure halfway
  // leaves an existing target as it was. The process id keeps two processes from using the same
  // temporary name.
  std::string temporary = to + ".copy" + std::to_string(getpid());
  int out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    error = errorFor(to, errno);
    close(in);
    return false;
  }
  char buffer[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = read(in, buffer, sizeof buffer);
    if (n == 0) break;
    // A write that takes less than the whole block counts as a failure.
    if (n < 0 || write(out, buffer, static_cast<size_t>(n)) != n) {
      error = errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
      ok = false;
      break;
    }
  }
  struct stat st;
  if (ok && fstat(in, &st) == 0) {
    // Writing has stamped the copy with the present time; this gives it the times of the source.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(out, times);
  }
  close(in);
  if (close(out) != 0) ok = false;
  // The rename replaces an existing target in one step, and works because both names are in the
  // same folder.
  if (ok && rename(temporary.c_str(), to.c_str()) != 0) {
    error = win32FromErrno(errno);
    ok = false;
  }
  // Leaves no partial file behind, whichever step failed.
  if (!ok) unlink(temporary.c_str());
  return ok;
}

struct Mapping : Object {
  // The mapping's own descriptor, closed with it, so it does not depend on the file handle it was
  // made from.
  int fd = -1;
  uint64_t size = 0;
  bool writable = false;
  Kind kind() const override { return Kind::Mapping; }
  ~Mapping() override {
    if (fd >= 0) close(fd);
  }
};

std::mutex& viewsLock() {
  static auto* m = new std::mutex;
  return *m;
}
// Length of each mapped view by its start address, because munmap() needs a length and
// UnmapViewOfFile is given the address alone.
std::map<uintptr_t, size_t>& views() {
  static auto* m = new std::map<uintptr_t, size_t>;
  return *m;
}

}  // namespace

namespace tesnav::detail {
// An empty result means that no owner is recorded for the file.
std::vector<BYTE> fileOwner(const std::string& hostPath) {
  StoredAttributes stored;
  if (!readStored(hostPath, stored) || stored.ownerLength == 0) return {};
  return std::vector<BYTE>(stored.owner, stored.owner + stored.ownerLength);
}
}  // namespace tesnav::detail

namespace tesnav::detail {

namespace {

std::string inFolder(const std::string& folder, const std::string& name) {
  // An empty folder stands for a relative path and "/" already ends in a separator, so neither
  // gets one added.
  return (folder.empty() || folder == "/" ? folder : folder + "/") + name;
}

// The folder's own status for matching its entries: the status already
// taken when it is that of a folder itself (not of a link to one).
bool folderStatus(const std::string& folder, const struct stat* taken, struct stat& status) {
  if (taken && S_ISDIR(taken->st_mode)) {
    status = *taken;
    return true;
  }
  return stat(folder.empty() ? "." : folder.c_str(), &status) == 0;
}

// The host path of a path whose native form `path` is not there as
// written.
std::string matchedPath(const std::u16string& windowsPath, const std::string& path) {
  struct stat st;
  // A drive's root folder always exists, as on Windows.
  if (hasDrive(windowsPath)) {
    // The drive's folder is made on demand, in lower case. The result of mkdir() is ignored, as
    // the folder normally exists already.
    std::string drives = tesnav::rootSubfolder("drives");
    char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(windowsPath[0])));
    mkdir((drives + "/" + letter).c_str(), 0777);
  }
  // Walk the components; keep each that exists, else look for it ignoring case.
  // Those up to the deepest folder that exists as written are kept at once;
  // the component below it is then known to be missing as written.
  std::string out;
  size_t i = 0;
  if (path[0] == '/') {
    out = "/";
    i = 1;
  }
  struct stat outStatus;
  bool outKnown = false;  // outStatus holds the lstat of out
  // Goes from the longest prefix down. For "/data/Docs/a.txt" with just "/data/docs" on disk,
  // "/data/Docs" fails and "/data" is found. The walk then starts at "Docs", finds "docs" ignoring
  // case, and goes on with "a.txt" below it.
  for (size_t cut = path.rfind('/'); cut != std::string::npos && cut > 0; cut = path.rfind('/', cut - 1)) {
    const std::string folder = path.substr(0, cut);
    if (lstat(folder.c_str(), &outStatus) == 0) {
      out = folder;
      i = cut + 1;
      outKnown = true;
      break;
    }
  }
  // Turns false at the first component with no match in any case. What follows is then appended as
  // written, so the result can still serve as the name of something to be created.
  bool matching = true;
  // Holds because the caller has just failed to find the whole path, and the loop above failed on
  // the prefix one component longer than out. This saves one lstat(). It relies on path not being
  // there as written.
  bool knownMissing = true;
  while (i <= path.size()) {
    size_t next = path.find('/', i);
    if (next == std::string::npos) next = path.size();
    std::string part = path.substr(i, next - i);
    i = next + 1;
    // Doubled and closing separators give empty components, which are skipped.
    if (part.empty()) continue;
    std::string candidate = inFolder(out, part);
    if (matching) {
      const bool missing = knownMissing || lstat(candidate.c_str(), &st) != 0;
      knownMissing = false;
      struct stat status;
      if (!missing) {
        // Kept so that a search for the next component need not ask for this folder's status
        // again.
        outStatus = st;
        outKnown = true;
      } else if (folderStatus(out, outKnown ? &outStatus : nullptr, status)) {
        std::string found = entryNoCase(out, status, tesnav::utf16FromUtf8(part));
        matching = !found.empty();
        if (matching) candidate = inFolder(out, found);
        // The folder was found under another spelling, and its status has not been taken yet.
        outKnown = false;
      } else {
        matching = false;
      }
    }
    out = candidate;
  }
  return out;
}

}  // namespace

// Looks for the path as written first and walks it ignoring case when that fails, so the usual
// case costs one call. On failure path still holds the best host path and errno tells why; callers
// use both.
bool statHostPath(const std::u16string& windowsPath, std::string& path, struct stat& st, bool followLink) {
  auto look = [&] { return (followLink ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) == 0; };
  path = tesnav::nativePath(windowsPath);
  if (path.empty()) return look();
  if (look()) return true;
  // A link whose target is missing is there as written all the same.
  struct stat link;
  const int missing = errno;
  if (followLink && lstat(path.c_str(), &link) == 0) {
    // The lstat() in between may have changed errno, and callers need the reason for the failed
    // look.
    errno = missing;
    return false;
  }
  path = matchedPath(windowsPath, path);
  return look();
}

// Also serves names that do not exist yet, such as the target of a copy. A link counts as found
// even when its target is missing.
std::string hostPath(const std::u16string& windowsPath) {
  std::string path = tesnav::nativePath(windowsPath);
  struct stat st;
  if (path.empty() || lstat(path.c_str(), &st) == 0) return path;
  return matchedPath(windowsPath, path);
}

}  // namespace tesnav::detail

extern "C" {

// Checks arguments, folders, existence, the READONLY attribute and share modes in that order, and
// touches the file after they have passed. A failure returns INVALID_HANDLE_VALUE. On success the
// last error tells whether CREATE_ALWAYS or OPEN_ALWAYS met an existing file.
HANDLE CreateFileW(LPCWSTR fileName, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD flags,
                   HANDLE) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  bool wantRead = (access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA | MAXIMUM_ALLOWED)) != 0;
  bool wantWrite = (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) != 0;
  // With the append right as the sole write right, O_APPEND puts each write at the end of the
  // file, wherever the file pointer stands.
  bool appendOnly = (access & FILE_APPEND_DATA) && !(access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA));
  std::string path;
  struct stat st;
  bool exists = statHostPath(fileName, path, st);
  if (exists && S_ISDIR(st.st_mode)) {
    // A folder can be opened just with FILE_FLAG_BACKUP_SEMANTICS, and with a disposition that
    // neither creates nor truncates.
    if (!(flags & FILE_FLAG_BACKUP_SEMANTICS) || disposition == CREATE_NEW || disposition == CREATE_ALWAYS ||
        disposition == TRUNCATE_EXISTING) {
      SetLastError(disposition == CREATE_NEW ? ERROR_FILE_EXISTS : ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      SetLastError(errorFor(path, errno));
      return INVALID_HANDLE_VALUE;
    }
    auto file = std::make_shared<FileObject>();
    file->fd = fd;
    file->path = path;
    file->folder = true;
    // Folders are not listed in openFiles(), so their handles do not block other opens, deletes or
    // moves.
    file->share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    file->device = st.st_dev;
    file->inode = st.st_ino;
    SetLastError(disposition == OPEN_ALWAYS ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return insertHandle(file);
  }
  if (!exists && (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING)) {
    SetLastError(missingError(path));
    return INVALID_HANDLE_VALUE;
  }
  if (exists && disposition == CREATE_NEW) {
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
  }
  if (disposition == TRUNCATE_EXISTING && !wantWrite) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // Emptying a file changes its content, so below it is treated as writing even if the caller
  // asked for read access alone.
  bool truncate = exists && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING);
  if (exists && (wantWrite || truncate) && readOnly(path)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  auto& o = openFiles();
  // Held from the share check until the new open is listed. Otherwise two threads could both pass
  // the check and then open the file in conflicting ways. The early returns release it through the
  // destructor.
  std::unique_lock<std::mutex> lock(o.mutex);
  if (exists) {
    auto range = o.files.equal_range({st.st_dev, st.st_ino});
    for (auto it = range.first; it != range.second; ++it) {
      if (shareConflict(*it->second, wantRead, wantWrite || truncate, share)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
      }
    }
  }
  int mode = wantRead && wantWrite ? O_RDWR : wantWrite ? O_WRONLY : O_RDONLY;
  if (appendOnly) mode |= O_APPEND;
  // With O_EXCL the open fails if someone else made the file after the look above, so CREATE_NEW
  // does not open a file it did not create.
  if (!exists) mode |= disposition == CREATE_NEW ? (O_CREAT | O_EXCL) : O_CREAT;
  if (truncate) {
    mode |= O_TRUNC;
    // POSIX leaves O_TRUNC with a read-only open undefined, so the descriptor is opened for both.
    // canWrite still follows the request, and WriteFile goes on refusing.
    if ((mode & O_ACCMODE) == O_RDONLY) mode = (mode & ~O_ACCMODE) | O_RDWR;
  }
  int fd = open(path.c_str(), mode | O_CLOEXEC, 0666);
  if (fd < 0) {
    SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : errorFor(path, errno));
    return INVALID_HANDLE_VALUE;
  }
  // A new file has its device and inode from here on; both are needed as the key below.
  fstat(fd, &st);
  if (!exists || disposition == CREATE_ALWAYS) {
    StoredAttributes stored;
    // Read before it is changed, so that overwriting a file keeps its creation time and owner.
    readStored(path, stored);
    DWORD requested = flags & kKeptAttributes;
    stored.attributes = requested | FILE_ATTRIBUTE_ARCHIVE;
    if (!exists) {
      // A record left in memory under this path may carry the creation time of an earlier file.
      stored.hasCreation = 0;
      // A new file belongs to the account the thread acts for.
      const std::vector<BYTE> sid = userSid(threadUserName());
      stored.ownerLength = static_cast<DWORD>(std::min(sid.size(), sizeof stored.owner));
      std::copy(sid.begin(), sid.begin() + stored.ownerLength, stored.owner);
    }
    writeStored(path, stored);
  }
  auto file = std::make_shared<FileObject>();
  file->fd = fd;
  file->path = path;
  file->canRead = wantRead;
  file->canWrite = wantWrite;
  file->share = share;
  file->deleteOnClose = (flags & FILE_FLAG_DELETE_ON_CLOSE) != 0;
  file->device = st.st_dev;
  file->inode = st.st_ino;
  // Stores a plain pointer; the destructor takes it out again.
  o.files.emplace(std::make_pair(st.st_dev, st.st_ino), file.get());
  lock.unlock();
  // A file to be deleted at close that no other open may share is never
  // opened by its name again: its name goes at once, so that its bytes go
  // with the handle even when the process is killed.
  if (file->deleteOnClose && (share & (FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)) == 0 &&
      unlink(path.c_str()) == 0) {
    forgetStored(path);
    file->unlinked = true;
  }
  SetLastError(exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                      : ERROR_SUCCESS);
  return insertHandle(file);
}

HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES attributes, DWORD disposition,
                   DWORD flags, HANDLE templateFile) {
  std::u16string wide = fromAnsi(fileName);
  // The test is on the caller's pointer, because c_str() does not return null. A null name thus
  // reaches the wide function as null. The other ANSI calls here do the same.
  return CreateFileW(fileName ? wide.c_str() : nullptr, access, share, attributes, disposition, flags, templateFile);
}

// Works synchronously in both forms. With an OVERLAPPED the offset comes from there and the file
// pointer stays put; without one, reading starts at the file pointer and moves it.
BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped) {
  if (bytesRead) *bytesRead = 0;
  auto file = checkedFile(handle);
  if (!file) return FALSE;
  if (file->folder) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  if (!file->canRead) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  off_t offset =
      overlapped
          ? static_cast<off_t>((static_cast<uint64_t>(overlapped->u.s.OffsetHigh) << 32) | overlapped->u.s.Offset)
          : -1;
  size_t done = 0;
  auto* out = static_cast<char*>(buffer);
  // One read may return less than was asked for, so the loop goes on until the buffer is full or
  // the file ends.
  while (done < bytesToRead) {
    ssize_t n = offset >= 0 ? pread(file->fd, out + done, bytesToRead - done, offset + static_cast<off_t>(done))
                            : read(file->fd, out + done, bytesToRead - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetLastError(ERROR_READ_FAULT);
      return FALSE;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  if (bytesRead) *bytesRead = static_cast<DWORD>(done);
  if (overlapped) overlapped->InternalHigh = done;
  // The end of the file shows in two ways: with an OVERLAPPED the call fails with
  // ERROR_HANDLE_EOF, without one it succeeds with a count of 0.
  if (overlapped && done == 0 && bytesToRead > 0) {
    SetLastError(ERROR_HANDLE_EOF);
    return FALSE;
  }
  return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped) {
  if (bytesWritten) *bytesWritten = 0;
  auto file = checkedFile(handle);
  if (!file) return FALSE;
  // Folder handles stop here too, since their canWrite stays false.
  if (!file->canWrite) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  off_t offset =
      overlapped
          ? static_cast<off_t>((static_cast<uint64_t>(overlapped->u.s.OffsetHigh) << 32) | overlapped->u.s.Offset)
          : -1;
  size_t done = 0;
  auto* in = static_cast<const char*>(buffer);
  while (done < bytesToWrite) {
    ssize_t n = offset >= 0 ? pwrite(file->fd, in + done, bytesToWrite - done, offset + static_cast<off_t>(done))
                            : write(file->fd, in + done, bytesToWrite - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Reports what was written before the error, so a caller can tell how much of its data
      // arrived.
      if (bytesWritten) *bytesWritten = static_cast<DWORD>(done);
      SetLastError(errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
      return FALSE;
    }
    done += static_cast<size_t>(n);
  }
  if (bytesWritten) *bytesWritten = static_cast<DWORD>(done);
  if (overlapped) overlapped->InternalHigh = done;
  return TRUE;
}

BOOL SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, PLARGE_INTEGER newPointer, DWORD method) {
  auto file = checkedFile(handle);
  if (!file) return FALSE;
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
  if (whence < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The starting point is worked out first so that a target before the start of the file can be
  // told from other failures: at position 10 a move by -11 gives ERROR_NEGATIVE_SEEK.
  off_t base = whence == SEEK_SET   ? 0
               : whence == SEEK_CUR ? lseek(file->fd, 0, SEEK_CUR)
                                    : lseek(file->fd, 0, SEEK_END);
  if (base < 0 || base + distance.QuadPart < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return FALSE;
  }
  off_t position = lseek(file->fd, base + distance.QuadPart, SEEK_SET);
  if (position < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (newPointer) newPointer->QuadPart = position;
  return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, PLONG distanceHigh, DWORD method) {
  LARGE_INTEGER move, position;
  // With a high half the low half is taken as unsigned: high -1 and low -16 make -16 in 64 bits.
  // Without one the 32-bit distance keeps its own sign.
  move.QuadPart = distanceHigh
                      ? static_cast<LONGLONG>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                                              static_cast<uint32_t>(distance))
                      : distance;
  if (!SetFilePointerEx(handle, move, &position, method)) return INVALID_SET_FILE_POINTER;
  if (distanceHigh) *distanceHigh = static_cast<LONG>(position.QuadPart >> 32);
  // The low half of a valid position can equal INVALID_SET_FILE_POINTER. A caller tells the two
  // apart by the last error, so it has to be cleared.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(position.QuadPart);
}

BOOL GetFileSizeEx(HANDLE handle, PLARGE_INTEGER fileSize) {
  auto file = checkedFile(handle);
  if (!file) return FALSE;
  struct stat st;
  if (fstat(file->fd, &st) != 0 || !fileSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A folder has a native size of its own, which is not passed on.
  fileSize->QuadPart = file->folder ? 0 : st.st_size;
  return TRUE;
}

DWORD GetFileSize(HANDLE handle, LPDWORD fileSizeHigh) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle, &size)) return INVALID_FILE_SIZE;
  if (fileSizeHigh) *fileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(size.QuadPart) >> 32);
  // Cleared for the same reason as in SetFilePointer: the low half of a large size may equal
  // INVALID_FILE_SIZE.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size.QuadPart);
}

DWORD GetFileType(HANDLE handle) {
  auto file = fileOf(handle);
  if (!file) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FILE_TYPE_UNKNOWN;
  }
  return FILE_TYPE_DISK;
}

// Cuts or extends the file at the current file pointer, so the pointer has to be set first.
// Extended space reads as zeros.
BOOL SetEndOfFile(HANDLE handle) {
  auto file = checkedFile(handle);
  if (!file) return FALSE;
  if (!file->canWrite) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  off_t position = lseek(file->fd, 0, SEEK_CUR);
  if (position < 0 || ftruncate(file->fd, position) != 0) {
    SetLastError(errno == ENOSPC ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle) {
  auto file = checkedFile(handle);
  if (!file) return FALSE;
  // EINVAL means that the descriptor does not support syncing, which is not treated as a failed
  // write.
  if (fsync(file->fd) != 0 && errno != EINVAL) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}

BOOL GetFileTime(HANDLE handle, LPFILETIME creationTime, LPFILETIME lastAccessTime, LPFILETIME lastWriteTime) {
  auto file = checkedFile(handle);
  if (!file) return FALSE;
  struct stat st;
  if (fstat(file->fd, &st) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Size and times come from the open descriptor, the stored record and the link test from the
  // path used at open.
  Info info = infoOf(file->path, st, isLink(file->path));
  if (creationTime) *creationTime = fileTime(info.creation);
  if (lastAccessTime) *lastAccessTime = fileTime(info.access);
  if (lastWriteTime) *lastWriteTime = fileTime(info.write);
  return TRUE;
}

BOOL SetFileTime(HANDLE handle, const FILETIME* creationTime, const FILETIME* lastAccessTime,
                 const FILETIME* lastWriteTime) {
  auto file = checkedFile(handle);
  if (!file) return FALSE;
  // A null pointer or a time of zero means that this time stays as it is.
  auto unset = [](const FILETIME* ft) { return !ft || (ft->dwLowDateTime == 0 && ft->dwHighDateTime == 0); };
  struct timespec times[2];
  // UTIME_OMIT makes futimens() skip a time unless one of the next lines replaces it.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_nsec = UTIME_OMIT;
  if (!unset(lastAccessTime)) times[0] = timespecOf(lastAccessTime);
  if (!unset(lastWriteTime)) times[1] = timespecOf(lastWriteTime);
  if (futimens(file->fd, times) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!unset(creationTime)) {
    StoredAttributes stored;
    // A new record replaces the defaults of infoOf(), so ARCHIVE has to be filled in for a file,
    // or setting a time would change its attributes.
    if (!readStored(file->path, stored)) stored.attributes = file->folder ? 0 : FILE_ATTRIBUTE_ARCHIVE;
    stored.hasCreation = 1;
    stored.creation = (static_cast<uint64_t>(creationTime->dwHighDateTime) << 32) | creationTime->dwLowDateTime;
    writeStored(file->path, stored);
  }
  return TRUE;
}

BOOL GetFileInformationByHandle(HANDLE handle, LPBY_HANDLE_FILE_INFORMATION information) {
  auto file = checkedFile(handle);
  if (!file) return FALSE;
  struct stat st;
  if (!information || fstat(file->fd, &st) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Info info = infoOf(file->path, st, isLink(file->path));
  std::memset(information, 0, sizeof *information);
  fillRecord(*information, info);
  // Volume number and the two index halves identify a file: handles to the same file give the same
  // values, whichever name was used to open it.
  information->dwVolumeSerialNumber = static_cast<DWORD>(st.st_dev);
  information->nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
  information->nFileIndexHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_ino) >> 32);
  information->nFileIndexLow = static_cast<DWORD>(st.st_ino);
  return TRUE;
}

BOOL LockFile(HANDLE handle, DWORD offsetLow, DWORD offsetHigh, DWORD lengthLow, DWORD lengthHigh) {
  auto file = checkedFile(handle);
  if (!file) return FALSE;
  // fcntl() wants a writable descriptor for an exclusive lock, so a handle without write access
  // takes a shared one.
  if (!lockRange(file->fd, file->canWrite ? F_WRLCK : F_RDLCK, offsetLow, offsetHigh, lengthLow, lengthHigh)) {
    SetLastError(ERROR_LOCK_VIOLATION);
    return FALSE;
  }
  return TRUE;
}

BOOL UnlockFile(HANDLE handle, DWORD offsetLow, DWORD offsetHigh, DWORD lengthLow, DWORD lengthHigh) {
  auto file = checkedFile(handle);
  if (!file) return FALSE;
  lockRange(file->fd, F_UNLCK, offsetLow, offsetHigh, lengthLow, lengthHigh);
  return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR fileName) {
  std::string path;
  struct stat st;
  bool link = false;
  // Type and size come from a link's target, while the reparse bit tells that the name itself is a
  // link.
  if (!existingWithLink(fileName, path, st, link)) return INVALID_FILE_ATTRIBUTES;
  return infoOf(path, st, link).attributes;
}

DWORD GetFileAttributesA(LPCSTR fileName) {
  std::u16string wide = fromAnsi(fileName);
  return GetFileAttributesW(fileName ? wide.c_str() : nullptr);
}

BOOL GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID information) {
  if (level != GetFileExInfoStandard || !information) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string path;
  struct stat st;
  bool link = false;
  if (!existingWithLink(fileName, path, st, link)) return FALSE;
  Info info = infoOf(path, st, link);
  fillRecord(*static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(information), info);
  return TRUE;
}

BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes) {
  std::string path;
  struct stat st;
  if (!existing(fileName, path, st)) return FALSE;
  StoredAttributes stored;
  // The record also holds the creation time and the owner, which have to survive the write below.
  readStored(path, stored);
  // Bits that cannot be kept are dropped without an error. If nothing remains, a file reads back
  // as NORMAL.
  stored.attributes = attributes & kKeptAttributes;
  if (!writeStored(path, stored)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR fileName) {
  std::string path;
  struct stat st;
  // Takes the status of the name itself, so that a link is deleted and not what it leads to.
  if (!existing(fileName, path, st, false)) return FALSE;
  if (S_ISDIR(st.st_mode) || readOnly(path)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Checked before the unlink, which POSIX would allow even while the file is open.
  if (openWithoutDeleteShare(st)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  if (unlink(path.c_str()) != 0) {
    SetLastError(errorFor(path, errno));
    return FALSE;
  }
  forgetStored(path);
  return TRUE;
}

BOOL DeleteFileA(LPCSTR fileName) {
  std::u16string wide = fromAnsi(fileName);
  return DeleteFileW(fileName ? wide.c_str() : nullptr);
}

// Renames where possible and falls back to copy and delete between file systems if the flags allow
// it. The stored record is moved along by hand.
BOOL MoveFileExW(LPCWSTR existingName, LPCWSTR newName, DWORD flags) {
  std::string from;
  struct stat source, target;
  if (!existing(existingName, from, source, false)) return FALSE;
  if (!newName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string to = hostPath(newName);
  bool targetExists = lstat(to.c_str(), &target) == 0;
  // A target that is the same file as the source is no obstacle; another existing target has to
  // pass the checks below.
  if (targetExists && !(source.st_dev == target.st_dev && source.st_ino == target.st_ino)) {
    // A folder does not replace anything, not even with MOVEFILE_REPLACE_EXISTING.
    if (!(flags & MOVEFILE_REPLACE_EXISTING) || S_ISDIR(source.st_mode)) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return FALSE;
    }
    if (S_ISDIR(target.st_mode) || readOnly(to)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
  }
  if (!isFolder(parentOf(to))) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (openWithoutDeleteShare(source)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  StoredAttributes stored;
  // Read before the rename, while the source path still leads to the record.
  bool haveStored = readStored(from, stored);
  if (rename(from.c_str(), to.c_str()) != 0) {
    // rename() cannot cross file systems. The fallback copies a single file, so a folder gets
    // ERROR_NOT_SAME_DEVICE.
    if (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && !S_ISDIR(source.st_mode)) {
      DWORD error = ERROR_SUCCESS;
      if (!copyContent(from, to, error)) {
        SetLastError(error);
        return FALSE;
      }
      unlink(from.c_str());
    } else {
      SetLastError(errno == EXDEV ? ERROR_NOT_SAME_DEVICE : errorFor(to, errno));
      return FALSE;
    }
  }
  // Forgetting comes before writing: if both names lead to the same path, the other order would
  // erase the entry just written to memory.
  forgetStored(from);
  if (haveStored) writeStored(to, stored);
  return TRUE;
}

BOOL MoveFileW(LPCWSTR existingName, LPCWSTR newName) {
  // Without the replace flag, an existing target makes the move fail with ERROR_ALREADY_EXISTS.
  return MoveFileExW(existingName, newName, MOVEFILE_COPY_ALLOWED);
}

BOOL CopyFileW(LPCWSTR existingName, LPCWSTR newName, BOOL failIfExists) {
  std::string from;
  struct stat source, target;
  if (!existing(existingName, from, source)) return FALSE;
  if (!newName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string to = hostPath(newName);
  if (S_ISDIR(source.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Looks through links, so the checks below apply to the file that a link leads to.
  if (stat(to.c_str(), &target) == 0) {
    if (failIfExists) {
      SetLastError(ERROR_FILE_EXISTS);
      return FALSE;
    }
    if (S_ISDIR(target.st_mode) || readOnly(to)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    // Device and inode show that both names are one file, even when the paths differ.
    if (source.st_dev == target.st_dev && source.st_ino == target.st_ino) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return FALSE;
    }
  }
  if (!isFolder(parentOf(to))) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  DWORD error = ERROR_SUCCESS;
  if (!copyContent(from, to, error)) {
    SetLastError(error);
    return FALSE;
  }
  StoredAttributes stored;
  if (readStored(from, stored)) {
    // ARCHIVE marks the copy as changed, whatever the source had.
    stored.attributes |= FILE_ATTRIBUTE_ARCHIVE;
    writeStored(to, stored);
  } else {
    // The target may have replaced a file whose record is still in memory; it must not pass to the
    // copy.
    forgetStored(to);
  }
  return TRUE;
}

BOOL CopyFileA(LPCSTR existingName, LPCSTR newName, BOOL failIfExists) {
  std::u16string a = fromAnsi(existingName), b = fromAnsi(newName);
  return CopyFileW(existingName ? a.c_str() : nullptr, newName ? b.c_str() : nullptr, failIfExists);
}

// Repeats the declaration of the definition in DirectoryAccess.cpp. With C linkage the linker does
// not compare parameter types, so the two have to be changed together.
extern "C" __attribute__((visibility("hidden"))) mode_t directoryModeFromSecurity(const SECURITY_ATTRIBUTES* attributes,
                                                                                  bool& exact);

BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES attributes) {
  if (!pathName || !*pathName) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  std::string path = hostPath(pathName);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  bool exact = false;
  mode_t mode = directoryModeFromSecurity(attributes, exact);
  // mkdir() gets the permission bits alone and the umask cuts them down. For a mode of 01777 it is
  // passed 0777, and the chmod() below adds the sticky bit.
  if (mkdir(path.c_str(), mode & 0777) != 0) {
    int error = errno;
    SetLastError(error == EEXIST   ? ERROR_ALREADY_EXISTS
                 : error == ENOENT ? ERROR_PATH_NOT_FOUND
                                   : win32FromErrno(error));
    return FALSE;
  }
  // An access list sets the folder's access exactly, whatever the umask.
  if (exact) chmod(path.c_str(), mode);
  return TRUE;
}

BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES attributes) {
  std::u16string wide = fromAnsi(pathName);
  return CreateDirectoryW(pathName ? wide.c_str() : nullptr, attributes);
}

BOOL RemoveDirectoryW(LPCWSTR pathName) {
  std::string path;
  struct stat st;
  if (!existing(pathName, path, st, false)) return FALSE;
  if (!S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  // A link to a folder goes as a link, its folder untouched, as a
  // directory's symbolic link does on Windows.
  struct stat link;
  if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (unlink(path.c_str()) != 0) {
      SetLastError(win32FromErrno(errno));
      return FALSE;
    }
    return TRUE;
  }
  if (readOnly(path)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (rmdir(path.c_str()) != 0) {
    // POSIX allows either error for a folder that still has entries.
    SetLastError(errno == ENOTEMPTY || errno == EEXIST ? ERROR_DIR_NOT_EMPTY : win32FromErrno(errno));
    return FALSE;
  }
  forgetStored(path);
  return TRUE;
}

// Splits the name into folder and pattern, gathers all matches at once and returns the first. If
// nothing matches, the call fails and there is no handle to close.
HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData) {
  if (!fileName || !*fileName || !findData) {
    SetLastError(fileName && *fileName ? ERROR_INVALID_PARAMETER : ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::u16string spec = fileName;
  size_t slash = spec.find_last_of(u"\\/");
  // For a separator at position 0 that character is kept, since the folder is then the root and
  // not an empty name.
  std::u16string folderPart = slash == std::u16string::npos ? u"." : spec.substr(0, slash == 0 ? 1 : slash);
  if (slash == std::u16string::npos && hasDrive(spec)) {
    // "C:*.txt" has no separator, so it is split into the folder "C:\" and the pattern "*.txt".
    folderPart = spec.substr(0, 2) + u"\\";
    spec = spec.substr(2);
    slash = std::u16string::npos;
  }
  std::u16string pattern = slash == std::u16string::npos ? spec : spec.substr(slash + 1);
  // From "C:\*" the split leaves "C:", which needs its backslash back to name the root.
  if (folderPart.size() == 2 && hasDrive(folderPart)) folderPart += u"\\";
  std::string folder = hostPath(folderPart);
  if (pattern.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (!isFolder(folder)) {
    struct stat st;
    SetLastError(stat(folder.c_str(), &st) == 0 ? ERROR_DIRECTORY : ERROR_PATH_NOT_FOUND);
    if (stat(folder.c_str(), &st) == 0) SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto find = std::make_shared<FindObject>();
  if (pattern.find_first_of(u"*?") == std::u16string::npos) {
    WIN32_FIND_DATAW data;
    std::string exact = hostPath(folderPart + u"\\" + pattern);
    // Reports the name as it is on disk: a search for "README.TXT" that finds "readme.txt" returns
    // the latter.
    std::u16string real = tesnav::utf16FromUtf8(exact.substr(exact.find_last_of('/') + 1));
    if (pattern != u"." && pattern != u".." && fillFind(folder, real, data)) find->entries.push_back(data);
  } else {
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
      SetLastError(win32FromErrno(errno, true));
      return INVALID_HANDLE_VALUE;
    }
    std::vector<std::u16string> names;
    while (dirent* entry = readdir(dir)) {
      std::u16string name = tesnav::utf16FromUtf8(entry->d_name);
      if (matchName(pattern, name)) names.push_back(name);
    }
    closedir(dir);
    // readdir() gives entries in no fixed order. Sorting makes results repeatable: "." and ".."
    // first, then the rest ignoring case, with a shorter name before a longer one that starts with
    // it.
    std::sort(names.begin(), names.end(), [](const std::u16string& a, const std::u16string& b) {
      bool dotA = a == u"." || a == u"..", dotB = b == u"." || b == u"..";
      if (dotA != dotB) return dotA;
      size_t n = std::min(a.size(), b.size());
      for (size_t i = 0; i < n; ++i) {
        char16_t x = foldCase(a[i]), y = foldCase(b[i]);
        if (x != y) return x < y;
      }
      return a.size() < b.size();
    });
    for (auto& name : names) {
      WIN32_FIND_DATAW data;
      if (fillFind(folder, name, data)) find->entries.push_back(data);
    }
  }
  if (find->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *findData = find->entries[0];
  // Entry 0 has just been handed out, so FindNextFileW goes on with entry 1.
  find->next = 1;
  SetLastError(ERROR_SUCCESS);
  return insertHandle(find);
}

BOOL FindNextFileW(HANDLE handle, LPWIN32_FIND_DATAW findData) {
  auto find = findAs<FindObject>(handle, Kind::Find);
  if (!find || !findData) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (find->next >= find->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *findData = find->entries[find->next++];
  return TRUE;
}

BOOL FindClose(HANDLE handle) {
  // The kind is checked first, so a handle of another kind passed by mistake is not removed.
  if (!findAs<FindObject>(handle, Kind::Find)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  removeHandle(handle);
  return TRUE;
}

DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  std::u16string full = fullPath(fileName);
  // A short buffer returns the size with the terminator, success the length without it: "C:\b"
  // gives 5 or 4.
  if (!buffer || full.size() + 1 > bufferLength) return static_cast<DWORD>(full.size() + 1);
  std::copy(full.begin(), full.end(), buffer);
  buffer[full.size()] = 0;
  if (filePart) {
    size_t slash = full.find_last_of(u'\\');
    *filePart = (slash == std::u16string::npos || slash + 1 == full.size()) ? nullptr : buffer + slash + 1;
  }
  return static_cast<DWORD>(full.size());
}

DWORD GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD bufferLength) {
  if (!shortPath) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string path = hostPath(shortPath);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    SetLastError(errorFor(path, errno));
    return 0;
  }
  // The path has to exist, but the text returned is the one the caller passed, in its own
  // spelling.
  return copyOrNeed(shortPath, longPath, bufferLength);
}

DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer) {
  return copyOrNeed(currentFolder(), buffer, bufferLength);
}

BOOL SetCurrentDirectoryW(LPCWSTR pathName) {
  if (!pathName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string path = hostPath(pathName);
  // The current folder belongs to the whole process, so the change reaches all threads and their
  // relative names.
  if (chdir(path.c_str()) != 0) {
    SetLastError(errno == ENOTDIR ? ERROR_DIRECTORY : win32FromErrno(errno, true));
    return FALSE;
  }
  return TRUE;
}

UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefix, UINT unique, LPWSTR tempFileName) {
  if (!pathName || !tempFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string folder = pathName;
  if (!isFolder(hostPath(folder))) {
    SetLastError(ERROR_DIRECTORY);
    return 0;
  }
  if (!folder.empty() && folder.back() != u'\\' && folder.back() != u'/') folder += u'\\';
  // At most three characters of the prefix are used.
  std::u16string start = text(prefix).substr(0, 3);
  auto nameFor = [&](UINT number) {
    static const char16_t* digits = u"0123456789ABCDEF";
    std::u16string hex;
    // Builds the digits from the lowest up, without leading zeros: 26 gives "A", then "1" in front
    // of it, so "1A".
    do {
      hex.insert(hex.begin(), digits[number & 15]);
      number >>= 4;
    } while (number);
    return folder + start + hex + u".tmp";
  };
  auto emit = [&](const std::u16string& name) -> bool {
    // The name and its terminator have to fit into the MAX_PATH characters that the caller's
    // buffer is taken to have.
    if (name.size() >= MAX_PATH) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return false;
    }
    std::copy(name.begin(), name.end(), tempFileName);
    tempFileName[name.size()] = 0;
    return true;
  };
  if (unique != 0) {
    // A number chosen by the caller is cut to 16 bits, and no file is created or looked for.
    unique &= 0xFFFF;
    return emit(nameFor(unique)) ? unique : 0;
  }
  // Starting from the clock and the process id makes it unlikely that processes running side by
  // side try the same names.
  UINT number = (GetTickCount() ^ static_cast<UINT>(getpid() * 2654435761u)) & 0xFFFF;
  // Goes once round the 16-bit range. 0 is skipped because it is the return value for failure.
  for (UINT tries = 0; tries < 0x10000; ++tries, number = (number + 1) & 0xFFFF) {
    if (number == 0) continue;
    std::u16string name = nameFor(number);
    // O_EXCL tests for the name and takes it in one step, so two callers cannot receive the same
    // one. The empty file stays behind to hold the name.
    int fd = open(hostPath(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      SetLastError(win32FromErrno(errno, true));
      return 0;
    }
    close(fd);
    return emit(name) ? number : 0;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

BOOL GetDiskFreeSpaceExW(LPCWSTR directoryName, PULARGE_INTEGER freeBytesAvailable, PULARGE_INTEGER totalBytes,
                         PULARGE_INTEGER totalFreeBytes) {
  std::string path = directoryName ? hostPath(directoryName) : std::string(".");
  struct statvfs vfs;
  if (statvfs(path.c_str(), &vfs) != 0) {
    SetLastError(win32FromErrno(errno, true));
    return FALSE;
  }
  // f_bavail leaves out blocks reserved for the superuser, while f_bfree below includes them. Both
  // count in units of f_frsize.
  if (freeBytesAvailable) freeBytesAvailable->QuadPart = static_cast<ULONGLONG>(vfs.f_bavail) * vfs.f_frsize;
  if (totalBytes) totalBytes->QuadPart = static_cast<ULONGLONG>(vfs.f_blocks) * vfs.f_frsize;
  if (totalFreeBytes) totalFreeBytes->QuadPart = static_cast<ULONGLONG>(vfs.f_bfree) * vfs.f_frsize;
  return TRUE;
}

HANDLE CreateFileMappingW(HANDLE fileHandle, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCWSTR) {
  uint64_t size = (static_cast<uint64_t>(maximumSizeHigh) << 32) | maximumSizeLow;
  bool writable = (protect & 0xFF) == PAGE_READWRITE || (protect & 0xFF) == PAGE_WRITECOPY ||
                  (protect & 0xFF) == PAGE_EXECUTE_READWRITE;
  auto mapping = std::make_shared<Mapping>();
  mapping->writable = writable;
  // INVALID_HANDLE_VALUE asks for memory that no named file backs, so a size has to be given.
  if (fileHandle == INVALID_HANDLE_VALUE) {
    if (size == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    char name[] = "/tmp/tesnav-mapping-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
      if (fd >= 0) close(fd);
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    // With the name gone, the storage is freed by the system once the last descriptor and view are
    // closed.
    unlink(name);
    mapping->fd = fd;
    mapping->size = size;
  } else {
    auto file = fileOf(fileHandle);
    if (!file) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    if (writable && !file->canWrite) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    struct stat st;
    fstat(file->fd, &st);
    // A size of 0 means the whole file at its present length.
    if (size == 0) size = static_cast<uint64_t>(st.st_size);
    if (size == 0) {
      SetLastError(1006);  // ERROR_FILE_INVALID: an empty file cannot be mapped
      return nullptr;
    }
    if (size > static_cast<uint64_t>(st.st_size)) {
      // Touching mapped pages beyond the end of the file would raise SIGBUS, so the file is grown
      // first, which needs a writable mapping.
      if (!writable || ftruncate(file->fd, static_cast<off_t>(size)) != 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
      }
    }
    // A duplicate lets the caller close the file handle and go on using the mapping.
    mapping->fd = dup(file->fd);
    mapping->size = size;
  }
  SetLastError(ERROR_SUCCESS);
  return insertHandle(mapping);
}

LPVOID MapViewOfFile(HANDLE handle, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes) {
  auto mapping = findAs<Mapping>(handle, Kind::Mapping);
  if (!mapping) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  uint64_t offset = (static_cast<uint64_t>(offsetHigh) << 32) | offsetLow;
  bool write = (desiredAccess & FILE_MAP_WRITE) != 0;
  // Write access takes precedence when both bits are set. A copy view is mapped privately, so
  // changes made in it do not reach the file.
  bool copy = (desiredAccess & FILE_MAP_COPY) != 0 && !write;
  if (write && !mapping->writable) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // mmap() accepts offsets in whole pages alone. The second test also keeps the subtraction below
  // from wrapping around.
  if (offset % static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) != 0 || offset > mapping->size) {
    SetLastError(1132 /* ERROR_MAPPED_ALIGNMENT */);
    return nullptr;
  }
  if (bytes == 0) bytes = mapping->size - offset;
  if (offset + bytes > mapping->size) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // A copy view has to be writable in memory, even though its mapping may be read-only.
  int prot = PROT_READ | (write || copy ? PROT_WRITE : 0);
  void* p = mmap(nullptr, bytes, prot, copy ? MAP_PRIVATE : MAP_SHARED, mapping->fd, static_cast<off_t>(offset));
  if (p == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(viewsLock());
  views()[reinterpret_cast<uintptr_t>(p)] = bytes;
  return p;
}

BOOL UnmapViewOfFile(LPCVOID base) {
  size_t bytes;
  {
    std::lock_guard<std::mutex> lock(viewsLock());
    auto it = views().find(reinterpret_cast<uintptr_t>(base));
    if (it == views().end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    bytes = it->second;
    // Erased before munmap(): once the range is free, another thread may map a view at the same
    // address, and its entry must not be the one removed.
    views().erase(it);
  }
  munmap(const_cast<void*>(base), bytes);
  return TRUE;
}

BOOL FlushViewOfFile(LPCVOID base, SIZE_T bytes) {
  uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  // msync() wants a start on a page boundary, so the address is rounded down and the length grows
  // by the same amount. With pages of 4096, address 0x5010 and 32 bytes become 0x5000 and 48.
  uintptr_t start = reinterpret_cast<uintptr_t>(base) & ~(page - 1);
  size_t length = bytes ? bytes + (reinterpret_cast<uintptr_t>(base) - start) : page;
  if (msync(reinterpret_cast<void*>(start), length, MS_SYNC) != 0) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  return TRUE;
}

BOOL PathFileExistsW(LPCWSTR path) {
  if (!path || !*path) return FALSE;
  std::string native;
  struct stat st;
  // Links are followed, so a link whose target is missing counts as not existing.
  return statHostPath(path, native, st) ? TRUE : FALSE;
}

BOOL PathIsDirectoryW(LPCWSTR path) {
  if (!path || !*path) return FALSE;
  std::string native;
  struct stat st;
  // True is FILE_ATTRIBUTE_DIRECTORY and not 1, so callers should test for a value other than 0.
  return statHostPath(path, native, st) && S_ISDIR(st.st_mode) ? static_cast<BOOL>(FILE_ATTRIBUTE_DIRECTORY) : FALSE;
}

// Takes several patterns separated by ';' and succeeds on the first that fits. For "a.md" and
// "*.txt; *.md" the first fails, the second loses its leading blank and matches. Empty patterns
// are skipped.
BOOL PathMatchSpecW(LPCWSTR file, LPCWSTR spec) {
  if (!file || !spec) return FALSE;
  std::u16string name = file;
  std::u16string all = spec;
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(u';', start);
    if (end == std::u16string::npos) end = all.size();
    std::u16string one = all.substr(start, end - start);
    size_t blank = one.find_first_not_of(u' ');
    one = blank == std::u16string::npos ? u"" : one.substr(blank);
    if (!one.empty() && matchName(one, name)) return TRUE;
    start = end + 1;
  }
  return FALSE;
}

}  // extern "C"
