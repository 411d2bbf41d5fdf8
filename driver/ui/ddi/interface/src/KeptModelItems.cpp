#include "KeptModelItems.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include "LocalStorage.h"
#include "ModuleConfig.h"
#include "PrinterHandle.h"
#include "RegistoryAccess.h"
#include "Sha1Digest.h"
#include "SharedFile.h"
#include "tesnav/FileVersion.h"
#include "tesnav/Paths.h"

namespace {

const char kFileTag[] = "tesnav kept model items 3";
const char16_t kFileName[] = u"named-items.dat";

// The version of the driver file at `path` (a Windows path) with the path;
// false when it is missing or too new to be told from a later write.
bool appendFileVersion(KeyBytes& key, const std::u16string& path) {
  tesnav::FileVersion version;
  if (path.empty() || !tesnav::fileVersion(tesnav::nativePath(path), version) || !tesnav::settledVersion(version))
    return false;
  AppendKeyText(key, path);
  AppendKeyBytes(key, &version.device, sizeof version.device);
  AppendKeyBytes(key, &version.inode, sizeof version.inode);
  AppendKeyBytes(key, &version.size, sizeof version.size);
  AppendKeyBytes(key, &version.modified, sizeof version.modified);
  AppendKeyBytes(key, &version.changed, sizeof version.changed);
  return true;
}

// The model package beside the database module ("x.dll" -> "x.psz").
std::u16string packageOf(std::u16string databaseModule) {
  const size_t dot = databaseModule.rfind(u".dll");
  if (dot != std::u16string::npos) databaseModule.replace(dot, 4, u".psz");
  return databaseModule;
}

// The file: its tag, the key's digest, then each item's position in the
// model's lists, name and text, every part after its byte count.
class Reader {
 public:
  explicit Reader(const ByteVector& bytes) : bytes_(bytes) {}
  bool part(std::string_view& out) {
    uint32_t size = 0;
    if (bytes_.size() - at_ < sizeof size) return false;
    std::memcpy(&size, bytes_.data() + at_, sizeof size);
    at_ += sizeof size;
    if (bytes_.size() - at_ < size) return false;
    out = std::string_view(reinterpret_cast<const char*>(bytes_.data()) + at_, size);
    at_ += size;
    return true;
  }
  bool atEnd() const { return at_ == bytes_.size(); }

 private:
  const ByteVector& bytes_;
  size_t at_ = 0;
};

// The file holds the key's digest, not the key: the printer's data may hold
// what is not for a file of the user's.
std::string digestOf(const KeyBytes& key) {
  boost::uuids::detail::sha1 hash;
  hash.process_bytes(key.data(), key.size());
  return Sha1DigestBytes(hash);
}

void appendPart(ByteVector& out, const void* bytes, size_t size) { AppendKeyBytes(out, bytes, size); }
void appendPart(ByteVector& out, const std::string& text) { appendPart(out, text.data(), text.size()); }

// The user's locale and its measurement system: a model's default may be
// written for either measure ("@measure:a4,letter").
void appendUserLocale(KeyBytes& key) {
  const LCID locale = GetUserDefaultLCID();
  AppendKeyBytes(key, &locale, sizeof locale);
  char measure[2] = {};
  const int length = GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, sizeof measure);
  AppendKeyBytes(key, measure, length > 0 ? sizeof measure : 0);
}

}  // namespace

KeptModelItems::KeptModelItems(HMODULE module, CriticalSection* lock, PrinterHandle* printer)
    : module_(module), printer_(printer) {
  key_ = keyNow();
  if (key_.empty()) return;
  // The user's folder of the printer, once the printer has its folder's name.
  const std::u16string driver = printer_->getDriverName();
  const std::u16string directory = ReadPrinterDirectoryName(printer_, lock);
  if (driver.empty() || directory.empty()) {
    key_.clear();
    return;
  }
  path_ = LocalStorage::buildFolder(driver, directory, false) + kFileName;
  digest_ = digestOf(key_);
}

KeyBytes KeptModelItems::keyNow() const {
  KeyBytes key = PrinterKeyOf(printer_);
  if (key.empty() || !module_) return {};
  appendUserLocale(key);
  const std::u16string database = GetModuleConfigPath(module_, u"CapsDB_DllName", u"common_scope");
  for (const std::u16string& file :
       {GetModuleFilePath(module_), GetModuleIniPath(module_), database, packageOf(database)})
    if (!appendFileVersion(key, file)) return {};
  return key;
}

bool KeptModelItems::readEntries(const ByteVector& bytes, std::map<uint32_t, KeptModelItem>& entries) const {
  if (key_.empty()) return false;
  Reader reader(bytes);
  std::string_view tag, digest, position, name, text;
  if (!reader.part(tag) || tag != kFileTag || !reader.part(digest) || digest != digest_) return false;
  while (!reader.atEnd()) {
    KeptModelItem item;
    if (!reader.part(position) || position.size() != sizeof item.position || !reader.part(name) ||
        !reader.part(text) || text.empty())
      return false;
    std::memcpy(&item.position, position.data(), sizeof item.position);
    item.name = name;
    item.text = text;
    entries[item.position] = std::move(item);
  }
  return true;
}

bool KeptModelItems::find(const std::set<std::string>& names, std::vector<std::string>& texts) const {
  ByteVector bytes;
  std::map<uint32_t, KeptModelItem> entries;
  if (key_.empty() || !SharedFile::read(path_, bytes) || !readEntries(bytes, entries)) return false;
  std::set<std::string> found;
  texts.clear();
  for (const auto& [position, item] : entries)
    if (names.count(item.name)) {
      found.insert(item.name);
      texts.push_back(item.text);
    }
  return found.size() == names.size();
}

void KeptModelItems::keep(const std::vector<KeptModelItem>& items) const {
  if (key_.empty() || keyNow() != key_) return;
  // What was kept for the same key stays beside the items read now. A name
  // any of whose items is not kept is kept nowhere, so that a name found
  // has all its items.
  ByteVector kept;
  std::map<uint32_t, KeptModelItem> entries;
  if (!SharedFile::read(path_, kept) || !readEntries(kept, entries)) entries.clear();
  std::set<std::string> read, whole;
  for (const KeptModelItem& item : items) read.insert(item.name);
  for (const std::string& name : read)
    if (std::none_of(items.begin(), items.end(),
                     [&](const KeptModelItem& item) { return item.name == name && item.text.empty(); }))
      whole.insert(name);
  for (auto at = entries.begin(); at != entries.end();)
    at = read.count(at->second.name) ? entries.erase(at) : std::next(at);
  for (const KeptModelItem& item : items)
    if (whole.count(item.name)) entries[item.position] = item;
  ByteVector bytes;
  appendPart(bytes, std::string(kFileTag));
  appendPart(bytes, digest_);
  for (const auto& [position, item] : entries) {
    appendPart(bytes, &position, sizeof position);
    appendPart(bytes, item.name);
    appendPart(bytes, item.text);
  }
  // A check that found nothing new leaves the file as it is.
  if (bytes != kept) SharedFile::write(path_, bytes);
}
