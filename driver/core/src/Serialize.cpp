/*
 * Turns the current item values held by a CapsDBIF into packed streams, one for each destination.
 * CreateSerialize calls init first, which fills filter_ with a map from item name to stream name,
 * taken from a per-driver cache or from JSON in the archive. A collect method then gathers the
 * item names of its stream, and writeStream turns their values into JSON text and compresses it.
 * Without a filter the object still exists, but collecting answers false. Exceptions in init,
 * collect and CreateSerialize end as false or null.
 */
#include "Serialize.h"

#include "CapabilityValueReaders.h"
#include "CapsDBIF.h"
#include "CfzAccess.h"
#include "JsonHelper.h"
#include "PackedBlob.h"
#include "StorageFileAccess.h"
#include "StoragePathHelpers.h"
#include "StringHash.h"
#include "StringUtil.h"

namespace {

const char16_t kFilterCache[] = u"stream_filter.dat";
const char16_t kFilterFile[] = u"metadata/config/stream_filter.json";

}  // namespace

Serialize::Serialize(HMODULE module, void* moduleLock, PrinterHandle* printer, CapsDBIF* caps)
    : module_(module), moduleLock_(moduleLock), printer_(printer), caps_(caps) {}

Serialize::~Serialize() = default;

bool Serialize::init(const StorageFileAccess* archive) {
  try {
    if (archive) {
      // The table keeps its element list because StringHashCache::write refuses one that does not.
      filter_.reset(new StringHash(true));
      return loadStreamFilter(*archive);
    }
    if (!module_ || !printer_) return true;  // no filter: nothing is collected
    filter_.reset(new StringHash(true));
    std::unique_ptr<CfzAccess> cfz = CreateCfzAccess(module_, moduleLock_);
    return cfz && loadStreamFilter(*cfz);
  } catch (...) {
    return false;
  }
}

bool Serialize::loadStreamFilter(const StorageFileAccess& archive) {
  // The stamp ties the cache to this archive: a cache is accepted only if its file time equals the
  // stamp, so an archive with another time forces a new load.
  const FileDateTime stamp = archive.fileTime(u"");
  // A filter lists at least one item: an empty cache is none.
  if (printer_ && StringHashCache::read(kFilterCache, printer_, *filter_, stamp) && filter_->count() > 0) return true;
  std::vector<uint8_t> bytes;
  if (!archive.read(kFilterFile, bytes)) return false;
  std::unique_ptr<JsonHelper> doc = JsonHelper::createFromBytes(bytes, std::u16string());
  if (!doc) return false;
  bool result = false;
  // The JSON groups item names under stream names, and the table turns this round: an item "A"
  // found under "jobcode" makes find("A") give "jobcode". An item listed under two streams keeps
  // the one inserted last.
  for (const std::u16string& stream : JsonGetMemberNamesAt(doc->root(), u".")) {
    for (const std::u16string& item : readStringChildren(doc->root(), u"." + stream))
      result = filter_->insert(item.c_str(), stream.c_str());
  }
  // Only a filter that loaded is kept for the next process.
  if (result && printer_) StringHashCache::write(kFilterCache, printer_, *filter_, 8192, stamp);
  return result;
}

std::u16string Serialize::streamOf(const std::u16string& item) const {
  const char16_t* stream = filter_ ? filter_->find(item.c_str()) : nullptr;
  return stream ? std::u16string(stream) : std::u16string();
}

void Serialize::selectItems(const std::u16string& stream, const void* list, std::vector<std::u16string>& out) const {
  std::vector<std::u16string> names;
  NameListToVector(static_cast<const CdbNameRecord*>(list), names);
  for (const std::u16string& name : names)
    if (streamOf(name) == stream) out.push_back(name);
}

bool Serialize::writeStream(const std::vector<std::u16string>& members, std::vector<uint8_t>& out) {
  if (members.empty()) return false;
  std::u16string text = u"{";
  bool first = true;
  for (const std::u16string& name : members) {
    char16_t* value = caps_->getItemCurrentValue(name.c_str());
    // The value belongs to caps_ and goes back through releaseStream once its text is copied. An
    // item without a value is left out, so the text can end up as "{}".
    if (!value) continue;
    if (!first) text += u",";
    first = false;
    text += u"\"" + name + u"\":\"" + JsonEscapeString(value) + u"\"";
    caps_->releaseStream(value);
  }
  text += u"}";
  const std::string utf8 = WideToUtf8(text);
  out.clear();
  CompressWithLengthPrefix(utf8.data(), utf8.size(), &out);
  return !out.empty();
}

bool Serialize::collect(const std::u16string& stream, bool attributes, bool options, std::vector<uint8_t>& out) {
  try {
    out.clear();
    if (!filter_ || !caps_) return false;
    std::vector<std::u16string> members;
    const CdbNameRecord* features = caps_->getFeatureNameList();
    if (!features) return false;
    selectItems(stream, features, members);
    if (attributes) {
      const CdbNameRecord* list = caps_->getAttributeNameList();
      if (!list) return false;
      selectItems(stream, list, members);
    }
    if (options) {
      const CdbNameRecord* list = caps_->getOptionNameList();
      if (!list) return false;
      // Options join without a look at the filter, unlike features and attributes, so an option
      // need not be listed in the JSON.
      NameListToVector(list, members);
    }
    return writeStream(members, out);
  } catch (...) {
    out.clear();
    return false;
  }
}

bool Serialize::collectDevmodeStream(std::vector<uint8_t>& out) { return collect(u"devmode", true, false, out); }
bool Serialize::collectRegistoryStream(std::vector<uint8_t>& out) { return collect(u"registory", true, true, out); }
bool Serialize::collectJobcodeStream(std::vector<uint8_t>& out) { return collect(u"jobcode", false, false, out); }
bool Serialize::collectPluginStream(std::vector<uint8_t>& out) { return collect(u"plugin", false, false, out); }

std::unique_ptr<Serialize> CreateSerialize(HMODULE module, void* moduleLock, PrinterHandle* printer, CapsDBIF* caps,
                                           const StorageFileAccess* archive) {
  try {
    // An archive can stand in for the printer: init then reads the filter from it, and the cache
    // is not used.
    if (!printer && !archive) return nullptr;
    if (!caps) return nullptr;
    std::unique_ptr<Serialize> s(new Serialize(module, moduleLock, printer, caps));
    if (!s->init(archive)) return nullptr;
    return s;
  } catch (...) {
    return nullptr;
  }
}
