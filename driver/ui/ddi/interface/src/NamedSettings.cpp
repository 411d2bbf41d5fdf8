#include "NamedSettings.h"

#include <cstring>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "CapsDB.h"
#include "CapsDBSources.h"
#include "CdbRecords.h"
#include "DrvDevmode.h"
#include "HeldCapsItem.h"
#include "KeptModelItems.h"
#include "LangDB.h"
#include "PackedBlob.h"
#include "PluginFolder.h"
#include "PrinterHandle.h"
#include "SecretItems.h"
#include "tesnav/Paths.h"

namespace {

std::string narrow(const char16_t* text) { return text ? tesnav::utf8FromUtf16(text) : std::string(); }

// The wording's text, or `name` where it has none.
std::string labelOr(const char16_t* wording, const std::string& name) {
  return wording && *wording ? tesnav::utf8FromUtf16(wording) : name;
}

// What the database's record of an item tells: its kind, default, options
// and limits, and whether it holds a secret (never to be shown).
void describeRecord(const CdbItemRecord& record, const char16_t* item, LangDB* wording, Json::Value& out) {
  const std::string kind = narrow(record.kind);
  out["kind"] = kind;
  if (item && IsSecretItem(item)) out["secret"] = true;
  out["default"] = narrow(record.defaultValue);
  if (kind == "pickone") {
    Json::Value options(Json::arrayValue);
    for (auto* o = static_cast<const CdbPickOneRecord*>(record.kindRecord); o; o = o->next) {
      Json::Value option;
      option["name"] = narrow(o->name);
      const char16_t* text = wording && o->name ? wording->getOptionWording(item, o->name, 0) : nullptr;
      option["label"] = labelOr(text, option["name"].asString());
      options.append(option);
    }
    out["options"] = options;
  } else if (kind == "string" && record.kindRecord) {
    out["maxLength"] = static_cast<const CdbStringRecord*>(record.kindRecord)->maxLength;
  } else if (kind == "range" && record.kindRecord) {
    const auto* range = static_cast<const CdbRangeRecord*>(record.kindRecord);
    out["min"] = range->minValue;
    out["max"] = range->maxValue;
  }
}

// The builder of compact JSON texts, set up once.
const Json::StreamWriterBuilder& compactWriting() {
  static const Json::StreamWriterBuilder builder = [] {
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    return b;
  }();
  return builder;
}

// The JSON value of the UTF-8 text from `begin` to `end`; false when it does not parse.
bool parseValue(const char* begin, const char* end, Json::Value& value) {
  static const Json::CharReaderBuilder builder;  // the library's defaults
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  return reader->parse(begin, end, &value, &errors);
}

// The JSON object of the UTF-8 text from `begin` to `end`; false for anything else.
bool parseBytes(const char* begin, const char* end, Json::Value& value) {
  return parseValue(begin, end, value) && value.isObject();
}

// The same of a UTF-16 text.
bool parseObject(const char16_t* text, Json::Value& value) {
  if (!text) return false;
  const std::string bytes = tesnav::utf8FromUtf16(text);
  return parseBytes(bytes.data(), bytes.data() + bytes.size(), value);
}

// The model's database of a printer with its plug-ins' items (the
// watermark's, the border line's): items of the model as a job and the
// sheets see it. The plug-ins outlive the database, the printer both.
struct ModelDatabase {
  bool open(HMODULE module, CriticalSection* lock, HANDLE printer) {
    handle = CreatePrinterHandle(printer);
    if (!handle) return false;
    plugins = PluginFolder::build(module, lock, handle.get(), 0);
    db = CreateCapsDB(module, lock, handle.get(), nullptr, 0, plugins.get());
    return db && db->getModelName();
  }
  // Sets the items of `values` (name to text).
  void setValues(const Json::Value& values) {
    for (const std::string& name : values.getMemberNames())
      if (values[name].isString())
        db->setItemCurrentValue(tesnav::utf16FromUtf8(name).c_str(),
                                tesnav::utf16FromUtf8(values[name].asString()).c_str(), 1);
  }
  // The current values of the items `values` names, read into it.
  void readValues(Json::Value& values) {
    for (const std::string& name : values.getMemberNames()) {
      char16_t* value = db->getItemCurrentValue(tesnav::utf16FromUtf8(name).c_str());
      if (!value) continue;
      values[name] = tesnav::utf8FromUtf16(value);
      db->releaseStream(value);
    }
  }
  std::unique_ptr<PrinterHandle> handle;
  std::unique_ptr<PluginFolder> plugins;
  std::unique_ptr<CapsDB> db;
};

// The first fields of each record of a plug-in's list of its items.
struct PluginItemHead {
  void* reserved;
  PluginItemHead* next;
  const char16_t* name;
};

// The names of the items the plug-ins of `folder` add to the model.
std::set<std::string> pluginItemNames(PluginFolder& folder) {
  std::set<std::string> names;
  PluginNameNode* plugins = folder.listPluginNames();
  for (const PluginNameNode* p = plugins; p; p = p->next) {
    auto* first = reinterpret_cast<PluginItemHead*>(folder.listItems(p->name));
    for (const PluginItemHead* r = first; r; r = r->next) names.insert(narrow(r->name));
    if (first) folder.releaseRecord(p->name, first);
  }
  folder.freeNameList(plugins);
  return names;
}

// The compact JSON texts of the items whose description depends on the
// model alone: the model's own pick-one and range items.
class KeptTexts {
 public:
  explicit KeptTexts(std::set<std::string> pluginItems) : pluginItems_(std::move(pluginItems)) {
    writer_.reset(compactWriting().newStreamWriter());
  }
  // Empty for an item that is not kept.
  std::string textOf(const Json::Value& item) {
    const std::string kind = item["kind"].asString();
    if ((kind != "pickone" && kind != "range") || pluginItems_.count(item["name"].asString())) return std::string();
    out_.str(std::string());
    writer_->write(item, &out_);
    return out_.str();
  }

