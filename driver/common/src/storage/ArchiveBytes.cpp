#include "ArchiveBytes.h"

#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "tesnav/FileVersion.h"

namespace storage_bridge {
namespace {

// Archives above this size are read from the file as before.
constexpr off_t kLargestKept = 16 << 20;
constexpr size_t kMostArchives = 16;

struct Kept {
  tesnav::FileVersion version;
  ArchiveBytesPtr bytes;
};

}  // namespace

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
  static std::map<std::string, Kept> kept;
  tesnav::FileVersion before;
  if (!tesnav::fileVersion(nativePath, before) || before.size > kLargestKept || !tesnav::settledVersion(before))
    return nullptr;
  {
    std::lock_guard<std::mutex> guard(lock);
    auto it = kept.find(nativePath);
    if (it != kept.end() && it->second.version == before) return it->second.bytes;
  }
  std::ifstream in(nativePath, std::ios::binary);
  if (!in) return nullptr;
  auto bytes = std::make_shared<const KeptArchive>(
      std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  tesnav::FileVersion after;
  // Replaced while read: the file is read by the caller.
  if (in.bad() || !tesnav::fileVersion(nativePath, after) || !(after == before) ||
      off_t(bytes->bytes().size()) != before.size)
    return nullptr;
  std::lock_guard<std::mutex> guard(lock);
  if (kept.size() >= kMostArchives && !kept.count(nativePath)) kept.clear();
  kept[nativePath] = Kept{before, bytes};
  return bytes;
}

}  // namespace storage_bridge
