#include <minizip/unzip.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string_view>

#include "ArchiveBytes.h"
#include "StorageBridge.h"
#include "StorageFileAccess.h"
#include "tesnav/Paths.h"

namespace {
constexpr int kCaseInsensitive = 2;
constexpr uLong kDirectoryAttribute = 0x10;
constexpr size_t kNameBuffer = 260;
constexpr size_t kReadChunk = 2048;
// The reader locates no name of this length or longer.
constexpr size_t kLongestLocatedName = 256;

// Reading an archive kept in memory: each reader has its own position over
// the shared bytes. The bytes outlive the reader: it is used by a ZipArchive
// that holds them, or waits in them to be used again.
//
// The reader's first read, as it opens the archive, starts its search for a
// ZIP64 locator, which for an archive without one goes through up to 64 KB a
// byte at a time. Where the bytes hold no locator in that reach, a short
// answer ends the search with the same finding at once. Should a reader start
// otherwise, its open fails and a plain reader is opened in its place.
struct MemorySource {
  const storage_bridge::KeptArchive* bytes;
  bool noLocator;
};

struct MemoryStream {
  const storage_bridge::KeptArchive* bytes;
  ZPOS64_T at = 0;
  bool endLocatorSearch = false;
};

voidpf openMemory(voidpf, const void* source, int) {
  const auto* from = static_cast<const MemorySource*>(source);
  return new MemoryStream{from->bytes, 0, from->noLocator};
}

uLong readMemory(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* s = static_cast<MemoryStream*>(stream);
  if (s->endLocatorSearch) {
    s->endLocatorSearch = false;
    return 0;
  }
  const std::vector<uint8_t>& bytes = s->bytes->bytes();
  const ZPOS64_T total = bytes.size();
  const ZPOS64_T take = s->at >= total ? 0 : std::min<ZPOS64_T>(size, total - s->at);
  // The reader takes the directory's fields a byte at a time.
  if (take == 1)
    *static_cast<uint8_t*>(buffer) = bytes[size_t(s->at)];
  else if (take)
    std::memcpy(buffer, bytes.data() + s->at, size_t(take));
  s->at += take;
  return uLong(take);
}

uLong writeMemory(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T tellMemory(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->at; }

long seekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* s = static_cast<MemoryStream*>(stream);
  ZPOS64_T base = 0;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
      base = 0;
      break;
    case ZLIB_FILEFUNC_SEEK_CUR:
      base = s->at;
      break;
    case ZLIB_FILEFUNC_SEEK_END:
      base = s->bytes->bytes().size();
      break;
    default:
      return -1;
  }
  s->at = base + offset;
  return 0;
}

int closeMemory(voidpf, voidpf stream) {
  delete static_cast<MemoryStream*>(stream);
  return 0;
}

int errorMemory(voidpf, voidpf) { return 0; }

zlib_filefunc64_def memoryFunctions() {
  zlib_filefunc64_def f{};
  f.zopen64_file = openMemory;
  f.zread_file = readMemory;
  f.zwrite_file = writeMemory;
  f.ztell64_file = tellMemory;
  f.zseek64_file = seekMemory;
  f.zclose_file = closeMemory;
  f.zerror_file = errorMemory;
  f.opaque = nullptr;
  return f;
}

// The stored name of the entry under the cursor; empty for folders, names
// that do not fit the buffer (such entries are skipped) and on failure.
std::string currentFileName(unzFile zip) {
  unz_file_info64 info{};
  char name[kNameBuffer];
  if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) return {};
  if (info.size_filename >= kNameBuffer) return {};
  if (info.external_fa & kDirectoryAttribute) return {};
  std::string narrow(name, info.size_filename);
  // Entries whose name ends with "/" are folders even without the attribute.
  if (!narrow.empty() && narrow.back() == '/') return {};
  return narrow;
}

// The stored names of the file entries, in directory order.
std::vector<std::string> fileNames(unzFile zip) {
  std::vector<std::string> names;
  if (unzGoToFirstFile(zip) != UNZ_OK) return names;
  do {
    std::string name = currentFileName(zip);
    if (!name.empty()) names.push_back(std::move(name));
  } while (unzGoToNextFile(zip) == UNZ_OK);
  return names;
}

