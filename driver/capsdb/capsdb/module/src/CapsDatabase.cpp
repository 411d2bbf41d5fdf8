/*
 * Holds the items of one printer model and keeps their values current for the exports and the
 * plug-ins. A database copies the host's callback records, opens its plug-ins, fills an item table
 * through load and recomputes it; a device update goes through the same load. Changes note which
 * names went stale, and ensureCurrent later recomputes either what depends on those names or the
 * whole table. A process-wide set of live objects lets a handle, or a plug-in calling back, be
 * checked before the pointer behind it is used.
 */
#include "CapsDatabase.h"

#include <json/json.h>

#include <mutex>
#include <set>

#include "CdbExports.h"
#include "Customization.h"
#include "DeviceUpdate.h"
#include "JsonStringMembers.h"
#include "StringUtil.h"

namespace capsdb {

namespace {

// The host's printer name and port community, for the device queries.
device::DevicePrinterInfo devicePrinterInfo(const PrinterInfoAdapter& info) {
  // Both lambdas hold their own copy of the adapter, so they stay usable after the argument is
  // gone, and each call asks the host again.
  return {[info] { return info.printerName(); }, [info] { return info.portInfo(); }};
}

// The value query handed to the plug-ins: a heap copy of an item's current
// value without recomputation; null for a null argument or an unknown item.
char16_t* itemValueCallback(void* database, const char16_t* name) {
  try {
    // The set is searched before the cast, so a pointer that is no live database is never
    // dereferenced.
    if (!database || !name || !isLiveDatabase(database)) return nullptr;
    Text value;
    if (!static_cast<CapsDatabase*>(database)->currentValueOf(name, value)) return nullptr;
    return copyToHeapText(value);
  } catch (...) {
    return nullptr;
  }
}

bool parseJson(const Text& text, Json::Value& root) {
  // The library's default features (comments allowed), set up once: a
  // reader made from them parses alike each time.
  static const Json::CharReaderBuilder builder;
  const std::string utf8 = WideToUtf8(text);
  std::string errors;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  return reader->parse(utf8.data(), utf8.data() + utf8.size(), &root, &errors);
}

// Guards g_live alone and is free again before a caller uses the database, so a handle must not be
// released while another call works on it.
std::mutex g_liveLock;
std::set<const void*> g_live;

}  // namespace

void registerDatabase(const CapsDatabase* db) {
  std::lock_guard<std::mutex> guard(g_liveLock);
  g_live.insert(db);
}

void unregisterDatabase(const CapsDatabase* db) {
  std::lock_guard<std::mutex> guard(g_liveLock);
  g_live.erase(db);
}

bool isLiveDatabase(const void* handle) {
  std::lock_guard<std::mutex> guard(g_liveLock);
  return handle && g_live.count(handle) != 0;
}

// --- texts -------------------------------------------------------------------

std::vector<CustomMediaType> parseCustomMediaTypes(const Text& text) {
  // A record is three lines and a decimal number: "A\nB\nC\n12\n" gives base name A, option name
  // B, display name C and number 12. Each round takes at least three line ends, so the loop comes
  // to an end.
  std::vector<CustomMediaType> records;
  size_t pos = 0;
  // Takes a line only when its line end is there; a text cut off within the first three lines of a
  // record drops that record and ends the reading.
  auto line = [&](Text& out) {
    size_t end = text.find(u'\n', pos);
    if (end == Text::npos) return false;
    out = text.substr(pos, end - pos);
    pos = end + 1;
    return true;
  };
  while (pos < text.size()) {
    CustomMediaType r;
    Text number;
    if (!line(r.baseName) || !line(r.optionName) || !line(r.displayName)) break;
    size_t end = pos;
    while (end < text.size() && text[end] >= u'0' && text[end] <= u'9') ++end;
    number = text.substr(pos, end - pos);
    // One character after the digits is skipped, whatever it is. When the digits end the text, pos
    // stays at its size and the loop stops.
    pos = std::min(text.size(), end + 1);
    r.number = parseDecimal(number);
    // A record without a base name is dropped only after it was read in full, so the next one
    // still starts at the right place.
    if (!r.baseName.empty()) records.push_back(r);
  }
  return records;
}

TextPairList parseMultiItemValues(const Text& json) {
  TextPairList pairs;
  // The usual text, an object of strings, is read straight from its text,
  // in the same order; any other text takes the full parse.
  if (JsonReadStringMembers(WideToUtf8(json), pairs)) return pairs;
  // Members that are not strings are passed over here: {"b":"1","a":"2","c":3} gives (a, 1 entry
  // "2") and then (b, "1").
  Json::Value root;
  if (!parseJson(json, root) || !root.isObject()) return pairs;
  for (auto it = root.begin(); it != root.end(); ++it)  // ascending byte order of the names
    if (it->isString()) pairs.emplace_back(Utf8ToWide(it.name()), Utf8ToWide(it->asString()));
  return pairs;
}

TextList parseMultiItemNames(const Text& json) {
  TextList names;
  Json::Value root;
  if (!parseJson(json, root) || root.isNull()) return names;
  if (root.isArray()) {
    for (Json::ArrayIndex k = 0; k < root.size(); ++k)
      if (root[k].isString()) names.push_back(Utf8ToWide(root[k].asString()));
  } else if (root.isObject()) {
    // For an object the member values are the item names, not the keys: {"x":"size"} gives "size".
    for (const std::string& member : root.getMemberNames())
      if (root[member].isString()) names.push_back(Utf8ToWide(root[member].asString()));
  }
  return names;
}

// --- plug-in folder ------------------------------------------------------------

void PluginFolderHost::openPlugin(const Text& plugin) { folder_->openPlugin(plugin.c_str()); }

// The cast takes the folder's record as it stands, so both record types must keep the same layout.
CDB_PluginItemRecord* PluginFolderHost::listItems(const Text& plugin) {
  return reinterpret_cast<CDB_PluginItemRecord*>(folder_->listItems(plugin.c_str()));
}

// The casts only satisfy the folder's parameter types. The pointers lead into the caller's texts,
// so the other side must neither write through them nor keep them after the call.
int32_t PluginFolderHost::setItemValue(const Text& plugin, const Text& item, const Text& value) {
  return int32_t(
      folder_->setItemValue(plugin.c_str(), const_cast<char16_t*>(item.c_str()), const_cast<char16_t*>(value.c_str())));
}

CDB_PluginItemInfo* PluginFolderHost::getItemInfo(const Text& plugin, const Text& item) {
  return reinterpret_cast<CDB_PluginItemInfo*>(
      folder_->getItemInfo(plugin.c_str(), const_cast<char16_t*>(item.c_str())));
}

void PluginFolderHost::checkItem(const Text& plugin, const Text& item, int32_t* result) {
  folder_->checkItem(plugin.c_str(), const_cast<char16_t*>(item.c_str()), result);
}

void PluginFolderHost::releaseRecord(const Text& plugin, void* record) {
  if (record) folder_->releaseRecord(plugin.c_str(), record);
}

void PluginFolderHost::closePlugin(const Text& plugin) { folder_->closePlugin(plugin.c_str()); }

void PluginFolderHost::attachDatabase(const Text& plugin, CdbPluginAttachRecord* record) {
  folder_->attachDatabase(plugin.c_str(), record);
}

TextList PluginFolderHost::listPluginNames() {
  TextList names;
  // The list belongs to the folder and goes back to it on both ways out, also when copying a name
  // runs out of memory. Nodes without a name are skipped.
  PluginNameNode* list = folder_->listPluginNames();
  try {
    for (PluginNameNode* n = list; n; n = n->next)
      if (n->name) names.emplace_back(n->name);
  } catch (...) {
    folder_->freeNameList(list);
    throw;
  }
  if (list) folder_->freeNameList(list);
  return names;
}

// --- the object ----------------------------------------------------------------

std::unique_ptr<CapsDatabase> CapsDatabase::create(const Text& modelName, const CDB_DataAccess_S* dataAccess,
                                                   const CDB_PrinterInfoAccess_S* printerInfo, const Text& accountName,
                                                   bool customizationFlag, int32_t reserved, PluginIF* folder) {
  // The log settings beside the module are read at every creation; nothing
  // of the database logs.
  int32_t target = 0, level = 0, output = 0;
  Text logFile = u"c:\\kolt_core.log";
  readLogSettings(moduleHandle(), target, level, output, logFile);

  std::unique_ptr<CapsDatabase> db(new CapsDatabase());
  // The host's record is copied first and the accessor is made over that copy, so the host's own
  // record is not needed once the creation is over.
  if (dataAccess) db->dataRecord_ = *dataAccess;
  db->dataAccessor_ = PrinterDataAccessor(db->dataRecord_);
  db->printerInfo_ = PrinterInfoAdapter(printerInfo);
  db->accountName_ = accountName;
  db->items_ = std::make_unique<ItemTable>();
  // Without a folder host_ stays empty and so does plugins_; the loops that use host_ then have
  // nothing to run over.
  if (folder) {
    db->host_ = std::make_unique<PluginFolderHost>(folder);
    for (const Text& name : db->host_->listPluginNames()) {
      // The plug-in is listed before it is opened, so the destructor also closes one whose opening
      // threw.
      db->plugins_.push_back(std::make_unique<PluginAccess>(name, db->host_.get()));
      db->host_->openPlugin(name);
    }
  }
  // Must come before load: load attaches the plug-ins, and itemValueCallback answers null for a
  // database that is not in the set. Every failure below destroys the object, which takes it out
  // again.
  registerDatabase(db.get());
  try {
    if (!db->load(modelName, *db->items_, customizationFlag, reserved)) return nullptr;
    db->loadCustomMediaTypes();
    db->recompute(db->items_.get());
    db->modelName_ = modelName;
    applyColorSpec(*db->items_);
    // The colour item was set directly in the table, so its change is announced by name; the empty
    // list adds no further names to the recomputation.
    db->items_->notifyChanged(u"colorspec");
    db->items_->recomputeAfterChange({});
  } catch (...) {
    db.reset();
    throw;
  }
  return db;
}

CapsDatabase::~CapsDatabase() {
  // Leaving the set comes first, so a plug-in that calls back during the teardown gets null. The
  // items go while the plug-ins are still open.
  unregisterDatabase(this);
  items_.reset();
  for (auto& plugin : plugins_) {
    // An exception leaving a destructor would end the process; caught here, it also lets the
    // remaining plug-ins be closed.
    try {
      host_->closePlugin(plugin->name());
    } catch (...) {
    }
  }
  plugins_.clear();
}

// Fills the table it is given and sets neither items_ nor modelName_; taking over the result is up
// to the caller. False means that the loader refused the model.
bool CapsDatabase::load(const Text& modelName, ItemTable& table, bool customizationFlag, int32_t) {
  PsdLoader loader(dataAccessor_,
                   device::makePortNameFetcher(dataAccessor_, devicePrinterInfo(printerInfo_), modulePath()));
  loader.setModulePath(modulePath());
  bool customized = false;
  std::vector<PluginItemSource*> sources;
  for (auto& plugin : plugins_) sources.push_back(plugin.get());
  if (!loader.load(modelName, table, customized, sources)) return false;

  Bytes document;
  bool hasDocument = dataAccessor_.readBlob("UI_Customize", document);
  UiCustomization ui;
  if (hasDocument) {
    // Separate tests, not one joined by "or": each step has to run even when an earlier one has
    // already changed something.
    if (ui.applyStringLimits(&table, document)) customized = true;
    if (ui.applyDeviceSettings(&table, document, printerInfo_.driverName())) customized = true;
    if (CustomizationApplier().apply(&table, document, accountName_)) customized = true;
  }
  for (auto& plugin : plugins_) {
    // The record lives for this one call. It carries CDB_ReleaseStream because the values handed
    // out are copies from this module's heap.
    CdbPluginAttachRecord record{this, &itemValueCallback, &CDB_ReleaseStream};
    host_->attachDatabase(plugin->name(), &record);
  }
  markAllStale();
  if (hasDocument && ui.applyPopupBeforePrint(&table, document, accountName_, customizationFlag)) customized = true;
  // Marks a customized table with an item that is "on", unless the loaded data already has an item
  // of that name.
  if (customized && !table.find(u"customize_enable"))
    table.add(std::make_unique<StorageItem>(u"customize_enable", u"attribute", u"on"));
  return true;
}

// The stale state belongs to the database, not to the table passed in, and is cleared for either.
// A null table leaves it as it was.
void CapsDatabase::recompute(ItemTable* table) {
  if (!table) return;
  table->sortByOrder();
  table->recomputeAll();
  valuesCurrent_ = true;
  allStale_ = false;
  staleNames_.clear();
}

void CapsDatabase::ensureCurrent() {
  if (valuesCurrent_) return;
  if (allStale_) {
    recompute(items_.get());
    return;
  }
  TextList changed;
  // The swap hands the names over and leaves staleNames_ empty for the next round of changes.
  changed.swap(staleNames_);
  items_->recomputeAfterChange(changed);
  valuesCurrent_ = true;
}

// Starts a round of changes with no names. When values are stale already it does nothing, so names
// collected earlier survive: marking "a" and then "b" leaves both in the list.
void CapsDatabase::markStale() {
  if (!valuesCurrent_) return;
  valuesCurrent_ = false;
  allStale_ = false;
  staleNames_.clear();
}

void CapsDatabase::markStale(const Text& name) {
  markStale();
  if (!allStale_) staleNames_.push_back(name);
}

// Overrides collected names, as a full recomputation covers them; later names are not collected
// until it has run.
void CapsDatabase::markAllStale() {
  valuesCurrent_ = false;
  allStale_ = true;
  staleNames_.clear();
}

TextList CapsDatabase::namesByCategory(ItemTable* table, const Text& category) {
  ItemTable* t = table ? table : items_.get();
  TextList names;
  if (!t) return names;
  for (CapsItem* item : t->items())
    if (item->getCategory() == category) names.push_back(item->getName());
  return names;
}

ItemDescriptionPtr CapsDatabase::getDescription(const Text& name) {
  ensureCurrent();
  CapsItem* item = items_->find(name);
  return item ? item->getDescription() : ItemDescriptionPtr();
}

DataValueList CapsDatabase::getDataValues(const Text& name) {
  ensureCurrent();
  CapsItem* item = items_->find(name);
  return item ? item->getDataValues() : DataValueList();
}

// The flag tells an unknown item from one whose value is empty, which the text alone cannot do.
Text CapsDatabase::currentValue(const Text& name, bool& found) {
  ensureCurrent();
  CapsItem* item = items_->find(name);
  found = item != nullptr;
  return item ? item->getCurrentValueCopy() : Text();
}

// Leaves out ensureCurrent, so a plug-in asking during a recomputation does not start another one
// inside it. The answer may therefore be behind pending changes.
bool CapsDatabase::currentValueOf(const Text& name, Text& value) const {
  CapsItem* item = items_ ? items_->find(name) : nullptr;
  if (!item) return false;
  value = item->getCurrentValueCopy();
  return true;
}

ItemStaticInfo CapsDatabase::getStaticInfo(const Text& name) {
  CapsItem* item = items_->find(name);
  return item ? item->getStaticInfo() : ItemStaticInfo();
}

bool CapsDatabase::setCurrentValue(const Text& name, const Text& value, uint32_t mode) {
  CapsItem* item = items_->find(name);
  if (!item) return false;
  // Only mode 1 forces the set; 0, 2 or any other mode is an ordinary one, which recomputes before
  // returning.
  int32_t flag = mode == 1 ? 1 : 0;
  const Text before = item->getCurrentValueCopy();
  if (!item->setValue(value, flag)) {
    // A refused set may still have moved the item (a fix rule that now
    // holds): the dependents are brought in line with it.
    if (item->getCurrentValueCopy() != before) {
      markStale(name);
      ensureCurrent();
    }
    return false;
  }
  // Only what depends on the changed items is refreshed; the state is the
  // one of a full recomputation. A forced set leaves that to the next reader.
  markStale(name);
  if (flag == 0) ensureCurrent();
  return true;
}

bool CapsDatabase::resetCurrentValue(const Text& name) {
  CapsItem* item = items_->find(name);
  if (!item) return false;
  bool reset = item->resetToDefault();
  if (reset) markStale(name);
  return reset;
}

void CapsDatabase::setMultiple(const Text& json) {
  markStale();
  for (auto& pair : parseMultiItemValues(json)) {
    CapsItem* item = items_->find(pair.first);
    if (!item) continue;
    // Each set is forced and its result ignored. The name is marked even after a refusal, since a
    // refused set may still have moved the item; the next reader refreshes all of them in one go.
    item->setValue(pair.second, 1);
    markStale(pair.first);
  }
}

void CapsDatabase::resetMultiple(const Text& json) {
  for (const Text& name : parseMultiItemNames(json))
    if (CapsItem* item = items_->find(name)) item->resetToDefault();
  // Recomputed at once because currentValueOf does not refresh by itself; the mark after it makes
  // the next reader run a full recomputation again.
  recompute(items_.get());
  markAllStale();
}

int32_t CapsDatabase::updateNow() {
  // The database side of a device update.
  class Target : public device::DeviceUpdateTarget {
   public:
    explicit Target(CapsDatabase& db) : db_(db) {}
    ItemTable& items() override { return *db_.items_; }
    Text modelName() const override { return db_.modelName_; }
    PrinterDataAccessor dataAccessor() const override { return db_.dataAccessor_; }
    device::DevicePrinterInfo printerInfo() const override { return devicePrinterInfo(db_.printerInfo_); }
    bool loadModel(const Text& name, ItemTable& table) override {
      if (!db_.load(name, table, false, 0)) return false;
      db_.recompute(&table);
      return true;
    }
    void replaceTable(std::unique_ptr<ItemTable> table, const Text& name) override {
      // The assignment destroys the old table, so references from items() and item pointers taken
      // before it are no longer valid.
      db_.items_ = std::move(table);
      db_.modelName_ = name;
      db_.recompute(db_.items_.get());
    }
    void applyCustomMediaTypes(const device::CustomMediaTypeList& list) override {
      std::vector<CustomMediaType> records;
      // The braces fill the record by position: option, display and base name, unlike the stored
      // text, which begins with the base name.
      for (const auto& t : list) records.push_back({t.optionName, t.displayName, t.baseName, t.number});
      db_.applyCustomMediaTypes(records);
    }
    void applyColorSpec() override {
      // The class name is needed: inside Target the plain name finds this override instead of the
      // static function.
      CapsDatabase::applyColorSpec(*db_.items_);
      db_.items_->notifyChanged(u"colorspec");
      db_.items_->recomputeAfterChange({});
    }
    void recompute(ItemTable& table) override { db_.recompute(&table); }

   private:
    CapsDatabase& db_;
  } target(*this);
  return static_cast<int32_t>(device::updateNow(target, modulePath()));
}

bool CapsDatabase::loadCustomMediaTypes() {
  // The value may outgrow the single-read buffer of readString: read it
  // with the size protocol so that no custom media type is lost.
  Bytes bytes;
  if (!dataAccessor_.readBlob("CDB_CUSTOM_MEDIA_TYPE", bytes)) return false;
  Text text;
  // Two bytes make one UTF-16 unit, low byte first: 0x42 0x30 gives U+3042. An odd last byte is
  // ignored, and the first NUL ends the text.
  for (size_t k = 0; k + 1 < bytes.size(); k += 2) {
    char16_t c = char16_t(bytes[k] | bytes[k + 1] << 8);
    if (c == u'\0') break;
    text.push_back(c);
  }
  applyCustomMediaTypes(parseCustomMediaTypes(text));
  return true;
}

void CapsDatabase::applyCustomMediaTypes(const std::vector<CustomMediaType>& records) {
  if (records.empty()) return;
  if (CapsItem* info = items_->find(u"custommediatype_info")) {
    Text text;
    // With "Thick" 5 and "Gloss" 12 the item gets "Thick\n5\n\nGloss\n12\n\n\n\n": a blank line
    // closes each record and two more line ends close the list.
    for (const CustomMediaType& r : records) text += r.displayName + u"\n" + decimalText(r.number) + u"\n\n";
    text += u"\n\n";
    info->setValue(text, 0);
  }
  for (CapsItem* item : items_->items()) {
    if (!containsText(item->getName(), u"_mediatype")) continue;
    for (const CustomMediaType& r : records) item->setTexts(r.optionName, r.baseName, r.displayName);
  }
}

// Anything but a colorbw item with the option "color" counts as monochrome, a missing item
// included. Dependents are not refreshed here; callers announce the change themselves.
void CapsDatabase::applyColorSpec(ItemTable& table) {
  Text text = u"monochrome";
  CapsItem* colorbw = table.find(u"colorbw");
  if (colorbw && colorbw->hasOption(u"color")) text = u"color";
  if (CapsItem* spec = table.find(u"colorspec")) spec->setValue(text, 0);
}

}  // namespace capsdb
