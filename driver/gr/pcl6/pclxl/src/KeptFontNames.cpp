/*
 * Remembers which full names each font file holds, so that an unchanged file need not be read
 * again. The constructor loads the saved table into kept_, and find copies an entry whose stamp
 * still matches into found_. After a miss the caller reads the file and hands its names to
 * remember. save comes last and writes found_, so files not asked for in this run drop out of the
 * table. encode and decode must agree on the order of the parts.
 */
#include "KeptFontNames.h"

#include <windows.h>
#include <zlib.h>

#include <cstring>
#include <utility>

namespace {

// The table's first bytes; another format (or version) is not read.
const char kMagic[16] = {'t', 'e', 's', 'n', 'a', 'v', ' ', 'f', 'o', 'n', 't', 'n', 'a', 'm', 'e', '2'};
// The table ends with the CRC-32 of all before it, so that a table damaged
// anywhere is not taken.
constexpr size_t kSealSize = sizeof(uint32_t);
// Bounds a damaged table cannot go past.
const uint32_t kMostFiles = 100000;
const uint32_t kMostNames = 10000;
const uint32_t kLongestText = 4096;

// crc32 with Z_NULL gives the starting value. encode and decode both run this over everything
// before the seal.
uint32_t sealOf(const uint8_t* data, size_t size) {
  return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), data, static_cast<uInt>(size)));
}

// Copies the value's bytes as they lie in memory, so it suits plain numbers, not types that hold
// pointers.
template <class T>
void append(ByteVector& out, const T& value) {
  const auto* p = reinterpret_cast<const uint8_t*>(&value);
  out.insert(out.end(), p, p + sizeof value);
}

// A count of UTF-16 units comes first and no terminator follows: "Ab" takes 4 + 4 = 8 bytes.
void appendText(ByteVector& out, const std::u16string& text) {
  append(out, static_cast<uint32_t>(text.size()));
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  out.insert(out.end(), p, p + text.size() * sizeof(char16_t));
}

// Takes the table's parts in order; every take checks what is left.
struct TableCursor {
  const uint8_t* at;
  const uint8_t* end;

  bool take(void* out, size_t size) {
    // Comparing with what is left, not adding to the pointer first, keeps at from passing end. A
    // failed take leaves the cursor where it was.
    if (size_t(end - at) < size) return false;
    if (size) std::memcpy(out, at, size);
    at += size;
    return true;
  }
  template <class T>
  bool take(T& value) {
    return take(&value, sizeof value);
  }
  bool takeCount(uint32_t& count, uint32_t most) { return take(count) && count <= most; }
  bool takeText(std::u16string& text) {
    uint32_t units = 0;
    // The limit is checked before resize, so a damaged count cannot ask for more than 4096 units.
    if (!takeCount(units, kLongestText)) return false;
    text.resize(units);
    return take(text.data(), size_t(units) * sizeof(char16_t));
  }
};

uint64_t systemTimeNow() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return uint64_t(now.dwHighDateTime) << 32 | now.dwLowDateTime;
}

}  // namespace

KeptFontNames::KeptFontNames(std::u16string fontsFolder, std::u16string tablePath, uint64_t now)
    : folder_(std::move(fontsFolder)), tablePath_(std::move(tablePath)), now_(now) {
  ByteVector bytes;
  // A table that is missing or refused just leaves kept_ empty, and every file then counts as new.
  if (!tablePath_.empty() && SharedFile::read(tablePath_, bytes) && !decode(bytes, folder_, kept_)) kept_.clear();
}

KeptFontNames KeptFontNames::forUser(const std::u16string& fontsFolder) {
  char16_t local[MAX_PATH] = {};
  std::u16string table;
  // Without a local folder the path stays empty, which turns off both loading and saving.
  if (SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, local) == S_OK && local[0])
    table = std::u16string(local) + u"\\TESKA\\font-names.dat";
  return KeptFontNames(fontsFolder, table, systemTimeNow());
}

const std::vector<std::u16string>* KeptFontNames::find(const std::u16string& fileName, const FontFileStamp& stamp) {
  auto kept = kept_.find(fileName);
  if (kept == kept_.end() || !(kept->second.stamp == stamp)) return nullptr;
  // The copy into found_ is what carries the entry into the next saved table. The pointer leads
  // into found_, so a later remember for the same file changes what it points at.
  return &(found_[fileName] = kept->second).names;
}

void KeptFontNames::remember(const std::u16string& fileName, const FontFileStamp& stamp,
                             const std::vector<std::u16string>& names) {
  changed_ = true;  // the file was read: the table did not hold it as it is now
  // A file written less than kSettled before now_ is not kept, so it will be read again next time.
  if (stamp.written == 0 || stamp.written + kSettled > now_) return;
  found_[fileName] = Entry{stamp, names};
}

void KeptFontNames::save() {
  // With changed_ false, found_ holds nothing but entries of kept_, so equal sizes mean equal
  // tables. With 50 kept and 49 found, the table is rewritten without the missing file.
  if (tablePath_.empty() || (!changed_ && found_.size() == kept_.size())) return;
  SharedFile::write(tablePath_, encode(folder_, found_));
}

ByteVector KeptFontNames::encode(const std::u16string& fontsFolder, const Entries& entries) {
  ByteVector out(kMagic, kMagic + sizeof kMagic);
  appendText(out, fontsFolder);
  append(out, static_cast<uint32_t>(entries.size()));
  for (const auto& [name, entry] : entries) {
    appendText(out, name);
    append(out, entry.stamp.size);
    append(out, entry.stamp.written);
    append(out, static_cast<uint32_t>(entry.names.size()));
    for (const std::u16string& full : entry.names) appendText(out, full);
  }
  append(out, sealOf(out.data(), out.size()));
  return out;
}

bool KeptFontNames::decode(const ByteVector& bytes, const std::u16string& fontsFolder, Entries& entries) {
  entries.clear();
  // The size test also keeps the subtraction below from wrapping.
  if (bytes.size() < sizeof kMagic + kSealSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return false;
  const size_t body = bytes.size() - kSealSize;
  uint32_t seal = 0;
  std::memcpy(&seal, bytes.data() + body, sizeof seal);
  if (seal != sealOf(bytes.data(), body)) return false;
  TableCursor in{bytes.data() + sizeof kMagic, bytes.data() + body};
  std::u16string folder;
  uint32_t files = 0;
  // A table made for another fonts folder is refused, since its entries hold bare file names.
  if (!in.takeText(folder) || folder != fontsFolder || !in.takeCount(files, kMostFiles)) return false;
  for (uint32_t i = 0; i < files; ++i) {
    std::u16string name;
    Entry entry;
    uint32_t names = 0;
    if (!in.takeText(name) || !in.take(entry.stamp.size) || !in.take(entry.stamp.written) ||
        !in.takeCount(names, kMostNames))
      return entries.clear(), false;
    entry.names.resize(names);
    for (std::u16string& full : entry.names)
      if (!in.takeText(full)) return entries.clear(), false;
    entries[name] = std::move(entry);
  }
  // Bytes left over before the seal mean the counts do not fit the data, so nothing is taken.
  if (in.at != in.end) return entries.clear(), false;
  return true;
}