// Every entry the reader can locate by name (one shorter than its longest
// name), walking the directory once.
storage_bridge::EntryPlaces directoryPlaces(unzFile zip) {
  storage_bridge::EntryPlaces places;
  if (unzGoToFirstFile(zip) != UNZ_OK) return places;
  do {
    unz_file_info64 info{};
    char name[kLongestLocatedName + 1];
    unz64_file_pos place{};
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.size_filename >= kLongestLocatedName || unzGetFilePos64(zip, &place) != UNZ_OK)
      continue;
    name[info.size_filename] = '\0';
    places.addCopy(name, storage_bridge::EntryPlace{place.pos_in_zip_directory, place.num_of_file});
  } while (unzGoToNextFile(zip) == UNZ_OK);
  return places;
}

uint32_t littleEndian(const std::vector<uint8_t>& b, size_t at, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | b[at + size_t(i)];
  return value;
}

// The highest place in [lowest, highest] where the signature starts, or npos.
size_t lastSignature(const std::vector<uint8_t>& b, size_t lowest, size_t highest, uint32_t signature) {
  for (size_t span = highest + 1 - lowest; span;) {
    const void* found = memrchr(b.data() + lowest, 'P', span);
    if (!found) break;
    const size_t at = size_t(static_cast<const uint8_t*>(found) - b.data());
    if (at + 4 <= b.size() && littleEndian(b, at, 4) == signature) return at;
    span = at - lowest;
  }
  return std::string::npos;
}

// How far back from its end the reader looks for its end records.
constexpr size_t kSearched = 0xFFFF + 42;

size_t lowestSearched(const std::vector<uint8_t>& b) { return b.size() > kSearched ? b.size() - kSearched : 0; }

// True when the reader's search for a ZIP64 locator finds one.
bool hasZip64Locator(const std::vector<uint8_t>& b) {
  return b.size() >= 4 && lastSignature(b, lowestSearched(b), b.size() - 4, 0x07064b50) != std::string::npos;
}

// A reader over kept bytes, its search for a ZIP64 locator cut short where
// there is none; null where the reader cannot open them.
unzFile openKept(const storage_bridge::KeptArchive& bytes) {
  zlib_filefunc64_def functions = memoryFunctions();
  if (!hasZip64Locator(bytes.bytes())) {
    MemorySource quick{&bytes, true};
    if (unzFile zip = unzOpen2_64(&quick, &functions)) return zip;
  }
  MemorySource plain{&bytes, false};
  return unzOpen2_64(&plain, &functions);
}

// One record of an archive's directory as the ZIP reader sees it.
struct DirectoryRecord {
  uint64_t place;  // in the directory, as the reader numbers it
  uint32_t number;
  std::string_view name;
  uint32_t attributes;  // external
};

// The directory's records read straight from kept bytes, by the reader's own
// rules (the last end record, one disk, records in a row). False (after
// some records, perhaps) where the reader is left to walk the directory
// itself: ZIP64, or anything out of place.
bool eachDirectoryRecord(const std::vector<uint8_t>& b, const std::function<void(const DirectoryRecord&)>& use) {
  constexpr size_t kEndRecord = 22, kEntryRecord = 46;
  if (b.size() < kEndRecord || hasZip64Locator(b)) return false;
  const size_t end = lastSignature(b, lowestSearched(b), b.size() - kEndRecord, 0x06054b50);
  if (end == std::string::npos) return false;
  const uint32_t entries = littleEndian(b, end + 10, 2), size = littleEndian(b, end + 12, 4),
                 offset = littleEndian(b, end + 16, 4);
  if (littleEndian(b, end + 4, 2) != 0 || littleEndian(b, end + 6, 2) != 0 || littleEndian(b, end + 8, 2) != entries ||
      entries == 0xFFFF || uint64_t(offset) + size > end)
    return false;
  const size_t before = end - (size_t(offset) + size);
  uint64_t place = offset;
  for (uint32_t number = 0; number < entries; ++number) {
    const size_t at = size_t(place) + before;
    if (at + kEntryRecord > b.size() || littleEndian(b, at, 4) != 0x02014b50) return false;
    const size_t nameLength = littleEndian(b, at + 28, 2);
    const size_t record = kEntryRecord + nameLength + littleEndian(b, at + 30, 2) + littleEndian(b, at + 32, 2);
    if (at + record > b.size()) return false;
    use(DirectoryRecord{place, number,
                        std::string_view(reinterpret_cast<const char*>(b.data() + at + kEntryRecord), nameLength),
                        littleEndian(b, at + 38, 4)});
    place += record;
  }
  return true;
}

