#include "tesnav/Root.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#ifndef TESNAV_DEFAULT_ROOT
#define TESNAV_DEFAULT_ROOT "/tmp/tesnav-root"
#endif

namespace tesnav {

std::string rootFolder() {
  const char* env = std::getenv("TESNAV_ROOT");
  std::string root = (env && *env) ? env : TESNAV_DEFAULT_ROOT;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  // Made on the first use of each root; later uses only name it (the
  // subfolders are still made on demand, the root with them).
  static std::mutex lock;
  static std::string made;
  {
    std::lock_guard<std::mutex> guard(lock);
    if (root == made) return root;
  }
  std::error_code ec;
  std::filesystem::create_directories(root, ec);
  if (!ec && std::filesystem::is_directory(root, ec)) {
    std::lock_guard<std::mutex> guard(lock);
    made = root;
  }
  return root;
}

namespace {

// Tells a refused level once a process: every store call on it fails the
// same way, and one line says why.
void tellRefused(const std::string& level, const char* what) {
  static std::mutex lock;
  static std::set<std::string> told;
  {
    std::lock_guard<std::mutex> guard(lock);
    if (!told.insert(level).second) return;
  }
  std::fprintf(stderr, "tesnav: \"%s\" is %s where the system keeps its own files: it is not followed (remove it)\n",
               level.c_str(), what);
}

// What stands at a level that no store may go through, or null.
const char* refusedKind(const struct stat& st, bool last) {
  if (S_ISLNK(st.st_mode)) return "a link";
  if (S_ISDIR(st.st_mode) || (last && S_ISREG(st.st_mode))) return nullptr;
  if (!last) return "a file";
  return S_ISFIFO(st.st_mode) ? "a pipe" : S_ISSOCK(st.st_mode) ? "a socket" : "a device";
}

// The folders below the root that hold the system's own records: the
// printers and their ports, the jobs, the registry's hives, the named
// mutexes' files, the track-id sequence and the sheets' host files (there,
// the folder and its entries: an item page's driver folder is made of links
// to the driver's files). The other folders (the Windows and the users'
// folders, driver folders a test makes of links) are the system's file
// space, taken as they stand.
struct Store {
  const char* folder;
  size_t levels;  // how many levels below the root are the store's own
};
constexpr size_t kEveryLevel = ~size_t(0);
constexpr Store kStores[] = {{"printers", kEveryLevel}, {"spool", kEveryLevel},   {"registry", kEveryLevel},
                             {"mutex", kEveryLevel},    {"trackid", kEveryLevel}, {"tesnav-sheet", 2}};

// The store whose folder is the level of `path` at `at`, or null.
const Store* storeAt(const std::string& path, size_t at) {
  const size_t slash = path.find('/', at);
  const std::string first = path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
  for (const Store& store : kStores)
    if (first == store.folder) return &store;
  return nullptr;
}

// Where the levels below the root start in a path of a store, and the store;
// null for a path that is no store's.
const Store* storeOf(const std::string& path, size_t& at) {
  const std::string root = rootFolder() + "/";
  at = root.size();
  return path.compare(0, root.size(), root) == 0 ? storeAt(path, at) : nullptr;
}

}  // namespace

bool ownStorePath(const std::string& path) {
  size_t at = 0;
  const Store* store = storeOf(path, at);
  for (size_t level = 0; store && level < store->levels; ++level) {
    const size_t slash = path.find('/', at);
    const bool last = slash == std::string::npos || slash + 1 == path.size();
    const std::string name = path.substr(0, slash);
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) return true;  // missing: nothing below it either
    if (const char* kind = refusedKind(st, last)) {
      tellRefused(name, kind);
      errno = ELOOP;
      return false;
    }
    if (last) return true;
    at = slash + 1;
  }
  return true;
}

int openStoreFile(const std::string& path, int flags, unsigned mode) {
  if (!ownStorePath(path)) return -1;
  size_t at = 0;
  const Store* store = storeOf(path, at);
  const bool own = store && (store->levels == kEveryLevel ||
                             size_t(std::count(path.begin() + at, path.end(), '/')) < store->levels);
  return ::open(path.c_str(), flags | (own ? O_NOFOLLOW : 0) | O_CLOEXEC, static_cast<mode_t>(mode));
}

std::string rootSubfolder(const std::string& relative) {
  std::string folder = rootFolder() + "/" + relative;
  if (!ownStorePath(folder)) return folder;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder;
}

}  // namespace tesnav
