#include "ArchiveBytes.h"

#include <minizip/unzip.h>

#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <utility>

#include "tesnav/FileVersion.h"

namespace storage_bridge {
namespace {

// Archives above this size are read from the file as before.
constexpr off_t kLargestKept = 16 << 20;
constexpr size_t kMostArchives = 16;
// Readers kept waiting per archive (as many as are open at once in a call).
constexpr size_t kMostWaitingReaders = 4;

struct Kept {
  tesnav::FileVersion version;
  std::string path;  // the path it was read by, for dropping it when that file is replaced
  ArchiveBytesPtr bytes;
};

// The file itself, whatever path names it: "Plugin/../tesnav.cfz" and
// "tesnav.cfz" are one archive, read and indexed once.
using FileIdentity = std::pair<dev_t, ino_t>;

FileIdentity identityOf(const tesnav::FileVersion& version) { return {version.device, version.inode}; }

}  // namespace

namespace {
char folded(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
}  // namespace

size_t FoldedHash::operator()(std::string_view name) const {
  uint64_t hash = 1469598103934665603ull;
  for (char c : name) hash = (hash ^ uint8_t(folded(c))) * 1099511628211ull;
  return size_t(hash);
}

bool FoldedEqual::operator()(std::string_view a, std::string_view b) const {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (folded(a[i]) != folded(b[i])) return false;
  return true;
}

void EntryPlaces::addCopy(const std::string& name, EntryPlace place) {
  if (byName_.count(name)) return;
  copies_.push_back(name);
  byName_.emplace(copies_.back(), place);
}

const EntryPlace* EntryPlaces::find(std::string_view name) const {
  auto found = byName_.find(name);
  return found == byName_.end() ? nullptr : &found->second;
}

KeptArchive::~KeptArchive() {
  for (void* reader : readers_) unzClose(static_cast<unzFile>(reader));
}

void* KeptArchive::takeReader() const {
  std::lock_guard<std::mutex> guard(readersLock_);
  if (readers_.empty()) return nullptr;
  void* reader = readers_.back();
  readers_.pop_back();
  return reader;
}

void KeptArchive::giveBack(void* reader) const {
  if (!reader) return;
  {
    std::lock_guard<std::mutex> guard(readersLock_);
    if (readers_.size() < kMostWaitingReaders) {
      readers_.push_back(reader);
      return;
    }
  }
  unzClose(static_cast<unzFile>(reader));
}

const EntryPlaces& KeptArchive::places(const std::function<EntryPlaces()>& find) const {
  std::call_once(found_, [&] { places_ = find(); });
  return places_;
}

const std::vector<std::string>& KeptArchive::names(const std::function<std::vector<std::string>()>& list) const {
  std::call_once(listed_, [&] { names_ = list(); });
  return names_;
}

ArchiveBytesPtr archiveBytes(const std::string& nativePath) {
  // Kept by the module that reads them and let go when it is unloaded.
  static std::mutex lock;
  static std::map<FileIdentity, Kept> kept;
  tesnav::FileVersion before;
  if (!tesnav::fileVersion(nativePath, before) || before.size > kLargestKept || !tesnav::settledVersion(before))
    return nullptr;
  {
    std::lock_guard<std::mutex> guard(lock);
    auto it = kept.find(identityOf(before));
    if (it != kept.end() && it->second.version == before) return it->second.bytes;
  }
  std::ifstream in(nativePath, std::ios::binary);
  if (!in) return nullptr;
  std::vector<uint8_t> read(static_cast<size_t>(before.size));
  in.read(reinterpret_cast<char*>(read.data()), std::streamsize(read.size()));
  tesnav::FileVersion after;
  // Shorter than it was, or replaced while read: the file is read by the caller.
  if (in.gcount() != std::streamsize(read.size()) || !tesnav::fileVersion(nativePath, after) || !(after == before))
    return nullptr;
  auto bytes = std::make_shared<const KeptArchive>(std::move(read));
  std::lock_guard<std::mutex> guard(lock);
  // What the path held before is gone: a rewrite through a file renamed over it.
  for (auto it = kept.begin(); it != kept.end();)
    it = it->second.path == nativePath ? kept.erase(it) : std::next(it);
  if (kept.size() >= kMostArchives && !kept.count(identityOf(before))) kept.clear();
  kept[identityOf(before)] = Kept{before, nativePath, bytes};
  return bytes;
}

}  // namespace storage_bridge
