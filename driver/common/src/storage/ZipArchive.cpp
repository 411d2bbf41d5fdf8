#include <minizip/unzip.h>

#include <set>

#include "StorageBridge.h"
#include "StorageFileAccess.h"
#include "tesnav/Paths.h"

namespace {
constexpr int kCaseInsensitive = 2;
constexpr uLong kDirectoryAttribute = 0x10;
constexpr size_t kNameBuffer = 260;
constexpr size_t kReadChunk = 2048;
}  // namespace

std::u16string NormalizeEntryPath(const std::u16string& path) {
  std::u16string out = path;
  for (auto& c : out)
    if (c == u'\\') c = u'/';
  if (out.compare(0, 2, u"./") == 0)
    out.erase(0, 2);
  else if (!out.empty() && out[0] == u'/')
    out.erase(0, 1);
  return out;
}

std::unique_ptr<ZipArchive> ZipArchive::open(const std::u16string& path) {
  std::unique_ptr<ZipArchive> archive(new ZipArchive());
  if (!archive->openArchive(path)) return nullptr;
  return archive;
}

ZipArchive::~ZipArchive() {
  if (handle_) {
    unzCloseCurrentFile(static_cast<unzFile>(handle_));
    unzClose(static_cast<unzFile>(handle_));
    handle_ = nullptr;
  }
  entries_.clear();
}

bool ZipArchive::openArchive(const std::u16string& path) {
  if (handle_ || path.empty()) return false;
  // Linux file names are UTF-8; the Windows-form path maps onto the native one.
  const std::string native = tesnav::nativePath(path);
  handle_ = unzOpen64(native.c_str());
  return handle_ != nullptr;
}

std::u16string ZipArchive::currentEntryName() {
  if (!handle_) return {};
  unz_file_info64 info{};
  char name[kNameBuffer];
  if (unzGetCurrentFileInfo64(static_cast<unzFile>(handle_), &info, name, sizeof name, nullptr, 0,
                              nullptr, 0) != UNZ_OK)
    return {};
  // A name that does not fit the buffer would come back cut: such entries are skipped.
  if (info.size_filename >= kNameBuffer) return {};
  if (info.external_fa & kDirectoryAttribute) return {};
  std::string narrow(name, info.size_filename);
  // Entries whose name ends with "/" are folders even without the attribute.
  if (!narrow.empty() && narrow.back() == '/') return {};
  return storage_bridge::fromAnsi(narrow);
}

void ZipArchive::buildEntryList() {
  entries_.clear();
  listed_ = true;
  unzFile zip = static_cast<unzFile>(handle_);
  if (!zip || unzGoToFirstFile(zip) != UNZ_OK) return;
  std::set<std::u16string> names;
  do {
    std::u16string name = currentEntryName();
    if (!name.empty()) names.insert(std::move(name));
  } while (unzGoToNextFile(zip) == UNZ_OK);
  entries_.assign(names.begin(), names.end());
}

std::vector<std::u16string> ZipArchive::listEntries() {
  if (!listed_) buildEntryList();
  return entries_;
}

bool ZipArchive::locate(const std::u16string& path) {
  if (!handle_) return false;
  const std::string name = storage_bridge::toAnsi(NormalizeEntryPath(path));
  if (name.empty()) return false;
  return unzLocateFile(static_cast<unzFile>(handle_), name.c_str(), kCaseInsensitive) == UNZ_OK;
}

bool ZipArchive::readEntry(const std::u16string& path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (!locate(path)) return false;
  // A folder entry is not a file, as with the folder variant.
  if (currentEntryName().empty()) return false;
  unzFile zip = static_cast<unzFile>(handle_);
  if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
  uint8_t chunk[kReadChunk];
  for (;;) {
    const int got = unzReadCurrentFile(zip, chunk, sizeof chunk);
    if (got < 0) {
      unzCloseCurrentFile(zip);
      bytes.clear();
      return false;
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  // A damaged entry shows as a CRC mismatch at close: it is not handed out as valid.
  if (unzCloseCurrentFile(zip) != UNZ_OK) {
    bytes.clear();
    return false;
  }
  return true;
}

FileDateTime ZipArchive::entryTime(const std::u16string& path) {
  FileDateTime time;
  if (!locate(path)) return time;
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(static_cast<unzFile>(handle_), &info, nullptr, 0, nullptr, 0, nullptr,
                              0) != UNZ_OK)
    return time;
  time.year = static_cast<uint16_t>(info.tmu_date.tm_year);
  time.month = static_cast<uint16_t>(info.tmu_date.tm_mon + 1);
  time.day = static_cast<uint16_t>(info.tmu_date.tm_mday);
  time.hour = static_cast<uint16_t>(info.tmu_date.tm_hour);
  time.minute = static_cast<uint16_t>(info.tmu_date.tm_min);
  time.second = static_cast<uint16_t>(info.tmu_date.tm_sec);
  return time;
}
