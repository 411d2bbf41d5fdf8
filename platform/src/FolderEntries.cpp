#include "FolderEntries.h"

#include <dirent.h>
#include <time.h>

#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Internal.h"
#include "tesnav/Paths.h"

namespace tesnav::detail {
namespace {

// A change made after a reading gives the folder a time no earlier than
// the reading's start less one tick of the clock that stamps files (a few
// milliseconds at most); a folder changed within this much of the reading
// is not kept.
constexpr long long kSettleNs = 50'000'000;
// Folders kept at most; the lot is let go when one more is read.
constexpr size_t kMostFolders = 64;

struct Listing {
  dev_t device = 0;
  ino_t inode = 0;
  struct timespec modified {};
  struct timespec changed {};
  std::vector<std::pair<std::u16string, std::string>> entries;  // name folded, name
};

struct Listings {
  std::mutex lock;
  std::unordered_map<std::string, Listing> byFolder;
};

Listings& listings() {
  static auto* kept = new Listings;  // never destroyed: paths are still made while the process exits
  return *kept;
}

long long nanoseconds(const struct timespec& t) { return t.tv_sec * 1'000'000'000LL + t.tv_nsec; }

bool sameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool unchanged(const Listing& l, const struct stat& st) {
  return l.device == st.st_dev && l.inode == st.st_ino && sameTime(l.modified, st.st_mtim) &&
         sameTime(l.changed, st.st_ctim);
}

bool settled(const struct stat& st, const struct timespec& readingStart) {
  // Times of whole seconds: a file system that stamps them coarsely, where a
  // later change can leave the same times; such a folder is never kept.
  if (st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0) return false;
  const long long start = nanoseconds(readingStart);
  return nanoseconds(st.st_mtim) + kSettleNs < start && nanoseconds(st.st_ctim) + kSettleNs < start;
}

std::u16string folded(std::u16string s) {
  for (char16_t& c : s) c = foldCase(c);
  return s;
}

std::string find(const Listing& l, const std::u16string& key) {
  for (const auto& [name, real] : l.entries)
    if (name == key) return real;
  return {};
}

Listing read(const std::string& folder, const struct stat& st) {
  Listing l;
  l.device = st.st_dev;
  l.inode = st.st_ino;
  l.modified = st.st_mtim;
  l.changed = st.st_ctim;
  if (DIR* dir = opendir(folder.empty() ? "." : folder.c_str())) {
    while (dirent* entry = readdir(dir)) l.entries.emplace_back(folded(tesnav::utf16FromUtf8(entry->d_name)), entry->d_name);
    closedir(dir);
  }
  return l;
}

}  // namespace

std::string entryNoCase(const std::string& folder, const struct stat& status, const std::u16string& wanted) {
  const std::u16string key = folded(wanted);
  Listings& kept = listings();
  {
    std::lock_guard<std::mutex> guard(kept.lock);
    auto it = kept.byFolder.find(folder);
    if (it != kept.byFolder.end() && unchanged(it->second, status)) return find(it->second, key);
  }
  struct timespec start {};
  const bool timed = clock_gettime(CLOCK_REALTIME, &start) == 0;
  Listing l = read(folder, status);
  std::string found = find(l, key);
  if (timed && S_ISDIR(status.st_mode) && settled(status, start)) {
    std::lock_guard<std::mutex> guard(kept.lock);
    if (kept.byFolder.size() >= kMostFolders) kept.byFolder.clear();
    kept.byFolder[folder] = std::move(l);
  }
  return found;
}

}  // namespace tesnav::detail