 private:
  std::set<std::string> pluginItems_;
  std::unique_ptr<Json::StreamWriter> writer_;
  std::ostringstream out_;
};

// The model's items (all, or those of `only`), labelled from its wording
// unless only some are asked for; with `kept`, the items read as they are
// to be kept.
bool readItems(HMODULE module, CriticalSection* lock, HANDLE printer, const std::set<std::string>* only,
               Json::Value& items, std::vector<KeptModelItem>* kept = nullptr) {
  ModelDatabase model;
  if (!model.open(module, lock, printer)) return false;
  CapsDB* db = model.db.get();
  CapsDBSources sources(db);
  std::unique_ptr<LangDB> wording(only ? nullptr : CreateLangDB(module, lock, model.handle.get(), &sources));
  KeptTexts texts(kept && model.plugins ? pluginItemNames(*model.plugins) : std::set<std::string>());
  items = Json::Value(Json::arrayValue);
  const struct {
    CdbNameRecord* names;
    bool listed;
    const char* category;
  } lists[] = {{db->getFeatureNameList(), true, "feature"},
               {db->getOptionNameList(), true, "option"},
               {db->getAttributeNameList(), false, "attribute"}};
  uint32_t position = 0;
  for (const auto& list : lists)
    for (const CdbNameRecord* n = list.names; n; n = n->next) {
      if (!n->text || !*n->text) continue;
      ++position;
      Json::Value item;
      item["name"] = narrow(n->text);
      if (only && !only->count(item["name"].asString())) continue;
      // The wording reads the item's display names from the record held here.
      const HeldCapsItem record(db, n->text);
      sources.lendItem(n->text, record.get());
      // Attributes are never shown: their labels are their names.
      LangDB* labels = list.listed ? wording.get() : nullptr;
      item["label"] = labelOr(labels ? labels->getWording(n->text, 0) : nullptr, item["name"].asString());
      item["listed"] = list.listed;
      item["category"] = list.category;
      if (record.get()) describeRecord(*record.get(), n->text, labels, item);
      sources.lendItem(n->text, nullptr);
      if (kept) kept->push_back({position, item["name"].asString(), texts.textOf(item)});
      items.append(item);
    }
  return true;
}

}  // namespace

namespace {

// `value` packed into a stream area of `size` bytes, the rest zero; false
// when it does not fit.
bool packInto(const Json::Value& value, uint8_t* area, size_t size) {
  const std::string compact = Json::writeString(compactWriting(), value);
  std::vector<uint8_t> packed;
  if (!CompressWithLengthPrefix(compact.data(), compact.size(), &packed) || packed.size() >= size) return false;
  std::memset(area, 0, size);
  std::memcpy(area, packed.data(), packed.size());
  return true;
}

// The plug-ins' settings of the devmode's own stream for them; empty when it has none.
Json::Value pluginSettings(const DrvDevmode_S& dm) {
  Json::Value plugin(Json::objectValue);
  std::vector<uint8_t> text;
  if (dm.pluginStreamFlag == 1 && DecompressWithLengthPrefix(dm.pluginStream, kPluginStreamSize, &text)) {
    const char* at = reinterpret_cast<const char*>(text.data());
    if (!parseBytes(at, at + text.size(), plugin)) plugin = Json::Value(Json::objectValue);
  }
  return plugin;
}

// The sizes and the private checksum of a devmode whose streams were
// written; one whose settings `changed` loses its public checksum, so that
// the conversion validates it against the model.
void sealWritten(DrvDevmode_S& dm, bool changed) {
  dm.dmPublic.dmSize = kPublicDevmodeSize;
  dm.dmPublic.dmDriverExtra = kDriverExtraSize;
  dm.privateChecksum = ComputePrivateDevmodeChecksum(&dm.dmPublic);
  if (changed) dm.publicChecksum = 0;
}

}  // namespace

