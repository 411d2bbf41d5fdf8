#include "KeptFontNames.h"

#include <windows.h>

#include <cstring>
#include <utility>

namespace {

// The table's first bytes; another format (or version) is not read.
const char kMagic[16] = {'t', 'e', 's', 'n', 'a', 'v', ' ', 'f', 'o', 'n', 't', 'n', 'a', 'm', 'e', '1'};
// Bounds a damaged table cannot go past.
const uint32_t kMostFiles = 100000;
const uint32_t kMostNames = 10000;
const uint32_t kLongestText = 4096;

// FNV-1a over the bytes: the table ends with it, so that a table damaged
// anywhere is not taken.
uint64_t checksum(const uint8_t* data, size_t size) {
  uint64_t hash = 14695981039346656037ull;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
  return hash;
}

class Writer {
 public:
  void number(uint64_t value) { put(&value, sizeof value); }
  void count(uint32_t value) { put(&value, sizeof value); }
  void text(const std::u16string& s) {
    count(static_cast<uint32_t>(s.size()));
    put(s.data(), s.size() * sizeof(char16_t));
  }
  void put(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
  }
  ByteVector& bytes() { return bytes_; }

 private:
  ByteVector bytes_;
};

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool number(uint64_t& value) { return get(&value, sizeof value); }
  bool count(uint32_t& value, uint32_t most) { return get(&value, sizeof value) && value <= most; }
  bool text(std::u16string& s) {
    uint32_t n = 0;
    if (!count(n, kLongestText)) return false;
    s.resize(n);
    return get(s.data(), size_t(n) * sizeof(char16_t));
  }
  bool get(void* out, size_t size) {
    if (size_ - at_ < size) return false;
    if (size) std::memcpy(out, data_ + at_, size);
    at_ += size;
    return true;
  }
  bool atEnd() const { return at_ == size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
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
  if (!tablePath_.empty() && SharedFile::read(tablePath_, bytes) && !decode(bytes, folder_, kept_)) kept_.clear();
}

KeptFontNames KeptFontNames::forUser(const std::u16string& fontsFolder) {
  char16_t local[MAX_PATH] = {};
  std::u16string table;
  if (SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, local) == S_OK && local[0])
    table = std::u16string(local) + u"\\TESKA\\font-names.dat";
  return KeptFontNames(fontsFolder, table, systemTimeNow());
}

const std::vector<std::u16string>* KeptFontNames::find(const std::u16string& fileName, const FontFileStamp& stamp) {
  auto kept = kept_.find(fileName);
  if (kept == kept_.end() || !(kept->second.stamp == stamp)) return nullptr;
  return &(found_[fileName] = kept->second).names;
}

void KeptFontNames::remember(const std::u16string& fileName, const FontFileStamp& stamp,
                             const std::vector<std::u16string>& names) {
  changed_ = true;  // the file was read: the table did not hold it as it is now
  if (stamp.written == 0 || stamp.written + kSettled > now_) return;
  found_[fileName] = Entry{stamp, names};
}

void KeptFontNames::save() {
  if (tablePath_.empty() || (!changed_ && found_.size() == kept_.size())) return;
  SharedFile::write(tablePath_, encode(folder_, found_));
}

ByteVector KeptFontNames::encode(const std::u16string& fontsFolder, const Entries& entries) {
  Writer out;
  out.put(kMagic, sizeof kMagic);
  out.text(fontsFolder);
  out.count(static_cast<uint32_t>(entries.size()));
  for (const auto& [name, entry] : entries) {
    out.text(name);
    out.number(entry.stamp.size);
    out.number(entry.stamp.written);
    out.count(static_cast<uint32_t>(entry.names.size()));
    for (const std::u16string& full : entry.names) out.text(full);
  }
  const uint64_t sum = checksum(out.bytes().data(), out.bytes().size());
  out.number(sum);
  return std::move(out.bytes());
}

bool KeptFontNames::decode(const ByteVector& bytes, const std::u16string& fontsFolder, Entries& entries) {
  entries.clear();
  if (bytes.size() < sizeof kMagic + sizeof(uint64_t) || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    return false;
  const size_t body = bytes.size() - sizeof(uint64_t);
  uint64_t sum = 0;
  std::memcpy(&sum, bytes.data() + body, sizeof sum);
  if (sum != checksum(bytes.data(), body)) return false;
  Reader in(bytes.data() + sizeof kMagic, body - sizeof kMagic);
  std::u16string folder;
  uint32_t files = 0;
  if (!in.text(folder) || folder != fontsFolder || !in.count(files, kMostFiles)) return false;
  for (uint32_t i = 0; i < files; ++i) {
    std::u16string name;
    Entry entry;
    uint32_t names = 0;
    if (!in.text(name) || !in.number(entry.stamp.size) || !in.number(entry.stamp.written) ||
        !in.count(names, kMostNames))
      return entries.clear(), false;
    entry.names.resize(names);
    for (std::u16string& full : entry.names)
      if (!in.text(full)) return entries.clear(), false;
    entries[name] = std::move(entry);
  }
  if (!in.atEnd()) return entries.clear(), false;
  return true;
}