// directoryPlaces from kept bytes, else from the reader's walk.
storage_bridge::EntryPlaces keptPlaces(const std::vector<uint8_t>& bytes, unzFile zip) {
  storage_bridge::EntryPlaces places;
  // The name as the reader sees it: up to its first NUL.
  const bool read = eachDirectoryRecord(bytes, [&](const DirectoryRecord& r) {
    if (r.name.size() >= kLongestLocatedName) return;
    places.addLasting(r.name.substr(0, strnlen(r.name.data(), r.name.size())),
                      storage_bridge::EntryPlace{r.place, r.number});
  });
  return read ? std::move(places) : directoryPlaces(zip);
}

// fileNames from kept bytes, else from the reader's walk.
std::vector<std::string> keptFileNames(const std::vector<uint8_t>& bytes, unzFile zip) {
  std::vector<std::string> names;
  const bool read = eachDirectoryRecord(bytes, [&](const DirectoryRecord& r) {
    if (r.name.size() >= kNameBuffer || (r.attributes & kDirectoryAttribute) || r.name.empty() || r.name.back() == '/')
      return;
    names.emplace_back(r.name);
  });
  return read ? names : fileNames(zip);
}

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
    // A reader of kept bytes serves the next ZipArchive of the same archive.
    if (kept_)
      kept_->giveBack(handle_);
    else
      unzClose(static_cast<unzFile>(handle_));
    handle_ = nullptr;
  }
  entries_.clear();
}

bool ZipArchive::openArchive(const std::u16string& path) {
  if (handle_ || path.empty()) return false;
  // Linux file names are UTF-8; the Windows-form path maps onto the native one.
  const std::string native = tesnav::nativePath(path);
  if (storage_bridge::ArchiveBytesPtr bytes = storage_bridge::archiveBytes(native)) {
    handle_ = bytes->takeReader();
    if (handle_) {
      // At the first entry, as a reader just opened stands.
      unzGoToFirstFile(static_cast<unzFile>(handle_));
    } else {
      handle_ = openKept(*bytes);
    }
    if (handle_) {
      kept_ = bytes;
      return true;
    }
  }
  handle_ = unzOpen64(native.c_str());
  return handle_ != nullptr;
}

std::u16string ZipArchive::currentEntryName() {
  if (!handle_) return {};
  const std::string narrow = currentFileName(static_cast<unzFile>(handle_));
  return narrow.empty() ? std::u16string() : storage_bridge::fromAnsi(narrow);
}

void ZipArchive::buildEntryList() {
  entries_.clear();
  listed_ = true;
  unzFile zip = static_cast<unzFile>(handle_);
  if (!zip) return;
  // The names as stored are walked once for a kept archive; each list is
  // made in the code page of its own moment.
  std::vector<std::string> walked;
  const std::vector<std::string>& stored =
      kept_ ? kept_->names([this, zip] { return keptFileNames(kept_->bytes(), zip); }) : (walked = fileNames(zip));
  std::set<std::u16string> names;
  for (const std::string& narrow : stored) {
    std::u16string name = storage_bridge::fromAnsi(narrow);
    if (!name.empty()) names.insert(std::move(name));
  }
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
  unzFile zip = static_cast<unzFile>(handle_);
  if (!kept_) return unzLocateFile(zip, name.c_str(), kCaseInsensitive) == UNZ_OK;
  // A kept archive's directory is walked once; the same entry as the
  // reader's own search finds, or none.
  if (std::strlen(name.c_str()) >= kLongestLocatedName) return false;
  const storage_bridge::EntryPlaces& places = kept_->places([this, zip] { return keptPlaces(kept_->bytes(), zip); });
  const storage_bridge::EntryPlace* found = places.find(name.c_str());
  if (!found) return false;
  unz64_file_pos place{found->directoryOffset, found->number};
  return unzGoToFilePos64(zip, &place) == UNZ_OK;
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
  if (unzGetCurrentFileInfo64(static_cast<unzFile>(handle_), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    return time;
  time.year = static_cast<uint16_t>(info.tmu_date.tm_year);
  time.month = static_cast<uint16_t>(info.tmu_date.tm_mon + 1);
  time.day = static_cast<uint16_t>(info.tmu_date.tm_mday);
  time.hour = static_cast<uint16_t>(info.tmu_date.tm_hour);
  time.minute = static_cast<uint16_t>(info.tmu_date.tm_min);
  time.second = static_cast<uint16_t>(info.tmu_date.tm_sec);
  return time;
}