bool ReadDevmodeSettings(const DEVMODEW* devmode, size_t size, Json::Value& settings) {
  if (!devmode || size < kDrvDevmodeSize) return false;
  const auto* dm = reinterpret_cast<const DrvDevmode_S*>(devmode);
  std::vector<uint8_t> text;
  if (!DecompressWithLengthPrefix(dm->devmodeStream, kDevmodeStreamSize, &text)) return false;
  const char* begin = reinterpret_cast<const char*>(text.data());
  if (!parseBytes(begin, begin + text.size(), settings)) return false;
  // The plug-ins' settings (a watermark's) are the devmode's too, where its
  // own stream does not hold them.
  const Json::Value plugin = pluginSettings(*dm);
  for (const std::string& name : plugin.getMemberNames())
    if (!settings.isMember(name)) settings[name] = plugin[name];
  return true;
}

bool WriteDevmodeSettings(DEVMODEW* devmode, size_t size, const char16_t* text, bool changed) {
  Json::Value settings;
  if (!devmode || size < kDrvDevmodeSize || !parseObject(text, settings)) return false;
  auto* dm = reinterpret_cast<DrvDevmode_S*>(devmode);
  // A plug-in's setting goes back to the plug-ins' stream it was read from,
  // where the plug-ins look for it.
  Json::Value plugin = pluginSettings(*dm);
  bool pluginChanged = false;
  for (const std::string& name : plugin.getMemberNames()) {
    if (!settings.isMember(name)) continue;
    pluginChanged = pluginChanged || plugin[name] != settings[name];
    plugin[name] = settings[name];
    settings.removeMember(name);
  }
  std::vector<uint8_t> pluginArea(dm->pluginStream, dm->pluginStream + kPluginStreamSize);
  if (pluginChanged && !packInto(plugin, pluginArea.data(), pluginArea.size())) return false;
  if (!packInto(settings, dm->devmodeStream, kDevmodeStreamSize)) return false;
  std::memcpy(dm->pluginStream, pluginArea.data(), pluginArea.size());
  sealWritten(*dm, changed);
  return true;
}

bool ChoosePluginSettings(HMODULE module, CriticalSection* lock, HANDLE printer, DEVMODEW* devmode, size_t size,
                          const char16_t* text) {
  Json::Value chosen;
  if (!devmode || size < kDrvDevmodeSize || !parseObject(text, chosen)) return false;
  auto* dm = reinterpret_cast<DrvDevmode_S*>(devmode);
  Json::Value plugin = pluginSettings(*dm);
  if (plugin.empty()) return true;
  ModelDatabase model;
  if (!model.open(module, lock, printer)) return false;
  // The devmode's settings first, then the choice over them, as a sheet
  // opened on the devmode takes them and then the user's choice; reading
  // the values back runs the plug-ins' synchronisation each time.
  model.setValues(plugin);
  model.readValues(plugin);
  model.setValues(chosen);
  model.readValues(plugin);
  if (!packInto(plugin, dm->pluginStream, kPluginStreamSize)) return false;
  sealWritten(*dm, true);
  return true;
}

bool ReadModelItems(HMODULE module, CriticalSection* lock, HANDLE printer, Json::Value& items) {
  return readItems(module, lock, printer, nullptr, items);
}

bool ReadNamedModelItems(HMODULE module, CriticalSection* lock, HANDLE printer, const std::set<std::string>& names,
                         Json::Value& items) {
  const std::unique_ptr<PrinterHandle> handle = CreatePrinterHandle(printer);
  if (!handle) return false;
  const KeptModelItems keptItems(module, lock, handle.get());
  std::vector<std::string> texts;
  if (keptItems.find(names, texts)) {
    std::string list = "[";
    for (const std::string& text : texts) list += (list.size() > 1 ? "," : "") + text;
    list += "]";
    if (parseValue(list.data(), list.data() + list.size(), items) && items.isArray() && items.size() == texts.size())
      return true;
  }
  std::vector<KeptModelItem> kept;
  if (!readItems(module, lock, printer, &names, items, &kept)) return false;
  keptItems.keep(kept);
  return true;
}

bool ParseItemNames(const char16_t* text, std::set<std::string>& names) {
  if (!text) return false;
  const std::string bytes = tesnav::utf8FromUtf16(text);
  Json::Value list;
  if (!parseValue(bytes.data(), bytes.data() + bytes.size(), list) || !list.isArray()) return false;
  for (const Json::Value& name : list) {
    if (!name.isString()) return false;
    names.insert(name.asString());
  }
  return true;
}

BOOL AnswerJson(const Json::Value& value, char16_t* out, DWORD capacity, DWORD* needed) {
  const std::u16string text = tesnav::utf16FromUtf8(Json::writeString(compactWriting(), value));
  const DWORD size = static_cast<DWORD>(text.size() + 1);
  if (needed) *needed = size;
  if (!out || capacity < size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(out, text.c_str(), size * sizeof(char16_t));
  return TRUE;
}
